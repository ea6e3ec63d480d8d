// kwtool info FILE [--json] [--password PW]: what a world file or saved game
// holds. The file is loaded as the program loads it (nothing is written), then
// every board is made current in turn to count its objects.
//
// Names are code page 437 bytes; both the text and the JSON output give them
// as UTF-8 of the characters code page 437 draws (so char 2 is U+263B), and
// JSON escapes only '"' and '\'. A file whose name ends in ".SAV" (in any
// case) is read as a saved game, any other as a world.
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/display.h"
#include "tools/kwtool/commands.h"
#include "tools/kwtool/cp437_text.h"
#include "tools/kwtool/headless_world.h"
#include "world/board_store.h"
#include "world/protection.h"
#include "world/world.h"
#include "world/world_file.h"

namespace kw::tool {

namespace {

bool ends_with_sav(std::string_view name) {
    if (name.size() < 4) return false;
    std::string_view tail = name.substr(name.size() - 4);
    const char* want = ".sav";
    for (int i = 0; i < 4; ++i) {
        char c = tail[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
        if (c != want[i]) return false;
    }
    return true;
}

struct BoardFacts {
    int number;
    std::string name;
    int width, height, shape, overlay_mode;
    std::string mod;
    int robots, scrolls, sensors;
};

}  // namespace

int info_command(int argc, char** argv) {
    const char* path = nullptr;
    const char* password = nullptr;
    bool json = false;
    for (int i = 0; i < argc; ++i) {
        std::string_view a = argv[i];
        if (a == "--json") {
            json = true;
        } else if (a == "--password" && i + 1 < argc) {
            password = argv[++i];
        } else if (!path && !a.starts_with("--")) {
            path = argv[i];
        } else {
            std::fprintf(stderr, "usage: kwtool info FILE [--json] [--password PW]\n");
            return 2;
        }
    }
    if (!path) {
        std::fprintf(stderr, "usage: kwtool info FILE [--json] [--password PW]\n");
        return 2;
    }

    HeadlessWorld hw;
    if (!hw.ready()) {
        std::fprintf(stderr, "kwtool info: %s\n", hw.failure());
        return 1;
    }
    const bool saved_game = ends_with_sav(path);
    // Every protected world needs its password here, whatever its mode:
    // inspecting a world shows what its author protected. It is checked once
    // the file is read, since the key comes from the password in the file.
    if (!hw.load(path, PASSWORD_NONE, saved_game)) {
        std::fprintf(stderr, "kwtool info: %s: %s\n", path, hw.last_report().c_str());
        return 1;
    }
    World& world = hw.world();
    if (!saved_game && world.protection_mode != NO_PROTECTION &&
        !password_text(world.password).empty()) {
        if (!password) {
            std::fprintf(stderr, "kwtool info: %s is protected; give --password\n", path);
            return 1;
        }
        if (!same_password(password, password_text(world.password))) {
            std::fprintf(stderr, "kwtool info: %s: Invalid password\n", path);
            return 1;
        }
    }
    const uint16_t version = hw.loaded_version();

    std::vector<BoardFacts> boards;
    for (int n = 0; n < BOARD_COUNT; ++n) {
        if (!hw.store().exists(n)) continue;
        if (!hw.make_current(n)) {
            std::fprintf(stderr, "kwtool info: %s: board %d cannot be read: %s\n", path, n,
                         hw.last_report().c_str());
            return 1;
        }
        const Board& b = world.board;
        BoardFacts f{n,
                     cp437_text(world.board_names[n], BOARD_NAME_FIELD, json),
                     b.header.board_width,
                     b.header.board_height,
                     b.header.board_shape,
                     b.header.overlay_mode,
                     cp437_text(b.header.mod_name, sizeof b.header.mod_name, json),
                     0,
                     0,
                     0};
        for (int i = 1; i < GLOBAL_ROBOT; ++i) f.robots += b.robots[i].used ? 1 : 0;
        for (int i = 1; i < SCROLL_SLOTS; ++i) f.scrolls += b.scrolls[i].used ? 1 : 0;
        for (int i = 1; i < SENSOR_SLOTS; ++i) f.sensors += b.sensors[i].used ? 1 : 0;
        boards.push_back(std::move(f));
    }
    const int global_length = world.board.robots[GLOBAL_ROBOT].program_length;
    const std::string title = cp437_text(world.board_names[0], BOARD_NAME_FIELD, json);

    if (json) {
        std::printf(
            "{\"title\": %s, \"version\": %d, \"protection\": %d, \"saved_game\": %s, "
            "\"global_robot_length\": %d, \"boards\": [",
            title.c_str(), version, world.protection_mode, saved_game ? "true" : "false",
            global_length);
        for (size_t i = 0; i < boards.size(); ++i) {
            const BoardFacts& f = boards[i];
            std::printf(
                "%s{\"number\": %d, \"name\": %s, \"width\": %d, \"height\": %d, \"shape\": %d, "
                "\"overlay_mode\": %d, \"mod\": %s, \"robots\": %d, \"scrolls\": %d, "
                "\"sensors\": %d}",
                i ? ", " : "", f.number, f.name.c_str(), f.width, f.height, f.shape, f.overlay_mode,
                f.mod.c_str(), f.robots, f.scrolls, f.sensors);
        }
        std::printf("]}\n");
        return 0;
    }
    std::printf("title:      %s\n", title.c_str());
    std::printf("kind:       %s\n", saved_game ? "saved game" : "world");
    std::printf("version:    %d.%d\n", version >> 8, version & 0xFF);
    std::printf("protection: %d (%s)\n", world.protection_mode,
                PROTECTION_MODE_NAMES[world.protection_mode & 3]);
    std::printf("boards:     %zu\n", boards.size());
    std::printf("global robot program: %d bytes\n", global_length);
    for (const BoardFacts& f : boards) {
        std::printf(
            "board %3d  %-24s %3dx%-3d shape %d  overlay %d  mod \"%s\"  robots %d  scrolls %d  "
            "sensors %d\n",
            f.number, f.name.c_str(), f.width, f.height, f.shape, f.overlay_mode, f.mod.c_str(),
            f.robots, f.scrolls, f.sensors);
    }
    return 0;
}

}  // namespace kw::tool
