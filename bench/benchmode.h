#pragma once

// The benchmarks' two modes. The full mode (`make bench`) gives figures worth reading; the quick
// mode (TALVENOR_BENCH_QUICK=1, `make bench-quick`) runs every path of a benchmark once or twice
// on a small load, prints its figures all the same and fails only when a run fails, so that a
// benchmark that no longer starts is seen at once. Neither mode judges a time.

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace benchmode {

inline bool quick()
{
    const char* value = std::getenv("TALVENOR_BENCH_QUICK");
    return value && *value && std::strcmp(value, "0") != 0;
}

// --runs N when given, else the count of the mode.
inline int runs(int argc, char** argv, int full, int quickRuns)
{
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0)
            return std::max(1, std::atoi(argv[i + 1]));
    }
    return quick() ? quickRuns : full;
}

// The line under a benchmark's title that says which mode its figures come from.
inline const char* label()
{
    return quick() ? " [quick mode: a smoke run, the figures are not to be compared]" : "";
}

} // namespace benchmode
