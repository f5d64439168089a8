#pragma once

#include <velnor/math/Transform.h>

namespace velnor::input {

/// A sensor with a place in the world; at first at the origin, with the world's axes.
class AbstractSensor {
public:
    virtual ~AbstractSensor() = default;

    /// The rigid transform from world to sensor coordinates.
    const math::Transform& sensorPosition() const { return mSensorFromWorld; }
    /// Poses see the change at their next Warp::warpUpdate().
    void setSensorPosition(const math::Transform& sensorFromWorld) { mSensorFromWorld = sensorFromWorld; }

private:
    math::Transform mSensorFromWorld;
};

}  // namespace velnor::input
