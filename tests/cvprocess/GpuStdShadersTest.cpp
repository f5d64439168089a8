/*
 * Runs filters that draw source textures into a destination texture and compares the texels read
 * back with what OpenCV computes from the same images. A filter builds its program when
 * constructed, is given its textures by prepareExecution() and draws in execute(), in that order.
 * Most tests reuse one filter over several sizes, regions or textures, because state left from an
 * earlier run is what they look for. The remaining ones cover the sharing and lifetime of
 * frame-buffer objects and the assertions on misuse.
 */
#include <cstdlib>
#include <iostream>

#include <opencv2/imgproc.hpp>

#include <velnor/cvprocess/gpuStdShaders/FlipV.h>

#include "support/Capture.h"
#include "support/GlTest.h"
#include "support/Images.h"

namespace velnor::tests {
namespace {

using core::cvdata::TextureGpu;
using cvprocess::FlipV;
using cvprocess::GlFbo;
using cvprocess::GpuStdShaders;

/// Copies the source, or takes red from the first source and the rest from the second.
class TestFilter : public GpuStdShaders {
public:
    // With one source both lookups read texUnit0, so the red line changes nothing and the result
    // is a plain copy. With two, the first lookup reads texUnit1 and the red line then replaces
    // that one channel.
    explicit TestFilter(bool twoSources) : GpuStdShaders(twoSources) {
        buildProgram("test", std::string("uniform sampler2DRect texUnit0, texUnit1;\n"
                                         "void main() {\n"
                                         "    gl_FragColor = texture2DRect(texUnit") +
                                 (twoSources ? "1" : "0") +
                                 ", gl_TexCoord[0].xy);\n"
                                 "    gl_FragColor.r = texture2DRect(texUnit0, gl_TexCoord[0].xy).r;\n"
                                 "}\n");
    }
};

struct RgbTexture : TextureGpu {
    explicit RgbTexture(const Image& image) : TextureGpu(image, GL_RGB8, GL_TEXTURE_RECTANGLE_ARB) {}
    // The fill of 9 makes texels that a filter left untouched recognisable.
    RgbTexture(int width, int height) : RgbTexture(FilledImage(width, height, Image::RGB, {9, 9, 9})) {}
    cv::Mat texels() const { return texelsOf(*this, CV_8UC3); }
};

using GpuFilter = GlTest;

// The source's odd sizes keep every destination texel centre off the source's texel borders.
TEST_F(GpuFilter, FlipMirrorsTheRowsWhateverTheStateTheRegionsAndTheSizes) {
    const RandomImage image(37, 23, Image::RGB);
    RgbTexture source(image);
    cv::Mat flipped;
    cv::flip(image.mat(), flipped, 0);
    FlipV flip;
    // FlipV is expected to ignore this region: the whole destination is compared below.
    flip.addROI(2, 2, 5, 5);
    for (const cv::Size size : {cv::Size(37, 23), cv::Size(74, 69), cv::Size(20, 11)}) {
        RgbTexture destination(size.width, size.height);
        flip.prepareExecution(source, destination);
        spoilGlState();
        flip.execute();

        cv::Mat expected;
        // This mode samples at texel centres as the shader does. From 37 to 20 columns,
        // destination column 1 reads 1.5 * 37 / 20 = 2.775, which is source column 2.
        cv::resize(flipped, expected, size, 0, 0, cv::INTER_NEAREST_EXACT);
        EXPECT_EQ(maxDifference(destination.texels(), expected), 0) << size;
        // execute() does not put the caller's state back. Code that draws afterwards finds a frame
        // buffer still bound and the viewport set to the destination's size.
        EXPECT_NE(glInteger(GL_FRAMEBUFFER_BINDING_EXT), 0);
        EXPECT_EQ(glInteger(GL_DRAW_BUFFER), GL_COLOR_ATTACHMENT1_EXT);
        EXPECT_EQ(glInteger(GL_CURRENT_PROGRAM), 0);
        EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
        cv::Vec4i viewport;
        glGetIntegerv(GL_VIEWPORT, viewport.val);
        EXPECT_EQ(viewport, cv::Vec4i(0, 0, size.width, size.height));
        EXPECT_EQ(glInteger(GL_MATRIX_MODE), GL_MODELVIEW);
    }
}

// As when a camera changes its mode: the textures keep one side and change the other.
TEST_F(GpuFilter, FlipFollowsTexturesThatChangeOnlyTheirHeightOrOnlyTheirWidth) {
    FlipV flip;
    // The first change keeps the width and the second keeps the height, so a filter that compared
    // only one side would go on with stale sizes.
    for (const cv::Size size : {cv::Size(640, 480), cv::Size(640, 360), cv::Size(480, 360)}) {
        const RandomImage image(size.width, size.height, Image::RGB);
        RgbTexture source(image);
        RgbTexture destination(size.width, size.height);
        flip.prepareExecution(source, destination);
        flip.execute();

        cv::Mat flipped;
        cv::flip(image.mat(), flipped, 0);
        EXPECT_EQ(maxDifference(destination.texels(), flipped), 0) << size;
    }
}

TEST_F(GpuFilter, OneFilterStretchesItsSourceOverDestinationsOfEverySize) {
    const RandomImage image(30, 18, Image::RGB);
    RgbTexture source(image);
    TestFilter copy(false);
    for (const cv::Size size :
         {cv::Size(30, 18), cv::Size(90, 54), cv::Size(10, 6), cv::Size(90, 6), cv::Size(30, 18)}) {
        RgbTexture destination(size.width, size.height);
        EXPECT_EQ(errorsOf([&] {
                      copy.prepareExecution(source, destination);
                      // Preparing the same textures again must stay silent. GlFbo warns of a
                      // redundant attachment in builds without NDEBUG, so the filter has to avoid
                      // making one.
                      copy.prepareExecution(source, destination);
                      copy.execute();
                  }),
                  "");
        cv::Mat expected;
        cv::resize(image.mat(), expected, size, 0, 0, cv::INTER_NEAREST_EXACT);
        EXPECT_EQ(maxDifference(destination.texels(), expected), 0) << size;
    }
}

/// Runs a copy into a texture that takes the name of the destination before it, which was deleted while the
/// filter's frame-buffer object was not bound (and so stayed attached to it). Ends the process with 0 if the
/// new texture holds the copy.
[[noreturn]] void copyIntoATextureOfAFreedName() {
    const RandomImage image(8, 6, Image::RGB);
    RgbTexture source(image);
    TestFilter copy(false);
    GLuint name = 0;
    {
        RgbTexture deleted(8, 6);
        copy.prepareExecution(source, deleted);
        copy.execute();
        GlFbo::disable();
        name = deleted.getTexId();
    }
    // The size is that of the deleted texture, so neither name nor size tells the filter that its
    // destination is a new one.
    RgbTexture reborn(8, 6);
    if (reborn.getTexId() != name) {
        std::cerr << "the driver did not give the freed name to the next texture";
        std::_Exit(2);
    }
    copy.prepareExecution(source, reborn);
    copy.execute();
    // Exit code 1 means wrong texels, and 2 above means that the name was not reused and nothing
    // was tested. _Exit() skips the destructors of the objects still alive here.
    std::_Exit(maxDifference(reborn.texels(), image.mat()) == 0 ? 0 : 1);
}

// Many drivers give a freed name to the next texture. Mesa does so only when its option force_gl_names_reuse
// is set before the context opens, as it is in the death test's new process.
TEST_F(GpuFilter, ADestinationThatTakesTheNameOfADeletedOneIsDrawnInto) {
    // Set before the death test so that its process inherits the option, and removed afterwards so
    // that later ones do not.
    setenv("force_gl_names_reuse", "true", 1);
    EXPECT_EXIT(copyIntoATextureOfAFreedName(), ::testing::ExitedWithCode(0), "");
    unsetenv("force_gl_names_reuse");
}

TEST_F(GpuFilter, RegionsLimitATwoSourceRunUntilTheyAreReset) {
    const RandomImage first(21, 17, Image::RGB, Image::DEPTH_8U, 1);
    const RandomImage second(21, 17, Image::RGB, Image::DEPTH_8U, 2);
    cv::Mat mixed = second.mat().clone();
    cv::mixChannels(first.mat(), mixed, {0, 0});
    RgbTexture firstTexture(first), secondTexture(second), destination(21, 17);
    // Starts as the destination's fill, so texels outside the regions must keep it.
    cv::Mat expected = destination.texels();

    TestFilter filter(true);
    filter.prepareExecution(firstTexture, secondTexture, destination);
    for (const cv::Rect region : {cv::Rect(1, 2, 5, 4), cv::Rect(10, 9, 11, 3)}) {
        // Here the second corner lies outside the region: Rect(1, 2, 5, 4) passes (6, 6) and
        // covers columns 1 to 5. The other region ends at column 21, the full width.
        filter.addROI(region.x, region.y, region.br().x, region.br().y);
        mixed(region).copyTo(expected(region));
    }
    filter.execute();
    EXPECT_EQ(maxDifference(destination.texels(), expected), 0);

    filter.resetROIs();
    filter.execute();
    EXPECT_EQ(maxDifference(destination.texels(), mixed), 0);
}

TEST_F(GpuFilter, FrameBuffersAreSharedByNameUnlessANewOneIsEnforced) {
    GpuStdShaders lender(false);
    EXPECT_EQ(lender.getGlFbo("shared", 1), lender.getGlFbo("shared", 1));
    EXPECT_NE(lender.getGlFbo("shared", 1), lender.getGlFbo("shared", 2));

    std::set<GlFbo*> distinct;
    // Twelve requests are needed to reach a possible clash. If a key were a counter from 0
    // followed by the number, request 1 with 10 and request 11 with 0 would both read 110.
    for (int request = 0; request < 12; ++request) {
        distinct.insert(lender.getGlFbo("_ENFORCE_NEW_", request == 1 ? 10 : 0));
    }
    EXPECT_EQ(distinct.size(), 12u);
}

TEST_F(GpuFilter, ABorrowedFrameBufferMayGoBeforeOrAfterItsLender) {
    auto lender = std::make_unique<GpuStdShaders>(false);
    auto early = lender->borrowGlFbo(0);
    const auto late = lender->borrowGlFbo(0);
    // A name counts as a frame buffer for glIsFramebufferEXT() only once it has been bound, so
    // without this the check below would prove nothing.
    early->bind();
    const GLuint name = glInteger(GL_FRAMEBUFFER_BINDING_EXT);
    early.reset();
    EXPECT_FALSE(glIsFramebufferEXT(name));
    // The second loan is still held here and is released at the end of the scope, after its
    // lender.
    lender.reset();
}

TEST_F(GpuFilter, MisuseFailsAnAssertion) {
    RgbTexture texture(4, 4);
    // A filter made for two sources needs the overload that takes both of them and the
    // destination.
    EXPECT_ASSERTION(TestFilter(true).prepareExecution(texture, texture), "wrong init");
    EXPECT_ASSERTION(GpuStdShaders(false).prepareExecution(texture, texture),
                     "ERROR: No current FBO is available!");
    EXPECT_ASSERTION(FlipV().execute(), "ERROR: prepareExecution() not called before execute()");
}

}  // namespace
}  // namespace velnor::tests
