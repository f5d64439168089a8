/*
 * Counts colours into histogram cells on the GPU and reads the counts back. A run draws one point
 * per block of the region; the geometry shader emits points whose colours are counts, and additive
 * blending sums them in a floating-point texture, four cells to a texel. If the driver cannot emit
 * all result texels at once, the blocks are drawn again for the next range of texels.
 * copyHistoFromGPU() relies on the cell count and area that the last execute() stored, and on its
 * destination still being attached.
 */
#include <GL/glew.h>

#include <algorithm>
#include <array>
#include <cassert>
#include <iostream>
#include <vector>

#include <velnor/core/Exception.h>
#include <velnor/cvprocess/gpuStdShaders/ColorHistShader.h>

#include "EmbeddedShaders.h"

namespace velnor::cvprocess {

using core::gl::getInteger;

namespace {

constexpr int kMaxCells = 1000;
constexpr int kCellsPerTexel = 4;
constexpr int kComponentsPerPoint = 8;  // position and colour
constexpr int kMaxBlockSize = 128;      // a driver may silently end a program's loops after 65,535 iterations

int texelsFor(int cells) {
    // Rounds up, so a partly filled last texel counts: 512 cells need 128 texels, and 10 cells
    // need 3.
    return (cells + kCellsPerTexel - 1) / kCellsPerTexel;
}

constexpr std::array<GLenum, 3> kColourClamps = {GL_CLAMP_VERTEX_COLOR_ARB, GL_CLAMP_FRAGMENT_COLOR_ARB,
                                                 GL_CLAMP_READ_COLOR_ARB};

/// Colours are counts and block sizes here: nothing may clamp them to the range 0 to 1.
void unclampColours() {
    for (const GLenum clamp : kColourClamps) {
        glClampColorARB(clamp, GL_FALSE);
    }
}

/// Puts back at the end of its scope the colour clamping that it found.
class ColourClampGuard {
public:
    ColourClampGuard() {
        for (std::size_t i = 0; i < kColourClamps.size(); ++i) {
            // The clamp constant serves both as the query and as the target of the later call.
            mSaved[i] = getInteger(kColourClamps[i]);
        }
    }
    ColourClampGuard(const ColourClampGuard&) = delete;
    ColourClampGuard& operator=(const ColourClampGuard&) = delete;
    ~ColourClampGuard() {
        for (std::size_t i = 0; i < kColourClamps.size(); ++i) {
            // The saved value is passed back as it was read, because besides on and off OpenGL
            // also knows GL_FIXED_ONLY here.
            glClampColorARB(kColourClamps[i], mSaved[i]);
        }
    }

private:
    std::array<GLenum, 3> mSaved{};
};

/// Restores blending and depth test. An AttribGuard would also restore the draw buffer, into another frame
/// buffer than the one it was taken from.
class BlendAndDepthGuard {
public:
    BlendAndDepthGuard() = default;
    BlendAndDepthGuard(const BlendAndDepthGuard&) = delete;
    BlendAndDepthGuard& operator=(const BlendAndDepthGuard&) = delete;
    ~BlendAndDepthGuard() {
        (mDepthTest ? glEnable : glDisable)(GL_DEPTH_TEST);
        (mBlend ? glEnable : glDisable)(GL_BLEND);
        // Colour and alpha are restored separately, since the caller may have set them differently
        // and the run overwrites both.
        glBlendEquationSeparate(mEquation, mAlphaEquation);
        glBlendFuncSeparate(mSource, mDestination, mAlphaSource, mAlphaDestination);
    }

private:
    // These initialisers read the state when the guard is constructed, so it has to exist before
    // the run changes anything.
    bool mDepthTest = glIsEnabled(GL_DEPTH_TEST);
    bool mBlend = glIsEnabled(GL_BLEND);
    GLenum mEquation = getInteger(GL_BLEND_EQUATION_RGB);
    GLenum mAlphaEquation = getInteger(GL_BLEND_EQUATION_ALPHA);
    GLenum mSource = getInteger(GL_BLEND_SRC_RGB);
    GLenum mDestination = getInteger(GL_BLEND_DST_RGB);
    GLenum mAlphaSource = getInteger(GL_BLEND_SRC_ALPHA);
    GLenum mAlphaDestination = getInteger(GL_BLEND_DST_ALPHA);
};

/// One point at the first texel of each block, with the block's width and height as its red and green.
void drawBlocks(const cv::Rect& region, int blockSize) {
    const cv::Point end = region.br();
    glBegin(GL_POINTS);
    // Blocks at the right and upper edges are cut to what remains: a region 25 texels wide with
    // block size 10 gives points at offsets 0, 10 and 20, with widths 10, 10 and 5. No texel is
    // counted twice or left out.
    for (int x = region.x; x < end.x; x += blockSize) {
        for (int y = region.y; y < end.y; y += blockSize) {
            glColor3d(std::min(blockSize, end.x - x), std::min(blockSize, end.y - y), 0.0);
            glVertex2i(x, y);
        }
    }
    glEnd();
}

}  // namespace

ColorHistShader::ColorHistShader(Param* param, core::cvdata::Image* /*image*/)
    : GpuStdShaders(true), mParam(param ? *param : Param()) {
    // clang-format off
    assert((mParam.mNBins1*mParam.mNBins2*mParam.mNBins3<=1000) && "ERROR: Maximum number of histogram cells is 1000!");
    // clang-format on
    const GLint maxVertices = getInteger(GL_MAX_GEOMETRY_OUTPUT_VERTICES);
    std::cout << "WARNING: Max number of vertices emitted by the geometry shader: " << maxVertices
              << std::endl;
    // The smallest of three limits: the texels that 1000 cells need (250), the vertices a geometry
    // shader may emit, and its total output components at 8 per point. With limits of 256 vertices
    // and 1024 components, for instance, this gives min(250, 256, 128) = 128.
    mPassTexels = std::min({texelsFor(kMaxCells), maxVertices,
                            getInteger(GL_MAX_GEOMETRY_TOTAL_OUTPUT_COMPONENTS) / kComponentsPerPoint});

    const std::string geometryHead = "#version 150 compatibility\n" + define("PASS_TEXELS", mPassTexels);
    buildProgram("cvprocess/gpuStdShaders/ColorHistShader",
                 {{GL_VERTEX_SHADER, shaders::kColorHistVert},
                  {GL_GEOMETRY_SHADER, geometryHead + shaders::kColorHistGeom},
                  {GL_FRAGMENT_SHADER, shaders::kColorHistFrag}},
                 nullptr);
}

void ColorHistShader::execute() {
    // clang-format off
    assert((mParam.mNBins1*mParam.mNBins2*mParam.mNBins3)<=mXresDstTex1*mYresDstTex1);
    // clang-format on
    const BlendAndDepthGuard callersState;
    // Declared outside the run, so the clamps are put back after it has ended, also when it leaves
    // by an exception.
    const ColourClampGuard callersClamps;
    runStages([this] {  // the init stage clamps vertex colours
        unclampColours();
        glEnable(GL_BLEND);
        glBlendEquation(GL_FUNC_ADD);
        // Source and destination are added unweighted, so the partial counts of all blocks sum up
        // in the texel.
        glBlendFunc(GL_ONE, GL_ONE);
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        // The sums must start from zero. Clearing happens once, before the passes, because a clear
        // between them would erase the cells already counted.
        glClear(GL_COLOR_BUFFER_BIT);

        glUniform1i(uniformLocation("nbins1"), mParam.mNBins1);
        glUniform1i(uniformLocation("nbins2"), mParam.mNBins2);
        glUniform1i(uniformLocation("nbins3"), mParam.mNBins3);
        glUniform1i(uniformLocation("xres"), mXresDstTex1);
        glUniform1i(uniformLocation("yres"), mYresDstTex1);
        GlFbo::checkGlErrors("1.CP");

        const cv::Rect counted = region();
        // Kept as members because `params()` lets the caller change the bins between this run and
        // the download.
        mCountedCells = mParam.mNBins1 * mParam.mNBins2 * mParam.mNBins3;
        // An empty region is tested for explicitly: two negative sides would multiply to a
        // positive area.
        mCountedArea = counted.empty() ? 0 : counted.area();
        // Each pass fills the next range of result texels. With 128 texels to fill and 100 per
        // pass, `firstTexel` takes the values 0 and 100.
        for (int first = 0; first < texelsFor(mCountedCells); first += mPassTexels) {
            glUniform1i(uniformLocation("firstTexel"), first);
            // The lower bound keeps the loops in drawBlocks() advancing; a step of 0 would never
            // end. The upper bound limits a block to 128 x 128 = 16,384 texels.
            drawBlocks(counted, std::clamp(mParam.mBlockSize, 1, kMaxBlockSize));
        }
    });
}

void ColorHistShader::copyHistoFromGPU(core::cvdata::ColourHist2d& hist) {
    // Ruling out zero cells also keeps `columns` above zero for the division below.
    if (mCountedCells == 0 || static_cast<int>(hist.getBinsTotal()) != mCountedCells) {
        throw core::Exception("ERROR: The histogram does not have the cells that the last run counted!");
    }
    const int texels = texelsFor(mCountedCells);
    // Reads only the rows that hold cells. 512 cells fill 128 texels; in a texture 100 wide that
    // is 100 columns and 2 rows, so 800 floats arrive, and the loop below uses the first 512.
    const int columns = std::min(texels, mXresDstTex1);
    const int rows = (texels + columns - 1) / columns;
    std::vector<float> counts(static_cast<std::size_t>(columns) * rows * kCellsPerTexel);

    const GlFbo::Binding binding(*mCurrentFbo);
    const core::gl::ReadBufferGuard readBuffer(GL_COLOR_ATTACHMENT1_EXT);
    const core::gl::PixelStoreGuard pixelStore;
    const ColourClampGuard callersClamps;
    // Read-back has a clamp of its own, which would otherwise cut counts above 1.
    unclampColours();
    glReadPixels(0, 0, columns, rows, GL_RGBA, GL_FLOAT, counts.data());

    // An empty region has area 0; dividing by 1 instead gives zeros rather than NaN.
    const double area = std::max(mCountedArea, 1);
    for (int k = 0; k < mCountedCells; ++k) {
        hist.data()[k] = counts[k] / area;
    }
}

void ColorHistShader::prepareDisplayList() {
    compileDisplayList([] {
        glBegin(GL_POINTS);
        glColor3f(0.0f, 0.0f, 0.0f);
        glVertex2i(0, 0);
        glEnd();
    });
}

cv::Rect ColorHistShader::region() const {
    if (mROIs.empty()) {
        return {0, 0, mXresDstTex1, mYresDstTex1};
    }
    const auto& [x0, y0, x1, y1] = mROIs.front();
    // Both corners belong to the region, hence the added 1: corners (0, 0) and (9, 9) give 10 x 10
    // texels.
    return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

}  // namespace velnor::cvprocess
