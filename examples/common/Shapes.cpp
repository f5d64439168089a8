/*
 * Builds meshes of simple solids and turns them into models and posed states. The shapes with flat
 * faces go through addFace, which gives each face its own vertices and texture corners, while the
 * sphere shares vertices between its faces. painted and withPart take a mesh by value and return
 * the changed one, so calls can be nested. makeModel wraps a mesh with a pose class, and
 * posedState then makes a state of that model ready for projection.
 */
#include "common/Shapes.h"

#include <algorithm>
#include <cmath>

#include <boost/make_shared.hpp>

#include <velnor/math/Units.h>

namespace velnor::examples {

using core::cvdata::Image;
using math::Vector3;

namespace {

/// Appends a face with corners of its own. The first is the bottom left corner of the texture.
void addFace(Mesh& mesh, const std::vector<Vector3>& corners) {
    Mesh::Polygon& polygon = mesh.polygons.emplace_back();
    for (const Vector3& corner : corners) {
        // Taken before the push, so it is this corner's index. Corners 0 to 3 get the texture
        // positions (0, 0), (1, 0), (1, 1) and (0, 1).
        const std::size_t i = polygon.vertices.size();
        polygon.vertices.push_back(static_cast<int>(mesh.vertices.size()));
        mesh.vertices.push_back(
            {corner[0], corner[1], corner[2], i == 1 || i == 2 ? 1.0 : 0.0, i >= 2 ? 1.0 : 0.0});
    }
}

using Outline = std::vector<cv::Point2d>;

/// A solid along z. Outlines run counter-clockwise on the screen; `caps` divides `outline` into convex
/// pieces.
Mesh prism(const Outline& outline, const std::vector<Outline>& caps, double depth) {
    // The front is at negative z, the side nearer to a camera that looks along z.
    const double front = -depth / 2;
    const double back = depth / 2;
    Mesh mesh;
    for (const Outline& cap : caps) {
        std::vector<Vector3> frontCorners;
        std::vector<Vector3> backCorners;
        for (const cv::Point2d& point : cap) {
            frontCorners.emplace_back(point.x, point.y, front);
            // Inserting at the beginning reverses the order, so the back cap winds the other way
            // and faces outwards too.
            backCorners.emplace(backCorners.begin(), point.x, point.y, back);
        }
        addFace(mesh, frontCorners);
        addFace(mesh, backCorners);
    }
    for (std::size_t i = 0; i < outline.size(); ++i) {
        const cv::Point2d& a = outline[i];
        // The modulo closes the solid with a side from the last point to the first. Six points and
        // two caps give 6 + 4 = 10 faces.
        const cv::Point2d& b = outline[(i + 1) % outline.size()];
        addFace(mesh, {{a.x, a.y, front}, {a.x, a.y, back}, {b.x, b.y, back}, {b.x, b.y, front}});
    }
    return mesh;
}

}  // namespace

Mesh box(double sizeX, double sizeY, double sizeZ) {
    const double x = sizeX / 2;
    const double y = sizeY / 2;
    const Outline outline = {{-x, y}, {x, y}, {x, -y}, {-x, -y}};
    return prism(outline, {outline}, sizeZ);
}

// An L whose upper right quarter is missing. It is concave at the origin, so its cap is cut there
// into two convex quadrilaterals, along the line to the lower left corner.
Mesh step(double size) {
    const double h = size / 2;
    return prism({{-h, h}, {h, h}, {h, 0}, {0, 0}, {0, -h}, {-h, -h}},
                 {{{-h, h}, {h, h}, {h, 0}, {0, 0}}, {{-h, h}, {0, 0}, {0, -h}, {-h, -h}}}, size);
}

Mesh sphere(double radius, int slices, int stacks) {
    Mesh mesh;
    // The poles are vertices 0 and 1, top and bottom, as y points down. The rings follow from
    // index 2, with `slices` vertices each.
    mesh.vertices = {{0, -radius, 0, 0.5, 1.0}, {0, radius, 0, 0.5, 0.0}};
    for (int stack = 1; stack < stacks; ++stack) {
        for (int slice = 0; slice < slices; ++slice) {
            const double u = static_cast<double>(slice) / slices;
            const double v = static_cast<double>(stack) / stacks;
            const double ring = radius * std::sin(math::kPi * v);
            mesh.vertices.push_back({ring * std::cos(2 * math::kPi * u), -radius * std::cos(math::kPi * v),
                                     ring * std::sin(2 * math::kPi * u), u, 1.0 - v});
        }
    }
    const auto vertex = [&](int stack, int slice) {
        if (stack == 0 || stack == stacks) {
            return stack == 0 ? 0 : 1;
        }
        // The modulo leads the last slice back to the first: with 8 slices, (2, 8) is vertex 10,
        // the start of the second ring.
        return 2 + (stack - 1) * slices + slice % slices;
    };
    for (int stack = 0; stack < stacks; ++stack) {
        for (int slice = 0; slice < slices; ++slice) {
            std::vector<int> corners = {vertex(stack, slice + 1), vertex(stack, slice),
                                        vertex(stack + 1, slice), vertex(stack + 1, slice + 1)};
            // At a pole two neighbouring corners are the same vertex. unique drops adjacent
            // repeats, which is enough because the corner order keeps the pair side by side.
            corners.erase(std::unique(corners.begin(), corners.end()),
                          corners.end());  // triangles at the poles
            mesh.polygons.push_back({corners});
        }
    }
    return mesh;
}

Mesh sheet(double width, double height) {
    const double x = width / 2;
    const double y = height / 2;
    Mesh mesh;
    addFace(mesh, {{-x, y, 0}, {x, y, 0}, {x, -y, 0}, {-x, -y, 0}});
    return mesh;
}

Mesh painted(Mesh mesh, const Mesh::Material& material) {
    // Replaces whatever materials the mesh had, and the loop leaves no polygon that names an old
    // one.
    mesh.materials = {{"paint", material}};
    for (Mesh::Polygon& polygon : mesh.polygons) {
        polygon.material = "paint";
    }
    return mesh;
}

Mesh::Material plainColour(double red, double green, double blue) {
    return {{0.6 * red, 0.6 * green, 0.6 * blue, 1.0}, {red, green, blue, 1.0}};
}

Mesh::Material colourChart() {
    constexpr int kSize = 64;
    const cv::Vec3b quarters[2][2] = {{{0, 0, 255}, {0, 255, 0}}, {{255, 0, 0}, {0, 255, 255}}};
    Mesh::Material material = plainColour(1.0, 1.0, 1.0);
    material.texture = boost::make_shared<Image>(kSize, kSize, Image::BGR, Image::DEPTH_8U);
    cv::Mat_<cv::Vec3b> pixels = material.texture->mat();
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            // The integer division picks the quarter: 0 below 32, 1 from there on. Within it,
            // squares of 8 pixels alternate between full colour and 60 percent, 255 and 153.
            pixels(y, x) = quarters[2 * y / kSize][2 * x / kSize] * ((x / 8 + y / 8) % 2 == 0 ? 1.0 : 0.6);
        }
    }
    return material;
}

Mesh withPart(Mesh whole, const Mesh& addition, const Vector3& offset) {
    const int firstVertex = static_cast<int>(whole.vertices.size());
    // Reads the last vertex, so `whole` must not be empty and its highest part must come last, as
    // repeated calls leave it. All of the addition becomes one part, whatever parts it had.
    const int part = whole.vertices.back().part + 1;
    // Keeps materials of equal name apart: a second "paint" becomes "paint/1". Polygons without a
    // material stay without one.
    const std::string suffix = "/" + std::to_string(part);
    for (const Mesh::Vertex& v : addition.vertices) {
        whole.vertices.push_back({v.x + offset[0], v.y + offset[1], v.z + offset[2], v.u, v.v, part});
    }
    for (Mesh::Polygon polygon : addition.polygons) {
        for (int& vertex : polygon.vertices) {
            // The addition's indices count from its own first vertex and have to be moved behind
            // those of `whole`. The polygon is a copy, so the addition itself is unchanged.
            vertex += firstVertex;
        }
        polygon.material += polygon.material.empty() ? "" : suffix;
        whole.polygons.push_back(polygon);
    }
    for (const auto& [name, material] : addition.materials) {
        whole.materials[name + suffix] = material;
    }
    return whole;
}

std::unique_ptr<models::ObjModel> makeModel(int shapeId, const Mesh& mesh,
                                            const core::cvdata::Pose& poseClass) {
    return std::make_unique<models::ObjModel>(
        boost::make_shared<core::cvdata::ShapeAppearance>(shapeId, mesh), poseClass);
}

boost::shared_ptr<core::State> posedState(const models::ObjModel& model, const modelprojection::Warp& warp,
                                          const math::Vector& poseData) {
    boost::shared_ptr<core::State> state = model.newState();
    state->setPoseData(poseData);
    // Follows setPoseData because it has to work on the new values. Whoever changes the pose data
    // later must call it again, as the soak benchmark does.
    warp.warpUpdate(*state, -1);
    return state;
}

}  // namespace velnor::examples
