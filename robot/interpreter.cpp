// The turn of a robot and the flow-control, label, event and counter
// commands built so far.
#include "robot/interpreter.h"

#include <array>
#include <cstring>
#include <optional>
#include <span>
#include <string_view>

#include "game/engine.h"
#include "game/find_player.h"
#include "robot/command_call.h"
#include "robot/command_table.h"
#include "robot/commands_messages.h"
#include "robot/counters.h"
#include "robot/events.h"
#include "robot/message_box.h"
#include "robot/program_format.h"
#include "robot/robot_cells.h"
#include "world/things.h"
#include "world/context.h"
#include "world/robot_memory.h"
#include "world/world.h"
#include "world/world_ops.h"

namespace kw {
namespace {

enum Command : uint8_t {
    CMD_END = 0,
    CMD_DIE = 1,
    CMD_WAIT = 2,
    CMD_CYCLE = 3,
    CMD_SET = 10,
    CMD_INC = 11,
    CMD_DEC = 12,
    CMD_GOTO = 29,
    CMD_SEND = 30,
    CMD_BLANK = 47,
    CMD_LOCKSELF = 51,
    CMD_UNLOCKSELF = 52,
    CMD_ZAP = 54,
    CMD_RESTORE = 55,
    CMD_DIE_ITEM = 80,
    CMD_LABEL = 106,
    CMD_COMMENT = 107,
    CMD_ZAPPED = 108,
    CMD_REL_SELF = 140,
    CMD_REL_PLAYER = 141,
    CMD_REL_COUNTERS = 142,
    CMD_REL_SELF_FIRST = 193,
    CMD_REL_SELF_LAST = 194,
    CMD_REL_PLAYER_FIRST = 195,
    CMD_REL_PLAYER_LAST = 196,
    CMD_REL_COUNTERS_FIRST = 197,
    CMD_REL_COUNTERS_LAST = 198,
    CMD_LOOP_START = 251,
    CMD_LOOP = 252,
    CMD_ABORT_LOOP = 253,
};

// The coordinate frame REL commands set for the next command.
struct RelFrame {
    uint8_t first = 0;
    uint8_t middle = 0;
    uint8_t last = 0;
};

struct Turn {
    Turn(Context& c, World& w, int s, RobotRecord& r, int at_x, int at_y)
        : ctx(c), world(w), slot(s), robot(r), board_robot(s != GLOBAL_ROBOT), x(at_x), y(at_y) {}

    Context& ctx;
    World& world;
    int slot;
    RobotRecord& robot;
    bool board_robot;
    int x;
    int y;
    int command_count = 0;
    bool first_command = true;
    bool end_turn_after = false;
    bool board_changed = false;
    bool jumped = false;
    // Set by LOOP and ABORT LOOP: the position moved, and the normal advance
    // goes on from there.
    bool advance_from_here = false;
    bool rel_command = false;
    int last_label = -1;
    std::array<uint8_t, 4> blocked{};
    RelFrame rel;
    size_t start = 0;  // the position of the line running
    LineView line{std::span<const uint8_t>()};
    // The line's parameters, read once when the line is checked.
    std::array<RawParam, MAX_TEMPLATE_PARAMS> params{};
    int param_count = 0;

    // The program afresh: programs move inside robot memory when others grow.
    std::span<uint8_t> bytes() { return ctx.memory->program(slot); }
    RobotProgram program() { return RobotProgram(bytes()); }

    std::optional<RawParam> param(int k) const {
        if (k < 1 || k > param_count) return std::nullopt;
        return params[static_cast<size_t>(k - 1)];
    }
    std::string_view string_param(int k) const {
        const std::optional<RawParam> p = param(k);
        return (p && p->is_string) ? p->text : std::string_view();
    }
    int16_t value_param(int k) {
        if (k < 1 || k > param_count) return 0;
        const RawParam& p = params[static_cast<size_t>(k - 1)];
        const uint8_t kind = command_param_kind(line.command(), k);
        // An immediate needs no counter.
        if (!p.is_string) return static_cast<int16_t>(p.value);
        return kw::param_value(ctx, p, kind, slot, rel.middle);
    }
    ExpandedText expanded(int k) { return expand_text(ctx, string_param(k), slot, rel.middle); }
    // A jump: the label delivered to the robot itself, its lock ignored.
    void jump(std::string_view label) {
        if (send_label(ctx, slot, label, true) == LABEL_DELIVERED) jumped = true;
    }
};

using Handler = Outcome (*)(Turn&);

// --- the commands ---------------------------------------------------------

Outcome unbuilt(Turn&) {
    return Outcome::FINISH;
}

Outcome cmd_end(Turn& t) {
    if (t.first_command) t.robot.status = 1;
    return Outcome::STOP;
}

void die(Turn& t) {
    if (t.board_robot) remove_cell_thing(t.world, t.x, t.y);
    clear_robot(t.world, *t.ctx.memory, t.slot);
    // The global robot's slot stays in use whatever it does.
    if (t.slot == GLOBAL_ROBOT) t.robot.used = 1;
}

Outcome cmd_die(Turn& t) {
    die(t);
    return Outcome::LEAVE;
}

Outcome cmd_die_item(Turn& t) {
    die(t);
    if (t.board_robot) move_player_to(t.world, t.x, t.y);
    return Outcome::LEAVE;
}

Outcome cmd_wait(Turn& t) {
    const uint8_t n = static_cast<uint8_t>(t.value_param(1));
    if (t.robot.command_progress == n) return Outcome::FINISH;
    ++t.robot.command_progress;
    if (t.first_command) t.robot.status = 1;
    return Outcome::STAY;
}

Outcome cmd_cycle(Turn& t) {
    t.robot.cycle = static_cast<uint8_t>(t.value_param(1));
    return Outcome::END_TURN;
}

Outcome cmd_counter(Turn& t) {
    const ExpandedText name = t.expanded(1);
    const int16_t v = t.value_param(2);
    const uint8_t c = t.line.command();
    if (c == CMD_SET) set_counter(t.ctx, name.view(), v, t.slot);
    if (c == CMD_INC) inc_counter(t.ctx, name.view(), v, t.slot);
    if (c == CMD_DEC) dec_counter(t.ctx, name.view(), v, t.slot);
    t.last_label = -1;
    return Outcome::FINISH;
}

Outcome cmd_goto(Turn& t) {
    t.jump(t.expanded(1).view());
    return Outcome::FINISH;
}

Outcome cmd_send(Turn& t) {
    const ExpandedText robot = t.expanded(1);
    const ExpandedText label = t.expanded(2);
    send_to_robots(t.ctx, robot.view(), label.view(), false);
    return Outcome::FINISH;
}

Outcome cmd_lock(Turn& t) {
    t.robot.locked = t.line.command() == CMD_LOCKSELF ? 1 : 0;
    return Outcome::FINISH;
}

Outcome cmd_label(Turn& t) {
    // The loop guard: passing the same label twice without a counter changing
    // ends the turn there.
    if (static_cast<int>(t.start) == t.last_label) return Outcome::STAY;
    t.last_label = static_cast<int>(t.start);
    return Outcome::FINISH;
}

Outcome cmd_comment(Turn& t) {
    const std::string_view text = t.string_param(1);
    if (text.empty() || text[0] != '@') return Outcome::FINISH;
    const ExpandedText name = expand_text(t.ctx, text.substr(1), t.slot, t.rel.middle);
    const size_t n = std::min(name.size, COUNTER_NAME_CHARS);
    std::memset(t.robot.name, 0, sizeof t.robot.name);
    std::memcpy(t.robot.name, name.chars.data(), n);
    return Outcome::FINISH;
}

// The first (or last) line of kind `from` whose label is the name: its command
// byte becomes `to`.
bool relabel(Turn& t, std::string_view name, uint8_t from, uint8_t to, bool last) {
    std::span<uint8_t> bytes = t.bytes();
    const RobotProgram program(bytes);
    size_t found = 0;
    for (size_t pos = FIRST_LINE; !program.is_end(pos); pos = program.next_line(pos)) {
        const LineView line = program.line(pos);
        if (line.command() != from) continue;
        const std::optional<RawParam> p = line.param(1);
        if (!p || !p->is_string || !counter_name_equal(p->text, name)) continue;
        found = pos;
        if (!last) break;
    }
    if (found == 0 || found + 1 >= bytes.size()) return false;
    bytes[found + 1] = to;
    return true;
}

Outcome cmd_zap_restore(Turn& t) {
    const ExpandedText name = t.expanded(1);
    const uint8_t n = static_cast<uint8_t>(t.value_param(2));
    const bool zap = t.line.command() == CMD_ZAP;
    for (int i = 0; i < n; ++i) {
        const bool done = zap ? relabel(t, name.view(), CMD_LABEL, CMD_ZAPPED, false)
                              : relabel(t, name.view(), CMD_ZAPPED, CMD_LABEL, true);
        if (!done) break;
    }
    return Outcome::FINISH;
}

Outcome cmd_rel(Turn& t) {
    t.rel_command = true;
    const bool global = !t.board_robot;
    switch (t.line.command()) {
        case CMD_REL_SELF:
            if (!global) t.rel = {REL_SELF, REL_SELF, REL_SELF};
            break;
        case CMD_REL_PLAYER:
            t.rel = {REL_PLAYER, REL_PLAYER, REL_PLAYER};
            break;
        case CMD_REL_COUNTERS:
            t.rel = {REL_COUNTERS, REL_COUNTERS, REL_COUNTERS};
            break;
        case CMD_REL_SELF_FIRST:
            if (!global) t.rel.first = 5;
            break;
        case CMD_REL_PLAYER_FIRST:
            t.rel.first = 6;
            break;
        case CMD_REL_COUNTERS_FIRST:
            t.rel.first = 7;
            break;
        case CMD_REL_SELF_LAST:
            if (!global) t.rel.last = 5;
            break;
        case CMD_REL_PLAYER_LAST:
            t.rel.last = 6;
            break;
        case CMD_REL_COUNTERS_LAST:
            t.rel.last = 7;
            break;
        default:
            break;
    }
    return Outcome::FINISH;
}

Outcome cmd_loop_start(Turn& t) {
    t.robot.loop_count = 0;
    return Outcome::FINISH;
}

Outcome cmd_loop(Turn& t) {
    const int16_t n = t.value_param(1);
    const int16_t old = t.robot.loop_count;
    t.robot.loop_count = static_cast<int16_t>(static_cast<uint16_t>(old) + 1);
    if (old < n) {
        const RobotProgram program = t.program();
        size_t pos = t.start;
        size_t target = FIRST_LINE;
        while (std::optional<size_t> prev = program.previous_line(pos)) {
            pos = *prev;
            if (program.command(pos) == CMD_LOOP_START) {
                target = pos;
                break;
            }
        }
        t.robot.program_position = static_cast<uint16_t>(target);
        t.advance_from_here = true;
    }
    t.last_label = -1;
    return Outcome::FINISH;
}

Outcome cmd_abort_loop(Turn& t) {
    const RobotProgram program = t.program();
    for (size_t pos = program.next_line(t.start); !program.is_end(pos);
         pos = program.next_line(pos)) {
        if (program.command(pos) == CMD_LOOP) {
            t.robot.program_position = static_cast<uint16_t>(pos);
            t.advance_from_here = true;
            return Outcome::FINISH;
        }
    }
    return Outcome::STOP;
}

// A text or choice line opens the message box on its block; afterwards the
// program goes on after the block (or jumps to the chosen label), next turn.
Outcome cmd_message_box(Turn& t) {
    const std::string label = robot_message_box(t.ctx, t.slot, t.start, t.ctx.robot_box);
    const RobotProgram program = t.program();
    size_t pos = program.next_line(t.start);
    while (!program.is_end(pos) && is_box_block_line(program.command(pos))) {
        pos = program.next_line(pos);
    }
    if (program.is_end(pos)) return Outcome::STOP;
    t.robot.program_position = static_cast<uint16_t>(pos);
    if (!label.empty()) t.jump(label);
    return Outcome::STAY;
}

// Families kept in units of their own see the turn through CommandCall.
class TurnLine final : public CommandCall {
public:
    explicit TurnLine(Turn& turn) : t_(turn) {}
    Context& ctx() override { return t_.ctx; }
    uint8_t command() const override { return t_.line.command(); }
    int slot() const override { return t_.slot; }
    RobotRecord& robot() override { return t_.robot; }
    int x() const override { return t_.x; }
    int y() const override { return t_.y; }
    uint8_t rel_middle() const override { return t_.rel.middle; }
    std::array<uint8_t, 4> blocked() const override { return t_.blocked; }
    int16_t value(int k) override { return t_.value_param(k); }
    ExpandedText text(int k) override { return t_.expanded(k); }
    void jump(std::string_view label) override { t_.jump(label); }

private:
    Turn& t_;
};

template <Outcome (*F)(CommandCall&)>
Outcome via(Turn& t) {
    TurnLine line(t);
    return F(line);
}

struct Row {
    uint8_t command;
    Handler handler;
};
constexpr Row BUILT[] = {
    {CMD_END, cmd_end},
    {CMD_DIE, cmd_die},
    {CMD_WAIT, cmd_wait},
    {CMD_CYCLE, cmd_cycle},
    {CMD_SET, cmd_counter},
    {CMD_INC, cmd_counter},
    {CMD_DEC, cmd_counter},
    {CMD_GOTO, cmd_goto},
    {CMD_SEND, cmd_send},
    {CMD_BLANK, unbuilt},
    {CMD_LOCKSELF, cmd_lock},
    {CMD_UNLOCKSELF, cmd_lock},
    {CMD_ZAP, cmd_zap_restore},
    {CMD_RESTORE, cmd_zap_restore},
    {CMD_DIE_ITEM, cmd_die_item},
    {CMD_LABEL, cmd_label},
    {CMD_COMMENT, cmd_comment},
    {CMD_ZAPPED, unbuilt},
    {CMD_REL_SELF, cmd_rel},
    {CMD_REL_PLAYER, cmd_rel},
    {CMD_REL_COUNTERS, cmd_rel},
    {CMD_REL_SELF_FIRST, cmd_rel},
    {CMD_REL_SELF_LAST, cmd_rel},
    {CMD_REL_PLAYER_FIRST, cmd_rel},
    {CMD_REL_PLAYER_LAST, cmd_rel},
    {CMD_REL_COUNTERS_FIRST, cmd_rel},
    {CMD_REL_COUNTERS_LAST, cmd_rel},
    {BOX_TEXT, cmd_message_box},
    {BOX_CHOICE, cmd_message_box},
    {BOX_IF_CHOICE, cmd_message_box},
    {BOX_COLOR_TEXT, cmd_message_box},
    {BOX_CENTERED, cmd_message_box},
    {CMD_LOOP_START, cmd_loop_start},
    {CMD_LOOP, cmd_loop},
    {CMD_ABORT_LOOP, cmd_abort_loop},
    {102, via<message_command>},
    {139, via<message_command>},
    {153, via<message_command>},
    {154, via<message_command>},
    {155, via<message_command>},
    {254, via<message_command>},
    {255, via<message_command>},
    {111, via<message_command>},
    {145, via<message_command>},
    {112, via<message_command>},
    {113, via<message_command>},
    {231, via<message_command>},
    {114, via<message_command>},
    {202, via<message_command>},
    {110, via<message_command>},
    {156, via<message_command>},
    {225, via<message_command>},
    {229, via<message_command>},
    {230, via<message_command>},
    {164, via<message_command>},
    {165, via<message_command>},
    {159, via<message_command>},
    {160, via<message_command>},
    {161, via<message_command>},
    {162, via<message_command>},
    {163, via<message_command>},
};

struct HandlerTable {
    std::array<Handler, 256> handlers{};
    std::array<bool, 256> built{};
};

constexpr HandlerTable make_table() {
    HandlerTable t;
    for (auto& h : t.handlers) h = unbuilt;
    for (const Row& r : BUILT) {
        t.handlers[r.command] = r.handler;
        t.built[r.command] = true;
    }
    // Numbers without a template do nothing by their nature.
    return t;
}
constexpr HandlerTable HANDLERS = make_table();


// --- the turn -------------------------------------------------------------

void compute_blocked(Turn& t) {
    t.blocked = blocked_around(t.world, t.x, t.y);
}

void locate_player(Turn& t) {
    if (!player_in_place(t.world)) find_player(t.world, *t.ctx.memory);
}

bool find_self(Turn& t, int dir) {
    // Nearly always the robot is where it was.
    const Board& b = t.world.board;
    const int i = t.x + t.y * b.header.array_width;
    if (dir < 0 && t.x >= 0 && t.y >= 0 && i < LAYER_SIZE && b.level_param[static_cast<size_t>(i)] == t.slot) {
        const uint8_t id = b.level_id[static_cast<size_t>(i)];
        if (id == ROBOT || id == PUSHABLE_ROBOT) return true;
    }
    if (!find_robot_cell(t.world, t.slot, t.x, t.y, dir)) return false;
    // The counters that read the robot's position see where it is now.
    t.robot.xpos = static_cast<int16_t>(t.x);
    t.robot.ypos = static_cast<int16_t>(t.y);
    return true;
}

// Walking, before any command: the step, or "edge" / "thud" when it fails.
// Returns false when the robot is gone after the step.
bool walk(Turn& t) {
    const uint8_t d = t.robot.walk_dir;
    if (d < 1 || d > 4 || !t.board_robot) return true;
    const int dir = d - 1;
    const int result = move_robot(t.ctx, t.x, t.y, dir, t.robot.lavawalker != 0);
    constexpr int MOVED = 0;
    constexpr int OFF_BOARD = 3;
    if (result == OFF_BOARD) {
        if (send_label(t.ctx, t.slot, "edge", true) != LABEL_DELIVERED) {
            send_label(t.ctx, t.slot, "thud", true);
        }
    } else if (result != MOVED) {
        send_label(t.ctx, t.slot, "thud", true);
    }
    return find_self(t, result == MOVED ? dir : -1);
}

void end_turn(Turn& t) {
    t.robot.cycle_count = 0;
    t.robot.xpos = static_cast<int16_t>(t.x);
    t.robot.ypos = static_cast<int16_t>(t.y);
}

// A line the interpreter may run: inside the program, framed (both length
// bytes agree), with exactly the parameters its command's template has,
// filling the line. The line and its parameters are kept in the turn. This
// is the walk of LineView and read_param_at, written out once here because
// it runs before every command.
bool decode_line(Turn& t, std::span<const uint8_t> program, size_t pos) {
    if (pos + 1 >= program.size()) return false;
    const size_t l = program[pos];
    if (l == 0 || pos + l + 2 > program.size() || program[pos + l + 1] != l) return false;
    const uint8_t* line = program.data() + pos;
    t.line = LineView(program.subspan(pos, l + 2));
    const CommandInfo& info = command_info(line[1]);
    const size_t end = l + 1;  // the closing length byte
    size_t at = 2;
    int count = 0;
    while (at < end) {
        if (count == info.param_count) return false;
        RawParam& p = t.params[static_cast<size_t>(count++)];
        const uint8_t n = line[at];
        if (n == 0) {
            if (end - at < IMMEDIATE_SIZE) return false;
            p.is_string = false;
            p.value = static_cast<uint16_t>(line[at + 1] | (line[at + 2] << 8));
            p.text = {};
            p.size = IMMEDIATE_SIZE;
        } else {
            if (end - at < size_t{n} + 1) return false;
            const char* chars = reinterpret_cast<const char*>(line + at + 1);
            size_t len = 0;
            while (len < size_t{n} - 1 && chars[len] != '\0') ++len;
            p.is_string = true;
            p.value = 0;
            p.text = std::string_view(chars, len);
            p.size = size_t{n} + 1;
        }
        at += p.size;
    }
    t.param_count = count;
    return count == info.param_count;
}

void stop_program(Turn& t) {
    t.robot.program_position = 0;
}

void command_loop(Turn& t) {
    RobotRecord& r = t.robot;
    RobotProgram program = t.program();
    const EngineHooks* hooks = t.ctx.engine ? &t.ctx.engine->hooks : nullptr;
    for (;;) {
        t.jumped = false;
        t.advance_from_here = false;
        t.rel_command = false;
        t.start = r.program_position;
        if (program.is_end(t.start) || !decode_line(t, program.bytes(), t.start)) {
            stop_program(t);
            break;
        }
        const uint8_t command = t.line.command();
        if (hooks && hooks->robot_command) {
            hooks->robot_command(t.ctx, t.slot, static_cast<int>(t.start));
        }
        const Outcome outcome = HANDLERS.handlers[command](t);
        if (outcome == Outcome::LEAVE) return;
        // A robot whose cell no longer holds it has left the board.
        if (t.board_robot && (!r.used || !find_self(t, -1))) return;
        if (outcome == Outcome::STAY) break;
        if (outcome == Outcome::STOP) {
            stop_program(t);
            break;
        }
        if (outcome == Outcome::END_TURN) t.end_turn_after = true;
        if (!t.rel_command) t.rel = RelFrame{};
        t.first_command = false;
        r.command_progress = 0;
        // A label delivered to the running robot by any path counts as its
        // jump; LOOP and ABORT LOOP move the position and then advance.
        if (r.program_position == t.start) {
            t.jumped = false;
        } else if (!t.advance_from_here) {
            t.jumped = true;
        }
        // Taken afresh after every command: programs move inside robot
        // memory when others grow or shrink.
        program = t.program();
        if (!t.jumped) {
            const size_t next = program.next_line(r.program_position);
            if (program.is_end(next)) {
                stop_program(t);
                break;
            }
            r.program_position = static_cast<uint16_t>(next);
        }
        if (t.board_changed && t.board_robot) {
            compute_blocked(t);
            t.board_changed = false;
            locate_player(t);
        }
        if (!t.rel_command) ++t.command_count;
        if (t.command_count >= COMMANDS_PER_TURN || t.end_turn_after) break;
    }
    end_turn(t);
}

void common_part(Turn& t) {
    RobotRecord& r = t.robot;
    const RobotProgram program = t.program();
    if (program.is_end(r.program_position)) {
        r.status = 1;
        r.program_position = 0;
        end_turn(t);
        return;
    }
    if (t.board_robot) compute_blocked(t);
    locate_player(t);
    command_loop(t);
}

}  // namespace

bool command_built(uint8_t command) {
    return HANDLERS.built[command] || command_template(command).empty();
}

void run_robot(Context& ctx, int slot, int x, int y) {
    const bool second = slot < 0;
    const int s = second ? -slot : slot;
    if (s < 0 || s >= ROBOT_SLOTS || !ctx.memory) return;
    World& w = *ctx.world;
    RobotRecord& r = w.board.robots[static_cast<size_t>(s)];
    if (!r.used) return;
    Turn t(ctx, w, s, r, x, y);
    if (!second) {
        r.xpos = static_cast<int16_t>(x);
        r.ypos = static_cast<int16_t>(y);
        ++r.cycle_count;
        if (r.cycle_count < r.cycle) {
            r.status = 1;
            return;
        }
        r.cycle_count = 0;
        if (r.program_length < EMPTY_PROGRAM_SIZE + 1) return;
        if (!walk(t)) return;
        if (r.program_position == 0) {
            r.status = 1;
            end_turn(t);
            return;
        }
    } else {
        if (r.status != 2) return;
        r.xpos = static_cast<int16_t>(x);
        r.ypos = static_cast<int16_t>(y);
        r.cycle_count = 0;
        if (r.program_position == 0) {
            r.status = 1;
            end_turn(t);
            return;
        }
    }
    common_part(t);
}

}  // namespace kw
