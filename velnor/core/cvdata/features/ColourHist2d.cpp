/*
 * Keeps the bin counts, the product mBins12 and the length of the cell vector in step. Only the
 * constructor and setBins() change the counts, and both size the vector to match.
 */
#include <velnor/core/cvdata/features/ColourHist2d.h>

namespace velnor::core::cvdata {

ColourHist2d::ColourHist2d(unsigned char bins1, unsigned char bins2, unsigned char bins3)
    : VisualFeatures(COLOUR_HIST_2D),
      mColourHistData(std::make_unique<math::Vector>(bins1 * bins2 * bins3)),
      mBins1(bins1),
      mBins2(bins2),
      mBins3(bins3),
      mBins12(bins1 * bins2) {}

// Delegating allocates a separate vector of the right size, which then receives the cells.
ColourHist2d::ColourHist2d(const ColourHist2d& other)
    : ColourHist2d(other.mBins1, other.mBins2, other.mBins3) {
    data() = other.data();
}

ColourHist2d& ColourHist2d::operator=(const ColourHist2d& other) {
    if (this != &other) {
        // Resizing comes first, so that the target vector already has the source's length when the
        // cells are copied.
        setBins(other.mBins1, other.mBins2, other.mBins3);
        data() = other.data();
    }
    return *this;
}

unsigned int ColourHist2d::getBinsTotal() const {
    return mBins12 * mBins3;
}

void ColourHist2d::getBins(unsigned char* bins1, unsigned char* bins2, unsigned char* bins3) const {
    if (bins1) {
        *bins1 = mBins1;
    }
    if (bins2) {
        *bins2 = mBins2;
    }
    if (bins3) {
        *bins3 = mBins3;
    }
}

void ColourHist2d::setBins(unsigned char bins1, unsigned char bins2, unsigned char bins3) {
    if (bins1 == mBins1 && bins2 == mBins2 && bins3 == mBins3) {
        return;
    }
    // This frees the old vector, so references obtained earlier from data() become invalid. The
    // product is computed as int: even 255 * 255 * 255 = 16581375 fits.
    mColourHistData = std::make_unique<math::Vector>(bins1 * bins2 * bins3);
    mBins1 = bins1;
    mBins2 = bins2;
    mBins3 = bins3;
    mBins12 = bins1 * bins2;
}

void ColourHist2d::clear() {
    data().fill(0.0);
}

math::Vector& ColourHist2d::data() const {
    assert(mColourHistData != __null);
    return *mColourHistData;
}

void ColourHist2d::setData(const math::Vector& Input) {
    assert(Input.dimension() == static_cast<std::size_t>(mBins1 * mBins2 * mBins3));
    data() = Input;
}

}  // namespace velnor::core::cvdata
