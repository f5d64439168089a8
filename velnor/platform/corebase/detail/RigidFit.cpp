// No single solver of OpenCV is right for every set of points: with few, flat or distant points each of them
// at times settles on a wrong pose. So several of them propose poses, and the reprojection error decides.

#include <array>
#include <cmath>
#include <vector>

#include <Eigen/Eigenvalues>
#include <Eigen/Geometry>
#include <opencv2/calib3d.hpp>

#include <velnor/math/Units.h>
#include <velnor/math/detail/EigenView.h>
#include <velnor/platform/corebase/detail/PointSets.h>
#include <velnor/platform/corebase/detail/RigidFit.h>

namespace velnor::core::cvdata::detail {

using math::Transform;
using math::detail::eigenView;

namespace {

/// An N x 1 OpenCV list of points over the columns of `points`.
template <typename Points>
cv::Mat asPointList(Points& points) {
    return {static_cast<int>(points.cols()), 1, CV_64FC(static_cast<int>(points.rows())), points.data()};
}

/// Appends the poses that one solver finds.
void propose(Eigen::Matrix3Xd model, Eigen::Matrix2Xd rays, cv::SolvePnPMethod method,
             std::vector<Transform>& poses) {
    std::vector<cv::Mat> rotations;
    std::vector<cv::Mat> translations;
    try {
        if (model.cols() == 3) {
            cv::solveP3P(asPointList(model), asPointList(rays), cv::Matx33d::eye(), cv::noArray(), rotations,
                         translations, method);
        } else {
            cv::solvePnPGeneric(asPointList(model), asPointList(rays), cv::Matx33d::eye(), cv::noArray(),
                                rotations, translations, false, method);
        }
    } catch (const cv::Exception&) {  // how the solvers refuse points
        return;
    }
    for (std::size_t i = 0; i < rotations.size(); ++i) {
        const cv::Vec3d r = cv::Vec3d(rotations[i]) * math::Units::toDeg(1.0);
        const cv::Vec3d t = translations[i];
        poses.push_back(Transform::rigid({t[0], t[1], t[2]}, {r[0], r[1], r[2]}));
    }
}

/// Three of the centred points that span a large triangle.
std::array<Eigen::Index, 3> wideTriangle(const Eigen::Matrix3Xd& points) {
    Eigen::Index a = 0, b = 0, c = 0;
    points.colwise().squaredNorm().maxCoeff(&a);
    const Eigen::Matrix3Xd offsets = points.colwise() - points.col(a);
    offsets.colwise().squaredNorm().maxCoeff(&b);
    offsets.colwise().cross(Eigen::Vector3d(offsets.col(b))).colwise().squaredNorm().maxCoeff(&c);
    return {a, b, c};
}

/// Whether centred points of unit size lie in one plane.
bool areCoplanar(const Eigen::Matrix3Xd& points) {
    Eigen::SelfAdjointEigenSolver<Eigen::Matrix3d> scatter;
    scatter.computeDirect(points.lazyProduct(points.transpose()), Eigen::EigenvaluesOnly);
    return scatter.eigenvalues()[0] < 1e-3 * scatter.eigenvalues()[1];
}

/// Infinite if a point is behind the camera, where a flat set would project just as well.
double reprojectionError(const Transform& cameraFromModel, const Eigen::Matrix3Xd& model,
                         const Eigen::Matrix2Xd& rays) {
    const Eigen::Matrix3Xd seen = eigenView(cameraFromModel).topRows<3>() * model.colwise().homogeneous();
    return (seen.row(2).array() > 0.0).all() ? (seen.colwise().hnormalized() - rays).squaredNorm() : HUGE_VAL;
}

}  // namespace

std::optional<Transform> fitRigidPose(const Eigen::Matrix3Xd& model, const Eigen::Matrix2Xd& rays) {
    // The solvers' tolerances are absolute, so they get a centred model of unit size. It is also tilted,
    // because they answer with a rotation vector that loses precision at the common case of a half turn.
    const Eigen::Vector3d centre = model.rowwise().mean();
    const double size = spread(model);
    const Transform tiltedFromPart = Transform::rigid({0, 0, 0}, {23.0, -37.0, 11.0}) *
                                     Transform::rigid({-centre.x(), -centre.y(), -centre.z()}, {0, 0, 0});
    const Eigen::Matrix3Xd unit =
        eigenView(tiltedFromPart).topRows<3>() * model.colwise().homogeneous() / size;

    std::vector<Transform> poses;
    propose(unit, rays, cv::SOLVEPNP_SQPNP, poses);
    if (areCoplanar(unit)) {
        propose(unit, rays, cv::SOLVEPNP_IPPE, poses);
    }
    const std::array<Eigen::Index, 3> triangle = wideTriangle(unit);
    propose(unit(Eigen::all, triangle), rays(Eigen::all, triangle), cv::SOLVEPNP_AP3P, poses);

    std::optional<Transform> best;
    double leastError = HUGE_VAL;
    for (Transform& pose : poses) {
        const double error = reprojectionError(pose, unit, rays);
        if (error < leastError) {
            leastError = error;
            eigenView(pose).topRightCorner<3, 1>() *= size;
            best = pose * tiltedFromPart;
        }
    }
    return best;
}

}  // namespace velnor::core::cvdata::detail
