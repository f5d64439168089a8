#pragma once

#include <vector>

#include <boost/shared_ptr.hpp>

#include <velnor/core/trackingdata/State.h>
#include <velnor/math/Vector2.h>
#include <velnor/modelprojection/ModelProjectionException.h>
#include <velnor/platform/input/ImageSensor.h>
#include <velnor/platform/models/ObjModel.h>

namespace velnor::modelprojection {

/// The camera model: projects points of posed models into calibrated cameras.
///
/// What it computes for a pose is cached inside that pose. After a pose has changed, warpUpdate() must run
/// before the pose is projected, rendered or drawn; nothing checks that. Once the cache exists, updating and
/// projecting into outputs of the right size allocate nothing.
///
/// `cam` is a position in the list of sensors: every operation that takes one throws
/// ModelProjectionException("ERROR: Camera index outside the sensor list!") for an index outside the list,
/// before it changes anything; only warpUpdate() reads a negative index, as every camera. `part` is a part of
/// the pose and is not validated. Pixels have x right and y down. A point in the plane of the camera projects
/// to infinity or NaN. A pose that is neither 2-D nor 3-D throws ModelProjectionException.
///
/// @note 2-D poses are meant for a sensor at the world's origin. Another sensor transform enters their
/// projection but not their derivatives.
class Warp {
public:
    /// Keeps the address of the list, which must outlive the camera model.
    explicit Warp(std::vector<input::ImageSensor*>& sensors) : mSensors(&sensors) {}
    virtual ~Warp() = default;

    /// The sensor of camera `cam`, which must be in the list.
    input::ImageSensor& sensor(int cam) const;
    int cameraCount() const { return static_cast<int>(mSensors->size()); }

    /// @name The projection cache
    /// @{

    /// Sizes the cache and copies the intrinsics into it, if the pose asks for that with mRebuildCamData.
    void createPoseCamData(core::cvdata::Pose& pose) const;
    /// Applies a pending increment and refreshes the cache for one camera, or for all if `cam` is negative.
    void warpUpdate(core::State& state, int cam) const;
    void warpUpdate(const core::StateList& states, int cam) const;
    /// Recomputes the cached derivatives for one camera. The projections call it when they need to.
    void updateScreenJacobians(core::cvdata::Pose& pose, int cam) const;

    /// The cached camera-from-part transform.
    void getPoseCameraT(core::cvdata::Pose& pose, math::Transform& T, int cam, int part) const;
    /// The world-from-part transform and, unless `dT` is null, its derivatives; needs no cache.
    /// @pre `dT` has an entry for every degree of freedom
    void getPoseWorldT(core::cvdata::Pose& pose, math::Transform& T, std::vector<math::Transform>* dT,
                       int part) const;
    /// @}

    /// @name Projection
    /// Points are in the frame of their part. Derivatives are by the pose's increment, one entry per degree
    /// of freedom, and their lists are resized to that.
    /// @{

    /// Projects X, whose w is ignored. `jac` may be null.
    void warpPoint(core::cvdata::Pose& pose, const math::Vector4& X, math::Vector2& uv,
                   std::vector<math::Vector2>* jac, int cam, int part) const;

    /// Projects X[0..2] to uv[0..1], with derivatives only if neither `du` nor `dv` is null.
    void warpPoint(core::cvdata::Pose& pose, const double* X, double* uv, std::vector<double>* du,
                   std::vector<double>* dv, int cam, int part) const;

    /// Projects the first `n` points, with derivatives only if neither `du` nor `dv` is null.
    /// @pre all the lists have at least `n` entries
    void warpPoints(core::cvdata::Pose& pose, int n, const std::vector<double>& X,
                    const std::vector<double>& Y, const std::vector<double>& Z, std::vector<double>& u,
                    std::vector<double>& v, std::vector<std::vector<double>>* du,
                    std::vector<std::vector<double>>* dv, int cam, int part) const;
    /// @}

    /// @name Screen regions
    /// Where one part of a model lies in the image, in pixels and not clipped to the image.
    /// @{

    /// The upright box around the projected corners of the part's bounding box.
    void getScreenBoundingLimits(const boost::shared_ptr<core::State>& state, const models::ObjModel& model,
                                 double& x, double& y, double& w, double& h, int cam, int part);

    /// The smallest rectangle around those corners, rounded to pixels; `angle` is in degrees as OpenCV's
    /// minAreaRect() gives it. All results are 0 if a corner is not finite or does not fit an int.
    void getScreenRotatedBoundingLimits(const boost::shared_ptr<core::State>& state,
                                        const models::ObjModel& model, double& cx, double& cy, double& height,
                                        double& width, double& angle, int cam, int part);

    /// A circle about the part's origin: with the larger half-extent for a 2-D pose, and with the part's
    /// radius at the depth of its origin for a 3-D pose.
    void getScreenBoundingCircle(const boost::shared_ptr<core::State>& state, const models::ObjModel& model,
                                 double& cx, double& cy, double& r, int cam, int part);

    /// The upright box around one face. An index beyond the faces throws ModelProjectionException.
    void getScreenBoundingLimitsOfFace(const boost::shared_ptr<core::State>& state,
                                       const models::ObjModel& model, unsigned int face, double& x, double& y,
                                       double& w, double& h, int cam, int part);
    /// @}

private:
    /// Throws unless `cam` is a position in the list of sensors.
    void requireCamera(int cam) const;

    std::vector<input::ImageSensor*>* mSensors;
};

}  // namespace velnor::modelprojection
