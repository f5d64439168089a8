#pragma once

#include <string>
#include <utility>

#include <velnor/core/Exception.h>

namespace velnor::detector {

/// An error in the set-up or the arguments of a detector. Constructing it prints nothing.
class DetectorException : public core::Exception {
public:
    explicit DetectorException(std::string message) : Exception(std::move(message), Silent{}) {}
};

}  // namespace velnor::detector
