/*
 * Tests how a polygon mesh becomes a shape with faces, shared edges, normals and bounds per part,
 * and which meshes are refused. Small solids from the shape helpers check the links between edges
 * and faces, while hand-written vertex lists probe the limits of what counts as a valid, flat and
 * convex face. Refusals are checked by their message, which names the face and the reason.
 */
#include <cmath>

#include <velnor/platform/corebase/ShapeAppearance.h>

#include "common/Shapes.h"
#include "support/Capture.h"
#include "support/Matrices.h"

namespace velnor::tests {
namespace {

using core::cvdata::Mesh;
using core::cvdata::ShapeAppearance;
using ::testing::DoubleNear;
using ::testing::ElementsAre;

TEST(ShapeAppearance, EveryEdgeOfASolidRunsWithItsFirstFaceAndAgainstItsSecond) {
    const ShapeAppearance shape(0, examples::step(2));  // its two caps are each made of two coplanar faces
    // The L-shaped outline has 6 corners, which gives 6 edges on either cap and 6 between them;
    // the seam inside each cap adds 2 more.
    ASSERT_EQ(shape.mEdges.size(), 20u);
    int nonFeatures = 0;
    for (std::size_t i = 0; i < shape.mEdges.size(); ++i) {
        // Looks an edge up through a neighbouring face, whose own copy of the edge runs in that
        // face's winding. `at` throws if the edge has fewer than two faces.
        const auto ends = [&](std::size_t entry) {
            const auto [face, position] = shape.mEdgeFaces[i].at(entry);
            const ShapeAppearance::Edge& edge = *shape.mFaces[face]->mFaceEdges[position];
            return std::pair(valuesOf(edge.mStart->mPosition), valuesOf(edge.mEnd->mPosition));
        };
        const ShapeAppearance::Edge& edge = *shape.mEdges[i];
        const std::vector<double> start = valuesOf(edge.mStart->mPosition);
        const std::vector<double> end = valuesOf(edge.mEnd->mPosition);
        EXPECT_EQ(ends(0), std::pair(start, end));
        EXPECT_EQ(ends(1), std::pair(end, start));
        // The direction is the plain difference of the end points, not scaled to unit length.
        EXPECT_THAT(valuesOf(edge.mDirection),
                    ElementsAre(end[0] - start[0], end[1] - start[1], end[2] - start[2], 0));
        nonFeatures += edge.mNonFeature;
    }
    // Just the two seams between coplanar faces are no features.
    EXPECT_EQ(nonFeatures, 2);
}

TEST(ShapeAppearance, PartsHaveTheirOwnBoxesAndRadiiAndNormalsPointOutwards) {
    const ShapeAppearance shape(0, examples::withPart(examples::cube(2), examples::box(2, 4, 6), {1, 1, 3}));
    ASSERT_EQ(shape.mPartCount, 2);
    // The limits come as minimum and maximum per axis: a width of 4 centred at y = 1 gives -1 to
    // 3.
    EXPECT_THAT(valuesOf(shape.mPartBoxes[1]), ElementsAre(0, 2, -1, 3, 0, 6));
    double x, y, z, radius;
    shape.getShapeBoundingLimits(x, y, z, radius, 1);
    // The sizes are those of the part, but the radius is measured from the origin of the model:
    // its farthest corner (2, 3, 6) is sqrt(4 + 9 + 36) = 7 away.
    EXPECT_EQ(cv::Vec3d(x, y, radius), cv::Vec3d(2, 4, 7));

    for (int face = 0; face < 6; ++face) {
        const math::Vector4& corner = shape.mFaces[face]->mFaceEdges[0]->mStart->mPosition;
        // The corners of the cube are at plus or minus 1 on each axis, so a unit normal gives +1
        // if it points outwards and -1 if it points inwards.
        EXPECT_EQ(matOf(shape.mFaces[face]->mNormal).dot(matOf(corner)), 1.0);
        EXPECT_EQ(shape.mFaces[6 + face]->mPart, 1);
    }
}

TEST(ShapeAppearance, ABadMeshThrows) {
    // Vertex 3 is in line with 0 and 1, and the last value of vertex 4 puts it into part 1; the
    // cases below rely on both.
    const std::vector<Mesh::Vertex> vertices = {
        {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {2, 0, 0}, {0, 0, 1, 0, 0, 1}};
    const std::pair<Mesh::Polygon, const char*> cases[] = {{{{0, 1, 5}}, "has a bad vertex index"},
                                                           {{{0, -1, 2}}, "has a bad vertex index"},
                                                           {{{0, 1, 3}}, "has no area"},
                                                           {{{0, 1}}, "has no area"},
                                                           {{}, "has no area"},
                                                           {{{0, 1, 1, 2}}, "repeats a corner"},
                                                           {{{0, 1, 4}}, "spans two parts"},
                                                           {{{0, 1, 2}, "gold"}, "has an unknown material"}};
    for (const auto& bad : cases) {
        EXPECT_THROW_MESSAGE(ShapeAppearance(0, {vertices, {bad.first}}), core::Exception,
                             std::string("ERROR: Face 0 ") + bad.second + "!");
    }
    // No polygon is given here, so the vertices have to be checked even if no face uses them.
    EXPECT_THROW(ShapeAppearance(0, {{{NAN, 0, 0}}, {}}), core::Exception);
    EXPECT_THROW(ShapeAppearance(0, {{{0, 0, 0, 0, 0, -1}}, {}}), core::Exception);
    EXPECT_THROW(ShapeAppearance(-1, examples::cube(1)), core::Exception);
}

TEST(ShapeAppearance, AFaceMustBeFlatAndConvexInEitherWinding) {
    std::vector<Mesh::Vertex> star(5);
    for (int k = 0; k < 5; ++k) {
        // Steps of 0.8 pi, or 144 degrees, visit every second corner of a pentagon. The outline
        // turns by 5 * 144 = 720 degrees, twice as much as a convex one, though every single turn
        // has the same sign.
        star[k] = {std::cos(k * 0.8 * CV_PI), std::sin(k * 0.8 * CV_PI), 0};
    }
    const struct {
        const char* name;
        std::vector<Mesh::Vertex> corners;
        const char* complaint;  ///< null if the face is accepted, with the normal (0, 0, normalZ)
        double normalZ;
    } cases[] = {
        {"L-shape", {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}}, "is not convex", 0},
        {"bow-tie", {{0, 0, 0}, {2, 2, 0}, {2, 0, 0}, {0, 1, 0}}, "is not convex", 0},
        {"square with a slit of 1% of its side to its centre",
         {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {1.01, 2, 0}, {1, 1, 0}, {0.99, 2, 0}, {0, 2, 0}},
         "is not convex",
         0},
        {"square dented by 2.5% of its side",
         {{0, 0, 0}, {1, 0.05, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}},
         "is not convex",
         0},
        {"square whose corner on a side lies 1e-5 of the diameter inside, as single precision may store it",
         {{0, 0, 0}, {1, 3e-5, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}},
         nullptr,
         1},
        {"pentagram, which turns the same way at every corner", star, "is not convex", 0},
        {"square twisted 2% of its side out of its plane, 1.4% of its diagonal",
         {{0, 0, 0.02}, {1, 0, -0.02}, {1, 1, 0.02}, {0, 1, -0.02}},
         "is not flat",
         0},
        {"square twisted 1% of its side",
         {{0, 0, 0.01}, {1, 0, -0.01}, {1, 1, 0.01}, {0, 1, -0.01}},
         nullptr,
         1},
        {"hexagon with three corners on one side",
         {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 1, 0}, {2, 2, 0}, {0, 2, 0}},
         nullptr,
         1},
        {"clockwise square", {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}}, nullptr, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts with one polygon without corners; the loop then lists the vertices in their given
        // order, which sets the winding and thereby the sign of the normal.
        Mesh mesh{c.corners, {{}}};
        for (int corner = 0; corner < static_cast<int>(c.corners.size()); ++corner) {
            mesh.polygons[0].vertices.push_back(corner);
        }
        if (c.complaint) {
            EXPECT_THROW_MESSAGE(ShapeAppearance(0, mesh), core::Exception,
                                 std::string("ERROR: Face 0 ") + c.complaint + "!");
        } else {
            const ShapeAppearance shape(0, mesh);
            EXPECT_THAT(valuesOf(shape.mFaces[0]->mNormal),
                        ElementsAre(DoubleNear(0, 1e-15), DoubleNear(0, 1e-15), c.normalZ, 0));
        }
    }
}

}  // namespace
}  // namespace velnor::tests
