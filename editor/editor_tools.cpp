#include "editor/editor_tools.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "editor/import_export.h"
#include "editor/sfx_editor.h"
#include "editor/world_editor.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "screen/charset_palette.h"
#include "services/error_box.h"
#include "sound/speaker.h"
#include "ui/dialog.h"
#include "ui/file_chooser.h"
#include "ui/key_input.h"
#include "ui/meter_window.h"
#include "ui/password_prompt.h"
#include "ui/text_entry.h"
#include "ui/toolkit.h"
#include "world/context.h"
#include "world/protection.h"
#include "world/things.h"
#include "world/world.h"
#include "world/world_file.h"
#include "world/world_look.h"

namespace kw {

namespace {

constexpr int EXPORT_NAME_LENGTH = 12;

// The rows of the Export and Import lists, in their order.
constexpr std::array<PieceKind, 6> EXPORT_KINDS = {
    PieceKind::BOARD, PieceKind::CHARSET, PieceKind::ANSI,
    PieceKind::TEXT,  PieceKind::PALETTE, PieceKind::SFX,
};
constexpr std::string_view EXPORT_ITEMS =
    "Board file (KWB)\nCharacter set (CHR)\nAnsi display (ANS)\nText file (TXT)\n"
    "Palette (PAL)\nSound effects (SFX)";

enum ImportRow : int {
    IMPORT_BOARD = 0,
    IMPORT_CHARSET = 1,
    IMPORT_ANSI = 2,
    IMPORT_WORLD = 3,
    IMPORT_PALETTE = 4,
    IMPORT_SFX = 5,
    IMPORT_ANSI_PLACED = 6,
    IMPORT_ROWS = 7,
};
constexpr std::string_view IMPORT_ITEMS =
    "Board file (KWB)\nCharacter set (CHR)\nAnsi display (ANS)\nWorld file (KWT)\n"
    "Palette (PAL)\nSound effects (SFX)\nAnsi (choose pos.)";

struct ImportFile {
    std::string_view mask;
    std::string_view title;
};
constexpr std::array<ImportFile, IMPORT_ROWS> IMPORT_FILES = {{
    {"*.KWB", "Choose board to import"},
    {"*.CHR", "Choose character set"},
    {"*.ANS", "Choose ANSi file"},
    {"*.KWT", "Choose world to import"},
    {"*.PAL", "Choose palette file"},
    {"*.SFX", "Choose SFX file"},
    {"*.ANS", "Choose ANSi file"},
}};

// The rows of "Import ANSi as-", and what each draws.
constexpr std::array<PictureTarget, 4> PICTURE_TARGETS = {
    PictureTarget::CUSTOM_BLOCK, PictureTarget::CUSTOM_FLOOR, PictureTarget::TEXT,
    PictureTarget::OVERLAY};
// The row chosen in the Export or Import list (which starts on its first row
// each time), or -1 for Cancel and Esc.
int choose_kind(Toolkit& tk, std::string_view title, std::string_view items, int count) {
    uint8_t choice = 0;
    std::array<DialogElement, 3> elements{{
        {DE_RADIO, 2, 3, items, static_cast<int16_t>(count), 19, &choice},
        {DE_BUTTON, 5, 11, "OK", 0, 0, {}},
        {DE_BUTTON, 15, 11, "Cancel", DIALOG_ESC, 0, {}},
    }};
    DialogRecord form{26, 4, 53, 17, title, elements, 0};
    if (run_dialog(tk, form, true, 0) != 0) return -1;
    return choice;
}

// The export's file name with the kind's extension; none for Cancel, Esc or
// an empty name.
std::optional<std::string> ask_export_name(Toolkit& tk, PieceKind kind) {
    std::array<char, EXPORT_NAME_LENGTH + 1> name{};
    std::array<DialogElement, 3> elements{{
        {DE_INPUT, 5, 2, "Save as: ", EXPORT_NAME_LENGTH, FILTER_FILE_NAME, std::span<char>(name)},
        {DE_BUTTON, 15, 4, "OK", 0, 0, {}},
        {DE_BUTTON, 37, 4, "Cancel", 1, 0, {}},
    }};
    DialogRecord form{10, 8, 69, 14, "Export", elements, 0};
    if (run_dialog(tk, form, true, 0) != 0) return std::nullopt;
    std::string_view typed(name.data(), strnlen(name.data(), name.size()));
    if (typed.empty()) return std::nullopt;
    return export_file_name(typed, kind);
}

// The row of "Import ANSi as-" (remembered when OK takes it), or -1.
int choose_picture_target(Toolkit& tk, ToolMemory& memory) {
    uint8_t choice = std::min<uint8_t>(memory.picture_target, PICTURE_TARGETS.size() - 1);
    std::array<DialogElement, 3> elements{{
        {DE_RADIO, 2, 2, "Custom Block\nCustom Floor\nText\nOverlay", 4, 12, &choice},
        {DE_BUTTON, 5, 7, "OK", 0, 0, {}},
        {DE_BUTTON, 15, 7, "Cancel", DIALOG_ESC, 0, {}},
    }};
    DialogRecord form{26, 6, 53, 15, "Import ANSi as-", elements, 0};
    if (run_dialog(tk, form, true, 0) != 0) return -1;
    memory.picture_target = choice;
    return choice;
}

// Whether the buffer names the record of the object (id, param) that is
// about to be cleared.
bool buffer_names(const EditorState& s, uint8_t id, uint8_t param) {
    auto table = [](int thing) {
        if (thing == ROBOT || thing == PUSHABLE_ROBOT) return 1;
        if (thing == SIGN || thing == SCROLL) return 2;
        if (thing == SENSOR) return 3;
        return 0;
    };
    return table(s.buffer_id) != 0 && table(s.buffer_id) == table(id) && s.buffer_param == param;
}

// The hooks every import of the editor runs with: the buffer parked before
// the record it names (or the whole board) goes.
ImportHooks import_hooks(WorldEditor& editor) {
    ImportHooks hooks;
    hooks.park_buffer = [&editor](uint8_t id, uint8_t param) {
        if (id == 0 || buffer_names(editor.state(), id, param)) editor.park_buffer();
    };
    return hooks;
}

// Whether the world's password allows an export.
bool export_allowed(WorldEditor& editor) {
    Context& ctx = editor.context();
    if (ctx.password) return ask_password(*ctx.world, *ctx.password, *ctx.reporter) == 0;
    PasswordWindow prompt(editor.toolkit());
    return ask_password(*ctx.world, prompt, *ctx.reporter) == 0;
}

void export_menu(WorldEditor& editor) {
    Toolkit& tk = editor.toolkit();
    Context& ctx = editor.context();
    if (!export_allowed(editor)) return;
    push_help_context(tk, EXPORT_HELP);
    const int row = choose_kind(tk, "Export as:", EXPORT_ITEMS, EXPORT_KINDS.size());
    std::optional<std::string> name;
    if (row >= 0) name = ask_export_name(tk, EXPORT_KINDS[row]);
    pop_help_context(tk);
    if (!name) return;
    int result = 1;
    switch (EXPORT_KINDS[row]) {
        case PieceKind::BOARD:
            // As whenever the board is stored: a buffer that names one of
            // its records takes its own copy first.
            editor.park_buffer();
            result = export_board(ctx, *name);
            break;
        case PieceKind::CHARSET: result = export_charset(ctx, *name); break;
        case PieceKind::ANSI: result = export_board_picture(ctx, *name, false); break;
        case PieceKind::TEXT: result = export_board_picture(ctx, *name, true); break;
        case PieceKind::PALETTE: result = export_palette(ctx, *name); break;
        case PieceKind::SFX: result = export_sfx(ctx, *name); break;
        case PieceKind::WORLD: break;
    }
    if (result == 0) editor.state().modified = true;
}

// The file chosen, by its full path; the directory is back where the
// chooser started, whatever the user moved to.
std::optional<std::string> choose_import_file(WorldEditor& editor, int row) {
    Context& ctx = editor.context();
    Files& files = *ctx.platform->files;
    const std::string start = files.current_directory();
    std::array<char, FILE_NAME_MAX + 1> name{};
    const ImportFile& kind = IMPORT_FILES[row];
    if (choose_file(editor.toolkit(), ctx, kind.mask, name, kind.title, true) != 0)
        return std::nullopt;
    std::string path =
        (std::filesystem::path(files.current_directory()) / std::string(name.data())).string();
    (void)files.set_current_directory(start);
    return path;
}

// After the current board was replaced: the cursor, the view and the mode
// start again as on a board of its own.
void board_replaced(EditorState& s) {
    s.cursor_x = s.cursor_y = 0;
    s.view_x = s.view_y = 0;
    s.corner_x = s.corner_y = s.corner2_x = s.corner2_y = 0;
    s.info_column = INFO_RIGHT;
    s.mode = MODE_CURRENT;
}

int import_picture_now(WorldEditor& editor, const std::string& path, int row) {
    Context& ctx = editor.context();
    ImportHooks hooks = import_hooks(editor);
    return import_picture(ctx, path, PICTURE_TARGETS[row], 0, 0, hooks);
}

// "Ansi (choose pos.)": the file and the thing are remembered and the
// placing mode begins.
int begin_placing(WorldEditor& editor, const std::string& path, int row) {
    Context& ctx = editor.context();
    if (PICTURE_TARGETS[row] == PictureTarget::OVERLAY && editor.board().header.overlay_mode == 0) {
        error_box(*ctx.reporter, "Overlay mode is not on (see Board Info)", BOX_WARNING,
                  OPT_OK | OPT_HELP, 0x1103);
        return 1;
    }
    editor.start_picture_placing(path, PICTURE_TARGETS[row]);
    return 0;
}

void import_menu(WorldEditor& editor) {
    Toolkit& tk = editor.toolkit();
    Context& ctx = editor.context();
    EditorState& s = editor.state();
    push_help_context(tk, IMPORT_HELP);
    const int row = choose_kind(tk, "Import:", IMPORT_ITEMS, IMPORT_ROWS);
    std::optional<std::string> path;
    if (row >= 0) path = choose_import_file(editor, row);
    int target = -1;
    if (path && (row == IMPORT_ANSI || row == IMPORT_ANSI_PLACED))
        target = choose_picture_target(tk, editor.hooks().tool_memory());
    pop_help_context(tk);
    if (!path) return;
    int result = 1;
    switch (row) {
        case IMPORT_BOARD: {
            ImportHooks hooks = import_hooks(editor);
            result = import_board(ctx, *path, hooks);
            if (result == 0) board_replaced(s);
            break;
        }
        case IMPORT_CHARSET: result = import_charset(ctx, *path); break;
        case IMPORT_WORLD: {
            MeterWindow meter(tk);
            ImportHooks hooks = import_hooks(editor);
            hooks.progress = &meter;
            result = import_world(ctx, *path, hooks);
            break;
        }
        case IMPORT_PALETTE: result = import_palette(ctx, *path); break;
        case IMPORT_SFX: result = import_sfx(ctx, *path); break;
        case IMPORT_ANSI:
            if (target >= 0) result = import_picture_now(editor, *path, target);
            break;
        case IMPORT_ANSI_PLACED:
            // The world changes only when the picture is placed.
            if (target >= 0) (void)begin_placing(editor, *path, target);
            break;
        default: break;
    }
    if (result == 0) s.modified = true;
}

// The look editors change the world's own character set and palette.
std::vector<uint8_t> charset_of(const WorldLook& look) {
    auto bytes = look.charset_bytes();
    return {bytes.begin(), bytes.end()};
}

std::array<Rgb6, 16> palette_of(const WorldLook& look) {
    std::array<Rgb6, 16> colors{};
    for (int c = 0; c < 16; ++c) colors[c] = look.get_rgb(c);
    return colors;
}

void open_char_editor(WorldEditor& editor) {
    Context& ctx = editor.context();
    if (!ctx.charset) {
        editor.toolkit().error_beep();
        return;
    }
    std::vector<uint8_t> before;
    if (ctx.look) before = charset_of(*ctx.look);
    (void)char_editor(editor.toolkit(), *ctx.charset, editor.hooks().tool_memory().chars);
    if (!ctx.look || charset_of(*ctx.look) != before) editor.state().modified = true;
}

void open_palette_editor(WorldEditor& editor) {
    Context& ctx = editor.context();
    if (!ctx.palette) {
        editor.toolkit().error_beep();
        return;
    }
    std::array<Rgb6, 16> before{};
    if (ctx.look) before = palette_of(*ctx.look);
    palette_editor(editor.toolkit(), *ctx.palette, editor.hooks().tool_memory().colors);
    if (!ctx.look || palette_of(*ctx.look) != before) editor.state().modified = true;
}

void open_sfx_editor(WorldEditor& editor) {
    Context& ctx = editor.context();
    World& world = *ctx.world;
    const uint8_t was_on = world.custom_sfx_on;
    std::vector<char> before(&world.custom_sfx[0][0],
                             &world.custom_sfx[0][0] + sizeof world.custom_sfx);
    edit_sfx(editor.toolkit(), world);
    const bool changed =
        world.custom_sfx_on != was_on ||
        (world.custom_sfx_on && !std::equal(before.begin(), before.end(), &world.custom_sfx[0][0]));
    if (changed) editor.state().modified = true;
}

}  // namespace

bool run_tool_command(WorldEditor& editor, int key) {
    EditorState& s = editor.state();
    const bool level = !s.overlay_editing();
    // Files are read and written, and their failures reported, only where
    // the program has both.
    const Context& ctx = editor.context();
    const bool files = ctx.reporter && ctx.platform && ctx.platform->files;
    switch (key) {
        case KEY_ALT_X:
            if (level && files) export_menu(editor);
            if (level && !files) editor.toolkit().error_beep();
            break;
        case KEY_ALT_I:
            if (level && files) import_menu(editor);
            if (level && !files) editor.toolkit().error_beep();
            break;
        case KEY_ALT_C:
            if (level) open_char_editor(editor);
            break;
        case KEY_ALT_E:
            if (level) open_palette_editor(editor);
            break;
        case KEY_ALT_F: open_sfx_editor(editor); break;
        default: return false;
    }
    s.redraw_all();
    return true;
}

}  // namespace kw
