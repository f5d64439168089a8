#pragma once

#include <functional>
#include <string>

#include <benchmark/benchmark.h>

namespace velnor::benchmarks {

/// One `ratio` line of scripts/bench. Define it at namespace scope to register it.
struct Comparison {
    using Benchmark = std::function<void(benchmark::State&)>;

    /// The median wall time of `ours` over that of `baseline`; lower is better and `limit` is the target.
    Comparison(const std::string& name, double limit, const Benchmark& ours, const Benchmark& baseline);
    /// A ratio that `measure` finds by its own means.
    Comparison(const std::string& name, double limit, const std::function<double()>& measure);
};

}  // namespace velnor::benchmarks
