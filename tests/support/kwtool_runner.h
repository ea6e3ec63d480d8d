// Runs the built kwtool as a user would, for the tests of its commands: in a
// directory, with its output and errors caught in stdout.txt and stderr.txt
// there.
#pragma once

#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace kw::test {

// kwtool's exit status, or -1 when it did not exit by itself.
inline int kwtool(const std::string& dir, const std::string& args) {
    std::string command = "cd '";
    command += dir;
    command += "' && '" KW_KWTOOL_BIN "' ";
    command += args;
    command += " >'";
    command += dir;
    command += "/stdout.txt' 2>'";
    command += dir;
    command += "/stderr.txt'";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline std::string text_of(const std::vector<uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace kw::test
