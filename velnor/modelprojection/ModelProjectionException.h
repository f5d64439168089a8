#pragma once

#include <string>
#include <utility>

#include <velnor/core/Exception.h>

namespace velnor::modelprojection {

/// An error in the arguments of a projection, a rendering or a sampling. Constructing it prints nothing.
class ModelProjectionException : public core::Exception {
public:
    explicit ModelProjectionException(std::string message) : Exception(std::move(message), Silent{}) {}
};

}  // namespace velnor::modelprojection
