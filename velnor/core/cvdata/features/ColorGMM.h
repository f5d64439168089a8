#pragma once

#include <cstddef>
#include <vector>

#include <boost/shared_ptr.hpp>

#include <velnor/core/cvdata/features/GM.h>
#include <velnor/core/cvdata/features/VisualFeatures.h>

namespace velnor::core::cvdata {

/// A Gaussian mixture model of pixel colours. It only stores the model; the colour classifiers evaluate it.
/// Copies never share components, and do not take over the up-to-date flag.
class ColorGMM : public VisualFeatures {
public:
    /// @param nofComponents  number of Gaussians
    /// @param dim            number of colour channels that they work on, at most 4
    ColorGMM(std::size_t nofComponents, std::size_t dim);
    ColorGMM(const ColorGMM& other);
    virtual ColorGMM& operator=(const ColorGMM& other);

    /// The number of components.
    virtual int dimension() const;

    /// Replaces the components by a built-in model of skin in hue and saturation, and prints it.
    void initSkinDistribution();

    std::vector<boost::shared_ptr<GM>> mixture;
    double minP = 5e-7f;  ///< a colour is accepted when its density is above this
};

}  // namespace velnor::core::cvdata
