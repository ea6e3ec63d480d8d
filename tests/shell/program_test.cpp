#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace kw {
namespace {

// The program with its window, under a virtual X display when there is one:
// it shows the start-up screen, waits, and ends normally when the window
// system asks it to close.
TEST(Program, OpensItsWindowAndEndsWhenClosed) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "no xvfb-run";
    }
    const std::string command =
        std::string("cd '") + KW_SOURCE_DIR +
        "/data' && xvfb-run -a -s '-screen 0 1024x768x24' "
        "sh -c 'ASAN_OPTIONS=detect_leaks=0 SDL_VIDEODRIVER=x11 \"" +
        KW_KWARTHEL_BIN + "\" -lquellar & p=$!; sleep 3; kill $p; wait $p; echo \"rc=$?\"' 2>&1";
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
