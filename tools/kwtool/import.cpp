// kwtool import WORLD IN -o OUT [--board N] [--as KIND] [--partial]
// [--password PW]: reads a piece into a world as the editor's Import menu
// does and writes the changed world to OUT; WORLD itself is never changed.
// The kind comes from IN's extension in any case: ".KWB" replaces board N
// (which must exist), ".ANS" is drawn from board N's top-left cell as Text,
// Custom Block, Custom Floor or overlay characters, ".CHR", ".PAL", ".SFX"
// replace the world's character set, palette or sound effects, and ".KWT"
// adds another world's boards in the free slots (--partial answers the "Too
// many boards" question with O, its absence with F). A failed import writes
// nothing.
#include <cctype>
#include <cstdio>
#include <optional>
#include <string>

#include "editor/import_export.h"
#include "services/error_box.h"
#include "tools/kwtool/command_line.h"
#include "tools/kwtool/commands.h"
#include "tools/kwtool/headless_world.h"
#include "world/protection.h"
#include "world/world.h"

namespace kw::tool {

namespace {

constexpr const char* USAGE =
    "usage: kwtool import WORLD IN -o OUT [--board N] [--as text|customblock|customfloor|overlay] "
    "[--partial] [--password PW]\n";

std::optional<PieceKind> kind_of(const std::string& name) {
    size_t dot = name.rfind('.');
    if (dot == std::string::npos) return std::nullopt;
    std::string ext;
    for (char c : name.substr(dot))
        ext += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (PieceKind k : {PieceKind::BOARD, PieceKind::CHARSET, PieceKind::ANSI, PieceKind::PALETTE,
                        PieceKind::SFX, PieceKind::WORLD})
        if (piece_extension(k) == ext) return k;
    return std::nullopt;
}

}  // namespace

int import_command(int argc, char** argv) {
    std::string world_path, in_path, out_path, password, as = "text";
    int board = 0;
    bool partial = false;
    CommandLine app(
        "Reads a board, a picture, a character set, a palette, sound effects or "
        "another world's boards into a world and writes the result to OUT; the "
        "kind comes from IN's extension.",
        "kwtool import");
    app.add_option("WORLD", world_path, "the world file (never changed)")->required();
    app.add_option("IN", in_path, "the file to import (.KWB .ANS .CHR .PAL .SFX .KWT)")->required();
    app.add_option("-o", out_path, "the world file to write")->required()->type_name("OUT");
    app.add_option("--board", board, "the board of .KWB and .ANS (default 0)")
        ->check(CLI::Range(0, BOARD_COUNT - 1))
        ->type_name("N");
    app.add_option("--as", as, "what an .ANS picture becomes (default text)")
        ->check(CLI::IsMember({"text", "customblock", "customfloor", "overlay"}));
    app.add_flag("--partial", partial, "import what fits when the other world has too many boards");
    CLI::Option* password_opt =
        app.add_option("--password", password, "the password of a protected world")
            ->type_name("PW");
    if (std::optional<int> done = parse_command_line(app, argc, argv, USAGE)) return *done;
    std::optional<PieceKind> kind = kind_of(in_path);
    if (!kind) {
        std::fprintf(stderr,
                     "kwtool import: %s: the extension must be .KWB, .ANS, .CHR, .PAL, .SFX or "
                     ".KWT\n%s",
                     in_path.c_str(), USAGE);
        return 2;
    }

    HeadlessWorld hw;
    if (!hw.ready()) {
        std::fprintf(stderr, "kwtool import: %s\n", hw.failure());
        return 1;
    }
    if (!hw.load_unlocked("import", world_path, !password_opt->empty(), password)) return 1;
    const bool of_board = *kind == PieceKind::BOARD || *kind == PieceKind::ANSI;
    if (of_board) {
        if (!hw.store().exists(board)) {
            std::fprintf(stderr, "kwtool import: %s has no board %d\n", world_path.c_str(), board);
            return 1;
        }
        if (!hw.make_current(board)) {
            std::fprintf(stderr, "kwtool import: %s: board %d cannot be read: %s\n",
                         world_path.c_str(), board, hw.last_report().c_str());
            return 1;
        }
    }

    Context& ctx = hw.ctx();
    ImportHooks hooks;
    hooks.import_partially = [partial] { return partial; };
    int result = 1;
    try {
        switch (*kind) {
            case PieceKind::BOARD: result = import_board(ctx, in_path, hooks); break;
            case PieceKind::CHARSET: result = import_charset(ctx, in_path); break;
            case PieceKind::PALETTE: result = import_palette(ctx, in_path); break;
            case PieceKind::SFX: result = import_sfx(ctx, in_path); break;
            case PieceKind::WORLD: result = import_world(ctx, in_path, hooks); break;
            case PieceKind::ANSI: {
                PictureTarget target = as == "customblock"   ? PictureTarget::CUSTOM_BLOCK
                                       : as == "customfloor" ? PictureTarget::CUSTOM_FLOOR
                                       : as == "overlay"     ? PictureTarget::OVERLAY
                                                             : PictureTarget::TEXT;
                result = import_picture(ctx, in_path, target, 0, 0, hooks);
                break;
            }
            case PieceKind::TEXT: break;
        }
    } catch (const FatalExit&) {
        result = 1;
    }
    if (result != 0) {
        std::string why = hw.last_report();
        if (why.empty()) why = "import abandoned";
        std::fprintf(stderr, "kwtool import: %s: %s\n", in_path.c_str(), why.c_str());
        return 1;
    }
    if ((of_board && !hw.store_current()) || !hw.save(out_path)) {
        std::fprintf(stderr, "kwtool import: %s: %s\n", out_path.c_str(), hw.last_report().c_str());
        return 1;
    }
    return 0;
}

}  // namespace kw::tool
