// Runs the image filters on a drawn picture, and lays their results out on one sheet.

#include <GL/glew.h>

#include <cmath>

#include <opencv2/core/core_c.h>
#include <opencv2/imgproc.hpp>

#include <velnor/core/SystemManager.h>
#include <velnor/cvprocess/ColourDetector.h>
#include <velnor/cvprocess/MotionSegment.h>
#include <velnor/cvprocess/gpuStdShaders/And.h>
#include <velnor/cvprocess/gpuStdShaders/BGR2GRAY.h>
#include <velnor/cvprocess/gpuStdShaders/BGR2HSV.h>
#include <velnor/cvprocess/gpuStdShaders/BayerRG2GRAY.h>
#include <velnor/cvprocess/gpuStdShaders/BayerRG2RGB.h>
#include <velnor/cvprocess/gpuStdShaders/Classify.h>
#include <velnor/cvprocess/gpuStdShaders/ColorGMM.h>
#include <velnor/cvprocess/gpuStdShaders/ColorGMM2.h>
#include <velnor/cvprocess/gpuStdShaders/FlipV.h>
#include <velnor/cvprocess/gpuStdShaders/GRAY2Sobel.h>
#include <velnor/cvprocess/gpuStdShaders/Laplacian.h>
#include <velnor/cvprocess/gpuStdShaders/NonMaxSupression.h>
#include <velnor/cvprocess/gpuStdShaders/Not.h>
#include <velnor/cvprocess/gpuStdShaders/Or.h>
#include <velnor/cvprocess/gpuStdShaders/PixelCount.h>
#include <velnor/cvprocess/gpuStdShaders/Subtract.h>

#include "common/Example.h"

using namespace velnor;
using namespace velnor::cvprocess;
using core::cvdata::Image;
using core::cvdata::TextureGpu;
using ColourModel = core::cvdata::ColorGMM;

namespace {

// Draws a small picture, sends it through the GPU filters one by one, and collects each result as
// a labelled tile. Most filters go through run(), which uploads the sources, executes and
// downloads; the colour detector, the motion history and the pixel count have helpers of their
// own. Some results feed later steps: the grey picture goes to Sobel and its gradients to the
// thinning, and two masks go to the logical filters. Pictures stay red first until they reach the
// sheet. The filters' textures take this one size, so every source must have it too.
const cv::Size kSize(240, 180);
const cv::Scalar kSky(40, 70, 120);  // red first, as all pictures here
const cv::Scalar kOrange(235, 140, 40);
const cv::Scalar kGreen(60, 190, 90);
constexpr int kBallRadius = 40;

cv::Mat drawPicture(int ballX) {
    cv::Mat picture(kSize, CV_8UC3, kSky);
    cv::fillConvexPoly(picture, std::vector<cv::Point>{{160, 20}, {222, 35}, {205, 112}, {143, 97}}, kGreen,
                       cv::LINE_AA);
    // Drawn after the green shape, so that the ball stays a whole disc where they meet: with ballX
    // = 110 it reaches x = 150, just past the shape's left edge.
    cv::circle(picture, {ballX, 70}, kBallRadius, kOrange, cv::FILLED, cv::LINE_AA);
    cv::putText(picture, "velnor", {35, 160}, cv::FONT_HERSHEY_SIMPLEX, 1.6, cv::Scalar::all(240), 4,
                cv::LINE_AA);
    cv::GaussianBlur(picture, picture, {}, 1.0);
    return picture;
}

/// An image with a copy of 8-bit pixels.
struct PixelImage : Image {
    // One channel makes a grey image and any other number an RGB one, so the pixels must have one
    // or three channels of 8 bits.
    explicit PixelImage(const cv::Mat& pixels)
        : Image(pixels.cols, pixels.rows, pixels.channels() == 1 ? GREYSCALE : RGB, DEPTH_8U) {
        pixels.copyTo(mat());
    }
};

/// A floating-point texture, which holds signed results and class numbers too.
TextureGpu textureOf(const cv::Mat& pixels) {
    return {PixelImage(pixels), GL_RGBA32F_ARB, GL_TEXTURE_RECTANGLE_ARB};
}

/// The whole road through a GPU filter: upload one or two sources, run, download.
template <typename... Pixels>
cv::Mat3f run(GpuStdShaders&& filter, const Pixels&... sources) {
    TextureGpu destination(kSize.width, kSize.height, GL_FLOAT, GL_RGBA, GL_RGBA32F_ARB,
                           GL_TEXTURE_RECTANGLE_ARB);
    const auto execute = [&](auto&&... textures) {
        filter.prepareExecution(textures..., destination);
        filter.execute();
    };
    // The temporary textures live until this whole call ends, and so through prepare and execute.
    // Inside the lambda they have names, which lets a filter take them by non-const reference. Two
    // sources give prepareExecution(first, second, destination).
    execute(textureOf(sources)...);

    Image result(kSize.width, kSize.height, Image::RGB, Image::DEPTH_32F);
    // This attachment belongs to a framebuffer object and not to the window, so the choice of
    // buffer and the download come before GlFbo::disable().
    glReadBuffer(GL_COLOR_ATTACHMENT1_EXT);
    destination.download(result);
    GlFbo::disable();
    return result.mat().clone();
}

cv::Mat toBytes(const cv::Mat& values, double white = 1.0) {
    cv::Mat bytes;
    // The value `white` becomes 255, larger ones saturate, and the sign is lost: -0.5 gives 128
    // with white = 1, as does 1 with white = 2.
    cv::convertScaleAbs(values, bytes, 255 / white);
    return bytes;
}

cv::Mat channelOf(const cv::Mat& pixels, int channel) {
    cv::Mat plane;
    cv::extractChannel(pixels, plane, channel);
    return plane;
}

/// One round Gaussian about a colour's red and green.
ColourModel modelOf(const cv::Scalar& colour) {
    constexpr float kVariance = 400.0f;
    ColourModel model(1, 2);
    core::cvdata::GM& component = *model.mixture[0];
    component.mean = {colour[0], colour[1]};
    // Inverse and determinant describe the same covariance and must change together: variance 400,
    // a deviation of 20 grey levels, gives 1 / 400 on the diagonal and 400 * 400 as the
    // determinant.
    component.covInv(0, 0) = component.covInv(1, 1) = 1.0 / kVariance;
    component.det = kVariance * kVariance;
    // A normalised Gaussian of this width peaks at 1 / (2 * pi * 400) = 0.0004, so this is about
    // half the peak, a value it takes some 23 grey levels from the mean.
    model.minP = 2e-4;
    return model;
}

/// What a camera with an RGGB sensor delivers.
cv::Mat mosaicOf(const cv::Mat3b& picture) {
    cv::Mat1b raw(picture.size());
    // The parities of row and column add up to the channel: even and even give 0, red; one odd
    // gives 1, green; both odd give 2, blue. forEach may run in parallel, which is fine as each
    // call writes its own sample only.
    raw.forEach([&](uchar& sample, const int* at) { sample = picture(at[0], at[1])[at[0] % 2 + at[1] % 2]; });
    return raw;
}

/// Sobel's (dy, -dx, magnitude) in the layout of NonMaxSupression.
cv::Mat encodedGradients(const cv::Mat& sobel) {
    constexpr float kScale = 0.25f;
    cv::Mat encoded;
    // Each row makes one output channel, its last number being an offset: magnitude, then dx with
    // its sign turned back, then dy. The 0.5 stands for zero, so that signs survive in bytes while
    // dx and dy stay within 4. For dx = 1, dy = 0 and magnitude 1 the bytes are 45, 159 and 128.
    cv::transform(sobel, encoded,
                  cv::Matx34f(0, 0, kScale / 1.4142f, 0, 0, -kScale / 2, 0, 0.5f, kScale / 2, 0, 0, 0.5f));
    return toBytes(encoded);
}

cv::Mat motionOfTheBall() {
    MotionSegment segment(kSize.width, kSize.height);
    Image history(kSize.width, kSize.height, Image::GREYSCALE, Image::DEPTH_8U);
    for (const int ballX : {50, 60, 70}) {
        cv::Mat blueFirst;
        cv::cvtColor(drawPicture(ballX), blueFirst, cv::COLOR_RGB2BGR);
        const PixelImage frame(blueFirst);
        segment.getMHI(&frame, &history);
        if (ballX == 50) {  // the first frame differs from black everywhere
            // The frame itself still has to go through getMHI(), so that the next one is compared
            // with it. Only the trace it left is wiped, and the history then shows the two moves,
            // 50 to 60 and 60 to 70.
            cvSetZero(segment.getMHIImage());
        }
    }
    return history.mat().clone();
}

unsigned int countOnGpu(const cv::Mat& mask) {
    TextureGpu source = textureOf(mask);
    // The sums need whole numbers of 32 bits, unlike the floating-point destination in run().
    TextureGpu sums(mask.cols, mask.rows, GL_UNSIGNED_INT, GL_RGBA, GL_RGBA32UI_EXT,
                    GL_TEXTURE_RECTANGLE_ARB);
    PixelCount counter;
    counter.prepareExecution(source, sums);
    counter.execute();
    return counter.getCount();
}

}  // namespace

int main(int argc, char** argv) {
    examples::Example example(argc, argv, "The image filters, on one sheet");
    // Textures and filters make OpenGL calls, which need a current context, so this comes before
    // all of them.
    core::SystemManager::instance().initOpenGLContext(kSize.width, kSize.height, 0, 0, "filters", false);

    std::vector<std::pair<std::string, cv::Mat>> sheet;
    const auto show = [&](const char* label, const cv::Mat& pixels) {
        cv::Mat bytes = pixels.depth() == CV_8U ? pixels : toBytes(pixels);
        // The tile is converted to blue first for the sheet, while the caller gets the bytes in
        // their own order, ready for the next filter.
        cv::cvtColor(bytes, sheet.emplace_back(label, cv::Mat()).second,
                     bytes.channels() == 1 ? cv::COLOR_GRAY2BGR : cv::COLOR_RGB2BGR);
        return bytes;
    };

    const cv::Mat picture = show("source", drawPicture(70));
    show("FlipV", run(FlipV(), picture));
    show("Not", run(Not(nullptr), picture));
    const cv::Mat grey = show("BGR2GRAY", run(BGR2GRAY(), picture));
    show("BGR2HSV", run(BGR2HSV(), picture));

    show("Laplacian", run(Laplacian(nullptr), picture));
    const cv::Mat gradients = run(GRAY2Sobel(), grey);
    show("GRAY2Sobel", gradients);
    show("NonMaxSupression", toBytes(run(NonMaxSupression(nullptr), encodedGradients(gradients)), 0.25));
    const cv::Mat raw = mosaicOf(picture);
    const cv::Mat demosaiced = show("BayerRG2RGB", run(BayerRG2RGB(), raw));
    show("BayerRG2GRAY", channelOf(run(BayerRG2GRAY(), raw), 0));

    ColourModel sky = modelOf(kSky);
    ColourModel orange = modelOf(kOrange);
    ColourModel green = modelOf(kGreen);
    std::vector<ColourModel*> classes = {&sky, &orange, &green};
    const auto orangeIn = [&](const cv::Mat& pixels) {
        Image mask(kSize.width, kSize.height, Image::GREYSCALE, Image::DEPTH_8U);
        ColourDetector(&orange, nullptr).preProcess(PixelImage(pixels), mask);
        return mask.mat().clone();
    };
    show("ColorGMM: orange", run(ColorGMM(&orange, nullptr), picture));
    show("ColorGMM2: three classes", toBytes(channelOf(run(ColorGMM2(classes), picture), 0), 2));
    show("MotionSegment", motionOfTheBall());
    const cv::Mat a = show("ColourDetector: mask A", orangeIn(picture));
    // The balls at 70 and 110 overlap between x = 70 and x = 110, so the masks have common and
    // separate parts for the filters below to tell apart.
    const cv::Mat b = show("mask B: the ball moved", orangeIn(drawPicture(110)));

    show("A And B", run(And(), a, b));
    show("A Or B", run(Or(nullptr), a, b));
    show("A Subtract B", run(Subtract(), a, b));
    show("A Classify B", run(Classify(), a, b));
    show("the raw Bayer picture", raw);
    example.save("filters.png", examples::contactSheet(sheet, 5));

    example.time("one filter, with its set-up", [&] { run(BayerRG2RGB(), raw); });
    example.limit("mean error of demosaicing (grey levels)",
                  cv::norm(demosaiced, picture, cv::NORM_L1) / (3 * kSize.area()), 3.0);
    // A disc of n pixels has the radius sqrt(n / pi): 5027 pixels give 40, and the tolerance
    // admits about 4540 to 5540.
    example.compare("radius of the ball from its pixel count", std::sqrt(countOnGpu(a) / CV_PI), kBallRadius,
                    2.0);
    return example.exitCode();
}
