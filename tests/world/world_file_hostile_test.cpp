// Files that break the layout: each is refused before the world is touched.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "game/game_start.h"
#include "tests/world/world_file_fixture.h"

namespace kw::test {
namespace {

// Title field, protection mode and magic make 29 bytes. This holds for mode 0; a protected file
// has 15 password bytes between the mode and the magic.
constexpr size_t HEAD = 25 + 1 + 3;
// The blocks before this point have fixed sizes, so the sum is 4230. Four bytes there give the
// position of the global robot's record, and the board count follows at 4234.
constexpr size_t GLOBAL_AT = HEAD + 3584 + 323 + 1 + 3 + 128 + 90 + 4 + 4 + 1 + 12 + 3 + 48;
constexpr size_t B_AT = GLOBAL_AT + 4;

// Reads four bytes, lowest first. The top byte is widened before its shift, because a value of 128
// or more moved up 24 bits does not fit a signed int.
uint32_t u32_at(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
void put_u32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// The receiving side: a world of its own whose state a refused load keeps.
struct Receiver {
    FileSide side;
    // Marks one name and one cell, so that a load which wrote to them before refusing would be
    // noticed.
    Receiver() {
        std::strcpy(side.world().board_names[0], "Kept");
        side.world().board.level_id[7] = 5;
    }
    // One receiver takes many files in turn, so the reporter is emptied first and the single
    // report counted below belongs to this file. The ASSERT guards the access to the first report.
    void expect_refused(const std::vector<uint8_t>& file, bool saved_game = false) {
        side.t.reporter.clear();
        side.write("H.KWT", file);
        EXPECT_EQ(side.load("H.KWT", PASSWORD_NONE, saved_game), 1);
        ASSERT_EQ(side.t.reporter.reports().size(), 1u);
        const auto& r = side.t.reporter.reports()[0];
        EXPECT_EQ(r.message, "Error loading world");
        EXPECT_EQ(r.kind, BOX_ERROR);
        EXPECT_EQ(r.options, OPT_OK | OPT_HELP);
        EXPECT_EQ(r.code, 0x0D03);
        EXPECT_STREQ(side.world().board_names[0], "Kept");
        EXPECT_EQ(side.world().current_board, 0);
        EXPECT_EQ(side.world().board.level_id[7], 5);
        EXPECT_EQ(side.t.store.entry(0).kind, STORE_CURRENT);
    }
};

std::vector<uint8_t> small_world(bool custom_sfx, bool saved_game = false) {
    FileSide a;
    if (custom_sfx) {
        a.world().custom_sfx_on = 1;
        std::strcpy(a.world().custom_sfx[3], "abc");
    }
    a.put_robot(1, 3, 3, "r", {0xFF, 0});
    a.t.store.store_current();
    EXPECT_EQ(a.save("SMALL.KWT", saved_game), 0);
    return a.read("SMALL.KWT");
}

TEST(WorldFileHostile, TruncatedAnywhere) {
    for (bool sfx : {false, true}) {
        const std::vector<uint8_t> whole = small_world(sfx);
        Receiver r;
        // Starts with an empty file and ends one byte short of the whole. Even the empty one must
        // give the report for a damaged file, not the one for a file that does not exist.
        for (size_t length = 0; length < whole.size(); ++length) {
            SCOPED_TRACE(length);
            r.expect_refused(std::vector<uint8_t>(whole.begin(), whole.begin() + length));
            // A fatal failure in the helper ends the helper alone. Without this check the loop
            // would go on and repeat it for the remaining lengths.
            if (HasFatalFailure()) return;
        }
        // The same receiver then accepts all the bytes, which shows that the length alone caused
        // the refusals.
        r.side.write("H.KWT", whole);
        EXPECT_EQ(r.side.load("H.KWT"), 0);
    }
}

TEST(WorldFileHostile, SavedGameTruncatedAnywhere) {
    const std::vector<uint8_t> whole = small_world(false, true);
    Receiver r;
    for (size_t length = 0; length < whole.size(); ++length) {
        SCOPED_TRACE(length);
        r.expect_refused(std::vector<uint8_t>(whole.begin(), whole.begin() + length), true);
        if (HasFatalFailure()) return;
    }
}

TEST(WorldFileHostile, BadCountsAndTableEntries) {
    // The sample has boards 0 and 5, no sound effects, no protection.
    FileSide a;
    a.make_sample_world(false);
    ASSERT_EQ(a.save("GOOD.KWT"), 0);
    const std::vector<uint8_t> good = a.read("GOOD.KWT");
    // With six slots the names start at 4235, 25 bytes each, and the table at 4385, eight bytes a
    // slot: length first, then position. Board 5's entry is thus at table + 40, its position at
    // table + 44.
    const size_t p = B_AT + 1;
    const size_t table = p + 25 * 6;
    const uint32_t global = u32_at(good, GLOBAL_AT);
    const uint32_t pos0 = u32_at(good, table + 4);
    const uint32_t len0 = u32_at(good, table);
    const uint32_t pos5 = u32_at(good, table + 44);
    const uint32_t len5 = u32_at(good, table + 40);
    // Board 5: shape 2, no overlay, 60 × 20, two sensors last.
    ASSERT_EQ(good[pos5], 2);
    ASSERT_EQ(good[pos5 + 1], 60);
    // Counts back from the board's end: two sensor records of 32 bytes, and before them the byte
    // that says how many there are.
    const uint32_t sensor_count5 = pos5 + len5 - 1 - 2 * 32;
    ASSERT_EQ(good[sensor_count5], 2);

    using Patch = std::function<void(std::vector<uint8_t>&)>;
    // Each patch damages its own copy of the good file. Writing 0 at B_AT also has a second
    // meaning: a zero there marks a block of custom sound effects, so the bytes behind it no
    // longer read as board names.
    const std::pair<const char*, Patch> patches[] = {
        {"protection mode 4", [](auto& f) { f[25] = 4; }},
        {"no boards", [&](auto& f) { f[B_AT] = 0; }},
        {"151 boards", [&](auto& f) { f[B_AT] = 151; }},
        {"board past the end",
         [&](auto& f) { put_u32(f, table + 44, static_cast<uint32_t>(f.size()) + 1); }},
        {"board longer than the file", [&](auto& f) { put_u32(f, table + 40, 0x00FFFFFF); }},
        {"position and length wrap around",
         [&](auto& f) {
             // In 32 bits 0xFFFFFF00 + 0x200 is 0x100. A check that added them without widening
             // would see a board ending at byte 256, well inside the file.
             put_u32(f, table + 44, 0xFFFFFF00u);
             put_u32(f, table + 40, 0x00000200u);
         }},
        {"boards overlap", [&](auto& f) { put_u32(f, table + 44, pos0 + len0 - 1); }},
        {"board over the table", [&](auto& f) { put_u32(f, table + 4, static_cast<uint32_t>(p)); }},
        {"board over the global robot", [&](auto& f) { put_u32(f, table + 4, global + 10); }},
        {"board shorter than any board", [&](auto& f) { put_u32(f, table, 20); }},
        {"global robot past the end",
         [&](auto& f) { put_u32(f, GLOBAL_AT, static_cast<uint32_t>(f.size()) - 20); }},
        {"global program past the end",
         [&](auto& f) {
             // The record opens with the program length, low byte first, so these two bytes claim
             // 65535 bytes of program.
             f[global] = 0xFF;
             f[global + 1] = 0xFF;
         }},
        {"global robot over the table", [&](auto& f) { put_u32(f, GLOBAL_AT, global - 40); }},
        {"global robot inside a board", [&](auto& f) { put_u32(f, GLOBAL_AT, pos5 + 8); }},
        // What a board's own bytes hold is checked too: making such a board
        // current later could only end the program.
        {"board layer taller than its arrays", [&](auto& f) { f[pos5 + 3] = 101; }},
        {"board with 20 sensors", [&](auto& f) { f[sensor_count5] = 20; }},
        {"board with 200 robots",
         [&](auto& f) {
             // The robot count follows the six layers and the settings block.
             std::vector<uint8_t> bytes(f.begin() + pos5, f.begin() + pos5 + len5);
             // Starts behind the shape byte and walks the packed layers, since their lengths
             // depend on the cells. Four size bytes open a layer. A code below 128 is one cell; a
             // higher one is a run of code - 128 cells whose value is the next byte, so 133
             // followed by 7 means five cells of 7.
             size_t at = 1;
             for (int layer = 0; layer < 6; ++layer) {
                 uint32_t cells = 60 * 20;
                 at += 4;
                 for (uint32_t done = 0; done < cells;) {
                     uint8_t code = bytes[at++];
                     if (code < 128) {
                         ++done;
                     } else {
                         done += code - 128u;
                         ++at;
                     }
                 }
             }
             at += 220;
             ASSERT_EQ(bytes[at], 2);  // robot 2 is the highest used
             f[pos5 + at] = 200;
         }},
        {"board cut short", [&](auto& f) { put_u32(f, table + 40, len5 - 1); }},
        // Board 0 always exists: the title screen makes it current.
        {"no board 0",
         [&](auto& f) {
             // Length 0 and position 0 are how an unused slot is stored, so the entry is well
             // formed and the refusal must come from the slot being number 0.
             put_u32(f, table, 0);
             put_u32(f, table + 4, 0);
         }},
    };
    Receiver r;
    for (const auto& [what, patch] : patches) {
        SCOPED_TRACE(what);
        std::vector<uint8_t> f = good;
        patch(f);
        r.expect_refused(f);
    }
    r.side.write("H.KWT", good);
    EXPECT_EQ(r.side.load("H.KWT"), 0);
}

TEST(WorldFileHostile, SoundEffectLongerThanItsField) {
    std::vector<uint8_t> f = small_world(true);
    ASSERT_EQ(f[B_AT], 0);
    // Entry 3 is "abc" (L = 4): make it claim 70 bytes.
    size_t at = B_AT + 3;
    // An entry is a length byte and that many bytes, closing zero included. The three unused ones
    // before it have length 1, so the offset goes from B_AT + 3 over 5 and 7 to 9.
    for (int i = 0; i < 3; ++i) at += f[at] + 1u;
    ASSERT_EQ(f[at], 4);
    Receiver r;
    f[at] = 70;
    r.expect_refused(f);
}

// The board a saved game was on is made current by whoever restores it; a
// game on a board that the file does not hold loads, and goes on on board 0.
TEST(WorldFileHostile, SavedGameOnABoardItDoesNotHold) {
    FileSide a;
    a.t.store.store_current();
    a.t.store.new_board(2, false);
    a.t.store.store_current();
    ASSERT_EQ(a.save("S.SAV", true), 0);
    const std::vector<uint8_t> good = a.read("S.SAV");
    ASSERT_EQ(good[5], 2);
    // The file holds boards 0 and 2. Number 1 is a gap between them, and 3, 149 and 255 lie beyond
    // the last slot.
    for (int board : {1, 2, 3, 149, 255}) {
        SCOPED_TRACE(board);
        std::vector<uint8_t> f = good;
        f[5] = static_cast<uint8_t>(board);
        FileSide b;
        b.write("H.SAV", f);
        LoadDetails details;
        ASSERT_EQ(b.load("H.SAV", PASSWORD_NONE, true, &details), 0);
        EXPECT_TRUE(b.t.reporter.reports().empty());
        // The load hands the number on just as the file has it; choosing board 0 instead is left
        // to resume_saved_game.
        EXPECT_EQ(details.current_board, board);
        resume_saved_game(b.ctx(), details.current_board);
        EXPECT_EQ(b.world().current_board, board == 2 ? 2 : 0);
    }
}

TEST(WorldFileHostile, SavedGameWithTooManyCounters) {
    FileSide a;
    a.t.store.store_current();
    const size_t c_at = 6 + 3584 + 323 + 1 + 3 + 128 + 90 + 16 + 4 + 5 + 16 + 16 + 8 + 5 + 5 + 13 +
                        24 + 48 + 16 + 1 + 4 + 3;
    ASSERT_EQ(a.save("C.SAV", true), 0);
    std::vector<uint8_t> f = a.read("C.SAV");
    EXPECT_EQ(f[c_at] | (f[c_at + 1] << 8), 0);  // every counter 0: none stored
    a.world().counters[0].value = 1;
    ASSERT_EQ(a.save("C.SAV", true), 0);
    f = a.read("C.SAV");
    ASSERT_EQ(f[c_at] | (f[c_at + 1] << 8), 1);
    // Low byte first this is 0x03FD, so the file claims 1021 counters while it stores one.
    f[c_at] = 0xFD;  // 1021
    f[c_at + 1] = 0x03;
    Receiver r;
    r.expect_refused(f, true);
}

}  // namespace
}  // namespace kw::test
