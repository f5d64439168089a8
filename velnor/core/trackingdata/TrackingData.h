#pragma once

namespace velnor::core {

/// A record of a tracker at one moment. The unit of the timestamp is the application's choice.
class TrackingData {
public:
    explicit TrackingData(double timeStamp) : mTimeStamp(timeStamp) {}
    TrackingData(const TrackingData& other) = default;
    virtual ~TrackingData() = default;

    /// Copies the timestamp only.
    virtual TrackingData& operator=(const TrackingData& other) = default;
    /// A copy that the caller owns.
    virtual TrackingData* clone() const = 0;

    double getTimeStamp() const { return mTimeStamp; }
    void setTimeStamp(double t) { mTimeStamp = t; }

private:
    double mTimeStamp;
};

}  // namespace velnor::core
