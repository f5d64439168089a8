#pragma once

#include <velnor/math/SquareMatrix.h>

namespace velnor::core::cvdata {

/// One Gaussian of a colour mixture, in colour units of 0 to 255. Nothing is derived: whoever sets `cov`
/// also sets `covInv` and `det`.
class GM {
public:
    explicit GM(unsigned int dimension)
        : cov(dimension), covInv(dimension), dimension(dimension), mean(dimension) {}
    virtual ~GM() = default;

    math::SquareMatrix cov;
    math::SquareMatrix covInv;
    float det = 0.0f;  ///< of `cov`
    unsigned int dimension;
    math::Vector mean;
    float weight = 1.0f;
};

}  // namespace velnor::core::cvdata
