#pragma once

#include <velnor/math/SquareMatrix.h>

namespace velnor::core::cvdata {

/// One Gaussian of a colour mixture, in colour units of 0 to 255. Whoever changes `cov` also sets
/// `covInv` and `det`.
class GM {
public:
    /// A Gaussian over two channels, as the built-in models tabulate it.
    struct Values2d {
        float variance0, covariance, variance1;
        float mean0, mean1;
        float weight;
        float det;
    };

    explicit GM(unsigned int dimension)
        : cov(dimension), covInv(dimension), dimension(dimension), mean(dimension) {}
    /// Takes the values, and inverts the covariance.
    explicit GM(const Values2d& values) : GM(2) {
        cov.setValues({values.variance0, values.covariance, values.covariance, values.variance1});
        covInv = cov.invert();
        det = values.det;
        mean.setValues({values.mean0, values.mean1});
        weight = values.weight;
    }
    virtual ~GM() = default;

    math::SquareMatrix cov;
    math::SquareMatrix covInv;
    float det = 0.0f;  ///< of `cov`
    unsigned int dimension;
    math::Vector mean;
    float weight = 1.0f;
};

}  // namespace velnor::core::cvdata
