#pragma once

#include <memory>

#include <velnor/core/cvdata/features/VisualFeatures.h>
#include <velnor/math/Vector.h>

namespace velnor::core::cvdata {

/// A histogram over up to three colour channels. The cell of the bins (b1, b2, b3) is element
/// b1 + bins1 (b2 + bins2 b3) of data(). Copies do not take over the up-to-date flag.
class ColourHist2d : public VisualFeatures {
public:
    /// All cells are 0.
    ColourHist2d(unsigned char bins1, unsigned char bins2, unsigned char bins3);
    ColourHist2d(const ColourHist2d& other);
    /// Takes the bin counts and the cells of a histogram of any size.
    virtual ColourHist2d& operator=(const ColourHist2d& other);

    /// The number of cells.
    virtual unsigned int getBinsTotal() const;
    /// Null pointers are skipped.
    virtual void getBins(unsigned char* bins1, unsigned char* bins2, unsigned char* bins3) const;
    /// Keeps the cells if all three counts stay; otherwise data() is a new vector of zeros.
    virtual void setBins(unsigned char bins1, unsigned char bins2, unsigned char bins3);
    virtual void clear();

    math::Vector& data() const;
    /// @pre `Input` has getBinsTotal() elements
    void setData(const math::Vector& Input);

    /// @pre each index is below its bin count
    const double& getValue(unsigned char b1, unsigned char b2, unsigned char b3) const {
        return cell(b1, b2, b3);
    }
    /// Adds 1 to a cell. @pre each index is below its bin count
    void increaseValue(unsigned char b1, unsigned char b2, unsigned char b3) { cell(b1, b2, b3) += 1.0; }

private:
    double& cell(unsigned int b1, unsigned int b2, unsigned int b3) const {
        return mColourHistData->data()[b1 + mBins1 * b2 + mBins12 * b3];
    }

    std::unique_ptr<math::Vector> mColourHistData;
    unsigned char mBins1;
    unsigned char mBins2;
    unsigned char mBins3;
    unsigned int mBins12;  ///< mBins1 x mBins2
};

}  // namespace velnor::core::cvdata
