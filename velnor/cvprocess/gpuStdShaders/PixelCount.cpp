/*
 * Sums a texture on the GPU tile by tile and adds up the tile sums on the CPU.
 * prepareDisplayList() lays out the grid through drawTiles(), one point per tile, and sizes
 * mTileCounts to match; getCount() then reads that many texels from row 0 of the destination. It
 * therefore has to follow a run.
 */
#include <GL/glew.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <iostream>
#include <numeric>

#include <velnor/cvprocess/gpuStdShaders/PixelCount.h>

#include "EmbeddedShaders.h"

namespace velnor::cvprocess {

PixelCount::PixelCount() : GpuStdShaders(false) {
    buildProgram(
        "cvprocess/gpuStdShaders/PixelCount",
        {{GL_VERTEX_SHADER, shaders::kPixelCountVert}, {GL_FRAGMENT_SHADER, shaders::kPixelCountFrag}},
        "fragDataOut");
}

void PixelCount::setMaxNofTiles(unsigned int n) {
    // The request is kept apart from mNofTiles, which each layout overwrites with the number of
    // tiles drawn.
    mMaxNofTiles = mNofTiles = n;
    mDisplayListValid = false;
}

unsigned int PixelCount::getCount() {
    if (mTileCounts.empty()) {
        return 0;
    }
    const core::gl::PixelStoreGuard pixelStore;
    mCurrentFbo->bind();
    glReadBuffer(GL_COLOR_ATTACHMENT1_EXT);
    glReadPixels(0, 0, static_cast<GLsizei>(mTileCounts.size()), 1, GL_RED_INTEGER_EXT, GL_UNSIGNED_INT,
                 mTileCounts.data());
    return std::accumulate(mTileCounts.begin(), mTileCounts.end(), 0u);
}

void PixelCount::prepareDisplayList() {
    mNofTiles = mMaxNofTiles;
    assert(static_cast<int>(mNofTiles) < mXresDstTex1);
    assert(mNofTiles > 0);
    compileDisplayList([this] { mNofTiles = drawTiles(); });
    // Sized only now, because drawTiles() has just set the real number; getCount() takes its read
    // width from this vector.
    mTileCounts.assign(mNofTiles, 0);

    std::cout << "Tiles set to: " << mNofTiles << std::endl;
    if (mXresSrcTex1 * mYresSrcTex1 / getNofTiles() > 65535) {
        std::cerr << "WARNING: PixelCount: Result may be incorrect due to a too small tile number of "
                  << mNofTiles << std::endl;
    }
}

unsigned int PixelCount::drawTiles() const {
    // The default of 32 gives 5 per side, so 25 tiles; a 640 x 480 source is cut into tiles of 128
    // x 96.
    const int perSide = std::max(1, static_cast<int>(std::sqrt(mMaxNofTiles)));
    // Rounding up keeps the grid within the limit: 642 columns give a width of 129 and 5 tiles
    // across, where 128 would need a sixth.
    const int width = (mXresSrcTex1 + perSide - 1) / perSide;
    const int height = (mYresSrcTex1 + perSide - 1) / perSide;

    unsigned int tiles = 0;
    glBegin(GL_POINTS);
    for (int y = 0; y < mYresSrcTex1; y += height) {
        for (int x = 0; x < mXresSrcTex1; x += width) {
            glTexCoord4i(x, y, std::min(x + width, mXresDstTex1), std::min(y + height, mYresDstTex1));
            // The half puts the point at the centre of texel i in row 0, as one unit is one texel.
            glVertex2d(tiles + 0.5, 0.5);
            ++tiles;
        }
    }
    glEnd();
    return tiles;
}

}  // namespace velnor::cvprocess
