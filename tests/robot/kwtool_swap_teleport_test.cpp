// SWAP WORLD and TELEPORT PLAYER played headless through kwtool run: the
// player lands on the right board of the right world, and the robots there
// hear JUSTLOADED and JUSTENTERED.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "game/board_entry.h"
#include "game/game_cycle.h"
#include "robot/program_text.h"
#include "services/error_box.h"
#include "tests/support/kwtool_runner.h"
#include "tests/world/world_file_fixture.h"
#include "ui/headless_driver.h"
#include "world/board_store.h"
#include "world/counter_table.h"

namespace kw::test {
namespace {

std::vector<uint8_t> program(const char* text) {
    TextAssembly a = text_to_program(text);
    EXPECT_TRUE(a.rejected.empty()) << text;
    return a.program;
}

void shape(FileSide& s, int px, int py) {
    Board& b = s.board();
    b.header.board_width = 30;
    b.header.board_height = 10;
    // A cleared board has its player at (0, 0).
    for (uint8_t& id : b.level_id) {
        if (id == PLAYER) id = SPACE;
    }
    b.level_id[static_cast<size_t>(px + py * b.header.array_width)] = PLAYER;
}

void set_global(FileSide& s, const char* text) {
    RobotRecord& g = s.board().robots[GLOBAL_ROBOT];
    g.used = 1;
    s.set_program(GLOBAL_ROBOT, program(text));
    g.program_position = 1;
}

const char* GREETER = "end\n: \"justentered\"\ninc \"entered\" by 1\nend";
const char* LOADED = "end\n: \"justloaded\"\ninc \"loaded\" by 1\nend";

struct SwapAndTeleport : ::testing::Test {
    FileSide s;

    // The world a robot swaps to: board 0, and board 2 where it starts, with
    // the player at (7, 7) and a robot that counts its arrivals.
    void write_target_world(const char* name, uint8_t protection = 0) {
        FileSide b;
        std::strcpy(b.world().board_names[0], "B zero");
        shape(b, 1, 1);
        set_global(b, LOADED);
        b.t.store.store_current();
        b.t.store.new_board(2, false);
        std::strcpy(b.world().board_names[2], "B first");
        shape(b, 7, 7);
        b.put_robot(1, 3, 3, "greeter", program(GREETER));
        b.t.store.store_current();
        b.world().header.first_board = 2;
        if (protection) b.set_password(protection, "secret");
        ASSERT_EQ(b.save(s.path(name)), 0);
    }

    // A world whose board 0 holds one robot running `text`, and board 1
    // ("Landing") a greeter.
    void write_start_world(const char* name, const char* text) {
        shape(s, 9, 9);
        std::strcpy(s.world().board_names[0], "Start");
        s.put_robot(1, 2, 2, "mover", program(text));
        s.t.store.store_current();
        s.t.store.new_board(1, false);
        std::strcpy(s.world().board_names[1], "Landing");
        shape(s, 0, 0);
        s.put_robot(1, 5, 5, "greeter", program(GREETER));
        s.t.store.store_current();
        ASSERT_EQ(s.save(name), 0);
    }

    // A counter by name from the state's table (-1 when it has none).
    static int counter(const nlohmann::json& j, const std::string& name) {
        for (const nlohmann::json& pair : j["all_counters"]) {
            if (pair[0] == name) return pair[1];
        }
        return -1;
    }

    nlohmann::json run(const std::string& args) {
        EXPECT_EQ(kwtool(s.t.dir.path, args + " --state out.json"), 0)
            << text_of(s.read("stderr.txt"));
        return nlohmann::json::parse(text_of(s.read("out.json")));
    }
};

TEST_F(SwapAndTeleport, SwapWorldLandsOnTheNewWorldsFirstBoard) {
    write_target_world("OTHER.KWT");
    write_start_world("START.KWT", "wait 1\nswap to world \"OTHER.KWT\"\nset \"never\" to 1");
    const nlohmann::json j = run("run START.KWT --cycles 4");
    EXPECT_EQ(j["board"], 2);
    EXPECT_EQ(j["board_name"], "B first");
    EXPECT_EQ(j["player"]["x"], 7);
    EXPECT_EQ(j["player"]["y"], 7);
    EXPECT_EQ(counter(j, "loaded"), 1);
    EXPECT_EQ(counter(j, "entered"), 1);
    EXPECT_EQ(counter(j, "never"), -1);
}

TEST_F(SwapAndTeleport, SwapToANoPlayWorldAsksItsPassword) {
    write_target_world("LOCKED.KWT", 3);
    write_start_world("START.KWT", "wait 1\nswap to world \"LOCKED.KWT\"");
    const nlohmann::json j = run("run START.KWT --cycles 4 --password secret");
    EXPECT_EQ(j["board_name"], "B first");
    EXPECT_EQ(counter(j, "loaded"), 1);
}

TEST_F(SwapAndTeleport, TeleportLandsOnTheNamedBoard) {
    write_start_world("START.KWT", "wait 1\nteleport player to \"LANDING\" at 4 3\nend");
    const nlohmann::json j = run("run START.KWT --cycles 4");
    EXPECT_EQ(j["board"], 1);
    EXPECT_EQ(j["board_name"], "Landing");
    EXPECT_EQ(j["player"]["x"], 4);
    EXPECT_EQ(j["player"]["y"], 3);
    EXPECT_EQ(counter(j, "entered"), 1);
}

// --- a swap that fails, run in the test's own owners ---------------------------

struct FailedSwap : SwapAndTeleport {
    // The start world in memory with board 0 current, its global robot
    // counting JUSTLOADED, and its robot swapping to `file`.
    void start(const std::string& file) {
        std::string text = "swap to world \"";
        text += file;
        text += "\"\nend";
        write_start_world("START.KWT", text.c_str());
        s.world().file_name = "START.KWT";
        ASSERT_TRUE(make_board_current(s.ctx(), 0));
        set_global(s, LOADED);
        s.t.reporter.clear();
    }
    void cycle() {
        bool first_frame = false;
        run_cycle(s.ctx(), true, first_frame);
    }
    int swap_reports() const {
        int n = 0;
        for (const RecordingReporter::Report& r : s.t.reporter.reports()) {
            if (r.message != "Error swapping to next world") continue;
            EXPECT_EQ(r.kind, BOX_ERROR);
            EXPECT_EQ(r.options, OPT_FAIL | OPT_RETRY | OPT_EXIT | OPT_HELP);
            EXPECT_EQ(r.code, 0x2C01);
            ++n;
        }
        return n;
    }
    // The world in memory is still the start world, whole, with its first
    // board current.
    void expect_start_world() {
        World& w = s.world();
        EXPECT_STREQ(w.board_names[1], "Landing");
        EXPECT_EQ(w.current_board, 0);
        EXPECT_EQ(w.file_name, "START.KWT");
        EXPECT_EQ(w.board.robots[1].used, 1);
        EXPECT_EQ(s.t.store.entry(1).kind != STORE_ABSENT, true);
        // JUSTLOADED all the same: the global robot answers it in its next
        // turn (and the robot swaps, and fails, again).
        cycle();
        EXPECT_EQ(counter_table_read(w, "loaded"), 1);
    }
};

TEST_F(FailedSwap, RetryTriesAgainAndFailGoesOnWithTheWorldInMemory) {
    start("MISSING.KWT");
    // Each failed load reports itself first (OK), then the swap asks.
    for (uint8_t answer : {OPT_OK, OPT_RETRY, OPT_OK, OPT_RETRY, OPT_OK, OPT_FAIL}) {
        s.t.reporter.answer_next(answer);
    }
    cycle();
    EXPECT_EQ(swap_reports(), 3);
    expect_start_world();
}

TEST_F(FailedSwap, ABrokenFileLeavesTheWorldWhole) {
    s.write("BROKEN.KWT", std::vector<uint8_t>(300, 0x41));
    start("BROKEN.KWT");
    cycle();
    EXPECT_EQ(swap_reports(), 1);
    expect_start_world();
}

TEST_F(FailedSwap, AWrongPasswordIsAFailedSwap) {
    write_target_world("LOCKED.KWT", 3);
    start("LOCKED.KWT");
    ScriptedPasswordPrompt prompt;
    prompt.type("wrong");
    s.ctx().password = &prompt;
    cycle();
    EXPECT_GE(prompt.times_asked(), 1);
    EXPECT_GE(swap_reports(), 1);
    EXPECT_STREQ(s.world().board_names[1], "Landing");
    s.ctx().password = nullptr;
}

TEST_F(FailedSwap, ExitEndsTheProgram) {
    start("MISSING.KWT");
    s.t.reporter.answer_next(OPT_OK);    // the load's own report
    s.t.reporter.answer_next(OPT_EXIT);  // the swap's box
    EXPECT_THROW(cycle(), FatalExit);
    ASSERT_FALSE(s.t.reporter.reports().empty());
    EXPECT_EQ(s.t.reporter.reports().back().message, "Error swapping to next world");
}

TEST_F(FailedSwap, ANameWithADirectoryIsRefused) {
    write_target_world("OTHER.KWT");
    for (const char* name : {"./OTHER.KWT", "/etc/passwd", "C:OTHER.KWT", "..\\OTHER.KWT"}) {
        SCOPED_TRACE(name);
        start(name);
        cycle();
        EXPECT_EQ(swap_reports(), 1);
        EXPECT_STREQ(s.world().board_names[1], "Landing");
    }
}

// With a toolkit the password is asked in its window.
TEST_F(FailedSwap, TheToolkitAsksANoPlayWorldsPassword) {
    write_target_world("LOCKED.KWT", 3);
    start("LOCKED.KWT");
    ToolkitDriver d;
    const DriverRun r = d.run("nomouse\ntype \"SeCrEt\\r\"", [&](Toolkit& tk) {
        s.ctx().toolkit = &tk;
        cycle();
        s.ctx().toolkit = nullptr;
    });
    EXPECT_EQ(r.end, RunEnd::RETURNED);
    EXPECT_EQ(swap_reports(), 0);
    EXPECT_EQ(s.world().current_board, 2);
    EXPECT_STREQ(s.world().board_names[2], "B first");
    EXPECT_EQ(s.world().file_name, "LOCKED.KWT");
}

}  // namespace
}  // namespace kw::test
