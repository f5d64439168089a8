/*
 * Turns a mesh into linked points, edges and faces, and rejects geometry that cannot be used. The
 * constructor's order matters: faces look up materials by name and points by index, the edge
 * search needs all faces, and the marking of flat edges needs the faces' normals and the
 * adjacency. The records sit in deques, which do not move their elements when they grow at the
 * end, so the raw pointers between them stay valid. Copying is disabled, as copied pointers would
 * still lead into the first shape.
 */
#include <algorithm>
#include <cmath>
#include <tuple>

#include <Eigen/Geometry>

#include <velnor/core/Exception.h>
#include <velnor/platform/corebase/ShapeAppearance.h>

namespace velnor::core::cvdata {

namespace {

/// What makes two points the same corner.
using Place = std::tuple<int, double, double, double>;

// The texture coordinates are left out on purpose: vertices doubled along a texture seam still
// count as one corner, so the faces on both sides share their edge. The comparison is exact,
// without a tolerance.
Place placeOf(const ShapeAppearance::Point& point) {
    return {point.mPart, point.mPosition[0], point.mPosition[1], point.mPosition[2]};
}

Eigen::Vector3d xyz(const math::Vector4& vector) {
    return Eigen::Vector3d(vector.data());
}

void require(bool condition, const char* item, std::size_t index, const char* complaint) {
    if (!condition) {
        throw Exception(std::string("ERROR: ") + item + " " + std::to_string(index) + " " + complaint + "!");
    }
}

/// The unit normal of the polygon with these edges, or zero if it has no area.
Eigen::Vector3d normalOf(const std::vector<ShapeAppearance::Edge*>& edges) {
    // The cross products add up to twice the area along the normal; a unit square gives length 2.
    // Measuring from the first corner keeps precision for polygons far from the origin.
    Eigen::Vector3d doubleArea = Eigen::Vector3d::Zero();
    double perimeter = 0.0;
    for (const ShapeAppearance::Edge* edge : edges) {
        const Eigen::Vector3d fromFirst =
            xyz(edge->mStart->mPosition) - xyz(edges.front()->mStart->mPosition);
        doubleArea += fromFirst.cross(xyz(edge->mDirection));
        perimeter += xyz(edge->mDirection).norm();
    }
    // The limit grows with the square of the perimeter, as an area does, so the unit of the model
    // has no influence. Without edges both sides are 0 and the result is zero.
    return doubleArea.norm() > 1e-12 * perimeter * perimeter ? doubleArea.normalized()
                                                             : Eigen::Vector3d::Zero();
}

/// Why the polygon with these edges cannot be drawn as a face, or null if it can. A face has an area and is
/// flat and convex to 1% of its diameter: no corner lies farther than that from the face's plane, nor outside
/// the line of a side. Such a face fills as its corners say, and corners along a side may carry the rounding
/// of single precision. Either winding is allowed: the normal follows it.
const char* faultOf(const std::vector<ShapeAppearance::Edge*>& edges, const Eigen::Vector3d& normal) {
    constexpr double kFlatness = 0.01;   // of the diameter
    constexpr double kConvexity = 0.01;  // of the diameter
    // This test has to come first: it also catches a polygon without corners, for which the mean
    // below would divide by zero.
    if (normal.isZero()) {
        return "has no area";
    }
    std::vector<Eigen::Vector3d> corners;
    Eigen::Vector3d centre = Eigen::Vector3d::Zero();
    for (const ShapeAppearance::Edge* edge : edges) {
        corners.push_back(xyz(edge->mStart->mPosition));
        centre += corners.back();
    }
    centre /= static_cast<double>(corners.size());
    double diameter = 0.0;
    for (const Eigen::Vector3d& corner : corners) {
        for (const Eigen::Vector3d& other : corners) {
            diameter = std::max(diameter, (corner - other).norm());
        }
    }
    for (const Eigen::Vector3d& corner : corners) {
        if (std::abs(normal.dot(corner - centre)) > kFlatness * diameter) {
            return "is not flat";
        }
    }
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const Eigen::Vector3d side = corners[(i + 1) % corners.size()] - corners[i];
        for (const Eigen::Vector3d& corner : corners) {
            // The distance on the face's plane to the left of the side, times the side's length.
            if (normal.dot(side.cross(corner - corners[i])) < -kConvexity * diameter * side.norm()) {
                return "is not convex";
            }
        }
    }
    return nullptr;
}

}  // namespace

ShapeAppearance::ShapeAppearance(int modelId, const Mesh& mesh)
    : CvData(SHAPE_APPEARANCE), mModelId(modelId) {
    if (modelId < 0) {
        throw Exception("ERROR: The id of a shape must not be negative!");
    }
    for (const auto& [name, material] : mesh.materials) {
        addMaterial(name, material);
    }
    for (const Mesh::Vertex& vertex : mesh.vertices) {
        addPoint(vertex);
    }
    for (const Mesh::Polygon& polygon : mesh.polygons) {
        addFace(polygon);
    }
    findEdges();
    markNonFeatureEdges();
    measureParts();
}

void ShapeAppearance::getShapeBoundingLimits(double& extentX, double& extentY, double& extentZ,
                                             double& radius, int part) const {
    const math::Matrix& box = mPartBoxes.at(part);
    extentX = box(0, 1) - box(0, 0);
    extentY = box(1, 1) - box(1, 0);
    extentZ = box(2, 1) - box(2, 0);
    getCircumCircleRadius(radius, part);
}

void ShapeAppearance::addMaterial(const std::string& name, const Mesh::Material& material) {
    // Material holds only a raw pointer to its image, so the shared pointer kept here is what
    // makes the image live as long as the shape.
    mImages.push_back(material.texture);
    mTextures[name] =
        &mMaterialStore.emplace_back(Material{material.texture.get(), material.ambient, material.diffuse, 0});
}

void ShapeAppearance::addPoint(const Mesh::Vertex& vertex) {
    const math::Vector4 position(vertex.x, vertex.y, vertex.z, 1.0);
    require(position.isFinite(), "Vertex", mPoints.size(), "is not finite");
    // The index is tested while it is still an int, because the cast to 16 bits would silently
    // wrap 65536 to 0.
    require(vertex.part >= 0 && vertex.part <= UINT16_MAX, "Vertex", mPoints.size(), "has a bad part index");
    mPoints.push_back(&mPointStore.emplace_back(
        Point{position, vertex.u, vertex.v, static_cast<std::uint16_t>(vertex.part)}));
    // Parts 0 and 2 give a count of 3, although part 1 has no points.
    mPartCount = std::max(mPartCount, vertex.part + 1);
}

void ShapeAppearance::addFace(const Mesh::Polygon& polygon) {
    const auto check = [&](bool condition, const char* complaint) {
        require(condition, "Face", mFaces.size(), complaint);
    };
    // The position wraps around, so the last edge ends at the first corner and closes the face.
    const auto corner = [&](std::size_t position) {
        const int index = polygon.vertices[position % polygon.vertices.size()];
        check(index >= 0 && index < static_cast<int>(mPoints.size()), "has a bad vertex index");
        return mPoints[index];
    };

    Face& face = mFaceStore.emplace_back(Face{{}, nullptr, {}, 0, false});
    for (std::size_t i = 0; i < polygon.vertices.size(); ++i) {
        Edge& edge = mEdgeStore.emplace_back(Edge{corner(i), corner(i + 1), {}, corner(i)->mPart, false});
        check(edge.mStart->mPart == edge.mEnd->mPart, "spans two parts");
        check(placeOf(*edge.mStart) != placeOf(*edge.mEnd), "repeats a corner");
        edge.mEnd->mPosition.sub(edge.mStart->mPosition, edge.mDirection);
        face.mFaceEdges.push_back(&edge);
    }

    // A polygon without vertices skips the loop and is refused here for having no area. That must
    // happen before corner(0), which would take a remainder by zero.
    const Eigen::Vector3d normal = normalOf(face.mFaceEdges);
    const char* fault = faultOf(face.mFaceEdges, normal);
    check(!fault, fault);
    face.mNormal = {normal.x(), normal.y(), normal.z(), 0.0};
    // No edge leaves its part, so the first corner's part holds for the whole face.
    face.mPart = corner(0)->mPart;
    if (!polygon.material.empty()) {
        // The check must precede the lookup, since operator[] would add a null entry for an
        // unknown name.
        check(mTextures.count(polygon.material) != 0, "has an unknown material");
        face.mMaterial = mTextures[polygon.material];
    }
    mFaces.push_back(&face);
}

void ShapeAppearance::findEdges() {
    std::map<std::pair<Place, Place>, std::size_t> indexByEnds;
    for (int face = 0; face < static_cast<int>(mFaces.size()); ++face) {
        int position = 0;
        for (Edge* edge : mFaces[face]->mFaceEdges) {
            const Place start = placeOf(*edge->mStart);
            const Place end = placeOf(*edge->mEnd);
            // Sorting the two ends gives A to B and B to A the same key. If face 0 runs one way
            // and face 1 the other, the second finds the entry of the first: mEdges keeps face 0's
            // edge, and mEdgeFaces, which grows in step with it, lists both faces.
            const auto [entry, isNew] = indexByEnds.emplace(std::minmax(start, end), mEdges.size());
            if (isNew) {
                mEdges.push_back(edge);
                mEdgeFaces.emplace_back();
            }
            mEdgeFaces[entry->second].emplace_back(face, position++);
        }
    }
}

void ShapeAppearance::markNonFeatureEdges() {
    constexpr double kCoplanarRad = 1e-6;
    for (const auto& faces : mEdgeFaces) {
        // For unit normals this close, the length of their difference is practically the angle in
        // radians. The diagonal of a square split into two triangles gives 0 and is marked; the
        // edge of a box gives about 1.41 and is not. Edges with one face or more than two always
        // stay candidates for a contour.
        const bool coplanar =
            faces.size() == 2 &&
            (xyz(mFaces[faces[0].first]->mNormal) - xyz(mFaces[faces[1].first]->mNormal)).norm() <
                kCoplanarRad;
        for (const auto& [face, position] : faces) {
            // Faces do not share Edge records, so the flag is written to the copy in each
            // adjoining face.
            mFaces[face]->mFaceEdges[position]->mNonFeature = coplanar;
        }
    }
}

void ShapeAppearance::measureParts() {
    std::vector<Eigen::AlignedBox3d> boxes(mPartCount);
    mPartRadii.assign(mPartCount, 0.0);
    for (const Point* point : mPoints) {
        boxes[point->mPart].extend(xyz(point->mPosition));
        // The radius is measured from the part's origin, not from the middle of its box: a single
        // point at (3, 4, 0) gives 5.
        mPartRadii[point->mPart] = std::max(mPartRadii[point->mPart], xyz(point->mPosition).norm());
    }
    for (const Eigen::AlignedBox3d& box : boxes) {
        math::Matrix& limits = mPartBoxes.emplace_back(3, 2);
        // A part without points still has an inverted box, with its minimum above its maximum,
        // which must not be written as limits.
        if (!box.isEmpty()) {
            limits.setValues(
                {box.min().x(), box.max().x(), box.min().y(), box.max().y(), box.min().z(), box.max().z()});
        }
    }
}

}  // namespace velnor::core::cvdata
