#pragma once

#include <exception>
#include <iostream>
#include <string>
#include <utility>

namespace velnor::core {

/// Base of the exceptions of all velnor libraries; thrown by value.
class Exception : public std::exception {
public:
    /// Stores the message and writes it to the standard error stream.
    explicit Exception(std::string message) : mMessage(std::move(message)) {
        std::cerr << "Exception Msg: " << mMessage << std::endl;
    }

    const char* what() const noexcept override { return mMessage.c_str(); }
    virtual const std::string& whatString() const { return mMessage; }

protected:
    /// Selects the constructor for derived types, which writes nothing.
    struct Silent {};
    Exception(std::string message, Silent) : mMessage(std::move(message)) {}

private:
    std::string mMessage;
};

}  // namespace velnor::core
