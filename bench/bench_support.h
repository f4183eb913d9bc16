#pragma once
// What the benchmark programs share: running the registered Google Benchmarks while keeping each
// run's time, and printing the figures bench.sh collects into its table.
//
//   auto times = fizzbench::RunBenchmarks(argc, argv);          // name -> CPU seconds per iteration
//   fizzbench::Metric("physics overhead (300 pieces)", "1.31x", "<= 1.5x", ratio <= 1.5);
//
// A metric line reads "METRIC|<name>|<value>|<goal>|<yes/no>" on stdout.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace fizzbench {

/// CPU seconds per iteration of every benchmark run, by the name Google Benchmark prints. CPU time
/// rather than wall time: everything runs on one thread, and a busy machine then skews the figures
/// far less.
using Times = std::map<std::string, double>;

class KeepingReporter : public benchmark::ConsoleReporter {
  public:
    // Colours only on a terminal: bench.sh reads the output from a file.
    explicit KeepingReporter(Times& times)
        : ConsoleReporter(::isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular), times_(times) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.error_occurred || r.iterations <= 0) continue;
            if (r.run_type == Run::RT_Iteration)
                times_[r.benchmark_name()] = r.cpu_accumulated_time / double(r.iterations);
            else if (r.aggregate_name == "median")  // repeated runs: the median, under the plain name
                times_[r.run_name.str()] = r.GetAdjustedCPUTime() * TimeUnitSeconds(r.time_unit);
        }
        ConsoleReporter::ReportRuns(runs);
    }

  private:
    static double TimeUnitSeconds(benchmark::TimeUnit u) {
        switch (u) {
            case benchmark::kNanosecond:
                return 1e-9;
            case benchmark::kMicrosecond:
                return 1e-6;
            case benchmark::kMillisecond:
                return 1e-3;
            case benchmark::kSecond:
                break;
        }
        return 1;
    }
    Times& times_;
};

/// Runs the benchmarks selected by the command line (--benchmark_filter ...) and returns their times.
inline Times RunBenchmarks(int argc, char** argv) {
    Times times;
    benchmark::Initialize(&argc, argv);
    KeepingReporter reporter(times);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return times;
}

/// One row of bench.sh's table.
inline void Metric(const std::string& name, const std::string& value, const std::string& goal, bool met) {
    std::printf("METRIC|%s|%s|%s|%s\n", name.c_str(), value.c_str(), goal.c_str(), met ? "yes" : "no");
    std::fflush(stdout);
}

/// A figure with no goal of its own (context for another row).
inline void Figure(const std::string& name, const std::string& value) {
    std::printf("METRIC|%s|%s|-|-\n", name.c_str(), value.c_str());
    std::fflush(stdout);
}

/// Resident memory now and at its peak, in MiB, from /proc/self/status (0 where unreadable).
struct Memory {
    double rssMb = 0, peakMb = 0;
};
inline Memory ReadMemory() {
    Memory m;
    std::ifstream in("/proc/self/status");
    std::string key;
    while (in >> key) {
        double kb = 0;
        if (key == "VmRSS:" && in >> kb)
            m.rssMb = kb / 1024.0;
        else if (key == "VmHWM:" && in >> kb)
            m.peakMb = kb / 1024.0;
        std::getline(in, key);
    }
    return m;
}

inline std::string Fixed(double v, int digits, const char* unit = "") {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f%s", digits, v, unit);
    return buf;
}

}  // namespace fizzbench
