/*
 * Runs an OpenCV cascade over an image and converts its hits to the caller's kind of rectangle.
 * The constructor either loads the cascade or does not complete, so the searches need not check
 * it. Both go through detect(), which finds nothing in an empty image.
 */
#include <cassert>

#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>

#include <velnor/core/Exception.h>
#include <velnor/cvprocess/FaceDetect.h>

namespace velnor::cvprocess {

namespace {

// The search window grows by a tenth from pass to pass; a factor closer to 1 tries more sizes and
// takes longer.
constexpr double kWindowGrowth = 1.1;
// Raw hits that overlap are merged, and those with too few neighbours are dropped: a higher number
// means fewer false faces but more missed ones.
constexpr int kMinNeighbours = 2;
constexpr int kMinFaceSize = 40;

bool load(cv::CascadeClassifier& cascade, const std::string& path) {
    try {
        return cascade.load(path);
    } catch (const cv::Exception&) {  // the file exists, but is no cascade
        return false;
    }
}

int countOrNone(std::size_t faces) {
    return faces > 0 ? static_cast<int>(faces) : -1;
}

}  // namespace

FaceDetect::FaceDetect(std::string cascadePath) : mCascade(std::make_unique<cv::CascadeClassifier>()) {
    if (!load(*mCascade, cascadePath)) {
        assert(0 && "ERROR: Haar classifier not found!");
        throw core::Exception("ERROR: Haar classifier not found! " + std::move(cascadePath));
    }
}

// The header only declares CascadeClassifier, and unique_ptr needs the complete type to delete it.
FaceDetect::~FaceDetect() = default;

int FaceDetect::findFaces(const core::cvdata::Image* image, std::vector<math::Vector4>& faces) {
    faces.clear();
    for (const cv::Rect& face : detect(image->mat())) {
        faces.emplace_back(face.x, face.y, face.width, face.height);
    }
    return countOrNone(faces.size());
}

int FaceDetect::findFaces(core::cvdata::Image* image, std::vector<CvRect>& faces, int scale) {
    faces.clear();
    if (scale < 1) {
        throw core::Exception("ERROR: The scale of a face search must be at least 1!");
    }
    // The division drops remainders: 645 x 480 at scale 4 becomes 161 x 120, and a hit 40 wide
    // there is reported as 160. A scale larger than a side gives 0, for which cv::resize() would
    // throw, so the copy then stays empty.
    const cv::Size size(image->width() / scale, image->height() / scale);
    cv::Mat reduced;
    if (!size.empty()) {
        cv::resize(image->mat(), reduced, size, 0.0, 0.0, cv::INTER_LINEAR);
    }
    for (const cv::Rect& face : detect(reduced)) {
        faces.push_back(cvRect(face.x * scale, face.y * scale, face.width * scale, face.height * scale));
    }
    return countOrNone(faces.size());
}

std::vector<cv::Rect> FaceDetect::detect(const cv::Mat& pixels) {
    std::vector<cv::Rect> faces;
    if (!pixels.empty()) {
        mCascade->detectMultiScale(pixels, faces, kWindowGrowth, kMinNeighbours, cv::CASCADE_DO_CANNY_PRUNING,
                                   {kMinFaceSize, kMinFaceSize});
    }
    return faces;
}

}  // namespace velnor::cvprocess
