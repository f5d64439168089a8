#pragma once

#include <velnor/core/cvdata/CvData.h>

namespace velnor::core::cvdata {

/// Data with a timestamp, in a unit of the application's choice. Copies do not carry the timestamp over.
class TimedData : public CvData {
public:
    explicit TimedData(DataReprType type) : CvData(type) {}
    TimedData(const TimedData& other) : CvData(other) {}
    TimedData& operator=(const TimedData& other) {
        CvData::operator=(other);
        return *this;
    }

    long getTimeStamp() const { return mTimeStamp; }
    void setTimeStamp(long t) { mTimeStamp = t; }

private:
    long mTimeStamp = 0;
};

}  // namespace velnor::core::cvdata
