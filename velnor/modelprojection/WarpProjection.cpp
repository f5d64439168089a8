// Point projection and screen Jacobians.
//
// Every pose class projects the same way: a 3x4 pixel-from-part matrix gives (a, b, c), the pixel is
// (a, b) / c, and its derivatives follow by the quotient rule from the cached derivatives of that matrix.

#include <array>

#include <velnor/modelprojection/Warp.h>

namespace velnor::modelprojection {

using core::cvdata::Pose;

namespace {

/// Column by column, as everything in the cache.
using Matrix3x4 = std::array<double, 12>;
using JacobianRows = std::vector<std::vector<double>>;

void requireSupported(const Pose& pose) {
    if (!pose.is2d() && !pose.is3d()) {
        throw ModelProjectionException(
            "ERROR: Handling of requested object pose representation not yet implemented! Make sure you have "
            "called WarpUpdate before!");
    }
}

/// The matrix that takes the camera's frame to pixels. For a 2-D pose it only adds the principal point.
Matrix3x4 pixelFromCamera(const Pose& pose, int cam) {
    const std::vector<double>& K = (*pose.mCamK)[cam];
    if (pose.is2d()) {
        return {1, 0, 0, 0, 1, 0, 0, 0, 0, K[6], K[7], 1};
    }
    return {K[0], K[1], K[2], K[3], K[4], K[5], K[6], K[7], K[8], K[9], K[10], K[11]};
}

/// `left` times the 4x4 matrix whose elements `right(row, col)` gives.
template <typename Right>
Matrix3x4 product(const Matrix3x4& left, const Right& right) {
    Matrix3x4 result;
    for (int col = 0; col < 4; ++col) {
        for (int row = 0; row < 3; ++row) {
            result[3 * col + row] = left[row] * right(0, col) + left[3 + row] * right(1, col) +
                                    left[6 + row] * right(2, col) + left[9 + row] * right(3, col);
        }
    }
    return result;
}

/// A projected point.
struct Pixel {
    double u;
    double v;
    double inverseDepth;  ///< 1 / c
};

/// Projects the points of one part into one camera.
class Projector {
public:
    /// @param homogeneous  use the bottom row of the part's transform; otherwise it is taken as (0, 0, 0, 1)
    Projector(const Pose& pose, int cam, int part, bool homogeneous) : mRows((*pose.mCamJ)[cam][part]) {
        const std::vector<double>& T = (*pose.mCamT)[cam][part];
        const auto bottomRow =
            homogeneous ? std::array{T[3], T[7], T[11], T[15]} : std::array{0.0, 0.0, 0.0, 1.0};
        mPixelFromPart = product(pixelFromCamera(pose, cam), [&](int row, int col) {
            return row < 3 ? T[4 * col + row] : bottomRow[col];
        });
    }

    Pixel project(double x, double y, double z) const {
        const Matrix3x4& P = mPixelFromPart;
        const double s = 1.0 / (P[2] * x + P[5] * y + P[8] * z + P[11]);
        return {(P[0] * x + P[3] * y + P[6] * z + P[9]) * s, (P[1] * x + P[4] * y + P[7] * z + P[10]) * s, s};
    }

    /// Calls `store(k, du, dv)` for every degree of freedom.
    template <typename Store>
    void differentiate(double x, double y, double z, Pixel pixel, Store store) const {
        std::array<const double*, 12> J;
        for (std::size_t i = 0; i < J.size(); ++i) {
            J[i] = mRows[i].data();
        }
        for (std::size_t k = 0; k < dof(); ++k) {
            const auto row = [&](int r) {
                return J[r][k] * x + J[3 + r][k] * y + J[6 + r][k] * z + J[9 + r][k];
            };
            const double dc = row(2);
            store(k, (row(0) - pixel.u * dc) * pixel.inverseDepth,
                  (row(1) - pixel.v * dc) * pixel.inverseDepth);
        }
    }

    void differentiate(double x, double y, double z, Pixel pixel, std::vector<double>& du,
                       std::vector<double>& dv) const {
        du.resize(dof());
        dv.resize(dof());
        differentiate(x, y, z, pixel, [&](std::size_t k, double duk, double dvk) {
            du[k] = duk;
            dv[k] = dvk;
        });
    }

    std::size_t dof() const { return mRows[0].size(); }

private:
    const JacobianRows& mRows;
    Matrix3x4 mPixelFromPart;
};

bool isProjective(const Pose& pose) {
    return pose.type() == Pose::POSE_2D_PROJECTIVE;
}

void refreshJacobiansIfStale(const Warp& warp, Pose& pose, int cam) {
    if (pose.mCamJStale[cam]) {
        warp.updateScreenJacobians(pose, cam);
        pose.mCamJStale[cam] = false;
    }
}

}  // namespace

void Warp::updateScreenJacobians(Pose& pose, int cam) const {
    requireCamera(cam);
    requireSupported(pose);
    if (pose.mDerivativesStale) {
        pose.refreshDerivatives();
    }
    Matrix3x4 pixelFromWorld = pixelFromCamera(pose, cam);
    if (pose.is3d()) {
        pixelFromWorld = product(pixelFromWorld, sensor(cam).sensorPosition());
    }
    for (int part = 0; part < pose.mNumParts; ++part) {
        JacobianRows& rows = (*pose.mCamJ)[cam][part];
        for (int k = 0; k < pose.dof(); ++k) {
            const Matrix3x4 derivative = product(pixelFromWorld, pose.mPartDerivatives[part][k]);
            for (std::size_t i = 0; i < derivative.size(); ++i) {
                rows[i][k] = derivative[i];
            }
        }
    }
}

void Warp::warpPoint(Pose& pose, const math::Vector4& X, math::Vector2& uv, std::vector<math::Vector2>* jac,
                     int cam, int part) const {
    requireCamera(cam);
    requireSupported(pose);
    const Projector projector(pose, cam, part, isProjective(pose));
    const Pixel pixel = projector.project(X[0], X[1], X[2]);
    uv = {pixel.u, pixel.v};
    if (jac) {
        refreshJacobiansIfStale(*this, pose, cam);
        jac->resize(projector.dof());
        projector.differentiate(X[0], X[1], X[2], pixel, [&](std::size_t k, double du, double dv) {
            (*jac)[k] = {du, dv};
        });
    }
}

void Warp::warpPoint(Pose& pose, const double* X, double* uv, std::vector<double>* du,
                     std::vector<double>* dv, int cam, int part) const {
    requireCamera(cam);
    requireSupported(pose);
    const Projector projector(pose, cam, part, isProjective(pose));
    const auto [x, y, z] = std::array{X[0], X[1], X[2]};  // `uv` may overlap `X`
    const Pixel pixel = projector.project(x, y, z);
    uv[0] = pixel.u;
    uv[1] = pixel.v;
    if (du && dv) {
        refreshJacobiansIfStale(*this, pose, cam);
        projector.differentiate(x, y, z, pixel, *du, *dv);
    }
}

void Warp::warpPoints(Pose& pose, int n, const std::vector<double>& X, const std::vector<double>& Y,
                      const std::vector<double>& Z, std::vector<double>& u, std::vector<double>& v,
                      JacobianRows* du, JacobianRows* dv, int cam, int part) const {
    requireCamera(cam);
    requireSupported(pose);
    const bool withDerivatives = du && dv;
    if (withDerivatives) {
        refreshJacobiansIfStale(*this, pose, cam);
    }
    const Projector projector(pose, cam, part, isProjective(pose) || pose.is3d());
    const auto projectAll = [&](auto alsoForEach) {
        for (int i = 0; i < n; ++i) {
            const Pixel pixel = projector.project(X[i], Y[i], Z[i]);
            alsoForEach(i, pixel);
            u[i] = pixel.u;
            v[i] = pixel.v;
        }
    };
    if (withDerivatives) {
        projectAll([&](int i, Pixel pixel) {
            projector.differentiate(X[i], Y[i], Z[i], pixel, (*du)[i], (*dv)[i]);
        });
    } else {  // a loop of its own, which the compiler can vectorise
        projectAll([](int, Pixel) {});
    }
}

}  // namespace velnor::modelprojection
