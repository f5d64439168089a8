/*
 * Checks mean-shift clustering on a few 2-D samples whose centres can be worked out by hand. A
 * helper runs the clustering, takes over the centres that it allocates and keeps plain values for
 * the matchers. The cases cover the order of the centres, lists that already hold something, and
 * samples that belong to no cluster.
 */
#include <cmath>
#include <memory>

#include <gmock/gmock.h>

#include <velnor/math/MeanShift.h>

#include "support/Matrices.h"

namespace velnor::tests {
namespace {

using namespace math;
using ::testing::DoubleNear;
using ::testing::ElementsAre;

// One run of the clustering and its results. The centres come back as raw pointers that the caller
// must delete, so each passes through a unique_ptr while its values are copied.
struct Clustering {
    Clustering(const std::vector<cv::Vec2d>& samples, const Vector* weights, CV::MSKernelType kernel,
               double bandwidth = 100.0) {
        std::vector<Vector*> found;
        count = CV::meanShiftClustering(columnsOf(samples), found, labels, bandwidth, kernel, 1e-9, 100,
                                        weights, false);
        for (Vector* centre : found) {
            centres.push_back(valuesOf(*std::unique_ptr<Vector>(centre)));
        }
    }

    int count;
    std::vector<std::vector<double>> centres;
    std::vector<int> labels;
};

// The tolerance leaves room for an iteration that stops close to the centre, not on it.
auto isAt(double x, double y) {
    return ElementsAre(DoubleNear(x, 0.01), DoubleNear(y, 0.01));
}

TEST(MeanShift, FindsTheWeightedCentresHeaviestFirst) {
    const std::vector<cv::Vec2d> samples = {{0, 0}, {4, 0}, {2, 3}, {1000, 50}, {1000, 54}};
    // The pair weighs 3 + 1 = 4 and its centre is at (3*50 + 54) / 4 = 51. The triangle weighs 3,
    // so it comes second. Without weights the triangle leads with 3 samples to 2, and the pair's
    // centre moves to 52.
    const Vector weights{1, 1, 1, 3, 1};
    for (const auto kernel : {CV::MS_UNIFORM, CV::MS_EPANECHNIKOV, CV::MS_GAUSSIAN}) {
        const Clustering weighted(samples, &weights, kernel);
        EXPECT_EQ(weighted.count, 2);
        EXPECT_THAT(weighted.centres, ElementsAre(isAt(1000, 51), isAt(2, 1)));
        EXPECT_THAT(weighted.labels, ElementsAre(1, 1, 1, 0, 0));
        EXPECT_THAT(Clustering(samples, nullptr, kernel).centres, ElementsAre(isAt(2, 1), isAt(1000, 52)));
    }
}

TEST(MeanShift, AppendsToTheListsItIsGiven) {
    const std::vector<cv::Vec2d> samples = {{0, 0}, {1000, 50}};
    Vector earlier(2);
    std::vector<Vector*> centres = {&earlier};
    std::vector<int> labels = {7};
    EXPECT_EQ(CV::meanShiftClustering(columnsOf(samples), centres, labels, 100.0, CV::MS_GAUSSIAN, 1e-9, 100,
                                      nullptr, false),
              2);
    ASSERT_EQ(centres.size(), 3u);
    EXPECT_EQ(centres[0], &earlier);
    // The two new centres belong to the caller. `earlier` is on the stack and must not be deleted.
    for (const Vector* found : {centres[1], centres[2]}) {
        delete found;
    }
    // The new labels count from 0 within this call, although the first centre found stands at
    // index 1 of the list.
    EXPECT_THAT(labels, ElementsAre(7, 0, 1));
}

TEST(MeanShift, LeavesOutSamplesWithoutWeightOrPosition) {
    const std::vector<cv::Vec2d> samples = {{1, 2}, {NAN, 0}, {5, 5}};
    Vector weights{1, 1, 0};
    // The second sample has no position and the third no weight. Both keep a place in the labels,
    // as -1, so that labels and samples still match by index.
    const Clustering some(samples, &weights, CV::MS_GAUSSIAN);
    EXPECT_THAT(some.centres, ElementsAre(isAt(1, 2)));
    EXPECT_THAT(some.labels, ElementsAre(0, -1, -1));

    // No weight at all is a valid input with no clusters, whereas a bandwidth of 0 is an error.
    weights.fill(0.0);
    EXPECT_EQ(Clustering(samples, &weights, CV::MS_GAUSSIAN).count, 0);
    EXPECT_THROW(Clustering(samples, nullptr, CV::MS_GAUSSIAN, 0.0), std::invalid_argument);
}

}  // namespace
}  // namespace velnor::tests
