// The image filters at 640x480: against a bare textured quad, against OpenCV and against their formula.

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include <opencv2/imgproc.hpp>

#include <velnor/cvprocess/ColourDetector.h>
#include <velnor/cvprocess/ColourHist2D.h>
#include <velnor/cvprocess/gpuStdShaders/BGR2GRAY.h>
#include <velnor/cvprocess/gpuStdShaders/FlipV.h>
#include <velnor/cvprocess/gpuStdShaders/Not.h>

#include "Comparison.h"
#include "common/Context.h"

namespace velnor::benchmarks {
namespace {

using core::cvdata::Image;
using core::cvdata::TextureGpu;

constexpr int kWidth = 640;
constexpr int kHeight = 480;

/// Broad patches of all colours that blend into each other, under a camera's noise.
struct Picture : Image {
    explicit Picture(int width = kWidth, int height = kHeight) : Image(width, height, RGB, DEPTH_8U) {
        // The fixed seed makes each picture of a given size identical, so both sides of a
        // comparison and all repetitions see the same pixels.
        cv::RNG random(1);
        // Six rows of eight patches, enlarged to 480 rows of 640, make each patch about 80 x 80
        // pixels.
        cv::Mat3f patches(6, 8);
        cv::Mat3f smooth;
        cv::Mat3f noise(height, width);
        random.fill(patches, cv::RNG::UNIFORM, 20, 235);
        random.fill(noise, cv::RNG::NORMAL, 0, 4);
        cv::resize(patches, smooth, noise.size());
        // The sum is formed from floats and saturated to 8 bits, so noise that leaves the range 0
        // to 255 is clamped and does not wrap around.
        cv::add(smooth, noise, mat(), cv::noArray(), CV_8U);
    }
};

struct Textures {
    Textures(int width, int height)
        : source(Picture(width, height), GL_RGBA8, GL_TEXTURE_RECTANGLE_ARB),
          destination(Picture(width, height), GL_RGBA8, GL_TEXTURE_RECTANGLE_ARB) {}

    TextureGpu source;
    TextureGpu destination;
};

// The trailing template arguments go to the filter's constructor, as the nullptr for Not does;
// filters listed without them are default-constructed.
template <typename Filter, int Width, int Height, auto... Arguments>
void gpuFilter(benchmark::State& run) {
    examples::openContextOnce();
    Textures textures(Width, Height);
    Filter filter(Arguments...);
    filter.prepareExecution(textures.source, textures.destination);
    filter.execute();  // the driver compiles at the first draw
    for ([[maybe_unused]] auto _ : run) {
        filter.execute();
    }
    cvprocess::GlFbo::disable();
}

/// The same copy as the flip, with nothing around it.
template <int Width, int Height>
void bareQuad(benchmark::State& run) {
    examples::openContextOnce();
    const Textures textures(Width, Height);
    // Declared after the textures, so it is destroyed before the ones attached to it.
    cvprocess::GlFbo fbo;
    fbo.attachTexture(GL_TEXTURE_RECTANGLE_ARB, textures.destination.getTexId(), GL_COLOR_ATTACHMENT0_EXT, 0,
                      0);
    const cvprocess::GlFbo::Binding binding(fbo);
    core::gl::setDefaultDrawState();
    core::gl::setFlatView(Width, Height, 0, Width, 0, Height);
    glBindTexture(GL_TEXTURE_RECTANGLE_ARB, textures.source.getTexId());
    glEnable(GL_TEXTURE_RECTANGLE_ARB);
    // Takes the texel as it is; the default mode would multiply it by the current colour.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);

    const auto draw = [] {
        core::gl::drawQuad({0, 0, Width, Height}, {0, 0, Width, Height});
        // Keeps the GPU's work inside the measured time, since drawing commands may return before
        // they are carried out.
        glFinish();
    };
    draw();
    for ([[maybe_unused]] auto _ : run) {
        draw();
    }
    core::gl::setDefaultDrawState();
}

void computeHistogram(benchmark::State& run) {
    const Picture picture;
    core::cvdata::ColourHist2d hist(16, 16, 8);
    for ([[maybe_unused]] auto _ : run) {
        cvprocess::ColourHist2D::computeHistogram(picture, hist, 0, 0, kWidth, kHeight,
                                                  cvprocess::CvtColour::RGB, nullptr);
    }
}

void calcHist(benchmark::State& run) {
    const Picture picture;
    // A view of 639 x 479 pixels that shares the picture's memory: the last column and the last
    // row stay out of the count.
    const std::vector<cv::Mat> pixels = {picture.mat()(cv::Rect(0, 0, kWidth - 1, kHeight - 1))};
    cv::Mat hist;
    for ([[maybe_unused]] auto _ : run) {
        // The bins match the histogram above: 256 / 16 = 16 values per bin in the first two
        // channels and 256 / 8 = 32 in the third. A value of 100 falls into bin 6 of the first
        // channel but bin 3 of the third.
        cv::calcHist(pixels, {0, 1, 2}, cv::noArray(), hist, {16, 16, 8}, {0, 256, 0, 256, 0, 256});
    }
}

/// A picture, a mixture of two round Gaussians that accepts a good part of it, and room for the mask.
struct Detection {
    // Puts the means at (100, 140) and (160, 110) with a variance of 300 in both directions. The
    // determinant belongs to the covariance, not to its inverse, so it is 300 * 300 and has to
    // change together with covInv.
    Detection() {
        for (int k = 0; k < 2; ++k) {
            core::cvdata::GM& component = *model.mixture[k];
            component.mean = {100.0 + 60 * k, 140.0 - 30 * k};
            component.covInv(0, 0) = component.covInv(1, 1) = 1.0 / 300;
            component.det = 300.0f * 300.0f;
            component.weight = 0.5f;
        }
    }

    // Evaluates the mixture per pixel from the first two channels; the third is ignored. At the
    // first mean, q is 0 and that component adds 0.5 / (2 * pi * 300), about 0.000265. A pixel is
    // set to 255 only if the sum is strictly above minP.
    cv::Mat1b byFormula() const {
        const cv::Mat3b colours = picture.mat();
        cv::Mat1b result(colours.size());
        std::transform(colours.begin(), colours.end(), result.begin(), [&](const cv::Vec3b& colour) {
            double density = 0.0;
            for (const auto& g : model.mixture) {
                const double u = g->mean[0] - colour[0];
                const double v = g->mean[1] - colour[1];
                const double q = u * (g->covInv(0, 0) * u + g->covInv(1, 0) * v) +
                                 v * (g->covInv(0, 1) * u + g->covInv(1, 1) * v);
                density += g->weight * std::exp(-0.5 * q) / (CV_2PI * std::sqrt(double{g->det}));
            }
            return density > model.minP ? 255 : 0;
        });
        return result;
    }

    Picture picture;
    core::cvdata::ColorGMM model{2, 2};
    Image mask{kWidth, kHeight, Image::GREYSCALE, Image::DEPTH_8U};
};

void colourDetector(benchmark::State& run) {
    Detection detection;
    cvprocess::ColourDetector detector(&detection.model, nullptr);
    for ([[maybe_unused]] auto _ : run) {
        detector.preProcess(detection.picture, detection.mask);
    }
    // Checked after the loop, so it adds nothing to the measured time. The norm is zero only if
    // the masks agree in every pixel; one differing pixel throws, and as main catches nothing, the
    // program ends.
    if (cv::norm(detection.mask.mat(), detection.byFormula()) != 0) {
        throw std::logic_error("the colour detector's mask differs from the formula's");
    }
}

void colourFormula(benchmark::State& run) {
    const Detection detection;
    for ([[maybe_unused]] auto _ : run) {
        benchmark::DoNotOptimize(detection.byFormula());
    }
}

const Comparison kFlip("flip", 1.2, gpuFilter<cvprocess::FlipV, kWidth, kHeight>, bareQuad<kWidth, kHeight>);
// 64 x 64 is 4,096 pixels, 75 times fewer than 640 x 480, so the fixed cost per call weighs more
// here, and the limit is looser than for the full size.
const Comparison kFlipSmall("flip_64", 1.5, gpuFilter<cvprocess::FlipV, 64, 64>, bareQuad<64, 64>);
const Comparison kNot("filter_not", 1.25, gpuFilter<cvprocess::Not, kWidth, kHeight, nullptr>,
                      bareQuad<kWidth, kHeight>);
const Comparison kGray("filter_gray", 1.25, gpuFilter<cvprocess::BGR2GRAY, kWidth, kHeight>,
                       bareQuad<kWidth, kHeight>);
const Comparison kHistogram("histogram_cpu", 1.0, computeHistogram, calcHist);
// A limit of 0.25 asks the detector to take at most a quarter of the formula's time.
const Comparison kColourDetect("colour_detect", 0.25, colourDetector, colourFormula);

}  // namespace
}  // namespace velnor::benchmarks
