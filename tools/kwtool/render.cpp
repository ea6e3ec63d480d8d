// kwtool render FILE --board N -o OUT.png|OUT.pcx [--password PW]
//
// Draws board N of a world as the game's frame shows it while playing: the
// view following the player (the first Player cell, as entering the board
// finds him), the edge and frame in the world's edging colour, the board's
// time limit in the corner and its bottom message while its timer runs, all
// rendered with the world's own character set and palette. The output's
// extension picks the picture: ".png" or ".pcx" in any case.
//
// A file whose name ends in ".SAV" (in any case) is read as a saved game; it
// shows its saved TIME counter instead of the board's time limit. A protected
// world needs its password, whatever its mode: the picture shows what its
// author protected.
//
// The exit status is 0 when the picture was written, 1 when the world or the
// board cannot be read or the picture cannot be written, 2 for a wrong
// command line.
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "screen/frame_picture.h"
#include "screen/text_screen.h"
#include "shell/startup.h"
#include "tools/kwtool/command_line.h"
#include "tools/kwtool/commands.h"
#include "tools/kwtool/headless_world.h"
#include "tools/kwtool/tool_files.h"
#include "world/protection.h"
#include "world/world.h"
#include "world/world_ops.h"

namespace kw::tool {
namespace {

constexpr const char* USAGE =
    "usage: kwtool render FILE --board N -o OUT.png|OUT.pcx [--password PW]\n";

}  // namespace

int render_command(int argc, char** argv) {
    std::string path;
    long board_number = -1;
    std::string output;
    std::string password;
    CommandLine app(
        "Draws board N as the game shows it into a PNG or PCX picture (picked by the "
        "output's extension).",
        "kwtool render");
    app.add_option("FILE", path, "the world file or saved game (.SAV)")->required();
    app.add_option("--board", board_number, "the board to draw, 0 to 149")
        ->required()
        ->check(decimal(0, BOARD_COUNT - 1))
        ->type_name("N");
    app.add_option("-o,--output", output, "the picture: .png or .pcx in any case")
        ->required()
        ->check(picture_name())
        ->type_name("OUT");
    CLI::Option* password_opt =
        app.add_option("--password", password, "the password of a protected world")
            ->type_name("PW");
    if (std::optional<int> done = parse_command_line(app, argc, argv, USAGE)) return *done;
    const std::optional<PictureFormat> format = picture_format(output);  // checked above
    const char* password_given = password_opt->empty() ? nullptr : password.c_str();

    HeadlessWorld hw;
    if (!hw.ready()) {
        std::fprintf(stderr, "kwtool render: %s\n", hw.failure());
        return 1;
    }
    World& world = hw.world();
    const bool saved_game = is_saved_game_name(path.c_str());
    // The password is checked once the file is read: its key comes from the
    // password the file holds.
    if (!hw.load(path.c_str(), PASSWORD_NONE, saved_game)) {
        std::fprintf(stderr, "kwtool render: %s: %s\n", path.c_str(), hw.last_report().c_str());
        return 1;
    }
    if (!saved_game && world.protection_mode != NO_PROTECTION &&
        !password_text(world.password).empty()) {
        if (!password_given) {
            std::fprintf(stderr, "kwtool render: %s is protected; give --password\n", path.c_str());
            return 1;
        }
        if (!same_password(password_given, password_text(world.password))) {
            std::fprintf(stderr, "kwtool render: %s: Invalid password\n", path.c_str());
            return 1;
        }
    }
    const int board = static_cast<int>(board_number);
    if (!hw.store().exists(board)) {
        std::fprintf(stderr, "kwtool render: %s has no board %d\n", path.c_str(), board);
        return 1;
    }
    if (!hw.make_current(board)) {
        std::fprintf(stderr, "kwtool render: %s: board %d cannot be read: %s\n", path.c_str(),
                     board, hw.last_report().c_str());
        return 1;
    }
    // A game started on this board: the inventory counters named, TIME at the
    // board's time limit, the message flashing from colour 15. A saved game
    // shows its own.
    if (!saved_game) start_game(hw.ctx());

    TextScreen screen(hw.display());
    set_program_display(hw.display(), screen);
    const std::vector<uint8_t> bytes =
        frame_picture(world, screen, hw.charset(), hw.palette(), *format);
    Files files;
    if (!write_whole_file(files, output.c_str(), bytes)) {
        std::fprintf(stderr, "kwtool render: cannot write %s\n", output.c_str());
        return 1;
    }
    return 0;
}

}  // namespace kw::tool
