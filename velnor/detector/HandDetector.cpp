// The hand detector's life, and its two ways to a target: from the image, or from the keyboard.

#include <iostream>

#include <opencv2/core/core_c.h>
#include <opencv2/highgui.hpp>
#include <opencv2/imgproc.hpp>

#include <velnor/detector/HandDetector.h>
#include <velnor/detector/detail/Keyboard.h>
#include <velnor/detector/detail/SkinModel.h>
#include <velnor/output/Output.h>

namespace velnor::detector {

namespace {

constexpr const char* kManualWindow = "Detection";

// Chooses the start values by the number of pose parameters alone. A dimension other than 4, 9 or
// 20 keeps the vector as it was constructed.
math::Vector initialModelPose(int dimension) {
    math::Vector data(dimension);
    if (dimension == 4 || dimension == 9) {
        data[0] = 1.0;
    } else if (dimension == 20) {
        for (const int element : {0, 1, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18}) {
            data[element] = 1.0;
        }
    }
    return data;
}

// Where the keyboard adjustment begins; only a pose of nine parameters has a preset.
math::Vector manualStartPose(int dimension) {
    if (dimension != 9) {
        return math::Vector(dimension);
    }
    return {47.0,
            -12.891550390443523,
            35.625,
            125.4,
            -4.297183463481174,
            -2.148591731740587,
            10.742958658702936,
            26.85739664675734,
            44.04613050068203};
}

// Each letter stands for one pose element, upper case to raise it and lower case to lower it.
// After one '+' the factor is 2, so 'C' adds 0.6 to data[2] and 'c' takes 0.6 away. The factor
// stays in force for later keys.
void applyKey(int key, math::Vector& data, double& stepFactor) {
    constexpr double kStep = 0.3;
    if (key == '+') {
        stepFactor *= 2.0;
    } else if (key == '-') {
        stepFactor *= 0.5;
    }
    for (int i = 0; i < static_cast<int>(data.dimension()); ++i) {
        if (key == 'A' + i || key == 'a' + i) {
            data[i] += (key == 'A' + i ? kStep : -kStep) * stepFactor;
            std::cout << "pose[" << i << "] = " << data[i] << std::endl;
        }
    }
}

// Called from the destructor, where an exception that escaped would end the process.
void closeWindow(const char* name) {
    try {
        cv::destroyWindow(name);
    } catch (const cv::Exception&) {
        return;  // highgui refuses while it has no window at all
    }
}

}  // namespace

HandDetector::Storage::Storage() : memory(cvCreateMemStorage(0)) {}

// Releasing the storage frees every sequence allocated from it, so no CvSeq taken from it may
// outlive this object.
HandDetector::Storage::~Storage() {
    cvReleaseMemStorage(&memory);
}

// The working images take their size from mParam, which must therefore stay declared before them
// in the class, as members are initialised in order of declaration.
HandDetector::HandDetector(modelprojection::Warp* warp, int cameraIndex, modelprojection::GLScene* scene,
                           models::ModelList& models, Param* param)
    : Detector(models),
      mParam(param ? *param : Param()),
      mHsvImage(mParam.width, mParam.height, Image::RGB, Image::DEPTH_8U),
      mMaskImage(mParam.width, mParam.height, Image::GREYSCALE, Image::DEPTH_8U),
      mEdgeImage(mParam.width, mParam.height, Image::GREYSCALE, Image::DEPTH_8U),
      mDistImage(mParam.width, mParam.height, Image::GREYSCALE, Image::DEPTH_32F),
      mSmoothedImage(mParam.width, mParam.height, Image::RGB, Image::DEPTH_8U),
      mModelMaskImage(mParam.width, mParam.height, Image::GREYSCALE, Image::DEPTH_8U),
      mWarp(warp),
      mPoseEstimation(warp),
      mCameraIndex(cameraIndex),
      mColorModel(detail::builtInSkinModel()),
      mStructElement(cv::getStructuringElement(cv::MORPH_ELLIPSE, {5, 5})) {
    // Has to precede the front() below, which is undefined on an empty list.
    if (models.empty()) {
        throw DetectorException("ERROR: No object model has been provided to this detector!");
    }
    // This target is the detector's own and goes into mModelTargets, not into a caller's list.
    // addTarget() later reaches the model through it.
    models.front()->addNewTargets(1, mModelTargets);
    modelState().setPoseData(initialModelPose(modelPose().dimension()));
    refreshModelPose();

    computeModelFeatures(scene);
    prepareSkinClassifier();
}

HandDetector::~HandDetector() {
    for (const char* window : {kManualWindow, "Image Features", "Model Features"}) {
        closeWindow(window);
    }
}

// With manualPose set, a target is added at once and stays, whichever way the key loop ends.
// Otherwise one is added only after a successful fit, so a failed fit leaves the output list as it
// was.
void HandDetector::detect(const Image& image, const models::TargetList&, models::TargetList& out) {
    // The size has to match because the working images were allocated for it in the constructor.
    // Channel order and matrix type are tested separately: a BGR image of floats is refused too.
    if (image.width() != mParam.width || image.height() != mParam.height ||
        (image.channels() != Image::BGR && image.channels() != Image::RGB) || image.mat().type() != CV_8UC3) {
        throw DetectorException(
            "ERROR: The hand detector needs an 8-bit colour image of the configured size!");
    }
    cv::GaussianBlur(image.mat(), mSmoothedImage.mat(), {3, 3}, 0.0, 0.0, cv::BORDER_REPLICATE);

    if (mParam.manualPose) {
        adjustByKeys(addTarget(out));
    } else if (fitModelPose(image.channels())) {
        math::Vector data(modelPose().dimension());
        modelPose().getData(data);
        models::Target& target = addTarget(out);
        std::cout << "Computed Pose = " << std::endl << data << std::endl;
        setPose(target, data);
    }
}

// Goes from the colour segmentation to a contour, its palm radius, the fingers and lines, and at
// last the pose, and gives up with false at the first stage that fails. On success the pose is in
// the detector's own model, where detect() reads it. Because of the exchanged conversion, pure red
// in the image gets hue 120 here instead of 0.
bool HandDetector::fitModelPose(Image::ColorChannels layout) {
    // The skin model describes the hue that skin has when red and blue are exchanged.
    cv::cvtColor(mSmoothedImage.mat(), mHsvImage.mat(),
                 layout == Image::BGR ? cv::COLOR_RGB2HSV : cv::COLOR_BGR2HSV);
    segmentImageByGMM();

    // The contour search is handed the copy, while detectLines() below takes the segmented mask
    // itself.
    mMaskCopy = mMaskImage;
    CvSeq* contour = findBestContour(mMaskCopy);
    // A missing contour counts as radius 0, so the one test below covers both failures before the
    // radius is passed on to the later stages.
    const double r = contour ? computePalmRadius(contour) : 0.0;
    if (r == 0.0) {
        return false;
    }

    std::vector<Finger> fingers;
    std::vector<CvPoint> points;
    std::vector<bool> flags;
    detectFingerTips(contour, r, fingers, points, flags);

    std::vector<CvPoint> linePoints;
    std::vector<math::Vector3> lines;
    detectLines(mMaskImage, linePoints, lines, contour, r, 1);
    associateLinesToFingers(fingers, r, lines, linePoints);

    std::vector<Finger> ordered;
    // The order matters: the first call fills the ordered fingers that the second one reads, and
    // the second is skipped when the first fails.
    return associateFingersToHand(fingers, lines, ordered) &&
           computePoseFromFingerCorrespondences(ordered, lines);
}

// Shows the pose, waits for a key, applies it and starts again, until the space bar is pressed or
// the wait returns no key. The pose shown last is the one the target keeps.
void HandDetector::adjustByKeys(models::Target& target) {
    core::cvdata::Pose& pose = *target.mStateVec->front()->pose();
    math::Vector data = manualStartPose(pose.dimension());
    double stepFactor = 1.0;
    const detail::Keyboard keyboard;
    Image picture;
    for (;;) {
        // Comes before the drawing, which projects the shape through the warp that setPose()
        // updates.
        setPose(target, data);
        picture = mSmoothedImage;
        output::Output::drawPose(picture, modelShape(), *mWarp, pose, 2, cvScalar(0, 0, 255), true, true,
                                 mCameraIndex);
        cv::imshow(kManualWindow, picture.mat());

        const std::optional<int> key = keyboard.waitForKey(kManualWindow);
        if (!key || *key == ' ') {
            return;
        }
        applyKey(*key, data, stepFactor);
    }
}

// The reference stays good only as long as something, such as the list, still holds the target.
models::Target& HandDetector::addTarget(models::TargetList& out) const {
    mModelTargets.front()->mObjModel->addNewTargets(1, out);
    return *out.back();
}

// Writes the same pose to the target's first state and to its estimate, so that the two agree. For
// each, the data is set first, then applied to the pose, and only then is the warp updated from
// that state.
void HandDetector::setPose(models::Target& target, const math::Vector& data) const {
    for (const auto& state : {target.mStateVec->front(), target.mEstimate}) {
        state->setPoseData(data);
        state->pose()->applyData();
        mWarp->warpUpdate(*state, -1);
    }
}

}  // namespace velnor::detector
