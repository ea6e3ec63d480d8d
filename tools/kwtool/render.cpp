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
#include <cstdlib>
#include <optional>
#include <string_view>
#include <vector>

#include "screen/frame_picture.h"
#include "screen/text_screen.h"
#include "shell/startup.h"
#include "tools/kwtool/commands.h"
#include "tools/kwtool/headless_world.h"
#include "world/protection.h"
#include "world/world.h"
#include "world/world_ops.h"

namespace kw::tool {
namespace {

constexpr const char* USAGE =
    "usage: kwtool render FILE --board N -o OUT.png|OUT.pcx [--password PW]\n";

struct RenderOptions {
    const char* path = nullptr;
    long board = -1;
    const char* output = nullptr;
    const char* password = nullptr;
};

bool parse(int argc, char** argv, RenderOptions& o) {
    for (int i = 0; i < argc; ++i) {
        const std::string_view a = argv[i];
        const bool has_value = i + 1 < argc;
        if (a == "--board" && has_value) {
            char* end = nullptr;
            const char* text = argv[++i];
            o.board = std::strtol(text, &end, 10);
            if (!*text || *end || o.board < 0 || o.board >= BOARD_COUNT) return false;
        } else if ((a == "-o" || a == "--output") && has_value) {
            o.output = argv[++i];
        } else if (a == "--password" && has_value) {
            o.password = argv[++i];
        } else if (!a.empty() && a[0] != '-' && !o.path) {
            o.path = argv[i];
        } else {
            return false;
        }
    }
    return o.path && o.output && o.board >= 0;
}

bool ends_with_sav(std::string_view name) {
    if (name.size() < 4) return false;
    const std::string_view tail = name.substr(name.size() - 4);
    const char* want = ".sav";
    for (int i = 0; i < 4; ++i) {
        char c = tail[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
        if (c != want[i]) return false;
    }
    return true;
}

bool write_file(const char* path, const std::vector<uint8_t>& bytes) {
    std::FILE* f = std::fopen(path, "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (std::fclose(f) != 0 || !ok) {
        std::remove(path);
        return false;
    }
    return true;
}

}  // namespace

int render_command(int argc, char** argv) {
    RenderOptions o;
    if (!parse(argc, argv, o)) {
        std::fputs(USAGE, stderr);
        return 2;
    }
    const std::optional<PictureFormat> format = picture_format(o.output);
    if (!format) {
        std::fprintf(stderr, "kwtool render: %s: the picture must end in .png or .pcx\n", o.output);
        return 2;
    }

    HeadlessWorld hw;
    if (!hw.ready()) {
        std::fprintf(stderr, "kwtool render: %s\n", hw.failure());
        return 1;
    }
    World& world = hw.world();
    const bool saved_game = ends_with_sav(o.path);
    // The password is checked once the file is read: its key comes from the
    // password the file holds.
    if (!hw.load(o.path, PASSWORD_NONE, saved_game)) {
        std::fprintf(stderr, "kwtool render: %s: %s\n", o.path, hw.last_report().c_str());
        return 1;
    }
    if (!saved_game && world.protection_mode != NO_PROTECTION &&
        !password_text(world.password).empty()) {
        if (!o.password) {
            std::fprintf(stderr, "kwtool render: %s is protected; give --password\n", o.path);
            return 1;
        }
        if (!same_password(o.password, password_text(world.password))) {
            std::fprintf(stderr, "kwtool render: %s: Invalid password\n", o.path);
            return 1;
        }
    }
    const int board = static_cast<int>(o.board);
    if (!hw.store().exists(board)) {
        std::fprintf(stderr, "kwtool render: %s has no board %d\n", o.path, board);
        return 1;
    }
    if (!hw.make_current(board)) {
        std::fprintf(stderr, "kwtool render: %s: board %d cannot be read: %s\n", o.path, board,
                     hw.last_report().c_str());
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
    if (!write_file(o.output, bytes)) {
        std::fprintf(stderr, "kwtool render: cannot write %s\n", o.output);
        return 1;
    }
    return 0;
}

}  // namespace kw::tool
