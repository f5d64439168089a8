#pragma once

#include <memory>
#include <string>
#include <vector>

#include <velnor/core/cvdata/Image.h>
#include <velnor/math/Vector4.h>

namespace cv {
class CascadeClassifier;
}

namespace velnor::cvprocess {

/// Finds faces of at least 40 x 40 pixels with a Haar cascade, in 8-bit grey or blue-green-red images.
///
/// Both searches replace the content of `faces` and return their number, but -1, not 0, if there are none.
class FaceDetect {
public:
    /// A cascade that does not load fails an assertion; without assertions it throws core::Exception.
    explicit FaceDetect(std::string cascadePath);
    FaceDetect(const FaceDetect&) = delete;
    FaceDetect& operator=(const FaceDetect&) = delete;
    ~FaceDetect();

    /// Searches at full resolution. A face is (x, y, width, height).
    int findFaces(const core::cvdata::Image* image, std::vector<math::Vector4>& faces);

    /// Searches a copy that is `scale` times smaller, so the smallest face is `scale` times larger. The
    /// rectangles are in the pixels of `image`.
    /// @throws core::Exception if `scale` is below 1
    int findFaces(core::cvdata::Image* image, std::vector<CvRect>& faces, int scale);

private:
    std::vector<cv::Rect> detect(const cv::Mat& pixels);

    std::unique_ptr<cv::CascadeClassifier> mCascade;
};

}  // namespace velnor::cvprocess
