// What the world-file tests share: a TestContext, the hooks of a load or save (a scripted
// password prompt and a recording progress meter), a sample world with
// boards 0 and 5, and helpers to read and write files and snapshot boards.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "screen/charset_palette.h"
#include "services/progress_meter.h"
#include "tests/support/test_context.h"
#include "world/protection.h"
#include "world/stored_board.h"
#include "world/things.h"
#include "world/world_file.h"

namespace kw::test {

// Tallies what a save or load does with its meter. The titles and closes add up over the object's
// life, while steps and advances start afresh at each open. After one save and one load there are
// two titles and closes is 2, but advances holds the load's count alone.
class RecordingMeter : public ProgressMeter {
public:
    void open(std::string_view title, int total) override {
        titles.emplace_back(title);
        steps = total;
        advances = 0;
    }
    void advance() override { ++advances; }
    void close() override { ++closes; }
    std::vector<std::string> titles;
    int steps = 0;
    int advances = 0;
    int closes = 0;
};

// One program side: the world-side owners plus the look, wired together.
struct FileSide {
    // Binds charset and palette to objects inside t and gives hooks the addresses of this object's
    // own prompt and meter. A FileSide therefore has to stay where it was built: the pointers in a
    // copy would still lead to the original. Since t is declared first, it exists before the
    // references are bound.
    explicit FileSide(const HeadlessOptions& options = {})
        : t(options), charset(t.charset), palette(t.palette) {
        hooks.prompt = &prompt;
        hooks.progress = &meter;
    }

    TestContext t;
    Charset& charset;
    Palette& palette;
    ScriptedPasswordPrompt prompt;
    RecordingMeter meter;
    WorldFileHooks hooks;

    Context& ctx() { return t.ctx; }
    World& world() { return *t.world; }
    Board& board() { return t.world->board; }
    std::string path(const std::string& name) const { return t.dir.path + "/" + name; }

    // A file that cannot be opened yields an empty vector rather than a failure.
    std::vector<uint8_t> read(const std::string& name) const {
        std::ifstream in(path(name), std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }
    // A fresh file each time (emptying one in place makes some file systems
    // flush it to disk on close, which slows the tests that write thousands).
    void write(const std::string& name, const std::vector<uint8_t>& bytes) const {
        std::remove(path(name).c_str());
        std::ofstream out(path(name), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }

    int save(const std::string& name, bool saved_game = false, bool faded = false) {
        return save_world(ctx(), hooks, name, saved_game, faded);
    }
    int load(const std::string& name, uint8_t password_mode = PASSWORD_NONE,
             bool saved_game = false, LoadDetails* details = nullptr) {
        return load_world(ctx(), hooks, name, password_mode, saved_game, details);
    }

    // The current board's stored bytes.
    std::vector<uint8_t> snapshot() {
        // The buffer gets its full size before the packing starts. EXPECT is used because ASSERT
        // cannot return from a function that yields a value.
        std::vector<uint8_t> bytes(packed_board_size(board()));
        MemorySink sink(bytes);
        EXPECT_TRUE(pack_board(world(), t.memory, sink));
        return bytes;
    }

    // Gives a slot a program of exactly program.size() bytes. The span is fetched after the
    // resize, since one taken earlier would describe the old length. A failed ASSERT leaves this
    // helper, but its caller runs on.
    void set_program(int slot, const std::vector<uint8_t>& program) {
        ASSERT_EQ(
            t.memory.resize_item(ItemKind::ROBOT, slot, static_cast<uint32_t>(program.size())), 0);
        std::span<uint8_t> p = t.memory.program(slot);
        std::copy(program.begin(), program.end(), p.begin());
    }

    // A robot lives in two places that must agree: the record in its slot, and a cell whose id is
    // ROBOT and whose param is the slot number.
    void put_robot(int slot, int x, int y, const char* name, const std::vector<uint8_t>& program) {
        RobotRecord& r = board().robots[slot];
        r.used = 1;
        std::strncpy(r.name, name, NAME_FIELD - 1);
        r.xpos = static_cast<int16_t>(x);
        r.ypos = static_cast<int16_t>(y);
        set_program(slot, program);
        // Cells are addressed by array_width, not board_width, so a board can be narrowed to 60
        // columns before things are placed on it.
        int at = x + y * board().header.array_width;
        board().level_id[at] = ROBOT;
        board().level_param[at] = static_cast<uint8_t>(slot);
    }

    void put_scroll(int slot, int x, int y, const std::string& text) {
        ScrollRecord& s = board().scrolls[slot];
        s.used = 1;
        // The size comes from the string object, not from a search for a zero byte, so the closing
        // zero that callers include is stored as well.
        ASSERT_EQ(t.memory.resize_item(ItemKind::SCROLL, slot, static_cast<uint32_t>(text.size())),
                  0);
        std::span<uint8_t> p = t.memory.text(slot);
        std::memcpy(p.data(), text.data(), text.size());
        int at = x + y * board().header.array_width;
        board().level_id[at] = SCROLL;
        board().level_param[at] = static_cast<uint8_t>(slot);
    }

    void put_sensor(int slot, int x, int y, const char* name) {
        SensorRecord& s = board().sensors[slot];
        s.used = 1;
        std::strncpy(s.name, name, NAME_FIELD - 1);
        std::strncpy(s.robot_to_mail, "guard", NAME_FIELD - 1);
        int at = x + y * board().header.array_width;
        board().level_id[at] = SENSOR;
        board().level_param[at] = static_cast<uint8_t>(slot);
    }

    void set_password(uint8_t mode, const char* text) {
        world().protection_mode = mode;
        // Clearing the whole field first keeps letters of a longer, earlier password from
        // surviving behind a shorter one.
        std::memset(world().password, 0, sizeof world().password);
        std::strncpy(world().password, text, 15);
    }

    // Boards 0 and 5 with robots, scrolls and sensors, a global robot with a
    // program, world settings, a changed palette and glyph; everything stored.
    void make_sample_world(bool custom_sfx) {
        World& w = world();
        std::strcpy(w.board_names[0], "Title board");
        w.header.edging_color = 3;
        w.header.first_board = 5;
        w.header.starting_lives = 4;
        // 513 is 0x0201: its two bytes differ, so swapping them in the file would show.
        w.header.death_x = 513;
        w.things.missile_color = 12;
        w.things.id_damage[40] = 77;
        std::strcpy(w.status_counters[2], "KEYS");
        if (custom_sfx) {
            w.custom_sfx_on = 1;
            std::strcpy(w.custom_sfx[0], "cdefg");
            // 68 letters and the zero make 69 bytes, the longest effect the layout test accepts,
            // here in the last of the 50 entries.
            std::memset(w.custom_sfx[49], 'a', 68);
            w.custom_sfx[49][68] = '\0';
        }
        palette.set_rgb(4, 10, 20, 30);
        std::array<uint8_t, GLYPH_ROWS> glyph{};
        glyph.fill(0x5A);
        charset.set_glyph(65, glyph);
        set_program(GLOBAL_ROBOT, {0xFF, 3, 2, 0, 5, 0, 3, 0});
        std::strcpy(board().robots[GLOBAL_ROBOT].name, "global");

        // Robots 1 and 4 leave slots 2 and 3 unused, so the stored board has a gap in its robot
        // numbers.
        put_robot(1, 10, 3, "first", {0xFF, 3, 2, 0, 1, 0, 3, 0});
        put_robot(4, 11, 3, "fourth", std::vector<uint8_t>(40, 7));
        // The explicit 8 counts the leading mark, five letters, the newline and the closing zero.
        // Without it the string would end before that zero.
        put_scroll(2, 20, 8, std::string("\x01hello\x0a\x00", 8));
        put_sensor(3, 30, 9, "door");
        // Colours of 128 and above take two bytes a cell: a board of 40 KiB.
        for (int i = 0; i < LAYER_SIZE; ++i) {
            // Neighbouring cells differ too: level_color starts 128, 165, 202, 239, so no run of
            // equal cells shortens the packed layer.
            board().level_color[i] = static_cast<uint8_t>(128 + (i * 37) % 128);
            board().under_color[i] = static_cast<uint8_t>(128 + (i * 11) % 127);
            board().under_param[i] = static_cast<uint8_t>(128 + (i * 5) % 125);
            board().overlay_color[i] = static_cast<uint8_t>(128 + (i * 3) % 113);
        }
        board().header.overlay_mode = 1;
        board().overlay_char[5] = 'X';
        std::strcpy(board().header.mod_name, "song.mod");
        // Board 0 has to be put away here, before new_board makes board 5 the one that board()
        // refers to.
        t.store.store_current();

        t.store.new_board(5, false);
        std::strcpy(w.board_names[5], "Fifth");
        board().header.board_width = 60;
        board().header.board_height = 20;
        put_robot(2, 1, 1, "lone", {0xFF, 0});
        put_scroll(1, 2, 2, std::string("\x01\x0a\x00", 3));
        put_scroll(5, 3, 2, std::string("\x01two\x0alines\x0a\x00", 12));
        put_sensor(1, 4, 4, "s1");
        put_sensor(2, 5, 4, "s2");
        t.store.store_current();
    }
};

}  // namespace kw::test
