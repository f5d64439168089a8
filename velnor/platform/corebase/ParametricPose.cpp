/*
 * Keeps a pose's parameters, a pending increment and the transforms derived from them. Changing a
 * parameter marks the transforms stale, and they are computed when next asked for through the
 * virtual methods of the concrete pose. An increment takes effect in two steps: setIncData()
 * stores it and update() adds it.
 */
#include <cmath>

#include <velnor/core/Exception.h>
#include <velnor/platform/corebase/ParametricPose.h>

namespace velnor::core::cvdata {

namespace {

[[noreturn]] void unsupported(const std::string& operation) {
    throw Exception("ERROR: This pose class does not support " + operation + "!");
}

}  // namespace

// Drops any pending increment, which belonged to the old parameters.
void ParametricPose::setData(const math::Vector& data) {
    mData = data;
    resetInc();
    applyData();
}

void ParametricPose::setIncData(const math::Vector& increment) {
    mIncData = increment;
    mUpdateIncFlag = INC_PENDING;
}

void ParametricPose::reset() {
    mData.fill(0.0);
    resetInc();
    applyData();
}

void ParametricPose::resetInc() {
    mIncData.fill(0.0);
    mUpdateIncFlag = INC_APPLIED;
}

void ParametricPose::getTransform(math::Transform& worldFromPart, int part) {
    refreshTransforms();
    worldFromPart = mPartTransforms[part];
}

void ParametricPose::update() {
    // Clearing the increment after adding it keeps a second update() from adding it again.
    if (mUpdateIncFlag == INC_PENDING) {
        applyIncrement();
        resetInc();
        applyData();
    }
    refreshTransforms();
}

// The default ignores the lines and their labels and fits the points alone; HandPose2d overrides
// it.
int ParametricPose::initFromPointsAndLines(const math::Matrix& P3, const math::Matrix& P2,
                                           const math::Matrix&, const math::Matrix&,
                                           const math::SquareMatrix& K, const math::Vector* labels,
                                           const math::Vector*) {
    return initFromPoints(P3, P2, K, labels);
}

void ParametricPose::refreshTransforms() {
    if (mUpdateFlag == TRANSFORMS_STALE) {
        computeTransforms();
        mUpdateFlag = UP_TO_DATE;
    }
}

void ParametricPose::refreshDerivatives() {
    // computeDerivatives() may read the transforms, so they come first. It may also write just the
    // elements that are not zero, because everything is cleared before it runs.
    refreshTransforms();
    for (std::vector<math::Transform>& ofPart : mPartDerivatives) {
        for (math::Transform& derivative : ofPart) {
            derivative.fill(0.0);
        }
    }
    computeDerivatives();
    mDerivativesStale = false;
}

// A pending increment is copied with its flag and stays pending. The transforms are not copied but
// marked stale, so a subclass can still copy what they depend on afterwards.
void ParametricPose::assign(const Pose& other) {
    CvData::operator=(other);
    mData = other.mData;
    mIncData = other.mIncData;
    mUpdateIncFlag = other.getUpdateIncFlag();
    applyData();
}

void ParametricPose::applyData() {
    mUpdateFlag = TRANSFORMS_STALE;
    mDerivativesStale = true;
}

// This setter and those down to changeFrame() throw unless a pose overrides them. HandPose2d does
// so for the position and the rotation.
void ParametricPose::setPositionX(double) {
    unsupported("setPositionX");
}

void ParametricPose::setPositionY(double) {
    unsupported("setPositionY");
}

void ParametricPose::setScaleExponentX(double) {
    unsupported("setScaleExponentX");
}

void ParametricPose::setScaleExponentY(double) {
    unsupported("setScaleExponentY");
}

void ParametricPose::setRotation(double) {
    unsupported("setRotation");
}

void ParametricPose::changeFrame(const math::Transform&) {
    unsupported("changeFrame");
}

double ParametricPose::scaleOf(double exponent) {
    return std::pow(kScaleBase, exponent);
}

// The inverse of scaleOf() for positive scales. Zero gives minus infinity and a negative scale
// NaN, so callers need to check the result.
double ParametricPose::exponentOf(double scale) {
    return std::log(scale) / std::log(kScaleBase);
}

void ParametricPose::applyIncrement() {
    mData.add(mIncData, mData);
}

// Unlike setData(), this keeps a pending increment, which the next update() adds to the new value.
void ParametricPose::setElement(int index, double value) {
    mData[index] = value;
    applyData();
}

}  // namespace velnor::core::cvdata
