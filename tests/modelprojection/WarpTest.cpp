/*
 * Tests how modelprojection::Warp turns poses into pixels, derivatives and screen regions. The
 * tests get their states from posed(), which also runs warpUpdate, because projections and region
 * calls read the matrices cached in the pose. Expected values come from central differences, from
 * OpenCV's own projection or from small numbers worked out by hand. Some tests change pose fields
 * such as mRebuildCamData directly, so the order of change, flag and warpUpdate decides what the
 * cache holds when it is read.
 */
#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>

#include <velnor/platform/corebase/Pose2d.h>
#include <velnor/platform/corebase/ProjectivePose2d.h>
#include <velnor/platform/corebase/RigidPose3d.h>

#include "HingedPose.h"
#include "common/Hand.h"
#include "common/Shapes.h"
#include "support/Capture.h"
#include "support/Images.h"
#include "support/Matrices.h"

namespace velnor::tests {
namespace {

using namespace core::cvdata;
using core::State;
using math::Transform;
using math::Vector2;
using math::Vector4;
using modelprojection::ModelProjectionException;
using ::testing::DoubleNear;
using ::testing::ElementsAre;
using ::testing::Pointwise;

// Three cameras seen through one Warp: camera 0 has one focal length and a central principal
// point, camera 1 has unequal focal lengths and an off-centre one, and camera 2 is also moved and
// turned. Mixing up indices or axes therefore changes the numbers. The sensors must stay declared
// before the vector, and the vector before the Warp, since each is built from the one before.
struct CameraModel : ::testing::Test {
    CameraModel() { displaced.setSensorPosition(Transform::rigid({40, -25, 90}, {8, -15, 30})); }

    // The index -1 updates the matrices of every camera, so the result can be projected through
    // any of them.
    boost::shared_ptr<State> posed(const Pose& poseClass, const math::Vector& data) {
        boost::shared_ptr<State> state(new State(poseClass, 1));
        state->setPoseData(data);
        warp.warpUpdate(*state, -1);
        return state;
    }

    // Reads what warpUpdate has cached in the pose, so the state must have been updated for this
    // camera before.
    cv::Vec2d project(const State& state, const Vector4& point, int cam, int part = 0) {
        Vector2 pixel;
        warp.warpPoint(*state.pose(), point, pixel, nullptr, cam, part);
        return {pixel[0], pixel[1]};
    }

    /// Checks the derivatives of all three forms of the projection against central differences.
    void expectTrueJacobians(State& state, int cam, int part) {
        const Vector4 point(31, -17, 23, 1);
        Pose& pose = *state.pose();
        Vector2 pixel;
        // Deliberately longer than any parameter list used here, so that the size check below
        // shows that warpPoint fits the vector to the pose.
        std::vector<Vector2> jacobian(20);
        warp.warpPoint(pose, point, pixel, &jacobian, cam, part);
        std::vector<double> du, dv, u(1), v(1);
        warp.warpPoint(pose, point.data(), pixel.data(), &du, &dv, cam, part);
        std::vector<std::vector<double>> allDu(1), allDv(1);
        warp.warpPoints(pose, 1, {point[0]}, {point[1]}, {point[2]}, u, v, &allDu, &allDv, cam, part);
        EXPECT_LT(cv::norm(cv::Vec2d(u[0], v[0]) - project(state, point, cam, part)), 1e-9);
        ASSERT_EQ(static_cast<int>(jacobian.size()), pose.dof());

        for (int k = 0; k < pose.dof(); ++k) {
            // Moves one parameter in a copy, which leaves the pose and the cached derivatives of
            // the tested state alone. A copied pose has no camera matrices, so it needs its own
            // warpUpdate before project() can read it.
            const auto moved = [&](double distance) {
                State copy(state);
                math::Vector increment(pose.dof());
                increment[k] = distance;
                copy.pose()->setIncData(increment);
                warp.warpUpdate(copy, cam);
                return project(copy, point, cam, part);
            };
            // Two projective entries act in the divisor, multiplied by the point's x and y. With x
            // = 31 a step of 1e-3 would already shift a divisor near 1 by 0.031, too much for an
            // accurate difference quotient.
            const double h = pose.type() == Pose::POSE_2D_PROJECTIVE ? 1e-6 : 1e-3;
            const cv::Vec2d expected = (moved(h) - moved(-h)) / (2 * h);
            for (const cv::Vec2d& found : {cv::Vec2d(jacobian[k].data()), cv::Vec2d(du.at(k), dv.at(k)),
                                           cv::Vec2d(allDu[0].at(k), allDv[0].at(k))}) {
                // The tolerance is relative to the derivative. For a parameter that does not move
                // the point it is 0, which is why equality has to pass.
                EXPECT_LE(cv::norm(found - expected), 1e-6 * cv::norm(expected))
                    << "camera " << cam << ", part " << part << ", parameter " << k;
            }
        }
    }

    input::ImageSensor central{640, 480, 500.0};
    input::ImageSensor offCentre{400, 300, 700, 650, 180, 170};
    input::ImageSensor displaced{800, 600, 900, 880, 410, 290};
    std::vector<input::ImageSensor*> sensors{&central, &offCentre, &displaced};
    modelprojection::Warp warp{sensors};
};

TEST_F(CameraModel, JacobiansOfEveryPoseClassMatchCentralDifferences) {
    // The rigid poses include a half turn and a zero rotation, the angles at which formulas for
    // rotation vectors tend to degenerate.
    for (const auto& state :
         {posed(RigidPose3d(), {20, -30, 500, 25, -40, 70}), posed(RigidPose3d(), {20, -30, 500, 0, 180, 0}),
          posed(RigidPose3d(), {0, 0, 400, 0, 0, 0}), posed(HingedPose(), {20, -30, 500, 35}),
          posed(Pose2d(), {20, -30, 40, -25, 110}),
          posed(examples::handPose(), {35, -140, 60, -25, -12, 7, 3, -9, 25}),
          posed(ProjectivePose2d(), {1.2, 0.3, 15, -0.2, 0.9, -8, 4e-3, -6e-3})}) {
        SCOPED_TRACE(::testing::Message() << state->pose()->mData);
        for (int round = 0; round < 2; ++round) {  // the second time the cached derivatives are stale
            // Planar poses are checked with cameras 0 and 1 only, the two that have not been
            // displaced.
            for (int cam = 0; cam < (state->pose()->is2d() ? 2 : 3); ++cam) {
                expectTrueJacobians(*state, cam, state->pose()->mNumParts - 1);
            }
            // The data are edited in place, so applyData and warpUpdate must follow to carry the
            // change into the pose and its cache.
            state->pose()->mData.mult(1.1, state->pose()->mData);
            state->pose()->applyData();
            warp.warpUpdate(*state, -1);
        }
    }
}

TEST_F(CameraModel, ProjectionsAgreeWithOpenCV) {
    const cv::Vec3d t(20, -30, 500), rotationDeg(25, -40, 70);
    const auto state =
        posed(RigidPose3d(), {t[0], t[1], t[2], rotationDeg[0], rotationDeg[1], rotationDeg[2]});
    // The points lie less than 174 from the model's origin, so at a depth of 500 all of them stay
    // in front of camera 0. The fixed seed gives the same points in each run.
    cv::Mat_<double> points(3, 101);
    cv::RNG(1).fill(points, cv::RNG::UNIFORM, -100, 100);

    for (int cam = 0; cam < 3; ++cam) {
        const Transform& cameraFromWorld = sensors[cam]->sensorPosition();
        const double toRad = math::Units::toRad(1.0);
        cv::Mat r, translation, expected;
        // The first rotation and translation are applied first: model to world, then world to
        // camera. Swapping the pairs would give another result for the displaced camera. Both
        // rotations are rotation vectors, in radians for OpenCV but in degrees here.
        cv::composeRT(rotationDeg * toRad, t, matOf(cameraFromWorld.rotationDeg()) * toRad,
                      matOf(cameraFromWorld.translation()), r, translation);
        // The points are stored one per column, while projectPoints takes one per row, hence the
        // transpose.
        cv::projectPoints(cv::Mat(points.t()), r, translation,
                          matOf(sensors[cam]->k_3x4()).colRange(0, 3).clone(), cv::noArray(), expected);

        std::vector<double> u(points.cols), v(points.cols);
        warp.warpPoints(*state->pose(), points.cols, points.row(0), points.row(1), points.row(2), u, v,
                        nullptr, nullptr, cam, 0);
        for (int i = 0; i < points.cols; ++i) {
            const Vector4 point(points(0, i), points(1, i), points(2, i), 0.0);  // w is not read
            ASSERT_LT(cv::norm(project(*state, point, cam) - expected.at<cv::Vec2d>(i)), 1e-9);
            ASSERT_LT(cv::norm(cv::Vec2d(u[i], v[i]) - expected.at<cv::Vec2d>(i)), 1e-9);
        }
    }
}

TEST_F(CameraModel, PlanarPosesAreInPixelsFromThePrincipalPoint) {
    // The pose's shift and the point are added to the principal point: 180 + 10 + 1 = 191 and 170
    // + 20 + 2 = 192. Neither the z of 99 nor the focal lengths of 700 and 650 take part.
    EXPECT_EQ(project(*posed(Pose2d(), {10, 20, 0, 0, 0}), {1, 2, 99, 1}, 1), cv::Vec2d(191, 192));
    // The divisor is 0.25 * 4 + 1 = 2, so the point (4, 6) lands at (2, 3) from the principal
    // point.
    EXPECT_EQ(project(*posed(ProjectivePose2d(), {1, 0, 0, 0, 1, 0, 0.25, 0}), {4, 6, 99, 1}, 1),
              cv::Vec2d(182, 173));
}

TEST_F(CameraModel, AnUpdateOfOneCameraLeavesTheOthersAndDerivativesComeOnDemand) {
    const auto state = posed(HingedPose(), {0, 0, 500, 0});
    Pose& pose = *state->pose();
    // The 3x4 matrix is stored column by column: the focal lengths are entries 0 and 4, the
    // principal point entries 6 and 7.
    EXPECT_THAT((*pose.mCamK)[1], ElementsAre(700, 0, 0, 0, 650, 0, 180, 170, 1, 0, 0, 0));
    double uv[2];
    std::vector<double> du, dv;
    // One derivative list without the other computes neither: du stays empty, and camera 2 is
    // still marked stale below.
    warp.warpPoint(pose, Vector4().data(), uv, &du, nullptr, 2, 0);
    EXPECT_TRUE(du.empty());
    warp.warpPoint(pose, Vector4().data(), uv, &du, &dv, 0, 0);
    warp.warpPoint(pose, Vector4().data(), uv, &du, &dv, 1, 0);
    // Only the two cameras that were asked for both lists have current derivatives.
    EXPECT_THAT(pose.mCamJStale, ElementsAre(false, false, true));

    pose.setIncData({1, 2, 3, 90});
    warp.warpUpdate(*state, 1);
    // The update of camera 1 makes its derivatives stale again, while camera 0 keeps both its flag
    // and its matrices from before the increment.
    EXPECT_THAT(pose.mCamJStale, ElementsAre(false, true, true));
    // Entry 14 is the z translation of the column-wise 4x4 matrix of camera 0 and part 1. It is
    // still 500, although the pose has moved on to 503.
    EXPECT_EQ((*pose.mCamT)[0][1][14], 500);
    Transform cameraFromPart, worldFromPart;
    std::vector<Transform> derivatives(4);
    warp.getPoseCameraT(pose, cameraFromPart, 1, 1);
    warp.getPoseWorldT(pose, worldFromPart, &derivatives, 1);
    EXPECT_EQ(valuesOf(cameraFromPart), valuesOf(Transform::rigid({1, 2, 503}, {0, 0, 90})));
    // Camera 1 stands at the world's origin, so both transforms are the same.
    EXPECT_EQ(valuesOf(worldFromPart), valuesOf(cameraFromPart));
    // The entry is the cosine of the hinge angle. Its slope at 90 degrees is -1 per radian, and
    // the parameter counts in degrees.
    EXPECT_DOUBLE_EQ(derivatives[3](0, 0), -math::Units::toRad(1.0));
}

TEST_F(CameraModel, ACopyHasNoCacheAndARebuildTakesInNewCameras) {
    const auto state = posed(RigidPose3d(), {0, 0, 500, 0, 0, 0});
    const State copy(*state);
    // Sharing or copying the matrices would tie the copy to the original's updates, so a copy
    // starts empty with the rebuild flag set.
    EXPECT_TRUE(copy.pose()->mRebuildCamData && !copy.pose()->mCamT);

    sensors.push_back(&offCentre);
    // The cache was sized for three cameras, so the flag has to be set before the update for the
    // fourth one to get matrices.
    state->pose()->mRebuildCamData = true;
    warp.warpUpdate(*state, -1);
    // The model's origin lies on the optical axis and so projects to the principal point of the
    // added camera.
    EXPECT_EQ(project(*state, {}, 3), cv::Vec2d(180, 170));
}

TEST_F(CameraModel, ARebuildRefreshesTheJacobiansOfCamerasThatTheUpdateDidNotName) {
    const auto state = posed(RigidPose3d(), {20, -30, 500, 25, -40, 70});
    // These calls fill the derivative caches. Without them camera 1 would be stale anyway, and the
    // last check would not show that the rebuild resets it.
    for (const int cam : {0, 1}) {  // both cameras' derivatives are current
        expectTrueJacobians(*state, cam, 0);
    }
    // Assigning to the member keeps the pointer in the sensor list valid while the intrinsics
    // behind it change.
    offCentre = input::ImageSensor(400, 300, 1100, 1000, 90, 260);
    state->pose()->mRebuildCamData = true;
    // Only camera 0 is named, but the rebuild has to renew camera 1 too. Otherwise its old focal
    // length of 700 would be compared with differences taken at 1100.
    warp.warpUpdate(*state, 0);
    expectTrueJacobians(*state, 1, 0);
}

TEST_F(CameraModel, APoseOfNeitherFamilyThrowsWithoutPrinting) {
    // The value 7 stands for neither the planar nor the spatial representation. The update inside
    // posed() accepts it, and the calls below are the ones that throw.
    const auto state = posed(HingedPose(Pose::DataReprType(7)), {0, 0, 500, 0});
    std::vector<double> one(1);
    EXPECT_EQ(errorsOf([&] {
                  EXPECT_THROW_MESSAGE(project(*state, {}, 0), ModelProjectionException,
                                       "ERROR: Handling of requested object pose representation not yet "
                                       "implemented! Make sure you have called WarpUpdate before!");
              }),
              "");
    EXPECT_THROW(warp.updateScreenJacobians(*state->pose(), 0), ModelProjectionException);
    EXPECT_THROW(warp.warpPoints(*state->pose(), 1, one, one, one, one, one, nullptr, nullptr, 0, 0),
                 ModelProjectionException);
}

TEST_F(CameraModel, ScreenRegionsOfAPlanarPose) {
    const auto model = examples::makeModel(0, examples::box(20, 10, 6), Pose2d());
    double x, y, w, h, angleDeg;
    warp.getScreenBoundingLimits(posed(Pose2d(), {0, 0, 0, 0, 0}), *model, x, y, w, h, 0, 0);
    // With no shift, no turn and a scale of 1, the 20 x 10 face is centred on (320, 240), so it
    // starts at (310, 235).
    EXPECT_EQ(cv::Rect2d(x, y, w, h), cv::Rect2d(310, 235, 20, 10));

    // Pose2d stores its scales as exponents, so a factor has to be converted before it goes into
    // the pose data.
    const double tenfold = Pose2d::exponentOf(10);
    const auto turned = posed(Pose2d(), {5, -5, tenfold, tenfold, 30});
    warp.getScreenBoundingCircle(turned, *model, x, y, w, 0, 0);
    // The radius is half the longer side, 20 * 10 / 2 = 100, not half the diagonal, which would be
    // about 112.
    EXPECT_THAT((std::array{x, y, w}), Pointwise(DoubleNear(1e-9), {325, 235, 100}));
    // This call returns the height before the width, unlike getScreenBoundingLimits.
    warp.getScreenRotatedBoundingLimits(turned, *model, x, y, h, w, angleDeg, 0, 0);
    EXPECT_THAT((std::array{x, y, w, h, angleDeg}), Pointwise(DoubleNear(1.5), {325, 235, 200, 100, 30}));
}

TEST_F(CameraModel, ScreenRegionsOfAPlanarPoseOfATallModel) {
    // The scaled sides are 18 and 32. Since the scales differ, applying one of them to the wrong
    // axis shows up in the limits, the circle and the rotated box.
    const double sizeX = 12, sizeY = 40, scaleX = 1.5, scaleY = 0.8;
    const cv::Vec2d offset(15, -10);
    const double angle = math::Units::toRad(25.0);
    const auto model = examples::makeModel(0, examples::box(sizeX, sizeY, 6), Pose2d());
    const auto state =
        posed(Pose2d(), {offset[0], offset[1], Pose2d::exponentOf(scaleX), Pose2d::exponentOf(scaleY), 25});

    // Scaled along the model's axes, turned clockwise on the screen, then moved from camera 1's principal
    // point (180, 170).
    const auto pixelOf = [&](double x, double y) {
        const cv::Vec2d scaled(scaleX * x, scaleY * y);
        return cv::Vec2d(180, 170) + offset +
               cv::Vec2d(std::cos(angle) * scaled[0] - std::sin(angle) * scaled[1],
                         std::sin(angle) * scaled[0] + std::cos(angle) * scaled[1]);
    };
    std::vector<cv::Vec2d> corners;
    // The rotated box is fitted to corners in whole pixels, so the expected one is too. This
    // allows a tolerance of 1e-6 against minAreaRect, but only 1.5 against the exact sides.
    std::vector<cv::Point> roundedCorners;
    for (const double x : {-sizeX / 2, sizeX / 2}) {
        for (const double y : {-sizeY / 2, sizeY / 2}) {
            corners.push_back(pixelOf(x, y));
            roundedCorners.emplace_back(cvRound(corners.back()[0]), cvRound(corners.back()[1]));
        }
    }
    cv::Vec2d low = corners[0], high = corners[0];
    for (const cv::Vec2d& corner : corners) {
        for (const int axis : {0, 1}) {
            low[axis] = std::min(low[axis], corner[axis]);
            high[axis] = std::max(high[axis], corner[axis]);
        }
    }

    double x, y, w, h, angleDeg;
    warp.getScreenBoundingLimits(state, *model, x, y, w, h, 1, 0);
    EXPECT_THAT((std::array{x, y, w, h}),
                Pointwise(DoubleNear(1e-9), {low[0], low[1], high[0] - low[0], high[1] - low[1]}));

    warp.getScreenBoundingCircle(state, *model, x, y, w, 1, 0);
    // The radius is 40 * 0.8 / 2 = 16. Scaling the longer side by the x factor would give 30.
    EXPECT_THAT((std::array{x, y, w}),  // the longer half-axis, scaled
                Pointwise(DoubleNear(1e-9), {195.0, 160.0, std::max(scaleX * sizeX, scaleY * sizeY) / 2}));

    const cv::RotatedRect smallest = cv::minAreaRect(roundedCorners);
    warp.getScreenRotatedBoundingLimits(state, *model, x, y, h, w, angleDeg, 1, 0);
    EXPECT_THAT((std::array{x, y, h, w, angleDeg}),
                Pointwise(DoubleNear(1e-6),
                          std::array<double, 5>{smallest.center.x, smallest.center.y, smallest.size.height,
                                                smallest.size.width, smallest.angle}));
    // Which side counts as the width depends on the angle chosen for the rectangle, so the sides
    // are compared sorted.
    EXPECT_THAT((std::array{std::min(w, h), std::max(w, h)}),
                Pointwise(DoubleNear(1.5), {scaleX * sizeX, scaleY * sizeY}));
}

TEST_F(CameraModel, ScreenRegionsOfAPartInSpace) {
    const auto model = examples::makeModel(
        0, examples::withPart(examples::cube(2), examples::box(40, 20, 200), {20, 10, 0}), HingedPose());
    // The quarter turn takes (x, y) to (-y, x), so the box, from 0 to 40 in x and 0 to 20 in y,
    // then spans -20 to 0 and 0 to 40. Its near face is at depth 500, where a unit is one pixel of
    // camera 0.
    const auto state = posed(HingedPose(), {0, 0, 600, 90});
    double x, y, w, h;
    warp.getScreenBoundingLimits(state, *model, x, y, w, h, 0, 1);
    EXPECT_THAT((std::array{x, y, w, h}), Pointwise(DoubleNear(1e-9), {300, 240, 20, 40}));
    // Face ids run on across the parts, so 7 belongs to the box and not to the cube. At depth 700
    // its sides shrink by 5/7.
    warp.getScreenBoundingLimitsOfFace(state, *model, 7, x, y, w, h, 0, 1);  // the far one, at depth 700
    EXPECT_THAT((std::array{x, y, w, h}),
                Pointwise(DoubleNear(1e-9), {320 - 100 / 7.0, 240.0, 100 / 7.0, 200 / 7.0}));
    warp.getScreenBoundingCircle(state, *model, x, y, w, 0, 1);
    // The radius is the distance from the part's origin to its farthest corner, scaled by focal
    // length over the depth of that origin.
    EXPECT_NEAR(w, std::hypot(40, 20, 100) * 500 / 600, 1e-9);
    // The displaced camera sees the part's origin at another depth, with a vertical focal length of 880.
    const Vector4 origin(0, 0, 600, 1);
    warp.getScreenBoundingCircle(state, *model, x, y, w, 2, 1);
    EXPECT_LT(cv::norm(cv::Vec2d(x, y) - cv::Vec2d(displaced.perspectiveProjection(origin).data())), 1e-9);
    EXPECT_NEAR(w, std::hypot(40, 20, 100) * 880 / (displaced.sensorPosition() * origin)[2], 1e-9);
    EXPECT_THROW_MESSAGE(warp.getScreenBoundingLimitsOfFace(state, *model, 12, x, y, w, h, 0, 1),
                         ModelProjectionException, "ERROR: Face id is too high!");
}

}  // namespace
}  // namespace velnor::tests
