#pragma once

#include <vector>

#include <velnor/math/Vector.h>

namespace velnor::math::CV {

/// How a sample's pull falls off with its distance r, in bandwidths.
enum MSKernelType {
    MS_UNIFORM = 0,       ///< 1 within one bandwidth
    MS_EPANECHNIKOV = 1,  ///< 1 - r^2 within one bandwidth
    MS_GAUSSIAN = 2       ///< exp(-r^2 / 2)
};

/// Finds the modes of a set of weighted samples.
///
/// Every sample climbs to a mode, and modes within half a bandwidth of each other are one cluster. The
/// heaviest cluster comes first. A sample that is not finite or has no positive weight takes no part and is
/// labelled -1, so without any weight there is no cluster.
///
/// @param samples        one sample per column
/// @param centres        one new Vector per cluster is appended; the caller deletes them
/// @param labels         per sample, the number of its cluster is appended
/// @param bandwidth      in the samples' units; must be positive
/// @param kernel         see MSKernelType
/// @param epsilon        a sample has arrived when its step is shorter than this
/// @param maxIterations  limit on the steps of one sample
/// @param weights        one per sample, or null for equal weights
/// @param verbose        prints every cluster's weight and centre on the standard output
/// @return the number of clusters
int meanShiftClustering(const Matrix& samples, std::vector<Vector*>& centres, std::vector<int>& labels,
                        double bandwidth, MSKernelType kernel, double epsilon, int maxIterations,
                        const Vector* weights, bool verbose);

}  // namespace velnor::math::CV
