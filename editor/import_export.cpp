#include "editor/import_export.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "game/cell_ops.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "screen/thing_appearance.h"
#include "services/error_box.h"
#include "services/progress_meter.h"
#include "sound/note_string.h"
#include "world/board_store.h"
#include "world/byte_stream.h"
#include "world/context.h"
#include "world/robot_memory.h"
#include "world/stored_board.h"
#include "world/things.h"
#include "world/world.h"
#include "world/world_file.h"
#include "world/world_look.h"
#include "world/world_ops.h"

namespace kw {

namespace {

constexpr uint8_t BOARD_MAGIC[BOARD_FILE_MAGIC_SIZE] = {255, 'K', 'B', '2'};
constexpr uint8_t ESC = 27;
constexpr uint8_t ANSI_TABLE[8] = {0, 4, 2, 6, 1, 5, 3, 7};
// No piece of a world comes near this; a longer file is refused unread.
constexpr uint64_t LARGEST_IMPORT = 64u << 20;

// Offsets in a world file that is not protected.
constexpr size_t WORLD_PROTECTION_AT = 25;
constexpr size_t WORLD_MAGIC_AT = 26;
constexpr size_t WORLD_COUNT_AT = 4234;

uint8_t fail(Context& ctx, std::string_view message, uint16_t code, uint8_t kind = BOX_ERROR) {
    error_box(*ctx.reporter, message, kind, OPT_OK | OPT_HELP, code);
    return 1;
}

uint32_t u32_at(const uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

Files& files_of(Context& ctx) {
    return *ctx.platform->files;
}

// Creates the file and writes every byte and the close, or deletes it.
bool write_file(Context& ctx, std::string_view name, std::span<const uint8_t> bytes) {
    File file = files_of(ctx).create(name);
    if (!file.is_open()) return false;
    bool good = file.write(bytes);
    file.close();
    if (!good) (void)files_of(ctx).remove(name);
    return good;
}

// The whole file, or none when it cannot be opened or read.
bool read_file(Context& ctx, std::string_view name, std::vector<uint8_t>& out) {
    File file = files_of(ctx).open(name, OpenMode::READ);
    if (!file.is_open()) return false;
    uint64_t size = file.size();
    if (size > LARGEST_IMPORT) return false;
    out.resize(static_cast<size_t>(size));
    return file.read(out) == out.size();
}

// ---------------------------------------------------------------- pictures

struct Look {
    uint8_t ch;
    uint8_t color;
};

Look level_look(const World& world, int index) {
    return {cell_char(world, index), cell_color(world, index)};
}

Look picture_cell(const World& world, int x, int y, PictureLayers layers) {
    const Board& board = world.board;
    int index = y * board.header.array_width + x;
    if (layers == PictureLayers::LEVEL) return level_look(world, index);
    Look overlay{board.overlay_char[index], board.overlay_color[index]};
    if (layers == PictureLayers::OVERLAY) return overlay;
    // A blank overlay char lets the level show through.
    return overlay.ch == ' ' ? level_look(world, index) : overlay;
}

uint8_t picture_char(uint8_t c) {
    switch (c) {
        case 0: return 32;
        case 7: return 249;
        case 8: return 219;
        case 9: return 111;
        case 10: return 219;
        case 13: return 14;
        case 27: return 45;
        default: return c;
    }
}

// ESC [ codes m, taking the colour from old to new; nothing when equal.
void color_change(std::vector<uint8_t>& out, uint8_t old_color, uint8_t new_color) {
    if (old_color == new_color) return;
    std::vector<std::string> codes;
    if (((old_color & 128) && !(new_color & 128)) || ((old_color & 8) && !(new_color & 8))) {
        codes.push_back("0");
        old_color = 7;
    }
    if (new_color & 128) codes.push_back("5");
    if (new_color & 8) codes.push_back("1");
    if ((old_color & 7) != (new_color & 7)) {
        std::string code = "3";
        code += static_cast<char>('0' + ANSI_TABLE[new_color & 7]);
        codes.push_back(code);
    }
    if ((old_color & 0x70) != (new_color & 0x70)) {
        std::string code = "4";
        code += static_cast<char>('0' + ANSI_TABLE[(new_color >> 4) & 7]);
        codes.push_back(code);
    }
    // A change of the bright or blink bit alone is fully said by the codes
    // above; a list can never be empty here, but a bare "ESC [ m" is never
    // written.
    if (codes.empty()) codes.push_back("0");
    out.push_back(ESC);
    out.push_back('[');
    for (size_t n = 0; n < codes.size(); ++n) {
        if (n) out.push_back(';');
        out.insert(out.end(), codes[n].begin(), codes[n].end());
    }
    out.push_back('m');
}

void put_text(std::vector<uint8_t>& out, std::string_view text) {
    out.insert(out.end(), text.begin(), text.end());
}

// ---------------------------------------------------------------- ANSi reading

class PictureReader {
public:
    PictureReader(Context& ctx, PictureTarget target, int c0, int r0, ImportHooks& hooks)
        : ctx_(ctx),
          board_(ctx.world->board),
          target_(target),
          c0_(c0),
          r0_(r0),
          x_(c0),
          y_(r0),
          saved_x_(c0),
          saved_y_(r0),
          hooks_(hooks) {
        right_ = c0 + 79;
        last_col_ = board_.header.array_width - 1;
        last_row_ = board_.header.array_height - 1;
    }

    void run(std::span<const uint8_t> bytes) {
        size_t p = 0;
        while (p < bytes.size()) {
            uint8_t b = bytes[p++];
            if (b == ESC) {
                if (p < bytes.size() && bytes[p] == '[') {
                    ++p;
                    if (!sequence(bytes, p)) return;
                }
                // A lone ESC: what follows is taken as it is.
                continue;
            }
            if (b == 13) {
                x_ = c0_;
            } else if (b == 10) {
                y_ = std::min(y_ + 1, last_row_);
            } else {
                put(b);
            }
        }
    }

private:
    // After ESC "[": false when the picture ends here.
    bool sequence(std::span<const uint8_t> bytes, size_t& p) {
        std::vector<int> numbers;
        bool digits = false;
        int value = 0;
        bool in_number = false;
        while (p < bytes.size()) {
            uint8_t c = bytes[p];
            if (c >= '0' && c <= '9') {
                value = std::min(value * 10 + (c - '0'), 9999);
                in_number = digits = true;
                ++p;
            } else if (c == ';') {
                numbers.push_back(value);
                value = 0;
                in_number = false;
                digits = true;
                ++p;
            } else if (c == '?' || c == '=') {
                ++p;  // private markers say nothing for a picture
            } else {
                break;
            }
        }
        if (p >= bytes.size()) return false;  // cut in the middle
        if (in_number || !numbers.empty()) numbers.push_back(value);
        uint8_t final_char = bytes[p++];
        if (!digits) return bare(final_char);
        int n = numbers.empty() ? 0 : numbers[0];
        switch (final_char) {
            case 'm':
                for (int code : numbers) apply_color(code);
                break;
            case 'A': y_ = std::max(y_ - n, r0_); break;
            case 'B': y_ = std::min(y_ + n, last_row_); break;
            case 'C': x_ = std::min({x_ + n, right_, last_col_}); break;
            case 'D': x_ = std::max(x_ - n, c0_); break;
            case 'H':
            case 'f':
                y_ = std::clamp(r0_ + n - 1, r0_, std::max(r0_, last_row_));
                x_ = numbers.size() > 1 ? std::clamp(c0_ + numbers[1] - 1, c0_,
                                                     std::max(c0_, std::min(right_, last_col_)))
                                        : c0_;
                break;
            case 'J':
                if (n != 2) return false;
                x_ = c0_;
                y_ = r0_;
                break;
            default: break;
        }
        return true;
    }

    bool bare(uint8_t final_char) {
        switch (final_char) {
            case 'A': y_ = std::max(y_ - 1, r0_); break;
            case 'B': y_ = std::min(y_ + 1, last_row_); break;
            case 'C': x_ = std::min({x_ + 1, right_, last_col_}); break;
            case 'D': x_ = std::max(x_ - 1, c0_); break;
            case 'H':
                x_ = c0_;
                y_ = r0_;
                break;
            case 'm': color_ = 7; break;
            case 'K': break;
            case 's':
                saved_x_ = x_;
                saved_y_ = y_;
                break;
            case 'u':
                x_ = saved_x_;
                y_ = saved_y_;
                break;
            default:
                // Not a sequence after all: the byte is an ordinary character.
                put(final_char);
                break;
        }
        return true;
    }

    void apply_color(int code) {
        if (code == 0) color_ = 7;
        else if (code == 1) color_ |= 8;
        else if (code == 5) color_ |= 128;
        else if (code >= 30 && code <= 37) color_ = (color_ & 0xF8) | ANSI_TABLE[code - 30];
        else if (code >= 40 && code <= 47)
            color_ = (color_ & 0x8F) | static_cast<uint8_t>(ANSI_TABLE[code - 40] << 4);
    }

    void put(uint8_t b) {
        // Characters beyond the board's last column or row are dropped; the
        // position itself never leaves the picture's columns.
        if (x_ < std::min<int>(board_.header.board_width, last_col_ + 1) &&
            y_ < std::min<int>(board_.header.board_height, last_row_ + 1))
            draw(y_ * board_.header.array_width + x_, b);
        ++x_;
        if (x_ > right_) {
            x_ = c0_;
            y_ = std::min(y_ + 1, last_row_);
        }
    }

    void draw(int index, uint8_t b) {
        if (target_ == PictureTarget::OVERLAY) {
            board_.overlay_char[index] = b;
            board_.overlay_color[index] = color_;
            return;
        }
        uint8_t id = board_.level_id[index];
        if (id == PLAYER) return;
        clear_object(id, board_.level_param[index]);
        uint8_t thing = target_ == PictureTarget::CUSTOM_BLOCK   ? CUSTOM_BLOCK
                        : target_ == PictureTarget::CUSTOM_FLOOR ? CUSTOM_FLOOR
                                                                 : TEXT;
        if (b == ' ') place_thing_at(*ctx_.world, index, SPACE, color_, 0);
        else place_thing_at(*ctx_.world, index, thing, color_, b);
    }

    void clear_object(uint8_t id, uint8_t param) {
        bool robot = id == ROBOT || id == PUSHABLE_ROBOT;
        bool scroll = id == SIGN || id == SCROLL;
        if (!robot && !scroll && id != SENSOR) return;
        if (hooks_.park_buffer) hooks_.park_buffer(id, param);
        if (robot && param >= 1 && param < ROBOT_SLOTS - 1)
            clear_robot(*ctx_.world, *ctx_.memory, param);
        else if (scroll && param >= 1 && param < SCROLL_SLOTS)
            clear_scroll(*ctx_.world, *ctx_.memory, param);
        else if (id == SENSOR && param >= 1 && param < SENSOR_SLOTS)
            clear_sensor(*ctx_.world, param);
    }

    Context& ctx_;
    Board& board_;
    PictureTarget target_;
    int c0_, r0_;
    int x_, y_;
    int saved_x_, saved_y_;
    int right_ = 0, last_col_ = 0, last_row_ = 0;
    uint8_t color_ = 7;
    ImportHooks& hooks_;
};

}  // namespace

std::string_view piece_extension(PieceKind kind) {
    switch (kind) {
        case PieceKind::BOARD: return ".KWB";
        case PieceKind::CHARSET: return ".CHR";
        case PieceKind::ANSI: return ".ANS";
        case PieceKind::TEXT: return ".TXT";
        case PieceKind::PALETTE: return ".PAL";
        case PieceKind::SFX: return ".SFX";
        case PieceKind::WORLD: return ".KWT";
    }
    return "";
}

std::string export_file_name(std::string_view name, PieceKind kind) {
    if (name.find('.') != std::string_view::npos) return std::string(name);
    std::string out(name.substr(0, 8));
    out += piece_extension(kind);
    return out;
}

uint8_t ansi_color_digit(uint8_t color) {
    return ANSI_TABLE[color & 7];
}

// ---------------------------------------------------------------- exports

int export_board(Context& ctx, std::string_view name) {
    World& world = *ctx.world;
    std::vector<uint8_t> bytes(BOARD_FILE_MAGIC_SIZE);
    std::copy(std::begin(BOARD_MAGIC), std::end(BOARD_MAGIC), bytes.begin());
    // The current board's stored bytes are exactly what packing it gives.
    bytes.resize(BOARD_FILE_MAGIC_SIZE + packed_board_size(world.board));
    MemorySink sink(std::span<uint8_t>(bytes).subspan(BOARD_FILE_MAGIC_SIZE));
    if (!pack_board(world, *ctx.memory, sink)) return fail(ctx, "Error exporting board", 0x1201);
    bytes.resize(BOARD_FILE_MAGIC_SIZE + sink.written());
    const char* board_name = world.board_names[world.current_board % BOARD_COUNT];
    std::array<uint8_t, BOARD_FILE_TAIL> field{};
    std::memcpy(field.data(), board_name, strnlen(board_name, BOARD_FILE_TAIL - 1));
    bytes.insert(bytes.end(), field.begin(), field.end());
    if (!write_file(ctx, name, bytes)) return fail(ctx, "Error exporting board", 0x1201);
    return 0;
}

int export_charset(Context& ctx, std::string_view name) {
    auto glyphs = ctx.look->charset_bytes();
    if (!write_file(ctx, name, glyphs)) return fail(ctx, "Error exporting char. set", 0x1301);
    return 0;
}

int export_palette(Context& ctx, std::string_view name) {
    std::array<uint8_t, PALETTE_SIZE> bytes{};
    for (int c = 0; c < 16; ++c) {
        Rgb6 rgb = ctx.look->get_rgb(c);
        bytes[c * 3] = rgb.r;
        bytes[c * 3 + 1] = rgb.g;
        bytes[c * 3 + 2] = rgb.b;
    }
    if (!write_file(ctx, name, bytes)) return fail(ctx, "Error exporting palette", 0x2E01);
    return 0;
}

int export_sfx(Context& ctx, std::string_view name) {
    World& world = *ctx.world;
    std::vector<uint8_t> bytes(SFX_COUNT * SFX_FIELD, 0);
    for (int n = 0; n < SFX_COUNT; ++n) {
        std::string_view text =
            world.custom_sfx_on
                ? std::string_view(world.custom_sfx[n], strnlen(world.custom_sfx[n], SFX_FIELD - 1))
                : builtin_sfx(n);
        text = text.substr(0, SFX_FIELD - 1);
        std::copy(text.begin(), text.end(), bytes.begin() + n * SFX_FIELD);
    }
    if (!write_file(ctx, name, bytes)) return fail(ctx, "Error exporting .SFX file", 0x2F01);
    return 0;
}

int export_picture(Context& ctx, std::string_view name, int x1, int y1, int x2, int y2,
                   bool as_text, PictureLayers layers) {
    const World& world = *ctx.world;
    const BoardHeader& h = world.board.header;
    // The corners are kept on the board's arrays, whatever the caller gave.
    x1 = std::clamp(x1, 0, h.array_width - 1);
    y1 = std::clamp(y1, 0, h.array_height - 1);
    x2 = std::clamp(x2, x1, h.array_width - 1);
    y2 = std::clamp(y2, y1, h.array_height - 1);
    std::vector<uint8_t> out;
    uint8_t color = 7;
    int line_count = 8;
    if (!as_text) put_text(out, "\x1b[0m\x1b[2J");
    for (int y = y1; y <= std::min(y2, y1 + 23); ++y) {
        for (int x = x1; x <= std::min(x2, x1 + 78); ++x) {
            Look look = picture_cell(world, x, y, layers);
            if (!as_text) {
                size_t before = out.size();
                color_change(out, color, look.color);
                color = look.color;
                // Bytes on this line: the colour change's and the character's.
                line_count += static_cast<int>(out.size() - before) + 1;
                if (line_count > 230) {
                    put_text(out, "\x1b[s\r\n\x1b[u");
                    line_count = 3;
                }
            }
            out.push_back(picture_char(look.ch));
        }
        put_text(out, "\r\n");
        line_count = 0;
    }
    if (!as_text) color_change(out, color, 7);
    if (!write_file(ctx, name, out))
        return fail(ctx, as_text ? "Error exporting text" : "Error exporting ANSi",
                    as_text ? 0x1401 : 0x0F01);
    return 0;
}

int export_board_picture(Context& ctx, std::string_view name, bool as_text) {
    const BoardHeader& h = ctx.world->board.header;
    return export_picture(ctx, name, 0, 0, h.board_width - 1, h.board_height - 1, as_text);
}

// ---------------------------------------------------------------- imports

int import_board(Context& ctx, std::string_view name, ImportHooks& hooks) {
    World& world = *ctx.world;
    std::vector<uint8_t> bytes;
    File probe = files_of(ctx).open(name, OpenMode::READ);
    if (!probe.is_open()) return fail(ctx, "Error importing board", 0x1501);
    probe.close();
    if (!read_file(ctx, name, bytes) || bytes.size() < BOARD_FILE_MAGIC_SIZE + BOARD_FILE_TAIL ||
        bytes[0] != 255 || bytes[1] != 'K' || bytes[2] != 'B')
        return fail(ctx, "Error importing board", 0x1502);
    if (bytes[3] != '2')
        return fail(ctx, "Board is from a more recent version of Kwarthel", 0x1601, BOX_WARNING);
    std::span<const uint8_t> stored(bytes.data() + BOARD_FILE_MAGIC_SIZE,
                                    bytes.size() - BOARD_FILE_MAGIC_SIZE - BOARD_FILE_TAIL);
    if (!check_stored_board(stored)) return fail(ctx, "Error importing board", 0x1502);

    if (hooks.park_buffer) hooks.park_buffer(0, 0);
    clear_board(ctx, false);
    MemorySource source(stored);
    // Robot memory running short is reported by unpacking; what fitted stays.
    (void)unpack_board(world, *ctx.memory, source, static_cast<uint32_t>(stored.size()));
    char* board_name = world.board_names[world.current_board % BOARD_COUNT];
    std::memcpy(board_name, bytes.data() + bytes.size() - BOARD_FILE_TAIL, BOARD_FILE_TAIL);
    board_name[BOARD_FILE_TAIL - 1] = '\0';
    return 0;
}

int import_charset(Context& ctx, std::string_view name) {
    File file = files_of(ctx).open(name, OpenMode::READ);
    if (!file.is_open()) return fail(ctx, "Error importing char. set", 0x1801);
    std::array<uint8_t, CHARSET_SIZE> glyphs{};
    auto now = ctx.look->charset_bytes();
    std::copy(now.begin(), now.end(), glyphs.begin());
    // A short file replaces only the glyph bytes it holds.
    (void)file.read(glyphs);
    ctx.look->set_charset(glyphs);
    return 0;
}

int import_palette(Context& ctx, std::string_view name) {
    File file = files_of(ctx).open(name, OpenMode::READ);
    if (!file.is_open()) return fail(ctx, "Error importing palette", 0x2401);
    std::array<uint8_t, PALETTE_SIZE> bytes{};
    size_t n = file.read(bytes);
    for (size_t c = 0; c < n / 3; ++c)
        ctx.look->set_rgb(static_cast<int>(c), bytes[c * 3], bytes[c * 3 + 1], bytes[c * 3 + 2]);
    ctx.look->send_palette();
    return 0;
}

int import_sfx(Context& ctx, std::string_view name) {
    World& world = *ctx.world;
    File file = files_of(ctx).open(name, OpenMode::READ);
    if (!file.is_open()) return fail(ctx, "Error importing .SFX file", 0x3001);
    std::vector<uint8_t> bytes(SFX_COUNT * SFX_FIELD);
    size_t n = file.read(bytes);
    for (size_t r = 0; r < n / SFX_FIELD; ++r) {
        std::memcpy(world.custom_sfx[r], bytes.data() + r * SFX_FIELD, SFX_FIELD);
        world.custom_sfx[r][SFX_FIELD - 1] = '\0';
    }
    world.custom_sfx_on = 1;
    return 0;
}

int import_picture(Context& ctx, std::string_view name, PictureTarget target, int column, int row,
                   ImportHooks& hooks) {
    Board& board = ctx.world->board;
    if (target == PictureTarget::OVERLAY && board.header.overlay_mode == 0)
        return fail(ctx, "Overlay mode is not on (see Board Info)", 0x1103, BOX_WARNING);
    std::vector<uint8_t> bytes;
    if (!read_file(ctx, name, bytes)) return fail(ctx, "Error importing ANSi", 0x1901);
    column = std::clamp(column, 0, board.header.array_width - 1);
    row = std::clamp(row, 0, board.header.array_height - 1);
    PictureReader reader(ctx, target, column, row, hooks);
    reader.run(bytes);
    return 0;
}

int import_world(Context& ctx, std::string_view name, ImportHooks& hooks) {
    World& world = *ctx.world;
    BoardStore& store = *ctx.store;
    File file = files_of(ctx).open(name, OpenMode::READ);
    if (!file.is_open()) return fail(ctx, "Error importing world", 0x1A01);
    uint64_t size = file.size();
    // The head up to the board table is read first; the boards are copied
    // from the file one by one once everything about them was checked.
    std::vector<uint8_t> front(static_cast<size_t>(std::min<uint64_t>(size, 1u << 16)));
    if (file.read(front) != front.size()) return fail(ctx, "Error importing world", 0x1A01);
    if (front.size() <= WORLD_PROTECTION_AT) return fail(ctx, "Error importing world", 0x1A02);
    if (front[WORLD_PROTECTION_AT] != 0)
        return fail(ctx, "Cannot import password protected world", 0x1B01, BOX_WARNING);
    if (front.size() < WORLD_MAGIC_AT + 3) return fail(ctx, "Error importing world", 0x1A02);
    std::span<const uint8_t, 3> magic(front.data() + WORLD_MAGIC_AT, 3);
    uint16_t version = world_version(magic);
    if (version == 0x0100)
        return fail(ctx, "World is from version 1- Use conversion program", 0x1C01, BOX_WARNING);
    if (version == 0) return fail(ctx, "Error importing world", magic[0] != 'K' ? 0x1A02 : 0x1A03);
    if (version > FILE_VERSION)
        return fail(ctx, "World is from a more recent version of Kwarthel", 0x0E02, BOX_WARNING);
    if (version < OLDEST_WORLD_VERSION) return fail(ctx, "Error importing world", 0x1A03);

    size_t p = WORLD_COUNT_AT;
    auto byte_at = [&](size_t at, bool& ok) -> uint8_t {
        if (at >= front.size()) {
            ok = false;
            return 0;
        }
        return front[at];
    };
    bool ok = true;
    uint8_t count = byte_at(p++, ok);
    if (ok && count == 0) {
        p += 2;  // the block's total: the 50 prefixes say the same
        for (int n = 0; n < SFX_COUNT && ok; ++n) {
            uint8_t length = byte_at(p++, ok);
            if (length > SFX_FIELD) ok = false;
            p += length;
        }
        count = byte_at(p++, ok);
    }
    size_t names_at = p;
    size_t table_at = names_at + BOARD_NAME_FIELD * static_cast<size_t>(count);
    if (!ok || count == 0 || count > BOARD_COUNT ||
        table_at + 8 * static_cast<size_t>(count) > front.size())
        return fail(ctx, "Error importing world", 0x1A03);

    std::vector<int> free_slots;
    for (int slot = 1; slot < BOARD_COUNT; ++slot)
        if (!store.exists(slot)) free_slots.push_back(slot);
    if (free_slots.empty()) return fail(ctx, "No available boards", 0x0B02);
    int taken = count;
    if (static_cast<int>(free_slots.size()) < count) {
        uint8_t answer =
            error_box(*ctx.reporter, "Too many boards- only partial import will be done",
                      BOX_WARNING, OPT_FAIL | OPT_OK | OPT_HELP, 0x1D01);
        bool partial = answer == OPT_OK;
        if (hooks.import_partially) partial = hooks.import_partially();
        if (!partial) return 1;
        taken = static_cast<int>(free_slots.size());
    }

    // Every board taken must lie inside the file and unpack whole.
    std::vector<uint32_t> lengths(taken), positions(taken);
    std::vector<uint8_t> board_bytes;
    for (int n = 0; n < taken; ++n) {
        const uint8_t* entry = front.data() + table_at + 8 * n;
        lengths[n] = u32_at(entry);
        positions[n] = u32_at(entry + 4);
        if (lengths[n] == 0) continue;
        if (positions[n] >= size || lengths[n] > size - positions[n])
            return fail(ctx, "Error importing world", 0x1A03);
        board_bytes.resize(lengths[n]);
        if (!file.seek(positions[n]) || file.read(board_bytes) != lengths[n] ||
            !check_stored_board(board_bytes))
            return fail(ctx, "Error importing world", 0x1A03);
    }

    if (hooks.progress) hooks.progress->open("Importing world...", taken);
    for (int n = 0; n < taken; ++n) {
        int slot = free_slots[n];
        char* slot_name = world.board_names[slot];
        std::memcpy(slot_name, front.data() + names_at + BOARD_NAME_FIELD * n, BOARD_NAME_FIELD);
        slot_name[BOARD_NAME_FIELD - 1] = '\0';
        bool stored =
            lengths[n] == 0 ||
            (store.reserve_storage(lengths[n], slot, true) == 0 && file.seek(positions[n]) &&
             store.copy_stored_board(slot, file, CopyDirection::FROM_FILE, 0) == 0);
        if (!stored) {
            store.release_storage(slot);
            if (hooks.progress) hooks.progress->close();
            error_box(*ctx.reporter, "Out of memory and/or disk space", BOX_FATAL, OPT_EXIT,
                      0x0206);
            return 1;
        }
        if (hooks.progress) hooks.progress->advance();
    }
    if (hooks.progress) hooks.progress->close();
    file.close();
    return 0;
}

}  // namespace kw
