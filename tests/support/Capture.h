#pragma once

#include <functional>
#include <string>

#include <gmock/gmock.h>

namespace velnor::tests {

/// What `action` writes to std::cout.
std::string outputOf(const std::function<void()>& action);
/// What `action` writes to std::cerr.
std::string errorsOf(const std::function<void()>& action);

}  // namespace velnor::tests

/// Expects `statement` to throw an `Exception` whose message matches `message`, a text or a matcher.
#define EXPECT_THROW_MESSAGE(statement, Exception, message) \
    EXPECT_THAT([&] { statement; },                         \
                ::testing::ThrowsMessage<Exception>(::testing::Matcher<std::string>(message)))

/// Expects `statement` to fail an assertion, in a child process. Without assertions it is compiled but not
/// run.
#ifdef NDEBUG
#define EXPECT_ASSERTION(statement, text) static_cast<void>([&] { statement; })
#else
#define EXPECT_ASSERTION(statement, text) EXPECT_DEATH(statement, ::testing::HasSubstr(text))
#endif
