/*
 * Maps homogeneous world points to pixels: the sensor's transform brings them into the camera's
 * frame, then the 3x4 matrix set up at construction projects them.
 */
#include <stdexcept>

#include <velnor/platform/input/ImageSensor.h>

namespace velnor::input {

ImageSensor::ImageSensor(int width, int height, double focalLength)
    : ImageSensor(width, height, focalLength, focalLength, 0.5 * width, 0.5 * height) {}

ImageSensor::ImageSensor(int width, int height, double fx, double fy, double cx, double cy)
    : mWidth(width), mHeight(height) {
    mProjection.setValues({fx, 0, cx, 0, 0, fy, cy, 0, 0, 0, 1, 0});
    // A NaN focal length passes the comparisons, so isFinite() has to catch it; it covers cx and
    // cy too.
    if (width <= 0 || height <= 0 || fx <= 0.0 || fy <= 0.0 || !mProjection.isFinite()) {
        throw std::invalid_argument("a camera needs a positive size and finite, positive focal lengths");
    }
}

void ImageSensor::projectionLayerSize(int& width, int& height) const {
    width = mWidth;
    height = mHeight;
}

void ImageSensor::projectionLayerSize(int& width, int& height, double& focalLength) const {
    projectionLayerSize(width, height);
    focalLength = mProjection(1, 1);
}

math::Vector2 ImageSensor::perspectiveProjection(const math::Vector4& worldPoint) const {
    math::Vector3 pixel;
    mProjection.mult(sensorPosition() * worldPoint, pixel);
    // With fx = 500 and cx = 320, the camera point (1, 0, 2) gives 1140 / 2 = 570.
    return {pixel[0] / pixel[2], pixel[1] / pixel[2]};
}

}  // namespace velnor::input
