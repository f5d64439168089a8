// A whole hand detection against the OpenCV and OpenGL calls that it cannot do without.

#include "common/Hand.h"

#include <GL/glew.h>

#include <opencv2/imgproc.hpp>

#include <velnor/detector/HandDetector.h>
#include <velnor/math/Units.h>
#include <velnor/platform/corebase/gl/GlState.h>

#include "Comparison.h"
#include "common/Context.h"

namespace velnor::benchmarks {
namespace {

using core::cvdata::Image;
using core::cvdata::TextureGpu;

constexpr int kWidth = 640;
constexpr int kHeight = 480;

struct HandScene {
    HandScene() {
        models::ObjModel* model = stage.addModel(examples::handMesh(), examples::handPose());
        // An even grey has zero saturation, so the background stays below the threshold of the
        // shader in BarePass and only the painted skin can pass it.
        image.mat() = cv::Scalar::all(70);
        examples::paintSkin(image.mat(), *model->mShapeAppearance, stage.warp,
                            *stage.place(model, {40, -25, 50, 70, -8, -3, 2, 7, 10})->pose(), 0);
    }

    examples::Stage stage;
    Image image{kWidth, kHeight, Image::BGR, Image::DEPTH_8U};
};

/// One upload, one pass of the least shader that finds the painted skin, and one read-back.
class BarePass {
public:
    // The members create OpenGL objects before this body runs, so a context must already be
    // current; bareCalls builds its scene first. The flat view is set once here, and run() relies
    // on nothing changing it in between.
    BarePass() {
        mFbo.attachTexture(GL_TEXTURE_RECTANGLE_ARB, mDestination.getTexId(), GL_COLOR_ATTACHMENT0_EXT, 0, 0);
        // The HSV pixels are uploaded as RGB, which puts the saturation in the green channel.
        // Channels are read as value / 255, so the step at 0.3 turns a saturation of 77 or more
        // white and 76 or less black.
        mProgram = mShaders.buildProgram("saturated", {{GL_FRAGMENT_SHADER, R"(
            #extension GL_ARB_texture_rectangle : enable
            uniform sampler2DRect hsv;
            void main() { gl_FragColor = vec4(step(0.3, texture2DRect(hsv, gl_TexCoord[0].xy).g)); })"}},
                                         nullptr);
        core::gl::setDefaultDrawState();
        core::gl::setFlatView(kWidth, kHeight, 0, kWidth, 0, kHeight);
    }

    // Reads its input from `pixels` and overwrites it with the result. The matrix must be a
    // continuous 640 x 480 image with three 8-bit channels; its rows of 1,920 bytes divide by
    // four, so OpenGL's default row alignment adds no padding.
    void run(cv::Mat& pixels) {
        const cvprocess::GlFbo::Binding binding(mFbo);
        glBindTexture(GL_TEXTURE_RECTANGLE_ARB, mSource.getTexId());
        glTexSubImage2D(GL_TEXTURE_RECTANGLE_ARB, 0, 0, 0, kWidth, kHeight, GL_RGB, GL_UNSIGNED_BYTE,
                        pixels.data);
        glUseProgram(mProgram);
        core::gl::drawQuad({0, 0, kWidth, kHeight}, {0, 0, kWidth, kHeight});
        glUseProgram(0);
        // Returns only when the drawing is done, so no glFinish is needed for the timing.
        glReadPixels(0, 0, kWidth, kHeight, GL_RGB, GL_UNSIGNED_BYTE, pixels.data);
    }

private:
    TextureGpu mSource{kWidth, kHeight, GL_UNSIGNED_BYTE, GL_RGB, GL_RGB8, GL_TEXTURE_RECTANGLE_ARB};
    TextureGpu mDestination{kWidth, kHeight, GL_UNSIGNED_BYTE, GL_RGB, GL_RGB8, GL_TEXTURE_RECTANGLE_ARB};
    cvprocess::GlFbo mFbo;
    cvprocess::GlShaderMgr mShaders;
    GLuint mProgram;
};

void detectHand(benchmark::State& run) {
    HandScene scene;
    detector::HandDetector detector(&scene.stage.warp, 0, &scene.stage.scene, scene.stage.models, nullptr);
    for ([[maybe_unused]] auto _ : run) {
        // A fresh list in each round, so a hand from an earlier round can't hide a miss.
        models::TargetList hands;
        detector.detect(scene.image, {}, hands);
        if (hands.empty()) {
            run.SkipWithError("no hand found");
            break;
        }
    }
}

void bareCalls(benchmark::State& run) {
    const HandScene scene;
    BarePass pass;
    const cv::Mat element = cv::getStructuringElement(cv::MORPH_ELLIPSE, {5, 5});
    cv::Mat smoothed, hsv, mask, distances, blurred, grey, edges;
    std::vector<std::vector<cv::Point>> contours;
    std::vector<int> hull;
    std::vector<cv::Vec4i> defects, segments;
    for ([[maybe_unused]] auto _ : run) {
        cv::GaussianBlur(scene.image.mat(), smoothed, {3, 3}, 0.0);
        cv::cvtColor(smoothed, hsv, cv::COLOR_RGB2HSV);
        pass.run(hsv);
        // The three channels are equal, so the grey value is again 0 or 255 and the mask stays
        // binary.
        cv::cvtColor(hsv, mask, cv::COLOR_RGB2GRAY);
        cv::morphologyEx(mask, mask, cv::MORPH_OPEN, element);
        cv::morphologyEx(mask, mask, cv::MORPH_CLOSE, element);

        cv::findContours(mask, contours, cv::RETR_LIST, cv::CHAIN_APPROX_SIMPLE);
        // Throws if the mask is empty.
        const std::vector<cv::Point>& hand = contours.at(0);
        const cv::Rect box = cv::boundingRect(hand);
        double r = 0.0;
        cv::distanceTransform(mask(box), distances, cv::DIST_L2, cv::DIST_MASK_PRECISE);
        // The greatest distance to the background is the radius of the largest circle inside the
        // hand, and it scales the line search below: a radius of 40 pixels gives a least length of
        // 8 and a greatest gap of 20.
        cv::minMaxLoc(distances, nullptr, &r);
        // An integer hull receives indices into the contour instead of points, which is the form
        // that convexityDefects takes.
        cv::convexHull(hand, hull);
        cv::convexityDefects(hand, hull, defects);

        cv::GaussianBlur(smoothed, blurred, {5, 5}, 0.0);
        cv::cvtColor(blurred, grey, cv::COLOR_RGB2GRAY);
        cv::Canny(grey, edges, 30.0, 80.0);
        cv::HoughLinesP(edges(box), segments, 1.0, math::Units::toRad(1.0), 20, cvFloor(0.2 * r),
                        cvFloor(0.5 * r));
    }
}

const Comparison kHandDetect("hand_detect", 1.25, detectHand, bareCalls);

}  // namespace
}  // namespace velnor::benchmarks
