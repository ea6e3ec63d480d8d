// The world editor's drawing keys in the whole program, through
// `kwtool session`: from the title screen into the editor, a word typed in
// Text mode, copied and mirrored as blocks, saved as an ANSi picture and
// filled around, checked on the screen the session ended on and in the file
// it left.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/support/kwtool_runner.h"
#include "tests/world/world_file_fixture.h"

namespace kw::test {
namespace {

// The characters of a dump's row as UTF-8 from column 0, count cells.
std::string row_cells(const std::string& dump, int row, int count) {
    size_t at = 0;
    for (int r = 0; r < row; ++r) at = dump.find('\n', at) + 1;
    std::string out;
    for (int cell = 0; cell < count && at < dump.size() && dump[at] != '\n'; ++cell) {
        const auto c = static_cast<unsigned char>(dump[at]);
        const size_t length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        out += dump.substr(at, length);
        at += length;
    }
    return out;
}

TEST(DrawingSession, AWordTypedCopiedMirroredSavedAndFilledAround) {
    FileSide s;
    s.t.store.store_current();
    ASSERT_EQ(s.save("WALK.KWT"), 0);
    s.write("given.cfg", {126, 0, 0, 0, 1, 4, 2, 0xFF, 0xFF, 255, 0, 255, 0, 8, 8});
    // Into the editor; "KWARTHEL" typed at (0, 1), then marked as a block
    // and copied to (0, 3).
    std::string script =
        "at 10 press SPACE\nwait 1500\npress E\nwait 200\n"
        "press DOWN\npress F2\ntype \"KWARTHEL\"\npress F2\n"
        "press HOME\npress DOWN\npress ALT+B\n";
    for (int i = 0; i < 7; ++i) script += "press RIGHT\n";
    script +=
        "press ALT+B\npress ENTER\npress ENTER\n"
        "press HOME\npress DOWN\npress DOWN\npress DOWN\npress SPACE\n";
    // The copy mirrored.
    script += "press ALT+B\n";
    for (int i = 0; i < 7; ++i) script += "press RIGHT\n";
    script +=
        "press ALT+B\npress DOWN\npress DOWN\npress DOWN\npress DOWN\n"
        "press ENTER\npress ENTER\n";
    // The mirrored word saved as a picture (the dialog starts on Mirror).
    script += "press ALT+B\n";
    for (int i = 0; i < 7; ++i) script += "press LEFT\n";
    script +=
        "press ALT+B\npress DOWN\npress DOWN\npress DOWN\npress ENTER\npress ENTER\n"
        "type \"word\"\npress ENTER\npress ENTER\n";
    // The "K" grabbed and the empty board around the words filled with it.
    script +=
        "press HOME\npress DOWN\npress INSERT\npress DOWN\npress DOWN\npress DOWN\n"
        "press DOWN\npress F\nwait 100\n";
    s.write("keys.txt", std::vector<uint8_t>(script.begin(), script.end()));
    ASSERT_EQ(kwtool(s.t.dir.path,
                     "session --dir . --keys keys.txt --seed 7 --text out.txt --result result.json "
                     "--config given.cfg -- -lWALK"),
              0)
        << text_of(s.read("stderr.txt"));
    const std::vector<uint8_t> result = s.read("result.json");
    nlohmann::json json = nlohmann::json::parse(result.begin(), result.end(), nullptr, false);
    EXPECT_EQ(json["ended"], "script");
    const std::string dump = text_of(s.read("out.txt"));
    // The new world's player in the corner, the words, and K all around.
    EXPECT_EQ(row_cells(dump, 0, 10), "☻KKKKKKKKK") << dump;
    EXPECT_EQ(row_cells(dump, 1, 10), "KWARTHELKK") << dump;
    EXPECT_EQ(row_cells(dump, 2, 10), "KKKKKKKKKK") << dump;
    EXPECT_EQ(row_cells(dump, 3, 10), "LEHTRAWKKK") << dump;
    EXPECT_EQ(row_cells(dump, 18, 80), std::string(80, 'K')) << dump;
    EXPECT_EQ(row_cells(dump, 20, 42), "│ WORLD  BOARD  THING  CURSOR  SHOW  MISC ");
    const std::string picture = text_of(s.read("WORD.ANS"));
    EXPECT_NE(picture.find("LEHTRAWK"), std::string::npos) << picture;
    EXPECT_EQ(picture.find("KWARTHEL"), std::string::npos);
}

}  // namespace
}  // namespace kw::test
