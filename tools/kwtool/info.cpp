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
#include "tools/kwtool/headless_world.h"
#include "world/board_store.h"
#include "world/protection.h"
#include "world/world.h"
#include "world/world_file.h"

namespace kw::tool {

namespace {

// The character code page 437 shows for each byte.
constexpr uint16_t CP437[256] = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9, 0x2642,
    0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC, 0x0020, 0x0021, 0x0022, 0x0023,
    0x0024, 0x0025, 0x0026, 0x0027, 0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B,
    0x003C, 0x003D, 0x003E, 0x003F, 0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F, 0x0050, 0x0051, 0x0052, 0x0053,
    0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067, 0x0068, 0x0069, 0x006A, 0x006B,
    0x006C, 0x006D, 0x006E, 0x006F, 0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302, 0x00C7, 0x00FC, 0x00E9, 0x00E2,
    0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2,
    0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566,
    0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0,
    0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A,
    0x207F, 0x00B2, 0x25A0, 0x00A0};

void append_utf8(std::string& out, uint16_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// A fixed name field up to its 0, as UTF-8; quoted and escaped for JSON.
std::string text_of(const char* field, size_t size, bool json) {
    std::string out;
    if (json) out += '"';
    for (size_t i = 0; i < size && field[i] != '\0'; ++i) {
        uint8_t b = static_cast<uint8_t>(field[i]);
        if (json && (b == '"' || b == '\\')) out += '\\';
        append_utf8(out, CP437[b]);
    }
    if (json) out += '"';
    return out;
}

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
                     text_of(world.board_names[n], BOARD_NAME_FIELD, json),
                     b.header.board_width,
                     b.header.board_height,
                     b.header.board_shape,
                     b.header.overlay_mode,
                     text_of(b.header.mod_name, sizeof b.header.mod_name, json),
                     0,
                     0,
                     0};
        for (int i = 1; i < GLOBAL_ROBOT; ++i) f.robots += b.robots[i].used ? 1 : 0;
        for (int i = 1; i < SCROLL_SLOTS; ++i) f.scrolls += b.scrolls[i].used ? 1 : 0;
        for (int i = 1; i < SENSOR_SLOTS; ++i) f.sensors += b.sensors[i].used ? 1 : 0;
        boards.push_back(std::move(f));
    }
    const int global_length = world.board.robots[GLOBAL_ROBOT].program_length;
    const std::string title = text_of(world.board_names[0], BOARD_NAME_FIELD, json);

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
