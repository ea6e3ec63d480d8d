#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace kw {
namespace {

// The program with its window, under a virtual X display when there is one:
// it shows the start-up screen, waits, and ends normally when the window
// system asks it to close. The close comes once its window is there (and two
// seconds more), not after a fixed time, so that a slow or busy machine cannot
// make it come too early; a program that never opens one is given up on after
// two minutes.
TEST(Program, OpensItsWindowAndEndsWhenClosed) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1 && command -v xdotool >/dev/null 2>&1") !=
        0) {
        GTEST_SKIP() << "no xvfb-run or xdotool";
    }
    const std::string command =
        std::string("cd '") + KW_SOURCE_DIR +
        "/data' && xvfb-run -a -s '-screen 0 1024x768x24' sh -c '"
        "log=$(mktemp); ASAN_OPTIONS=detect_leaks=0 SDL_VIDEODRIVER=x11 \"" +
        KW_KWARTHEL_BIN +
        "\" -lquellar >\"$log\" 2>&1 & p=$!; i=0; "
        "timeout 120 xdotool search --sync --name . >/dev/null; sleep 2; "
        "kill $p; wait $p; echo \"rc=$?\"; cat \"$log\"; rm -f \"$log\"' 2>&1";
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    ASSERT_NE(p, nullptr);
    char buf[512];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
    EXPECT_NE(out.find("rc=0"), std::string::npos) << out;
    EXPECT_EQ(out.find("ERROR"), std::string::npos) << out;
    EXPECT_EQ(out.find("runtime error"), std::string::npos) << out;
}

// The program installed in a scratch folder (its data files in
// share/kwarthel beside bin/), played under a virtual X display with real key
// presses: the first run's menus, the title, a few seconds of the default
// world, the game menu, quitting the game and then the program. It ends with
// exit code 0 and leaves its configuration in the program directory.
TEST(Program, PlaysTheDefaultWorldAndQuits) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1 && command -v xdotool >/dev/null 2>&1") !=
        0) {
        GTEST_SKIP() << "no xvfb-run or xdotool";
    }
    char root_template[] = "/tmp/kw_play_XXXXXX";
    ASSERT_NE(mkdtemp(root_template), nullptr);
    const std::string root = root_template;
    std::string setup = "mkdir -p '" + root + "/bin' '" + root + "/share/kwarthel' '" + root +
                        "/cwd' && cp '" KW_KWARTHEL_BIN "' '" + root + "/bin/' && cp '" +
                        KW_SOURCE_DIR + "/data/QUELLAR.KWT' '" + root +
                        "/share/kwarthel/' && cp \"$(dirname '" KW_KWARTHEL_BIN
                        "')/data/kwt_help.fil\" \"$(dirname '" KW_KWARTHEL_BIN
                        "')/data/KWTBLANK.FIL\" '" +
                        root + "/share/kwarthel/'";
    ASSERT_EQ(std::system(setup.c_str()), 0);
    // Each key waits for the program to be ready for it: the window first,
    // then time enough for the fades.
    const std::string script = root + "/play.sh";
    {
        std::FILE* f = std::fopen(script.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs(
            "cd \"$1/cwd\"\n"
            "ASAN_OPTIONS=detect_leaks=0 SDL_VIDEODRIVER=x11 \"$1/bin/kwarthel\" >\"$1/log\" 2>&1 "
            "&\n"
            "p=$!\n"
            "W=$(timeout 120 xdotool search --sync --name . | head -1)\n"
            "xdotool windowactivate --sync $W 2>/dev/null; sleep 1\n"
            "for k in a 1; do xdotool key $k; sleep 0.5; done; sleep 2\n"
            "xdotool key Escape; sleep 2\n"
            "xdotool key p; sleep 2.5\n"
            "xdotool keydown Right; sleep 0.5; xdotool keyup Right; sleep 0.5\n"
            "xdotool key Return; sleep 0.7; xdotool key Escape; sleep 0.5\n"
            "xdotool key Escape; sleep 0.5; xdotool key Return; sleep 2.5\n"
            "xdotool key Escape; sleep 0.5; xdotool key Return\n"
            "i=0; while [ $i -lt 300 ] && kill -0 $p 2>/dev/null; do sleep 0.1; i=$((i+1)); done\n"
            "kill $p 2>/dev/null; wait $p; echo \"rc=$?\"; cat \"$1/log\"\n",
            f);
        std::fclose(f);
    }
    const std::string command =
        "xvfb-run -a -s '-screen 0 1024x768x24' sh '" + script + "' '" + root + "' 2>&1";
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    ASSERT_NE(p, nullptr);
    char buf[512];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
    EXPECT_NE(out.find("rc=0"), std::string::npos) << out;
    EXPECT_EQ(out.find("runtime error"), std::string::npos) << out;
    // The first run's answers are in the file: no device, speaker on.
    std::FILE* cfg = std::fopen((root + "/share/kwarthel/kwarthel.cfg").c_str(), "rb");
    ASSERT_NE(cfg, nullptr) << out;
    unsigned char bytes[16] = {};
    EXPECT_EQ(std::fread(bytes, 1, sizeof bytes, cfg), 15u);
    std::fclose(cfg);
    EXPECT_EQ(bytes[0], 126);
    EXPECT_EQ(bytes[1], 0);
    EXPECT_EQ(bytes[4], 1);
    EXPECT_EQ(std::system(("rm -rf '" + root + "'").c_str()), 0);
}

}  // namespace
}  // namespace kw
