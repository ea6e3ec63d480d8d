// The editor's tools reached from the world editor's keys: the Export and
// Import menus, the ANSi placing mode, the character, palette and
// sound-effect editors, each run from a key script on the headless driver.
#include "editor/editor_tools.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "editor/import_export.h"
#include "editor/world_editor.h"
#include "game/cell_ops.h"
#include "robot/program_text.h"
#include "sound/note_string.h"
#include "tests/support/kwtool_runner.h"
#include "tests/support/random_board.h"
#include "tests/support/screen_fixture.h"
#include "tests/support/test_context.h"
#include "ui/headless_driver.h"
#include "world/board_store.h"
#include "world/protection.h"
#include "world/stored_board.h"
#include "world/things.h"
#include "world/world_file.h"
#include "world/world_look.h"

namespace kw {
namespace {

// An editor on a test's owners. The hooks, and so the tools' memory, last
// across runs as they do across the program's visits to the editor.
struct ToolsRig {
    TestContext t;
    ToolkitDriver d;
    EditorHooks hooks;
    std::optional<WorldEditor> editor;
    // Reports on the screen (answered by the script) rather than recorded.
    bool boxes_on_screen = false;

    DriverRun run(const std::string& script,
                  const std::function<void(WorldEditor&)>& setup = nullptr) {
        Reporter* recording = t.ctx.reporter;
        if (boxes_on_screen) t.ctx.reporter = &d.message_box;
        DriverRun r = d.run("nomouse\n" + script, [&](Toolkit& tk) {
            t.ctx.toolkit = &tk;
            editor.emplace(t.ctx, tk, &hooks);
            editor->enter();
            if (setup) setup(*editor);
            editor->main_loop();
        });
        t.ctx.reporter = recording;
        return r;
    }
    EditorState& state() { return editor->state(); }
    World& world() { return *t.world; }
    Board& board() { return t.world->board; }
    std::string path(const std::string& name) { return t.dir.path + "/" + name; }
    std::vector<uint8_t> file(const std::string& name) {
        std::ifstream in(path(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    void write(const std::string& name, const std::string& bytes) {
        std::ofstream(path(name), std::ios::binary) << bytes;
    }
    bool exists(const std::string& name) { return std::ifstream(path(name)).good(); }
    const std::vector<RecordingReporter::Report>& reports() { return t.reporter.reports(); }
    void save(const std::string& name) {
        t.store.store_current();
        WorldFileHooks file_hooks;
        ASSERT_EQ(save_world(t.ctx, file_hooks, name, false), 0);
    }
    void load(const std::string& name) {
        WorldFileHooks file_hooks;
        ASSERT_EQ(load_world(t.ctx, file_hooks, name, PASSWORD_NONE, false), 0);
        ASSERT_TRUE(t.store.switch_board(0));
    }
};

std::string repeat(const std::string& keys, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += keys;
    return s;
}

// Rows of the Export list and of the Import list.
enum { EX_BOARD, EX_CHARSET, EX_ANSI, EX_TEXT, EX_PALETTE, EX_SFX };
enum { IM_BOARD, IM_CHARSET, IM_ANSI, IM_WORLD, IM_PALETTE, IM_SFX, IM_ANSI_PLACED };

// Alt+X, the row, OK, the name typed, OK.
std::string export_keys(int row, const std::string& name) {
    return "press ALT+X\n" + repeat("press DOWN\n", row) + "press TAB\npress ENTER\ntype \"" +
           name + "\"\npress ENTER\npress ENTER\n";
}
// Alt+I, the row, OK, and the chooser's first file.
std::string import_keys(int row) {
    return "press ALT+I\n" + repeat("press DOWN\n", row) + "press TAB\npress ENTER\npress ENTER\n";
}
// The row of "Import ANSi as-" counted from the one it opens on, then OK.
std::string picture_keys(int down) {
    return repeat("press DOWN\n", down) + "press TAB\npress ENTER\n";
}

TEST(EditorTools, TheMenusAsTheyOpen) {
    struct Case {
        std::string key;
        std::string title;  // with its blanks, centred on the frame
        int title_column;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {"ALT+X",
         " Export as: ",
         34,
         {"Board file (KWB)", "Character set (CHR)", "Ansi display (ANS)", "Text file (TXT)",
          "Palette (PAL)", "Sound effects (SFX)"}},
        {"ALT+I",
         " Import: ",
         36,
         {"Board file (KWB)", "Character set (CHR)", "Ansi display (ANS)", "World file (KWT)",
          "Palette (PAL)", "Sound effects (SFX)", "Ansi (choose pos.)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        ToolsRig rig;
        DriverRun r = rig.run("press " + c.key + "\n");
        ASSERT_EQ(r.end, RunEnd::SCRIPT_ENDED);
        // Frame (26, 4)-(53, 17), the list from (28, 7) on its first row,
        // OK at (31, 15) and Cancel at (41, 15).
        EXPECT_EQ(dump_cells(r.dump, 4, 26, 1), "┌");
        EXPECT_EQ(dump_cells(r.dump, 17, 53, 1), "┘");
        EXPECT_EQ(dump_cells(r.dump, 4, c.title_column, static_cast<int>(c.title.size())), c.title);
        for (size_t n = 0; n < c.rows.size(); ++n) {
            const std::string row = (n == 0 ? "(•) " : "( ) ") + c.rows[n];
            const int cells = 4 + static_cast<int>(c.rows[n].size());
            EXPECT_EQ(dump_cells(r.dump, 7 + static_cast<int>(n), 28, cells), row);
        }
        EXPECT_EQ(dump_cells(r.dump, 15, 31, 4), " OK ");
        EXPECT_EQ(dump_cells(r.dump, 15, 41, 8), " Cancel ");
        EXPECT_EQ(rig.d.toolkit.help.context, c.key == "ALT+X" ? EXPORT_HELP : IMPORT_HELP);
    }
    // The name dialog: frame (10, 8)-(69, 14), "Save as: " at (15, 10), the
    // field of 12 characters after it, OK at (25, 12), Cancel at (47, 12).
    ToolsRig rig;
    DriverRun r = rig.run("press ALT+X\npress TAB\npress ENTER\n");
    ASSERT_EQ(r.end, RunEnd::SCRIPT_ENDED);
    EXPECT_EQ(dump_cells(r.dump, 8, 10, 1), "┌");
    EXPECT_EQ(dump_cells(r.dump, 8, 36, 8), " Export ");
    EXPECT_EQ(dump_cells(r.dump, 10, 15, 9), "Save as: ");
    EXPECT_EQ(dump_colors(r.dump, 10, 24, 13), repeat("9F", 13));
    EXPECT_EQ(dump_cells(r.dump, 12, 25, 4), " OK ");
    EXPECT_EQ(dump_cells(r.dump, 12, 47, 8), " Cancel ");
}

// What the round trip carries: a random board with its objects, a glyph, a
// colour and the world's own sound effects.
void make_world_to_export(ToolsRig& rig) {
    std::mt19937 rng(11);
    make_random_board(rig.world(), rig.t.memory, rng);
    std::strcpy(rig.world().board_names[0], "Exported board");
    std::array<uint8_t, GLYPH_ROWS> glyph{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
    rig.t.charset.set_glyph(65, glyph);
    rig.t.palette.set_rgb(3, 10, 20, 30);
    rig.world().custom_sfx_on = 1;
    for (int n = 0; n < SFX_COUNT; ++n)
        std::snprintf(rig.world().custom_sfx[n], SFX_FIELD, "c%de", n);
}

TEST(EditorTools, ExportThenImportThroughTheMenusGivesTheSamePieces) {
    ToolsRig rig;
    DriverRun r = rig.run(export_keys(EX_BOARD, "B1") + export_keys(EX_CHARSET, "C1") +
                              export_keys(EX_PALETTE, "P1") + export_keys(EX_SFX, "S1"),
                          [&](WorldEditor&) { make_world_to_export(rig); });
    ASSERT_EQ(r.end, RunEnd::SCRIPT_ENDED);
    EXPECT_TRUE(rig.reports().empty());
    EXPECT_TRUE(rig.state().modified);
    const std::vector<uint8_t> snapshot = board_snapshot(rig.world(), rig.t.memory);
    for (const char* name : {"B1.KWB", "C1.CHR", "P1.PAL", "S1.SFX"})
        ASSERT_TRUE(rig.exists(name)) << name;

    // A new world (the editor's entry makes one) takes each piece back, and
    // exports it again byte for byte.
    r = rig.run(import_keys(IM_BOARD) + import_keys(IM_CHARSET) + import_keys(IM_PALETTE) +
                import_keys(IM_SFX) + export_keys(EX_BOARD, "B2") + export_keys(EX_CHARSET, "C2") +
                export_keys(EX_PALETTE, "P2") + export_keys(EX_SFX, "S2"));
    ASSERT_EQ(r.end, RunEnd::SCRIPT_ENDED);
    EXPECT_TRUE(rig.reports().empty());
    EXPECT_TRUE(rig.state().modified);
    EXPECT_EQ(board_snapshot(rig.world(), rig.t.memory), snapshot);
    EXPECT_STREQ(rig.world().board_names[0], "Exported board");
    EXPECT_EQ(rig.t.palette.get_rgb(3), (Rgb6{10, 20, 30}));
    EXPECT_EQ(rig.world().custom_sfx_on, 1);
    EXPECT_STREQ(rig.world().custom_sfx[49], "c49e");
    for (const auto& [first, second] : {std::pair{"B1.KWB", "B2.KWB"},
                                        {"C1.CHR", "C2.CHR"},
                                        {"P1.PAL", "P2.PAL"},
                                        {"S1.SFX", "S2.SFX"}}) {
        EXPECT_EQ(rig.file(first), rig.file(second)) << first;
    }
}

TEST(EditorTools, ExportNamesAndCancels) {
    struct Case {
        std::string keys;
        std::string file;  // "" when nothing may be written
    };
    const Case cases[] = {
        // The name is typed in upper case; without a dot it is cut to 8
        // characters and takes the kind's extension, with one it is kept.
        {export_keys(EX_TEXT, "longname12"), "LONGNAME.TXT"},
        {export_keys(EX_ANSI, "pic.ans"), "PIC.ANS"},
        {export_keys(EX_ANSI, "pic.x"), "PIC.X"},
        // Cancel in the list, Esc in the list, Cancel and Esc in the name.
        {"press ALT+X\npress TAB\npress TAB\npress ENTER\n", ""},
        {"press ALT+X\npress ESC\n", ""},
        {"press ALT+X\npress TAB\npress ENTER\ntype \"X\"\npress TAB\npress TAB\npress ENTER\n",
         ""},
        {"press ALT+X\npress TAB\npress ENTER\ntype \"X\"\npress ESC\n", ""},
        // An empty name writes nothing.
        {"press ALT+X\npress TAB\npress ENTER\npress ENTER\npress ENTER\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        ToolsRig rig;
        DriverRun r = rig.run(c.keys);
        ASSERT_EQ(r.end, RunEnd::SCRIPT_ENDED);
        EXPECT_EQ(rig.state().modified, !c.file.empty());
        EXPECT_EQ(rig.d.toolkit.help.context, EDITOR_HELP);
        if (!c.file.empty()) {
            EXPECT_TRUE(rig.exists(c.file));
        }
        std::vector<DirEntry> written = rig.t.platform.files.list("*.*");
        size_t files = 0;
        for (const DirEntry& e : written) files += !e.directory;
        EXPECT_EQ(files, c.file.empty() ? 0u : 1u);
    }
}

TEST(EditorTools, ExportFromAProtectedWorldAsksThePassword) {
    auto protect = [](WorldEditor& e) {
        World& w = *e.context().world;
        w.protection_mode = NO_EDIT_PROTECTION;
        std::strcpy(w.password, "secret");
    };
    {
        ToolsRig rig;
        DriverRun r = rig.run("press ALT+X\ntype \"SECRET\"\npress ENTER\n" +
                                  repeat("press DOWN\n", EX_PALETTE) +
                                  "press TAB\npress ENTER\ntype \"P\"\npress ENTER\npress ENTER\n",
                              protect);
        ASSERT_EQ(r.end, RunEnd::SCRIPT_ENDED);
        EXPECT_TRUE(rig.exists("P.PAL"));
    }
    // Esc at the password, or a wrong one and O: no menu, nothing written.
    for (const char* keys :
         {"press ALT+X\npress ESC\n", "press ALT+X\ntype \"guess\"\npress ENTER\npress O\n"}) {
        SCOPED_TRACE(keys);
        ToolsRig rig;
        rig.boxes_on_screen = true;
        DriverRun r = rig.run(keys, protect);
        ASSERT_EQ(r.end, RunEnd::SCRIPT_ENDED);
        EXPECT_NE(dump_cells(r.dump, 4, 34, 12), " Export as: ");
        EXPECT_FALSE(rig.state().modified);
        EXPECT_TRUE(rig.t.platform.files.list("*.*").empty());
    }
}

TEST(EditorTools, ABoardImportParksTheBufferAndStartsTheCursorAgain) {
    ToolsRig rig;
    // A board of 20 x 10 with a robot in (4, 4) to export.
    DriverRun r = rig.run(export_keys(EX_BOARD, "SMALL"), [&](WorldEditor& e) {
        clear_board(e.context(), false);
        rig.board().header.board_width = 20;
        rig.board().header.board_height = 10;
    });
    ASSERT_EQ(r.end, RunEnd::SCRIPT_ENDED);
    // On a wide board with the cursor and view far out, the buffer naming a
    // robot of the board being replaced.
    r = rig.run(import_keys(IM_BOARD), [&](WorldEditor& e) {
        Board& b = rig.board();
        b.header.board_width = 200;
        b.header.board_height = 60;
        ASSERT_EQ(find_free_robot(rig.board(), true), 1);
        std::strcpy(b.robots[1].name, "kept");
        place_thing(rig.world(), 150, 40, ROBOT, 0x0F, 1);
        EditorState& s = e.state();
        s.buffer_id = ROBOT;
        s.buffer_param = 1;
        s.view_x = 120;
        s.cursor_x = 30;
        s.view_y = 30;
        s.cursor_y = 10;
    });
    ASSERT_EQ(r.end, RunEnd::SCRIPT_ENDED);
    EXPECT_TRUE(rig.reports().empty());
    EXPECT_EQ(rig.board().header.board_width, 20);
    EXPECT_EQ(rig.board().header.board_height, 10);
    EXPECT_EQ(rig.state().buffer_param, 0);
    EXPECT_EQ(rig.state().buffer_id, ROBOT);
    EXPECT_STREQ(rig.board().robots[0].name, "kept");
    EXPECT_FALSE(rig.board().robots[1].used);
    EXPECT_EQ(rig.state().view_x, 0);
    EXPECT_EQ(rig.state().cursor_x, 0);
    EXPECT_EQ(rig.state().view_y, 0);
    EXPECT_EQ(rig.state().cursor_y, 0);
}

TEST(EditorTools, ImportRefusalsLeaveTheWorld) {
    // A board file of a later version: the warning, and the board as it was.
    ToolsRig rig;
    std::string later =
        "\xff"
        "KB3";
    later += std::string(200, '\0');
    rig.write("LATER.KWB", later);
    DriverRun r = rig.run(import_keys(IM_BOARD),
                          [&](WorldEditor&) { place_thing(rig.world(), 5, 5, GEM, 0x0A, 0); });
    ASSERT_EQ(r.end, RunEnd::SCRIPT_ENDED);
    ASSERT_EQ(rig.reports().size(), 1u);
    EXPECT_EQ(rig.reports()[0].code, 0x1601);
    EXPECT_EQ(rig.board().level_id[cell_index(rig.board(), 5, 5)], GEM);
    EXPECT_FALSE(rig.state().modified);
}

TEST(EditorTools, TheChooserGoesBackToWhereItStarted) {
    // A palette in a directory below: the chooser lists the files first (none
    // here), then "..", then "SUB".
    ToolsRig rig;
    std::filesystem::create_directory(rig.path("SUB"));
    rig.write("SUB/DARK.PAL", std::string(48, '\x02'));
    const std::string start = rig.t.platform.files.current_directory();
    DriverRun r = rig.run("press ALT+I\n" + repeat("press DOWN\n", IM_PALETTE) +
                          "press TAB\npress ENTER\npress DOWN\npress ENTER\npress ENTER\n");
    ASSERT_EQ(r.end, RunEnd::SCRIPT_ENDED);
    EXPECT_TRUE(rig.reports().empty());
    EXPECT_EQ(rig.t.palette.get_rgb(15), (Rgb6{2, 2, 2}));
    EXPECT_TRUE(rig.state().modified);
    EXPECT_EQ(rig.t.platform.files.current_directory(), start);
}

// Worlds of n boards, each named "Other n", saved as OTHER.KWT.
void save_other_world(ToolsRig& rig, int boards) {
    for (int n = 0; n < boards; ++n) {
        if (n > 0) {
            rig.t.store.store_current();
            rig.t.store.new_board(n, false);
        }
        std::snprintf(rig.world().board_names[n], BOARD_NAME_FIELD, "Other %d", n);
    }
    rig.save("OTHER.KWT");
    new_world(rig.t.ctx, true);
}

TEST(EditorTools, AWorldWithTooManyBoardsIsImportedAsTheAnswerSays) {
    for (const char* answer : {"F", "O"}) {
        SCOPED_TRACE(answer);
        ToolsRig rig;
        save_other_world(rig, 10);
        rig.boxes_on_screen = true;
        DriverRun r = rig.run(import_keys(IM_WORLD) + "press " + answer + "\n", [&](WorldEditor&) {
            // 147 boards: three free slots.
            for (int n = 1; n < 147; ++n) {
                rig.t.store.store_current();
                rig.t.store.new_board(n, false);
                std::strcpy(rig.world().board_names[n], "Here");
            }
            rig.t.store.store_current();
            ASSERT_TRUE(rig.t.store.switch_board(0));
        });
        ASSERT_EQ(r.end, RunEnd::SCRIPT_ENDED);
        const bool partial = std::string(answer) == "O";
        EXPECT_EQ(rig.state().modified, partial);
        for (int slot = 147; slot < BOARD_COUNT; ++slot) {
            EXPECT_EQ(rig.t.store.exists(slot), partial) << slot;
            EXPECT_EQ(std::string(rig.world().board_names[slot]),
                      partial ? "Other " + std::to_string(slot - 147) : "");
        }
        EXPECT_EQ(rig.world().current_board, 0);
    }
}

TEST(EditorTools, AnsiDisplayDrawsFromTheTopLeftCellAtOnce) {
    ToolsRig rig;
    rig.write("PIC.ANS", "\x1b[1;34mA\x1b[0m B");
    DriverRun r = rig.run(import_keys(IM_ANSI) + picture_keys(1),
                          [&](WorldEditor&) { clear_cell(rig.board(), 0, 0); });
    ASSERT_EQ(r.end, RunEnd::SCRIPT_ENDED);
    Board& b = rig.board();
    EXPECT_EQ(b.level_id[0], CUSTOM_FLOOR);
    EXPECT_EQ(b.level_param[0], 'A');
    EXPECT_EQ(b.level_color[0], 0x09);
    EXPECT_EQ(b.level_id[1], SPACE);
    EXPECT_EQ(b.level_id[2], CUSTOM_FLOOR);
    EXPECT_EQ(b.level_param[2], 'B');
    EXPECT_EQ(b.level_color[2], 0x07);
    EXPECT_EQ(rig.state().mode, MODE_CURRENT);
    EXPECT_TRUE(rig.state().modified);
}

TEST(EditorTools, AnsiChoosePositionPlacesThePictureAtTheCursor) {
    ToolsRig rig;
    rig.write("PIC.ANS", "\x1b[31mAB\r\nC");
    // Text, remembered for the next use; the placing mode waits for Enter.
    DriverRun r = rig.run(import_keys(IM_ANSI_PLACED) + picture_keys(2) +
                          "press RIGHT\npress RIGHT\npress RIGHT\npress DOWN\npress DOWN\n");
    ASSERT_EQ(r.end, RunEnd::SCRIPT_ENDED);
    EXPECT_EQ(rig.state().mode, MODE_IMPORT);
    EXPECT_EQ(rig.state().block_command, TEXT);
    EXPECT_FALSE(rig.state().modified);
    EXPECT_EQ(dump_cells(r.dump, 20, 42, 8), " Import:");

    for (const char* place : {"ENTER", "SPACE", "ALT+B"}) {
        SCOPED_TRACE(place);
        r = rig.run(import_keys(IM_ANSI_PLACED) + picture_keys(0) + "press RIGHT\npress DOWN\n" +
                    "press " + place + "\n");
        ASSERT_EQ(r.end, RunEnd::SCRIPT_ENDED);
        Board& b = rig.board();
        EXPECT_EQ(rig.state().mode, MODE_CURRENT);
        EXPECT_TRUE(rig.state().modified);
        EXPECT_EQ(b.level_id[cell_index(b, 1, 1)], TEXT);
        EXPECT_EQ(b.level_param[cell_index(b, 1, 1)], 'A');
        EXPECT_EQ(b.level_color[cell_index(b, 1, 1)], 0x04);
        EXPECT_EQ(b.level_param[cell_index(b, 2, 1)], 'B');
        EXPECT_EQ(b.level_param[cell_index(b, 1, 2)], 'C');
        EXPECT_EQ(b.level_id[cell_index(b, 3, 1)], SPACE);
    }
    // Esc leaves the placing mode with nothing placed.
    r = rig.run(import_keys(IM_ANSI_PLACED) + picture_keys(0) + "press ESC\n");
    ASSERT_EQ(r.end, RunEnd::SCRIPT_ENDED);
    EXPECT_EQ(rig.state().mode, MODE_CURRENT);
    EXPECT_FALSE(rig.state().modified);
    EXPECT_EQ(rig.board().level_id[cell_index(rig.board(), 1, 1)], SPACE);
}

TEST(EditorTools, TheOverlayIsRefusedWithoutOverlayMode) {
    ToolsRig rig;
    rig.write("PIC.ANS", "AB");
    for (int row : {IM_ANSI, IM_ANSI_PLACED}) {
        SCOPED_TRACE(row);
        rig.t.reporter.clear();
        DriverRun r = rig.run(import_keys(row) + picture_keys(3),
                              [&](WorldEditor&) { rig.board().header.overlay_mode = 0; });
        ASSERT_EQ(r.end, RunEnd::SCRIPT_ENDED);
        ASSERT_EQ(rig.reports().size(), 1u);
        EXPECT_EQ(rig.reports()[0].message, "Overlay mode is not on (see Board Info)");
        EXPECT_EQ(rig.reports()[0].code, 0x1103);
        EXPECT_EQ(rig.state().mode, MODE_CURRENT);
        EXPECT_FALSE(rig.state().modified);
    }
    // With the overlay on, the characters go into it.
    DriverRun r = rig.run(import_keys(IM_ANSI) + picture_keys(0),
                          [&](WorldEditor&) { rig.board().header.overlay_mode = 1; });
    ASSERT_EQ(r.end, RunEnd::SCRIPT_ENDED);
    EXPECT_EQ(rig.board().overlay_char[0], 'A');
    EXPECT_EQ(rig.board().overlay_char[1], 'B');
}

TEST(EditorTools, LevelOnlyKeysDoNothingWhileTheOverlayIsEdited) {
    for (const char* key : {"ALT+X", "ALT+I", "ALT+C", "ALT+E"}) {
        SCOPED_TRACE(key);
        ToolsRig rig;
        DriverRun r = rig.run(std::string("press ") + key + "\n",
                              [](WorldEditor& e) { e.state().mode = MODE_OVERLAY; });
        ASSERT_EQ(r.end, RunEnd::SCRIPT_ENDED);
        EXPECT_EQ(rig.d.beeps, 0);
        EXPECT_EQ(rig.d.toolkit.windows.depth, 0);
        EXPECT_FALSE(rig.state().modified);
    }
    // The sound effects are the world's, whatever is edited.
    ToolsRig rig;
    DriverRun r = rig.run("press ALT+F\n", [](WorldEditor& e) { e.state().mode = MODE_OVERLAY; });
    ASSERT_EQ(r.end, RunEnd::SCRIPT_ENDED);
    EXPECT_EQ(dump_cells(r.dump, 7, 33, 15), "Choose SFX mode");
}

TEST(EditorTools, TheLookEditorsChangeTheSavedWorld) {
    ToolsRig rig;
    rig.t.palette.init_palette();
    // Character 1 (where the character editor starts) cleared but for the
    // pixel under its cursor, (3, 6); colour 0 one step redder.
    const Rgb6 black = rig.t.palette.get_rgb(0);
    DriverRun r = rig.run(
        "press ALT+C\npress DELETE\npress SPACE\npress ESC\n"
        "press ALT+E\npress R\npress Q\n");
    ASSERT_EQ(r.end, RunEnd::SCRIPT_ENDED);
    EXPECT_TRUE(rig.state().modified);
    EXPECT_EQ(rig.d.toolkit.windows.depth, 0);
    rig.save("LOOK.KWT");
    load_default_charset_and_palette(rig.t.charset, rig.t.palette);
    rig.load("LOOK.KWT");
    std::array<uint8_t, GLYPH_ROWS> expected{};
    expected[6] = 0x10;
    std::array<uint8_t, GLYPH_ROWS> glyph{};
    rig.t.charset.get_glyph(1, glyph);
    EXPECT_EQ(glyph, expected);
    EXPECT_EQ(rig.t.palette.get_rgb(0),
              (Rgb6{static_cast<uint8_t>(black.r + 1), black.g, black.b}));
}

TEST(EditorTools, TheLookEditorsRememberAcrossVisitsAndMarkOnlyChanges) {
    ToolsRig rig;
    // Character 2 left current, and a colour stored with F2; nothing changed.
    DriverRun r = rig.run("press ALT+C\npress EQUALS\npress ESC\npress ALT+E\npress F2\npress Q\n");
    ASSERT_EQ(r.end, RunEnd::SCRIPT_ENDED);
    EXPECT_FALSE(rig.state().modified);
    EXPECT_EQ(rig.hooks.tool_memory().chars.edit_char, 2);
    EXPECT_TRUE(rig.hooks.tool_memory().colors.holds_color());
    // The next visit opens on character 2.
    r = rig.run("press ALT+C\n");
    ASSERT_EQ(r.end, RunEnd::SCRIPT_ENDED);
    EXPECT_EQ(dump_cells(r.dump, 4, 60, 3), "002");
}

// --- the sound effects, saved and heard ---

struct Wav {
    std::vector<int16_t> left;
};

Wav frames_of(const std::vector<uint8_t>& bytes) {
    Wav w;
    for (size_t i = 44; i + 4 <= bytes.size(); i += 4)
        w.left.push_back(static_cast<int16_t>(bytes[i] | bytes[i + 1] << 8));
    return w;
}

// The first frame that is not silent, or none.
std::optional<size_t> first_sound(const std::vector<int16_t>& s) {
    for (size_t i = 0; i < s.size(); ++i)
        if (s[i] != 0) return i;
    return std::nullopt;
}

double frequency_of(const std::vector<int16_t>& s, size_t from, size_t to) {
    double first = -1;
    double last = -1;
    int crossings = 0;
    for (size_t i = from + 1; i < to && i < s.size(); ++i) {
        if (s[i - 1] < 0 && s[i] >= 0) {
            const double at = static_cast<double>(i - 1) + -s[i - 1] / double(s[i] - s[i - 1]);
            if (first < 0) first = at;
            last = at;
            ++crossings;
        }
    }
    return crossings < 2 ? 0 : (crossings - 1) * 44100 / (last - first);
}

TEST(EditorTools, CustomSoundEffectsAreSavedAndHeard) {
    ToolsRig rig;
    // Gem becomes a long A of octave 3; the built-in one starts on C of
    // octave 5. Effect 1 is typed over too, then left as it was.
    DriverRun r = rig.run(
        "press ALT+F\npress DOWN\npress TAB\npress ENTER\n"
        "press ALT+BACKSPACE\ntype \"wa\"\n"
        "press END\npress TAB\npress TAB\npress ENTER\n",
        [&](WorldEditor&) {
            // A robot that waits a while and then plays the Gem effect.
            TextAssembly program = text_to_program("wait 100\r\nsfx 0\r\nend\r\n");
            ASSERT_TRUE(program.rejected.empty());
            ASSERT_EQ(find_free_robot(rig.board(), true), 1);
            std::strcpy(rig.board().robots[1].name, "player");
            ASSERT_EQ(rig.t.memory.resize_item(ItemKind::ROBOT, 1,
                                               static_cast<uint32_t>(program.program.size())),
                      0);
            std::span<uint8_t> bytes = rig.t.memory.program(1);
            std::copy(program.program.begin(), program.program.end(), bytes.begin());
            rig.board().robots[1].xpos = 10;
            rig.board().robots[1].ypos = 5;
            place_thing(rig.world(), 10, 5, ROBOT, 0x0F, 1);
        });
    ASSERT_EQ(r.end, RunEnd::SCRIPT_ENDED);
    EXPECT_TRUE(rig.state().modified);
    EXPECT_EQ(rig.world().custom_sfx_on, 1);
    EXPECT_STREQ(rig.world().custom_sfx[0], "wa");
    EXPECT_EQ(std::string(rig.world().custom_sfx[1]), builtin_sfx(1));
    rig.save("SOUNDS.KWT");

    // Read back through the world file.
    new_world(rig.t.ctx, true);
    rig.load("SOUNDS.KWT");
    EXPECT_EQ(rig.world().custom_sfx_on, 1);
    EXPECT_STREQ(rig.world().custom_sfx[0], "wa");
    EXPECT_EQ(std::string(rig.world().custom_sfx[48]), builtin_sfx(48));

    // And heard when the robot plays it: silence while it waits, then A.
    const int status = test::kwtool(rig.t.dir.path, "run SOUNDS.KWT --cycles 200 --audio out.wav");
    ASSERT_EQ(status, 0) << test::text_of(rig.file("stderr.txt"));
    const Wav w = frames_of(rig.file("out.wav"));
    const std::optional<size_t> start = first_sound(w.left);
    ASSERT_TRUE(start.has_value());
    // 100 cycles of 1/70 s waited (the game's start takes a little more).
    EXPECT_GE(static_cast<double>(*start), 95 * 44100 / 70.0);
    EXPECT_LE(static_cast<double>(*start), 130 * 44100 / 70.0);
    EXPECT_NEAR(frequency_of(w.left, *start + 200, *start + 20000), 428, 428 * 0.02);
}

// The whole program: the tools' memory outlives each visit to the editor, so
// the character editor opens again on the character it was left on.
TEST(EditorToolsInTheProgram, TheCharacterEditorOpensWhereItWasLeft) {
    ToolsRig rig;
    rig.save("WALK.KWT");
    // A configuration of the current form: no device, speaker on, speed 4.
    rig.write("given.cfg", std::string("\x7e\0\0\0\x01\x04\x02\xff\xff\xff\0\xff\0\x08\x08", 15));
    rig.write("keys.txt",
              "at 10 press SPACE\nwait 1500\npress E\nwait 100\npress ALT+C\nwait 20\n"
              "press EQUALS\nwait 20\npress EQUALS\nwait 20\npress ESC\nwait 20\npress ESC\n"
              "wait 1500\npress E\nwait 100\npress ALT+C\nwait 50\n");
    const int status = test::kwtool(rig.t.dir.path,
                                    "session --dir . --keys keys.txt --seed 7 --text out.txt "
                                    "--result result.json --config given.cfg -- -lWALK");
    ASSERT_EQ(status, 0) << test::text_of(rig.file("stderr.txt"));
    const std::string dump = test::text_of(rig.file("out.txt"));
    EXPECT_EQ(dump_cells(dump, 4, 40, 13), "Current char-") << dump;
    EXPECT_EQ(dump_cells(dump, 4, 60, 3), "003") << dump;
}

}  // namespace
}  // namespace kw
