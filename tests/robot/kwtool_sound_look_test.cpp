// The sound and look commands in the program's own assembly, through kwtool
// run: a robot of a world file loads a palette lying beside the world,
// redraws a glyph and plays a note; the saved game at the end holds the
// palette and the glyph, and the audio the note.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "robot/program_text.h"
#include "tests/support/kwtool_runner.h"
#include "tests/world/world_file_fixture.h"

namespace kw::test {
namespace {

std::vector<uint8_t> program(const char* text) {
    TextAssembly a = text_to_program(text);
    EXPECT_TRUE(a.rejected.empty());
    return a.program;
}

TEST(KwtoolSoundLook, ARobotsPaletteGlyphAndNoteReachTheSavedGameAndTheAudio) {
    FileSide s;
    Board& b = s.board();
    b.header.board_width = 30;
    b.header.board_height = 10;
    b.level_id[9 + 9 * 100] = PLAYER;
    RobotRecord& g = b.robots[GLOBAL_ROBOT];
    g.used = 1;
    s.set_program(GLOBAL_ROBOT, program("load palette \"grey.pal\"\n"
                                        "char edit 65 to 1 2 3 4 5 6 7 8 9 10 11 12 13 14\n"
                                        "scroll char 65 to n\n"
                                        "play \"qa\"\n"
                                        "end"));
    g.program_position = 1;
    s.t.store.store_current();
    ASSERT_EQ(s.save("SOUND.KWT"), 0);
    // Two colours and a half: the third is not whole and stays as it was.
    s.write("GREY.PAL", {10, 20, 30, 40, 50, 60, 1, 2});

    ASSERT_EQ(kwtool(s.t.dir.path, "run SOUND.KWT --cycles 10 --save OUT.SAV --audio out.wav"), 0)
        << text_of(s.read("stderr.txt"));

    FileSide back;
    back.write("OUT.SAV", s.read("OUT.SAV"));
    ASSERT_EQ(back.load("OUT.SAV", PASSWORD_NONE, true), 0);
    const Rgb6 c0 = back.t.palette.get_rgb(0);
    const Rgb6 c1 = back.t.palette.get_rgb(1);
    const Rgb6 c2 = back.t.palette.get_rgb(2);
    EXPECT_EQ((std::array<int, 9>{c0.r, c0.g, c0.b, c1.r, c1.g, c1.b, c2.r, c2.g, c2.b}),
              (std::array<int, 9>{10, 20, 30, 40, 50, 60, DEFAULT_PALETTE[2].r,
                                  DEFAULT_PALETTE[2].g, DEFAULT_PALETTE[2].b}));
    std::array<uint8_t, GLYPH_ROWS> glyph{};
    back.t.charset.get_glyph(65, glyph);
    EXPECT_EQ(glyph,
              (std::array<uint8_t, GLYPH_ROWS>{2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 1}));

    // The quarter note sounds: 145 ticks of 2 ms somewhere in the audio.
    const std::vector<uint8_t> wav = s.read("out.wav");
    ASSERT_GT(wav.size(), 44u);
    size_t sounding = 0;
    for (size_t i = 44; i + 4 <= wav.size(); i += 4) {
        sounding += (wav[i] | wav[i + 1]) != 0;
    }
    EXPECT_GT(static_cast<double>(sounding), 0.9 * 145 * 88.2);
    EXPECT_LT(static_cast<double>(sounding), 1.1 * 145 * 88.2);
}

}  // namespace
}  // namespace kw::test
