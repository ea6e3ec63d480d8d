// The whole program as a user drives it, through `kwtool session`: the first
// run's menus and a later run's panel, the title screen, playing, saving and
// restoring, quickloading, loading another world and the game settings, each
// checked on the screen the session ended on and on the files it left.
#include <gtest/gtest.h>

#include <cstring>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/support/kwtool_runner.h"
#include "tests/world/world_file_fixture.h"

namespace kw::test {
namespace {

// The first 25 lines of a text dump: the characters of the screen as UTF-8.
std::vector<std::string> screen_rows(const std::string& dump) {
    std::vector<std::string> rows;
    size_t at = 0;
    while (rows.size() < 25 && at <= dump.size()) {
        const size_t end = dump.find('\n', at);
        rows.push_back(dump.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return rows;
}

// The characters of a row from a column on: the dump's row is UTF-8, one code
// point a cell.
std::string cells(const std::string& row, int column, int count) {
    std::string out;
    int cell = 0;
    for (size_t i = 0; i < row.size();) {
        const auto c = static_cast<unsigned char>(row[i]);
        const size_t length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        if (cell >= column && cell < column + count) out += row.substr(i, length);
        i += length;
        ++cell;
    }
    return out;
}

// Where the player's face is on the screen, or (-1, -1).
std::pair<int, int> player_cell(const std::vector<std::string>& rows) {
    for (int y = 0; y < static_cast<int>(rows.size()); ++y)
        for (int x = 0; x < 80; ++x)
            if (cells(rows[y], x, 1) == "\u263b") return {x, y};
    return {-1, -1};
}

struct SessionRun {
    int status = -1;
    nlohmann::json result;
    std::vector<std::string> rows;
    std::string dump;
};

// A world to play: board 0 is the title board, board 1 (the first board) is
// 60 x 20 of floor with the player at (4, 6); a second world whose title
// board names itself.
struct Session : ::testing::Test {
    FileSide s;
    Session() {
        s.board().header.board_width = 60;
        s.board().header.board_height = 20;
        s.board().level_id[0] = SPACE;
        std::strcpy(s.world().board_names[0], "Walking");
        s.t.store.store_current();
    }

    void write_worlds() {
        World& w = s.world();
        // Board 0, the title board, shows its name as a text line.
        s.t.store.make_current(0);
        const char* title = "WALKING TITLE";
        for (int i = 0; title[i]; ++i) {
            s.board().level_id[10 + i + 3 * 100] = TEXT;
            s.board().level_param[10 + i + 3 * 100] = static_cast<uint8_t>(title[i]);
            s.board().level_color[10 + i + 3 * 100] = 0x0F;
        }
        s.t.store.store_current();
        s.t.store.new_board(1, false);
        s.board().header.board_width = 60;
        s.board().header.board_height = 20;
        // A new board has its player at (0, 0); this one stands at (4, 6).
        s.board().level_id[0] = SPACE;
        s.board().level_id[4 + 6 * 100] = PLAYER;
        std::strcpy(w.board_names[1], "Field");
        s.t.store.store_current();
        w.header.first_board = 1;
        ASSERT_EQ(s.save("WALK.KWT"), 0);

        s.t.store.make_current(0);
        const char* other = "SECOND WORLD";
        for (int i = 0; other[i]; ++i) {
            s.board().level_id[10 + i + 3 * 100] = TEXT;
            s.board().level_param[10 + i + 3 * 100] = static_cast<uint8_t>(other[i]);
            s.board().level_color[10 + i + 3 * 100] = 0x0F;
        }
        s.t.store.store_current();
        ASSERT_EQ(s.save("OTHER.KWT"), 0);
    }

    // A configuration of the current form: no device, speaker on, speed 4.
    void write_config(const std::vector<uint8_t>& bytes = {126, 0, 0, 0, 1, 4, 2, 0xFF, 0xFF, 255,
                                                           0, 255, 0, 8, 8}) {
        s.write("given.cfg", bytes);
    }

    SessionRun run(const std::string& keys, const std::string& options = "") {
        s.write("keys.txt", std::vector<uint8_t>(keys.begin(), keys.end()));
        SessionRun r;
        r.status = kwtool(s.t.dir.path,
                          "session --dir . --keys keys.txt --seed 7 --text out.txt --result "
                          "result.json " +
                              options);
        const std::vector<uint8_t> result = s.read("result.json");
        r.result = nlohmann::json::parse(result.begin(), result.end(), nullptr, false);
        r.dump = text_of(s.read("out.txt"));
        r.rows = screen_rows(r.dump);
        return r;
    }
};

TEST_F(Session, FirstRunAsksThroughTheMenusAndWritesTheFile) {
    write_worlds();
    // Nothing typed: the device menu waits.
    SessionRun menu = run("", "-- -lWALK");
    ASSERT_EQ(menu.status, 0) << text_of(s.read("stderr.txt"));
    EXPECT_EQ(menu.result["ended"], "script");
    EXPECT_TRUE(menu.result["exit_code"].is_null());
    EXPECT_TRUE(menu.result["config"].is_null());
    ASSERT_EQ(menu.rows.size(), 25u) << menu.dump;
    const struct {
        int column, row;
        const char* text;
    } shown[] = {
        {3, 5, "Devices for digitized music and sound-"},
        {5, 6, "A) None"},
        {5, 9, "D) Soundblaster PRO"},
        {40, 6, "E) Soundblaster 16"},
        {40, 8, "G) Gravis Ultra-Sound (cannot play"},
        {43, 9, "digital sound effects)"},
        {3, 13, "Choose an output device or press ESC to exit."},
        {59, 20, "Autodetect"},
    };
    for (const auto& t : shown)
        EXPECT_EQ(cells(menu.rows[t.row], t.column, static_cast<int>(std::strlen(t.text))), t.text)
            << menu.dump;

    // Soundblaster 16 at high quality, 3 channel pairs, speaker off; refused
    // keys between them change nothing.
    const std::string menus =
        "at 10 press E\nwait 5\npress Z\nwait 5\npress c\nwait 5\npress 9\n"
        "wait 5\npress 3\nwait 5\npress 2\nwait 1500\n";
    // A first run shows the welcome page of the help before the title.
    SessionRun welcome = run(menus, "-- -lWALK");
    EXPECT_NE(welcome.dump.find("Welcome to Kwarthel"), std::string::npos) << welcome.dump;
    SessionRun done = run(menus + "press ESC\nwait 1500\n", "-- -lWALK");
    ASSERT_EQ(done.status, 0);
    EXPECT_EQ(done.result["config"],
              nlohmann::json::parse("[126, 4, 2, 0, 0, 4, 3, 255, 255, 255, 0, 255, 0, 8, 8]"));
    // The title board runs behind its message.
    EXPECT_NE(done.dump.find("WALKING TITLE"), std::string::npos) << done.dump;
    EXPECT_NE(done.dump.find("- Press F1 for help, Enter for menu -"), std::string::npos)
        << done.dump;

    // Device G asks no quality or channels: quality 2, no pairs.
    SessionRun gravis = run("at 10 press G\nwait 5\npress 1\nwait 100\n", "-- -lWALK");
    EXPECT_EQ(gravis.result["config"],
              nlohmann::json::parse("[126, 6, 2, 0, 1, 4, 0, 255, 255, 255, 0, 255, 0, 8, 8]"));

    // Esc in a menu ends the program at once, writing nothing.
    SessionRun escaped = run("at 10 press ESC\n", "-- -lWALK");
    EXPECT_EQ(escaped.result["ended"], "program");
    EXPECT_EQ(escaped.result["exit_code"], 0);
    EXPECT_TRUE(escaped.result["config"].is_null());
}

TEST_F(Session, LaterRunShowsThePanel) {
    write_worlds();
    // Soundblaster PRO, Medium, speaker off, speed 5, 3 pairs, port 220h,
    // DMA 1, interrupt 5, volumes 6 and 7.
    write_config({126, 3, 1, 0, 0, 5, 3, 0x20, 0x02, 1, 0, 5, 0, 6, 7});
    SessionRun panel = run("", "--config given.cfg -- -lWALK");
    ASSERT_EQ(panel.status, 0) << text_of(s.read("stderr.txt"));
    ASSERT_EQ(panel.rows.size(), 25u);
    const struct {
        int column, row;
        const char* text;
    } shown[] = {
        {3, 5, "Current configuration-"},
        {5, 6, "Device for digitized music and sound: Soundblaster PRO"},
        {7, 7, "Sound quality for digitized output: Medium"},
        {9, 8, "Number of digitized sfx channels: 3"},
        {17, 9, "PC speaker sound effects: Off"},
        {3, 10, "Press C to configure, ESC to exit, or any other key to continue."},
        {42, 20, "Sound card port: 220h"},
        {43, 21, "Sound card IRQ: 5"},
        {43, 22, "Sound card DMA: 1"},
    };
    for (const auto& t : shown)
        EXPECT_EQ(cells(panel.rows[t.row], t.column, static_cast<int>(std::strlen(t.text))), t.text)
            << panel.dump;
    // The file is of the current form already: rewriting it keeps its bytes.
    EXPECT_EQ(panel.result["config"],
              nlohmann::json::parse("[126, 3, 1, 0, 0, 5, 3, 32, 2, 1, 0, 5, 0, 6, 7]"));

    // The older form keeps the start-up volumes and is brought to the
    // current form; -port on the command line wins over the file and C does
    // not reset it.
    write_config({127, 0, 0, 0, 1, 3, 2, 0x40, 0x02, 1, 0, 5, 0});
    SessionRun older = run("at 10 press C\n", "--config given.cfg -- -lWALK -port250");
    EXPECT_EQ(cells(older.rows[20], 42, 21), "Sound card port: 250h") << older.dump;
    EXPECT_EQ(cells(older.rows[21], 43, 26), "Sound card IRQ: Autodetect") << older.dump;
    // What the command line gave (only the port) holds for all three.
    EXPECT_EQ(older.result["config"],
              nlohmann::json::parse("[126, 0, 0, 0, 1, 3, 2, 80, 2, 255, 0, 255, 0, 8, 8]"));

    // A file of any other bytes is a first run (its speed kept when it has one).
    write_config({0, 1, 2, 3, 12});
    SessionRun oldest = run("", "--config given.cfg -- -lWALK");
    EXPECT_EQ(cells(oldest.rows[5], 3, 38), "Devices for digitized music and sound-")
        << oldest.dump;
}

TEST_F(Session, MainMenuListsTheTitleKeys) {
    write_worlds();
    write_config();
    SessionRun menu =
        run("at 10 press SPACE\nwait 1500\npress ENTER\nwait 50\n", "--config given.cfg -- -lWALK");
    ASSERT_EQ(menu.rows.size(), 25u) << menu.dump;
    EXPECT_EQ(cells(menu.rows[7], 35, 11), " Main Menu ") << menu.dump;
    const char* lines[] = {"F1/H - Help",       "Enter- Menu",       "Esc  - Exit to DOS",
                           "F2/S - Settings",   "F3/L - Load world", "F4/R - Restore game",
                           "F5/P - Play world", "F6   - Debug menu", "F8/E - World editor",
                           "F10  - Quickload"};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(cells(menu.rows[8 + i], 32, static_cast<int>(std::strlen(lines[i]))), lines[i])
            << menu.dump;
    // The window's frame spans columns 30 to 52 and rows 7 to 18.
    EXPECT_EQ(cells(menu.rows[7], 30, 1), "\u250c") << menu.dump;
    EXPECT_EQ(cells(menu.rows[18], 52, 1), "\u2518") << menu.dump;

    // Clicks choose the lines' keys: the help line does nothing (the title
    // goes on), the Esc line asks to quit, the load line opens the chooser.
    struct Case {
        int row;
        const char* shown;
    } clicks[] = {
        {8, "- Press F1 for help, Enter for menu -"},
        {10, "Quit to DOS- Are you sure?"},
        {12, "Load World"},
    };
    for (const Case& c : clicks) {
        SessionRun r = run("at 10 press SPACE\nwait 1500\npress ENTER\nwait 50\nclick 40 " +
                               std::to_string(c.row) + "\nwait 100\n",
                           "--config given.cfg -- -lWALK");
        EXPECT_NE(r.dump.find(c.shown), std::string::npos) << c.row << "\n" << r.dump;
        EXPECT_EQ(r.dump.find("Main Menu"), std::string::npos) << c.row << "\n" << r.dump;
    }
}

TEST_F(Session, SpeedFromTheSettingsGoesIntoTheFile) {
    write_worlds();
    write_config();
    // Any key past the panel; on the title, S opens the settings: a click on
    // the speed's 7, OK (a click gives it the focus, Enter presses it); then
    // Esc and Yes to leave.
    SessionRun r =
        run("at 10 press SPACE\nwait 1500\npress S\nwait 50\nclick 41 6\nwait 50\nclick 30 18\n"
            "wait 50\npress ENTER\nwait 200\npress ESC\nwait 50\npress ENTER\n",
            "--config given.cfg -- -lWALK");
    ASSERT_EQ(r.status, 0) << text_of(s.read("stderr.txt"));
    EXPECT_EQ(r.result["ended"], "program") << r.dump;
    EXPECT_EQ(r.result["exit_code"], 0);
    EXPECT_EQ(r.result["config"],
              nlohmann::json::parse("[126, 0, 0, 0, 1, 7, 2, 255, 255, 255, 0, 255, 0, 8, 8]"));
}

TEST_F(Session, SavedGameComesBackWhereThePlayerStood) {
    write_worlds();
    write_config();
    // Play, walk right, save under the offered name (Enter takes the name,
    // Enter again presses OK), quit playing; the title comes back.
    const std::string play =
        "at 10 press SPACE\nwait 1500\npress P\nwait 1500\ndown RIGHT\nwait 120\nup RIGHT\n"
        "wait 200\n";
    SessionRun walked = run(play, "--config given.cfg -- -lWALK");
    const std::pair<int, int> before = player_cell(walked.rows);
    ASSERT_NE(before.first, -1) << walked.dump;
    SessionRun standing =
        run("at 10 press SPACE\nwait 1500\npress P\nwait 1500\n", "--config given.cfg -- -lWALK");
    const std::pair<int, int> start = player_cell(standing.rows);
    ASSERT_NE(start.first, -1) << standing.dump;
    EXPECT_GT(before.first, start.first) << "he walked right";
    EXPECT_EQ(before.second, start.second);

    SessionRun saved = run(play +
                               "press F3\nwait 50\npress ENTER\nwait 20\npress ENTER\nwait 200\n"
                               "press ESC\nwait 50\npress ENTER\nwait 1500\n",
                           "--config given.cfg -- -lWALK");
    ASSERT_FALSE(s.read("SAVED.SAV").empty()) << saved.dump;
    EXPECT_NE(saved.dump.find("WALKING TITLE"), std::string::npos) << saved.dump;

    // R on the title: the chooser; S finds the saved game, Enter takes it.
    SessionRun restored =
        run("at 10 press SPACE\nwait 1500\npress R\nwait 50\ntype \"S\"\nwait 20\npress ENTER\n"
            "wait 1500\n",
            "--config given.cfg -- -lWALK");
    EXPECT_EQ(player_cell(restored.rows), before) << restored.dump;

    // F10 loads the same game without asking.
    SessionRun quick =
        run("at 10 press SPACE\nwait 1500\npress F10\nwait 1500\n", "--config given.cfg -- -lWALK");
    EXPECT_EQ(player_cell(quick.rows), before) << quick.dump;
}

TEST_F(Session, BrokenSavedGameIsReportedAndTheTitleGoesOn) {
    write_worlds();
    write_config();
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* message;
    } cases[] = {
        {"of another version", {'K', 'W', 'S', 0x02, 0x05, 0}, "from other versions"},
        {"truncated", {'K', 'W', 'S', 0x02, 0x09}, "Error loading"},
    };
    for (const Case& c : cases) {
        s.write("SAVED.SAV", c.bytes);
        SessionRun r = run("at 10 press SPACE\nwait 1500\npress F10\nwait 100\n",
                           "--config given.cfg -- -lWALK");
        EXPECT_EQ(r.result["ended"], "script") << c.name;
        EXPECT_NE(r.dump.find(c.message), std::string::npos) << c.name << "\n" << r.dump;
        // Answering it leaves the title board running.
        SessionRun after =
            run("at 10 press SPACE\nwait 1500\npress F10\nwait 100\npress ENTER\n"
                "wait 500\n",
                "--config given.cfg -- -lWALK");
        EXPECT_NE(after.dump.find("WALKING TITLE"), std::string::npos) << c.name << after.dump;
    }
    // No saved game at all: the same report, and the title goes on.
    std::remove(s.path("SAVED.SAV").c_str());
    SessionRun missing =
        run("at 10 press SPACE\nwait 1500\npress F10\nwait 100\npress ENTER\n"
            "wait 500\n",
            "--config given.cfg -- -lWALK");
    EXPECT_NE(missing.dump.find("WALKING TITLE"), std::string::npos) << missing.dump;
}

TEST_F(Session, WorldsThatCannotBePlayedAsTheyAre) {
    write_worlds();
    write_config();
    // Only from a swap: the warning, and the title stays.
    s.world().header.only_from_swap = 1;
    ASSERT_EQ(s.save("SWAP.KWT"), 0);
    SessionRun swap =
        run("at 10 press SPACE\nwait 1500\npress P\nwait 100\n", "--config given.cfg -- -lSWAP");
    EXPECT_NE(swap.dump.find("You can only play this game via a swap from another game"),
              std::string::npos)
        << swap.dump;
    SessionRun after =
        run("at 10 press SPACE\nwait 1500\npress P\nwait 100\npress ENTER\n"
            "wait 500\n",
            "--config given.cfg -- -lSWAP");
    EXPECT_NE(after.dump.find("- Press F1 for help, Enter for menu -"), std::string::npos)
        << after.dump;

    // A first board the world does not have is the store's fatal report;
    // its E ends the program through the fatal exit (exit code 3).
    s.world().header.only_from_swap = 0;
    s.world().header.first_board = 9;
    ASSERT_EQ(s.save("NOBOARD.KWT"), 0);
    SessionRun missing = run("at 10 press SPACE\nwait 1500\npress P\nwait 1500\n",
                             "--config given.cfg -- -lNOBOARD");
    EXPECT_NE(missing.dump.find("Attempt to load nonexistent board"), std::string::npos)
        << missing.dump;
    SessionRun ended = run("at 10 press SPACE\nwait 1500\npress P\nwait 1500\npress E\n",
                           "--config given.cfg -- -lNOBOARD");
    EXPECT_EQ(ended.result["ended"], "program");
    EXPECT_EQ(ended.result["exit_code"], 3);
}

TEST_F(Session, EndsWhenTheClockRunsOutAndRefusesWhatItCannotRead) {
    write_worlds();
    // A key far ahead: the clock's limit ends the session first.
    SessionRun late = run("at 100000 press A\n", "--max-ticks 2000 -- -lWALK");
    ASSERT_EQ(late.status, 0);
    EXPECT_EQ(late.result["ended"], "ticks");
    EXPECT_GE(late.result["ticks"].get<int>(), 2000);

    // The screenshot key on the title writes into the session's directory.
    write_config();
    SessionRun shot = run("at 10 press SPACE\nwait 1500\npress RBRACKET\nwait 100\n",
                          "--config given.cfg -- -lWALK");
    ASSERT_EQ(shot.status, 0);
    EXPECT_FALSE(s.read("screen0.pcx").empty());

    struct Case {
        const char* args;
        int status;
    } cases[] = {
        {"session --keys nothing-here.txt", 1},
        {"session --config nothing-here.cfg", 1},
        {"session --dir nothing-here", 1},
        {"session --max-ticks lots", 2},
        {"session --seed -4", 2},
        {"session --bogus", 2},
    };
    for (const Case& c : cases) EXPECT_EQ(kwtool(s.t.dir.path, c.args), c.status) << c.args;
    s.write("bad.txt", {'j', 'u', 'm', 'p', '\n'});
    EXPECT_EQ(kwtool(s.t.dir.path, "session --keys bad.txt"), 2);
}

TEST_F(Session, LoadsAnotherWorldThroughTheChooser) {
    write_worlds();
    write_config();
    // L: the chooser lists the worlds of the directory; the cursor moves to
    // OTHER.KWT and Enter loads it.
    SessionRun chooser =
        run("at 10 press SPACE\nwait 1500\npress L\nwait 100\n", "--config given.cfg -- -lWALK");
    EXPECT_NE(chooser.dump.find("Load World"), std::string::npos) << chooser.dump;
    EXPECT_NE(chooser.dump.find("OTHER.KWT"), std::string::npos) << chooser.dump;
    SessionRun other =
        run("at 10 press SPACE\nwait 1500\npress L\nwait 100\ntype \"O\"\nwait 50\n"
            "press ENTER\nwait 1500\n",
            "--config given.cfg -- -lWALK");
    EXPECT_NE(other.dump.find("SECOND WORLD"), std::string::npos) << other.dump;

    // A world name that is not there opens the chooser at once.
    SessionRun none = run("at 10 press SPACE\nwait 200\n", "--config given.cfg -- -lNOWHERE");
    EXPECT_NE(none.dump.find("Load World"), std::string::npos) << none.dump;
}

}  // namespace
}  // namespace kw::test
