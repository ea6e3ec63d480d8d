// The robot message box's rules.
#include "robot/message_box.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "robot/counters.h"
#include "robot/program_format.h"
#include "world/context.h"
#include "world/robot_memory.h"
#include "world/world.h"

namespace kw {
namespace {

// Label lines and hidden choices are left out here: they belong to a block but take no row, so
// collect_block tests for them separately.
bool shown_line(uint8_t c) {
    return c == BOX_BLANK || c == BOX_TEXT || c == BOX_CHOICE || c == BOX_IF_CHOICE ||
           c == BOX_COLOR_TEXT || c == BOX_CENTERED;
}

// The lines of the block around a line: those shown, in program order.
struct Block {
    std::vector<size_t> lines;
    size_t current = 0;  // index into lines
};

// Walks back from the position to the first line that cannot belong to a block, then forward
// again, keeping the offsets of the shown lines. Labels and hidden choices are passed over without
// ending the block.
Block collect_block(const RobotProgram& p, size_t position) {
    Block b;
    // Backwards to the block's start.
    size_t first = position;
    while (std::optional<size_t> prev = p.previous_line(first)) {
        const uint8_t c = p.command(*prev);
        if (!shown_line(c) && c != BOX_LABEL && c != BOX_HIDDEN) break;
        first = *prev;
    }
    for (size_t pos = first; !p.is_end(pos); pos = p.next_line(pos)) {
        const uint8_t c = p.command(pos);
        if (!shown_line(c) && c != BOX_LABEL && c != BOX_HIDDEN) break;
        if (shown_line(c)) b.lines.push_back(pos);
    }
    // Opening on a hidden line starts at the next shown one.
    b.current = b.lines.empty() ? 0 : b.lines.size() - 1;
    // The offsets ascend, so the first one not below the position is the line itself or the next
    // shown one. With lines at 10, 20 and 40, position 30 gives index 2; position 50 finds none
    // and keeps the last line.
    for (size_t i = 0; i < b.lines.size(); ++i) {
        if (b.lines[i] >= position) {
            b.current = i;
            break;
        }
    }
    return b;
}

// The view points into the program's bytes, so it must be copied to outlive them. A missing or
// numeric parameter gives an empty text.
std::string_view string_at(const LineView& line, int k) {
    const std::optional<RawParam> p = line.param(k);
    return (p && p->is_string) ? p->text : std::string_view();
}

BoxRow row_of(Context& ctx, int slot, const LineView& line) {
    BoxRow row;
    row.command = line.command();
    int text_param = 1;
    if (row.command == BOX_CHOICE) text_param = 2;
    if (row.command == BOX_IF_CHOICE) text_param = 3;
    if (row.command == BOX_BLANK) return row;
    const ExpandedText e = expand_text(ctx, string_at(line, text_param), slot);
    row.text.assign(e.view());
    // The cut comes after expansion, so the characters of an expanded counter count towards the
    // 64.
    if (row.command == BOX_TEXT && row.text.size() > BOX_PLAIN_CHARS)
        row.text.resize(BOX_PLAIN_CHARS);
    return row;
}

}  // namespace

// The default input is Esc, so a script that runs out ends the box's loop instead of keeping it
// open for ever.
BoxInput RecordingBoxView::next_input() {
    if (inputs.empty()) return BoxInput{};
    const BoxInput in = inputs.front();
    inputs.pop_front();
    return in;
}

// BOX_HIDDEN is not needed here, because robot_message_box turns the lines it hid back into
// choices before it returns.
bool is_box_block_line(uint8_t c) {
    return shown_line(c) || c == BOX_LABEL;
}

// Hides choices, collects the block once, then shows a page and handles one input until the box
// closes, and last restores the hidden lines. The label stays empty on Esc, on a click outside the
// text, or when the chosen line is not a choice. The slot indexes the board's robots unchecked.
std::string robot_message_box(Context& ctx, int slot, size_t position, RobotBoxView* view) {
    if (!view || !ctx.memory) return {};
    World& w = *ctx.world;
    const RobotRecord& robot = w.board.robots[static_cast<size_t>(slot)];

    // Hide every choice of the program whose counter is 0, for the time the
    // box is open; only the lines hidden here are given back.
    std::vector<size_t> hidden;
    {
        std::span<uint8_t> bytes = ctx.memory->program(slot);
        const RobotProgram p(bytes);
        for (size_t pos = FIRST_LINE; !p.is_end(pos); pos = p.next_line(pos)) {
            const LineView line = p.line(pos);
            if (line.command() != BOX_IF_CHOICE || !line.well_framed()) continue;
            const std::optional<RawParam> counter = line.param(1);
            if (counter && param_value(ctx, *counter, 1 /* number */, slot) == 0) {
                // Only the command byte changes; the length bytes stay, so line offsets and walks
                // in both directions still hold.
                bytes[pos + 1] = BOX_HIDDEN;
                hidden.push_back(pos);
            }
        }
    }

    view->open();
    const std::string name(robot.name, strnlen(robot.name, NAME_FIELD - 1));
    std::string label;
    // This must follow the hiding above, or choices with a zero counter would enter the block.
    Block block = collect_block(RobotProgram(ctx.memory->program(slot)), position);
    auto move = [&](int by) {
        if (block.lines.empty()) return;
        const int last = static_cast<int>(block.lines.size()) - 1;
        const int to = std::clamp(static_cast<int>(block.current) + by, 0, last);
        block.current = static_cast<size_t>(to);
    };
    // An empty block shows no page, but the restore and close below still run.
    for (bool open = !block.lines.empty(); open;) {
        const RobotProgram p(ctx.memory->program(slot));
        BoxPage page;
        page.title = name.empty() ? "Interaction" : name;
        for (int r = BOX_FIRST_ROW; r <= BOX_LAST_ROW; ++r) {
            const long k = static_cast<long>(block.current) + (r - BOX_CURRENT_ROW);
            if (k < 0 || k >= static_cast<long>(block.lines.size())) continue;
            page.rows[static_cast<size_t>(r - BOX_FIRST_ROW)] =
                row_of(ctx, slot, p.line(block.lines[static_cast<size_t>(k)]));
        }
        view->show(page);
        const BoxInput in = view->next_input();
        auto choose = [&] {
            const LineView line = p.line(block.lines[block.current]);
            if (line.command() == BOX_CHOICE) label.assign(string_at(line, 1));
            if (line.command() == BOX_IF_CHOICE) label.assign(string_at(line, 2));
            open = false;
        };
        switch (in.key) {
            case BoxKey::UP: move(-1); break;
            case BoxKey::DOWN: move(1); break;
            case BoxKey::PAGE_UP: move(-6); break;
            case BoxKey::PAGE_DOWN: move(6); break;
            // Larger than a block is expected to be, so the clamp in move lands on the first line,
            // and likewise on the last for END.
            case BoxKey::HOME: move(-30000); break;
            case BoxKey::END: move(30000); break;
            case BoxKey::ENTER: choose(); break;
            case BoxKey::ESCAPE: open = false; break;
            case BoxKey::CLICK: {
                const bool in_columns =
                    in.column >= BOX_TEXT_COLUMN && in.column <= BOX_TEXT_LAST_COLUMN;
                if (in_columns && in.row == BOX_CURRENT_ROW) {
                    choose();
                } else if (in_columns && in.row >= BOX_FIRST_ROW && in.row <= BOX_LAST_ROW) {
                    // A click on row 15 moves three lines on; a click on an empty row stops at the
                    // nearest end of the block.
                    move(in.row - BOX_CURRENT_ROW);
                } else {
                    open = false;
                }
                break;
            }
            case BoxKey::OTHER: view->refuse(); break;
        }
    }

    std::span<uint8_t> bytes = ctx.memory->program(slot);
    for (size_t pos : hidden) {
        // The command byte is tested again so that only a line still marked hidden is rewritten.
        if (pos + 1 < bytes.size() && bytes[pos + 1] == BOX_HIDDEN) bytes[pos + 1] = BOX_IF_CHOICE;
    }
    view->close();
    return label;
}

}  // namespace kw
