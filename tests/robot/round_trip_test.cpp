// Every line the assembler can make survives the disassembler and the
// assembler: for every command with a template, lines with random parameters
// of every form their kinds allow print as text that assembles to the same
// bytes, under every display option.
//
// The generator keeps to what the assembler can produce, which leaves out:
// - strings holding a double quote: no text form makes one (a double quote
//   always ends a string, and bare text turns it into a single quote);
// - items beyond 8: they print as INVALID, which is refused.
// Other values beyond their kind's range print as numbers and come back.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "robot/assembler.h"
#include "robot/command_table.h"
#include "robot/disassembler.h"
#include "robot/program_format.h"
#include "screen/thing_catalogue.h"
#include "tests/robot/robot_test_util.h"

namespace kw {
namespace {

class LineMaker {
public:
    explicit LineMaker(uint32_t seed) : rng_(seed) {}

    int below(int n) { return static_cast<int>(rng_() % static_cast<uint32_t>(n)); }

    std::string text(int max_len) {
        // Printable characters, separators, quotes other than the double one,
        // and bytes above 127.
        static constexpr char POOL[] = "abcXYZ019 ,;'?!=<>$-p&%*[:.|/@~";
        std::string s;
        int n = below(max_len + 1);
        for (int i = 0; i < n; ++i) {
            if (below(8) == 0) s += static_cast<char>(128 + below(128));
            else s += POOL[below(static_cast<int>(sizeof POOL) - 1)];
        }
        return s;
    }

    void param(LineBuilder& line, uint8_t kind) {
        bool counter = kind_accepts_counter(kind) && below(4) == 0;
        if (kind == PARAM_STRING || counter) {
            line.string(text(12));
            return;
        }
        int v = 0;
        switch (kind) {
            case PARAM_NUMBER: v = below(65536); break;
            case PARAM_CHAR: v = below(256); break;
            case PARAM_COLOR: v = below(COLOR_ANY + 1); break;
            case PARAM_DIR: v = below(256); break;
            case PARAM_ITEM: v = below(ITEM_COUNT); break;
            case PARAM_EQUALITY: v = below(EQUALITY_COUNT); break;
            case PARAM_CONDITION: {
                // Any condition may carry a direction in its high byte: the
                // assembler puts one there whenever a direction follows.
                v = below(CONDITION_COUNT) | (below(2) ? below(256) << 8 : 0);
                break;
            }
            case PARAM_THING: v = below(128); break;
            case PARAM_PARAM: v = below(PARAM_ANY + 1); break;
        }
        // Now and then a value beyond the kind's range (items aside).
        if (kind != PARAM_ITEM && below(8) == 0) v = out_of_range(kind);
        line.immediate(static_cast<uint16_t>(v));
    }

private:
    int out_of_range(uint8_t kind) {
        switch (kind) {
            case PARAM_CHAR: return 256 + below(65536 - 256);
            case PARAM_COLOR: return COLOR_ANY + 1 + below(65535 - COLOR_ANY);
            case PARAM_DIR: return 256 + below(65536 - 256);
            case PARAM_EQUALITY: return EQUALITY_COUNT + below(65536 - EQUALITY_COUNT);
            case PARAM_CONDITION:
                return CONDITION_COUNT + below(256 - CONDITION_COUNT) + (below(256) << 8);
            case PARAM_THING: return 128 + below(65536 - 128);
            case PARAM_PARAM: return PARAM_ANY + 1 + below(65535 - PARAM_ANY);
            default: return below(65536);
        }
    }

    std::mt19937 rng_;
};

TEST(RoundTrip, EveryTemplateWithRandomParameters) {
    LineMaker maker(2026);
    DisplayOptions options[4];
    options[1].lowercase_keywords = false;
    options[2].number_base = 16;
    options[3].lowercase_keywords = false;
    options[3].number_base = 16;
    std::string text;
    int checked = 0;
    for (int c = 0; c < COMMAND_COUNT; ++c) {
        const CommandInfo& info = command_info(static_cast<uint8_t>(c));
        if (info.text.empty()) continue;
        for (int sample = 0; sample < 300; ++sample) {
            LineBuilder line(static_cast<uint8_t>(c));
            for (int k = 0; k < info.param_count; ++k) maker.param(line, info.kinds[k]);
            ASSERT_TRUE(line.finish(MAX_ASSEMBLED_LENGTH));
            const DisplayOptions& opt = options[sample % 4];
            disassemble_line(line.bytes(), opt, text);
            AssembledLine back;
            bool ok = try_assemble_line(text, back);
            std::string want = test::to_hex(line.bytes().data(), line.size());
            ASSERT_TRUE(ok) << "command " << c << ": " << text << "\n  from " << want;
            ASSERT_EQ(test::to_hex(back.bytes.data(), back.size), want)
                << "command " << c << ": " << text;
            ++checked;
        }
    }
    EXPECT_EQ(checked, 230 * 300);
}

// A condition keeps its high byte through the text whether or not it takes a
// direction ("if aligned NORTH" assembles to 0x0105 and must print so).
TEST(RoundTrip, EveryConditionWithEveryHighByte) {
    std::string text;
    for (int cond = 0; cond < CONDITION_COUNT; ++cond) {
        for (int high = 0; high < 256; ++high) {
            LineBuilder line(18);  // IF {condition} {string}
            line.immediate(static_cast<uint16_t>(cond | high << 8));
            line.string("x");
            ASSERT_TRUE(line.finish(MAX_ASSEMBLED_LENGTH));
            disassemble_line(line.bytes(), {}, text);
            AssembledLine back;
            ASSERT_TRUE(try_assemble_line(text, back)) << text;
            ASSERT_EQ(test::to_hex(back.bytes.data(), back.size),
                      test::to_hex(line.bytes().data(), line.size()))
                << text;
        }
    }
}

// The Player and Scroll things share their names with keywords, so a line
// that names them can read as another command that has the keyword at that
// place (IF ... Player ... at X Y against IF {dir} of PLAYER is ...). Every
// command with a thing, holding either of them, must come back as itself.
TEST(RoundTrip, EveryThingSlotHoldingPlayerOrScroll) {
    LineMaker maker(7);
    std::string text;
    for (int c = 0; c < COMMAND_COUNT; ++c) {
        const CommandInfo& info = command_info(static_cast<uint8_t>(c));
        bool has_thing = false;
        for (int k = 0; k < info.param_count; ++k) has_thing |= info.kinds[k] == PARAM_THING;
        if (!has_thing) continue;
        for (uint16_t thing : {uint16_t{PLAYER}, uint16_t{SCROLL}}) {
            for (int sample = 0; sample < 50; ++sample) {
                LineBuilder line(static_cast<uint8_t>(c));
                for (int k = 0; k < info.param_count; ++k) {
                    if (info.kinds[k] == PARAM_THING) line.immediate(thing);
                    else maker.param(line, info.kinds[k]);
                }
                ASSERT_TRUE(line.finish(MAX_ASSEMBLED_LENGTH));
                disassemble_line(line.bytes(), {}, text);
                AssembledLine back;
                ASSERT_TRUE(try_assemble_line(text, back)) << "command " << c << ": " << text;
                ASSERT_EQ(test::to_hex(back.bytes.data(), back.size),
                          test::to_hex(line.bytes().data(), line.size()))
                    << "command " << c << ": " << text;
            }
        }
    }
}

// The blank line has no template: its text is empty, which assembles to it.
TEST(RoundTrip, BlankLine) {
    LineBuilder blank(CMD_BLANK);
    ASSERT_TRUE(blank.finish());
    AssembledLine back;
    ASSERT_TRUE(try_assemble_line(disassemble_line(blank.bytes()), back));
    EXPECT_EQ(test::to_hex(back.bytes.data(), back.size), "01 2F 01");
}

}  // namespace
}  // namespace kw
