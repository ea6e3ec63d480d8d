#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace kw {
namespace {

// The program with its window, under a virtual X display when there is one:
// it shows the start-up screen, waits, and ends normally when the window
// system asks it to close. The close comes once the program has said what this
// build lacks (by then its window is open and it is running), not after a fixed
// time, so that a slow or busy machine cannot make it come too early; a program
// that never gets there is given up on after two minutes.
TEST(Program, OpensItsWindowAndEndsWhenClosed) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "no xvfb-run";
    }
    const std::string command =
        std::string("cd '") + KW_SOURCE_DIR +
        "/data' && xvfb-run -a -s '-screen 0 1024x768x24' sh -c '"
        "log=$(mktemp); ASAN_OPTIONS=detect_leaks=0 SDL_VIDEODRIVER=x11 \"" +
        KW_KWARTHEL_BIN +
        "\" -lquellar >\"$log\" 2>&1 & p=$!; i=0; "
        "while [ $i -lt 1200 ] && kill -0 $p 2>/dev/null && "
        "! grep -q \"not present in this build\" \"$log\"; do sleep 0.1; i=$((i+1)); done; "
        "kill $p; wait $p; echo \"rc=$?\"; cat \"$log\"; rm -f \"$log\"' 2>&1";
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    ASSERT_NE(p, nullptr);
    char buf[512];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
    EXPECT_NE(out.find("rc=0"), std::string::npos) << out;
    EXPECT_NE(out.find("kwarthel: not present in this build:"), std::string::npos) << out;
    EXPECT_EQ(out.find("ERROR"), std::string::npos) << out;
    EXPECT_EQ(out.find("runtime error"), std::string::npos) << out;
}

}  // namespace
}  // namespace kw
