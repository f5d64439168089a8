#pragma once

#include <velnor/math/Vector2.h>
#include <velnor/platform/input/AbstractSensor.h>

namespace velnor::input {

/// A calibrated pinhole camera without lens distortion: x right, y down, z forward.
///
/// Sizes and focal lengths that are not positive throw std::invalid_argument.
class ImageSensor : public AbstractSensor {
public:
    /// Square pixels, and the principal point at (width / 2, height / 2): the camera that OpenGL renders.
    ImageSensor(int width, int height, double focalLength);
    /// Any intrinsics, in pixels. Projections follow them; renderings use `fy` and the image centre.
    ImageSensor(int width, int height, double fx, double fy, double cx, double cy);

    /// The 3x4 matrix that projects points of the sensor's frame.
    const math::Matrix& k_3x4() const { return mProjection; }

    void projectionLayerSize(int& width, int& height) const;
    /// Also gives the vertical focal length in pixels.
    void projectionLayerSize(int& width, int& height, double& focalLength) const;

    /// The pixel of a homogeneous world point; not finite for a point in the plane of the camera.
    math::Vector2 perspectiveProjection(const math::Vector4& worldPoint) const;

private:
    int mWidth;
    int mHeight;
    math::Matrix mProjection{3, 4};
};

}  // namespace velnor::input
