#pragma once

#include <vector>

namespace velnor::core::cvdata {

/// Measurements of `nPoints` features of `dim` coordinates each, linearised at one pose.
///
/// The flat lists hold feature after feature. util::GaussNewton reads `residual`, `H`, `R` and the counts.
struct T_MEAS_FEAT {
    std::vector<std::vector<double>> zPoints;  ///< `z` by feature, for features of varying dimension
    std::vector<double> z;                     ///< measured coordinates
    std::vector<double> h;                     ///< predicted coordinates
    std::vector<int> featureDims;
    std::vector<std::vector<double>> residualPoints;  ///< `residual` by feature, as `zPoints`
    std::vector<double> residual;                     ///< z - h
    std::vector<std::vector<double>> H;               ///< [degree of freedom]: the derivative of `h`
    std::vector<double> R;                            ///< per feature a dim x dim weight, row by row
    bool varDim = false;                              ///< the features vary in dimension
    int nPoints = 0;
    int dof = 0;
    int dim = 0;
};

}  // namespace velnor::core::cvdata
