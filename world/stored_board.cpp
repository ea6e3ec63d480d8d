/*
 * Turns the current board into its stored bytes and back, works out the stored size without
 * writing, and checks stored bytes without unpacking them. One run coder, code_runs, serves both
 * layer_size and write_layer, so the computed size matches the bytes written. pack_board writes
 * through the buffered Out; unpack_board reads the parts in the same order through In, resizing
 * each program's or text's item in robot memory before filling it. check_stored_board walks the
 * layout with code of its own, so a change of format has to be made in packing, sizing, unpacking
 * and checking together.
 */
#include "world/stored_board.h"

#include <algorithm>
#include <cstring>

#include "world/little_endian.h"
#include "world/records.h"
#include "world/robot_memory.h"
#include "world/world.h"
#include "world/world_ops.h"

namespace kw {

namespace {

// The used area as it is stored: never more than the shape's arrays hold.
struct Area {
    uint16_t width;
    uint16_t height;
};

// Takes the smaller size in each direction: a header claiming width 120 on a shape 100 wide is
// stored as 100.
Area stored_area(const BoardHeader& h) {
    ShapeSize shape = shape_size(h.board_shape);
    return {std::min(h.board_width, shape.width), std::min(h.board_height, shape.height)};
}

// A packed layer's first byte is the low byte of its width; a reader takes a
// 0 there for the overlay marker. So a board whose width has a low byte of 0
// (256 wide, or empty) always gets the overlay block, blank when there is no
// overlay.
bool has_overlay_block(const BoardHeader& h) {
    // Only the low byte of the width is tested: 256 is 0x100 and forces the block, while 255 and
    // 257 do not.
    return h.overlay_mode != 0 || (stored_area(h).width & 0xFF) == 0;
}

// Runs the packing steps over the used area, handing each coded run to emit
// as (count, value); a count of 0 means the bare single-cell form.
template <typename Cell, typename Emit>
void code_runs(Area area, uint16_t stride, Cell cell, Emit emit) {
    // -1 means that no run is open; cell values are 0 to 255 and cannot equal it.
    int pending = -1;
    int count = 0;
    auto flush = [&]() {
        if (pending < 0) return;
        // A lone cell below 128 goes out bare. From 128 up it would be mistaken for a count byte,
        // so a lone 200 takes the counted form, 129 then 200.
        if (count == 1 && pending < 128) emit(0, static_cast<uint8_t>(pending));
        else emit(count, static_cast<uint8_t>(pending));
    };
    for (int y = 0; y < area.height; ++y) {
        for (int x = 0; x < area.width; ++x) {
            // The stride is the array's row length, so cells to the right of the used area are
            // skipped. The open run is not closed at the end of a row and may go on into the next
            // one.
            int v = cell(x + y * stride);
            if (v == pending) {
                // This cell is the 127th of its run, the most a count byte can express (127 + 128
                // = 255), so the run is emitted and closed at once. 130 equal cells of value 5
                // become (127, 5) and then (3, 5).
                if (count == MAX_RUN - 1) {
                    emit(MAX_RUN, static_cast<uint8_t>(v));
                    pending = -1;
                    count = 0;
                } else {
                    ++count;
                }
            } else {
                flush();
                pending = v;
                count = 1;
            }
        }
    }
    // The last run is still open when the cells end and would be lost without this. For an empty
    // area pending is still -1 and nothing is emitted.
    flush();
}

template <typename Cell>
uint32_t layer_size(Area area, uint16_t stride, Cell cell) {
    // Four bytes for width and height; then a bare cell adds one byte and a counted run two. A
    // layer of seven equal cells takes 4 + 2 = 6.
    uint32_t bytes = 4;
    code_runs(area, stride, cell, [&](int count, uint8_t) { bytes += count == 0 ? 1 : 2; });
    return bytes;
}

// Gathers small writes into pieces for the sink.
class Out {
public:
    // The sink is held by reference and must outlive this object. No destructor flushes, so the
    // caller has to end with flush(), or the bytes still buffered never reach the sink.
    explicit Out(ByteSink& sink) : sink_(sink) {}
    bool ok() const { return ok_; }
    void u8(uint8_t v) {
        if (used_ == buf_.size()) flush();
        buf_[used_++] = v;
    }
    void u16(uint16_t v) {
        u8(static_cast<uint8_t>(v & 0xFF));
        u8(static_cast<uint8_t>(v >> 8));
    }
    void bytes(std::span<const uint8_t> b) {
        // A block larger than the room left goes straight to the sink, after the buffered bytes so
        // that the order holds. With 4000 bytes buffered, a block of 96 is copied and one of 97 is
        // written directly.
        if (b.size() > buf_.size() - used_) {
            flush();
            if (ok_ && !sink_.write(b)) ok_ = false;
            return;
        }
        std::memcpy(buf_.data() + used_, b.data(), b.size());
        used_ += b.size();
    }
    bool flush() {
        if (ok_ && used_ > 0 && !sink_.write(std::span(buf_).first(used_))) ok_ = false;
        // Emptied even after a failed write, so that u8 always has room to store into while the
        // caller carries on.
        used_ = 0;
        return ok_;
    }

private:
    ByteSink& sink_;
    std::array<uint8_t, 4096> buf_{};
    size_t used_ = 0;
    bool ok_ = true;
};

// Reads from a source of known length, never asking it for more.
class In {
public:
    // The length caps what is requested from the source over this object's whole life, across all
    // refills.
    In(ByteSource& source, uint32_t length) : source_(source), left_(length) {}
    bool ok() const { return ok_; }
    bool u8(uint8_t& v) {
        if (pos_ == end_ && !refill()) return false;
        v = buf_[pos_++];
        return true;
    }
    // Shows the next byte without consuming it; the following u8 returns the same byte.
    bool peek(uint8_t& v) {
        if (pos_ == end_ && !refill()) return false;
        v = buf_[pos_];
        return true;
    }
    bool u16(uint16_t& v) {
        uint8_t lo = 0;
        uint8_t hi = 0;
        if (!u8(lo) || !u8(hi)) return false;
        v = static_cast<uint16_t>(lo | (hi << 8));
        return true;
    }
    bool bytes(std::span<uint8_t> out) {
        size_t done = 0;
        while (done < out.size()) {
            // A block may straddle several refills. When the source ends midway, the part already
            // copied stays in out.
            if (pos_ == end_ && !refill()) return false;
            size_t n = std::min(out.size() - done, end_ - pos_);
            std::memcpy(out.data() + done, buf_.data() + pos_, n);
            pos_ += n;
            done += n;
        }
        return true;
    }

private:
    // Called only when the buffer is used up, since it overwrites it from the start. left_ falls
    // by what the source gave, not by what was asked, so short reads are fine; a read of 0 bytes
    // while some are still due counts as truncation.
    bool refill() {
        if (!ok_ || left_ == 0) return ok_ = false;
        size_t want = std::min<size_t>(buf_.size(), left_);
        size_t got = source_.read(std::span(buf_).first(want));
        if (got == 0) return ok_ = false;
        left_ -= static_cast<uint32_t>(got);
        pos_ = 0;
        end_ = got;
        return true;
    }

    ByteSource& source_;
    // Bytes not yet fetched from the source; those waiting between pos_ and end_ are already
    // subtracted.
    uint32_t left_;
    std::array<uint8_t, 4096> buf_{};
    size_t pos_ = 0;
    size_t end_ = 0;
    bool ok_ = true;
};

template <typename Cell>
void write_layer(Out& out, Area area, uint16_t stride, Cell cell) {
    out.u16(area.width);
    out.u16(area.height);
    code_runs(area, stride, cell, [&](int count, uint8_t v) {
        if (count == 0) {
            out.u8(v);
        } else {
            // Counts 1 to 127 become 129 to 255, which a reader tells from a bare cell by the top
            // bit.
            out.u8(static_cast<uint8_t>(count + 128));
            out.u8(v);
        }
    });
}

void write_array(Out& out, const Board& b, const std::array<uint8_t, LAYER_SIZE>& layer) {
    write_layer(out, stored_area(b.header), b.header.array_width, [&](int i) { return layer[i]; });
}

template <size_t N>
void put_record(Out& out, const std::array<uint8_t, N>& bytes) {
    out.bytes(bytes);
}

// Reads one packed layer into `layer`, setting the used size; false on a
// truncated layer or one larger than the shape's arrays.
bool read_layer(In& in, BoardHeader& h, std::array<uint8_t, LAYER_SIZE>& layer) {
    uint16_t width = 0;
    uint16_t height = 0;
    if (!in.u16(width) || !in.u16(height)) return false;
    // Checked before any cell is stored, because the fill below relies on it to stay inside the
    // layer.
    if (width > h.array_width || height > h.array_height) return false;
    h.board_width = width;
    h.board_height = height;
    uint32_t total = static_cast<uint32_t>(width) * height;
    uint32_t filled = 0;
    int x = 0;
    int y = 0;
    // A width or height of 0 gives a total of 0 and reads no codes. A code of 128 is a run of no
    // cells: its value byte is consumed and the loop goes on with the next code.
    while (filled < total) {
        uint8_t code = 0;
        if (!in.u8(code)) return false;
        uint32_t count = 1;
        uint8_t value = code;
        if (code >= 128) {
            count = code - 128u;
            if (!in.u8(value)) return false;
        }
        // The rest of a run that goes past the last row is dropped.
        count = std::min(count, total - filled);
        filled += count;
        while (count > 0) {
            // One memset for each row touched, because rows lie array_width apart. With width 3
            // and x at 2, a run of 5 fills 1, 3 and 1 cells and ends two rows down at x = 1.
            uint32_t n = std::min<uint32_t>(count, static_cast<uint32_t>(width - x));
            std::memset(layer.data() + x + y * h.array_width, value, n);
            count -= n;
            x += static_cast<int>(n);
            if (x == width) {
                x = 0;
                ++y;
            }
        }
    }
    return true;
}

}  // namespace

// The cells lie without gaps, so the width is also the stride. They are indexed without a check:
// the caller must supply at least width x height of them.
void append_packed_layer(std::vector<uint8_t>& out, uint16_t width, uint16_t height,
                         std::span<const uint8_t> cells) {
    Appender a(out);
    a.u16(width);
    a.u16(height);
    code_runs(
        Area{width, height}, width, [&](int i) { return cells[static_cast<size_t>(i)]; },
        [&](int count, uint8_t v) {
            if (count != 0) a.u8(static_cast<uint8_t>(count + 128));
            a.u8(v);
        });
}

uint32_t packed_layer_size(const Board& board, const std::array<uint8_t, LAYER_SIZE>& layer) {
    return layer_size(stored_area(board.header), board.header.array_width,
                      [&](int i) { return layer[i]; });
}

uint32_t packed_board_size(const Board& b) {
    // The fixed part: 1 byte for the shape, 220 for the settings and 1 count byte for each of the
    // three tables.
    uint32_t size = 224;
    int n = highest_used_robot(b);
    // Empty slots below the highest used one count too, as pack_board writes them to keep the slot
    // numbers.
    for (int i = 1; i <= n; ++i) size += ROBOT_RECORD_SIZE + b.robots[i].program_length;
    int m = highest_used_scroll(b);
    for (int i = 1; i <= m; ++i) size += SCROLL_RECORD_SIZE + b.scrolls[i].text_length;
    size += SENSOR_RECORD_SIZE * static_cast<uint32_t>(highest_used_sensor(b));
    for (const auto* layer :
         {&b.level_id, &b.level_color, &b.level_param, &b.under_id, &b.under_color, &b.under_param})
        size += packed_layer_size(b, *layer);
    if (has_overlay_block(b.header)) {
        if (b.header.overlay_mode != 0) {
            size +=
                2 + packed_layer_size(b, b.overlay_char) + packed_layer_size(b, b.overlay_color);
        } else {
            // A block that is there only for the sake of the width holds spaces (32) in colour 7.
            // These constants have to match the ones pack_board writes, and the 2 is the marker
            // and the mode byte.
            Area area = stored_area(b.header);
            size += 2 + layer_size(area, b.header.array_width, [](int) { return 32; }) +
                    layer_size(area, b.header.array_width, [](int) { return 7; });
        }
    }
    return size;
}

bool pack_board(World& world, RobotMemory& memory, ByteSink& sink) {
    Board& b = world.board;
    const BoardHeader& h = b.header;
    Out out(sink);
    out.u8(h.board_shape);
    if (has_overlay_block(h)) {
        // The marker stands where the low byte of level_id's width would otherwise be;
        // has_overlay_block guarantees that this byte is not 0 whenever the marker is left out.
        out.u8(0);
        out.u8(h.overlay_mode);
        if (h.overlay_mode != 0) {
            write_array(out, b, b.overlay_char);
            write_array(out, b, b.overlay_color);
        } else {
            write_layer(out, stored_area(h), h.array_width, [](int) { return 32; });
            write_layer(out, stored_area(h), h.array_width, [](int) { return 7; });
        }
    }
    for (const auto* layer :
         {&b.level_id, &b.level_color, &b.level_param, &b.under_id, &b.under_color, &b.under_param})
        write_array(out, b, *layer);

    std::array<uint8_t, BOARD_HEADER_SIZE> header{};
    ByteWriter hw(header);
    write_board_header(hw, h);
    put_record(out, header);

    int n = highest_used_robot(b);
    out.u8(static_cast<uint8_t>(n));
    for (int i = 1; i <= n; ++i) {
        std::array<uint8_t, ROBOT_RECORD_SIZE> rec{};
        ByteWriter w(rec);
        write_robot(w, b.robots[i]);
        put_record(out, rec);
        std::span<const uint8_t> program = memory.program(i);
        out.bytes(program);
        // A record that claims more than the pool holds is padded, so the
        // stored lengths always agree with the bytes that follow.
        for (size_t k = program.size(); k < b.robots[i].program_length; ++k) out.u8(0);
    }
    int m = highest_used_scroll(b);
    out.u8(static_cast<uint8_t>(m));
    for (int i = 1; i <= m; ++i) {
        std::array<uint8_t, SCROLL_RECORD_SIZE> rec{};
        ByteWriter w(rec);
        write_scroll(w, b.scrolls[i]);
        put_record(out, rec);
        std::span<const uint8_t> text = memory.text(i);
        out.bytes(text);
        for (size_t k = text.size(); k < b.scrolls[i].text_length; ++k) out.u8(0);
    }
    int k = highest_used_sensor(b);
    out.u8(static_cast<uint8_t>(k));
    for (int i = 1; i <= k; ++i) {
        std::array<uint8_t, SENSOR_RECORD_SIZE> rec{};
        ByteWriter w(rec);
        write_sensor(w, b.sensors[i]);
        put_record(out, rec);
    }
    // Reports a write refused at any time since the start: Out keeps the failure and drops what
    // follows, so the steps above need no checks.
    return out.flush();
}

int unpack_board(World& world, RobotMemory& memory, ByteSource& source, uint32_t length) {
    Board& b = world.board;
    BoardHeader& h = b.header;
    In in(source, length);

    clear_layers(b);
    // A board without the overlay block skips the assignment further down and would otherwise keep
    // the previous board's mode here.
    h.overlay_mode = 0;

    // The object tables are cleared before anything is read, so that a board
    // cut short never keeps the previous board's robots.
    for (int i = 1; i < GLOBAL_ROBOT; ++i) clear_robot(world, memory, i);
    for (int i = 1; i < SCROLL_SLOTS; ++i) clear_scroll(world, memory, i);
    for (int i = 1; i < SENSOR_SLOTS; ++i) clear_sensor(world, i);

    uint8_t shape = 0;
    if (!in.u8(shape)) return UNPACK_BAD_BOARD;
    set_board_shape(h, shape);
    // Until the layers give the used size, the previous board's must not
    // reach past the new shape's arrays.
    h.board_width = std::min(h.board_width, h.array_width);
    h.board_height = std::min(h.board_height, h.array_height);
    uint8_t next = 0;
    // Only peeked at: a nonzero byte is already the low byte of level_id's width, and read_layer
    // has to see it.
    if (!in.peek(next)) return UNPACK_BAD_BOARD;
    if (next == 0) {
        uint8_t mode = 0;
        // Consumes the marker. It cannot fail, as peek has already brought the byte into the
        // buffer.
        in.u8(next);
        if (!in.u8(mode)) return UNPACK_BAD_BOARD;
        h.overlay_mode = mode;
        if (!read_layer(in, h, b.overlay_char) || !read_layer(in, h, b.overlay_color))
            return UNPACK_BAD_BOARD;
    }
    for (auto* layer :
         {&b.level_id, &b.level_color, &b.level_param, &b.under_id, &b.under_color, &b.under_param})
        if (!read_layer(in, h, *layer)) return UNPACK_BAD_BOARD;

    std::array<uint8_t, BOARD_HEADER_SIZE> header{};
    if (!in.bytes(header)) return UNPACK_BAD_BOARD;
    ByteReader hr(header);
    read_board_header(hr, h);

    uint8_t n = 0;
    if (!in.u8(n) || n >= GLOBAL_ROBOT) return UNPACK_BAD_BOARD;
    for (int i = 1; i <= n; ++i) {
        std::array<uint8_t, ROBOT_RECORD_SIZE> rec{};
        if (!in.bytes(rec)) return UNPACK_BAD_BOARD;
        RobotRecord stored;
        ByteReader r(rec);
        read_robot(r, stored);
        RobotRecord& slot = b.robots[i];
        // Length and offset say where the item lies in the pool now, so the slot's own values are
        // kept and the stored length goes to resize_item instead. Putting the stored length in the
        // record first would misstate the item's present slot to the pool and upset the items
        // after it.
        stored.program_length = slot.program_length;
        stored.program_offset = slot.program_offset;
        // Low byte first: 0x34, 0x12 gives 0x1234, which is 4660 bytes.
        uint16_t wanted = static_cast<uint16_t>(rec[0] | (rec[1] << 8));
        slot = stored;
        if (memory.resize_item(ItemKind::ROBOT, i, wanted) != 0) {
            clear_robot(world, memory, i);
            return UNPACK_NO_ROBOT_MEMORY;
        }
        // The resize had to come first so that this span has the stored length. If the source ends
        // inside it, the slot is cleared and no half-read program remains.
        if (!in.bytes(memory.program(i))) {
            clear_robot(world, memory, i);
            return UNPACK_BAD_BOARD;
        }
    }
    uint8_t m = 0;
    if (!in.u8(m) || m >= SCROLL_SLOTS) return UNPACK_BAD_BOARD;
    for (int i = 1; i <= m; ++i) {
        std::array<uint8_t, SCROLL_RECORD_SIZE> rec{};
        if (!in.bytes(rec)) return UNPACK_BAD_BOARD;
        ScrollRecord stored;
        ByteReader r(rec);
        read_scroll(r, stored);
        ScrollRecord& slot = b.scrolls[i];
        stored.text_length = slot.text_length;
        stored.text_offset = slot.text_offset;
        // The text length lies at bytes 4 and 5 of a scroll's record, not at the start as with
        // robots.
        uint16_t wanted = static_cast<uint16_t>(rec[4] | (rec[5] << 8));
        slot = stored;
        if (memory.resize_item(ItemKind::SCROLL, i, wanted) != 0) {
            clear_scroll(world, memory, i);
            return UNPACK_NO_ROBOT_MEMORY;
        }
        if (!in.bytes(memory.text(i))) {
            clear_scroll(world, memory, i);
            return UNPACK_BAD_BOARD;
        }
    }
    uint8_t k = 0;
    if (!in.u8(k) || k >= SENSOR_SLOTS) return UNPACK_BAD_BOARD;
    for (int i = 1; i <= k; ++i) {
        std::array<uint8_t, SENSOR_RECORD_SIZE> rec{};
        if (!in.bytes(rec)) return UNPACK_BAD_BOARD;
        ByteReader r(rec);
        // Sensors own no bytes in the pool, so the record is read straight into its slot.
        read_sensor(r, b.sensors[i]);
    }
    return UNPACK_OK;
}

// The same steps as unpacking, over bytes in memory, counting instead of
// storing: one tight pass, since loading a world walks every board.
bool check_stored_board(std::span<const uint8_t> bytes) {
    const size_t size = bytes.size();
    size_t at = 0;
    // at never passes size, so size - at cannot wrap, and comparing this way avoids an overflow in
    // at + n.
    auto take = [&](size_t n) {
        if (n > size - at) return false;
        at += n;
        return true;
    };
    auto u16_at = [&](size_t p) { return static_cast<uint32_t>(bytes[p] | (bytes[p + 1] << 8)); };

    // The shape byte and the byte that unpack_board peeks at must both be there.
    if (size < 2) return false;
    ShapeSize arrays = shape_size(bytes[0]);
    at = 1;
    int layers = 6;
    if (bytes[1] == 0) {  // the overlay block: marker, mode, two more layers
        if (!take(2)) return false;
        layers += 2;
    }
    for (int layer = 0; layer < layers; ++layer) {
        if (!take(4)) return false;
        uint32_t width = u16_at(at - 4);
        uint32_t height = u16_at(at - 2);
        if (width > arrays.width || height > arrays.height) return false;
        const uint32_t total = width * height;
        // The last run may overshoot: with a total of 10 and 8 filled, code 133 adds 5 and ends at
        // 13. That is accepted, since read_layer drops the excess.
        for (uint32_t filled = 0; filled < total;) {
            if (at >= size) return false;
            uint8_t code = bytes[at++];
            if (code < 128) {
                ++filled;
            } else {
                if (!take(1)) return false;
                filled += code - 128u;
            }
        }
    }
    if (!take(BOARD_HEADER_SIZE)) return false;

    // Each table: its count, then records whose length field (at
    // `length_at`, or none) says how many bytes follow each.
    auto table = [&](int slots, size_t record_size, int length_at) {
        if (!take(1) || bytes[at - 1] >= slots) return false;
        for (int i = bytes[at - 1]; i > 0; --i) {
            if (!take(record_size)) return false;
            // at is just past the record here, so at - record_size is its first byte. The inner
            // take then skips the program or text itself.
            if (length_at >= 0 && !take(u16_at(at - record_size + length_at))) return false;
        }
        return true;
    };
    // The order matters, since each call moves at on to the next table. Offsets 0 and 4 are the
    // places where unpack_board finds the lengths. Bytes left over after the sensors do not fail
    // the check.
    return table(GLOBAL_ROBOT, ROBOT_RECORD_SIZE, 0) &&
           table(SCROLL_SLOTS, SCROLL_RECORD_SIZE, 4) &&
           table(SENSOR_SLOTS, SENSOR_RECORD_SIZE, -1);
}

}  // namespace kw
