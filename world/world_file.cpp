/*
 * Loads and saves whole worlds and saved games. Loading gathers the front blocks, the tables and
 * the global robot in a FileImage and walks each board's bytes, so a malformed file is turned down
 * before apply_file begins to replace the world; the boards themselves are then copied from the
 * still open file into the BoardStore. Saving runs the other way: file_front builds all that
 * precedes the boards in memory, the stored boards follow in slot order, and the finished new file
 * takes the place of the old one. The reading and writing functions share one field order and one
 * key, so a change to either side needs the same change in the other. Boards are saved from their
 * stored bytes only, so the current board has to be put into the store before save_world is
 * called.
 */
#include "world/world_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/display.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "services/error_box.h"
#include "services/progress_meter.h"
#include "world/board_store.h"
#include "world/context.h"
#include "world/protection.h"
#include "world/records.h"
#include "world/robot_memory.h"
#include "world/stored_board.h"
#include "world/world.h"
#include "world/world_look.h"
#include "world/world_ops.h"

namespace kw {

namespace {

// A world file starts with its title, which is the name of board 0, so the two have the same size.
constexpr int TITLE_SIZE = BOARD_NAME_FIELD;
// A file has at least one board, so a 0 where the board count is expected can only announce the
// sound-effect block.
constexpr int SFX_BLOCK_MARKER = 0;
// More than the longest a file's head and world-wide blocks can be: a saved
// game's head and body with 1020 counters, the longest sound-effect block and
// a table of 150 boards come to about 30 KiB.
constexpr uint64_t FRONT_LIMIT = 65536;
// The smallest stored board: the shape byte, six packed layers of no cells,
// the settings block and the three object counts.
constexpr uint32_t SMALLEST_STORED_BOARD = 1 + 6 * 4 + 220 + 3;

constexpr uint16_t CODE_SAVE_FAILED = 0x0C01;
constexpr uint16_t CODE_OPEN_FAILED = 0x0D01;
constexpr uint16_t CODE_WRONG_VERSION = 0x0D02;
// A file whose bytes break the layout: its own place under the same report.
constexpr uint16_t CODE_MALFORMED = 0x0D03;
// Reported both for a saved game of another version and for one whose magic is not recognised.
constexpr uint16_t CODE_SAVED_GAME_VERSION = 0x2101;
constexpr uint16_t CODE_BOARD_STORAGE = 0x0204;
constexpr uint16_t CODE_GLOBAL_ROBOT = 0x0504;

constexpr const char* ERROR_SAVING = "Error saving world";
constexpr const char* ERROR_LOADING = "Error loading world";

// Shows the plain failure box with OK and Help; the functions that report through it return their
// own failure value afterwards.
void report_error(Context& ctx, const std::string& message, uint16_t code) {
    error_box(*ctx.reporter, message, BOX_ERROR, OPT_OK | OPT_HELP, code);
}

// ---------------------------------------------------------------------------
// A growing file image, written little-endian byte by byte.

// ---------------------------------------------------------------------------
// Everything a file holds apart from the boards' bytes, read and checked
// before the world is touched.
struct FileImage {
    // Set by load_world before anything is read, since it decides which blocks the readers expect.
    bool saved_game = false;
    // Unscrambles the body, the global robot and each board; 0 for a saved game, otherwise made
    // from the file's password and protection mode.
    uint8_t key = 0;
    // Stays 0 for a world file. It reaches the caller through LoadDetails and is not put into
    // world.current_board here.
    uint8_t saved_current_board = 0;

    std::array<uint8_t, CHARSET_SIZE> charset{};
    ThingTables things;
    char status_counters[6][NAME_FIELD] = {};
    GameState game;
    WorldHeader header;
    std::array<uint8_t, PALETTE_SIZE> palette{};
    std::array<uint8_t, TEXT_COLORS> intensity{};
    bool faded = false;
    uint16_t counter_count = 0;
    std::array<CounterEntry, COUNTER_COUNT> counters{};

    uint8_t custom_sfx_on = 0;
    char custom_sfx[SFX_COUNT][SFX_FIELD] = {};
    uint8_t board_count = 0;
    char board_names[BOARD_COUNT][BOARD_NAME_FIELD] = {};
    // A length of 0 marks a slot without a board, and its position is then ignored.
    uint32_t board_length[BOARD_COUNT] = {};
    uint32_t board_position[BOARD_COUNT] = {};

    RobotRecord global_robot;
    std::vector<uint8_t> global_program;
};

// Why read_file gave up. report_read_failure turns each value into its message, and only the two
// world version cases also need the version number.
enum class ReadFailure {
    none,
    malformed,
    refused,  // a password was refused; already answered by the user
    saved_game_version,
    saved_game_magic,
    world_magic,
    world_old,
    world_new,
};

void read_u16_array(ByteReader& in, uint16_t* out, int n) {
    for (int i = 0; i < n; ++i) out[i] = in.u16();
}

// The world-wide blocks, in the table's order, from the start of the body.
void read_body_blocks(ByteReader& in, FileImage& f) {
    in.bytes(f.charset.data(), CHARSET_SIZE);
    in.bytes(f.things.id_chars.data(), ID_CHARS_SIZE);
    f.things.missile_color = in.u8();
    in.bytes(f.things.bullet_colors.data(), 3);
    in.bytes(f.things.id_damage.data(), f.things.id_damage.size());
    for (auto& name : f.status_counters) in.fixed_string(name, NAME_FIELD);

    GameState& g = f.game;
    if (f.saved_game) {
        in.bytes(g.keys.data(), g.keys.size());
        g.score = in.u32();
        g.blind_timer = in.u8();
        g.firewalker_timer = in.u8();
        g.freeze_timer = in.u8();
        g.slow_timer = in.u8();
        g.wind_timer = in.u8();
        // The file keeps the saved positions as three columns: all eight x values, then all eight
        // y values, then all eight boards.
        for (auto& p : g.saved_positions) p.x = in.u16();
        for (auto& p : g.saved_positions) p.y = in.u16();
        for (auto& p : g.saved_positions) p.board = in.u8();
        g.saved_player_color = in.u8();
        g.under_player.id = in.u8();
        g.under_player.color = in.u8();
        g.under_player.param = in.u8();
        g.message_edges = in.u8();
        // Each colour is a single byte in the file although it is held in 16 bits, so the high
        // byte comes back as 0.
        for (auto& c : g.scroll_colors) c = in.u8();
        in.fixed_string(g.real_mod_playing, sizeof g.real_mod_playing);
    }

    WorldHeader& h = f.header;
    h.edging_color = in.u8();
    h.first_board = in.u8();
    h.endgame_board = in.u8();
    h.death_board = in.u8();
    h.endgame_x = in.u16();
    h.endgame_y = in.u16();
    h.game_over_sfx = in.u8();
    uint16_t six[6];
    read_u16_array(in, six, 6);
    h.death_x = six[0];
    h.death_y = six[1];
    h.starting_lives = six[2];
    h.maximum_lives = six[3];
    h.starting_health = six[4];
    h.maximum_health = six[5];
    h.enemy_hurt_enemy = in.u8();
    h.clear_on_exit = in.u8();
    h.only_from_swap = in.u8();
    in.bytes(f.palette.data(), PALETTE_SIZE);

    if (f.saved_game) {
        in.bytes(f.intensity.data(), TEXT_COLORS);
        f.faded = in.u8() != 0;
        g.restart_x = in.u16();
        g.restart_y = in.u16();
        // The second copy of the cell under the player is the one that counts.
        g.under_player.id = in.u8();
        // Here the param precedes the colour, the reverse of the first copy above.
        g.under_player.param = in.u8();
        g.under_player.color = in.u8();
        f.counter_count = in.u16();
        // Stops before the counters would run past their array. A count of 1021 leaves the reader
        // in the middle of the body, and read_file tests the same limit before it reads on.
        if (f.counter_count > COUNTER_COUNT) return;
        for (int i = 0; i < f.counter_count; ++i) read_counter(in, f.counters[i]);
    }
}

// The sound-effect block (when present) and B; false when they break the layout.
bool read_sfx_and_board_count(ByteReader& in, FileImage& f) {
    // This byte is either the marker or already the board count. A 5 means five boards and no
    // sound effects; a 0 means the block follows and the count comes after it.
    uint8_t b = in.u8();
    if (b == SFX_BLOCK_MARKER) {
        f.custom_sfx_on = 1;
        in.skip(2);  // the block's total length: the 50 prefixes say the same
        for (auto& text : f.custom_sfx) {
            uint8_t length = in.u8();
            // The length includes the closing 0, so 69 is the most a text may take; 70 would write
            // past its field.
            if (length > SFX_FIELD) return false;
            in.bytes(reinterpret_cast<uint8_t*>(text), length);
            // A text that fills its field without a closing 0 loses its last character here, so
            // each text ends inside its own field.
            text[SFX_FIELD - 1] = '\0';
        }
        b = in.u8();
    }
    f.board_count = b;
    // A count of 0 after the block is refused as well, so the table below has at least one entry
    // and at most BOARD_COUNT.
    return in.ok() && b >= 1 && b <= BOARD_COUNT;
}

// Board table and global robot, checked against the file's size: every piece
// lies inside the file, and no two pieces share a byte.
bool read_table_and_global_robot(ByteReader& in, File& file, uint64_t size,
                                 uint32_t global_position, FileImage& f) {
    // The head is still in front of the reader's bytes, so this position is also the offset in the
    // file and can be compared with the stored positions.
    size_t table_start = in.position();
    // The names of all the boards come first, and only then the pairs of length and position.
    for (int n = 0; n < f.board_count; ++n) in.fixed_string(f.board_names[n], BOARD_NAME_FIELD);
    for (int n = 0; n < f.board_count; ++n) {
        f.board_length[n] = in.u32();
        f.board_position[n] = in.u32();
    }
    if (!in.ok()) return false;
    // Each board takes 33 bytes of table: 25 for the name and 4 each for length and position.
    // Three boards make 99 bytes.
    const uint64_t table_end = table_start + 33ull * f.board_count;

    struct Piece {
        uint64_t start, end;
    };
    std::vector<Piece> pieces;
    // The first piece runs from byte 0 to the end of the table, so neither the global robot nor a
    // board can lie over the head, the blocks or the table.
    pieces.push_back({0, table_end});

    // The global robot lies wherever its position says: read it from there.
    if (global_position + uint64_t{ROBOT_RECORD_SIZE} > size) return false;
    std::array<uint8_t, ROBOT_RECORD_SIZE> record{};
    if (!file.seek(global_position) || file.read(record) != record.size()) return false;
    // The record is unscrambled on its own although saving scrambles it as part of one long run.
    // This relies on scramble treating a byte the same wherever the run begins.
    scramble(record, f.key);
    ByteReader robot(record);
    read_robot(robot, f.global_robot);
    // Summed in 64 bits: in 32 bits a position near the top of the range would wrap round to a
    // small end and pass the size test.
    uint64_t program_end =
        uint64_t{global_position} + ROBOT_RECORD_SIZE + f.global_robot.program_length;
    if (program_end > size) return false;
    f.global_program.resize(f.global_robot.program_length);
    // There is no seek here because the program follows straight after the record that was just
    // read.
    if (file.read(f.global_program) != f.global_program.size()) return false;
    scramble(f.global_program, f.key);
    pieces.push_back({global_position, program_end});

    for (int n = 0; n < f.board_count; ++n) {
        if (f.board_length[n] == 0) continue;
        uint64_t start = f.board_position[n];
        uint64_t end = start + f.board_length[n];
        // The lower limit turns down lengths too short to hold even an empty board before any of
        // its bytes are read.
        if (f.board_length[n] < SMALLEST_STORED_BOARD || end > size) return false;
        pieces.push_back({start, end});
    }
    // Once the pieces are sorted by start, comparing each with its neighbour is enough to find an
    // overlap. An end is one past the last byte, so a piece ending at 500 and one starting at 500
    // are accepted.
    std::sort(pieces.begin(), pieces.end(),
              [](const Piece& a, const Piece& b) { return a.start < b.start; });
    for (size_t i = 1; i < pieces.size(); ++i)
        if (pieces[i].start < pieces[i - 1].end) return false;

    // Board 0 always exists: the title screen and a deleted board fall back
    // on it, and so does a saved game whose current board the file does not
    // hold (game/game_start.h), so such a game still loads.
    if (f.board_length[0] == 0) return false;

    // So would a board whose bytes unpacking refuses: each is walked (not
    // unpacked) where it lies.
    std::vector<uint8_t> bytes;
    for (int n = 0; n < f.board_count; ++n) {
        if (f.board_length[n] == 0) continue;
        bytes.resize(f.board_length[n]);
        if (!file.seek(f.board_position[n]) || file.read(bytes) != bytes.size()) return false;
        scramble(bytes, f.key);
        if (!check_stored_board(bytes)) return false;
    }
    return true;
}

// Decides from the purpose of the load and the file's protection whether the user must give the
// password. Editing asks under both no-edit and no-play protection, the other asking modes only
// under no-play. A swap also goes through without a question when the file's password equals the
// one the world already had.
bool asks_for_password(uint8_t password_mode, uint8_t protection_mode, bool same_as_kept) {
    switch (password_mode) {
        case PASSWORD_NONE: return false;
        case PASSWORD_EDIT:
            return protection_mode == NO_EDIT_PROTECTION || protection_mode == NO_PLAY_PROTECTION;
        case PASSWORD_SWAP: return protection_mode == NO_PLAY_PROTECTION && !same_as_kept;
        default: return protection_mode == NO_PLAY_PROTECTION;
    }
}

// The protection the world had before the load. It is copied out because read_protection writes
// the file's mode and password straight into the world.
struct KeptProtection {
    uint8_t mode;
    char password[PASSWORD_FIELD];
};

// Steps 3 and 4 of loading, then the body: reads everything but the boards'
// bytes into f. The world's protection becomes the file's on success; on any
// failure it is what it was.
ReadFailure read_file(Context& ctx, WorldFileHooks& hooks, File& file, uint8_t password_mode,
                      FileImage& f, uint16_t& version) {
    World& world = *ctx.world;
    // Everything but the global robot and the boards lies in the first
    // FRONT_LIMIT bytes; the rest is read from the file where it lies.
    const uint64_t size = file.size();
    // A file of 200000 bytes has its first 65536 read here; a shorter file is read whole.
    std::vector<uint8_t> front(static_cast<size_t>(std::min<uint64_t>(size, FRONT_LIMIT)));
    if (!file.seek(0) || file.read(front) != front.size()) return ReadFailure::malformed;
    ByteReader in(front);
    KeptProtection kept;
    kept.mode = world.protection_mode;
    std::memcpy(kept.password, world.password, PASSWORD_FIELD);
    auto put_back = [&] {
        world.protection_mode = kept.mode;
        std::memcpy(world.password, kept.password, PASSWORD_FIELD);
    };

    // A saved game has no title and no protection: its head is the five magic bytes and the number
    // of the current board.
    if (f.saved_game) {
        std::array<uint8_t, 5> magic{};
        in.bytes(magic.data(), magic.size());
        if (!in.ok()) return ReadFailure::malformed;
        version = saved_game_version(magic);
        if (version == 0) return ReadFailure::saved_game_magic;
        // A saved game must match FILE_VERSION exactly, whereas a world may have any version from
        // OLDEST_WORLD_VERSION up to it.
        if (version != FILE_VERSION) return ReadFailure::saved_game_version;
        f.saved_current_board = in.u8();
        f.key = 0;
    } else {
        in.skip(TITLE_SIZE);
        if (!read_protection(in, world)) return ReadFailure::malformed;
        // By now world.password is the file's and kept.password the previous one, so this tells
        // whether a swap stays under the same password.
        bool same = same_password(password_text(world.password), password_text(kept.password));
        if (asks_for_password(password_mode, world.protection_mode, same)) {
            // When a password is needed but the caller supplied no prompt, the load counts as
            // refused and ends without a message.
            if (!hooks.prompt || ask_password(world, *hooks.prompt, *ctx.reporter) != 0) {
                put_back();
                return ReadFailure::refused;
            }
        }
        std::array<uint8_t, 3> magic{};
        in.bytes(magic.data(), magic.size());
        if (!in.ok()) {
            put_back();
            return ReadFailure::malformed;
        }
        version = world_version(magic);
        // Version 0 has to be tested first, or an unrecognised magic would be reported as an old
        // version 0.0.
        ReadFailure v = version == 0                     ? ReadFailure::world_magic
                        : version < OLDEST_WORLD_VERSION ? ReadFailure::world_old
                        : version > FILE_VERSION         ? ReadFailure::world_new
                                                         : ReadFailure::none;
        if (v != ReadFailure::none) {
            put_back();
            return v;
        }
        // Made from the file's own password and mode, which are in the world at this point, so it
        // has to come before any put_back.
        f.key = world_key(world.password, world.protection_mode);
    }

    // The body unscrambled; positions in the file count from its start, so
    // the head stays in front.
    std::vector<uint8_t>& plain = front;
    // Scrambling begins where the head ends, at the place file_front calls body_start; the head is
    // plain because the key is derived from it.
    scramble(std::span<uint8_t>(plain).subspan(in.position()), f.key);
    ByteReader body(plain);
    body.skip(in.position());
    read_body_blocks(body, f);
    uint32_t global_position = body.u32();
    // The order of these tests matters: with too many counters read_body_blocks has stopped early,
    // and the later readers would start from the wrong place.
    bool good = body.ok() && f.counter_count <= COUNTER_COUNT &&
                read_sfx_and_board_count(body, f) &&
                read_table_and_global_robot(body, file, size, global_position, f);
    if (!good) {
        if (!f.saved_game) put_back();
        return ReadFailure::malformed;
    }
    if (f.saved_game) put_back();  // a saved game never changes the protection
    return ReadFailure::none;
}

// The high byte of version is the major number and the low byte the minor one, so 0x0205 is shown
// as 2.5. A refused password is passed over in silence.
void report_read_failure(Context& ctx, ReadFailure failure, uint16_t version) {
    char numbers[64];
    switch (failure) {
        case ReadFailure::none:
        case ReadFailure::refused: return;
        case ReadFailure::malformed: report_error(ctx, ERROR_LOADING, CODE_MALFORMED); return;
        case ReadFailure::saved_game_version:
            report_error(ctx, ".SAV files from other versions of KWT are not supported",
                         CODE_SAVED_GAME_VERSION);
            return;
        case ReadFailure::saved_game_magic:
            report_error(ctx, "Unrecognized magic: file may not be .SAV file",
                         CODE_SAVED_GAME_VERSION);
            return;
        case ReadFailure::world_magic:
            report_error(ctx, "Unrecognized magic; file may not be KWT world", CODE_WRONG_VERSION);
            return;
        case ReadFailure::world_old:
            std::snprintf(numbers, sizeof numbers,
                          "World is from old version (%d.%d); use converter", version >> 8,
                          version & 0xFF);
            report_error(ctx, numbers, CODE_WRONG_VERSION);
            return;
        case ReadFailure::world_new:
            std::snprintf(numbers, sizeof numbers, "World is from more recent version (%d.%d)",
                          version >> 8, version & 0xFF);
            report_error(ctx, numbers, CODE_WRONG_VERSION);
            return;
    }
}

// Steps 5 to 12 of loading: the file has been checked; from here on the world
// is replaced.
void apply_file(Context& ctx, WorldFileHooks& hooks, const FileImage& f, File& file) {
    World& world = *ctx.world;
    BoardStore& store = *ctx.store;
    RobotMemory& memory = *ctx.memory;

    clear_robot(world, memory, GLOBAL_ROBOT);
    // All the slots are released, not only as many as the file has, so that no board of the
    // previous world remains above the new count. The names are cleared for the same reason.
    for (int n = 0; n < BOARD_COUNT; ++n) store.release_storage(n);
    // No board is current when the load ends; nothing below chooses one, so that is left to the
    // caller.
    world.current_board = NO_BOARD;
    for (auto& name : world.board_names) std::memset(name, 0, BOARD_NAME_FIELD);

    ctx.look->set_charset(f.charset);
    world.things = f.things;
    std::memcpy(world.status_counters, f.status_counters, sizeof world.status_counters);
    if (f.saved_game) {
        // The fields are copied one by one because player_x, player_y and half_cycle_toggle are
        // not in the file; assigning the whole GameState would set them to 0.
        GameState& g = world.game;
        const GameState& s = f.game;
        g.keys = s.keys;
        g.score = s.score;
        g.blind_timer = s.blind_timer;
        g.firewalker_timer = s.firewalker_timer;
        g.freeze_timer = s.freeze_timer;
        g.slow_timer = s.slow_timer;
        g.wind_timer = s.wind_timer;
        g.saved_positions = s.saved_positions;
        g.saved_player_color = s.saved_player_color;
        g.under_player = s.under_player;
        g.message_edges = s.message_edges;
        g.scroll_colors = s.scroll_colors;
        std::memcpy(g.real_mod_playing, s.real_mod_playing, sizeof g.real_mod_playing);
        g.restart_x = s.restart_x;
        g.restart_y = s.restart_y;
    }
    world.header = f.header;
    // Scrolls start flashing from white in every world that is loaded.
    world.game.scroll_flash_color = 15;
    // The palette holds three bytes for each colour, so colour 5 is at 15, 16 and 17.
    for (int c = 0; c < TEXT_COLORS; ++c)
        ctx.look->set_rgb(c, f.palette[3 * c], f.palette[3 * c + 1], f.palette[3 * c + 2]);
    if (f.saved_game) {
        // Only a saved game carries intensities; loading a world file does not set them here.
        for (int c = 0; c < TEXT_COLORS; ++c) ctx.look->set_intensity(c, f.intensity[c]);
        // The file leaves out the zero counters at the end, so those past its count are set to 0.
        // Their names stay as they were.
        for (int i = 0; i < COUNTER_COUNT; ++i) {
            if (i < f.counter_count) world.counters[i] = f.counters[i];
            else world.counters[i].value = 0;
        }
        // The entries were overwritten directly, so the name index has to be rebuilt before a
        // counter is looked up by name again.
        reindex_counters(world);
    }
    ctx.look->send_palette();

    world.custom_sfx_on = f.custom_sfx_on;
    // Without a block in the file the old texts stay in memory and only the flag is cleared.
    if (f.custom_sfx_on) std::memcpy(world.custom_sfx, f.custom_sfx, sizeof world.custom_sfx);
    for (int n = 0; n < f.board_count; ++n)
        std::memcpy(world.board_names[n], f.board_names[n], BOARD_NAME_FIELD);

    for (int n = 0; n < f.board_count; ++n) {
        if (f.board_length[n] > 0) {
            // The space must be reserved before the copy can fill it, and the seek must come just
            // before the copy, which reads from the file's present position. The first step that
            // fails skips the rest.
            bool stored = store.reserve_storage(f.board_length[n], n, false) == 0 &&
                          file.seek(f.board_position[n]) &&
                          store.copy_stored_board(n, file, CopyDirection::FROM_FILE, f.key) == 0;
            if (!stored) {
                // The slot is given back before the box is shown, so it does not stay behind as a
                // board whose bytes were not all read.
                store.release_storage(n);
                error_box(*ctx.reporter, "Out of memory and/or disk space", BOX_FATAL, OPT_EXIT,
                          CODE_BOARD_STORAGE);
            }
        }
        if (hooks.progress) hooks.progress->advance();
    }

    // The global robot: its record over slot 200, keeping where its program
    // lies in memory, then the program.
    RobotRecord& global = world.board.robots[GLOBAL_ROBOT];
    uint16_t length = global.program_length;
    uint16_t offset = global.program_offset;
    global = f.global_robot;
    // The old length and offset still describe what robot memory holds for this slot. resize_item
    // has to start from them, and it gets the file's length as an argument.
    global.program_length = length;
    global.program_offset = offset;
    global.used = 1;
    if (memory.resize_item(ItemKind::ROBOT, GLOBAL_ROBOT, f.global_robot.program_length) != 0) {
        clear_robot(world, memory, GLOBAL_ROBOT);
        // Slot 200 counts as used even when its program did not fit, just as it does after a
        // successful load.
        global.used = 1;
        error_box(*ctx.reporter, "Out of robot memory", BOX_ERROR, OPT_FAIL | OPT_EXIT | OPT_HELP,
                  CODE_GLOBAL_ROBOT);
    } else {
        // The span is asked for after the resize, since the program may have changed both its size
        // and its place.
        std::span<uint8_t> program = memory.program(GLOBAL_ROBOT);
        std::copy(f.global_program.begin(), f.global_program.end(), program.begin());
    }
    if (hooks.progress) hooks.progress->advance();
}

}  // namespace

// Writes the marker, the total length and then each text as a length byte, its characters and a 0.
// "abc" has length 4 and adds 5 to the total; an empty text has length 1 and adds 2, so fifty
// empty ones give a total of 100.
void append_custom_sfx(Appender& out, const char (&sfx)[SFX_COUNT][SFX_FIELD]) {
    out.u8(SFX_BLOCK_MARKER);
    // The total is known only after the loop, so its place is remembered and filled in at the end.
    const size_t total_at = out.position();
    out.u16(0);
    uint16_t total = 0;
    for (const auto& text : sfx) {
        // The search stops at 68 characters, so the length is at most 69, the most that
        // read_sfx_and_board_count accepts.
        uint8_t length = static_cast<uint8_t>(strnlen(text, SFX_FIELD - 1) + 1);
        out.u8(length);
        out.bytes(text, length - 1u);
        out.u8(0);
        total = static_cast<uint16_t>(total + length + 1);
    }
    out.put_u16_at(total_at, total);
}

// Turns the magic into major * 256 + minor, or 0 when it is not recognised: K, 2, 9 gives 0x0209.
// The lettered forms cannot be mistaken for numbered ones, since W lies far outside 2 to 9.
uint16_t world_version(std::span<const uint8_t, 3> magic) {
    if (magic[0] != 'K') return 0;
    if (magic[1] >= 2 && magic[1] <= 9) return static_cast<uint16_t>(magic[1] * 256 + magic[2]);
    if (magic[1] == 'W' && magic[2] == '2') return 0x0205;
    if (magic[1] == 'W' && magic[2] == 'A') return 0x0209;
    if (magic[1] == 'W' && magic[2] == 'T') return 0x0100;
    return 0;
}

// Works like world_version but takes major numbers up to 10. In KWSV2 the V is far above 10, so
// the numbered test lets it through to the lettered one.
uint16_t saved_game_version(std::span<const uint8_t, 5> magic) {
    if (magic[0] != 'K' || magic[1] != 'W') return 0;
    if (magic[2] == 'S' && magic[3] >= 2 && magic[3] <= 10)
        return static_cast<uint16_t>(magic[3] * 256 + magic[4]);
    if (magic[2] == 'S' && magic[3] == 'V' && magic[4] == '2') return 0x0205;
    if (magic[2] == 'T' && magic[3] == 'S' && magic[4] == 'A') return 0x0209;
    return 0;
}

// Returns 0 when the world was replaced and 1 otherwise; whatever stopped the load has then been
// reported, except a refused password. details may be null and is filled in only on success.
int load_world(Context& ctx, WorldFileHooks& hooks, std::string_view file_name,
               uint8_t password_mode, bool is_saved_game, LoadDetails* details) {
    File file = ctx.platform->files->open(file_name, OpenMode::READ);
    if (!file.is_open()) {
        report_error(ctx, ERROR_LOADING, CODE_OPEN_FAILED);
        return 1;
    }
    // The image is held on the heap because it is large: the 1020 counters alone take more than 17
    // KB.
    auto image = std::make_unique<FileImage>();
    image->saved_game = is_saved_game;
    uint16_t version = 0;
    ReadFailure failure = read_file(ctx, hooks, file, password_mode, *image, version);
    if (failure != ReadFailure::none) {
        report_read_failure(ctx, failure, version);
        return 1;
    }
    // One step for each board slot, empty ones included, and one for the global robot, to match
    // the advances in apply_file.
    if (hooks.progress) hooks.progress->open("Loading...", image->board_count + 1);
    apply_file(ctx, hooks, *image, file);
    if (hooks.progress) hooks.progress->close();
    if (details) {
        details->version = version;
        details->current_board = image->saved_current_board;
        details->faded = image->faded;
    }
    return 0;
}

namespace {

// Everything before the boards' bytes, the body scrambled with the key.
std::vector<uint8_t> file_front(Context& ctx, int board_count, bool is_saved_game, bool faded,
                                uint8_t& key) {
    World& world = *ctx.world;
    BoardStore& store = *ctx.store;
    std::vector<uint8_t> file;
    file.reserve(64 * 1024);
    Appender out(file);

    // Head.
    key = 0;
    if (is_saved_game) {
        // saved_game_version reads these bytes as 0x0209. The loader takes only FILE_VERSION, so
        // the two have to be changed together.
        out.bytes("KWS\x02\x09", 5);
        out.u8(world.current_board);
    } else {
        out.bytes(world.board_names[0], TITLE_SIZE);
        std::array<uint8_t, 1 + STORED_PASSWORD_SIZE> protection{};
        ByteWriter pw(protection);
        write_protection(pw, world);
        // Only the bytes write_protection produced are written, not the whole buffer.
        out.bytes(protection.data(), pw.position());
        out.bytes("K\x02\x09", 3);
        key = world_key(world.password, world.protection_mode);
    }
    // Everything from here on is scrambled at the end; the head stays plain because the loader
    // needs it to work out the key.
    const size_t body_start = out.position();
    // The world-wide blocks.
    out.bytes(ctx.look->charset_bytes().data(), CHARSET_SIZE);
    out.bytes(world.things.id_chars.data(), ID_CHARS_SIZE);
    out.u8(world.things.missile_color);
    out.bytes(world.things.bullet_colors.data(), 3);
    out.bytes(world.things.id_damage.data(), world.things.id_damage.size());
    out.bytes(world.status_counters, sizeof world.status_counters);
    const GameState& g = world.game;
    if (is_saved_game) {
        out.bytes(g.keys.data(), g.keys.size());
        out.u32(g.score);
        for (uint8_t t :
             {g.blind_timer, g.firewalker_timer, g.freeze_timer, g.slow_timer, g.wind_timer})
            out.u8(t);
        for (const auto& p : g.saved_positions) out.u16(p.x);
        for (const auto& p : g.saved_positions) out.u16(p.y);
        for (const auto& p : g.saved_positions) out.u8(p.board);
        out.u8(g.saved_player_color);
        out.u8(g.under_player.id);
        out.u8(g.under_player.color);
        out.u8(g.under_player.param);
        out.u8(g.message_edges);
        // Only the low byte is kept, which is enough for values up to 255, such as the default
        // 143.
        for (uint16_t c : g.scroll_colors) out.u8(static_cast<uint8_t>(c & 0xFF));
        out.bytes(g.real_mod_playing, sizeof g.real_mod_playing);
    }
    const WorldHeader& h = world.header;
    for (uint8_t b : {h.edging_color, h.first_board, h.endgame_board, h.death_board}) out.u8(b);
    out.u16(h.endgame_x);
    out.u16(h.endgame_y);
    out.u8(h.game_over_sfx);
    for (uint16_t v : {h.death_x, h.death_y, h.starting_lives, h.maximum_lives, h.starting_health,
                       h.maximum_health})
        out.u16(v);
    for (uint8_t b : {h.enemy_hurt_enemy, h.clear_on_exit, h.only_from_swap}) out.u8(b);
    for (int c = 0; c < TEXT_COLORS; ++c) {
        Rgb6 rgb = ctx.look->get_rgb(c);
        for (uint8_t v : {rgb.r, rgb.g, rgb.b}) out.u8(v);
    }
    if (is_saved_game) {
        for (int c = 0; c < TEXT_COLORS; ++c)
            out.u8(static_cast<uint8_t>(ctx.look->get_intensity(c)));
        out.u8(faded ? 1 : 0);
        out.u16(g.restart_x);
        out.u16(g.restart_y);
        // The second copy of the cell under the player, with the param before the colour, as the
        // loader expects it.
        out.u8(g.under_player.id);
        out.u8(g.under_player.param);
        out.u8(g.under_player.color);
        // Counters up to the last one that is not 0: negative values are kept.
        uint16_t count = 0;
        // If the last counter that is not 0 is number 41, the count is 42, and loading sets 42 to
        // 1019 to 0.
        for (int i = COUNTER_COUNT - 1; i >= 0; --i) {
            if (world.counters[i].value != 0) {
                count = static_cast<uint16_t>(i + 1);
                break;
            }
        }
        out.u16(count);
        for (int i = 0; i < count; ++i)
            out.record<COUNTER_ENTRY_SIZE>(
                [&](ByteWriter& w) { write_counter(w, world.counters[i]); });
    }
    // The global robot's position depends on the length of the blocks still to come, so a 0 holds
    // its place until the table has been laid out.
    const size_t global_position_at = out.position();
    out.u32(0);

    if (world.custom_sfx_on) append_custom_sfx(out, world.custom_sfx);

    // The board table: positions follow from where the names start.
    out.u8(static_cast<uint8_t>(board_count));
    const uint32_t p = static_cast<uint32_t>(out.position());
    for (int n = 0; n < board_count; ++n) out.bytes(world.board_names[n], BOARD_NAME_FIELD);
    RobotRecord& global = world.board.robots[GLOBAL_ROBOT];
    global.used = 1;
    // With the names at 6000, three boards and a program of 2 bytes, the robot lies at 6000 + 99 =
    // 6099 and the first board at 6099 + 41 + 2 = 6142.
    const uint32_t global_position = p + 33u * board_count;
    uint32_t next = global_position + ROBOT_RECORD_SIZE + global.program_length;
    for (int n = 0; n < board_count; ++n) {
        // A missing board gets length 0 and position 0 and takes no room, so the next one follows
        // directly after the last that exists.
        uint32_t length = store.exists(n) ? store.entry(n).size : 0;
        out.u32(length);
        out.u32(length > 0 ? next : 0);
        next += length;
    }
    out.put_u32_at(global_position_at, global_position);

    out.record<ROBOT_RECORD_SIZE>([&](ByteWriter& w) { write_robot(w, global); });
    std::span<const uint8_t> program = ctx.memory->program(GLOBAL_ROBOT);
    // The board positions above were counted with global.program_length, so the program written
    // here must have exactly that size.
    out.bytes(program.data(), program.size());
    // This comes last, because the position filled in above has to be written while the bytes are
    // still plain.
    scramble(std::span<uint8_t>(file).subspan(body_start), key);
    return file;
}

// 1 + the highest board that exists (at least 1); every one of them must be
// stored, since only stored bytes are written.
int count_boards(const BoardStore& store, bool& all_stored) {
    // Gaps are counted too: with boards 0, 1 and 5 the result is 6, and slots 2 to 4 become empty
    // table entries.
    int count = 1;
    all_stored = true;
    for (int n = 0; n < BOARD_COUNT; ++n) {
        if (!store.exists(n)) continue;
        count = n + 1;
        if (store.entry(n).kind == STORE_CURRENT) all_stored = false;
    }
    return count;
}

}  // namespace

// Returns 0 once the new file has replaced the old one, or 1 after reporting an error. faded is
// written only into saved games.
int save_world(Context& ctx, WorldFileHooks& hooks, std::string_view file_name, bool is_saved_game,
               bool faded) {
    BoardStore& store = *ctx.store;
    Files& files = *ctx.platform->files;
    bool all_stored = false;
    const int board_count = count_boards(store, all_stored);
    std::string new_path;
    File file;
    // While a board is still held as current no file is created, and the closed file leads to the
    // same error as a failed creation.
    if (all_stored) file = files.create_beside(file_name, new_path);
    if (!file.is_open()) {
        report_error(ctx, ERROR_SAVING, CODE_SAVE_FAILED);
        return 1;
    }
    // The new file goes again however the save ends (a device error's Exit
    // unwinds through here), unless it has taken the old file's place.
    struct RemoveUnlessReplaced {
        Files& files;
        File& file;
        const std::string& path;
        bool replaced = false;
        // guard is declared after file and new_path and is therefore destroyed before them, so its
        // references still hold. The file is closed first because some systems do not remove an
        // open file.
        ~RemoveUnlessReplaced() {
            if (replaced) return;
            file.close();
            // The new file is of no use once the save failed; should it not
            // go, the old file is still untouched, which is what matters.
            (void)files.remove(path);
        }
    } guard{files, file, new_path};
    // Two steps for building and writing the front, then one for each board slot.
    if (hooks.progress) hooks.progress->open("Saving...", board_count + 2);
    uint8_t key = 0;
    std::vector<uint8_t> front = file_front(ctx, board_count, is_saved_game, faded, key);
    if (hooks.progress) hooks.progress->advance();
    bool good = file.write(front);
    if (hooks.progress) hooks.progress->advance();
    // The boards have to follow in slot order with nothing between them, since file_front worked
    // out their positions that way. The first failure ends the loop.
    for (int n = 0; n < board_count && good; ++n) {
        if (store.exists(n))
            good = store.copy_stored_board(n, file, CopyDirection::TO_FILE, key) == 0;
        if (hooks.progress) hooks.progress->advance();
    }
    file.close();
    // The old file is left alone until every write has succeeded and the new file is closed. If
    // the replacement itself fails, the guard removes the new file.
    good = good && files.replace(new_path, file_name);
    guard.replaced = good;
    if (hooks.progress) hooks.progress->close();
    if (!good) {
        report_error(ctx, ERROR_SAVING, CODE_SAVE_FAILED);
        return 1;
    }
    return 0;
}

}  // namespace kw
