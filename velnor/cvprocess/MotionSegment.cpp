/*
 * Keeps for each pixel the time of its last motion and renders that time as brightness. Every
 * getMHI() call compares its frame with the one before, so frames must be passed in order;
 * getMassCenter() uses only the image it is given.
 */
#include <ctime>

#include <opencv2/imgproc.hpp>

#include <velnor/cvprocess/MotionSegment.h>
#include <velnor/cvprocess/detail/Pixels.h>

namespace velnor::cvprocess {

using core::cvdata::Image;

namespace {

constexpr double kDurationSec = 0.4;
constexpr int kStillDifference = 20;

}  // namespace

MotionSegment::MotionSegment(int width, int height)
    : mMhi(width, height, Image::GREYSCALE, Image::DEPTH_32F),
      mPrevious(cv::Mat::zeros(height, width, CV_8U)) {
    mMhi.mat().setTo(0);
}

void MotionSegment::getMHI(const Image* input, Image* output) {
    // Both checks come before any change of state, so a refused call leaves the history and the
    // previous frame as they were.
    const cv::Mat frame = detail::requirePixels(*input, mPrevious.size(), 3, "input");
    cv::Mat rendering = detail::requirePixels(*output, mPrevious.size(), 1, "output");
    const auto now = static_cast<float>(static_cast<double>(std::clock()) / CLOCKS_PER_SEC);

    cv::Mat grey;
    cv::Mat difference;
    cv::cvtColor(frame, grey, cv::COLOR_BGR2GRAY);
    cv::absdiff(grey, mPrevious, difference);
    // This shares the pixels without copying; grey is a new matrix in each call, so the next frame
    // cannot overwrite them.
    mPrevious = grey;

    cv::Mat history = mMhi.mat();
    history.setTo(0, history < now - kDurationSec);
    history.setTo(now, difference > kStillDifference);

    cv::Mat ageSec;
    cv::subtract(now, history, ageSec);
    // Brightness is 255 - 255 * age / 0.4: an age of 0.1 s gives 191, and 0.4 s gives 0.
    ageSec.convertTo(rendering, CV_8U, -255.0 / kDurationSec, 255.0);
    rendering.setTo(0, history == 0);  // early in the process's life, time 0 is not yet long ago
}

void MotionSegment::getMassCenter(Image* image, math::Vector2* center) const {
    const cv::Moments sums = cv::moments(image->mat());
    const bool black = sums.m00 == 0.0;
    (*center)[0] = black ? (image->width() - 1) / 2.0 : sums.m10 / sums.m00;
    (*center)[1] = black ? (image->height() - 1) / 2.0 : sums.m01 / sums.m00;
}

}  // namespace velnor::cvprocess
