#pragma once

#include <cassert>
#include <cstdint>

namespace velnor::core::cvdata {

/// Base of images, visual features, poses and model shapes. Its tag says which kind an object is.
class CvData {
public:
    /// Bit 31 marks the 2-D poses, which makes their tags negative. Bit 30 marks the 3-D poses and all
    /// visual data. The low bits number the kinds.
    enum DataReprType : std::int32_t {
        FAMILY_2D = INT32_MIN,
        FAMILY_3D = 0x40000000,

        POSE_3D_RIGID = FAMILY_3D | 0x01,
        COLOUR_HIST_2D = 0x40000016,
        IMAGE = 0x40000017,
        SHAPE_APPEARANCE = 0x40000019,
        VIS_CONTOUR_SAMPLE_PTS = 0x4000001c,
        BLOBS = 0x4000001d,
        COLOR_GMM = 0x4000001f,

        POSE_2D = FAMILY_2D | 0x05,
        POSE_2D_PROJECTIVE = FAMILY_2D | 0x07,
        POSE_2D_HAND = FAMILY_2D | 0x11
    };

    explicit CvData(DataReprType type) : mDataReprType(type) {}
    CvData(const CvData& other) = default;
    virtual ~CvData() = default;

    /// Copies nothing. Both objects must be of one kind.
    virtual CvData& operator=([[maybe_unused]] const CvData& data) {
        assert(this->mDataReprType == data.mDataReprType);
        return *this;
    }

    DataReprType type() const { return mDataReprType; }

private:
    DataReprType mDataReprType;
};

}  // namespace velnor::core::cvdata
