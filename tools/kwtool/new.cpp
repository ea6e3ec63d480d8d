// kwtool new FILE [--title TEXT]: writes a new world as the program makes one
// (one cleared board 0, the default character set and palette). With --title
// board 0 is named TEXT (at most 24 characters) and shows it as Text things
// centred in the first view on the board's fifth row, so the world opens on a
// title board.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "tools/kwtool/command_line.h"
#include "tools/kwtool/commands.h"
#include "tools/kwtool/headless_world.h"
#include "world/things.h"
#include "world/world.h"
#include "world/world_file.h"

namespace kw::tool {

namespace {

constexpr uint8_t TITLE_COLOR = 0x0F;  // white on black
constexpr int TITLE_ROW = 4;

void draw_title(World& world, std::string_view title) {
    Board& b = world.board;
    int width = b.header.board_width;
    // Centred in the part of the board the first view shows (the player
    // starts at the top-left corner, so the view starts there too).
    const int shown = std::min<int>(width, b.header.viewport_width);
    int start = (shown - static_cast<int>(title.size())) / 2;
    if (start < 0) start = 0;
    for (size_t i = 0; i < title.size() && start + static_cast<int>(i) < width; ++i) {
        if (title[i] == ' ') continue;
        size_t at = static_cast<size_t>(start + static_cast<int>(i)) +
                    static_cast<size_t>(TITLE_ROW) * b.header.array_width;
        b.level_id[at] = TEXT;
        b.level_color[at] = TITLE_COLOR;
        b.level_param[at] = static_cast<uint8_t>(title[i]);
    }
}

}  // namespace

int new_command(int argc, char** argv) {
    std::string path_text;
    std::string title_text;
    CommandLine app("Writes a new empty world; with a title, board 0 is named and shows it.",
                    "kwtool new");
    app.add_option("FILE", path_text, "the world file to write")->required();
    CLI::Option* title_opt =
        app.add_option("--title", title_text, "the title (at most 24 characters)")
            ->type_name("TEXT");
    if (std::optional<int> done =
            parse_command_line(app, argc, argv, "usage: kwtool new FILE [--title TEXT]\n"))
        return *done;
    const char* path = path_text.c_str();
    const char* title = title_opt->empty() ? nullptr : title_text.c_str();
    if (title && std::strlen(title) > BOARD_NAME_FIELD - 1) {
        std::fprintf(stderr, "kwtool new: a title holds at most %d characters\n",
                     BOARD_NAME_FIELD - 1);
        return 2;
    }

    HeadlessWorld hw;
    if (!hw.ready()) {
        std::fprintf(stderr, "kwtool new: %s\n", hw.failure());
        return 1;
    }
    World& world = hw.world();
    if (title) {
        std::strncpy(world.board_names[0], title, BOARD_NAME_FIELD - 1);
        draw_title(world, title);
    }
    if (!hw.store_current() || !hw.save(path)) {
        std::fprintf(stderr, "kwtool new: %s: %s\n", path, hw.last_report().c_str());
        return 1;
    }
    return 0;
}

}  // namespace kw::tool
