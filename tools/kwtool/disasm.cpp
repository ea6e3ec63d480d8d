// kwtool disasm: prints robot programs as text, one line of text per program
// line, in the form the robot editor shows and exports (kwtool asm reads it
// back).
//
//   kwtool disasm WORLD [--board N] [--robot NAME|SLOT | --global] [--password PW]
//   kwtool disasm --program FILE
//
// WORLD is a world file or saved game, loaded as the program loads it; by
// default every robot of every board and the global robot are printed, each
// under a heading line naming the board, the slot, the robot's name and its
// position; --board keeps one board, --robot the robots of that name (in any
// case) or in that slot, --global only the global robot. When the choice leaves
// exactly one program it is printed without a heading. A protected world
// needs its password. FILE holds one program's bytes as a robot stores them
// (the start marker, the lines, the end marker), such as kwtool asm writes.
// --uppercase prints keywords in upper case, --base16 numbers in hexadecimal.
//
// A program whose framing is broken is printed up to the break, which is then
// reported; the exit status is 1.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "robot/disassembler.h"
#include "robot/program_format.h"
#include "tools/kwtool/command_line.h"
#include "tools/kwtool/commands.h"
#include "tools/kwtool/headless_world.h"
#include "tools/kwtool/tool_files.h"

namespace kw::tool {

namespace {

constexpr const char* USAGE =
    "usage: kwtool disasm WORLD [--board N] [--robot NAME|SLOT | --global] "
    "[--password PW] [--uppercase] [--base16]\n"
    "       kwtool disasm --program FILE [--uppercase] [--base16]\n";

const char* fault_text(ProgramFault f) {
    switch (f) {
        case ProgramFault::NONE: return "no fault";
        case ProgramFault::TOO_SHORT: return "fewer than two bytes";
        case ProgramFault::NO_START_MARKER: return "no start marker";
        case ProgramFault::LINE_OVERRUN: return "a line runs past the end";
        case ProgramFault::LENGTH_MISMATCH: return "a line's two length bytes differ";
        case ProgramFault::NO_END_MARKER: return "no end marker";
        case ProgramFault::TRAILING_BYTES: return "bytes after the end marker";
    }
    return "broken";
}

// Prints the lines of a program that are whole; false (after saying where)
// when its framing breaks.
bool print_program(std::span<const uint8_t> bytes, const DisplayOptions& options,
                   const std::string& where) {
    ProgramCheck check = check_program(bytes);
    if (check.fault == ProgramFault::TOO_SHORT || check.fault == ProgramFault::NO_START_MARKER) {
        std::fprintf(stderr, "kwtool disasm: %s: not a robot program (%s)\n", where.c_str(),
                     fault_text(check.fault));
        return false;
    }
    RobotProgram program(bytes);
    std::string text;
    size_t pos = FIRST_LINE;
    for (int n = 0; n < check.lines; ++n, pos = program.next_line(pos)) {
        disassemble_line(program.line(pos).bytes(), options, text);
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fputc('\n', stdout);
    }
    if (!check.ok()) {
        std::fprintf(stderr, "kwtool disasm: %s: %s at offset %zu\n", where.c_str(),
                     fault_text(check.fault), check.offset);
        return false;
    }
    return true;
}

std::string field_text(const char* field, size_t size) {
    size_t n = 0;
    while (n < size && field[n] != '\0') ++n;
    return std::string(field, n);
}

bool same_name(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
        if (x != y) return false;
    }
    return true;
}

struct Chosen {
    int board;  // -1 for the global robot
    int slot;
    std::string name;
    int x, y;
    std::vector<uint8_t> bytes;
};

// --robot names a robot by its name (in any case) or by its slot number.
bool robot_chosen(const char* robot, int slot, std::string_view name) {
    if (same_name(name, robot)) return true;
    char* end = nullptr;
    const long n = std::strtol(robot, &end, 10);
    return *robot != '\0' && *end == '\0' && n == slot;
}

int disasm_program_file(const std::string& path, const DisplayOptions& options) {
    Files files;
    const std::optional<std::vector<uint8_t>> bytes = read_whole_file(files, path);
    if (!bytes) {
        std::fprintf(stderr, "kwtool disasm: cannot read %s\n", path.c_str());
        return 1;
    }
    return print_program(*bytes, options, path) ? 0 : 1;
}

int disasm_world(const char* path, int only_board, const char* robot, bool global,
                 const char* password, const DisplayOptions& options) {
    HeadlessWorld hw;
    if (!hw.ready()) {
        std::fprintf(stderr, "kwtool disasm: %s\n", hw.failure());
        return 1;
    }
    const bool saved_game = is_saved_game_name(path);
    if (!hw.load(path, PASSWORD_NONE, saved_game)) {
        std::fprintf(stderr, "kwtool disasm: %s: %s\n", path, hw.last_report().c_str());
        if (!hw.missing_file())
            std::fprintf(stderr,
                         "kwtool disasm: if it holds a program's bytes as asm writes "
                         "them, give --program %s\n",
                         path);
        return 1;
    }
    World& world = hw.world();
    // Printing programs exports them: a protected world's password is needed.
    if (!saved_game && world.protection_mode != NO_PROTECTION &&
        !password_text(world.password).empty()) {
        if (!password) {
            std::fprintf(stderr, "kwtool disasm: %s is protected; give --password\n", path);
            return 1;
        }
        if (!same_password(password, password_text(world.password))) {
            std::fprintf(stderr, "kwtool disasm: %s: Invalid password\n", path);
            return 1;
        }
    }

    // Programs are copied out as they are found: making the next board
    // current moves the pool's contents.
    std::vector<Chosen> chosen;
    if (!global) {
        for (int n = 0; n < BOARD_COUNT; ++n) {
            if (only_board >= 0 && n != only_board) continue;
            if (!hw.store().exists(n)) continue;
            if (!hw.make_current(n)) {
                std::fprintf(stderr, "kwtool disasm: %s: board %d cannot be read: %s\n", path, n,
                             hw.last_report().c_str());
                return 1;
            }
            for (int slot = 1; slot < GLOBAL_ROBOT; ++slot) {
                const RobotRecord& r = world.board.robots[slot];
                if (!r.used) continue;
                std::string name = field_text(r.name, NAME_FIELD);
                if (robot && !robot_chosen(robot, slot, name)) continue;
                std::span<uint8_t> p = hw.memory().program(slot);
                chosen.push_back({n, slot, name, r.xpos, r.ypos, {p.begin(), p.end()}});
            }
        }
        if (only_board >= 0 && !hw.store().exists(only_board)) {
            std::fprintf(stderr, "kwtool disasm: %s has no board %d\n", path, only_board);
            return 1;
        }
    }
    if (global || (only_board < 0 && !robot)) {
        const RobotRecord& r = world.board.robots[GLOBAL_ROBOT];
        std::span<uint8_t> p = hw.memory().program(GLOBAL_ROBOT);
        chosen.push_back({-1,
                          GLOBAL_ROBOT,
                          field_text(r.name, NAME_FIELD),
                          r.xpos,
                          r.ypos,
                          {p.begin(), p.end()}});
    }
    if (chosen.empty()) {
        std::fprintf(stderr, "kwtool disasm: %s: no such robot\n", path);
        return 1;
    }

    bool ok = true;
    const bool headings = chosen.size() > 1;
    for (const Chosen& c : chosen) {
        std::string where = c.board < 0 ? "global robot"
                                        : "board " + std::to_string(c.board) + " robot " +
                                              std::to_string(c.slot) + " \"" + c.name + "\" at " +
                                              std::to_string(c.x) + "," + std::to_string(c.y);
        if (headings) std::printf("%s== %s ==\n", &c == &chosen.front() ? "" : "\n", where.c_str());
        std::fflush(stdout);
        ok = print_program(c.bytes, options, std::string(path) + ": " + where) && ok;
        std::fflush(stdout);
    }
    return ok ? 0 : 1;
}

}  // namespace

int disasm_command(int argc, char** argv) {
    std::string program_path;
    std::string world_path;
    std::string robot;
    std::string password;
    long board = -1;
    bool global = false;
    bool uppercase = false;
    bool base16 = false;
    CommandLine app(
        "Prints the robot programs of a world (or saved game) as text, each under a "
        "heading; one program alone without.",
        "kwtool disasm");
    CLI::Option* world_opt =
        app.add_option("WORLD", world_path, "the world file or saved game (.SAV)");
    CLI::Option* program_opt =
        app.add_option("--program", program_path,
                       "print one program's bytes (as asm writes them) instead of a world's")
            ->type_name("FILE");
    CLI::Option* board_opt =
        app.add_option("--board", board, "only the robots of board N (0 to 149)")
            ->check(decimal(0, BOARD_COUNT - 1))
            ->type_name("N");
    CLI::Option* robot_opt =
        app.add_option("--robot", robot, "only the robots of that name (in any case) or slot")
            ->type_name("NAME|SLOT");
    CLI::Option* global_opt = app.add_flag("--global", global, "only the global robot");
    CLI::Option* password_opt =
        app.add_option("--password", password, "the password of a protected world")
            ->type_name("PW");
    app.add_flag("--uppercase", uppercase, "keywords in upper case");
    app.add_flag("--base16", base16, "numbers in hexadecimal");
    program_opt->excludes(world_opt)->excludes(board_opt)->excludes(robot_opt)->excludes(
        global_opt);
    global_opt->excludes(board_opt)->excludes(robot_opt);
    if (std::optional<int> done = parse_command_line(app, argc, argv, USAGE)) return *done;

    DisplayOptions options;
    if (uppercase) options.lowercase_keywords = false;
    if (base16) options.number_base = 16;
    if (!program_opt->empty()) return disasm_program_file(program_path, options);
    if (world_opt->empty()) {
        std::fprintf(stderr, "kwtool disasm: give a WORLD or --program FILE\n%s", USAGE);
        return 2;
    }
    return disasm_world(world_path.c_str(), static_cast<int>(board),
                        robot_opt->empty() ? nullptr : robot.c_str(), global,
                        password_opt->empty() ? nullptr : password.c_str(), options);
}

}  // namespace kw::tool
