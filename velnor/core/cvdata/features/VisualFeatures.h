#pragma once

#include <velnor/core/cvdata/CvData.h>

namespace velnor::core::cvdata {

/// Base of everything that is extracted from an image or sampled from a model.
class VisualFeatures : public CvData {
public:
    explicit VisualFeatures(DataReprType type) : CvData(type) {}
    VisualFeatures(const VisualFeatures& other) = default;

    /// Copies the flag, also between features of different kinds.
    virtual VisualFeatures& operator=(const VisualFeatures& other) {
        if (this != &other) {
            mUpToDate = other.mUpToDate;
        }
        return *this;
    }

    /// Set by whoever produces the features; cleared by the application to ask for new ones.
    bool mUpToDate = false;
};

}  // namespace velnor::core::cvdata
