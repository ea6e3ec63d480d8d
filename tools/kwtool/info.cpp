// kwtool info FILE [--json] [--password PW]: what a world file or saved game
// holds. The file is loaded as the program loads it (nothing is written), then
// every board is made current in turn to count its objects.
//
// Names are code page 437 bytes; both the text and the JSON output give them
// as UTF-8 of the characters code page 437 draws (so char 2 is U+263B), and
// JSON escapes only '"' and '\'. A file whose name ends in ".SAV" (in any
// case) is read as a saved game, any other as a world.
#include <cstdio>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/display.h"
#include "tools/kwtool/command_line.h"
#include "tools/kwtool/commands.h"
#include "tools/kwtool/cp437_text.h"
#include "tools/kwtool/headless_world.h"
#include "tools/kwtool/tool_files.h"
#include "world/board_store.h"
#include "world/protection.h"
#include "world/world.h"
#include "world/world_file.h"

namespace kw::tool {

namespace {

constexpr const char* USAGE = "usage: kwtool info FILE [--json] [--password PW]\n";

struct BoardFacts {
    int number;
    std::string name;
    int width, height, shape, overlay_mode;
    std::string mod;
    int robots, scrolls, sensors;
};

}  // namespace

int info_command(int argc, char** argv) {
    std::string path_text;
    std::string password_text_given;
    bool json = false;
    CommandLine app(
        "What a world or saved game holds: its title, version, protection and each "
        "board's size, shape, overlay, module and counts of robots, scrolls and "
        "sensors.",
        "kwtool info");
    app.add_option("FILE", path_text, "the world file or saved game (.SAV)")->required();
    app.add_flag("--json", json, "print it as JSON");
    CLI::Option* password_opt =
        app.add_option("--password", password_text_given, "the password of a protected world")
            ->type_name("PW");
    if (std::optional<int> done = parse_command_line(app, argc, argv, USAGE)) return *done;
    const char* path = path_text.c_str();
    const char* password = password_opt->empty() ? nullptr : password_text_given.c_str();

    HeadlessWorld hw;
    if (!hw.ready()) {
        std::fprintf(stderr, "kwtool info: %s\n", hw.failure());
        return 1;
    }
    const bool saved_game = is_saved_game_name(path);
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
                     cp437_text(world.board_names[n], BOARD_NAME_FIELD),
                     b.header.board_width,
                     b.header.board_height,
                     b.header.board_shape,
                     b.header.overlay_mode,
                     cp437_text(b.header.mod_name, sizeof b.header.mod_name),
                     0,
                     0,
                     0};
        for (int i = 1; i < GLOBAL_ROBOT; ++i) f.robots += b.robots[i].used ? 1 : 0;
        for (int i = 1; i < SCROLL_SLOTS; ++i) f.scrolls += b.scrolls[i].used ? 1 : 0;
        for (int i = 1; i < SENSOR_SLOTS; ++i) f.sensors += b.sensors[i].used ? 1 : 0;
        boards.push_back(std::move(f));
    }
    const int global_length = world.board.robots[GLOBAL_ROBOT].program_length;
    const std::string title = cp437_text(world.board_names[0], BOARD_NAME_FIELD);

    if (json) {
        // In the order the text gives them.
        nlohmann::ordered_json out;
        out["title"] = title;
        out["version"] = version;
        out["protection"] = world.protection_mode;
        out["saved_game"] = saved_game;
        out["global_robot_length"] = global_length;
        out["boards"] = nlohmann::ordered_json::array();
        for (const BoardFacts& f : boards) {
            out["boards"].push_back({{"number", f.number},
                                     {"name", f.name},
                                     {"width", f.width},
                                     {"height", f.height},
                                     {"shape", f.shape},
                                     {"overlay_mode", f.overlay_mode},
                                     {"mod", f.mod},
                                     {"robots", f.robots},
                                     {"scrolls", f.scrolls},
                                     {"sensors", f.sensors}});
        }
        const std::string text = out.dump() + "\n";
        std::fwrite(text.data(), 1, text.size(), stdout);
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
