// The robot editor as a user reaches it, through `kwtool session`: from the
// title screen into the world editor, a robot picked from the Objects menu,
// its program typed line by line, a block copied and pasted, the program
// exported, a second robot importing it; checked on the files the session
// left and on the screen it ended on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "robot/program_text.h"
#include "tests/support/kwtool_runner.h"
#include "tests/world/world_file_fixture.h"

namespace kw::test {
namespace {

// The text line as the script's type command types it.
std::string type_line(const std::string& text) {
    std::string s = "type \"";
    for (char c : text) {
        if (c == '"' || c == '\\') s += '\\';
        s += c;
    }
    return s + "\"\n";
}

// Picks a robot from the Objects menu (it is placed at the cursor at once),
// names it and keeps its character: the robot editor opens on it.
std::string new_robot(const std::string& name) {
    return "press F10\nwait 20\npress ENTER\nwait 20\n" + type_line(name) +
           "press ENTER\nwait 20\npress ENTER\nwait 20\n";
}

std::string export_as(const std::string& name) {
    return "press ALT+X\npress ALT+BACKSPACE\n" + type_line(name) +
           "press ENTER\npress ENTER\npress ENTER\n";
}

// The first 25 lines of a text dump.
std::vector<std::string> screen_rows(const std::string& dump) {
    std::vector<std::string> rows;
    size_t at = 0;
    while (rows.size() < 25 && at < dump.size()) {
        const size_t end = dump.find('\n', at);
        rows.push_back(dump.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return rows;
}

TEST(RobotEditorSession, ProgramTypedCopiedExportedAndImported) {
    FileSide s;
    s.write("given.cfg", {126, 0, 0, 0, 1, 4, 2, 0xFF, 0xFF, 255, 0, 255, 0, 8, 8});
    const std::vector<std::string> lines = {
        ": \"touch\"", "set \"x\" to 5", "inc \"gems\" by 1",
        "char 'A'",    "color c1f",      "go NORTH 1",
        "* \"Hello\"", "wait 5",         "send \"all\" to \"go\"",
        "shoot SOUTH", "cycle 3",        "end"};

    std::string keys = "at 10 press SPACE\nwait 1500\npress E\nwait 100\npress RIGHT\n";
    keys += new_robot("Guard");
    for (const std::string& line : lines) keys += type_line(line) + "press ENTER\n";
    // Lines 2 and 3 copied to the end of the program.
    keys +=
        "press PGUP\npress PGUP\npress DOWN\npress ALT+HOME\npress DOWN\npress ALT+END\n"
        "press ALT+B\npress ENTER\npress ENTER\npress PGDN\npress PGDN\npress ALT+P\n";
    keys += export_as("PROG") + "press ESC\nwait 20\n";
    // A second robot beside the first takes the program from the file.
    keys += "press RIGHT\n" + new_robot("Twin");
    keys += "press ALT+I\nwait 20\npress ENTER\nwait 20\npress ESC\nwait 20\n";
    // Opened again from the board: its program is there, and goes out again.
    keys += "press ENTER\nwait 20\npress ENTER\nwait 20\npress ENTER\nwait 20\n";
    keys += export_as("TWIN") + "wait 20\n";
    s.write("keys.scr", std::vector<uint8_t>(keys.begin(), keys.end()));
    // The same again, then out of the robot editor and the world saved.
    const std::string saving =
        keys + "press ESC\nwait 20\npress S\n" + type_line("ROBOTS\r") + "press ENTER\nwait 50\n";
    s.write("save.scr", std::vector<uint8_t>(saving.begin(), saving.end()));

    const int status = kwtool(s.t.dir.path,
                              "session --dir . --keys keys.scr --seed 7 --text out.dmp "
                              "--result result.json --config given.cfg");
    ASSERT_EQ(status, 0) << text_of(s.read("stderr.txt"));

    std::vector<std::string> program = lines;
    program.push_back(lines[1]);
    program.push_back(lines[2]);
    std::string expected;
    for (const std::string& line : program) expected += line + "\r\n";
    EXPECT_EQ(text_of(s.read("PROG.TXT")), expected);
    EXPECT_EQ(text_of(s.read("TWIN.TXT")), expected);

    // The clipboard stays in the directory the program started in: the
    // count, then the two lines' bytes.
    const std::vector<uint8_t> clip = s.read("~ROBOCLP.TMP");
    ASSERT_GE(clip.size(), 2u);
    EXPECT_EQ(clip.size(), 2u + (clip[0] | clip[1] << 8));

    // The screen it ended on: the robot editor on the second robot's first line.
    const std::vector<std::string> rows = screen_rows(text_of(s.read("out.dmp")));
    ASSERT_EQ(rows.size(), 25u);
    EXPECT_EQ(rows[0].substr(0, 12), " Line: 00001");
    EXPECT_NE(rows[11].find(": \"touch\""), std::string::npos) << rows[11];
    EXPECT_NE(rows[12].find("set \"x\" to 5"), std::string::npos) << rows[12];
    EXPECT_NE(rows[20].find("shoot SOUTH"), std::string::npos) << rows[20];

    // Saved with the world, both robots' programs read back as typed.
    ASSERT_EQ(kwtool(s.t.dir.path,
                     "session --dir . --keys save.scr --seed 7 --text saved.dmp "
                     "--config given.cfg"),
              0)
        << text_of(s.read("stderr.txt"));
    FileSide back;
    ASSERT_EQ(back.load(s.path("ROBOTS.KWT")), 0) << text_of(s.read("saved.dmp"));
    ASSERT_TRUE(back.t.store.make_current(0));
    const RobotRecord* guard = nullptr;
    const RobotRecord* twin = nullptr;
    int guard_slot = 0, twin_slot = 0;
    for (int slot = 1; slot < GLOBAL_ROBOT; ++slot) {
        const RobotRecord& r = back.board().robots[static_cast<size_t>(slot)];
        if (!r.used) continue;
        if (std::string(r.name) == "Guard") guard = &r, guard_slot = slot;
        if (std::string(r.name) == "Twin") twin = &r, twin_slot = slot;
    }
    ASSERT_TRUE(guard && twin);
    EXPECT_EQ(program_to_text(back.t.memory.program(guard_slot), {}), expected);
    EXPECT_EQ(program_to_text(back.t.memory.program(twin_slot), {}), expected);
}

}  // namespace
}  // namespace kw::test
