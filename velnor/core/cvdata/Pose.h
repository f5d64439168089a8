#pragma once

#include <memory>
#include <vector>

#include <velnor/core/cvdata/CvData.h>
#include <velnor/math/Transform.h>

namespace velnor::core::cvdata {

/// A parameterisation of where the parts of a model are.
///
/// A pose has *data*, its parameters, and an *increment*, a small motion with one value per degree of freedom
/// that update() folds into the data. Derivatives are by the increment. The part transforms and their
/// derivatives follow the data lazily; the flags say what is stale.
///
/// 3-D poses place the parts in the world. 2-D poses place them in the image, in pixels from the principal
/// point. The pose classes themselves are in velnor/platform/corebase/.
class Pose : public CvData {
public:
    enum UpdateFlag { DATA_STALE = 0, TRANSFORMS_STALE = 1, UP_TO_DATE = 2 };
    enum UpdateIncFlag { INC_STALE = 0, INC_PENDING = 1, INC_APPLIED = 3 };

    Pose& operator=(const Pose&) = delete;

    /// A copy that the caller owns. It has no projection cache.
    virtual Pose* clone() const = 0;
    /// Takes dimension() parameters, and drops a pending increment.
    virtual void setData(const math::Vector& data) = 0;
    /// Takes an increment of dof() values, which the next update() applies.
    virtual void setIncData(const math::Vector& increment) = 0;
    /// Goes to the neutral pose.
    virtual void reset() = 0;
    /// Drops a pending increment.
    virtual void resetInc() = 0;
    virtual void getTransform(math::Transform& worldFromPart, int part) = 0;
    /// Applies a pending increment and brings the part transforms up to date.
    virtual void update() = 0;

    /// Sets the pose, as seen from the camera, from point correspondences in closed form.
    ///
    /// @param P3      3 x N model points, each in the frame of its part
    /// @param P2      2 x N image points, in pixels
    /// @param K       3 x 3 camera intrinsics
    /// @param labels  the part of each point, or null for part 0
    /// @return 0, or -1 with the pose unchanged if the points are too few, degenerate or not finite
    virtual int initFromPoints(const math::Matrix& P3, const math::Matrix& P2, const math::SquareMatrix& K,
                               const math::Vector* labels) = 0;

    /// As initFromPoints(), with line correspondences as well.
    ///
    /// @param P3, P2, K, labels  see initFromPoints()
    /// @param L3          3 x 2M: columns 2k and 2k + 1 are the ends of model segment k
    /// @param L2          3 x M image lines (a, b, c), with a x + b y + c = 0 in pixels
    /// @param lineLabels  the part of each segment, or null for part 0
    virtual int initFromPointsAndLines(const math::Matrix& P3, const math::Matrix& P2, const math::Matrix& L3,
                                       const math::Matrix& L2, const math::SquareMatrix& K,
                                       const math::Vector* labels, const math::Vector* lineLabels) = 0;

    /// @name Making one member current
    /// @{
    virtual void refreshTransforms() = 0;
    virtual void refreshData() = 0;
    virtual void refreshIncData() = 0;
    virtual void refreshDerivatives() = 0;
    /// @}

    /// Takes the values of a pose of the same class, and keeps its own projection cache.
    virtual void assign(const Pose& other) = 0;
    /// Takes values that were written directly into mData into effect.
    virtual void applyData() = 0;

    /// @name Single parameters
    /// A class that has no such parameter throws core::Exception. The scale is 1.01 to the power of the
    /// exponent, and a positive rotation is clockwise on the screen.
    /// @{
    virtual void setPositionX(double x) = 0;
    virtual void setPositionY(double y) = 0;
    virtual void setScaleExponentX(double exponent) = 0;
    virtual void setScaleExponentY(double exponent) = 0;
    virtual void setRotation(double angleDeg) = 0;
    /// @}

    /// Expresses a 3-D pose in another frame, given as a rigid transform.
    virtual void changeFrame(const math::Transform& newFromOld) = 0;

    int dimension() const { return static_cast<int>(mData.dimension()); }
    int dof() const { return static_cast<int>(mIncData.dimension()); }
    bool is2d() const { return type() < 0; }
    bool is3d() const { return !is2d() && (type() & FAMILY_3D) != 0; }
    UpdateFlag getUpdateFlag() const { return mUpdateFlag; }
    UpdateIncFlag getUpdateIncFlag() const { return mUpdateIncFlag; }

    void getData(math::Vector& data) {
        assert(data.dimension() == mData.dimension() && "ERROR: getData - vector sizes does not match!");
        if (mUpdateFlag == DATA_STALE) {
            refreshData();
        }
        data = mData;
    }

    void getIncData(math::Vector& increment) {
        assert(increment.dimension() == mIncData.dimension() &&
               "ERROR: getIncData - vector sizes does not match!");
        if (mUpdateIncFlag == INC_STALE) {
            refreshIncData();
        }
        increment = mIncData;
    }

    math::Vector mData;
    math::Vector mIncData;
    int mNumParts;
    std::vector<math::Transform> mPartTransforms;                ///< [part]: part to world
    std::vector<std::vector<math::Transform>> mPartDerivatives;  ///< [part][degree of freedom]
    bool mDerivativesStale = true;

    /// @name Projection cache
    /// Owned by the pose and written by modelprojection::Warp alone. Matrices are stored column by column.
    /// @{
    bool mRebuildCamData = true;  ///< set it after the list of cameras or their intrinsics have changed
    /// [camera]: the 3x4 projection matrix
    std::unique_ptr<std::vector<std::vector<double>>> mCamK;
    /// [camera][part]: the 4x4 camera-from-part transform
    std::unique_ptr<std::vector<std::vector<std::vector<double>>>> mCamT;
    /// [camera][part][element][degree of freedom]: derivatives of the 3x4 pixel-from-part matrix
    std::unique_ptr<std::vector<std::vector<std::vector<std::vector<double>>>>> mCamJ;
    std::vector<bool> mCamJStale;  ///< [camera]
    /// @}

protected:
    Pose(DataReprType type, int dimension, int dof, int numParts)
        : CvData(type),
          mData(dimension),
          mIncData(dof),
          mNumParts(numParts),
          mPartTransforms(numParts),
          mPartDerivatives(numParts, std::vector<math::Transform>(dof)) {}

    /// Copies everything but the projection cache.
    Pose(const Pose& other)
        : CvData(other),
          mData(other.mData),
          mIncData(other.mIncData),
          mNumParts(other.mNumParts),
          mPartTransforms(other.mPartTransforms),
          mPartDerivatives(other.mPartDerivatives),
          mDerivativesStale(other.mDerivativesStale),
          mUpdateFlag(other.mUpdateFlag),
          mUpdateIncFlag(other.mUpdateIncFlag) {}

    UpdateFlag mUpdateFlag = TRANSFORMS_STALE;
    UpdateIncFlag mUpdateIncFlag = INC_APPLIED;
};

}  // namespace velnor::core::cvdata
