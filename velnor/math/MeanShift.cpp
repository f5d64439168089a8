/*
 * Clusters weighted samples by letting each one climb the kernel density to a mode. Density holds
 * the usable samples and performs the climb, clusterAt joins the mode to a cluster, and
 * meanShiftClustering filters, orders and reports. The order of the samples matters, since the
 * first to reach a mode fixes the cluster's centre. Every step visits all usable samples, so the
 * work grows with the square of their number.
 */
#include <algorithm>
#include <cmath>
#include <iostream>
#include <stdexcept>

#include <velnor/math/MeanShift.h>
#include <velnor/math/detail/EigenView.h>

namespace velnor::math::CV {

using detail::eigenView;

namespace {

/// The kernel density of the samples that take part.
struct Density {
    // One sample per column, in Eigen's default column-major order. meanAround relies on this when
    // it walks the data with a plain pointer.
    Eigen::MatrixXd samples;
    // In the same order as the columns of the samples.
    Eigen::ArrayXd weights;
    double bandwidth;
    MSKernelType kernel;

    /// `r2` is the squared distance, in bandwidths.
    double kernelAt(double r2) const {
        switch (kernel) {
            case MS_UNIFORM:
                return r2 <= 1.0 ? 1.0 : 0.0;
            case MS_EPANECHNIKOV:
                return std::max(1.0 - r2, 0.0);
            default:
                return std::exp(-0.5 * r2);
        }
    }

    /// The mean of the samples, each weighted by its pull at `position`. Nearly all the time of a clustering
    /// is spent here, hence one plain pass without temporaries.
    Eigen::VectorXd meanAround(const Eigen::VectorXd& position) const {
        const Eigen::Index dimension = samples.rows();
        Eigen::VectorXd mean = Eigen::VectorXd::Zero(dimension);
        const double* const centre = position.data();
        double* const sum = mean.data();
        const double* sample = samples.data();
        double totalPull = 0.0;
        for (const double weight : weights) {
            double distance2 = 0.0;
            for (Eigen::Index k = 0; k < dimension; ++k) {
                const double offset = sample[k] - centre[k];
                distance2 += offset * offset;
            }
            // With a bandwidth of 2, a sample 3 away has r2 = 9 / 4 = 2.25. It pulls with 0 under
            // the two bounded kernels and with exp(-1.125), about 0.32, times its weight under the
            // Gaussian.
            const double pull = weight * kernelAt(distance2 / (bandwidth * bandwidth));
            for (Eigen::Index k = 0; k < dimension; ++k) {
                sum[k] += pull * sample[k];
            }
            totalPull += pull;
            sample += dimension;
        }
        // The first step of a climb starts on a sample of positive weight, whose kernel value
        // there is 1, so the total is positive.
        return mean / totalPull;
    }

    Eigen::VectorXd climb(Eigen::VectorXd position, double epsilon, int maxIterations) const {
        for (int i = 0; i < maxIterations; ++i) {
            // The written-out type forces the evaluation. With auto, Eigen would keep an
            // expression that refers to the position and changes as it moves.
            const Eigen::VectorXd step = meanAround(position) - position;
            position += step;
            // Tested after the move, so the last short step is included. A climb that reaches the
            // limit returns the position it has got to.
            if (step.norm() < epsilon) {
                break;
            }
        }
        return position;
    }
};

struct Cluster {
    Eigen::VectorXd centre;
    double weight = 0.0;
    // Column numbers in the caller's matrix, not in the filtered samples.
    std::vector<Eigen::Index> members;
};

/// The cluster whose centre is within `radius` of `mode`, or a new one there.
Cluster& clusterAt(std::vector<Cluster>& clusters, const Eigen::VectorXd& mode, double radius) {
    // Takes the first cluster in range, not the nearest, and leaves its centre in place. With a
    // radius of 1 and a centre at 5.0, a mode at 5.9 joins and one at 6.0 starts a new cluster.
    const auto found = std::find_if(clusters.begin(), clusters.end(), [&](const Cluster& cluster) {
        return (cluster.centre - mode).norm() < radius;
    });
    return found != clusters.end() ? *found : clusters.emplace_back(Cluster{mode, 0.0, {}});
}

}  // namespace

int meanShiftClustering(const Matrix& samples, std::vector<Vector*>& centres, std::vector<int>& labels,
                        double bandwidth, MSKernelType kernel, double epsilon, int maxIterations,
                        const Vector* weights, bool verbose) {
    // Written as a negation so that a NaN bandwidth is refused too.
    if (!(bandwidth > 0.0) || (weights && weights->dimension() != samples.cols())) {
        throw std::invalid_argument("mean shift needs a positive bandwidth and one weight per sample");
    }
    const auto all = eigenView(samples);
    const Eigen::VectorXd weight =
        weights ? Eigen::VectorXd(eigenView(*weights)) : Eigen::VectorXd::Ones(all.cols());

    std::vector<Eigen::Index> used;
    for (Eigen::Index i = 0; i < all.cols(); ++i) {
        if (weight[i] > 0.0 && std::isfinite(weight[i]) && all.col(i).allFinite()) {
            used.push_back(i);
        }
    }
    // Heavy samples go first, so that a cluster's centre is the mode of its best sample.
    std::stable_sort(used.begin(), used.end(), [&](auto a, auto b) { return weight[a] > weight[b]; });

    const Density density{all(Eigen::all, used), weight(used), bandwidth, kernel};
    std::vector<Cluster> clusters;
    for (const Eigen::Index i : used) {
        // The reference lasts only until the next call, which may add a cluster and move the
        // others.
        Cluster& cluster =
            clusterAt(clusters, density.climb(all.col(i), epsilon, maxIterations), 0.5 * bandwidth);
        cluster.weight += weight[i];
        cluster.members.push_back(i);
    }
    // Sorting has to wait until the weights are complete and must precede the numbering below.
    // Clusters of equal weight stay in order of discovery.
    std::stable_sort(clusters.begin(), clusters.end(),
                     [](const Cluster& a, const Cluster& b) { return a.weight > b.weight; });

    // Labels from earlier calls are kept. Numbering restarts at 0, so if `centres` held 3 vectors
    // before, label 0 means centres[3].
    const std::size_t firstLabel = labels.size();
    labels.resize(firstLabel + samples.cols(), -1);
    int count = 0;
    for (const Cluster& cluster : clusters) {
        centres.push_back(new Vector(samples.rows()));
        eigenView(*centres.back()) = cluster.centre;
        for (const Eigen::Index member : cluster.members) {
            labels[firstLabel + member] = count;
        }
        if (verbose) {
            std::cout << "cluster of weight " << cluster.weight << " at " << cluster.centre.transpose()
                      << '\n';
        }
        ++count;
    }
    return count;
}

}  // namespace velnor::math::CV
