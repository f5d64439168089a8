/*
 * Checks that WarpBack turns image pixels into points on the placed models, mostly by comparing it
 * with a ray cast over the same scene. A test places models on the stage, fills a Picking with
 * query pixels and runs it through warpBack for one camera; target ids, link ids, points and
 * normals come back in the Picking's lists. A miss is -1 in both id lists. Target ids are also
 * input, so a second run on the same Picking starts from the first run's results unless they are
 * set again.
 */
#include <cmath>

#include <velnor/platform/corebase/Pose2d.h>
#include <velnor/platform/corebase/RigidPose3d.h>

#include "HingedPose.h"
#include "Picking.h"
#include "support/Capture.h"
#include "support/GlTest.h"
#include "support/Matrices.h"
#include "support/RayCast.h"

namespace velnor::tests {
namespace {

using namespace examples;
using core::cvdata::Pose2d;
using core::cvdata::RigidPose3d;
using modelprojection::ModelProjectionException;
using ::testing::Each;
using ::testing::ElementsAre;

// GlTest is the first base, so it is built before Stage and destroyed after it; warpBack, a
// member, is destroyed before both.
struct BackProjection : GlTest, Stage {
    BackProjection() : Stage({{160, 120, 240.0}, {101, 77, 130.0}, {160, 90, 240.0}}) {}

    /// Whether the centre of a pixel is clear of the edges of what it shows.
    static bool isClearOfEdges(const RayCast& rays, const cv::Vec2d& centre) {
        // Samples the centre and four points 0.1 pixel away diagonally, where rasterising and ray
        // casting could round to different faces. A miss counts as the pair (-1, -1), so plain
        // background is clear too.
        const auto faceAt = [&](double dx, double dy) {
            const auto hit = rays.at(centre[0] + dx, centre[1] + dy);
            return hit ? std::pair(hit->state, hit->face) : std::pair(-1, -1);
        };
        const auto face = faceAt(0, 0);
        return faceAt(-0.1, -0.1) == face && faceAt(0.1, -0.1) == face && faceAt(-0.1, 0.1) == face &&
               faceAt(0.1, 0.1) == face;
    }

    // Picks a grid of pixels and compares each clear one with the ray through its centre. A failed
    // ASSERT leaves only this helper, so the calling test goes on to its next camera.
    void expectAgreesWithRayCast(int cam, int stride) {
        int width, height;
        cameras[cam].projectionLayerSize(width, height);
        Picking picking(pixelGrid(width, height, stride));
        picking.run(warpBack, *this, cam);

        const RayCast rays(warp, cam, states, stateModels);
        std::set<int> targetsHit;
        for (std::size_t k = 0; k < picking.pixels.size(); ++k) {
            const cv::Vec2d pixel(picking.pixels[k].data());
            if (!isClearOfEdges(rays, pixel + cv::Vec2d(0.5, 0.5))) {
                continue;
            }
            SCOPED_TRACE(::testing::Message() << "camera " << cam << ", pixel " << pixel);
            const auto hit = rays.at(pixel[0] + 0.5, pixel[1] + 0.5);
            ASSERT_EQ(picking.targetIds[k], hit ? 10 + hit->state : -1);
            ASSERT_EQ(picking.linkIds[k], hit ? hit->part : -1);
            if (!hit) {
                // A miss must leave 9.0 in the point rather than a stale or zero position.
                ASSERT_THAT(valuesOf(picking.points[k]), Each(9.0));
                continue;
            }
            targetsHit.insert(hit->state);
            const auto& face = *stateModels[hit->state]->mShapeAppearance->mFaces[hit->face];
            ASSERT_EQ(valuesOf(picking.normals[k]), valuesOf(face.mNormal));
            // The point is relative to the part that was hit, so state and part are both needed to
            // bring it back to the camera. Its depth is that of the pixel's centre, yet it must
            // project onto the query itself, which here is the pixel's corner.
            const cv::Vec3d inCamera = rays.toCamera(hit->state, hit->part, picking.points[k]);
            ASSERT_NEAR(inCamera[2], hit->depth, 0.2);
            ASSERT_LT(cv::norm(rays.toPixel(inCamera) - pixel), 1e-3);
        }
        // Without this, a state that is hidden or out of view would go unchecked and the
        // comparison would still pass.
        EXPECT_EQ(targetsHit.size(), states.size());
    }

    /// A wall that fills the image of camera 0.
    void placeWall() { place(addModel(sheet(1000, 1000), RigidPose3d()), {0, 0, 400, 0, 0, 0}); }

    modelprojection::WarpBack warpBack{sensors, scene};
};

TEST_F(BackProjection, AgreesWithARayCastOnSolidsThatHideEachOther) {
    cameras[1].setSensorPosition(math::Transform::rigid({-70, 10, 30}, {0, 12, 20}));
    place(addModel(step(90), RigidPose3d()), {-40, -15, 400, 25, 35, 8});
    place(addModel(sphere(60, 24, 24), RigidPose3d()),
          {30, 10, 450, 70, 0, 0});  // face codes beyond one byte
    place(addModel(withPart(cube(25), box(70, 16, 10), {50, 0, 0}), HingedPose()), {-20, -10, 300, 40});
    // One warpBack serves all four runs, so each run meets whatever the previous image size and
    // point count left behind.
    expectAgreesWithRayCast(0, 7);
    expectAgreesWithRayCast(1, 1);    // another size, and as many points as fit
    expectAgreesWithRayCast(0, 131);  // less than one row
    expectAgreesWithRayCast(2, 3);    // as wide as the first, but not as high
}

TEST_F(BackProjection, AgreesWithARayCastOnPlanarPoses) {
    place(addModel(withPart(step(30), sheet(20, 8), {35, 0, 0}), Pose2d(2)), {-12, 7, 40, -15, 25});
    expectAgreesWithRayCast(1, 3);
}

TEST_F(BackProjection, APointOutsideTheImageIsAMiss) {
    placeWall();
    // Columns 0 to 159 and rows 0 to 119 are inside. NaN and 1e300 have no int value, and
    // converting them would be undefined, so they must be rejected while still floating point.
    Picking picking({{0, 0}, {159, 119}, {-1, 5}, {160, 5}, {5, -1}, {5, 120}, {NAN, 5}, {5, 1e300}});
    picking.run(warpBack, *this, 0);
    EXPECT_THAT(picking.targetIds, ElementsAre(10, 10, -1, -1, -1, -1, -1, -1));
    // Neither value can be negative, so a sum of 0 means that both the framebuffer and the program
    // are unbound after the run.
    EXPECT_EQ(glInteger(GL_FRAMEBUFFER_BINDING_EXT) + glInteger(GL_CURRENT_PROGRAM), 0);
    Picking({}).run(warpBack, *this, 0);
}

TEST_F(BackProjection, AFractionalPointLooksAtThePixelThatHoldsIt) {
    placeWall();
    // Coordinates round down: -0.3 belongs to column -1 and misses, though truncation would give
    // 0, and 119.6 belongs to row 119 and hits, though rounding to nearest would give 120.
    Picking picking({{-0.3, 5}, {159.7, 5}, {5, -0.3}, {5, 119.6}, {-0.6, 5}, {5, 120.2}});
    picking.run(warpBack, *this, 0);
    EXPECT_THAT(picking.targetIds, ElementsAre(-1, 10, -1, 10, -1, -1));
}

TEST_F(BackProjection, FractionalPointsNearOutlinesAndOnASlantAgreeWithARayCastThroughThem) {
    place(addModel(sheet(50, 30), RigidPose3d()), {-47.3, 8.6, 400, 0, 0, 0});
    place(addModel(sheet(120, 60), RigidPose3d()), {52.2, -4.9, 400, 0, 62, 0});  // 347 to 453 deep
    std::vector<math::Vector2> queries;
    // Gives 1600 * 3 + 1200 * 4 = 9600 queries, within the 19200 that camera 0 has pixels for.
    for (int i = 0; i < 1600; ++i) {  // rows and columns across both sheets, a tenth of a pixel apart
        for (const double row : {50.35, 60.5, 70.85}) {
            queries.emplace_back(0.05 + 0.1 * i, row);
        }
        if (i < 1200) {
            for (const double column : {40.25, 62.5, 115.75, 131.05}) {
                queries.emplace_back(column, 0.05 + 0.1 * i);
            }
        }
    }
    Picking picking(queries);
    picking.run(warpBack, *this, 0);

    const RayCast rays(warp, 0, states, stateModels);
    const auto surface = [](const std::optional<RayCast::Hit>& hit) {
        return hit ? std::pair(hit->state, hit->face) : std::pair(-1, -1);
    };
    std::size_t checked = 0;
    for (std::size_t k = 0; k < queries.size(); ++k) {
        const cv::Vec2d query(queries[k].data());
        const cv::Vec2d centre(std::floor(query[0]) + 0.5, std::floor(query[1]) + 0.5);
        const auto hit = rays.at(query[0], query[1]);
        const auto atCentre = rays.at(centre[0], centre[1]);
        if (!isClearOfEdges(rays, centre) || surface(hit) != surface(atCentre)) {
            continue;  // an outline passes through the pixel between the query and the centre
        }
        ++checked;
        SCOPED_TRACE(::testing::Message() << "query " << query);
        ASSERT_EQ(picking.targetIds[k], hit ? 10 + hit->state : -1);
        ASSERT_EQ(picking.linkIds[k], hit ? hit->part : -1);
        if (hit) {
            // The depth is the surface's at the pixel's centre, which differs from the query's by the slant
            // over at most half a pixel each way: up to 1.5 here, against 3 from a neighbouring pixel.
            const cv::Vec3d inCamera = rays.toCamera(hit->state, hit->part, picking.points[k]);
            // atCentre holds a value here, because its surface equals that of a hit. On the sheet
            // that faces the camera both depths agree, which leaves just the 0.05.
            ASSERT_LE(std::abs(inCamera[2] - hit->depth), std::abs(atCentre->depth - hit->depth) + 0.05);
            ASSERT_LT(cv::norm(rays.toPixel(inCamera) - query), 1e-3);
        }
    }
    // Guards against skipping too much: more than 8160 of the 9600 queries must have been
    // compared.
    EXPECT_GT(checked, queries.size() * 85 / 100);
}

TEST_F(BackProjection, AnotherTargetOrAnExcludedFaceInFrontIsAMiss) {
    placeWall();
    place(addModel(sheet(20, 20), RigidPose3d()), {0, 0, 300, 0, 0, 0});
    Picking picking({{80, 60}, {80, 60}, {80, 60}, {5, 5}});
    // A negative id accepts whatever is in front, and the run replaces it with the target found.
    // Asking for 10 at the centre misses because target 11 covers the wall there.
    picking.targetIds = {10, 11, -5, 10};
    picking.run(warpBack, *this, 0);
    EXPECT_THAT(picking.targetIds, ElementsAre(-1, 11, 11, 10));
    picking.targetIds = {0, 1, -1, 0};  // 0 is an id like any other
    picking.run(warpBack, *this, 0, 0);
    EXPECT_THAT(picking.targetIds, ElementsAre(-1, 1, 1, 0));

    // An excluded face still hides what is behind it: the first query asks for the wall and
    // misses, and so does the one that accepts anything.
    models[1]->mShapeAppearance->mFaces[0]->mExcluded = true;
    picking.targetIds = {10, 11, -5, 10};
    picking.run(warpBack, *this, 0);
    EXPECT_THAT(picking.linkIds, ElementsAre(-1, -1, -1, 0));
}

TEST_F(BackProjection, TellsApart255StatesAndRefusesMore) {
    models::ObjModel* tile = addModel(sheet(4, 4), Pose2d());
    std::vector<math::Vector2> centres;
    std::vector<int> ids;
    for (int i = 0; i < 255; ++i) {
        // Sixteen tiles to a row, 5 apart and 4 wide, so neighbours never touch. For i = 254 the
        // cell is column 14, row 15: the tile is placed at (30, 35) and queried at pixel (110,
        // 95).
        const std::div_t cell = std::div(i, 16);
        place(tile, {5.0 * cell.rem - 40, 5.0 * cell.quot - 40, 0, 0, 0});
        centres.emplace_back(5 * cell.rem + 40, 5 * cell.quot + 20);
        ids.push_back(10 + i);
    }
    Picking picking(centres);
    picking.run(warpBack, *this, 0);
    EXPECT_EQ(picking.targetIds, ids);

    // The 256th state reuses the same model, so the limit counts placed states, not models.
    place(tile, {0, 0, 0, 0, 0});
    EXPECT_THROW(picking.run(warpBack, *this, 0), ModelProjectionException);
}

TEST_F(BackProjection, ListsThatDoNotFitThrow) {
    placeWall();
    // Each case spoils one thing in a valid two-point Picking. The last keeps its lists in step
    // but has 7778 points, one more than the pixels of camera 1.
    const std::pair<std::function<void(Picking&)>, const char*> cases[] = {
        {[](Picking& p) { p.targetIds.clear(); }, "ERROR: Target Id size mismatch!"},
        {[](Picking& p) { p.linkIds.push_back(0); }, "ERROR: Link Id size mismatch!"},
        {[](Picking& p) { p.points.clear(); }, "ERROR: Output point or normal size mismatch!"},
        {[](Picking& p) { p.normals.clear(); }, "ERROR: Output point or normal size mismatch!"},
        {[](Picking& p) { p = Picking(pixelGrid(101 * 77 + 1, 1, 1)); }, "ERROR: Too many screen points!"}};
    for (const auto& [spoil, message] : cases) {
        Picking picking(pixelGrid(2, 1, 1));
        spoil(picking);
        EXPECT_THROW_MESSAGE(picking.run(warpBack, *this, 1), ModelProjectionException, message);
    }

    std::vector<math::Vector2*> pixels;
    std::vector<math::Vector4*> points;
    std::vector<int> ids;
    // Called directly to pass an empty list of state ids while the wall is one state.
    EXPECT_THROW_MESSAGE(
        warpBack.backWarpPoints(states, stateModels, {}, pixels, points, points, ids, ids, 0),
        ModelProjectionException, "ERROR: State Id size mismatch!");

    auto& faces = models[0]->mShapeAppearance->mFaces;
    // 65536 faces are accepted and one more is refused. The entries are pointers to one shared
    // face, and the query list is empty, so the face count alone decides.
    faces.resize(65536, faces[0]);
    Picking({}).run(warpBack, *this, 0);
    faces.push_back(faces[0]);
    EXPECT_THROW(Picking({}).run(warpBack, *this, 0), ModelProjectionException);
}

}  // namespace
}  // namespace velnor::tests
