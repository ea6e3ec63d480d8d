// A step a benchmark's figures depend on: when it fails the run stops, since
// what would be timed is no longer what the benchmark says it times.
#pragma once

#include <cstdio>
#include <cstdlib>

namespace kw::bench {

inline void must(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "benchmark set-up failed: %s\n", what);
    std::abort();
}

}  // namespace kw::bench
