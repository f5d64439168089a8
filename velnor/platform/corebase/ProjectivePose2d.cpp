/*
 * Fits and evaluates a homography whose eight free elements are the pose's data. initFromPoints()
 * tests both point sets for degeneracy before it lets OpenCV solve, and reaches setData() only
 * with a finite result. Both compute methods go through elementOf(), so the data, the transforms
 * and the derivatives share one layout.
 */
#include <algorithm>

#include <Eigen/LU>
#include <opencv2/calib3d.hpp>

#include <velnor/math/detail/EigenView.h>
#include <velnor/platform/corebase/ProjectivePose2d.h>
#include <velnor/platform/corebase/detail/PointSets.h>

namespace velnor::core::cvdata {

using math::detail::eigenView;

namespace {

/// Where a parameter sits in a 4x4 transform: the homography's third row and column are the fourth.
double& elementOf(const math::Transform& transform, int parameter) {
    // Parameter 5, the element Y, is row 1 and column 2 of the homography and lands in (1, 3);
    // parameter 6 lands in (3, 0).
    constexpr int kIndex[] = {0, 1, 3};
    return transform(kIndex[parameter / 3], kIndex[parameter % 3]);
}

/// Whether every small change of a homography moves at least one of the points.
bool fixHomography(const Eigen::Matrix2Xd& points) {
    if (detail::areCollinear(points)) {
        return false;
    }
    // Centring and scaling make the rank threshold below independent of the unit and position of
    // the points.
    const Eigen::Matrix2Xd unit = (points.colwise() - points.rowwise().mean()) / detail::spread(points);
    Eigen::MatrixXd motion(2 * unit.cols(), ProjectivePose2d::DOF);
    for (Eigen::Index i = 0; i < unit.cols(); ++i) {
        const double x = unit(0, i);
        const double y = unit(1, i);
        // These two rows are the derivatives of a point's image x and y by the eight elements,
        // taken at the identity. Four points with three of them on one line reach only rank 7:
        // some homography change leaves them all in place.
        motion.row(2 * i) << x, y, 1, 0, 0, 0, -x * x, -x * y;
        motion.row(2 * i + 1) << 0, 0, 0, x, y, 1, -x * y, -y * y;
    }
    return Eigen::FullPivLU<Eigen::MatrixXd>(motion).setThreshold(1e-6).rank() == motion.cols();
}

}  // namespace

ProjectivePose2d::ProjectivePose2d(int numParts) : ParametricPose(POSE_2D_PROJECTIVE, DOF, numParts) {
    ProjectivePose2d::reset();
}

void ProjectivePose2d::reset() {
    ParametricPose::reset();
    // All zeros would send every point to the origin; with the ninth element fixed at 1, two ones
    // complete the identity.
    mData[H00] = mData[H11] = 1.0;
}

int ProjectivePose2d::initFromPoints(const math::Matrix& P3, const math::Matrix& P2,
                                     const math::SquareMatrix& K, const math::Vector*) {
    if (!detail::areCorrespondences(P3, P2, K, 4)) {
        return -1;
    }
    Eigen::Matrix2Xd model = eigenView(P3).topRows<2>();
    Eigen::Matrix2Xd image = detail::fromPrincipalPoint(P2, K);
    if (!fixHomography(model) || !fixHomography(image)) {
        return -1;
    }
    const int count = static_cast<int>(model.cols());
    // Eigen stores the 2xN matrices column by column, so x and y alternate as CV_64FC2 expects,
    // and the headers use that memory without a copy.
    const cv::Mat homography = cv::findHomography(cv::Mat(count, 1, CV_64FC2, model.data()),
                                                  cv::Mat(count, 1, CV_64FC2, image.data()));
    if (homography.empty() || !cv::checkRange(homography)) {
        return -1;
    }
    math::Vector data(DOF);
    std::copy_n(homography.ptr<double>(), DOF, data.data());
    setData(data);
    return 0;
}

void ProjectivePose2d::computeTransforms() {
    for (math::Transform& transform : mPartTransforms) {
        for (int k = 0; k < DOF; ++k) {
            elementOf(transform, k) = mData[k];
        }
    }
}

void ProjectivePose2d::computeDerivatives() {
    for (std::vector<math::Transform>& ofPart : mPartDerivatives) {
        for (int k = 0; k < DOF; ++k) {
            // The matrix is linear in the data, so its derivatives are constants; the perspective
            // division is not part of them.
            elementOf(ofPart[k], k) = 1.0;
        }
    }
}

}  // namespace velnor::core::cvdata
