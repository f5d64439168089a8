/*
 * Treats one image as a grid of equally sized cells and copies separate images into them. All
 * cells lie in the single pixel buffer of the base class, so a cell is a window into that buffer.
 */
#include <climits>

#include <opencv2/core/core_c.h>

#include <velnor/core/Exception.h>
#include <velnor/core/cvdata/TiledImage.h>

namespace velnor::core::cvdata {

namespace {

int pixelsAcross(std::size_t cells, std::size_t cellSize) {
    // Bounding each factor first keeps the product from wrapping in a 64-bit size_t. For example,
    // 3 cells of 640 pixels give 1920.
    if (cells > INT_MAX || cellSize > INT_MAX || cells * cellSize > INT_MAX) {
        throw Exception("ERROR: The tiled image is too large!");
    }
    return static_cast<int>(cells * cellSize);
}

}  // namespace

TiledImage::TiledImage(std::size_t rows, std::size_t cols, std::size_t cellWidth, std::size_t cellHeight,
                       ColorChannels channels, BitsPerChannel bits)
    : Image(pixelsAcross(cols, cellWidth), pixelsAcross(rows, cellHeight), channels, bits),
      mRows(rows),
      mCols(cols),
      mCellWidth(static_cast<int>(cellWidth)),
      mCellHeight(static_cast<int>(cellHeight)) {}

TiledImage& TiledImage::operator=(const TiledImage& other) {
    if (this != &other) {
        assert(other.iplImage() != nullptr);
        // Allocates a new buffer even for equal sizes, which ends earlier views of this image. It
        // precedes the grid fields, so they stay unchanged if it throws.
        copyFromOpencvHeader(other.iplImage());
        mRows = other.mRows;
        mCols = other.mCols;
        mCellWidth = other.mCellWidth;
        mCellHeight = other.mCellHeight;
    }
    return *this;
}

// Copies the pixels, so the caller keeps `img`. With 640x480 cells, row 1 and column 2 start at x
// = 1280, y = 480.
void TiledImage::setCellImage(std::size_t cellRow, std::size_t cellCol, Image* img) {
    assert(cellRow < mRows && "cell row index is out of range");
    assert(cellCol < mCols && "cell col index is out of range");
    assert(img != __null);
    assert(img->width() == mCellWidth);
    assert(img->height() == mCellHeight);

    // cvCopy, unlike cv::Mat::copyTo, refuses a source of another type instead of allocating.
    CvMat cell = cvMat(mat()(cv::Rect(mCellWidth * static_cast<int>(cellCol),
                                      mCellHeight * static_cast<int>(cellRow), mCellWidth, mCellHeight)));
    cvCopy(img->iplImage(), &cell);
}

}  // namespace velnor::core::cvdata
