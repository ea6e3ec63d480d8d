// kwtool run --trace: one line per robot command as it runs, for a world
// maker's debugging: the cycle (from 1), the slot (200 for the global robot),
// the robot's name, the program position and the command as the disassembler
// prints it, separated by tabs. After the limit it writes "trace cut at N
// lines" and stops.
#pragma once

#include <cstdio>
#include <string>

namespace kw {
struct Context;
struct EngineHooks;
}  // namespace kw

namespace kw::tool {

class RunTrace {
public:
    RunTrace() = default;
    RunTrace(const RunTrace&) = delete;
    RunTrace& operator=(const RunTrace&) = delete;
    ~RunTrace();

    // Opens the file; false when it cannot be written.
    bool open(const char* path, long limit);
    // Installs the tracing hook; cycle is the number of the cycle running.
    void install(EngineHooks& hooks, const long& cycle);
    // Closes the file; false when a write failed.
    bool close();

private:
    void line(Context& ctx, int slot, int position);

    std::FILE* file_ = nullptr;
    long limit_ = 0;
    long lines_ = 0;
    bool cut_ = false;
    const long* cycle_ = nullptr;
    std::string text_;
};

}  // namespace kw::tool
