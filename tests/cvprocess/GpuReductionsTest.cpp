// The GPU filters that reduce a texture to a few numbers.

#include <algorithm>
#include <optional>

#include <velnor/core/Exception.h>
#include <velnor/cvprocess/gpuStdShaders/ColorHistShader.h>
#include <velnor/cvprocess/gpuStdShaders/PixelCount.h>

#include "support/Capture.h"
#include "support/GlTest.h"
#include "support/Images.h"

namespace velnor::tests {
namespace {

using core::cvdata::ColourHist2d;
using core::cvdata::TextureGpu;
using cvprocess::ColorHistShader;
using cvprocess::PixelCount;

/// The textures of a histogram run on noise. The mask is black, to show that it is not read.
struct HistogramRun {
    // Members are initialised in the order of their declaration, so image has to stay declared
    // before source, which is built from it. The filter is held by reference and must outlive the
    // run.
    HistogramRun(ColorHistShader& filter, cv::Size size)
        : filter(filter),
          image(size.width, size.height, Image::RGB),
          source(image, GL_RGB8, GL_TEXTURE_RECTANGLE_ARB),
          mask(FilledImage(size.width, size.height, Image::RGB), GL_RGB8, GL_TEXTURE_RECTANGLE_ARB),
          destination(size.width, size.height, GL_FLOAT, GL_BGRA, GL_RGBA32F_ARB, GL_TEXTURE_RECTANGLE_ARB) {
        filter.prepareExecution(source, mask, destination);
    }

    // Counts the region's pixels on the CPU and compares every cell with the filter's result. The
    // filter returns fractions of the region, so each is multiplied by the region's area to get a
    // pixel count back.
    void expectExactCounts(cv::Rect region) const {
        const ColorHistShader::Param& p = *filter.params();
        ColourHist2d expected(p.mNBins1, p.mNBins2, p.mNBins3);
        ColourHist2d actual = expected;
        // Has to match the filter's own binning. With 10 bins, byte 25 gives 250 / 255 = 0 and
        // byte 26 gives 260 / 255 = 1; byte 255 would give 10, so it is clamped to the last bin,
        // 9.
        const auto bin = [](int byte, int bins) { return std::min(byte * bins / 255, bins - 1); };
        for (const cv::Vec3b& c : cv::Mat3b(image.mat()(region))) {
            expected.increaseValue(bin(c[0], p.mNBins1), bin(c[1], p.mNBins2), bin(c[2], p.mNBins3));
        }
        spoilGlState();
        filter.execute();
        filter.copyHistoFromGPU(actual);
        for (unsigned int k = 0; k < expected.getBinsTotal(); ++k) {
            ASSERT_NEAR(actual.data()[k] * region.area(), expected.data()[k], 1e-6) << "cell " << k;
        }
    }

    ColorHistShader& filter;
    RandomImage image;
    TextureGpu source, mask, destination;
};

using GpuHistogram = GlTest;

TEST_F(GpuHistogram, CountsAreExact) {
    const struct {
        const char* what;
        cv::Size size;
        cv::Vec3i bins;
        int blockSize;
    } cases[] = {
        {"whole blocks", {640, 480}, {8, 4, 2}, 10},
        {"partial blocks and 1,000 cells", {645, 483}, {10, 10, 10}, 10},
        {"a cell count that is no multiple of 4", {97, 61}, {3, 5, 7}, 7},
        {"one cell", {97, 61}, {1, 1, 1}, 1},
        {"more cells than the first row holds", {41, 33}, {9, 11, 9}, 10},
        {"one huge block", {400, 300}, {4, 4, 4}, 1000},
        {"no block size", {23, 17}, {4, 4, 4}, 0},
        {"full HD", {1920, 1080}, {10, 10, 10}, 10},
    };
    // One filter serves all cases, so anything kept from an earlier size, bin count or block size
    // would spoil a later one. The sizes are chosen for their remainders: 645 by 483 leaves 5 and
    // 3 pixels beyond blocks of 10, and 3 * 5 * 7 = 105 cells leave 1 beyond a multiple of 4.
    ColorHistShader filter(nullptr, nullptr);
    for (const auto& [what, size, bins, blockSize] : cases) {
        SCOPED_TRACE(what);
        *filter.params() = {bins[0], bins[1], bins[2], size.width, size.height, false, blockSize};
        // The run prepares the filter in its constructor, so the parameters must be set before it.
        // The temporary keeps the textures alive until the comparison is done.
        HistogramRun(filter, size).expectExactCounts({{}, size});
    }
}

TEST_F(GpuHistogram, OnlyTheFirstRegionCountsWithBothItsCorners) {
    ColorHistShader::Param param{5, 6, 7, 97, 61, true};
    ColorHistShader filter(&param, nullptr);
    const HistogramRun run(filter, {97, 61});
    filter.addROI(13, 7, 59, 41);
    filter.addROI(0, 0, 5, 5);
    // Both corners belong to the region: 59 - 13 + 1 = 47 columns and 41 - 7 + 1 = 35 rows. The
    // second region adds nothing.
    run.expectExactCounts({13, 7, 47, 35});
    filter.resetROIs();
    run.expectExactCounts({0, 0, 97, 61});
}

TEST_F(GpuHistogram, TheDefaultsWorkAndTheCallersStateComesBack) {
    ColorHistShader filter(nullptr, nullptr);
    const HistogramRun run(filter, {64, 48});
    const auto state = [] {
        std::vector<GLint> values;
        for (const GLenum name : {GL_DEPTH_TEST, GL_BLEND, GL_BLEND_SRC_RGB, GL_BLEND_DST_RGB,
                                  GL_BLEND_EQUATION, GL_CLAMP_VERTEX_COLOR_ARB, GL_CLAMP_FRAGMENT_COLOR_ARB,
                                  GL_CLAMP_READ_COLOR_ARB, GL_FRAMEBUFFER_BINDING_EXT, GL_READ_BUFFER}) {
            values.push_back(glInteger(name));
        }
        return values;
    };
    spoilGlState();
    // These three values differ from OpenGL's defaults, so a filter that reset the state to the
    // defaults instead of restoring it would be noticed.
    glBlendEquation(GL_MAX);
    glClampColorARB(GL_CLAMP_VERTEX_COLOR_ARB, GL_FALSE);
    glClampColorARB(GL_CLAMP_FRAGMENT_COLOR_ARB, GL_TRUE);
    const std::vector<GLint> before = state();
    run.expectExactCounts({0, 0, 64, 48});
    EXPECT_EQ(state(), before);
}

TEST_F(GpuHistogram, RefusesCellsThatDoNotFit) {
    // 16 * 16 * 8 = 2,048 cells; 10 * 10 * 10 is the largest histogram that is accepted.
    ColorHistShader::Param tooMany{16, 16, 8};
    EXPECT_ASSERTION(ColorHistShader(&tooMany, nullptr), "Maximum number of histogram cells is 1000!");

    ColorHistShader filter(nullptr, nullptr);
    const HistogramRun run(filter, {64, 48});
    filter.execute();
    ColourHist2d tooSmall(2, 2, 2);
    EXPECT_THROW(filter.copyHistoFromGPU(tooSmall), core::Exception);
}

/// A mask of which about half is 255; the rest is 254 or less, and must not count.
struct CountRun {
    CountRun(PixelCount& filter, cv::Size size)
        : image(size.width, size.height, Image::GREYSCALE),
          source(image, GL_R8, GL_TEXTURE_RECTANGLE_ARB),
          destination(size.width, size.height, GL_UNSIGNED_INT, GL_RGBA, GL_RGBA32UI_EXT,
                      GL_TEXTURE_RECTANGLE_ARB) {
        // The doubling saturates: 127 becomes 254 and must not count, while 128 and above become
        // 255. The texture was filled before this, so the image has to be uploaded again.
        image.mat() *= 2;
        source.upload(image);
        filter.prepareExecution(source, destination);
    }

    unsigned int expected() const { return cv::countNonZero(image.mat() == 255); }

    RandomImage image;
    TextureGpu source, destination;
};

using GpuPixelCount = GlTest;

TEST_F(GpuPixelCount, CountsAreExact) {
    // The warnings go with large tiles: 1920 * 1080 / 25 = 82,944 pixels per tile warns, and 1920
    // * 1080 / 64 = 32,400 does not. The count is expected to be exact on this noise even where
    // the filter warns.
    const struct {
        cv::Size size;
        std::optional<unsigned int> maxTiles;
        int tiles;
        bool warns;
    } cases[] = {
        {{640, 480}, {}, 25, false},  {{41, 2}, {}, 10, false},     {{154, 61}, {}, 25, false},
        {{1920, 1080}, {}, 25, true}, {{1913, 1081}, {}, 25, true}, {{1920, 1080}, 64, 64, false},
        {{640, 480}, 3, 1, true},
    };
    PixelCount filter;
    EXPECT_EQ(filter.getCount(), 0u);
    // The filter is shared, so the cases that rely on its default maximum have to come before
    // those that set one.
    for (const auto& [size, maxTiles, tiles, warns] : cases) {
        SCOPED_TRACE(size);
        const CountRun run(filter, size);
        if (maxTiles) {
            filter.setMaxNofTiles(*maxTiles);
        }
        spoilGlState();
        std::string output;
        // The captures are nested so that a single execute() yields both its output and its
        // errors.
        const std::string errors = errorsOf([&] { output = outputOf([&] { filter.execute(); }); });
        EXPECT_EQ(output, "Tiles set to: " + std::to_string(tiles) + "\n");
        EXPECT_EQ(errors,
                  warns ? "WARNING: PixelCount: Result may be incorrect due to a too small tile number of " +
                              std::to_string(tiles) + "\n"
                        : "");
        EXPECT_EQ(filter.getNofTiles(), tiles);
        EXPECT_EQ(filter.getCount(), run.expected());
    }
}

TEST_F(GpuPixelCount, TheCountIsThatOfTheLastRunWhateverHappenedSince) {
    PixelCount filter;
    const CountRun run(filter, {64, 48});
    filter.execute();
    cvprocess::GlFbo::disable();
    filter.setMaxNofTiles(64);
    EXPECT_EQ(filter.getCount(), run.expected());
    // The comparison is strict, and 64 tiles are not fewer than the 64 texels in a row of this
    // destination.
    EXPECT_ASSERTION(filter.execute(), "< mXresDstTex1");
}

}  // namespace
}  // namespace velnor::tests
