#include "robot/world_source.h"

#include <toml++/toml.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <set>
#include <sstream>
#include <unordered_map>

#include "robot/program_text.h"
#include "screen/charset_palette.h"
#include "screen/cp437.h"
#include "world/little_endian.h"
#include "world/protection.h"
#include "world/records.h"
#include "world/stored_board.h"
#include "world/things.h"
#include "world/world.h"
#include "world/world_file.h"
#include "world/world_ops.h"

namespace kw {

namespace {

constexpr size_t TITLE_SIZE = 25;
constexpr size_t CHARSET_BYTES = 3584;
constexpr size_t STATUS_COUNTERS = 6;
constexpr std::array<uint8_t, 3> WORLD_MAGIC = {'K', 2, 9};
constexpr std::array<uint8_t, 2> EMPTY_PROGRAM = {255, 0};
constexpr std::array<uint8_t, 3> EMPTY_TEXT = {1, 10, 0};

// ---------------------------------------------------------------------------
// The bytes: a stored board and a world file, parsed into plain parts and
// built again from them exactly as the program writes them.

enum Layer : int {
    LEVEL_ID,
    LEVEL_COLOR,
    LEVEL_PARAM,
    UNDER_ID,
    UNDER_COLOR,
    UNDER_PARAM,
    OVERLAY_CHAR,
    OVERLAY_COLOR,
    LAYERS
};

struct RobotPart {
    RobotRecord record;
    std::vector<uint8_t> program;
};

struct ScrollPart {
    ScrollRecord record;
    std::vector<uint8_t> text;
};

struct BoardParts {
    uint8_t shape = 2;
    uint8_t overlay_mode = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    std::array<std::vector<uint8_t>, LAYERS> layers;  // width × height each, row by row
    BoardHeader header;
    std::vector<RobotPart> robots;  // slots 1..n
    std::vector<ScrollPart> scrolls;
    std::vector<SensorRecord> sensors;
};

template <size_t N, typename Write>
void put_record(std::vector<uint8_t>& out, Write write) {
    std::array<uint8_t, N> bytes{};
    ByteWriter w(bytes);
    write(w);
    out.insert(out.end(), bytes.begin(), bytes.end());
}

std::vector<uint8_t> build_board(const BoardParts& b) {
    std::vector<uint8_t> out;
    out.push_back(b.shape);
    if (b.overlay_mode != 0 || (b.width & 0xFF) == 0) {
        out.push_back(0);
        out.push_back(b.overlay_mode);
        if (b.overlay_mode != 0) {
            append_packed_layer(out, b.width, b.height, b.layers[OVERLAY_CHAR]);
            append_packed_layer(out, b.width, b.height, b.layers[OVERLAY_COLOR]);
        } else {
            const size_t total = static_cast<size_t>(b.width) * b.height;
            append_packed_layer(out, b.width, b.height, std::vector<uint8_t>(total, 32));
            append_packed_layer(out, b.width, b.height, std::vector<uint8_t>(total, 7));
        }
    }
    for (int l = LEVEL_ID; l <= UNDER_PARAM; ++l)
        append_packed_layer(out, b.width, b.height, b.layers[l]);
    put_record<BOARD_HEADER_SIZE>(out, [&](ByteWriter& w) { write_board_header(w, b.header); });
    out.push_back(static_cast<uint8_t>(b.robots.size()));
    for (const RobotPart& r : b.robots) {
        RobotRecord rec = r.record;
        rec.program_length = static_cast<uint16_t>(r.program.size());
        put_record<ROBOT_RECORD_SIZE>(out, [&](ByteWriter& w) { write_robot(w, rec); });
        out.insert(out.end(), r.program.begin(), r.program.end());
    }
    out.push_back(static_cast<uint8_t>(b.scrolls.size()));
    for (const ScrollPart& s : b.scrolls) {
        ScrollRecord rec = s.record;
        rec.text_length = static_cast<uint16_t>(s.text.size());
        put_record<SCROLL_RECORD_SIZE>(out, [&](ByteWriter& w) { write_scroll(w, rec); });
        out.insert(out.end(), s.text.begin(), s.text.end());
    }
    out.push_back(static_cast<uint8_t>(b.sensors.size()));
    for (const SensorRecord& s : b.sensors)
        put_record<SENSOR_RECORD_SIZE>(out, [&](ByteWriter& w) { write_sensor(w, s); });
    return out;
}

// The parts of a stored board, or none when its bytes are not in the form
// build_board makes of them (then the board is kept as raw bytes).
std::optional<BoardParts> parse_board(std::span<const uint8_t> bytes) {
    ByteReader in(bytes);
    BoardParts b;
    b.shape = in.u8();
    if (!in.ok() || b.shape > 4) return std::nullopt;
    const ShapeSize arrays = shape_size(b.shape);
    bool have_size = false;
    auto read_layer = [&](std::vector<uint8_t>& cells) {
        uint16_t width = in.u16();
        uint16_t height = in.u16();
        if (!in.ok() || width > arrays.width || height > arrays.height) return false;
        if (have_size && (width != b.width || height != b.height)) return false;
        b.width = width;
        b.height = height;
        have_size = true;
        const size_t total = static_cast<size_t>(width) * height;
        cells.assign(total, 0);
        size_t filled = 0;
        while (filled < total) {
            uint8_t code = in.u8();
            size_t count = 1;
            uint8_t value = code;
            if (code >= 128) {
                count = code - 128u;
                value = in.u8();
            }
            if (!in.ok() || count > total - filled) return false;
            std::fill_n(cells.begin() + static_cast<long>(filled), count, value);
            filled += count;
        }
        return true;
    };
    if (in.remaining() > 0 && bytes[1] == 0) {
        in.u8();
        b.overlay_mode = in.u8();
        if (!read_layer(b.layers[OVERLAY_CHAR]) || !read_layer(b.layers[OVERLAY_COLOR]))
            return std::nullopt;
    }
    for (int l = LEVEL_ID; l <= UNDER_PARAM; ++l)
        if (!read_layer(b.layers[l])) return std::nullopt;
    const size_t total = static_cast<size_t>(b.width) * b.height;
    if (b.overlay_mode == 0) {
        b.layers[OVERLAY_CHAR].assign(total, 32);
        b.layers[OVERLAY_COLOR].assign(total, 7);
    }
    if (in.remaining() < BOARD_HEADER_SIZE) return std::nullopt;
    std::array<uint8_t, BOARD_HEADER_SIZE> header{};
    in.bytes(header.data(), header.size());
    ByteReader hr(header);
    read_board_header(hr, b.header);
    set_board_shape(b.header, b.shape);
    b.header.board_width = b.width;
    b.header.board_height = b.height;
    b.header.overlay_mode = b.overlay_mode;

    auto record = [&](size_t size) -> std::optional<std::vector<uint8_t>> {
        if (in.remaining() < size) return std::nullopt;
        std::vector<uint8_t> rec(size);
        if (size > 0) in.bytes(rec.data(), size);
        return rec;
    };
    uint8_t n = in.u8();
    if (!in.ok() || n >= GLOBAL_ROBOT) return std::nullopt;
    for (int i = 0; i < n; ++i) {
        auto rec = record(ROBOT_RECORD_SIZE);
        if (!rec) return std::nullopt;
        RobotPart r;
        ByteReader rr(*rec);
        read_robot(rr, r.record);
        auto program = record(r.record.program_length);
        if (!program) return std::nullopt;
        r.program = std::move(*program);
        b.robots.push_back(std::move(r));
    }
    uint8_t m = in.u8();
    if (!in.ok() || m >= SCROLL_SLOTS) return std::nullopt;
    for (int i = 0; i < m; ++i) {
        auto rec = record(SCROLL_RECORD_SIZE);
        if (!rec) return std::nullopt;
        ScrollPart s;
        ByteReader sr(*rec);
        read_scroll(sr, s.record);
        auto text = record(s.record.text_length);
        if (!text) return std::nullopt;
        s.text = std::move(*text);
        b.scrolls.push_back(std::move(s));
    }
    uint8_t k = in.u8();
    if (!in.ok() || k >= SENSOR_SLOTS) return std::nullopt;
    for (int i = 0; i < k; ++i) {
        auto rec = record(SENSOR_RECORD_SIZE);
        if (!rec) return std::nullopt;
        SensorRecord s;
        ByteReader sr(*rec);
        read_sensor(sr, s);
        b.sensors.push_back(s);
    }
    if (in.remaining() != 0) return std::nullopt;
    std::vector<uint8_t> again = build_board(b);
    if (!std::equal(again.begin(), again.end(), bytes.begin(), bytes.end())) return std::nullopt;
    return b;
}

struct WorldParts {
    std::array<uint8_t, TITLE_SIZE> title{};
    std::array<uint8_t, 3> magic = WORLD_MAGIC;
    std::vector<uint8_t> charset = std::vector<uint8_t>(CHARSET_BYTES, 0);
    ThingTables things;
    char status_counters[STATUS_COUNTERS][NAME_FIELD] = {};
    WorldHeader header;
    std::array<uint8_t, PALETTE_SIZE> palette{};
    bool custom_sfx_on = false;
    char custom_sfx[SFX_COUNT][SFX_FIELD] = {};
    int board_count = 1;
    char board_names[BOARD_COUNT][BOARD_NAME_FIELD] = {};
    std::array<std::optional<std::vector<uint8_t>>, BOARD_COUNT> boards;
    RobotRecord global;
    std::vector<uint8_t> global_program = {EMPTY_PROGRAM.begin(), EMPTY_PROGRAM.end()};
};

std::vector<uint8_t> build_world(const WorldParts& w, uint8_t mode, const std::string& password) {
    std::vector<uint8_t> file;
    Appender out(file);
    out.bytes(w.title.data(), TITLE_SIZE);
    char field[PASSWORD_FIELD] = {};
    std::strncpy(field, password.c_str(), PASSWORD_FIELD - 1);
    out.u8(mode);
    if (mode != 0) {
        auto stored = encode_password(field, mode);
        out.bytes(stored.data(), stored.size());
    }
    out.bytes(w.magic.data(), w.magic.size());
    const uint8_t key = world_key(field, mode);
    const size_t body_start = out.position();
    out.bytes(w.charset.data(), CHARSET_BYTES);
    out.bytes(w.things.id_chars.data(), ID_CHARS_SIZE);
    out.u8(w.things.missile_color);
    out.bytes(w.things.bullet_colors.data(), 3);
    out.bytes(w.things.id_damage.data(), w.things.id_damage.size());
    out.bytes(w.status_counters, sizeof w.status_counters);
    const WorldHeader& h = w.header;
    for (uint8_t b : {h.edging_color, h.first_board, h.endgame_board, h.death_board}) out.u8(b);
    out.u16(h.endgame_x);
    out.u16(h.endgame_y);
    out.u8(h.game_over_sfx);
    for (uint16_t v : {h.death_x, h.death_y, h.starting_lives, h.maximum_lives, h.starting_health,
                       h.maximum_health})
        out.u16(v);
    for (uint8_t b : {h.enemy_hurt_enemy, h.clear_on_exit, h.only_from_swap}) out.u8(b);
    out.bytes(w.palette.data(), w.palette.size());
    const size_t global_at = out.position();
    out.u32(0);
    if (w.custom_sfx_on) append_custom_sfx(out, w.custom_sfx);
    out.u8(static_cast<uint8_t>(w.board_count));
    const uint32_t p = static_cast<uint32_t>(out.position());
    for (int n = 0; n < w.board_count; ++n) out.bytes(w.board_names[n], BOARD_NAME_FIELD);
    RobotRecord global = w.global;
    global.used = 1;
    global.program_length = static_cast<uint16_t>(w.global_program.size());
    const uint32_t global_position = p + 33u * static_cast<uint32_t>(w.board_count);
    uint32_t next = global_position + ROBOT_RECORD_SIZE + global.program_length;
    for (int n = 0; n < w.board_count; ++n) {
        uint32_t length = w.boards[n] ? static_cast<uint32_t>(w.boards[n]->size()) : 0;
        out.u32(length);
        out.u32(length > 0 ? next : 0);
        next += length;
    }
    out.put_u32_at(global_at, global_position);
    put_record<ROBOT_RECORD_SIZE>(file, [&](ByteWriter& wr) { write_robot(wr, global); });
    out.bytes(w.global_program.data(), w.global_program.size());
    for (int n = 0; n < w.board_count; ++n)
        if (w.boards[n]) out.bytes(w.boards[n]->data(), w.boards[n]->size());
    scramble(std::span<uint8_t>(file).subspan(body_start), key);
    return file;
}

bool parse_world(std::span<const uint8_t> file, const std::string& password, WorldParts& w,
                 std::string& error) {
    if (file.size() < TITLE_SIZE + 1 + 3) {
        error = "not a world file (too short)";
        return false;
    }
    std::copy_n(file.begin(), TITLE_SIZE, w.title.begin());
    size_t at = TITLE_SIZE;
    const uint8_t mode = file[at++];
    if (mode >= PROTECTION_MODES) {
        error = "not a world file (protection mode above 3)";
        return false;
    }
    char field[PASSWORD_FIELD] = {};
    if (mode != 0) {
        if (file.size() < at + STORED_PASSWORD_SIZE + 3) {
            error = "not a world file (too short)";
            return false;
        }
        decode_password(
            std::span<const uint8_t, STORED_PASSWORD_SIZE>(file.data() + at, STORED_PASSWORD_SIZE),
            mode, field);
        at += STORED_PASSWORD_SIZE;
        if (password.empty()) {
            error = "the world is protected: give its password with --password";
            return false;
        }
        if (!same_password(password_text(field), password)) {
            error = "wrong password";
            return false;
        }
    }
    std::copy_n(file.begin() + static_cast<long>(at), 3, w.magic.begin());
    at += 3;
    uint16_t version = world_version(std::span<const uint8_t, 3>(w.magic));
    if (version < OLDEST_WORLD_VERSION || version > FILE_VERSION) {
        error = "not a world file of a version this program reads";
        return false;
    }
    const size_t body_start = at;
    std::vector<uint8_t> plain(file.begin(), file.end());
    scramble(std::span<uint8_t>(plain).subspan(body_start), world_key(field, mode));
    ByteReader in(std::span<const uint8_t>(plain).subspan(body_start));
    in.bytes(w.charset.data(), CHARSET_BYTES);
    in.bytes(w.things.id_chars.data(), ID_CHARS_SIZE);
    w.things.missile_color = in.u8();
    in.bytes(w.things.bullet_colors.data(), 3);
    in.bytes(w.things.id_damage.data(), w.things.id_damage.size());
    for (auto& name : w.status_counters) in.fixed_string(name, NAME_FIELD);
    WorldHeader& h = w.header;
    h.edging_color = in.u8();
    h.first_board = in.u8();
    h.endgame_board = in.u8();
    h.death_board = in.u8();
    h.endgame_x = in.u16();
    h.endgame_y = in.u16();
    h.game_over_sfx = in.u8();
    for (uint16_t* v : {&h.death_x, &h.death_y, &h.starting_lives, &h.maximum_lives,
                        &h.starting_health, &h.maximum_health})
        *v = in.u16();
    h.enemy_hurt_enemy = in.u8();
    h.clear_on_exit = in.u8();
    h.only_from_swap = in.u8();
    in.bytes(w.palette.data(), w.palette.size());
    const uint32_t global_position = in.u32();
    uint8_t count = in.u8();
    if (in.ok() && count == 0) {
        w.custom_sfx_on = true;
        in.u16();
        for (auto& text : w.custom_sfx) {
            uint8_t length = in.u8();
            if (length > SFX_FIELD) {
                error = "a sound effect longer than 68 characters";
                return false;
            }
            std::array<uint8_t, 256> bytes{};
            in.bytes(bytes.data(), length);
            std::memcpy(text, bytes.data(), std::min<size_t>(length, SFX_FIELD - 1));
            text[SFX_FIELD - 1] = 0;
        }
        count = in.u8();
    }
    if (!in.ok() || count == 0 || count > BOARD_COUNT) {
        error = "not a world file (its board table is broken)";
        return false;
    }
    w.board_count = count;
    for (int n = 0; n < count; ++n) in.fixed_string(w.board_names[n], BOARD_NAME_FIELD);
    std::vector<std::pair<uint32_t, uint32_t>> table(count);
    for (auto& [length, position] : table) {
        length = in.u32();
        position = in.u32();
    }
    if (!in.ok()) {
        error = "not a world file (too short)";
        return false;
    }
    auto inside = [&](uint64_t position, uint64_t length) {
        return position >= body_start && position <= plain.size() &&
               length <= plain.size() - position;
    };
    if (!inside(global_position, ROBOT_RECORD_SIZE)) {
        error = "the global robot lies outside the file";
        return false;
    }
    ByteReader gr(std::span<const uint8_t>(plain).subspan(global_position, ROBOT_RECORD_SIZE));
    read_robot(gr, w.global);
    if (!inside(global_position + ROBOT_RECORD_SIZE, w.global.program_length)) {
        error = "the global robot's program lies outside the file";
        return false;
    }
    auto program_at = plain.begin() + static_cast<long>(global_position + ROBOT_RECORD_SIZE);
    w.global_program.assign(program_at, program_at + w.global.program_length);
    for (int n = 0; n < count; ++n) {
        auto [length, position] = table[n];
        if (length == 0) continue;
        if (!inside(position, length)) {
            error = "board " + std::to_string(n) + " lies outside the file";
            return false;
        }
        auto start = plain.begin() + static_cast<long>(position);
        w.boards[n] = std::vector<uint8_t>(start, start + length);
        // The program refuses a world with a board it could not make current.
        if (!check_stored_board(*w.boards[n])) {
            error = "board " + std::to_string(n) + " is broken";
            return false;
        }
    }
    if (!w.boards[0]) {
        error = "the world has no board 0";
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Text: code page 437 bytes as UTF-8 and back, hexadecimal, TOML literals.

// Which bytes text files keep as line ends rather than as the characters
// code page 437 draws for them.
enum class Ends { NONE, LF, CR_LF };

bool keeps(Ends ends, uint8_t b) {
    return (b == '\n' && ends != Ends::NONE) || (b == '\r' && ends == Ends::CR_LF);
}

class Cp437 {
public:
    Cp437() {
        for (int b = 0; b < 256; ++b) to_byte_[unicode_of_cp437(static_cast<uint8_t>(b))] = b;
    }
    // UTF-8 of the bytes; the line ends `ends` keeps stay themselves.
    std::string text(std::span<const uint8_t> bytes, Ends ends) const {
        std::string out;
        for (uint8_t b : bytes) {
            if (keeps(ends, b)) out += static_cast<char>(b);
            else append_utf8(out, unicode_of_cp437(b));
        }
        return out;
    }
    // The bytes of UTF-8 text; none when it holds a character code page 437
    // cannot show (the failing character's index in `bad`).
    std::optional<std::vector<uint8_t>> bytes(std::string_view text, Ends ends, size_t& bad) const {
        std::vector<uint8_t> out;
        size_t i = 0;
        size_t index = 0;
        while (i < text.size()) {
            char32_t c = 0;
            if (!next_char(text, i, c)) {
                bad = index;
                return std::nullopt;
            }
            if (c < 0x80 && keeps(ends, static_cast<uint8_t>(c))) {
                out.push_back(static_cast<uint8_t>(c));
            } else {
                auto found = to_byte_.find(c);
                if (found == to_byte_.end() || c == 0) {
                    bad = index;
                    return std::nullopt;
                }
                out.push_back(static_cast<uint8_t>(found->second));
            }
            ++index;
        }
        return out;
    }

    static bool next_char(std::string_view s, size_t& i, char32_t& c) {
        auto b = static_cast<uint8_t>(s[i]);
        int extra = 0;
        if (b < 0x80) {
            c = b;
        } else if ((b & 0xE0) == 0xC0) {
            c = b & 0x1F;
            extra = 1;
        } else if ((b & 0xF0) == 0xE0) {
            c = b & 0x0F;
            extra = 2;
        } else if ((b & 0xF8) == 0xF0) {
            c = b & 0x07;
            extra = 3;
        } else {
            return false;
        }
        ++i;
        for (int k = 0; k < extra; ++k, ++i) {
            if (i >= s.size() || (static_cast<uint8_t>(s[i]) & 0xC0) != 0x80) return false;
            c = (c << 6) | (static_cast<uint8_t>(s[i]) & 0x3F);
        }
        return true;
    }

private:
    std::unordered_map<char32_t, int> to_byte_;
};

const Cp437& cp437() {
    static const Cp437 table;  // a constant table, built once
    return table;
}

std::string hex(std::span<const uint8_t> bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (uint8_t b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

std::optional<std::vector<uint8_t>> unhex(std::string_view text) {
    if (text.size() % 2 != 0) return std::nullopt;
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::vector<uint8_t> out;
    for (size_t i = 0; i < text.size(); i += 2) {
        int hi = digit(text[i]);
        int lo = digit(text[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out.push_back(static_cast<uint8_t>(hi * 16 + lo));
    }
    return out;
}

std::string quoted(std::string_view utf8) {
    std::string out = "\"";
    for (char c : utf8) {
        auto b = static_cast<uint8_t>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (b < 0x20 || b == 0x7F) {
            static const char digits[] = "0123456789ABCDEF";
            out += "\\u00";
            out += digits[b >> 4];
            out += digits[b & 15];
        } else {
            out += c;
        }
    }
    out += '"';
    return out;
}

std::string field_text(const char* field, size_t size) {
    size_t n = strnlen(field, size);
    return cp437().text({reinterpret_cast<const uint8_t*>(field), n}, Ends::NONE);
}

// A fixed string field whose bytes after its end are all 0 is written as a
// string; any other keeps every byte as `KEY_bytes`.
void write_fixed(std::string& out, std::string_view key, const char* field, size_t size) {
    size_t n = strnlen(field, size);
    bool clean = std::all_of(field + n, field + size, [](char c) { return c == 0; });
    out += key;
    if (clean) {
        out += " = ";
        out += quoted(field_text(field, size));
    } else {
        out += "_bytes = \"";
        out += hex({reinterpret_cast<const uint8_t*>(field), size});
        out += '"';
    }
    out += '\n';
}

std::string number_text(int64_t v, bool as_hex) {
    if (!as_hex || v < 0) return std::to_string(v);
    static const char digits[] = "0123456789ABCDEF";
    std::string out = "0x";
    out += digits[(v >> 4) & 15];
    out += digits[v & 15];
    return out;
}

std::string three(int n) {
    std::string s = std::to_string(n);
    while (s.size() < 3) s.insert(s.begin(), '0');
    return s;
}

// ---------------------------------------------------------------------------
// The integer fields of the records and settings, by key.

template <typename S>
struct Field {
    const char* key;
    int64_t (*get)(const S&);
    void (*set)(S&, int64_t);
    int64_t low;
    int64_t high;
};

#define KW_FIELD(S, m, key)                                                                        \
    Field<S> {                                                                                     \
        key, [](const S& s) -> int64_t { return s.m; },                                            \
            [](S& s, int64_t v) { s.m = static_cast<decltype(S::m)>(v); },                         \
            std::numeric_limits<decltype(S::m)>::min(), std::numeric_limits<decltype(S::m)>::max() \
    }

const std::vector<Field<WorldHeader>>& world_fields() {
    static const std::vector<Field<WorldHeader>> fields = {
        KW_FIELD(WorldHeader, edging_color, "edging_color"),
        KW_FIELD(WorldHeader, first_board, "first_board"),
        KW_FIELD(WorldHeader, endgame_board, "endgame_board"),
        KW_FIELD(WorldHeader, endgame_x, "endgame_x"),
        KW_FIELD(WorldHeader, endgame_y, "endgame_y"),
        KW_FIELD(WorldHeader, death_board, "death_board"),
        KW_FIELD(WorldHeader, death_x, "death_x"),
        KW_FIELD(WorldHeader, death_y, "death_y"),
        KW_FIELD(WorldHeader, game_over_sfx, "game_over_sfx"),
        KW_FIELD(WorldHeader, starting_lives, "starting_lives"),
        KW_FIELD(WorldHeader, maximum_lives, "maximum_lives"),
        KW_FIELD(WorldHeader, starting_health, "starting_health"),
        KW_FIELD(WorldHeader, maximum_health, "maximum_health"),
        KW_FIELD(WorldHeader, enemy_hurt_enemy, "enemy_hurt_enemy"),
        KW_FIELD(WorldHeader, clear_on_exit, "clear_on_exit"),
        KW_FIELD(WorldHeader, only_from_swap, "only_from_swap"),
    };
    return fields;
}

const std::vector<Field<BoardHeader>>& board_fields() {
    static const std::vector<Field<BoardHeader>> fields = {
        KW_FIELD(BoardHeader, viewport_x, "viewport_x"),
        KW_FIELD(BoardHeader, viewport_y, "viewport_y"),
        KW_FIELD(BoardHeader, viewport_width, "viewport_width"),
        KW_FIELD(BoardHeader, viewport_height, "viewport_height"),
        KW_FIELD(BoardHeader, can_shoot, "can_shoot"),
        KW_FIELD(BoardHeader, can_bomb, "can_bomb"),
        KW_FIELD(BoardHeader, fire_burns_brown, "fire_burns_brown"),
        KW_FIELD(BoardHeader, fire_burns_space, "fire_burns_space"),
        KW_FIELD(BoardHeader, fire_burns_fakes, "fire_burns_fakes"),
        KW_FIELD(BoardHeader, fire_burns_trees, "fire_burns_trees"),
        KW_FIELD(BoardHeader, fire_burns_forever, "fire_burns_forever"),
        KW_FIELD(BoardHeader, explosions_leave, "explosions_leave"),
        KW_FIELD(BoardHeader, save_mode, "save_mode"),
        KW_FIELD(BoardHeader, forest_to_floor, "forest_to_floor"),
        KW_FIELD(BoardHeader, collect_bombs, "collect_bombs"),
        KW_FIELD(BoardHeader, restart_if_hurt, "restart_if_hurt"),
        KW_FIELD(BoardHeader, time_limit, "time_limit"),
        KW_FIELD(BoardHeader, player_dirs, "player_dirs"),
        KW_FIELD(BoardHeader, player_lock_ns, "player_lock_ns"),
        KW_FIELD(BoardHeader, player_lock_ew, "player_lock_ew"),
        KW_FIELD(BoardHeader, player_lock_attack, "player_lock_attack"),
        KW_FIELD(BoardHeader, last_key, "last_key"),
        KW_FIELD(BoardHeader, input_number, "input_number"),
        KW_FIELD(BoardHeader, input_length, "input_length"),
        KW_FIELD(BoardHeader, message_timer, "message_timer"),
        KW_FIELD(BoardHeader, message_row, "message_row"),
        KW_FIELD(BoardHeader, message_column, "message_column"),
        KW_FIELD(BoardHeader, lazer_phase, "lazer_phase"),
        KW_FIELD(BoardHeader, scroll_offset_x, "scroll_offset_x"),
        KW_FIELD(BoardHeader, scroll_offset_y, "scroll_offset_y"),
        KW_FIELD(BoardHeader, locked_view_x, "locked_view_x"),
        KW_FIELD(BoardHeader, locked_view_y, "locked_view_y"),
        KW_FIELD(BoardHeader, music_volume, "music_volume"),
        KW_FIELD(BoardHeader, volume_step, "volume_step"),
        KW_FIELD(BoardHeader, volume_target, "volume_target"),
    };
    return fields;
}

// Robot fields besides the position, the name and the program.
const std::vector<Field<RobotRecord>>& robot_fields() {
    static const std::vector<Field<RobotRecord>> fields = {
        KW_FIELD(RobotRecord, robot_char, "char"),
        KW_FIELD(RobotRecord, cycle, "cycle"),
        KW_FIELD(RobotRecord, bullet_type, "bullet_type"),
        KW_FIELD(RobotRecord, locked, "locked"),
        KW_FIELD(RobotRecord, lavawalker, "lavawalker"),
        KW_FIELD(RobotRecord, walk_dir, "walk_dir"),
        KW_FIELD(RobotRecord, program_position, "program_position"),
        KW_FIELD(RobotRecord, command_progress, "command_progress"),
        KW_FIELD(RobotRecord, cycle_count, "cycle_count"),
        KW_FIELD(RobotRecord, last_touch_dir, "last_touch_dir"),
        KW_FIELD(RobotRecord, last_shot_dir, "last_shot_dir"),
        KW_FIELD(RobotRecord, status, "status"),
        KW_FIELD(RobotRecord, local_counter, "local_counter"),
        KW_FIELD(RobotRecord, loop_count, "loop_count"),
        KW_FIELD(RobotRecord, used, "used"),
        KW_FIELD(RobotRecord, program_offset, "program_offset"),
    };
    return fields;
}

const std::vector<Field<ScrollRecord>>& scroll_fields() {
    static const std::vector<Field<ScrollRecord>> fields = {
        KW_FIELD(ScrollRecord, used, "used"),
        KW_FIELD(ScrollRecord, text_offset, "text_offset"),
    };
    return fields;
}

const std::vector<Field<SensorRecord>>& sensor_fields() {
    static const std::vector<Field<SensorRecord>> fields = {
        KW_FIELD(SensorRecord, sensor_char, "char"),
        KW_FIELD(SensorRecord, used, "used"),
    };
    return fields;
}

#undef KW_FIELD

RobotRecord default_robot() {
    RobotRecord r;
    r.used = 1;
    return r;
}

ScrollRecord default_scroll() {
    ScrollRecord s;
    s.used = 1;
    return s;
}

SensorRecord default_sensor() {
    SensorRecord s;
    s.used = 1;
    return s;
}

uint16_t line_count_of(const std::vector<uint8_t>& text) {
    return static_cast<uint16_t>(std::count(text.begin(), text.end(), uint8_t{10}));
}

template <typename S>
void write_fields(std::string& out, const std::vector<Field<S>>& fields, const S& value,
                  const S* defaults) {
    for (const Field<S>& f : fields) {
        int64_t v = f.get(value);
        if (defaults && v == f.get(*defaults)) continue;
        out += f.key;
        out += " = ";
        out += std::to_string(v);
        out += '\n';
    }
}

// Things by name where the name is unique, else by number.
class ThingNames {
public:
    ThingNames() {
        std::unordered_map<std::string, int> seen;
        for (int id = 0; id < THING_COUNT; ++id)
            ++seen[std::string(thing_name(static_cast<uint8_t>(id)))];
        for (int id = 0; id < THING_COUNT; ++id) {
            std::string name(thing_name(static_cast<uint8_t>(id)));
            if (seen[name] == 1) by_name_[name] = id;
        }
    }
    std::string key(int id) const {
        if (id < THING_COUNT) {
            std::string name(thing_name(static_cast<uint8_t>(id)));
            if (by_name_.count(name)) return quoted(name);
        }
        return std::to_string(id);
    }
    std::optional<int> find(const std::string& name) const {
        auto it = by_name_.find(name);
        if (it != by_name_.end()) return it->second;
        for (const auto& [n, id] : by_name_) {
            if (n.size() == name.size() &&
                std::equal(n.begin(), n.end(), name.begin(), [](char a, char b) {
                    return std::tolower(static_cast<unsigned char>(a)) ==
                           std::tolower(static_cast<unsigned char>(b));
                }))
                return id;
        }
        return std::nullopt;
    }

private:
    std::unordered_map<std::string, int> by_name_;
};

const ThingNames& thing_names() {
    static const ThingNames names;  // a constant table, built once
    return names;
}

bool is_robot_thing(int id) {
    return id == ROBOT || id == PUSHABLE_ROBOT;
}
bool is_scroll_thing(int id) {
    return id == SCROLL || id == SIGN;
}
bool is_object_thing(int id) {
    return is_robot_thing(id) || is_scroll_thing(id) || id == SENSOR;
}

// The characters maps are drawn in: printable ASCII (but the quotes and the
// backslash), then letters of other scripts, enough for a legend entry for
// every cell of the largest board.
const std::vector<char32_t>& map_alphabet() {
    static const std::vector<char32_t> alphabet = [] {
        std::vector<char32_t> a;
        for (char32_t c = 0x21; c < 0x7F; ++c)
            if (c != '\'' && c != '"' && c != '\\') a.push_back(c);
        for (char32_t c = 0xC0; c < 0x250; ++c)
            if (c != 0xD7 && c != 0xF7) a.push_back(c);
        for (char32_t c = 0x391; c < 0x3CA; ++c)
            if (c != 0x3A2) a.push_back(c);
        for (char32_t c = 0x410; c < 0x450; ++c) a.push_back(c);
        for (char32_t c = 0x4E00; c < 0x9FA0; ++c) a.push_back(c);
        return a;
    }();
    return alphabet;
}

std::string utf8_of(char32_t c) {
    std::string s;
    append_utf8(s, c);
    return s;
}

// Picks legend characters: the preferred one when free, else the next free
// one of the alphabet.
class LegendChars {
public:
    char32_t take(char32_t preferred) {
        if (preferred >= 0x21 && preferred < 0x7F && preferred != '\'' && preferred != '"' &&
            preferred != '\\' && !used_.count(preferred)) {
            used_.insert(preferred);
            return preferred;
        }
        const auto& a = map_alphabet();
        while (next_ < a.size() && used_.count(a[next_])) ++next_;
        char32_t c = next_ < a.size() ? a[next_] : 0x4E00;
        used_.insert(c);
        return c;
    }

private:
    std::set<char32_t> used_;
    size_t next_ = 0;
};

// ---------------------------------------------------------------------------
// Unpacking: the parts written as the tree's files.

struct Cell {
    int id;
    int color;
    int param;  // -1: from the object at the cell
    bool operator<(const Cell& o) const {
        return std::tie(id, color, param) < std::tie(o.id, o.color, o.param);
    }
};

char32_t preferred_char(int id, int param) {
    if (id == TEXT && param > 32 && param < 127) return static_cast<char32_t>(param);
    if (id == SPACE) return '.';
    if (id == PLAYER) return '@';
    if (id >= THING_COUNT) return 0;
    std::string_view name = thing_name(static_cast<uint8_t>(id));
    if (name.empty() || name[0] == '[') return 0;
    return static_cast<unsigned char>(name[0]);
}

void write_program_files(SourceTree& files, std::string& out, const std::string& stem,
                         const std::vector<uint8_t>& program) {
    std::string text = program_to_text(program, DisplayOptions{});
    TextAssembly back = text_to_program(text);
    if (back.rejected.empty() && back.program == program) {
        std::string lf;
        for (char c : text)
            if (c != '\r') lf += c;
        files[stem + ".kwr"] =
            cp437().text({reinterpret_cast<const uint8_t*>(lf.data()), lf.size()}, Ends::CR_LF);
        out += "program = " + quoted(stem + ".kwr") + "\n";
    } else {
        files[stem + ".bin"] = std::string(program.begin(), program.end());
        out += "program_bytes = " + quoted(stem + ".bin") + "\n";
    }
}

std::string board_source(SourceTree& files, int number, const char* name, const BoardParts& b) {
    std::string out;
    const std::string bnum = three(number);
    out += "number = " + std::to_string(number) + "\n";
    write_fixed(out, "name", name, BOARD_NAME_FIELD);
    out += "shape = " + std::to_string(b.shape) + "\n";
    out += "width = " + std::to_string(b.width) + "\n";
    out += "height = " + std::to_string(b.height) + "\n";
    out += "overlay_mode = " + std::to_string(b.overlay_mode) + "\n";
    const BoardHeader& h = b.header;
    out += "exits = [";
    for (int d = 0; d < 4; ++d) {
        if (d > 0) out += ", ";
        out += std::to_string(h.board_exits[d]);
    }
    out += "]  # north, south, east, west; 255 none\n";
    write_fixed(out, "mod", h.mod_name, sizeof h.mod_name);
    write_fixed(out, "bottom_message", h.bottom_message, sizeof h.bottom_message);
    write_fixed(out, "input_text", h.input_text, sizeof h.input_text);
    out += "\n[settings]\n";
    write_fields<BoardHeader>(out, board_fields(), h, nullptr);

    // Cells that name the object at their own position leave the param out.
    const int w = b.width;
    std::map<int, int> robot_at;  // cell index -> slot
    for (size_t i = 0; i < b.robots.size(); ++i) {
        const RobotRecord& r = b.robots[i].record;
        if (r.xpos >= 0 && r.xpos < w && r.ypos >= 0 && r.ypos < b.height)
            robot_at.emplace(r.xpos + r.ypos * w, static_cast<int>(i + 1));
    }
    std::map<int, int> scroll_first;  // slot -> first cell
    std::map<int, int> sensor_first;
    const size_t total = static_cast<size_t>(w) * b.height;
    for (size_t i = 0; i < total; ++i) {
        int id = b.layers[LEVEL_ID][i];
        int p = b.layers[LEVEL_PARAM][i];
        if (is_scroll_thing(id) && p >= 1 && p <= static_cast<int>(b.scrolls.size()))
            scroll_first.emplace(p, static_cast<int>(i));
        if (id == SENSOR && p >= 1 && p <= static_cast<int>(b.sensors.size()))
            sensor_first.emplace(p, static_cast<int>(i));
    }
    auto level_cell = [&](size_t i) {
        Cell c{b.layers[LEVEL_ID][i], b.layers[LEVEL_COLOR][i], b.layers[LEVEL_PARAM][i]};
        auto is_first = [&](const std::map<int, int>& first) {
            auto it = first.find(c.param);
            return it != first.end() && it->second == static_cast<int>(i);
        };
        if (is_robot_thing(c.id)) {
            auto it = robot_at.find(static_cast<int>(i));
            if (it != robot_at.end() && it->second == c.param) c.param = -1;
        } else if (is_scroll_thing(c.id) && is_first(scroll_first)) {
            c.param = -1;
        } else if (c.id == SENSOR && is_first(sensor_first)) {
            c.param = -1;
        }
        return c;
    };
    auto under_cell = [&](size_t i) {
        return Cell{b.layers[UNDER_ID][i], b.layers[UNDER_COLOR][i], b.layers[UNDER_PARAM][i]};
    };
    std::map<Cell, char32_t> legend;
    std::vector<Cell> order;
    LegendChars chars;
    auto char_of = [&](const Cell& c) {
        auto it = legend.find(c);
        if (it != legend.end()) return it->second;
        char32_t ch = chars.take(preferred_char(c.id, c.param));
        legend[c] = ch;
        order.push_back(c);
        return ch;
    };
    std::string level_map;
    std::string under_map;
    for (int y = 0; y < b.height; ++y) {
        for (int x = 0; x < w; ++x) append_utf8(level_map, char_of(level_cell(x + y * w)));
        level_map += '\n';
    }
    for (int y = 0; y < b.height; ++y) {
        for (int x = 0; x < w; ++x) append_utf8(under_map, char_of(under_cell(x + y * w)));
        under_map += '\n';
    }
    out +=
        "\n# map character = thing, colour and param; an object thing without a param\n"
        "# takes the slot of the robot, scroll or sensor listed at its position\n[legend]\n";
    for (const Cell& c : order) {
        out += quoted(utf8_of(legend[c])) + " = { thing = " + thing_names().key(c.id) +
               ", color = " + number_text(c.color, true);
        if (c.param >= 0 && (c.param != 0 || is_object_thing(c.id)))
            out += ", param = " + std::to_string(c.param);
        out += " }\n";
    }
    std::string overlay_map;
    if (b.overlay_mode != 0) {
        std::map<std::pair<int, int>, char32_t> olegend;
        std::vector<std::pair<int, int>> oorder;
        LegendChars ochars;
        for (int y = 0; y < b.height; ++y) {
            for (int x = 0; x < w; ++x) {
                std::pair<int, int> c{b.layers[OVERLAY_CHAR][x + y * w],
                                      b.layers[OVERLAY_COLOR][x + y * w]};
                auto it = olegend.find(c);
                char32_t ch = 0;
                if (it != olegend.end()) {
                    ch = it->second;
                } else {
                    ch = ochars.take(c.first == 32 ? U'.' : static_cast<char32_t>(c.first));
                    olegend[c] = ch;
                    oorder.push_back(c);
                }
                append_utf8(overlay_map, ch);
            }
            overlay_map += '\n';
        }
        out += "\n# map character = overlay character and colour\n[overlay_legend]\n";
        for (const auto& c : oorder)
            out += quoted(utf8_of(olegend[c])) + " = { char = " + std::to_string(c.first) +
                   ", color = " + number_text(c.second, true) + " }\n";
    }
    out += "\n[map]\nlevel = '''\n" + level_map + "'''\nunder = '''\n" + under_map + "'''\n";
    if (b.overlay_mode != 0) out += "overlay = '''\n" + overlay_map + "'''\n";

    const RobotRecord robot_defaults = default_robot();
    for (size_t i = 0; i < b.robots.size(); ++i) {
        const RobotPart& r = b.robots[i];
        int slot = static_cast<int>(i + 1);
        out += "\n[[robot]]\nslot = " + std::to_string(slot) + "\n";
        // A position off the board (an unused slot's, say) is kept as it is.
        bool on_board = r.record.xpos >= 0 && r.record.xpos < w && r.record.ypos >= 0 &&
                        r.record.ypos < b.height;
        out += std::string(on_board ? "x = " : "record_x = ") + std::to_string(r.record.xpos) +
               (on_board ? "\ny = " : "\nrecord_y = ") + std::to_string(r.record.ypos) + "\n";
        write_fixed(out, "name", r.record.name, NAME_FIELD);
        std::string stem = "robots/" + bnum + "-" + three(slot) + "-" +
                           safe_file_name(field_text(r.record.name, NAME_FIELD));
        write_program_files(files, out, stem, r.program);
        write_fields(out, robot_fields(), r.record, &robot_defaults);
    }
    const ScrollRecord scroll_defaults = default_scroll();
    for (size_t i = 0; i < b.scrolls.size(); ++i) {
        const ScrollPart& s = b.scrolls[i];
        int slot = static_cast<int>(i + 1);
        out += "\n[[scroll]]\nslot = " + std::to_string(slot) + "\n";
        if (auto it = scroll_first.find(slot); it != scroll_first.end())
            out += "x = " + std::to_string(it->second % w) +
                   "\ny = " + std::to_string(it->second / w) + "\n";
        std::string stem = "scrolls/" + bnum + "-" + three(slot);
        const auto& t = s.text;
        bool plain = t.size() >= 2 && t.front() == 1 && t.back() == 0 &&
                     std::find(t.begin() + 1, t.end() - 1, uint8_t{0}) == t.end() - 1;
        if (plain) {
            files[stem + ".txt"] = cp437().text({t.data() + 1, t.size() - 2}, Ends::LF);
            out += "text = " + quoted(stem + ".txt") + "\n";
        } else {
            files[stem + ".bin"] = std::string(t.begin(), t.end());
            out += "text_bytes = " + quoted(stem + ".bin") + "\n";
        }
        if (s.record.line_count != line_count_of(t))
            out += "line_count = " + std::to_string(s.record.line_count) + "\n";
        write_fields(out, scroll_fields(), s.record, &scroll_defaults);
    }
    const SensorRecord sensor_defaults = default_sensor();
    for (size_t i = 0; i < b.sensors.size(); ++i) {
        const SensorRecord& s = b.sensors[i];
        int slot = static_cast<int>(i + 1);
        out += "\n[[sensor]]\nslot = " + std::to_string(slot) + "\n";
        if (auto it = sensor_first.find(slot); it != sensor_first.end())
            out += "x = " + std::to_string(it->second % w) +
                   "\ny = " + std::to_string(it->second / w) + "\n";
        write_fixed(out, "name", s.name, NAME_FIELD);
        write_fixed(out, "robot_to_mail", s.robot_to_mail, NAME_FIELD);
        write_fields(out, sensor_fields(), s, &sensor_defaults);
    }
    return out;
}

bool board_reads_back(const SourceTree& files, const std::string& path,
                      const std::vector<uint8_t>& bytes);

std::string world_source(SourceTree& files, const WorldParts& w) {
    std::string out = "# A world as source text; `kwtool pack` makes the world file of it.\n";
    {
        char title[TITLE_SIZE];
        std::memcpy(title, w.title.data(), TITLE_SIZE);
        write_fixed(out, "title", title, TITLE_SIZE);
    }
    if (w.magic != WORLD_MAGIC) out += "magic_bytes = \"" + hex(w.magic) + "\"\n";
    out += "charset = \"charset.chr\"\npalette = \"palette.pal\"\n";
    files["charset.chr"] = std::string(w.charset.begin(), w.charset.end());
    files["palette.pal"] = std::string(w.palette.begin(), w.palette.end());
    bool clean_counters = true;
    for (const auto& c : w.status_counters) {
        size_t n = strnlen(c, NAME_FIELD);
        clean_counters =
            clean_counters && std::all_of(c + n, c + NAME_FIELD, [](char ch) { return ch == 0; });
    }
    if (clean_counters) {
        out += "status_counters = [";
        for (size_t i = 0; i < STATUS_COUNTERS; ++i) {
            if (i > 0) out += ", ";
            out += quoted(field_text(w.status_counters[i], NAME_FIELD));
        }
        out += "]\n";
    } else {
        out +=
            "status_counters_bytes = \"" +
            hex({reinterpret_cast<const uint8_t*>(w.status_counters), sizeof w.status_counters}) +
            "\"\n";
    }
    out += "boards = [\n";
    for (int n = 0; n < w.board_count; ++n) {
        if (!w.boards[n]) continue;
        std::string stem = "boards/" + three(n) + "-" +
                           safe_file_name(field_text(w.board_names[n], BOARD_NAME_FIELD));
        out += "    " + quoted(stem + ".toml") + ",\n";
        std::optional<BoardParts> parts = parse_board(*w.boards[n]);
        // A board is written as text only when the text reads back to its very
        // bytes (packing refuses some boards the game takes, such as one with
        // two players).
        bool as_text = false;
        if (parts) {
            SourceTree board_files;
            files[stem + ".toml"] = board_source(board_files, n, w.board_names[n], *parts);
            board_files[stem + ".toml"] = files[stem + ".toml"];
            as_text = board_reads_back(board_files, stem + ".toml", *w.boards[n]);
            if (as_text) {
                for (auto& [name, content] : board_files) files[name] = std::move(content);
            }
        }
        if (!as_text) {
            std::string raw = "number = " + std::to_string(n) + "\n";
            write_fixed(raw, "name", w.board_names[n], BOARD_NAME_FIELD);
            raw += "# the stored bytes as they are: this board cannot be written as text\n";
            raw += "raw = " + quoted(stem + ".bin") + "\n";
            files[stem + ".bin"] = std::string(w.boards[n]->begin(), w.boards[n]->end());
            files[stem + ".toml"] = raw;
        }
    }
    out += "]\n";
    // Names of board slots that hold no board are kept when they are not empty.
    std::string absent;
    for (int n = 0; n < w.board_count; ++n) {
        if (w.boards[n]) continue;
        const char* name = w.board_names[n];
        if (std::all_of(name, name + BOARD_NAME_FIELD, [](char c) { return c == 0; })) continue;
        absent += "    { number = " + std::to_string(n) + ", name_bytes = \"" +
                  hex({reinterpret_cast<const uint8_t*>(name), BOARD_NAME_FIELD}) + "\" },\n";
    }
    if (w.board_count > 1 && !w.boards[w.board_count - 1])
        out += "board_slots = " + std::to_string(w.board_count) + "\n";
    if (!absent.empty()) out += "empty_board_names = [\n" + absent + "]\n";

    out += "\n[settings]\n";
    write_fields<WorldHeader>(out, world_fields(), w.header, nullptr);

    ThingTables defaults;
    reset_thing_tables(defaults);
    out += "\n[things]\nmissile_color = " + number_text(w.things.missile_color, true) +
           "\nbullet_colors = [" + number_text(w.things.bullet_colors[0], true) + ", " +
           number_text(w.things.bullet_colors[1], true) + ", " +
           number_text(w.things.bullet_colors[2], true) + "]  # player, neutral, enemy\n";
    out += "\n# entries of the char table that differ from the defaults\n[things.chars]\n";
    for (int i = 0; i < ID_CHARS_SIZE; ++i)
        if (w.things.id_chars[i] != defaults.id_chars[i])
            out += quoted(std::to_string(i)) + " = " + std::to_string(w.things.id_chars[i]) + "\n";
    out += "\n# damage that differs from the defaults\n[things.damage]\n";
    for (int i = 0; i < THING_COUNT; ++i)
        if (w.things.id_damage[i] != defaults.id_damage[i]) {
            std::string key = thing_names().key(i);
            if (key[0] != '"') key = quoted(key);
            out += key + " = " + std::to_string(w.things.id_damage[i]) + "\n";
        }
    if (w.custom_sfx_on) {
        out += "\n[sound_effects]\neffects = [\n";
        for (const auto& e : w.custom_sfx) out += "    " + quoted(field_text(e, SFX_FIELD)) + ",\n";
        out += "]\n";
    }
    out += "\n[global_robot]\n";
    write_fixed(out, "name", w.global.name, NAME_FIELD);
    out += "x = " + std::to_string(w.global.xpos) + "\ny = " + std::to_string(w.global.ypos) + "\n";
    write_program_files(files, out, "robots/global", w.global_program);
    const RobotRecord robot_defaults = default_robot();
    write_fields(out, robot_fields(), w.global, &robot_defaults);
    return out;
}

// ---------------------------------------------------------------------------
// Packing: the tree's files read back into parts.

class Failure {
public:
    SourceError error;
};

[[noreturn]] void fail(const std::string& file, int line, int column, std::string message) {
    throw Failure{SourceError{file, line, column, std::move(message)}};
}

[[noreturn]] void fail_at(const std::string& file, const toml::source_region& where,
                          std::string message) {
    fail(file, static_cast<int>(where.begin.line), static_cast<int>(where.begin.column),
         std::move(message));
}

// A text file's character that code page 437 has not (the `bad`th).
[[noreturn]] void fail_char(const std::string& path, std::string_view text, size_t bad) {
    size_t i = 0;
    size_t index = 0;
    int line = 1;
    int column = 1;
    while (i < text.size() && index < bad) {
        char32_t c = 0;
        if (!Cp437::next_char(text, i, c)) break;
        ++index;
        if (c == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    fail(path, line, column, "a character the character set does not have");
}

class Reader {
public:
    Reader(const SourceReader& read, const std::string& file, const toml::table& t)
        : read_(read), file_(file), table_(t) {}

    const std::string& file() const { return file_; }
    const toml::table& table() const { return table_; }

    void allow(const toml::table& t, std::initializer_list<std::string_view> keys) const {
        for (auto&& [k, v] : t) {
            if (std::find(keys.begin(), keys.end(), k.str()) == keys.end()) {
                std::string m = "unknown key \"";
                m += k.str();
                m += "\"";
                fail_at(file_, k.source(), m);
            }
        }
    }

    int64_t integer(const toml::node& n, int64_t low, int64_t high, std::string_view what) const {
        std::optional<int64_t> v = n.value_exact<int64_t>();
        if (!v) {
            std::string m(what);
            m += " must be a whole number";
            fail_at(file_, n.source(), m);
        }
        if (*v < low || *v > high) {
            std::string m(what);
            m += " must be from ";
            m += std::to_string(low);
            m += " to ";
            m += std::to_string(high);
            fail_at(file_, n.source(), m);
        }
        return *v;
    }

    std::optional<int64_t> integer(const toml::table& t, std::string_view key, int64_t low,
                                   int64_t high) const {
        const toml::node* n = t.get(key);
        if (!n) return std::nullopt;
        return integer(*n, low, high, key);
    }

    std::string string(const toml::node& n, std::string_view what) const {
        std::optional<std::string> v = n.value_exact<std::string>();
        if (!v) {
            std::string m(what);
            m += " must be a string";
            fail_at(file_, n.source(), m);
        }
        return *v;
    }

    // Text as code page 437 bytes of at most `max` characters.
    std::vector<uint8_t> text_bytes(const toml::node& n, std::string_view what, size_t max) const {
        std::string s = string(n, what);
        size_t bad = 0;
        auto bytes = cp437().bytes(s, Ends::NONE, bad);
        if (!bytes) {
            std::string m(what);
            m += ": character ";
            m += std::to_string(bad + 1);
            m += " is not one the character set has";
            fail_at(file_, n.source(), m);
        }
        if (bytes->size() > max) {
            std::string m(what);
            m += " holds at most ";
            m += std::to_string(max);
            m += " characters";
            fail_at(file_, n.source(), m);
        }
        return *bytes;
    }

    // A fixed string field from KEY (text) or KEY_bytes (every byte).
    void fixed(const toml::table& t, std::string_view key, char* field, size_t size) const {
        std::string raw_key(key);
        raw_key += "_bytes";
        if (const toml::node* n = t.get(key)) {
            std::vector<uint8_t> b = text_bytes(*n, key, size - 1);
            std::memset(field, 0, size);
            std::copy(b.begin(), b.end(), reinterpret_cast<uint8_t*>(field));
        } else if (const toml::node* r = t.get(raw_key)) {
            auto b = unhex(string(*r, raw_key));
            if (!b || b->size() != size) {
                std::string m = raw_key;
                m += " must be ";
                m += std::to_string(size);
                m += " bytes in hexadecimal";
                fail_at(file_, r->source(), m);
            }
            std::memcpy(field, b->data(), size);
            field[size - 1] = 0;
        }
    }

    // A file the tree names, read through the reader; `binary` keeps its bytes.
    std::string named_file(const toml::node& n, std::string_view what) const {
        std::string path = string(n, what);
        if (!is_safe_source_path(path)) {
            std::string m = "\"";
            m += path;
            m += "\" is not a file inside the source directory";
            fail_at(file_, n.source(), m);
        }
        std::optional<std::string> content = read_(path);
        if (!content) {
            std::string m = "cannot read \"";
            m += path;
            m += "\"";
            fail_at(file_, n.source(), m);
        }
        return *content;
    }

    std::string path_of(const toml::node& n) const { return string(n, "file name"); }

    template <typename S>
    void fields(const toml::table& t, const std::vector<Field<S>>& list, S& value) const {
        for (const Field<S>& f : list)
            if (auto v = integer(t, f.key, f.low, f.high)) f.set(value, *v);
    }

    const SourceReader& reader() const { return read_; }

private:
    const SourceReader& read_;
    std::string file_;
    const toml::table& table_;
};

toml::table parse_toml(const std::string& file, const std::string& text) {
    try {
        return toml::parse(text, file);
    } catch (const toml::parse_error& e) {
        fail_at(file, e.source(), std::string(e.description()));
    }
}

const toml::table& sub_table(const Reader& r, const toml::table& t, std::string_view key) {
    static const toml::table empty;  // an immutable empty table
    const toml::node* n = t.get(key);
    if (!n) return empty;
    if (!n->is_table()) {
        std::string m(key);
        m += " must be a table";
        fail_at(r.file(), n->source(), m);
    }
    return *n->as_table();
}

std::vector<uint8_t> program_from(const Reader& r, const toml::table& t) {
    if (const toml::node* n = t.get("program")) {
        std::string path = r.path_of(*n);
        std::string text = r.named_file(*n, "program");
        size_t bad = 0;
        auto bytes = cp437().bytes(text, Ends::CR_LF, bad);
        if (!bytes) fail_char(path, text, bad);
        std::string_view cp(reinterpret_cast<const char*>(bytes->data()), bytes->size());
        TextAssembly a = text_to_program(cp);
        if (!a.rejected.empty()) {
            const RejectedLine& bad_line = a.rejected.front();
            std::string m =
                bad_line.too_long ? "line too long to assemble: " : "does not assemble: ";
            m += cp437().text(
                {reinterpret_cast<const uint8_t*>(bad_line.text.data()), bad_line.text.size()},
                Ends::NONE);
            fail(path, bad_line.number, 1, m);
        }
        if (a.program.size() > 65535) fail(path, 1, 1, "the program is longer than 65535 bytes");
        return a.program;
    }
    if (const toml::node* n = t.get("program_bytes")) {
        std::string bytes = r.named_file(*n, "program_bytes");
        if (bytes.size() > 65535)
            fail_at(r.file(), n->source(), "the program is longer than 65535 bytes");
        return {bytes.begin(), bytes.end()};
    }
    return {EMPTY_PROGRAM.begin(), EMPTY_PROGRAM.end()};
}

struct Placed {
    int slot;
    int x;
    int y;
    toml::source_region where;
};

// The objects of one kind listed in a board file, in slot order; slots not
// given follow the one before.
template <typename Part, typename Read>
std::vector<Part> read_objects(const Reader& r, const toml::table& t, std::string_view key,
                               int slots, const Part& unused, std::vector<Placed>& placed,
                               int width, int height, Read read_one) {
    std::map<int, Part> by_slot;
    const toml::node* n = t.get(key);
    if (!n) return {};
    const toml::array* list = n->as_array();
    if (!list) {
        std::string m = "[[";
        m += key;
        m += "]] must be a list of tables";
        fail_at(r.file(), n->source(), m);
    }
    int next = 1;
    for (const toml::node& item : *list) {
        const toml::table* e = item.as_table();
        if (!e) fail_at(r.file(), item.source(), "an entry must be a table");
        int slot = next;
        if (const toml::node* s = e->get("slot")) {
            slot = static_cast<int>(r.integer(*s, 1, slots - 1, "slot"));
        } else if (slot >= slots) {
            std::string m = "more ";
            m += key;
            m += "s than the board's ";
            m += std::to_string(slots - 1);
            m += " slots";
            fail_at(r.file(), item.source(), m);
        }
        if (by_slot.count(slot)) {
            std::string m = "slot ";
            m += std::to_string(slot);
            m += " is given twice";
            fail_at(r.file(), e->get("slot") ? e->get("slot")->source() : item.source(), m);
        }
        next = slot + 1;
        Part part = read_one(*e, slot);
        const toml::node* xn = e->get("x");
        const toml::node* yn = e->get("y");
        if (xn || yn) {
            if (!xn || !yn) fail_at(r.file(), item.source(), "give both x and y, or neither");
            int64_t x = r.integer(*xn, -32768, 32767, "x");
            int64_t y = r.integer(*yn, -32768, 32767, "y");
            if (x < 0 || y < 0 || x >= width || y >= height) {
                std::string m = "position (";
                m += std::to_string(x);
                m += ", ";
                m += std::to_string(y);
                m += ") is outside the board (";
                m += std::to_string(width);
                m += " x ";
                m += std::to_string(height);
                m += ")";
                fail_at(r.file(), xn->source(), m);
            }
            placed.push_back({slot, static_cast<int>(x), static_cast<int>(y), xn->source()});
        }
        by_slot.emplace(slot, std::move(part));
    }
    std::vector<Part> out;
    if (by_slot.empty()) return out;
    int highest = by_slot.rbegin()->first;
    for (int s = 1; s <= highest; ++s) {
        auto it = by_slot.find(s);
        out.push_back(it != by_slot.end() ? it->second : unused);
    }
    return out;
}

struct MapText {
    std::vector<std::vector<char32_t>> rows;
    int first_line = 0;
    int column = 0;
};

MapText map_rows(const Reader& r, const toml::node& n, std::string_view what) {
    std::string s = r.string(n, what);
    MapText m;
    m.first_line = static_cast<int>(n.source().begin.line) + 1;
    m.column = 1;
    std::vector<char32_t> row;
    size_t i = 0;
    while (i < s.size()) {
        char32_t c = 0;
        if (!Cp437::next_char(s, i, c)) break;
        if (c == '\n') {
            m.rows.push_back(std::move(row));
            row.clear();
        } else if (c != '\r') {
            row.push_back(c);
        }
    }
    if (!row.empty()) m.rows.push_back(std::move(row));
    return m;
}

struct LegendEntry {
    int values[3] = {0, 0, 0};  // thing (or char), colour, param
    bool object = false;        // param from the object at the cell
};

std::map<char32_t, LegendEntry> read_legend(const Reader& r, const toml::table& t, bool overlay) {
    std::map<char32_t, LegendEntry> legend;
    for (auto&& [k, v] : t) {
        std::string_view key = k.str();
        size_t i = 0;
        char32_t c = 0;
        if (key.empty() || !Cp437::next_char(key, i, c) || i != key.size())
            fail_at(r.file(), k.source(), "a legend key must be one character");
        if (c == ' ' || c == '\'' || c == '\t')
            fail_at(r.file(), k.source(), "a blank or an apostrophe cannot be a legend character");
        const toml::table* e = v.as_table();
        if (!e) fail_at(r.file(), v.source(), "a legend entry must be a table");
        LegendEntry entry;
        if (overlay) {
            r.allow(*e, {"char", "color"});
            const toml::node* ch = e->get("char");
            if (!ch) fail_at(r.file(), v.source(), "an overlay legend entry needs its char");
            if (ch->is_string()) {
                std::vector<uint8_t> b = r.text_bytes(*ch, "char", 1);
                if (b.size() != 1) fail_at(r.file(), ch->source(), "char must be one character");
                entry.values[0] = b[0];
            } else {
                entry.values[0] = static_cast<int>(r.integer(*ch, 0, 255, "char"));
            }
            entry.values[1] = static_cast<int>(r.integer(*e, "color", 0, 255).value_or(7));
        } else {
            r.allow(*e, {"thing", "color", "param"});
            const toml::node* th = e->get("thing");
            if (!th) fail_at(r.file(), v.source(), "a legend entry needs its thing");
            if (th->is_string()) {
                std::string name = r.string(*th, "thing");
                auto id = thing_names().find(name);
                if (!id) {
                    std::string m = "no thing is named \"";
                    m += name;
                    m += "\"";
                    fail_at(r.file(), th->source(), m);
                }
                entry.values[0] = *id;
            } else {
                entry.values[0] = static_cast<int>(r.integer(*th, 0, 255, "thing"));
            }
            entry.values[1] = static_cast<int>(r.integer(*e, "color", 0, 255).value_or(7));
            auto param = r.integer(*e, "param", 0, 255);
            entry.values[2] = static_cast<int>(param.value_or(0));
            entry.object = !param && is_object_thing(entry.values[0]);
        }
        legend[c] = entry;
    }
    return legend;
}

// Fills three layers from a map; every cell must be in the legend and every
// row as wide as the board.
void draw_map(const Reader& r, const toml::node& n, std::string_view what,
              const std::map<char32_t, LegendEntry>& legend, int width, int height,
              std::array<std::vector<uint8_t>*, 3> layers, std::vector<int>* object_cells,
              std::vector<std::pair<int, int>>* positions) {
    MapText m = map_rows(r, n, what);
    if (static_cast<int>(m.rows.size()) != height) {
        std::string msg = "the ";
        msg += what;
        msg += " map has ";
        msg += std::to_string(m.rows.size());
        msg += " rows; the board is ";
        msg += std::to_string(height);
        msg += " high";
        int line = m.first_line + std::min<int>(static_cast<int>(m.rows.size()), height);
        fail(r.file(), line, 1, msg);
    }
    for (int y = 0; y < height; ++y) {
        const auto& row = m.rows[y];
        const int line = m.first_line + y;
        if (static_cast<int>(row.size()) > width) {
            std::string msg = "map line longer than the board's width of ";
            msg += std::to_string(width);
            fail(r.file(), line, width + 1, msg);
        }
        if (static_cast<int>(row.size()) < width) {
            std::string msg = "map line shorter than the board's width of ";
            msg += std::to_string(width);
            fail(r.file(), line, static_cast<int>(row.size()) + 1, msg);
        }
        for (int x = 0; x < width; ++x) {
            auto it = legend.find(row[x]);
            if (it == legend.end()) {
                std::string msg = "'";
                msg += utf8_of(row[x]);
                msg += "' is not in the legend";
                fail(r.file(), line, x + 1, msg);
            }
            const size_t at = static_cast<size_t>(x + y * width);
            for (int k = 0; k < 3; ++k)
                if (layers[k]) (*layers[k])[at] = static_cast<uint8_t>(it->second.values[k]);
            if (it->second.object && object_cells) object_cells->push_back(static_cast<int>(at));
            if (positions) positions->push_back({line, x + 1});
        }
    }
}

std::optional<std::vector<uint8_t>> board_from(const Reader& r, int& number,
                                               char (&name)[BOARD_NAME_FIELD]) {
    const toml::table& t = r.table();
    const std::string& file = r.file();
    const toml::node* num = t.get("number");
    if (!num) fail(file, 1, 1, "a board file needs its number");
    number = static_cast<int>(r.integer(*num, 0, BOARD_COUNT - 1, "number"));
    r.fixed(t, "name", name, BOARD_NAME_FIELD);
    if (const toml::node* raw = t.get("raw")) {
        r.allow(t, {"number", "name", "name_bytes", "raw"});
        std::string bytes = r.named_file(*raw, "raw");
        std::vector<uint8_t> b(bytes.begin(), bytes.end());
        if (!check_stored_board(b))
            fail_at(file, raw->source(), "the raw board's bytes are broken");
        return b;
    }
    r.allow(t, {"number",
                "name",
                "name_bytes",
                "shape",
                "width",
                "height",
                "overlay_mode",
                "exits",
                "mod",
                "mod_bytes",
                "bottom_message",
                "bottom_message_bytes",
                "input_text",
                "input_text_bytes",
                "settings",
                "legend",
                "overlay_legend",
                "map",
                "robot",
                "scroll",
                "sensor"});
    BoardParts b;
    b.shape = static_cast<uint8_t>(r.integer(t, "shape", 0, 4).value_or(2));
    set_board_shape(b.header, b.shape);
    const ShapeSize arrays = shape_size(b.shape);
    b.overlay_mode = static_cast<uint8_t>(r.integer(t, "overlay_mode", 0, 255).value_or(0));
    const toml::table& map = sub_table(r, t, "map");
    r.allow(map, {"level", "under", "overlay"});
    const toml::node* level = map.get("level");
    if (!level) fail(file, 1, 1, "a board needs a level map ([map] level)");
    MapText shape_of = map_rows(r, *level, "level");
    int default_width = 0;
    for (const auto& row : shape_of.rows)
        default_width = std::max<int>(default_width, static_cast<int>(row.size()));
    b.width = static_cast<uint16_t>(r.integer(t, "width", 0, arrays.width)
                                        .value_or(std::min<int>(default_width, arrays.width)));
    b.height = static_cast<uint16_t>(
        r.integer(t, "height", 0, arrays.height)
            .value_or(std::min<int>(static_cast<int>(shape_of.rows.size()), arrays.height)));
    if (static_cast<size_t>(b.width) * b.height > LAYER_SIZE)
        fail(file, 1, 1, "the board has more cells than a board holds");
    const size_t total = static_cast<size_t>(b.width) * b.height;
    for (auto& layer : b.layers) layer.assign(total, 0);
    std::fill(b.layers[UNDER_COLOR].begin(), b.layers[UNDER_COLOR].end(), 7);
    std::fill(b.layers[OVERLAY_CHAR].begin(), b.layers[OVERLAY_CHAR].end(), 32);
    std::fill(b.layers[OVERLAY_COLOR].begin(), b.layers[OVERLAY_COLOR].end(), 7);

    BoardHeader& h = b.header;
    if (const toml::node* ex = t.get("exits")) {
        const toml::array* a = ex->as_array();
        if (!a || a->size() != 4) fail_at(file, ex->source(), "exits must be a list of 4 boards");
        for (int d = 0; d < 4; ++d)
            h.board_exits[d] = static_cast<uint8_t>(r.integer(*a->get(d), 0, 255, "an exit"));
    }
    r.fixed(t, "mod", h.mod_name, sizeof h.mod_name);
    r.fixed(t, "bottom_message", h.bottom_message, sizeof h.bottom_message);
    r.fixed(t, "input_text", h.input_text, sizeof h.input_text);
    const toml::table& settings = sub_table(r, t, "settings");
    {
        std::vector<std::string> keys;
        for (const auto& f : board_fields()) keys.emplace_back(f.key);
        for (auto&& [k, v] : settings)
            if (std::find(keys.begin(), keys.end(), k.str()) == keys.end()) {
                std::string m = "unknown key \"";
                m += k.str();
                m += "\"";
                fail_at(file, k.source(), m);
            }
    }
    r.fields(settings, board_fields(), h);

    std::map<char32_t, LegendEntry> legend = read_legend(r, sub_table(r, t, "legend"), false);
    std::vector<int> object_cells;
    std::vector<std::pair<int, int>> where;
    draw_map(r, *level, "level", legend, b.width, b.height,
             {&b.layers[LEVEL_ID], &b.layers[LEVEL_COLOR], &b.layers[LEVEL_PARAM]}, &object_cells,
             &where);
    if (const toml::node* under = map.get("under"))
        draw_map(r, *under, "under", legend, b.width, b.height,
                 {&b.layers[UNDER_ID], &b.layers[UNDER_COLOR], &b.layers[UNDER_PARAM]}, nullptr,
                 nullptr);
    if (const toml::node* overlay = map.get("overlay")) {
        if (b.overlay_mode == 0)
            fail_at(file, overlay->source(), "an overlay map needs an overlay_mode");
        auto olegend = read_legend(r, sub_table(r, t, "overlay_legend"), true);
        draw_map(r, *overlay, "overlay", olegend, b.width, b.height,
                 {&b.layers[OVERLAY_CHAR], &b.layers[OVERLAY_COLOR], nullptr}, nullptr, nullptr);
    }
    // One player at most.
    int first_player = -1;
    for (size_t i = 0; i < total; ++i) {
        if (b.layers[LEVEL_ID][i] != PLAYER) continue;
        if (first_player < 0) {
            first_player = static_cast<int>(i);
            continue;
        }
        std::string m = "a second player (the first is at line ";
        m += std::to_string(where[first_player].first);
        m += ", column ";
        m += std::to_string(where[first_player].second);
        m += ")";
        fail(file, where[i].first, where[i].second, m);
    }

    std::vector<Placed> robots_at;
    std::vector<Placed> scrolls_at;
    std::vector<Placed> sensors_at;
    RobotPart unused_robot;
    unused_robot.program.assign(EMPTY_PROGRAM.begin(), EMPTY_PROGRAM.end());
    b.robots = read_objects<RobotPart>(
        r, t, "robot", GLOBAL_ROBOT, unused_robot, robots_at, b.width, b.height,
        [&](const toml::table& e, int) {
            std::vector<std::string_view> keys = {"slot",       "x",        "y",
                                                  "record_x",   "record_y", "name",
                                                  "name_bytes", "program",  "program_bytes"};
            for (const auto& f : robot_fields()) keys.push_back(f.key);
            for (auto&& [k, v] : e)
                if (std::find(keys.begin(), keys.end(), k.str()) == keys.end()) {
                    std::string m = "unknown key \"";
                    m += k.str();
                    m += "\"";
                    fail_at(file, k.source(), m);
                }
            RobotPart part;
            part.record = default_robot();
            r.fixed(e, "name", part.record.name, NAME_FIELD);
            r.fields(e, robot_fields(), part.record);
            if (auto x = r.integer(e, "x", -32768, 32767))
                part.record.xpos = static_cast<int16_t>(*x);
            if (auto y = r.integer(e, "y", -32768, 32767))
                part.record.ypos = static_cast<int16_t>(*y);
            if (auto x = r.integer(e, "record_x", -32768, 32767))
                part.record.xpos = static_cast<int16_t>(*x);
            if (auto y = r.integer(e, "record_y", -32768, 32767))
                part.record.ypos = static_cast<int16_t>(*y);
            part.program = program_from(r, e);
            return part;
        });
    ScrollPart unused_scroll;
    unused_scroll.text.assign(EMPTY_TEXT.begin(), EMPTY_TEXT.end());
    b.scrolls = read_objects<ScrollPart>(
        r, t, "scroll", SCROLL_SLOTS, unused_scroll, scrolls_at, b.width, b.height,
        [&](const toml::table& e, int) {
            r.allow(e,
                    {"slot", "x", "y", "text", "text_bytes", "line_count", "used", "text_offset"});
            ScrollPart part;
            part.record = default_scroll();
            if (const toml::node* n = e.get("text")) {
                std::string text = r.named_file(*n, "text");
                size_t bad = 0;
                auto body = cp437().bytes(text, Ends::LF, bad);
                if (!body) fail_char(r.path_of(*n), text, bad);
                std::vector<uint8_t> bytes = {1};
                bytes.insert(bytes.end(), body->begin(), body->end());
                bytes.push_back(0);
                if (bytes.size() > 65535) fail_at(file, n->source(), "the text is too long");
                part.text = std::move(bytes);
            } else if (const toml::node* nb = e.get("text_bytes")) {
                std::string raw = r.named_file(*nb, "text_bytes");
                if (raw.size() > 65535) fail_at(file, nb->source(), "the text is too long");
                part.text.assign(raw.begin(), raw.end());
            } else {
                part.text.assign(EMPTY_TEXT.begin(), EMPTY_TEXT.end());
            }
            part.record.line_count = line_count_of(part.text);
            if (auto lc = r.integer(e, "line_count", 0, 65535))
                part.record.line_count = static_cast<uint16_t>(*lc);
            r.fields(e, scroll_fields(), part.record);
            return part;
        });
    b.sensors = read_objects<SensorRecord>(
        r, t, "sensor", SENSOR_SLOTS, SensorRecord{}, sensors_at, b.width, b.height,
        [&](const toml::table& e, int) {
            r.allow(e, {"slot", "x", "y", "name", "name_bytes", "robot_to_mail",
                        "robot_to_mail_bytes", "char", "used"});
            SensorRecord s = default_sensor();
            r.fixed(e, "name", s.name, NAME_FIELD);
            r.fixed(e, "robot_to_mail", s.robot_to_mail, NAME_FIELD);
            r.fields(e, sensor_fields(), s);
            return s;
        });

    // Object cells without a param name the object listed at their position.
    for (int at : object_cells) {
        int id = b.layers[LEVEL_ID][at];
        const std::vector<Placed>& list = is_robot_thing(id)    ? robots_at
                                          : is_scroll_thing(id) ? scrolls_at
                                                                : sensors_at;
        int x = at % b.width;
        int y = at / b.width;
        auto found = std::find_if(list.begin(), list.end(),
                                  [&](const Placed& p) { return p.x == x && p.y == y; });
        if (found == list.end()) {
            std::string m = "no ";
            m += is_robot_thing(id) ? "robot" : is_scroll_thing(id) ? "scroll" : "sensor";
            m += " is listed at (";
            m += std::to_string(x);
            m += ", ";
            m += std::to_string(y);
            m += ") for this cell";
            fail(file, where[at].first, where[at].second, m);
        }
        b.layers[LEVEL_PARAM][at] = static_cast<uint8_t>(found->slot);
    }
    std::vector<uint8_t> bytes = build_board(b);
    return bytes;
}

bool board_reads_back(const SourceTree& files, const std::string& path,
                      const std::vector<uint8_t>& bytes) {
    SourceReader read = [&](const std::string& name) -> std::optional<std::string> {
        auto it = files.find(name);
        if (it == files.end()) return std::nullopt;
        return it->second;
    };
    try {
        toml::table t = parse_toml(path, files.at(path));
        Reader r(read, path, t);
        int number = 0;
        char name[BOARD_NAME_FIELD] = {};
        return board_from(r, number, name) == bytes;
    } catch (const Failure&) {
        return false;
    }
}

std::vector<uint8_t> raw_file(const Reader& r, const toml::node& n, std::string_view what,
                              size_t size) {
    std::string bytes = r.named_file(n, what);
    if (bytes.size() != size) {
        std::string m(what);
        m += " must be a file of ";
        m += std::to_string(size);
        m += " bytes";
        fail_at(r.file(), n.source(), m);
    }
    return {bytes.begin(), bytes.end()};
}

WorldParts world_from(const SourceReader& read, const SourcePackOptions& options) {
    const std::string file = "world.toml";
    std::optional<std::string> text = read(file);
    if (!text) fail(file, 0, 0, "cannot read the file");
    toml::table t = parse_toml(file, *text);
    Reader r(read, file, t);
    r.allow(t, {"title", "title_bytes", "magic_bytes", "charset", "palette", "status_counters",
                "status_counters_bytes", "boards", "board_slots", "empty_board_names", "settings",
                "things", "sound_effects", "global_robot"});
    WorldParts w;
    if (const toml::node* m = t.get("magic_bytes")) {
        auto b = unhex(r.string(*m, "magic_bytes"));
        if (!b || b->size() != 3 ||
            world_version(std::span<const uint8_t, 3>(b->data(), 3)) < OLDEST_WORLD_VERSION ||
            world_version(std::span<const uint8_t, 3>(b->data(), 3)) > FILE_VERSION)
            fail_at(file, m->source(),
                    "magic_bytes must be the 3 bytes of a version this program reads");
        std::copy_n(b->begin(), 3, w.magic.begin());
    }
    if (const toml::node* c = t.get("charset")) {
        w.charset = raw_file(r, *c, "charset", CHARSET_BYTES);
    } else if (options.default_charset.size() == CHARSET_BYTES) {
        w.charset = options.default_charset;
    }
    if (const toml::node* p = t.get("palette")) {
        // Kept as they are: loading clamps each to 0..63.
        auto bytes = raw_file(r, *p, "palette", PALETTE_SIZE);
        std::copy(bytes.begin(), bytes.end(), w.palette.begin());
    } else {
        for (int c = 0; c < TEXT_COLORS; ++c) {
            w.palette[c * 3] = DEFAULT_PALETTE[c].r;
            w.palette[c * 3 + 1] = DEFAULT_PALETTE[c].g;
            w.palette[c * 3 + 2] = DEFAULT_PALETTE[c].b;
        }
    }
    if (const toml::node* s = t.get("status_counters")) {
        const toml::array* a = s->as_array();
        if (!a || a->size() > STATUS_COUNTERS)
            fail_at(file, s->source(), "status_counters must be a list of at most 6 names");
        for (size_t i = 0; i < a->size(); ++i) {
            auto b = r.text_bytes(*a->get(i), "a status counter", NAME_FIELD - 1);
            std::copy(b.begin(), b.end(), reinterpret_cast<uint8_t*>(w.status_counters[i]));
        }
    } else if (const toml::node* sb = t.get("status_counters_bytes")) {
        auto b = unhex(r.string(*sb, "status_counters_bytes"));
        if (!b || b->size() != sizeof w.status_counters)
            fail_at(file, sb->source(), "status_counters_bytes must be 90 bytes in hexadecimal");
        std::copy(b->begin(), b->end(), reinterpret_cast<uint8_t*>(w.status_counters));
        for (auto& c : w.status_counters) c[NAME_FIELD - 1] = 0;
    }
    const toml::table& settings = sub_table(r, t, "settings");
    {
        std::vector<std::string_view> keys;
        for (const auto& f : world_fields()) keys.push_back(f.key);
        for (auto&& [k, v] : settings)
            if (std::find(keys.begin(), keys.end(), k.str()) == keys.end()) {
                std::string m = "unknown key \"";
                m += k.str();
                m += "\"";
                fail_at(file, k.source(), m);
            }
    }
    r.fields(settings, world_fields(), w.header);

    reset_thing_tables(w.things);
    const toml::table& things = sub_table(r, t, "things");
    r.allow(things, {"missile_color", "bullet_colors", "chars", "damage"});
    if (auto m = r.integer(things, "missile_color", 0, 255))
        w.things.missile_color = static_cast<uint8_t>(*m);
    if (const toml::node* bc = things.get("bullet_colors")) {
        const toml::array* a = bc->as_array();
        if (!a || a->size() != 3)
            fail_at(file, bc->source(), "bullet_colors must be a list of 3 colours");
        for (int i = 0; i < 3; ++i)
            w.things.bullet_colors[i] =
                static_cast<uint8_t>(r.integer(*a->get(i), 0, 255, "a colour"));
    }
    for (auto&& [k, v] : sub_table(r, things, "chars")) {
        std::string key(k.str());
        int index = -1;
        if (!key.empty() && key.size() <= 3 && std::all_of(key.begin(), key.end(), ::isdigit))
            index = std::stoi(key);
        if (index < 0 || index >= ID_CHARS_SIZE)
            fail_at(file, k.source(), "a char table entry is a number from 0 to 322");
        w.things.id_chars[index] = static_cast<uint8_t>(r.integer(v, 0, 255, "a char"));
    }
    for (auto&& [k, v] : sub_table(r, things, "damage")) {
        std::string key(k.str());
        std::optional<int> id = thing_names().find(key);
        if (!id && !key.empty() && key.size() <= 3 &&
            std::all_of(key.begin(), key.end(), ::isdigit) && std::stoi(key) < THING_COUNT)
            id = std::stoi(key);
        if (!id) {
            std::string m = "no thing is named \"";
            m += key;
            m += "\"";
            fail_at(file, k.source(), m);
        }
        w.things.id_damage[*id] = static_cast<uint8_t>(r.integer(v, 0, 255, "damage"));
    }
    const toml::table& sfx = sub_table(r, t, "sound_effects");
    r.allow(sfx, {"effects"});
    if (const toml::node* e = sfx.get("effects")) {
        const toml::array* a = e->as_array();
        if (!a || a->size() > SFX_COUNT)
            fail_at(file, e->source(), "effects must be a list of at most 50 note strings");
        w.custom_sfx_on = true;
        for (size_t i = 0; i < a->size(); ++i) {
            auto b = r.text_bytes(*a->get(i), "a sound effect", SFX_FIELD - 1);
            std::copy(b.begin(), b.end(), reinterpret_cast<uint8_t*>(w.custom_sfx[i]));
        }
    }
    const toml::table& global = sub_table(r, t, "global_robot");
    {
        std::vector<std::string_view> keys = {"name", "name_bytes", "x",
                                              "y",    "program",    "program_bytes"};
        for (const auto& f : robot_fields()) keys.push_back(f.key);
        for (auto&& [k, v] : global)
            if (std::find(keys.begin(), keys.end(), k.str()) == keys.end()) {
                std::string m = "unknown key \"";
                m += k.str();
                m += "\"";
                fail_at(file, k.source(), m);
            }
        w.global = default_robot();
        r.fixed(global, "name", w.global.name, NAME_FIELD);
        r.fields(global, robot_fields(), w.global);
        if (auto x = r.integer(global, "x", -32768, 32767))
            w.global.xpos = static_cast<int16_t>(*x);
        if (auto y = r.integer(global, "y", -32768, 32767))
            w.global.ypos = static_cast<int16_t>(*y);
        w.global_program = program_from(r, global);
    }

    const toml::node* boards = t.get("boards");
    const toml::array* list = boards ? boards->as_array() : nullptr;
    if (!list || list->empty()) fail(file, 1, 1, "the world needs a list of board files (boards)");
    std::array<std::optional<toml::source_region>, BOARD_COUNT> given;
    int highest = 0;
    for (const toml::node& item : *list) {
        std::string path = r.string(item, "a board file");
        std::string board_text = r.named_file(item, "a board file");
        toml::table bt = parse_toml(path, board_text);
        Reader br(read, path, bt);
        int number = 0;
        char name[BOARD_NAME_FIELD] = {};
        std::optional<std::vector<uint8_t>> bytes = board_from(br, number, name);
        if (given[number]) {
            std::string m = "board ";
            m += std::to_string(number);
            m += " is given twice";
            fail_at(file, item.source(), m);
        }
        given[number] = item.source();
        std::memcpy(w.board_names[number], name, BOARD_NAME_FIELD);
        w.boards[number] = std::move(bytes);
        highest = std::max(highest, number);
    }
    if (!w.boards[0]) fail_at(file, boards->source(), "the world needs board 0");
    w.board_count = highest + 1;
    if (auto slots = r.integer(t, "board_slots", 1, BOARD_COUNT))
        w.board_count = std::max(w.board_count, static_cast<int>(*slots));
    if (const toml::node* e = t.get("empty_board_names")) {
        const toml::array* a = e->as_array();
        if (!a) fail_at(file, e->source(), "empty_board_names must be a list");
        for (const toml::node& item : *a) {
            const toml::table* et = item.as_table();
            if (!et) fail_at(file, item.source(), "an entry must be a table");
            r.allow(*et, {"number", "name", "name_bytes"});
            const toml::node* nn = et->get("number");
            if (!nn) fail_at(file, item.source(), "an entry needs its number");
            int n = static_cast<int>(r.integer(*nn, 0, w.board_count - 1, "number"));
            if (w.boards[n]) fail_at(file, nn->source(), "that board exists");
            r.fixed(*et, "name", w.board_names[n], BOARD_NAME_FIELD);
        }
    }
    if (const toml::node* tn = t.get("title")) {
        auto b = r.text_bytes(*tn, "title", TITLE_SIZE);
        std::copy(b.begin(), b.end(), w.title.begin());
    } else if (const toml::node* tb = t.get("title_bytes")) {
        auto b = unhex(r.string(*tb, "title_bytes"));
        if (!b || b->size() != TITLE_SIZE)
            fail_at(file, tb->source(), "title_bytes must be 25 bytes in hexadecimal");
        std::copy(b->begin(), b->end(), w.title.begin());
    } else {
        std::memcpy(w.title.data(), w.board_names[0], TITLE_SIZE);
    }
    return w;
}

}  // namespace

std::string SourceError::text() const {
    std::string s = file;
    if (line > 0) {
        s += ':';
        s += std::to_string(line);
        if (column > 0) {
            s += ':';
            s += std::to_string(column);
        }
    }
    s += ": ";
    s += message;
    return s;
}

bool is_safe_source_path(std::string_view path) {
    if (path.empty() || path.size() > 200) return false;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        std::string_view part = path.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        for (char c : part)
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_' && c != '.')
                return false;
        start = end + 1;
    }
    return true;
}

std::string safe_file_name(std::string_view name) {
    std::string out;
    for (char c : name) {
        auto b = static_cast<unsigned char>(c);
        out += (b < 0x80 && (std::isalnum(b) || c == '-' || c == '_')) ? c : '_';
    }
    return out;
}

SourceUnpackResult unpack_world_source(std::span<const uint8_t> world_file,
                                       const SourceUnpackOptions& options) {
    SourceUnpackResult result;
    WorldParts parts;
    if (!parse_world(world_file, options.password, parts, result.error)) return result;
    result.files["world.toml"] = world_source(result.files, parts);
    // A world in another layout than this program writes keeps its contents,
    // not its layout: say where the bytes part.
    const uint8_t mode = world_file[TITLE_SIZE];
    std::string password;
    if (mode != 0) {
        char field[PASSWORD_FIELD] = {};
        decode_password(std::span<const uint8_t, STORED_PASSWORD_SIZE>(
                            world_file.data() + TITLE_SIZE + 1, STORED_PASSWORD_SIZE),
                        mode, field);
        password = password_text(field);
    }
    std::vector<uint8_t> again = build_world(parts, mode, password);
    auto diff = std::mismatch(again.begin(), again.end(), world_file.begin(), world_file.end());
    if (diff.first != again.end() || diff.second != world_file.end())
        result.first_difference = static_cast<size_t>(diff.first - again.begin());
    result.ok = true;
    return result;
}

SourcePackResult pack_world_source(const SourceReader& read, const SourcePackOptions& options) {
    SourcePackResult result;
    try {
        WorldParts parts = world_from(read, options);
        uint8_t mode = options.password.empty() ? 0 : options.protection_mode;
        result.bytes = build_world(parts, mode, options.password);
        result.ok = true;
    } catch (const Failure& f) {
        result.error = f.error;
    }
    return result;
}

}  // namespace kw
