// The configuration file's bytes, its three forms, what the command line
// keeps, and where the file lives.
#include "shell/config.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/files.h"
#include "shell/program_paths.h"

namespace kw {
namespace {

using Bytes = std::vector<uint8_t>;

// Soundblaster PRO, Medium, speaker off, speed 5, 3 pairs, port 220h, DMA 1,
// interrupt 5, volumes 6 and 7.
const Bytes CURRENT = {126, 3, 1, 0, 0, 5, 3, 0x20, 0x02, 1, 0, 5, 0, 6, 7};

// The first byte and the length decide the form: 126 with 15 bytes is the current one, 127 with 13
// bytes the older one. The row starting with 0 is taken as the oldest form. A current or older
// file that is one byte short gives FIRST_RUN and leaves the settings as they were.
TEST(ConfigFile, ReadsEachFormAsItIsLaidOut) {
    struct Case {
        const char* name;
        Bytes bytes;
        bool port_given;
        ConfigRead read;
        SoundConfig expected;
    };
    // Each expected value is built from the start-up settings, so fields the file does not hold
    // are compared too and must come through parse_config unchanged.
    const SoundConfig defaults = startup_config({});
    SoundConfig full = defaults;
    full.device = 3;
    full.quality = 1;
    full.speaker_sfx = false;
    full.game_speed = 5;
    full.sfx_pairs = 3;
    // Stored low byte first at offsets 7 and 8: 0x20 + 0x02 * 256 = 0x220.
    full.port = 0x220;
    full.dma = 1;
    full.irq = 5;
    full.music_volume = 6;
    full.sample_volume = 7;

    SoundConfig older = full;  // no volumes: the start-up ones stay
    older.music_volume = 8;
    older.sample_volume = 8;

    SoundConfig port_kept = full;  // the command line's sound card stays
    // The port given in the options protects the whole group. DMA and interrupt stay at the
    // start-up 255 instead of taking the file's 1 and 5.
    port_kept.port = 0x250;
    port_kept.dma = 255;
    port_kept.irq = 255;

    SoundConfig oldest = defaults;
    // The speed is at offset 4 in this form, not 5; the 9s around it must leave no trace in the
    // result.
    oldest.game_speed = 7;

    // Takes the bytes by value, so CURRENT itself is not changed.
    auto with = [](Bytes b, size_t at, uint8_t value) {
        b[at] = value;
        return b;
    };
    SoundConfig slow = full;
    // A speed out of range is replaced by 4 rather than moved to the nearest limit: 0 and 12 both
    // give 4.
    slow.game_speed = 4;
    SoundConfig clamped = full;
    // These fields, unlike the speed, go to the nearest limit: device 200 becomes 6, quality 9
    // becomes 2, pairs 9 become 4, and volumes 0 and 99 become 1 and 8.
    clamped.device = 6;
    clamped.quality = 2;
    clamped.sfx_pairs = 4;
    clamped.music_volume = 1;
    clamped.sample_volume = 8;
    Bytes wild = CURRENT;
    wild[1] = 200;
    wild[2] = 9;
    wild[6] = 9;
    wild[13] = 0;
    wild[14] = 99;

    // Dropping the last two bytes removes the volumes, and 127 in front marks the older form.
    Bytes older_bytes(CURRENT.begin(), CURRENT.begin() + 13);
    older_bytes[0] = 127;

    const Case cases[] = {
        {"current form", CURRENT, false, ConfigRead::READ, full},
        {"older form", older_bytes, false, ConfigRead::READ, older},
        {"command line's port", CURRENT, true, ConfigRead::READ, port_kept},
        {"oldest form: only its speed",
         {0, 9, 9, 9, 7, 9, 9},
         false,
         ConfigRead::FIRST_RUN,
         oldest},
        {"speed 0", with(CURRENT, 5, 0), false, ConfigRead::READ, slow},
        {"speed 12", with(CURRENT, 5, 12), false, ConfigRead::READ, slow},
        {"values out of range", wild, false, ConfigRead::READ, clamped},
        {"empty", {}, false, ConfigRead::FIRST_RUN, defaults},
        {"current form cut short", Bytes(CURRENT.begin(), CURRENT.begin() + 14), false,
         ConfigRead::FIRST_RUN, defaults},
        {"older form cut short", Bytes(older_bytes.begin(), older_bytes.begin() + 12), false,
         ConfigRead::FIRST_RUN, defaults},
    };
    for (const Case& c : cases) {
        StartOptions options;
        if (c.port_given) {
            options.sound_port = 0x250;
            options.sound_settings_given = true;
        }
        // parse_config changes the settings in place, so each row needs fresh ones.
        SoundConfig config = startup_config(options);
        EXPECT_EQ(parse_config(c.bytes, c.port_given, config), c.read) << c.name;
        EXPECT_EQ(config, c.expected) << c.name;
    }
}

// The steps build on each other: settings read from CURRENT are written out, the file is
// lengthened, updated in place and then read back.
TEST(ConfigFile, WritesTheCurrentFormAndUpdatesInPlace) {
    SoundConfig config = startup_config({});
    ASSERT_EQ(parse_config(CURRENT, false, config), ConfigRead::READ);
    const auto bytes = config_bytes(config);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.end()), CURRENT);

    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("kw_config_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "kwarthel.cfg").string();
    Files files;
    // No file: nothing to update, a first run.
    EXPECT_FALSE(update_config(files, path, config));
    SoundConfig none = startup_config({});
    EXPECT_EQ(read_config(files, path, false, none), ConfigRead::FIRST_RUN);

    ASSERT_TRUE(write_config(files, path, config));
    // Only the speed and the volumes change in an update; a longer file
    // keeps what follows.
    {
        // The stream has to be closed before the update, or "tail" might still be in its buffer;
        // the end of this block does that.
        std::ofstream out(path, std::ios::app | std::ios::binary);
        out << "tail";
    }
    config.game_speed = 9;
    config.music_volume = 2;
    config.sample_volume = 3;
    config.device = 0;  // not written by an update
    ASSERT_TRUE(update_config(files, path, config));
    std::ifstream in(path, std::ios::binary);
    const Bytes after((std::istreambuf_iterator<char>(in)), {});
    Bytes expected = CURRENT;
    // Offset 5 holds the speed, 13 and 14 the volumes; every other byte must match what
    // write_config left.
    expected[5] = 9;
    expected[13] = 2;
    expected[14] = 3;
    for (char c : std::string("tail")) expected.push_back(static_cast<uint8_t>(c));
    EXPECT_EQ(after, expected);

    SoundConfig back = startup_config({});
    // The file is now 19 bytes long and still reads as the current form, so extra bytes at the end
    // are allowed.
    EXPECT_EQ(read_config(files, path, false, back), ConfigRead::READ);
    EXPECT_EQ(back.game_speed, 9);
    // config.device was 0 during the update, so the 3 shows that the file kept its own device.
    EXPECT_EQ(back.device, 3);
    std::filesystem::remove_all(dir);
}

// Device 0 has no mixing rate and no music. For devices 1, 3 and 5 the rows give 15, 30 and 45 for
// qualities 0, 1 and 2, while device 6 gets 45 even at quality 0.
TEST(ConfigFile, MixingRateFollowsTheDeviceAndQuality) {
    struct Case {
        uint8_t device;
        uint16_t quality;
        uint8_t rate;
        bool music;
    } cases[] = {
        {0, 2, 0, false}, {1, 0, 15, true}, {3, 1, 30, true}, {5, 2, 45, true}, {6, 0, 45, true},
    };
    for (const Case& c : cases) {
        SoundConfig config;
        config.device = c.device;
        config.quality = c.quality;
        finish_sound_settings(config);
        // Without the cast a uint8_t would be printed as a character.
        EXPECT_EQ(config.mixing_rate, c.rate) << int(c.device) << " " << c.quality;
        EXPECT_EQ(config.music_on, c.music) << int(c.device);
    }
}

TEST(ConfigFile, LivesInTheProgramDirectoryOrElseTheUsers) {
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / ("kw_cfgdir_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "program");
    Files files;
    // The program directory is preferred while it can be written, even though no file is there
    // yet.
    EXPECT_EQ(config_location(files, root / "program", root / "user"),
              root / "program" / "kwarthel.cfg");
    // Nothing is left behind by finding out.
    EXPECT_TRUE(fs::is_empty(root / "program"));

    // The first argument wins and gets "kwarthel" appended. An empty one counts as absent and
    // falls back to .config under the second, and with both null the path is empty.
    EXPECT_EQ(user_config_dir("/x/conf", "/home/u"), fs::path("/x/conf/kwarthel"));
    EXPECT_EQ(user_config_dir("", "/home/u"), fs::path("/home/u/.config/kwarthel"));
    EXPECT_EQ(user_config_dir(nullptr, nullptr), fs::path());

    // A program directory that cannot be written sends the file to the
    // user's directory, made when it is not there (root may write anywhere).
    ::chmod((root / "program").c_str(), 0555);
    if (::access((root / "program").c_str(), W_OK) != 0) {
        EXPECT_EQ(config_location(files, root / "program", root / "user" / "kwarthel"),
                  root / "user" / "kwarthel" / "kwarthel.cfg");
        EXPECT_TRUE(fs::is_directory(root / "user" / "kwarthel"));
    }
    ::chmod((root / "program").c_str(), 0755);
    fs::remove_all(root);
}

TEST(ConfigFile, WorldNameIsLookedUpBesideTheUserFirst) {
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / ("kw_worldat_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "here");
    fs::create_directories(root / "program");
    // The temporary stream closes at the end of the statement, so the file is complete when touch
    // returns.
    auto touch = [](const fs::path& p) { std::ofstream(p) << "x"; };
    touch(root / "program" / "QUELLAR.KWT");
    touch(root / "program" / "BOTH.KWT");
    // Lower case on purpose: the lookup for "BOTH.KWT" has to match it regardless of case, and
    // still returns the name as it was asked for.
    touch(root / "here" / "both.kwt");
    Files files;
    // Names without a directory are looked up here first, so this must come before the lookups.
    ASSERT_TRUE(files.set_current_directory((root / "here").string()));
    struct Case {
        const char* name;
        std::string found;
    } cases[] = {
        {"QUELLAR.KWT", (root / "program" / "QUELLAR.KWT").string()},
        {"BOTH.KWT", "BOTH.KWT"},  // the one beside the user
        {"NOWHERE.KWT", "NOWHERE.KWT"},
    };
    // A name found in neither place comes back unchanged, not empty.
    for (const Case& c : cases)
        EXPECT_EQ(find_world_file(files, c.name, root / "program"), c.found) << c.name;
    fs::remove_all(root);
}

}  // namespace
}  // namespace kw
