/*
 * Classifies each pixel by the density of its first two bytes under the mixture and writes the
 * verdict into the output's own pixels. density() is costly, so preProcess() keeps its results in
 * a table that lives for one call; a change to the model or its threshold therefore shows at the
 * next call.
 */
#include <cassert>
#include <cmath>
#include <vector>

#include <opencv2/imgproc.hpp>

#include <velnor/cvprocess/ColourDetector.h>
#include <velnor/cvprocess/detail/Pixels.h>

namespace velnor::cvprocess {

namespace {

// Sums weight * exp(-q / 2) / (2 pi sqrt(det)), where q is the squared Mahalanobis distance of the
// colour from the component's mean. A single component of weight 1 and determinant 100 gives 1 /
// (2 pi * 10), about 0.0159, at its mean.
double density(const core::cvdata::ColorGMM& model, double c0, double c1) {
    double sum = 0.0;
    for (const auto& component : model.mixture) {
        if (component->det > 0.0f) {
            const math::SquareMatrix& m = component->covInv;
            const double d0 = component->mean[0] - c0;
            const double d1 = component->mean[1] - c1;
            const double q = d0 * (m(0, 0) * d0 + m(1, 0) * d1) + d1 * (m(0, 1) * d0 + m(1, 1) * d1);
            sum += component->weight * std::exp(-0.5 * q) / (CV_2PI * std::sqrt(double{component->det}));
        }
    }
    return sum;
}

}  // namespace

void ColourDetector::preProcess(const core::cvdata::Image& input, core::cvdata::Image& output) {
    assert(output.channels() == velnor::core::cvdata::Image::GREYSCALE);
    assert(input.channels() == velnor::core::cvdata::Image::RGB);
    const cv::Size size(input.width(), input.height());
    // Two empty images leave nothing to do; if just one is empty, requirePixels() refuses the
    // pair.
    if (input.mat().empty() && output.mat().empty()) {
        return;
    }
    const cv::Mat colours = detail::requirePixels(input, size, 3, "input");
    cv::Mat mask = detail::requirePixels(output, size, 1, "output");

    // A picture has far fewer pairs of bytes than pixels, so each pair is evaluated when it first occurs.
    constexpr uchar kUnknown = 1;
    // Verdicts are 0 or 255, which leaves 1 free to mean "not yet evaluated".
    std::vector<uchar> verdicts(std::size_t{256} * 256, kUnknown);
    for (int y = 0; y < size.height; ++y) {
        const auto* colour = colours.ptr<cv::Vec3b>(y);
        uchar* marks = mask.ptr(y);
        for (int x = 0; x < size.width; ++x) {
            // The pair (10, 2) has the entry 10 + 256 * 2 = 522. This must stay a reference, or
            // the verdict found below would not reach the table.
            uchar& verdict = verdicts[colour[x][0] + 256 * colour[x][1]];
            if (verdict == kUnknown) {
                verdict = density(*mModel, colour[x][0], colour[x][1]) > mModel->minP ? 255 : 0;
            }
            marks[x] = verdict;
        }
    }

    if (mParam && mParam->mUseMorphology) {
        // OpenCV takes an empty kernel as a 3 x 3 rectangle.
        cv::morphologyEx(mask, mask, cv::MORPH_OPEN, cv::Mat());
    }
}

}  // namespace velnor::cvprocess
