// The hand detector's windows, on a real X server and with real key events.

#include <chrono>
#include <cstdlib>
#include <thread>
#include <utility>

#include <opencv2/highgui.hpp>
#include <unistd.h>

#include "HandTest.h"
#include "PrivateDisplay.h"

namespace velnor::tests {
namespace {

using core::cvdata::HandPose2d;

const cv::Scalar kRed(0, 0, 255);

int countPixels(const cv::Mat& picture, const cv::Scalar& colour) {
    cv::Mat matches;
    cv::inRange(picture, colour, colour, matches);
    return cv::countNonZero(matches);
}

/// A hand pose that tells when it is set: in the manual mode, that is once for every key taken.
struct WatchedPose : HandPose2d {
    using Watcher = std::function<void(const Pose&)>;

    explicit WatchedPose(Watcher watcher) : HandPose2d(examples::handPose()), watcher(std::move(watcher)) {}
    WatchedPose* clone() const override { return new WatchedPose(*this); }
    void setData(const math::Vector& data) override {
        HandPose2d::setData(data);
        watcher(*this);
    }

    Watcher watcher;
};

class HandWindows : public HandTest {
protected:
    HandWindows() {
        alarm(200);  // a lost key must end the test, not hang it
        usePrivateDisplay();
    }
    ~HandWindows() override {
        if (user.joinable()) {
            user.join();
        }
        alarm(0);
    }

    /// Runs the manual mode. Each action must cause one key press or end the mode. It runs when the press
    /// before it has been taken, because highgui keeps only the latest key.
    std::string runManualMode(const std::vector<std::function<void()>>& actions) {
        std::size_t next = 0;
        models::ModelList models = {
            stage.addModel(examples::handMesh(), WatchedPose([&](const auto& pose) {
                               if (!found.empty() && &pose == found.back()->mStateVec->front()->pose()) {
                                   actions.at(next++)();
                               }
                           }))};
        HandDetector::Param param;
        param.manualPose = true;
        HandDetector manual(&stage.warp, 0, &stage.scene, models, &param);
        std::string output = outputOf([&] { manual.detect(image, {}, found); });
        EXPECT_EQ(next, actions.size());
        return output;
    }

    static void run(const std::string& command) {
        EXPECT_EQ(std::system(("timeout 150 " + command).c_str()), 0) << command;
    }

    static std::function<void()> xdotool(const std::string& commands) {
        return [=] { run("xdotool " + commands); };
    }

    /// Does what a user does once the window shows the start pose. highgui shows a new window and then
    /// handles its events for a moment, dropping any key that comes then: on a busy machine, a key sent as
    /// soon as the window is on the screen is lost. The detector holds this thread in its wait, so another
    /// one watches.
    std::function<void()> onceStartPoseShown(std::function<void()> action) {
        return [this, action = std::move(action)] {
            user = std::thread([action] {
                for (cv::Mat shot; shot.empty() || countPixels(shot, kRed) == 0;
                     shot = screenshotOf("Detection")) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                }
                action();
            });
        };
    }

    /// Presses a key that means nothing. xdotool gives up when one of Qt's helper windows vanishes during its
    /// search.
    std::function<void()> pressFirstKey() {
        return onceStartPoseShown([] {
            run("sh -c 'until xdotool search --onlyvisible --name ^Detection$ windowfocus --sync; "
                "do sleep 0.05; done; xdotool key z' >/dev/null 2>&1");
        });
    }

    /// Lets highgui paint until the window shows the colour.
    static cv::Mat awaitColour(const std::string& title, const cv::Scalar& colour) {
        for (;;) {
            cv::waitKey(20);
            cv::Mat shot = screenshotOf(title);
            if (!shot.empty() && countPixels(shot, colour) > 0) {
                return shot;
            }
        }
    }

    std::thread user;  ///< acts on the window once it shows the start pose
};

TEST_F(HandWindows, KeysMoveThePoseUntilSpace) {
    const std::string output =
        runManualMode({pressFirstKey(), xdotool("keydown Shift_L"), xdotool("key b"),
                       xdotool("keyup Shift_L key KP_Add"), xdotool("key KP_Add"), xdotool("key c"),
                       xdotool("key minus"), xdotool("key j"), xdotool("key i"), [] {
                           EXPECT_GT(countPixels(awaitColour("Detection", kRed), kRed), 1000);
                           xdotool("key space")();
                       }});
    EXPECT_EQ(output, "pose[1] = -12.5916\npose[2] = 34.425\npose[8] = 43.4461\n");
    cv::waitKey(1);
    EXPECT_FALSE(isWindowShown("Detection")) << "the detector is gone";

    const auto expected = examples::posedState(
        *model, stage.warp, {47, -12.59155, 34.425, 125.4, -4.29718, -2.14859, 10.74296, 26.85740, 43.44613});
    ASSERT_EQ(found.size(), 1U);
    EXPECT_LT(tipError(*found[0]->mEstimate, *expected), 1e-5);
    EXPECT_LT(tipError(*found[0]->mStateVec->front(), *expected), 1e-5);
}

TEST_F(HandWindows, ClosingTheWindowEndsTheManualMode) {
    EXPECT_EQ(runManualMode({onceStartPoseShown([] { requestClose("Detection"); })}), "");
    ASSERT_EQ(found.size(), 1U);
    EXPECT_EQ(found[0]->mEstimate->pose()->mData[0], 47.0);
}

TEST_F(HandWindows, ThePanelShowsTheFingersOfModelAndImage) {
    paint(kTypicalPose);
    detect();
    Features features(detector);
    features.fingers.at(0).valleyBDeep = features.fingers.at(1).valleyADeep = false;
    detector.drawFingerCorrespondences(image, detector.mModelFingers, features.fingers, features.lines);

    const cv::Scalar green(0, 255, 0);
    const cv::Mat shot = awaitColour("Correspondences", green);
    constexpr int kDot = 49;  // pixels of a disc of radius 4
    EXPECT_EQ(countPixels(shot, green), 10 * kDot);
    EXPECT_EQ(countPixels(shot, {255, 0, 255}), 9 * kDot);
    EXPECT_EQ(countPixels(shot, {255, 0, 0}), kDot) << "the shallow valley";

    detect();
    EXPECT_EQ(found.size(), 1U) << "the window has taken the OpenGL context";
    cv::destroyAllWindows();
}

TEST_F(HandWindows, ModelPointsAreJoinedToTheirPixels) {
    const math::Vector4& position = detector.mModelPointVertices.at(0)->mPosition;
    math::Matrix P3(3, 1);
    math::Matrix P2(2, 1);
    math::Vector labels{5};
    P3.setValues({position[0], position[1], 0});
    P2.setValues({600, 400});
    FilledImage withoutWindow(640, 480, Image::BGR, kBackground);
    detector.drawResultIntoImage(withoutWindow, P3, P2, labels);
    EXPECT_FALSE(isWindowShown("Correspondences"));
    detector.drawCorrespondences(image, P3, P2, P3, P3, labels, labels);

    EXPECT_EQ(maxDifference(image.mat(), withoutWindow.mat()), 0.0);
    const cv::Mat_<cv::Vec3b> pixels = image.mat();
    EXPECT_EQ(pixels(403, 600), cv::Vec3b(0, 255, 255));
    EXPECT_EQ(pixels(cvFloor(240 + 1.01 * position[1]) - 4, cvFloor(320 + 1.01 * position[0])),
              cv::Vec3b(255, 0, 0));
    EXPECT_GT(countPixels(awaitColour("Correspondences", kRed), kRed), 2000);
    cv::destroyAllWindows();
}

}  // namespace
}  // namespace velnor::tests
