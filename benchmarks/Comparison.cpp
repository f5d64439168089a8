/*
 * Measures registered comparisons and prints the ratio that each one yields next to its limit.
 * Comparison objects defined at namespace scope fill a shared map before main starts; main checks
 * the requested names against that map, sets up the benchmark library and calls the measure
 * function of the chosen entries. For a pair of benchmarks, that function registers both sides,
 * runs them through a reporter that keeps their medians, and divides one median by the other. The
 * ratio lines are collected and printed last, below the medians.
 */
#include "Comparison.h"

#include <cstdio>
#include <iostream>
#include <map>
#include <set>
#include <vector>

#include <opencv2/core/utility.hpp>

namespace velnor::benchmarks {

namespace {

struct Entry {
    double limit;
    std::function<double()> measure;
};

// A function-local static is built at its first use, so Comparison objects in other source files
// can register here whatever the order of static initialisation.
std::map<std::string, Entry>& entries() {
    static std::map<std::string, Entry> registered;
    return registered;
}

/// Prints the medians and keeps them.
class MedianReporter : public benchmark::BenchmarkReporter {
public:
    bool ReportContext(const Context&) override { return true; }

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.aggregate_name == "median") {
                mMedians[run.run_name.function_name] = run.GetAdjustedRealTime();
                std::printf("%-32s %12.1f us\n", run.run_name.function_name.c_str(),
                            run.GetAdjustedRealTime());
            }
        }
    }

    // Throws std::out_of_range if no median was reported under this name.
    double median(const std::string& name) const { return mMedians.at(name); }

private:
    std::map<std::string, double> mMedians;
};

double timeRatio(const std::string& name, const Comparison::Benchmark& ours,
                 const Comparison::Benchmark& baseline) {
    const std::string baselineName = name + "/baseline";
    for (const auto& [label, body] : {std::pair(name, ours), std::pair(baselineName, baseline)}) {
        benchmark::RegisterBenchmark(label.c_str(), body)
            ->Unit(benchmark::kMicrosecond)
            ->UseRealTime()
            ->MinTime(0.1)
            ->Repetitions(15);
    }
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // RunSpecifiedBenchmarks runs whatever is registered, so without this the next comparison
    // would time this pair again.
    benchmark::ClearRegisteredBenchmarks();
    return reporter.median(name) / reporter.median(baselineName);
}

}  // namespace

Comparison::Comparison(const std::string& name, double limit, const Benchmark& ours,
                       const Benchmark& baseline)
    : Comparison(name, limit, [=] { return timeRatio(name, ours, baseline); }) {}

Comparison::Comparison(const std::string& name, double limit, const std::function<double()>& measure) {
    // A second comparison of the same name replaces the first.
    entries()[name] = {limit, measure};
}

}  // namespace velnor::benchmarks

int main(int argc, char** argv) {
    // Repeated names collapse into one; an empty set selects every comparison.
    const std::set<std::string> wanted(argv + 1, argv + argc);
    for (const std::string& name : wanted) {
        if (velnor::benchmarks::entries().count(name) == 0) {
            std::cerr << "There is no comparison named " << name << '\n';
            return 1;
        }
    }

    // The two sides of a comparison take turns, so that a change of load hits both.
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    // The library gets its own argument list, so it never sees the comparison names.
    char* options[] = {argv[0], interleave, nullptr};
    int optionCount = 2;
    benchmark::Initialize(&optionCount, options);
    cv::setNumThreads(1);
    // With no buffer, writes to std::cout fail silently; the results go through printf and still
    // appear.
    std::cout.rdbuf(nullptr);  // the libraries' progress lines

    std::string summary;
    for (const auto& [name, entry] : velnor::benchmarks::entries()) {
        if (wanted.empty() || wanted.count(name) != 0) {
            summary += cv::format("ratio %s %.3f %g\n", name.c_str(), entry.measure(), entry.limit);
        }
    }
    std::printf("\n%s", summary.c_str());
}
