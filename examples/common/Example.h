#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include <opencv2/core/mat.hpp>

#include <velnor/core/parser/CmdLineParser.h>

namespace velnor::examples {

/// What all examples share: the option -out, result lines, pictures and the exit code.
class Example {
public:
    Example(int argc, char** argv, const std::string& description);
    /// For an example with options of its own, which it has declared in `parser` and reads from there.
    Example(core::parser::CmdLineParser& parser, const std::string& description) {
        start(parser, description);
    }

    /// Runs `work` and reports how long it took.
    template <typename Work>
    void time(const std::string& what, Work work) const {
        const auto start = std::chrono::steady_clock::now();
        work();
        reportTime(what, std::chrono::steady_clock::now() - start);
    }

    /// Reports a recovered value beside the truth; the example fails if they differ by more than `tolerance`.
    void compare(const std::string& what, double recovered, double truth, double tolerance);
    /// Reports an error; the example fails if it is above `limit`.
    void limit(const std::string& what, double error, double limit);
    /// Reports a count; the example fails unless it equals the truth.
    void count(const std::string& what, std::size_t counted, std::size_t truth);
    /// Reports a count; the example fails if it is below `least`.
    void atLeast(const std::string& what, int counted, int least);
    /// Writes a blue-green-red or grey picture into the output folder.
    void save(const std::string& fileName, const cv::Mat& picture);

    int exitCode() const { return mFailed ? 1 : 0; }

private:
    void start(core::parser::CmdLineParser& parser, const std::string& description);
    static void reportTime(const std::string& what, std::chrono::duration<double, std::milli> elapsed);
    void report(const std::string& line, bool good);

    std::string mOutputDir;
    bool mFailed = false;
};

/// Labelled 8-bit pictures of one size, blue-green-red or grey, laid out in a grid.
cv::Mat contactSheet(const std::vector<std::pair<std::string, cv::Mat>>& pictures, int columns);

}  // namespace velnor::examples
