#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <velnor/platform/corebase/Mesh.h>

namespace velnor::core::cvdata {

/// The shape and the materials of an object model, with the adjacency that contour sampling needs.
///
/// All records belong to the shape and stay in place for its life. Positions are in the frame of their part.
class ShapeAppearance : public CvData {
public:
    struct Point {
        math::Vector4 mPosition;
        double mU;
        double mV;
        std::uint16_t mPart;
    };

    struct Edge {
        Point* mStart;
        Point* mEnd;
        math::Vector4 mDirection;  ///< end minus start
        std::uint16_t mPart;
        bool mNonFeature;  ///< never part of a contour: set between coplanar faces
    };

    struct Material {
        Image* mImage;  ///< null without a texture
        math::Vector4 mAmbient;
        math::Vector4 mDiffuse;
        unsigned int mTexName;  ///< written by the scene that last built its lists from this shape
    };

    struct Face {
        std::vector<Edge*> mFaceEdges;  ///< around the face, each starting where the one before ends
        Material* mMaterial;            ///< may be null
        math::Vector4 mNormal;          ///< outward, of unit length, with w = 0
        std::uint16_t mPart;
        bool mExcluded;  ///< for the application to set: back-projection never reports this face
    };

    /// Throws core::Exception for a negative id, a bad vertex or part index, an unknown material, a position
    /// that is not finite, and a face that has no area, is not flat or convex, repeats a corner or spans two
    /// parts. A face is flat when no corner lies farther from its plane than 1% of its diameter, and convex
    /// when none lies farther than that outside the line of a side.
    ///
    /// @param modelId  index of the shape's display lists: small, and different for every shape of a scene
    /// @param mesh     the geometry; the number of parts is the highest part index plus one
    ShapeAppearance(int modelId, const Mesh& mesh);
    ShapeAppearance(const ShapeAppearance&) = delete;
    ShapeAppearance& operator=(const ShapeAppearance&) = delete;

    /// The extents of a part along its axes, and its radius as getCircumCircleRadius() gives it.
    void getShapeBoundingLimits(double& extentX, double& extentY, double& extentZ, double& radius,
                                int part) const;
    /// The radius of the sphere about the part's origin that encloses the part.
    void getCircumCircleRadius(double& radius, int part) const { radius = mPartRadii.at(part); }

    int mModelId;
    int mPartCount = 1;
    std::vector<Point*> mPoints;  ///< in the order of the mesh's vertices
    std::vector<Face*> mFaces;    ///< in the order of the mesh's polygons
    std::vector<Edge*> mEdges;    ///< every edge once, as its first face has it
    /// Per edge, its faces: the index into mFaces and the edge's position in that face's mFaceEdges.
    std::vector<std::vector<std::pair<int, int>>> mEdgeFaces;
    std::map<std::string, Material*> mTextures;  ///< all materials by name, with or without an image
    std::vector<math::Matrix> mPartBoxes;        ///< per part, rows x, y, z and columns minimum, maximum

private:
    void addMaterial(const std::string& name, const Mesh::Material& material);
    void addPoint(const Mesh::Vertex& vertex);
    void addFace(const Mesh::Polygon& polygon);
    void findEdges();
    void markNonFeatureEdges();
    void measureParts();

    std::vector<double> mPartRadii;
    std::deque<Point> mPointStore;
    std::deque<Edge> mEdgeStore;  ///< every face has edges of its own, because neighbours run opposite ways
    std::deque<Face> mFaceStore;
    std::deque<Material> mMaterialStore;
    std::vector<boost::shared_ptr<Image>> mImages;
};

}  // namespace velnor::core::cvdata
