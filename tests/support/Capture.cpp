/*
 * Runs a callback with std::cout or std::cerr redirected into a string; both entry points share
 * one helper.
 */
#include "support/Capture.h"

#include <iostream>
#include <memory>
#include <sstream>

namespace velnor::tests {

namespace {

std::string captured(std::ostream& stream, const std::function<void()>& action) {
    std::ostringstream text;
    const auto restore = [&](std::streambuf* original) { stream.rdbuf(original); };
    // The deleter puts the original buffer back even if the action throws, before text is
    // destroyed.
    const std::unique_ptr<std::streambuf, decltype(restore)> redirection(stream.rdbuf(text.rdbuf()), restore);
    action();
    return text.str();
}

}  // namespace

std::string outputOf(const std::function<void()>& action) {
    return captured(std::cout, action);
}

std::string errorsOf(const std::function<void()>& action) {
    return captured(std::cerr, action);
}

}  // namespace velnor::tests
