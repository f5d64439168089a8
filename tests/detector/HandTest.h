#pragma once

#include <velnor/detector/HandDetector.h>

#include "common/Context.h"
#include "common/Hand.h"
#include "support/Capture.h"
#include "support/GlTest.h"
#include "support/Images.h"

namespace velnor::tests {

using detector::HandDetector;

/// A detector for the hand model, and a camera image to paint hands into.
class HandTest : public GlTest {
protected:
    /// What the steps find in the detector's present mask.
    struct Features {
        explicit Features(HandDetector& detector) {
            Image mask = detector.mMaskImage;
            CvSeq* contour = detector.findBestContour(mask);
            const double r = detector.computePalmRadius(contour);
            std::vector<HandDetector::Finger> unordered;
            detector.detectFingerTips(contour, r, unordered, points, flags);
            detector.detectLines(mask, linePoints, lines, contour, r, 1);
            detector.associateLinesToFingers(unordered, r, lines, linePoints);
            detector.associateFingersToHand(unordered, lines, fingers);
        }

        std::vector<HandDetector::Finger> fingers;
        std::vector<CvPoint> points;
        std::vector<bool> flags;
        std::vector<CvPoint> linePoints;
        std::vector<math::Vector3> lines;
    };

    /// Makes the image show the model in one pose, whose state is returned.
    boost::shared_ptr<core::State> paint(const math::Vector& poseData) {
        auto state = examples::posedState(*model, stage.warp, poseData);
        image.mat() = kBackground;
        examples::paintSkin(image.mat(), *model->mShapeAppearance, stage.warp, *state->pose(), 0);
        return state;
    }

    /// Leaves the result in `found`, and returns what was printed.
    std::string detect() {
        found.clear();
        return outputOf([&] { detector.detect(image, {}, found); });
    }

    double tipError(const core::State& state, const core::State& truth) const {
        return examples::fingerTipError(stage.warp, *state.pose(), *truth.pose(), 0);
    }

    const cv::Scalar kBackground = cv::Scalar::all(70);
    const math::Vector kTypicalPose{30, 20, -40, 60, -6, -2, 1, 5, 8};

    examples::Stage stage;
    models::ObjModel* model = stage.addModel(examples::handMesh(), examples::handPose());
    HandDetector detector{&stage.warp, 0, &stage.scene, stage.models, nullptr};
    FilledImage image{640, 480, Image::BGR, kBackground};
    models::TargetList found;
};

}  // namespace velnor::tests
