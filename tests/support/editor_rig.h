// The world editor on a test's owners, run from a key script through the
// headless driver, with short ways to read and set the board's cells and to
// put the world through the world files and back.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "editor/world_editor.h"
#include "game/cell_ops.h"
#include "tests/support/test_context.h"
#include "ui/headless_driver.h"
#include "world/board_store.h"
#include "world/world_file.h"

namespace kw {

// setup runs after the editor's entry (which starts an empty world) and
// before its main loop reads the first key. The new world's player stands
// at (0, 0); unless keep_player is set the cell is emptied first.
struct EditorRig {
    TestContext t;
    ToolkitDriver d;
    std::optional<WorldEditor> editor;
    EditorHooks* hooks = nullptr;
    bool keep_player = false;

    DriverRun run(const std::string& script,
                  const std::function<void(WorldEditor&)>& setup = nullptr) {
        return d.run(script, [&](Toolkit& tk) {
            t.ctx.toolkit = &tk;
            editor.emplace(t.ctx, tk, hooks);
            editor->enter();
            if (!keep_player) clear_cell(t.world->board, 0, 0);
            if (setup) setup(*editor);
            editor->main_loop();
        });
    }
    EditorState& state() { return editor->state(); }
    Board& board() { return t.world->board; }
    size_t at(int x, int y) { return static_cast<size_t>(cell_index(board(), x, y)); }
    uint8_t id_at(int x, int y) { return board().level_id[at(x, y)]; }
    uint8_t color_at(int x, int y) { return board().level_color[at(x, y)]; }
    uint8_t param_at(int x, int y) { return board().level_param[at(x, y)]; }
    uint8_t under_at(int x, int y) { return board().under_id[at(x, y)]; }
    uint8_t char_at(int x, int y) { return board().overlay_char[at(x, y)]; }
    uint8_t overlay_color_at(int x, int y) { return board().overlay_color[at(x, y)]; }

    // Saves the world with its current board and loads it back, board 0
    // current again: what the layers hold afterwards is what the file kept.
    void save_and_reload() {
        WorldFileHooks file_hooks;
        t.store.store_current();
        ASSERT_EQ(save_world(t.ctx, file_hooks, "DRAWN.KWT", false), 0);
        clear_layers(board());
        ASSERT_EQ(load_world(t.ctx, file_hooks, "DRAWN.KWT", PASSWORD_NONE, false), 0);
        ASSERT_TRUE(t.store.make_current(0));
    }
};

inline void put(Board& b, int x, int y, uint8_t id, uint8_t color, uint8_t param) {
    size_t i = static_cast<size_t>(cell_index(b, x, y));
    b.level_id[i] = id;
    b.level_color[i] = color;
    b.level_param[i] = param;
}

// A script of the same key n times.
inline std::string presses(const std::string& key, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "press " + key + "\n";
    return s;
}

}  // namespace kw
