// World files (".KWT") and saved games (".SAV"): the head, the world-wide
// blocks, the custom sound-effect block, the board table, the global robot and
// the boards as their stored bytes, one after another. A saved game has its own
// head, no protection, and adds the game in progress, the counters and the
// display state. docs/world_files.md lays the bytes out.
//
// Boards travel between the file and the BoardStore as their stored bytes and
// are never unpacked on the way (BoardStore::copy_stored_board), which keeps
// loading and saving fast.
//
// Loading reads the whole file and checks everything the file itself can tell
// (head, version, counts, the sound-effect block, every table entry, the
// global robot) before it touches the world: a refused file leaves the world
// as it was. Saving writes a new file beside the old one and puts it in the
// old one's place only when every byte was written.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace kw {

class Appender;
struct Context;
class PasswordPrompt;
class ProgressMeter;

constexpr int PALETTE_SIZE = 48;  // 16 colours of red, green, blue (0..63)
constexpr int SFX_COUNT = 50;
constexpr int SFX_FIELD = 69;  // a 68-character note string and its 0

constexpr uint16_t FILE_VERSION = 0x0209;  // 2.9, what this program writes
constexpr uint16_t OLDEST_WORLD_VERSION = 0x0205;

// Appends the custom sound-effect block as a world file holds it: the block
// marker, the total length, then each effect as a length byte, its text and
// a 0.
void append_custom_sfx(Appender& out, const char (&sfx)[SFX_COUNT][SFX_FIELD]);

// The version a magic decodes to (major × 256 + minor), 0 when unrecognised.
uint16_t world_version(std::span<const uint8_t, 3> magic);
uint16_t saved_game_version(std::span<const uint8_t, 5> magic);

// The services a load or save uses besides the Context's owners (which
// include the character set and palette it reads and replaces). The prompt is
// needed only where a password may be asked (without one, a world that asks
// is refused as a cancelled prompt is); the meter may be absent.
struct WorldFileHooks {
    PasswordPrompt* prompt = nullptr;
    ProgressMeter* progress = nullptr;
};

// `password_mode` of load_world: who is loading.
enum PasswordMode : uint8_t {
    PASSWORD_PLAY = 0,    // asks for no-play worlds
    PASSWORD_EDIT = 1,    // asks for no-edit and no-play worlds
    PASSWORD_NONE = 2,    // never asks
    PASSWORD_SWAP = 255,  // as play, but only when the password differs from the world's
};

// What a load hands back besides the world: the file's version and, for a
// saved game, the board that was current (the caller makes it current) and
// whether the screen was faded out.
struct LoadDetails {
    uint16_t version = 0;
    uint8_t current_board = 0;
    bool faded = false;
};

// Writes the world (or, with is_saved_game, the game in progress) from the
// stored boards; the caller has stored the current board. Failures are
// reported through the Context's reporter; the result is 0 when the file was
// written, 1 when not (the old file, if any, is then untouched).
[[nodiscard]] int save_world(Context& ctx, WorldFileHooks& hooks, std::string_view file_name,
                             bool is_saved_game, bool faded = false);

// 0 on success, 1 on failure (reported). After a successful load no board is
// current; the caller makes one current.
[[nodiscard]] int load_world(Context& ctx, WorldFileHooks& hooks, std::string_view file_name,
                             uint8_t password_mode, bool is_saved_game,
                             LoadDetails* details = nullptr);

}  // namespace kw
