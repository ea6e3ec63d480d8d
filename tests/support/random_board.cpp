/*
 * Fills the current board with random contents and turns a board into bytes for comparison.
 * make_random_board empties slots and layers, then draws the header, then the layers, which need
 * the header's sizes, and last the robots, scrolls and sensors. board_snapshot writes these parts
 * in a fixed order and zeroes the offsets, so where programs and texts lie in memory makes no
 * difference.
 */
#include "tests/support/random_board.h"

#include <algorithm>

#include "world/records.h"
#include "world/robot_memory.h"
#include "world/world.h"
#include "world/world_ops.h"

namespace kw {

namespace {

// Both ends are included, so lo must not exceed hi.
int pick(std::mt19937& rng, int lo, int hi) {
    return std::uniform_int_distribution<int>(lo, hi)(rng);
}

void random_layer(std::array<uint8_t, LAYER_SIZE>& layer, const BoardHeader& h, std::mt19937& rng) {
    // Runs of every length around the 127-cell limit, with values on both
    // sides of 128.
    const uint8_t values[] = {0,   7,   32,  127,
                              128, 200, 255, static_cast<uint8_t>(pick(rng, 0, 255))};
    int cells = h.board_width * h.board_height;
    int i = 0;
    while (i < cells) {
        // One run in four is long, 120 to 300 cells; the others are 1 to 6.
        int run = pick(rng, 0, 3) == 0 ? pick(rng, 120, 300) : pick(rng, 1, 6);
        uint8_t v = values[pick(rng, 0, 7)];
        // i counts the board's own cells, while the layer's rows are array_width apart. With a
        // board 10 wide in an array 100 wide, cell 23 lands at 3 + 2 * 100 = 203. A run goes on
        // into the next row, and cells outside the board stay as they were.
        for (int k = 0; k < run && i < cells; ++k, ++i)
            layer[(i % h.board_width) + (i / h.board_width) * h.array_width] = v;
    }
}

void random_bytes(std::span<uint8_t> out, std::mt19937& rng) {
    for (uint8_t& b : out) b = static_cast<uint8_t>(pick(rng, 0, 255));
}

}  // namespace

void make_random_board(World& world, RobotMemory& memory, std::mt19937& rng,
                       const RandomBoardLimits& limits) {
    Board& b = world.board;
    BoardHeader& h = b.header;
    // The loop stops before GLOBAL_ROBOT, so the global robot stays as it was; the snapshot leaves
    // it out too.
    for (int i = 1; i < GLOBAL_ROBOT; ++i) clear_robot(world, memory, i);
    for (int i = 1; i < SCROLL_SLOTS; ++i) clear_scroll(world, memory, i);
    for (int i = 1; i < SENSOR_SLOTS; ++i) clear_sensor(world, i);
    clear_layers(b);

    std::array<uint8_t, BOARD_HEADER_SIZE> settings{};
    random_bytes(settings, rng);
    ByteReader reader(settings);
    read_board_header(reader, h);
    // Shape, size and overlay mode are set after the random settings are read, so that whatever
    // the read left in them gives way to values in range. The shape comes first because the sizes
    // below are drawn within its array.
    set_board_shape(h, static_cast<uint8_t>(pick(rng, 0, 4)));
    int width_kind = pick(rng, 0, 5);
    h.board_width = width_kind == 0   ? h.array_width
                    : width_kind == 1 ? 1
                                      : static_cast<uint16_t>(pick(rng, 1, h.array_width));
    // 256 is the smallest width that does not fit in one byte.
    if (h.board_shape == 4 && width_kind == 2) h.board_width = 256;
    h.board_height =
        pick(rng, 0, 3) == 0 ? h.array_height : static_cast<uint16_t>(pick(rng, 1, h.array_height));
    h.overlay_mode = pick(rng, 0, 1) == 0 ? 0 : static_cast<uint8_t>(pick(rng, 1, 3));
    for (auto* layer :
         {&b.level_id, &b.level_color, &b.level_param, &b.under_id, &b.under_color, &b.under_param})
        random_layer(*layer, h, rng);
    // With mode 0 the overlay layers stay as clear_layers left them; the snapshot still includes
    // them.
    if (h.overlay_mode != 0) {
        random_layer(b.overlay_char, h, rng);
        random_layer(b.overlay_color, h, rng);
    }
    // A board always has its player, so that making it current changes
    // nothing.
    b.level_id[0] = 127;

    // Random bytes go through the record's own reader, not straight into the struct, so each field
    // gets a value that the stored form can express.
    auto random_record = [&](auto& record, auto read, int size) {
        std::vector<uint8_t> bytes(static_cast<size_t>(size));
        random_bytes(bytes, rng);
        ByteReader r(bytes);
        read(r, record);
    };
    int robots = pick(rng, 0, limits.max_robots);
    for (int n = 0; n < robots; ++n) {
        // The same slot can come up twice, so the count drawn is an upper limit on the robots
        // made.
        int slot = pick(rng, 1, 199);
        RobotRecord& r = b.robots[slot];
        // The random record would overwrite the length and offset of the program the slot has now,
        // so both are put back before resize_item changes the size.
        uint16_t length = r.program_length;
        uint16_t offset = r.program_offset;
        random_record(
            r, [](ByteReader& in, RobotRecord& rec) { read_robot(in, rec); }, ROBOT_RECORD_SIZE);
        r.program_length = length;
        r.program_offset = offset;
        r.used = 1;
        // A program that finds no room leaves its slot unused.
        if (memory.resize_item(ItemKind::ROBOT, slot,
                               static_cast<uint32_t>(pick(rng, 0, limits.max_program))) != 0) {
            r.used = 0;
            continue;
        }
        random_bytes(memory.program(slot), rng);
    }
    int scrolls = pick(rng, 0, limits.max_scrolls);
    for (int n = 0; n < scrolls; ++n) {
        int slot = pick(rng, 1, 49);
        ScrollRecord& s = b.scrolls[slot];
        // Length and offset are kept across the random read for the same reason as a robot's.
        uint16_t length = s.text_length;
        uint16_t offset = s.text_offset;
        random_record(
            s, [](ByteReader& in, ScrollRecord& rec) { read_scroll(in, rec); }, SCROLL_RECORD_SIZE);
        s.text_length = length;
        s.text_offset = offset;
        s.used = 1;
        if (memory.resize_item(ItemKind::SCROLL, slot,
                               static_cast<uint32_t>(pick(rng, 0, limits.max_text))) != 0) {
            s.used = 0;
            continue;
        }
        random_bytes(memory.text(slot), rng);
    }
    int sensors = pick(rng, 0, limits.max_sensors);
    for (int n = 0; n < sensors; ++n) {
        int slot = pick(rng, 1, 19);
        random_record(
            b.sensors[slot], [](ByteReader& in, SensorRecord& rec) { read_sensor(in, rec); },
            SENSOR_RECORD_SIZE);
        // A sensor has no program or text to make room for, so this step cannot fail.
        b.sensors[slot].used = 1;
    }
}

std::vector<uint8_t> board_snapshot(World& world, RobotMemory& memory) {
    Board& b = world.board;
    const BoardHeader& h = b.header;
    std::vector<uint8_t> out;
    auto append = [&](std::span<const uint8_t> bytes) {
        out.insert(out.end(), bytes.begin(), bytes.end());
    };
    std::array<uint8_t, BOARD_HEADER_SIZE> settings{};
    ByteWriter hw(settings);
    write_board_header(hw, h);
    append(settings);
    // Shape, mode and sizes are added on their own, so the comparison covers them whatever the
    // settings block holds.
    out.push_back(h.board_shape);
    out.push_back(h.overlay_mode);
    for (uint16_t v : {h.array_width, h.array_height, h.board_width, h.board_height}) {
        // Low byte first: 300 (0x012C) gives 0x2C, then 0x01.
        out.push_back(static_cast<uint8_t>(v));
        out.push_back(static_cast<uint8_t>(v >> 8));
    }
    // Whole layers go in, cells outside the board's width and height included, so those must match
    // as well.
    for (const auto* layer : {&b.level_id, &b.level_color, &b.level_param, &b.under_id,
                              &b.under_color, &b.under_param, &b.overlay_char, &b.overlay_color})
        append(*layer);
    for (int i = 1; i < GLOBAL_ROBOT; ++i) {
        // The offset is zeroed in a copy, because the board still needs the real one to find its
        // program. Unused slots are written too, which keeps every record's place in the sequence.
        RobotRecord r = b.robots[i];
        r.program_offset = 0;
        std::array<uint8_t, ROBOT_RECORD_SIZE> rec{};
        ByteWriter w(rec);
        write_robot(w, r);
        append(rec);
        append(memory.program(i));
    }
    for (int i = 1; i < SCROLL_SLOTS; ++i) {
        ScrollRecord s = b.scrolls[i];
        s.text_offset = 0;
        std::array<uint8_t, SCROLL_RECORD_SIZE> rec{};
        ByteWriter w(rec);
        write_scroll(w, s);
        append(rec);
        append(memory.text(i));
    }
    for (int i = 1; i < SENSOR_SLOTS; ++i) {
        std::array<uint8_t, SENSOR_RECORD_SIZE> rec{};
        ByteWriter w(rec);
        write_sensor(w, b.sensors[i]);
        append(rec);
    }
    return out;
}

}  // namespace kw
