#pragma once

#include <vector>

#include <velnor/cvprocess/gpuStdShaders/GpuStdShaders.h>

namespace velnor::cvprocess {

/// Sums the red channel of a texture, each value truncated to an integer: for a mask, that counts the texels
/// that are fully set. Regions of interest are ignored.
///
/// The source is cut into tiles, and the sum of tile i goes to texel i of the destination's row 0. The
/// destination is a 32-bit unsigned-integer texture of the source's size, wider than the number of tiles.
///
/// A run warns of tiles above 65,535 texels, whose sums would overflow a 16-bit destination. With 32 bits
/// they are exact up to about 800,000 texels, where some drivers end a program's loops.
///
/// What each call leaves in the application's OpenGL context: docs/opengl-context.md.
class PixelCount : public GpuStdShaders {
public:
    /// Asks for at most 32 tiles.
    PixelCount();

    /// The next run lays out the largest square grid that has at most `n` tiles.
    /// @pre `n` > 0
    void setMaxNofTiles(unsigned int n);
    /// The number of tiles asked for, or after a run the number laid out.
    int getNofTiles() const { return static_cast<int>(mNofTiles); }

    /// The result of the last run, modulo 2^32; 0 before the first. Leaves the filter's frame-buffer object
    /// bound, with the destination selected for reading.
    unsigned int getCount();

    void prepareDisplayList() override;

private:
    /// Draws one point per tile, and returns their number.
    unsigned int drawTiles() const;

    unsigned int mMaxNofTiles = 32;
    unsigned int mNofTiles = mMaxNofTiles;
    std::vector<unsigned int> mTileCounts;  ///< one per tile of the last run
};

}  // namespace velnor::cvprocess
