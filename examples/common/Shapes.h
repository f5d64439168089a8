#pragma once

#include <memory>

#include <velnor/modelprojection/Warp.h>
#include <velnor/platform/corebase/Mesh.h>

/// Models built in code, for the examples, the tests and the benchmarks. All are centred on their origin.
namespace velnor::examples {

using core::cvdata::Mesh;

/// Six faces, each with texture coordinates that cover a whole image.
Mesh box(double sizeX, double sizeY, double sizeZ);
inline Mesh cube(double size) {
    return box(size, size, size);
}
/// A concave solid: a cube with one quarter cut away along z.
Mesh step(double size);
/// `slices` x `stacks` faces, with the poles on the y axis.
Mesh sphere(double radius, int slices, int stacks);
/// An open rectangle in the plane z = 0 that faces the camera, with a texture the right way up.
Mesh sheet(double width, double height);

/// Gives all faces one material.
Mesh painted(Mesh mesh, const Mesh::Material& material);
/// A material of one colour; red, green and blue from 0 to 1.
Mesh::Material plainColour(double red, double green, double blue);
/// A material whose texture has four quarters: red, green (top row), blue, yellow (bottom row), each with a
/// darker chequer.
Mesh::Material colourChart();

/// `whole` and, moved by `offset`, `addition` as a further part.
Mesh withPart(Mesh whole, const Mesh& addition, const math::Vector3& offset);

/// An object model whose shape has the id `shapeId`.
std::unique_ptr<models::ObjModel> makeModel(int shapeId, const Mesh& mesh,
                                            const core::cvdata::Pose& poseClass);

/// A new state of `model` with these pose data, ready to be projected into every camera.
boost::shared_ptr<core::State> posedState(const models::ObjModel& model, const modelprojection::Warp& warp,
                                          const math::Vector& poseData);

}  // namespace velnor::examples
