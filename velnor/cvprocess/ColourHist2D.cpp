/*
 * Counts the pixels of a clipped rectangle per colour cell and scales the counts to shares of
 * their total. CellTable works out the bins and the exclusion by colour beforehand, so that the
 * pixel loop needs only look-ups, additions and a minimum. Pixels excluded by colour go to a
 * surplus counter, which is dropped before the total is taken; those excluded by the mask are not
 * looked up at all. The histogram is cleared before any early return, so it never keeps old
 * content.
 */
#include <algorithm>
#include <array>
#include <cassert>
#include <cstdint>
#include <numeric>
#include <vector>

#include <velnor/cvprocess/ColourHist2D.h>

namespace velnor::cvprocess {

namespace {

/// The part of an interval that lies before the last of `limit` rows or columns.
cv::Range cropped(std::uint64_t start, std::uint64_t length, int limit) {
    // The maximum keeps an empty image from turning -1 into a huge unsigned number, and in 64 bits
    // start + length cannot wrap. With a limit of 640, start 600 and length 100 give 600 to 639,
    // the end excluded; a start of 700 gives the empty range 639 to 639.
    const std::uint64_t last = std::max(limit - 1, 0);
    return {static_cast<int>(std::min(start, last)), static_cast<int>(std::min(start + length, last))};
}

/// Finds a pixel's cell with three look-ups. Pixels that are left out get the index after the last cell.
class CellTable {
public:
    CellTable(const core::cvdata::ColourHist2d& hist, CvtColour::ColourFormat format)
        : mCells(hist.getBinsTotal()) {
        std::array<unsigned char, 3> bins{};
        hist.getBins(&bins[0], &bins[1], &bins[2]);
        unsigned int stride = 1;
        for (std::size_t channel = 0; channel < 3; ++channel) {
            for (unsigned int byte = 0; byte < 256; ++byte) {
                // Multiplying before dividing keeps the bin exact. With 16, 16 and 8 bins the
                // strides are 1, 16 and 256, so the bytes (200, 100, 50) give 12 + 6 * 16 + 1 *
                // 256 = cell 364.
                mOffsets[channel][byte] = byte * bins[channel] / 256 * stride;
            }
            // An offset of mCells lifts the sum to at least mCells whatever the other bytes add,
            // and cellOf() cuts it back to exactly that index.
            if (channel == 2 || format != CvtColour::HSV) {
                mOffsets[channel][0] = mCells;
            }
            stride *= bins[channel];
        }
    }

    unsigned int cellOf(const uchar* pixel) const {
        return std::min(mOffsets[0][pixel[0]] + mOffsets[1][pixel[1]] + mOffsets[2][pixel[2]], mCells);
    }

private:
    unsigned int mCells;
    std::array<std::array<unsigned int, 256>, 3> mOffsets{};
};

}  // namespace

void ColourHist2D::computeHistogram(const core::cvdata::Image& inImage, core::cvdata::ColourHist2d& hist,
                                    unsigned int x, unsigned int y, unsigned int width, unsigned int height,
                                    CvtColour::ColourFormat format, core::cvdata::Image* maskImage) {
    const std::ptrdiff_t nOfChannels = inImage.nofChannels();
    assert(nOfChannels >= 3);
    hist.clear();
    if (maskImage) {
        assert((maskImage->channels() == velnor::core::cvdata::Image::GREYSCALE) &&
               "ERROR: the mask image must have 1 channel only!");
        assert((maskImage->width() == inImage.width() && maskImage->height() == inImage.height()) &&
               "ERROR: the mask must have the same size of the input image!");
    }
    const cv::Range columns = cropped(x, width, inImage.width());
    const cv::Range rows = cropped(y, height, inImage.height());
    if (columns.empty() || rows.empty()) {
        return;
    }
    // These are views that keep the row step of the whole image, so each row has to be fetched
    // with ptr().
    const cv::Mat pixels = inImage.mat()(rows, columns);
    const cv::Mat mask = maskImage ? maskImage->mat()(rows, columns) : cv::Mat();

    const CellTable table(hist, format);
    // The extra counter is the one cellOf() names for excluded pixels.
    std::vector<unsigned int> counts(hist.getBinsTotal() + 1);
    for (int row = 0; row < rows.size(); ++row) {
        const uchar* pixel = pixels.ptr(row);
        const uchar* selected = maskImage ? mask.ptr(row) : nullptr;
        for (int column = 0; column < columns.size(); ++column, pixel += nOfChannels) {
            if (!selected || selected[column] != 0) {
                ++counts[table.cellOf(pixel)];
            }
        }
    }
    // This must come before the sum, or excluded pixels would lower the shares of all cells.
    counts.pop_back();

    const unsigned int total = std::accumulate(counts.begin(), counts.end(), 0u);
    // With no pixel counted the cells keep the 0 from clear(); scaling by 1.0 / 0 would make them
    // NaN.
    if (total > 0) {
        std::transform(counts.begin(), counts.end(), hist.data().data(),
                       [share = 1.0 / total](unsigned int count) { return count * share; });
    }
}

}  // namespace velnor::cvprocess
