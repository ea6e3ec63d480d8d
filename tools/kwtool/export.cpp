// kwtool export WORLD -o OUT [--board N] [--password PW]: writes one piece of a
// world to a file, as the editor's Export menu does. The kind comes from OUT's
// extension in any case: ".KWB", ".ANS" and ".TXT" take board N (0 when not
// given), ".CHR", ".PAL" and ".SFX" the world's character set, palette and
// sound effects. A protected world needs its password, as every export from
// one asks for it.
#include <cstdio>
#include <optional>
#include <string>

#include "editor/import_export.h"
#include "tools/kwtool/command_line.h"
#include "tools/kwtool/commands.h"
#include "tools/kwtool/headless_world.h"
#include "world/protection.h"
#include "world/world.h"

namespace kw::tool {

namespace {

constexpr const char* USAGE = "usage: kwtool export WORLD -o OUT [--board N] [--password PW]\n";

// Nothing is returned for a name without a dot or with an unknown extension. The extension keeps
// its dot: "town.kwb" gives ".KWB", while "a.b/out" gives ".B/OUT", which matches no kind.
std::optional<PieceKind> kind_of(const std::string& name) {
    size_t dot = name.rfind('.');
    if (dot == std::string::npos) return std::nullopt;
    std::string ext;
    // std::toupper is undefined for negative values, which a plain char above 127 can be; hence
    // the cast to unsigned char.
    for (char c : name.substr(dot))
        ext += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (PieceKind k : {PieceKind::BOARD, PieceKind::CHARSET, PieceKind::ANSI, PieceKind::TEXT,
                        PieceKind::PALETTE, PieceKind::SFX, PieceKind::WORLD})
        if (piece_extension(k) == ext) return k;
    return std::nullopt;
}

}  // namespace

// Returns 0 once the piece is written or after --help, 1 when the world or the export fails, and 2
// for a wrong command line or extension.
int export_command(int argc, char** argv) {
    std::string world_path, out_path, password;
    int board = 0;
    CommandLine app(
        "Writes a board, the character set, the palette, the sound effects or a "
        "board's look (ANSi or text) of a world to a file; the kind comes from "
        "OUT's extension.",
        "kwtool export");
    app.add_option("WORLD", world_path, "the world file")->required();
    app.add_option("-o", out_path, "the file to write (.KWB .ANS .TXT .CHR .PAL .SFX)")
        ->required()
        ->type_name("OUT");
    app.add_option("--board", board, "the board of .KWB, .ANS and .TXT (default 0)")
        ->check(CLI::Range(0, BOARD_COUNT - 1))
        ->type_name("N");
    // The option is kept so that an empty password given on the command line can be told from none
    // at all.
    CLI::Option* password_opt =
        app.add_option("--password", password, "the password of a protected world")
            ->type_name("PW");
    if (std::optional<int> done = parse_command_line(app, argc, argv, USAGE)) return *done;
    // The kind is settled before any world is loaded, so a wrong extension ends the command early.
    // A world's extension is recognised by kind_of but refused here like an unknown one.
    std::optional<PieceKind> kind = kind_of(out_path);
    if (!kind || *kind == PieceKind::WORLD) {
        std::fprintf(stderr,
                     "kwtool export: %s: the extension must be .KWB, .ANS, .TXT, .CHR, "
                     ".PAL or .SFX\n%s",
                     out_path.c_str(), USAGE);
        return 2;
    }

    HeadlessWorld hw;
    if (!hw.ready()) {
        std::fprintf(stderr, "kwtool export: %s\n", hw.failure());
        return 1;
    }
    // load_unlocked has already printed the reason when it fails, so nothing is added here.
    if (!hw.load_unlocked("export", world_path, !password_opt->empty(), password)) return 1;
    const bool of_board =
        *kind == PieceKind::BOARD || *kind == PieceKind::ANSI || *kind == PieceKind::TEXT;
    // A piece that belongs to the whole world ignores --board. With OUT.PAL and --board 12, board
    // 0 is made current, so the export does not fail merely because board 12 is missing.
    if (!of_board) board = 0;
    if (!hw.store().exists(board)) {
        std::fprintf(stderr, "kwtool export: %s has no board %d\n", world_path.c_str(), board);
        return 1;
    }
    // The export functions get the context but no board number, so the wanted board must be made
    // current before they run.
    if (!hw.make_current(board)) {
        std::fprintf(stderr, "kwtool export: %s: board %d cannot be read: %s\n", world_path.c_str(),
                     board, hw.last_report().c_str());
        return 1;
    }
    Context& ctx = hw.ctx();
    // Starts as a failure, so that only an export function returning 0 can turn it into success;
    // the WORLD case, already refused above, leaves it at 1.
    int result = 1;
    try {
        switch (*kind) {
            case PieceKind::BOARD: result = export_board(ctx, out_path); break;
            case PieceKind::CHARSET: result = export_charset(ctx, out_path); break;
            case PieceKind::PALETTE: result = export_palette(ctx, out_path); break;
            case PieceKind::SFX: result = export_sfx(ctx, out_path); break;
            case PieceKind::ANSI: result = export_board_picture(ctx, out_path, false); break;
            case PieceKind::TEXT: result = export_board_picture(ctx, out_path, true); break;
            case PieceKind::WORLD: break;
        }
    } catch (const FatalExit&) {
        // A fatal exit raised during the export is turned into an ordinary failure, so the last
        // recorded report still gets printed below and the command returns its status normally.
        result = 1;
    }
    // Any result other than 0 becomes exit status 1.
    if (result != 0) {
        std::fprintf(stderr, "kwtool export: %s: %s\n", out_path.c_str(), hw.last_report().c_str());
        return 1;
    }
    return 0;
}

}  // namespace kw::tool
