// Import and export of single pieces of a world: a board (".KWB"), the
// character set (".CHR"), the palette (".PAL"), the sound effects (".SFX"), the
// look of a board as an ANSi picture (".ANS") or plain text (".TXT"), and, for
// import only, all boards of another world (".KWT") and ANSi pictures drawn
// elsewhere, which become things or overlay characters. docs/import_export.md
// lays the files out.
//
// These are the functions the editor's Export and Import menus call after
// their dialogs, and that `kwtool export` and `kwtool import` call from the
// command line. Questions the menus would ask are the caller's: the file name,
// the world's password before an export from a protected world, and whether a
// world with more boards than free slots is imported partially (ImportHooks).
// The caller also sets the world's modified flag after each of them.
//
// Every file read here is outside input: it is read whole and checked before
// the world is touched, so a refused file leaves the world as it was, and
// nothing is ever written outside the board's arrays.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace kw {

struct Context;
class ProgressMeter;

enum class PieceKind : uint8_t { BOARD, CHARSET, ANSI, TEXT, PALETTE, SFX, WORLD };

// The extension of a kind, with its dot (".KWB" ...).
std::string_view piece_extension(PieceKind kind);
// The export name dialog's rule: a name without a dot is cut to 8 characters
// and gets the kind's extension; a name with one is kept as it is.
std::string export_file_name(std::string_view name, PieceKind kind);

// Board files: the magic, the stored board, the 25-byte name field.
constexpr int BOARD_FILE_MAGIC_SIZE = 4;
constexpr int BOARD_FILE_TAIL = 25;

// What a cell shows in a picture: the level as the editor shows it, the
// overlay laid over the level, or the overlay alone.
enum class PictureLayers : uint8_t { LEVEL, OVERLAY_OVER_LEVEL, OVERLAY };

// Where an ANSi import draws: as one of three things, or into the overlay.
enum class PictureTarget : uint8_t { CUSTOM_BLOCK, CUSTOM_FLOOR, TEXT, OVERLAY };

struct ImportHooks {
    // Called before the current board or one of its object records is
    // replaced, so that the editor parks its buffer; (id, param) of the
    // object about to be cleared, or (0, 0) before a whole board is.
    std::function<void(uint8_t id, uint8_t param)> park_buffer;
    // "Too many boards- only partial import will be done": true for O
    // (import what fits), false for F. Absent answers F.
    std::function<bool()> import_partially;
    // The meter a world import shows while it copies boards ("Importing
    // world..."); none headless.
    ProgressMeter* progress = nullptr;
};

// Each returns 0 on success and 1 after a report (through ctx.reporter).
[[nodiscard]] int export_board(Context& ctx, std::string_view name);
[[nodiscard]] int export_charset(Context& ctx, std::string_view name);
[[nodiscard]] int export_palette(Context& ctx, std::string_view name);
[[nodiscard]] int export_sfx(Context& ctx, std::string_view name);
// The cells from (x1, y1) to (x2, y2) of the current board, at most 79
// columns and 24 rows from the top-left one.
[[nodiscard]] int export_picture(Context& ctx, std::string_view name, int x1, int y1, int x2,
                                 int y2, bool as_text, PictureLayers layers = PictureLayers::LEVEL);
// The board's whole look (Export's "Ansi display" and "Text file").
[[nodiscard]] int export_board_picture(Context& ctx, std::string_view name, bool as_text);

[[nodiscard]] int import_board(Context& ctx, std::string_view name, ImportHooks& hooks);
[[nodiscard]] int import_charset(Context& ctx, std::string_view name);
[[nodiscard]] int import_palette(Context& ctx, std::string_view name);
[[nodiscard]] int import_sfx(Context& ctx, std::string_view name);
// Draws the picture with its top-left corner at (column, row) of the current
// board. The overlay is refused while the board has none.
[[nodiscard]] int import_picture(Context& ctx, std::string_view name, PictureTarget target,
                                 int column, int row, ImportHooks& hooks);
// Adds every board of another world in the free slots, lowest first.
[[nodiscard]] int import_world(Context& ctx, std::string_view name, ImportHooks& hooks);

// The screen's colour numbers to ANSi's and back (the same table both ways).
uint8_t ansi_color_digit(uint8_t color);

}  // namespace kw
