// Saving and restoring games from the play loop: the rules that refuse a
// save, the save dialog's name, an existing file, a full or read-only disk,
// the round trip through quick save and quick load and through the chooser,
// and what a broken saved game gets.
#include "game/saved_games.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "game/game_start.h"
#include "game/play_loop.h"
#include "game/play_support.h"
#include "tests/game/play_fixture.h"
#include "world/board_store.h"
#include "world/world_file.h"

namespace kw {
namespace {

using test::PlayRun;
using test::PlayWorld;

// A file that cannot be opened reads as an empty vector, because the stream buffer is at its end
// from the start. A comparison with earlier contents therefore also fails when the file is gone.
// The `{}` is the end-of-stream iterator.
std::vector<uint8_t> file_bytes(const PlayWorld& p, const std::string& name) {
    std::ifstream in(p.t.dir.path + "/" + name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// This writes straight into the world's directory with a standard stream, not through
// `p.t.platform.files`, so an old file of that name is replaced whatever faults a test sets up
// there. The stream closes on return, so the bytes are on disk before the game looks for them.
void write_bytes(const PlayWorld& p, const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream out(p.t.dir.path + "/" + name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// The text must match whole, not in part, but other reports may stand beside it and their order
// does not matter.
bool reported(const PlayWorld& p, std::string_view message) {
    for (const auto& r : p.t.reporter.reports())
        if (r.message == message) return true;
    return false;
}

TEST(SavedGames, SavingIsRefusedByTheRules) {
    struct Case {
        const char* name;
        // The cases show the values: 0 lets the player save anywhere, 1 nowhere on this board, 2
        // only while standing on a sensor.
        uint8_t save_mode;
        bool on_sensor;
        // Level 1 still allows saving. Level 2 is a test started from the editor and refuses it.
        uint8_t debug_level;
        bool game_over;
        bool saved;
    } cases[] = {
        {"anywhere", 0, false, 0, false, true},
        {"debugging", 0, false, 1, false, true},
        {"a test from the editor", 0, false, 2, false, false},
        {"never on this board", 1, false, 0, false, false},
        {"only on a sensor: off it", 2, false, 0, false, false},
        {"only on a sensor: on it", 2, true, 0, false, true},
        {"after the game ended", 0, false, 0, true, false},
    };
    // Both ways to save must obey the same rules, so the seven cases run once through the F3
    // dialog and once through the F9 quick save.
    for (const char* keys : {"press F3\nwait 5\npress ENTER\npress ENTER", "press F9"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(keys) + ": " + c.name);
            PlayWorld p;
            p.world.board.header.save_mode = c.save_mode;
            // The player starts at (5, 5), so a sensor under that cell is one he stands on from
            // the first cycle.
            if (c.on_sensor) p.world.board.under_id[p.at(5, 5)] = SENSOR;
            p.engine.session.debug_level = c.debug_level;
            // Lives and health both go to 0 before the loop runs, which is how this case brings
            // about the ended game.
            if (c.game_over) p.world.counters[COUNTER_LIVES].value = 0;
            if (c.game_over) p.world.counters[COUNTER_HEALTH].value = 0;
            p.play(keys);
            EXPECT_EQ(p.t.platform.files.exists("SAVED.SAV"), c.saved);
            // A refusal is silent: no error is reported for it, and none for a save that succeeds.
            EXPECT_TRUE(p.t.reporter.reports().empty());
            // Whether or not a file was written, the board in play must still be the store's
            // current one, or the loop could not go on with it.
            EXPECT_EQ(p.t.store.entry(p.world.current_board).kind, STORE_CURRENT);
        }
    }
}

TEST(SavedGames, TheSaveDialogsName) {
    // The dialog opens with the session's name filled in. SAVED.SAV has nine characters, so nine
    // `\b` clear the field before a new name is typed. A name without an extension gets .SAV, one
    // typed with its own keeps it (AGAME.SV1), and a base name is cut at eight letters:
    // "longername" becomes LONGERNA.SAV.
    struct Case {
        const char* keys;
        const char* file;  // written; empty: none
        // The session's name after the run. It follows the dialog only when a game was saved, so
        // the next F9 writes to the same file.
        const char* quicksave_name;
    } cases[] = {
        {"press F3\nwait 5\npress ENTER\npress ENTER", "SAVED.SAV", "SAVED.SAV"},
        {"press F3\nwait 5\ntype \"\\b\\b\\b\\b\\b\\b\\b\\b\\bmine\"\npress "
         "ENTER\npress ENTER",
         "MINE.SAV", "MINE.SAV"},
        {"press F3\nwait 5\ntype \"\\b\\b\\b\\b\\b\\b\\b\\b\\bagame.sv1\"\npress ENTER\npress "
         "ENTER",
         "AGAME.SV1", "AGAME.SV1"},
        {"press F3\nwait 5\ntype \"\\b\\b\\b\\b\\b\\b\\b\\b\\blongername\"\npress ENTER\npress "
         "ENTER",
         "LONGERNA.SAV", "LONGERNA.SAV"},
        // An empty name, Cancel and Esc save nothing and keep the name.
        {"press F3\nwait 5\ntype \"\\b\\b\\b\\b\\b\\b\\b\\b\\b\"\npress ENTER\npress ENTER", "",
         "SAVED.SAV"},
        {"press F3\nwait 5\npress TAB\npress TAB\npress ENTER", "", "SAVED.SAV"},
        {"press F3\nwait 5\npress ESC", "", "SAVED.SAV"},
    };
    // The file-name filter types capitals.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        PlayWorld p;
        const PlayRun r = p.play(c.keys);
        // The script has run out but the play loop has not ended: neither saving nor cancelling
        // leaves the game.
        EXPECT_FALSE(r.returned);
        if (*c.file) {
            EXPECT_TRUE(p.t.platform.files.exists(c.file));
        } else {
            // Listing the whole directory also catches a file written under some unexpected name,
            // which a check for SAVED.SAV alone would miss.
            EXPECT_TRUE(p.t.platform.files.list("*").empty());
        }
        EXPECT_EQ(p.engine.session.quicksave_name, c.quicksave_name);
        EXPECT_EQ(p.toolkit.help.depth, 0) << r.dump;  // every pop-up closed
    }
}

TEST(SavedGames, AnExistingFileIsOverwrittenOnlyWhenConfirmed) {
    // These three bytes are no valid saved game. They only serve to tell whether the file was
    // replaced.
    const std::vector<uint8_t> old{'o', 'l', 'd'};
    for (bool confirm : {false, true}) {
        SCOPED_TRACE(confirm);
        PlayWorld p;
        write_bytes(p, "SAVED.SAV", old);
        // ENTER takes the button the question opens on, which overwrites. TAB first moves to the
        // other button, which keeps the file.
        const std::string answer = confirm ? "press ENTER" : "press TAB\npress ENTER";
        const PlayRun r = p.play("press F3\nwait 5\npress ENTER\npress ENTER\nwait 5\n" + answer);
        // With `confirm` false the bytes must be equal to the old ones, with `confirm` true they
        // must differ, so one line checks both passes.
        EXPECT_EQ(file_bytes(p, "SAVED.SAV") == old, !confirm);
        EXPECT_FALSE(r.returned);
    }
    // Quick save asks nothing.
    PlayWorld p;
    // A new world, whose F9 must replace the same old bytes with no answer in the script.
    write_bytes(p, "SAVED.SAV", old);
    p.play("press F9");
    EXPECT_NE(file_bytes(p, "SAVED.SAV"), old);
}

TEST(SavedGames, AFullOrReadOnlyDiskLosesNeitherTheOldFileNorTheGame) {
    const std::vector<uint8_t> old{'o', 'l', 'd', ' ', 'g', 'a', 'm', 'e'};
    for (const char* how : {"full", "read-only"}) {
        SCOPED_TRACE(how);
        PlayWorld p;
        write_bytes(p, "SAVED.SAV", old);
        p.world.counters[COUNTER_GEMS].value = 12;
        Files& files = p.t.platform.files;
        // The fault is set only after the old file has been written, and it stays in force for
        // both saves of the script.
        if (std::string_view(how) == "full") files.set_space_left(0);
        else files.inject_device_error(EROFS, 1000);
        // One run tries both ways: F9 first, then the F3 dialog, with the last ENTER confirming
        // the overwrite. The old file must survive the two attempts.
        const PlayRun r = p.play(
            "press F9\nwait 5\npress F3\nwait 5\npress ENTER\npress ENTER\nwait 5\npress ENTER");
        // Both faults are lifted before the checks, because the listing below goes through the
        // same `Files` object.
        files.inject_device_error(0, 0);
        files.set_space_left(std::nullopt);
        EXPECT_EQ(file_bytes(p, "SAVED.SAV"), old);
        EXPECT_TRUE(reported(p, "Error saving world"));
        // The game goes on where it was.
        EXPECT_FALSE(r.returned);
        // A failed save must put the game back as it was: the board is current again, the player
        // stands on his cell and the gems still count 12.
        EXPECT_EQ(p.t.store.entry(p.world.current_board).kind, STORE_CURRENT);
        EXPECT_EQ(p.world.board.level_id[p.at(5, 5)], PLAYER);
        EXPECT_EQ(p.counter("GEMS"), 12);
        // The one file is the old SAVED.SAV. A temporary file left behind by either attempt would
        // make it two.
        EXPECT_EQ(p.t.platform.files.list("*").size(), 1u) << "nothing half-written is left";
    }
}

TEST(SavedGames, QuickSaveAndQuickLoadBringTheGameBack) {
    PlayWorld p;
    // The robot stops at its first `end`, so the lines below the label run only when something
    // sends it to "justloaded". The counter "loads" then tells how often that happened.
    ASSERT_NE(p.add_robot(2, 2, "end\n: \"justloaded\"\ninc \"loads\" by 1\nend\n"), 0);
    p.world.counters[COUNTER_GEMS].value = 21;
    p.play("press F9");
    ASSERT_TRUE(p.t.platform.files.exists("SAVED.SAV"));

    // The game moves on...
    p.world.board.level_id[p.at(5, 5)] = SPACE;
    // The position and the gem count are moved away from the saved values, so that finding (5, 5)
    // and 21 again can only come from the file.
    p.place_player(9, 1);
    p.world.counters[COUNTER_GEMS].value = 3;
    p.engine.session.quicksave_name = "SAVED.SAV";
    // ...and comes back.
    p.first_frame = false;
    // The wait after F10 gives the robot cycles in which to run its "justloaded" lines before the
    // counter is read.
    const PlayRun r = p.play("press F10\nwait 10");
    EXPECT_FALSE(r.returned);
    EXPECT_EQ(p.world.game.player_x, 5);
    EXPECT_EQ(p.world.game.player_y, 5);
    EXPECT_EQ(p.world.board.level_id[p.at(5, 5)], PLAYER);
    EXPECT_EQ(p.counter("GEMS"), 21);
    // Exactly 1: the label was sent once for the one load, and not when the game was saved.
    EXPECT_EQ(p.counter("loads"), 1);
    EXPECT_EQ(p.keyboard.key_mode(), 0);
    EXPECT_TRUE(p.t.reporter.reports().empty());
}

// A test from the editor cannot load games; an empty name has nothing to
// quick load.
TEST(SavedGames, LoadingIsRefusedWhileTestingAndWithoutAName) {
    // Level 1 may load, level 2 may not, neither by F10 nor through the F4 chooser. The last case
    // has a game on disk and a permitted level, so only the empty name can stop it.
    struct Case {
        const char* keys;
        uint8_t debug_level;
        const char* quicksave_name;
        bool restored;
    } cases[] = {
        {"press F10", 1, "SAVED.SAV", true},
        {"press F10", 2, "SAVED.SAV", false},
        {"press F4\nwait 5\npress ENTER", 2, "SAVED.SAV", false},
        {"press F10", 0, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.keys) + " at level " + std::to_string(c.debug_level));
        PlayWorld p;
        p.world.counters[COUNTER_GEMS].value = 30;
        // The save is made before the case's level and name are set. At level 2 the F9 itself
        // would be refused and there would be nothing to load.
        p.play("press F9");
        p.world.counters[COUNTER_GEMS].value = 1;
        p.engine.session.debug_level = c.debug_level;
        p.engine.session.quicksave_name = c.quicksave_name;
        p.play(c.keys);
        // The file holds 30 gems and the running game 1, so the counter alone shows which of the
        // two is being played.
        EXPECT_EQ(p.counter("GEMS"), c.restored ? 30 : 1);
    }
}

TEST(SavedGames, RestoringThroughTheChooser) {
    PlayWorld p;
    p.world.counters[COUNTER_COINS].value = 44;
    p.play("press F9");
    p.world.counters[COUNTER_COINS].value = 0;
    // No file has this name, so the load must come from the chooser's entry, and the check on the
    // name below shows that the session took over the chosen file.
    p.engine.session.quicksave_name = "OTHER.SAV";
    const PlayRun r = p.play("press F4\nwait 5\npress ENTER\nwait 10");
    EXPECT_FALSE(r.returned);
    EXPECT_EQ(p.counter("COINS"), 44);
    EXPECT_EQ(file_name_of(p.engine.session.quicksave_name), "SAVED.SAV");
    EXPECT_EQ(p.toolkit.help.depth, 0);
}

TEST(SavedGames, ABrokenSavedGameIsReportedAndTheGameGoesOn) {
    PlayWorld source;
    source.play("press F9");
    const std::vector<uint8_t> good = file_bytes(source, "SAVED.SAV");
    // The "truncated" case keeps the first 100 bytes, so the file must be longer than that for it
    // to be a real cut.
    ASSERT_GT(good.size(), 100u);
    std::vector<uint8_t> other_version = good;
    // Only byte 4 differs from a good file, and it alone must bring the message about other
    // versions.
    other_version[4] = 0x05;
    std::vector<uint8_t> not_saved = good;
    // Byte 2 belongs to the leading mark of the format, so changing it must give the "Unrecognized
    // magic" message instead.
    not_saved[2] = 'X';
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;  // empty: no file
        const char* message;
    } cases[] = {
        {"truncated", std::vector<uint8_t>(good.begin(), good.begin() + 100),
         "Error loading world"},
        {"another version", other_version,
         ".SAV files from other versions of KWT are not supported"},
        {"not a saved game", not_saved, "Unrecognized magic: file may not be .SAV file"},
        {"missing", {}, "Error loading world"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayWorld p;
        // For "missing" nothing is written, and both keys meet a directory without a saved game.
        if (!c.bytes.empty()) write_bytes(p, "SAVED.SAV", c.bytes);
        p.world.counters[COUNTER_GEMS].value = 8;
        // The source game has no robot here. If parts of a refused file reached the board, the
        // robot at (2, 2) or the 8 gems would be lost.
        ASSERT_NE(p.add_robot(2, 2, "end\n"), 0);
        // The same file is tried by quick load and then by the chooser in one run, so the game
        // must outlive both attempts.
        const PlayRun r = p.play("press F10\nwait 5\npress F4\nwait 5\npress ENTER\nwait 10");
        EXPECT_TRUE(reported(p, c.message));
        EXPECT_FALSE(r.returned) << "the loop goes on";
        EXPECT_EQ(p.t.store.entry(p.world.current_board).kind, STORE_CURRENT);
        EXPECT_EQ(p.world.board.level_id[p.at(5, 5)], PLAYER);
        EXPECT_EQ(p.world.board.level_id[p.at(2, 2)], ROBOT);
        EXPECT_EQ(p.counter("GEMS"), 8);
    }
}

TEST(SavedGames, RestoreGameAsTheTitleScreenCallsIt) {
    PlayWorld p;
    p.play("press F9");
    // The name is cleared and the game marked as over first, so the checks below show that
    // `restore_game` itself sets the one and resets the other.
    p.engine.session.quicksave_name.clear();
    p.engine.cycle.game_over = true;
    bool first_frame = false;
    EXPECT_EQ(restore_game(p.ctx, "SAVED.SAV", first_frame), RestoreResult::RESTORED);
    EXPECT_TRUE(first_frame);  // saved while the screen was not faded: it fades in
    EXPECT_TRUE(p.t.palette.palette_faded());
    EXPECT_FALSE(p.engine.cycle.game_over);
    EXPECT_EQ(p.engine.session.quicksave_name, "SAVED.SAV");
    // A missing file gives KEPT, and the game restored a moment ago must still have its current
    // board.
    EXPECT_EQ(restore_game(p.ctx, "NOSUCH.SAV", first_frame), RestoreResult::KEPT);
    EXPECT_EQ(p.t.store.entry(p.world.current_board).kind, STORE_CURRENT);
}

// A saved game cut short anywhere, header or boards, is refused whole before
// anything of the game in progress is touched: it goes on as it was, with
// its robots, counters and boards, never a mix of the two games.
TEST(SavedGames, AFileCutAnywhereLeavesTheGameAsItWas) {
    // The saved game has 5 gems and a robot at (2, 2). The game in progress below has 9 gems and a
    // robot at (3, 3), so a mix of the two shows in either value.
    PlayWorld p;
    p.world.counters[COUNTER_GEMS].value = 5;
    ASSERT_NE(p.add_robot(2, 2, "end\n"), 0);
    p.play("press F9");
    const std::vector<uint8_t> good = file_bytes(p, "SAVED.SAV");
    ASSERT_GT(good.size(), 200u);
    // The cuts fall at 1, 98, 195 and so on. The size check above ensures at least these three,
    // and the step of 97 keeps the number of worlds small.
    for (size_t cut = 1; cut < good.size(); cut += 97) {
        SCOPED_TRACE(cut);
        PlayWorld q;
        write_bytes(q, "SAVED.SAV", std::vector<uint8_t>(good.begin(), good.begin() + cut));
        q.world.counters[COUNTER_GEMS].value = 9;
        ASSERT_NE(q.add_robot(3, 3, "end\n"), 0);
        bool first_frame = false;
        // The call is made directly, without the play loop, so nothing but `restore_game` can have
        // changed the world before the checks.
        ASSERT_EQ(restore_game(q.ctx, "SAVED.SAV", first_frame), RestoreResult::KEPT);
        EXPECT_EQ(q.t.store.entry(q.world.current_board).kind, STORE_CURRENT);
        EXPECT_EQ(q.counter("GEMS"), 9);
        EXPECT_EQ(q.world.board.level_id[q.at(3, 3)], ROBOT);
        EXPECT_NE(q.world.board.level_id[q.at(2, 2)], ROBOT);
    }
}

// The default world end to end: started on its first board, walked, saved,
// walked on, quick loaded back to where the save was, the menu opened and
// closed, and quit.
TEST(SavedGames, TheDefaultWorldPlaysSavesAndLoads) {
    PlayWorld p;
    std::filesystem::copy_file(KW_SOURCE_DIR "/data/QUELLAR.KWT", p.t.dir.path + "/QUELLAR.KWT");
    WorldFileHooks hooks;
    // A return of 0 means loaded. Without the world there is no first board to start on, so the
    // test stops here.
    ASSERT_EQ(load_world(p.ctx, hooks, "QUELLAR.KWT", PASSWORD_PLAY, false), 0);
    start_game_on_board(p.ctx, p.world.header.first_board);
    p.engine.cycle.game_speed = 4;
    p.first_frame = true;  // the first cycle fades in: the keys start after it
    std::set<std::pair<int, int>> seen;
    // The hook already in place is kept and called after the recording, since replacing it would
    // drop the work the fixture does before each cycle.
    auto next = p.engine.session.before_cycle;
    p.engine.session.before_cycle = [&] {
        seen.insert({p.world.game.player_x, p.world.game.player_y});
        next();
    };
    // He walks right, saves with F9, walks left, and F10 takes him back. Two presses of ENTER open
    // and close the menu, then Esc asks to quit and the last ENTER agrees.
    const PlayRun r = p.play(
        "at 1000 down RIGHT\nwait 150\nup RIGHT\nwait 20\npress F9\nwait 20\n"
        "down LEFT\nwait 60\nup LEFT\nwait 20\npress F10\nwait 40\n"
        "press ENTER\nwait 20\npress ENTER\nwait 20\npress ESC\nwait 5\npress ENTER");
    // The run ended by Esc, after the load brought the saved position back.
    EXPECT_TRUE(r.returned);
    EXPECT_EQ(r.end, PlayEnd::QUIT);
    EXPECT_TRUE(p.t.platform.files.exists("SAVED.SAV"));
    EXPECT_TRUE(p.t.reporter.reports().empty());
    EXPECT_EQ(p.toolkit.help.depth, 0);
    // More than two different cells rules out a run in which he stood still or was only moved
    // between two places.
    EXPECT_GT(seen.size(), 2u) << "he walked";
    // Where the saved game has him.
    PlayWorld q;
    // The expected position is read from the saved file by a second, separate world, so the test
    // needs no coordinates of its own and survives a change to the shipped world.
    std::filesystem::copy_file(p.t.dir.path + "/SAVED.SAV", q.t.dir.path + "/SAVED.SAV");
    bool first_frame = false;
    ASSERT_EQ(restore_game(q.ctx, "SAVED.SAV", first_frame), RestoreResult::RESTORED);
    EXPECT_EQ(p.world.game.player_x, q.world.game.player_x);
    EXPECT_EQ(p.world.game.player_y, q.world.game.player_y);
}

}  // namespace
}  // namespace kw
