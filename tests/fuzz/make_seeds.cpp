// Writes the seed corpora of the fuzz targets (tests/data/fuzz/<target>/)
// with the program's own code: worlds and saved games saved from small
// random boards, stored boards packed from them, programs assembled from the
// texts below, the default character set, palettes and input scripts.
//
//     build/fuzz/tests/fuzz/kw_make_seeds tests/data/fuzz
//
// The boards come from a fixed seed, so the files are the same every time.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "robot/program_text.h"
#include "shell/config.h"
#include "sound/module_file.h"
#include "tests/fuzz/fuzz_owners.h"
#include "tests/sound/tracker_builder.h"
#include "tests/support/random_board.h"
#include "world/byte_stream.h"
#include "world/stored_board.h"
#include "world/world_file.h"

namespace fs = std::filesystem;

namespace {

bool write(const fs::path& path, const std::vector<uint8_t>& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

bool write_text(const fs::path& path, const std::string& text) {
    return write(path, std::vector<uint8_t>(text.begin(), text.end()));
}

std::vector<uint8_t> read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

const kw::RandomBoardLimits SMALL{3, 120, 2, 60, 2};

// A world (or saved game) of `boards` small random boards.
bool save_random_world(const fs::path& out, int boards, bool saved_game, uint32_t seed) {
    kw::fuzz::FuzzOwners o;
    if (!o.ready) return false;
    std::mt19937 rng(seed);
    for (int b = 0; b < boards; ++b) {
        if (b > 0) o.store.new_board(b, false);
        o.store.make_current(b);
        kw::make_random_board(*o.world, o.memory, rng, SMALL);
        o.store.store_current();
    }
    kw::WorldFileHooks hooks;
    if (kw::save_world(o.ctx, hooks, "SEED", saved_game) != 0) return false;
    return write(out, read(fs::path(o.dir.path()) / "SEED"));
}

bool save_random_board(const fs::path& out, uint32_t seed, const kw::RandomBoardLimits& limits) {
    kw::fuzz::FuzzOwners o;
    if (!o.ready) return false;
    std::mt19937 rng(seed);
    kw::make_random_board(*o.world, o.memory, rng, limits);
    std::vector<uint8_t> bytes(kw::packed_board_size(o.world->board));
    kw::MemorySink sink(bytes);
    if (!kw::pack_board(*o.world, o.memory, sink)) return false;
    return write(out, bytes);
}

const char* const PROGRAMS[] = {
    ": start\nset \"gems\" to 5\nif \"gems\" > 3 \"many\"\nwalk RANDP CW NORTH\nend\n: many\n"
    "* \"Many gems!\"\ngoto \"start\"\n",
    "if c?? Player p?? to NORTH \"x\"\nput c0e Gem p0a to EAST\nif aligned NORTH \"x\"\n"
    "give 5 COINS\nchar 'A'\ncolor c?F\nwait 32767\n[ \"Yes\"\n",
    "if c?? 127 p?? at 3 4 \"x\"\nchange from c?? Gem p?? to c1f Boulder p??\n"
    "if walking OPP NORTH \"y\"\n. \"a comment\"\nsend to NORTH of PLAYER to \"z\"\n",
};

const char* const SCRIPTS[] = {
    "at 100 down RIGHT\nwait 250\nup RIGHT\ndown SPACE\npress UP\nup SPACE\nwait 50\n"
    "press ENTER\nclick 10 5\n",
    "type \"Hello, \\\"world\\\"\\r\\x82\"\npress SHIFT+TAB\ntype CTRL+UP\nchar 200\n"
    "move 3 4\npoint 639 349\nrclick 79 24\nmouse down left\nmouse up left\n",
    "nomouse\nat 4294967295 press A\n# far ahead\n",
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: kw_make_seeds DIR\n");
        return 2;
    }
    const fs::path dir = argv[1];
    bool ok = true;
    ok &= save_random_world(dir / "world_file" / "random1.kwt", 1, false, 1);
    ok &= save_random_world(dir / "world_file" / "random3.kwt", 3, false, 3);
    ok &= save_random_world(dir / "saved_game" / "random1.kws", 1, true, 11);
    ok &= save_random_world(dir / "saved_game" / "random2.kws", 2, true, 12);
    ok &= save_random_board(dir / "stored_board" / "small1.brd", 21, SMALL);
    ok &= save_random_board(dir / "stored_board" / "small2.brd", 22, SMALL);
    ok &= save_random_board(dir / "stored_board" / "empty.brd", 23, {0, 0, 0, 0, 0});
    int n = 0;
    for (const char* text : PROGRAMS) {
        ++n;
        ok &= write_text(dir / "program_text" / ("program" + std::to_string(n) + ".txt"), text);
        kw::TextAssembly program = kw::text_to_program(text);
        ok &= program.rejected.empty();
        ok &= write(dir / "program_bytes" / ("program" + std::to_string(n) + ".bin"),
                    program.program);
        // The robot editor's files: the lines as a clipboard (first byte even)
        // and the text as an import file (first byte odd).
        const size_t lines = program.program.size() - 2;
        std::vector<uint8_t> clip = {0, static_cast<uint8_t>(lines & 0xFF),
                                     static_cast<uint8_t>(lines >> 8)};
        clip.insert(clip.end(), program.program.begin() + 1, program.program.end() - 1);
        ok &= write(dir / "robot_editor_files" / ("clipboard" + std::to_string(n) + ".bin"), clip);
        ok &= write_text(dir / "robot_editor_files" / ("text" + std::to_string(n) + ".bin"),
                         std::string("\x01") + text);
    }
    n = 0;
    for (const char* text : SCRIPTS) {
        ++n;
        ok &= write_text(dir / "input_script" / ("script" + std::to_string(n) + ".txt"), text);
    }
    {
        // The configuration file in its three forms.
        kw::SoundConfig config;
        config.device = 4;
        config.quality = 2;
        config.sfx_pairs = 3;
        const auto current = kw::config_bytes(config);
        std::vector<uint8_t> bytes(current.begin(), current.end());
        ok &= write(dir / "config_file" / "current.cfg", bytes);
        bytes[0] = kw::CONFIG_FORM_OLDER;
        bytes.resize(kw::CONFIG_OLDER_SIZE);
        ok &= write(dir / "config_file" / "older.cfg", bytes);
        ok &= write(dir / "config_file" / "oldest.cfg", {0, 0, 0, 0, 7});
    }
    {
        kw::fuzz::FuzzOwners o;
        ok &= o.ready;
        ok &= o.charset.save_charset_file(o.platform.files, "DEFAULT.CHR") == 0;
        ok &= write(dir / "charset" / "default.chr", read(fs::path(o.dir.path()) / "DEFAULT.CHR"));
        ok &= write(dir / "robot_look_files" / "default.chr",
                    read(fs::path(o.dir.path()) / "DEFAULT.CHR"));
        o.charset.set_ascii_charset();
        ok &= o.charset.save_charset_file(o.platform.files, "ASCII.CHR") == 0;
        ok &= write(dir / "charset" / "ascii.chr", read(fs::path(o.dir.path()) / "ASCII.CHR"));
        // The default palette as a world file stores it, with full intensities
        // and then with a few operations after them.
        std::vector<uint8_t> palette;
        for (int c = 0; c < kw::TEXT_COLORS; ++c) {
            kw::Rgb6 rgb = o.palette.get_rgb(c);
            palette.insert(palette.end(), {rgb.r, rgb.g, rgb.b});
        }
        // A robot's palette file holds just the colours; a short one only some.
        ok &= write(dir / "robot_look_files" / "colours.pal", palette);
        ok &= write(dir / "robot_look_files" / "short.pal",
                    std::vector<uint8_t>(palette.begin(), palette.begin() + 7));
        for (int c = 0; c < kw::TEXT_COLORS; ++c) palette.push_back(100);
        ok &= write(dir / "palette" / "default.pal", palette);
        palette.insert(palette.end(), {0, 3, 50, 1, 0, 20, 3, 0, 0, 4, 0, 0, 2, 15, 63});
        ok &= write(dir / "palette" / "operations.pal", palette);
    }
    {
        // A small four-channel module with a looping sample and a few effects,
        // the same as an eight-channel one (the name byte first), and the
        // silent module in the kit's own format.
        kw::test::TrackerModule m;
        m.samples = {{256, 64, 128, 3, 40}, {128}};
        m.events = {{0, 0, 0, 428, 1, 0, 0},
                    {0, 1, 1, 214, 2, 3, 8},
                    {0, 4, 2, 0, 0, 15, 125},
                    {0, 8, 3, 856, 1, 14, 0x93}};
        std::vector<uint8_t> mod = m.bytes();
        mod.insert(mod.begin(), 0);
        ok &= write(dir / "module_file" / "four.mod", mod);
        m.signature = "8CHN";
        m.channels = 8;
        mod = m.bytes();
        mod.insert(mod.begin(), 1);
        ok &= write(dir / "module_file" / "eight.mod", mod);
        std::vector<uint8_t> silent = kw::silent_module();
        silent.insert(silent.begin(), 0);
        ok &= write(dir / "module_file" / "silent.gdm", silent);
        // A sample at period 428: a short square wave.
        std::vector<uint8_t> sam = {0xAC, 0x01};
        for (int i = 0; i < 200; ++i) sam.push_back(i % 16 < 8 ? 100 : 156);
        ok &= write(dir / "sample_file" / "square.sam", sam);
    }
    if (!ok) std::fprintf(stderr, "kw_make_seeds: a seed could not be made\n");
    return ok ? 0 : 1;
}
