#include <algorithm>
#include <cmath>
#include <cstdint>

#include <opencv2/imgproc.hpp>

#include <velnor/output/LossDetect.h>

namespace velnor::output {

using core::cvdata::Image;
using modelprojection::GLRenderer;

namespace {

constexpr int kSmallestBox = 10;

void requireCameraImage(const Image& image, int width, int height) {
    const bool inColour = image.channels() == Image::BGR || image.channels() == Image::RGB;
    if (image.width() != width || image.height() != height || !inColour || image.mat().type() != CV_8UC3) {
        throw modelprojection::ModelProjectionException("ERROR: The camera image must be " +
                                                        std::to_string(width) + "x" + std::to_string(height) +
                                                        " with three 8-bit colour channels!");
    }
}

/// The columns or rows of an image that an interval covers, without its last; none if it is not finite.
cv::Range pixelRange(double start, double length, int imageSize) {
    if (!std::isfinite(start + length)) {
        return {0, 0};
    }
    const auto limit = [&](double position) {
        return static_cast<int>(std::clamp<double>(position, 0, imageSize - 1));
    };
    return {limit(start), limit(start + length)};
}

/// Converts one region of `colour` into the same region of `grey`, and returns that.
cv::Mat toGrey(const Image& colour, Image& grey, const cv::Rect& region) {
    cv::Mat result = grey.mat()(region);
    cv::cvtColor(colour.mat()(region), result,
                 colour.channels() == Image::RGB ? cv::COLOR_RGB2GRAY : cv::COLOR_BGR2GRAY);
    return result;
}

/// Over the pixels where `rendered` is not black. One pass: OpenCV's masked norm alone takes longer.
double correlation(const cv::Mat& rendered, const cv::Mat& seen) {
    double product = 0.0;
    double renderedEnergy = 0.0;
    double seenEnergy = 0.0;
    for (int y = 0; y < rendered.rows; ++y) {
        const uchar* a = rendered.ptr(y);
        const uchar* b = seen.ptr(y);
        std::uint32_t ab = 0, aa = 0, bb = 0;  // exact for rows longer than any that OpenGL renders
        for (int x = 0; x < rendered.cols; ++x) {
            ab += a[x] * b[x];
            aa += a[x] * a[x];
            bb += (a[x] > 0) * b[x] * b[x];
        }
        product += ab;
        renderedEnergy += aa;
        seenEnergy += bb;
    }
    const double energy = renderedEnergy * seenEnergy;
    return energy > 0.0 ? std::min(product / std::sqrt(energy), 1.0) : 0.0;
}

}  // namespace

double LossDetect::computeNCC(const boost::shared_ptr<models::Target>& target, Image& img, int cam) {
    int width, height;
    mWarp->sensor(cam).projectionLayerSize(width, height);
    requireCameraImage(img, width, height);
    for (Image* buffer : {&mRendering, &mGreyRendering, &mGreyInput}) {
        if (buffer->width() != width || buffer->height() != height) {
            buffer->resizeMemory(width, height);
        }
    }

    double x, y, w, h;
    mWarp->getScreenBoundingLimits(target->mEstimate, *target->mObjModel, x, y, w, h, cam, 0);
    const cv::Range columns = pixelRange(x, w, width);
    const cv::Range rows = pixelRange(y, h, height);
    if (columns.size() < kSmallestBox || rows.size() < kSmallestBox) {
        return 0.0;
    }
    const cv::Rect box(columns.start, rows.start, columns.size(), rows.size());

    // The renderer rounds the box in its own way and may not write its last row and column.
    mRendering.mat()(box).setTo(0);
    std::vector<int> allLinks = {-1};
    mRenderer->drawObjectsIntoImage({target->mEstimate}, {target->mObjModel}, cam, allLinks, mRendering,
                                    GLRenderer::DRAW_TEXTURED_LIT, GLRenderer::HIDDEN_SHOWN, nullptr, true);
    return correlation(toGrey(mRendering, mGreyRendering, box), toGrey(img, mGreyInput, box));
}

}  // namespace velnor::output
