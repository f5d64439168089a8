// Finds a painted hand and recovers its pose or, with -photos, runs the detector on a folder of photographs.

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <set>
#include <sstream>
#include <string>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <velnor/core/parser/CmdLineParser.h>
#include <velnor/detector/HandDetector.h>
#include <velnor/output/Output.h>

#include "common/Example.h"
#include "common/Hand.h"

using namespace velnor;
using core::cvdata::Image;
using detector::HandDetector;

namespace {

const cv::Scalar kBackground = cv::Scalar::all(128);

/// Runs the detector, and draws what it finds into the image.
models::TargetList detectAndDraw(HandDetector& detector, modelprojection::Warp& warp, Image& image) {
    models::TargetList hands;
    detector.detect(image, {}, hands);
    for (const auto& hand : hands) {
        output::Output::drawPose(*hand, image, warp, 2, cvScalar(0, 255, 0), false, true, 0);
    }
    return hands;
}

/// Scales a photograph to fit the frame, and centres it there.
void fitInto(cv::Mat frame, const cv::Mat& photo) {
    const double scale = std::min(1.0 * frame.cols / photo.cols, 1.0 * frame.rows / photo.rows);
    const cv::Size size(std::max(cvRound(scale * photo.cols), 1), std::max(cvRound(scale * photo.rows), 1));
    const cv::Rect place({(frame.cols - size.width) / 2, (frame.rows - size.height) / 2}, size);
    frame = kBackground;
    cv::resize(photo, frame(place), size, 0.0, 0.0, scale < 1.0 ? cv::INTER_AREA : cv::INTER_LINEAR);
}

/// For its scope, keeps what is written to std::cout, and passes it on at its end.
class KeptOutput {
public:
    KeptOutput() : mSaved(std::cout.rdbuf(mText.rdbuf())) {}
    KeptOutput(const KeptOutput&) = delete;
    KeptOutput& operator=(const KeptOutput&) = delete;
    ~KeptOutput() {
        std::cout.rdbuf(mSaved);
        std::cout << mText.str() << std::flush;
    }

    /// The last line that is not empty, without its end; empty if there is none.
    std::string lastLine() const {
        std::istringstream lines(mText.str());
        std::string line;
        std::string last;
        while (std::getline(lines, line)) {
            if (!line.empty()) {
                last = line;
            }
        }
        return last;
    }

private:
    std::ostringstream mText;
    std::streambuf* mSaved;
};

/// Why the detector found no hand: what it printed last. It prints why for every miss but two, which the skin
/// mask tells apart: no skin at all, or no palm in the largest region of skin.
std::string reasonForMiss(const HandDetector& detector, const std::string& printed) {
    if (!printed.empty()) {
        return printed;
    }
    return cv::countNonZero(detector.mMaskImage.mat()) == 0 ? "no skin found" : "no palm found in the skin";
}

/// Runs the detector on every picture of the folder, writes each with what it found drawn in, and reports
/// why it missed where it found no hand.
void searchPhotos(examples::Example& example, HandDetector& detector, modelprojection::Warp& warp,
                  const std::string& folder) {
    const std::set<std::filesystem::path> files(std::filesystem::directory_iterator(folder), {});
    Image image(640, 480, Image::BGR, Image::DEPTH_8U);
    std::size_t photos = 0;
    std::size_t found = 0;
    for (const std::filesystem::path& file : files) {
        const cv::Mat photo = std::filesystem::is_regular_file(file) ? cv::imread(file) : cv::Mat();
        if (photo.empty()) {
            continue;
        }
        fitInto(image.mat(), photo);
        std::size_t hands = 0;
        std::string reason;
        {
            const KeptOutput output;
            hands = detectAndDraw(detector, warp, image).size();
            reason = hands == 0 ? reasonForMiss(detector, output.lastLine()) : "";
        }
        const std::string name = file.filename().string();
        example.save(name + ".png", image.mat());
        if (hands == 0) {
            std::cout << "result: no hand in " << name << ": " << reason << std::endl;
        }
        found += hands;
        photos += 1;
    }
    std::cout << "hands found: " << found << " of " << photos << std::endl;
}

void recoverPaintedHand(examples::Example& example, HandDetector& detector, modelprojection::Warp& warp,
                        const models::ObjModel& model) {
    const auto truth = examples::posedState(model, warp, {40, -25, 50, 70, -8, -3, 2, 7, 10});
    Image image(640, 480, Image::BGR, Image::DEPTH_8U);
    image.mat() = kBackground;
    examples::paintSkin(image.mat(), *model.mShapeAppearance, warp, *truth->pose(), 0);
    const cv::Mat painted = image.mat().clone();

    models::TargetList hands;
    example.time("first detection, with its set-up", [&] { hands = detectAndDraw(detector, warp, image); });
    example.save("hand_detection.png", examples::contactSheet({{"model", detector.mModelMaskImage.mat()},
                                                               {"camera image", painted},
                                                               {"skin", detector.mMaskImage.mat()},
                                                               {"fitted model", image.mat()}},
                                                              2));
    example.count("hands", hands.size(), 1);
    for (const auto& hand : hands) {
        core::cvdata::Pose& pose = *hand->mEstimate->pose();
        constexpr int kRotation = core::cvdata::HandPose2d::ROTATION;
        example.compare("rotation (degrees)", pose.mData[kRotation], truth->pose()->mData[kRotation], 3.0);
        example.limit("largest finger tip error (palm radii)",
                      examples::fingerTipError(warp, pose, *truth->pose(), 0), 0.25);
    }
}

}  // namespace

int main(int argc, char** argv) {
    core::parser::CmdLineParser options(argc, argv);
    options.addOption("photos", "folder of photographs to search for hands", "", false);
    examples::Example example(options,
                              "An open hand found by its skin colour, and a hand model fitted to it");

    const auto model = examples::makeModel(0, examples::handMesh(), examples::handPose());
    models::ModelList models = {model.get()};
    modelprojection::GLScene scene(models, nullptr);
    scene.init();

    input::ImageSensor camera(640, 480, 600.0);
    std::vector<input::ImageSensor*> cameras = {&camera};
    modelprojection::Warp warp(cameras);
    HandDetector detector(&warp, 0, &scene, models, nullptr);

    if (options.isSet("photos")) {
        searchPhotos(example, detector, warp, options.getValue("photos"));
    } else {
        recoverPaintedHand(example, detector, warp, *model);
    }
    return example.exitCode();
}
