#pragma once

#include <cstddef>

#include <velnor/core/cvdata/Image.h>

namespace velnor::core::cvdata {

/// An image laid out as a grid of equal cells. Its clone() is a plain Image.
class TiledImage : public Image {
public:
    TiledImage(std::size_t rows, std::size_t cols, std::size_t cellWidth, std::size_t cellHeight,
               ColorChannels channels, BitsPerChannel bits);
    TiledImage(const TiledImage& other) = default;
    /// Unlike that of Image, this assignment takes the layout from the header, as the copy constructor does.
    TiledImage& operator=(const TiledImage& other);

    /// Copies an image of the cell's size, channel count and depth into one cell.
    void setCellImage(std::size_t cellRow, std::size_t cellCol, Image* img);

private:
    std::size_t mRows;
    std::size_t mCols;
    int mCellWidth;
    int mCellHeight;
};

}  // namespace velnor::core::cvdata
