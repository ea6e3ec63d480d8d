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
#include "robot/command_table.h"
#include "robot/commands.h"
#include "robot/commands_messages.h"
#include "robot/commands_sound.h"
#include "robot/counters.h"
#include "robot/decoded_program.h"
#include "robot/events.h"
#include "robot/message_box.h"
#include "robot/program_format.h"
#include "robot/robot_cells.h"
#include "world/context.h"
#include "world/robot_memory.h"
#include "world/things.h"
#include "world/world.h"
#include "world/world_ops.h"

namespace kw {
namespace {

// Runs one robot for one turn. run_robot decides from the cycle count or the status whether the
// robot acts, builds a Turn, and hands it through common_part to command_loop. The loop reads the
// line at the program position, picks a handler from HANDLERS by the command byte, and lets the
// returned Outcome decide whether to advance, stay, stop the program or leave. Handlers share the
// Turn, which refers to the robot's record and keeps the current line with its parameters. They
// jump by moving the record's program position, which the loop compares with the line's start
// afterwards.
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
    // The part that counter reads and text expansion use. The commands for first or last alone
    // leave it as it was.
    uint8_t middle = 0;
    uint8_t last = 0;
};

// The state of one run_robot call. It holds references, so the context, world and record must
// outlive it. Members such as last_label, rel and command_count carry over from one command to the
// next, while line, params and decoded_line describe the current line.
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
    // Cleared once a command has finished and the loop goes on. END and WAIT test it, so that they
    // mark the robot idle just when nothing else ran before them in this turn.
    bool first_command = true;
    bool end_turn_after = false;
    // Raised when a command has altered the board. command_loop then computes blocked again,
    // locates the player and clears the flag.
    bool board_changed = false;
    bool jumped = false;
    // Set by LOOP and ABORT LOOP: the position moved, and the normal advance
    // goes on from there.
    bool advance_from_here = false;
    bool rel_command = false;
    // The position of the label line passed last in this turn, or -1 for none. Counter commands
    // and LOOP set it back to -1, which lets the same label be passed again.
    int last_label = -1;
    std::array<uint8_t, 4> blocked{};
    RelFrame rel;
    size_t start = 0;  // the position of the line running
    LineView line{std::span<const uint8_t>()};
    // The line's parameters, read once when the line is checked.
    std::array<RawParam, MAX_TEMPLATE_PARAMS> params{};
    int param_count = 0;
    // The line in the program's decoded form (nullptr when the position is
    // not one of the program's line starts); valid until the command ends.
    DecodedProgram* decoded = nullptr;
    DecodedLine* decoded_line = nullptr;

    // The program afresh: programs move inside robot memory when others grow.
    // bytes() is for writing (it counts as a change of the program).
    std::span<uint8_t> bytes() { return ctx.memory->program(slot); }
    RobotProgram program() { return RobotProgram(ctx.memory->program_view(slot)); }

    // Parameter k of the decoded line when it is a plain string.
    DecodedParam* plain_param(int k) {
        // Parameters count from 1 here but from 0 in the decoded form. Without a decoded line the
        // result is nullptr, and callers fall back to expanding the text.
        if (!decoded_line || k < 1 || k > decoded_line->param_count) return nullptr;
        DecodedParam& p = decoded->param(*decoded_line, k - 1);
        return p.plain ? &p : nullptr;
    }

    std::optional<RawParam> param(int k) const {
        if (k < 1 || k > param_count) return std::nullopt;
        return params[static_cast<size_t>(k - 1)];
    }
    std::string_view string_param(int k) const {
        const std::optional<RawParam> p = param(k);
        return (p && p->is_string) ? p->text : std::string_view();
    }
    int16_t value_param(int k) {
        // A parameter the line does not have reads as 0, so handlers need no check of their own.
        if (k < 1 || k > param_count) return 0;
        const RawParam& p = params[static_cast<size_t>(k - 1)];
        // An immediate needs no counter.
        if (!p.is_string) return static_cast<int16_t>(p.value);
        const uint8_t kind = command_param_kind(line.command(), k);
        // A string in a place that takes no counter gives 0 and is not looked up.
        if (!kind_accepts_counter(kind)) return 0;
        if (DecodedParam* d = plain_param(k))
            return counter_read(ctx, d->counter, slot, rel.middle);
        return kw::param_value(ctx, p, kind, slot, rel.middle);
    }
    ExpandedText expanded(int k) { return expand_text(ctx, string_param(k), slot, rel.middle); }
    // A jump: the label delivered to the robot itself, its lock ignored.
    void jump(std::string_view label) {
        // When the label is missing the position stays put, and the program simply goes on with
        // the next line.
        if (send_label(ctx, slot, label, true) == LABEL_DELIVERED) jumped = true;
    }
    // The same to the label a plain first parameter names, found once for
    // the line.
    void jump_to_plain_label() {
        DecodedLine& l = *decoded_line;
        if (!l.label_looked_up) {
            // Position 0 is kept as well, so a missing label is not searched for again. The stored
            // position holds while the program's labels are unchanged; ZAP and RESTORE write
            // through bytes(), which counts as a change.
            l.label_position = static_cast<uint16_t>(find_label(ctx, slot, string_param(1)));
            l.label_looked_up = true;
        }
        if (l.label_position == 0) return;
        // Goes round send_label and so round the lock test, as jump does by ignoring the lock.
        deliver_label(robot, l.label_position);
        jumped = true;
    }
};

using Handler = Outcome (*)(Turn&);

// --- the commands ---------------------------------------------------------

Outcome unbuilt(Turn&) {
    // FINISH moves on to the next line, so such a command uses up one of the turn's commands and
    // has no other effect.
    return Outcome::FINISH;
}

Outcome cmd_end(Turn& t) {
    // STOP sets the program position to 0. The status becomes idle here just when END is the first
    // command; otherwise the next first pass sets it.
    if (t.first_command) t.robot.status = 1;
    return Outcome::STOP;
}

// Takes the robot off the board and clears its record. Callers must return LEAVE, because
// command_loop would otherwise go on working with the cleared record.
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
    // t.x and t.y are the turn's own copies, so they still name the cell after the record is
    // cleared. die has to come first, to empty the cell before the player moves in.
    if (t.board_robot) move_player_to(t.world, t.x, t.y);
    return Outcome::LEAVE;
}

Outcome cmd_wait(Turn& t) {
    // The count is cut to 8 bits, so 256 acts as 0 and finishes at once. With WAIT 2 the progress
    // goes 0 to 1 and 1 to 2, each ending a turn, and the third turn finds it equal to 2 and goes
    // on.
    const uint8_t n = static_cast<uint8_t>(t.value_param(1));
    if (t.robot.command_progress == n) return Outcome::FINISH;
    ++t.robot.command_progress;
    // An idle robot can be woken for the second pass by a label, because deliver_label turns
    // status 1 into 2.
    if (t.first_command) t.robot.status = 1;
    return Outcome::STAY;
}

Outcome cmd_cycle(Turn& t) {
    // Cut to 8 bits, so 256 is stored as 0. END_TURN still advances past this line, and the new
    // cycle is first compared in the robot's next first pass. Cycles 0 and 1 both let the robot
    // act in every first pass.
    t.robot.cycle = static_cast<uint8_t>(t.value_param(1));
    return Outcome::END_TURN;
}

Outcome cmd_counter(Turn& t) {
    // A plain name is already tied to its counter in the decoded line, so this path needs neither
    // expansion nor a lookup by name. Both paths must keep the same effects, including the reset
    // of last_label.
    if (DecodedParam* d = t.plain_param(1); d && d->is_string) {
        const int16_t v = t.value_param(2);
        const uint8_t c = t.line.command();
        if (c == CMD_SET) counter_set(t.ctx, d->counter, v, t.slot);
        if (c == CMD_INC) counter_inc(t.ctx, d->counter, v, t.slot);
        if (c == CMD_DEC) counter_dec(t.ctx, d->counter, v, t.slot);
        // A counter was written, so a loop that goes round the same label may make progress; the
        // guard in cmd_label starts anew.
        t.last_label = -1;
        return Outcome::FINISH;
    }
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
    // Just a plain name can keep its position with the line. Other text may expand differently
    // each time and is searched for on each run.
    if (t.plain_param(1)) {
        t.jump_to_plain_label();
        return Outcome::FINISH;
    }
    t.jump(t.expanded(1).view());
    return Outcome::FINISH;
}

Outcome cmd_send(Turn& t) {
    const ExpandedText robot = t.expanded(1);
    const ExpandedText label = t.expanded(2);
    // The receivers' locks count here, even when the robot sends to itself, unlike a GOTO.
    send_to_robots(t.ctx, robot.view(), label.view(), false);
    return Outcome::FINISH;
}

Outcome cmd_lock(Turn& t) {
    // One handler serves both commands. The lock makes send_label refuse labels unless the sender
    // ignores locks, so the robot's own jumps still work.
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
    // A comment that starts with @ renames the robot; other comments do nothing. SEND by name
    // finds the robot under the new name from then on.
    if (text.empty() || text[0] != '@') return Outcome::FINISH;
    const ExpandedText name = expand_text(t.ctx, text.substr(1), t.slot, t.rel.middle);
    const size_t n = std::min(name.size, COUNTER_NAME_CHARS);
    // The whole field is zeroed before the copy, so no rest of a longer old name stays behind a
    // shorter new one.
    std::memset(t.robot.name, 0, sizeof t.robot.name);
    std::memcpy(t.robot.name, name.chars.data(), n);
    return Outcome::FINISH;
}

// The first (or last) line of kind `from` whose label is the name: its command
// byte becomes `to`.
bool relabel(Turn& t, std::string_view name, uint8_t from, uint8_t to, bool last) {
    // Taking the writable bytes counts as a change of the program even when no line matches in the
    // end.
    std::span<uint8_t> bytes = t.bytes();
    const RobotProgram program(bytes);
    size_t found = 0;
    for (size_t pos = FIRST_LINE; !program.is_end(pos); pos = program.next_line(pos)) {
        const LineView line = program.line(pos);
        if (line.command() != from) continue;
        const std::optional<RawParam> p = line.param(1);
        if (!p || !p->is_string || !counter_name_equal(p->text, name)) continue;
        found = pos;
        // For the last match the walk runs on to the end of the program, and each later match
        // replaces the one before.
        if (!last) break;
    }
    if (found == 0 || found + 1 >= bytes.size()) return false;
    // Just the command byte changes. Line lengths and positions stay the same, so the program
    // position of the running line remains right.
    bytes[found + 1] = to;
    return true;
}

Outcome cmd_zap_restore(Turn& t) {
    const ExpandedText name = t.expanded(1);
    const uint8_t n = static_cast<uint8_t>(t.value_param(2));
    const bool zap = t.line.command() == CMD_ZAP;
    // ZAP takes the first live label and RESTORE the last zapped one, so RESTORE undoes in
    // reverse. With the same label at 10, 40 and 70, ZAP 2 disables 10 and 40, and a jump goes to
    // 70; RESTORE 1 then brings back 40, and a jump goes there. The loop ends early when no line
    // is left to change.
    for (int i = 0; i < n; ++i) {
        const bool done = zap ? relabel(t, name.view(), CMD_LABEL, CMD_ZAPPED, false)
                              : relabel(t, name.view(), CMD_ZAPPED, CMD_LABEL, true);
        if (!done) break;
    }
    return Outcome::FINISH;
}

Outcome cmd_rel(Turn& t) {
    // Tells command_loop to keep the frame for the next line and not to count this command towards
    // the turn's limit.
    t.rel_command = true;
    const bool global = !t.board_robot;
    switch (t.line.command()) {
        case CMD_REL_SELF:
            // The global robot has no cell to measure from, so for it the self-relative commands
            // leave the frame unchanged.
            if (!global) t.rel = {REL_SELF, REL_SELF, REL_SELF};
            break;
        case CMD_REL_PLAYER: t.rel = {REL_PLAYER, REL_PLAYER, REL_PLAYER}; break;
        case CMD_REL_COUNTERS: t.rel = {REL_COUNTERS, REL_COUNTERS, REL_COUNTERS}; break;
        case CMD_REL_SELF_FIRST:
            // Sets one part and leaves the others, so a FIRST and a LAST command in a row combine
            // into one frame for the command after them.
            if (!global) t.rel.first = 5;
            break;
        case CMD_REL_PLAYER_FIRST: t.rel.first = 6; break;
        case CMD_REL_COUNTERS_FIRST: t.rel.first = 7; break;
        case CMD_REL_SELF_LAST:
            if (!global) t.rel.last = 5;
            break;
        case CMD_REL_PLAYER_LAST: t.rel.last = 6; break;
        case CMD_REL_COUNTERS_LAST: t.rel.last = 7; break;
        default: break;
    }
    return Outcome::FINISH;
}

Outcome cmd_loop_start(Turn& t) {
    // The robot has a single loop count, shared by all loops of its program, so an inner LOOP
    // START also resets the count of an outer one.
    t.robot.loop_count = 0;
    return Outcome::FINISH;
}

Outcome cmd_loop(Turn& t) {
    const int16_t n = t.value_param(1);
    const int16_t old = t.robot.loop_count;
    // Added as unsigned, so that 32767 goes on to -32768 without signed overflow.
    t.robot.loop_count = static_cast<int16_t>(static_cast<uint16_t>(old) + 1);
    // The old count is compared, so LOOP 3 jumps back at counts 0, 1 and 2 and goes on at 3: the
    // body runs four times in all. A count of 0 or less does not jump back from a fresh start.
    if (old < n) {
        const RobotProgram program = t.program();
        size_t pos = t.start;
        size_t target = FIRST_LINE;
        // Walks upwards from the LOOP line, so the nearest LOOP START above is taken. When there
        // is none, the target stays the first line.
        while (std::optional<size_t> prev = program.previous_line(pos)) {
            pos = *prev;
            if (program.command(pos) == CMD_LOOP_START) {
                target = pos;
                break;
            }
        }
        t.robot.program_position = static_cast<uint16_t>(target);
        // The loop advances from the target to the line after it. LOOP START is therefore not run
        // again, which would reset the count and make the loop endless.
        t.advance_from_here = true;
    }
    // Lets a label inside the loop body be passed again in the next round without tripping the
    // guard in cmd_label.
    t.last_label = -1;
    return Outcome::FINISH;
}

Outcome cmd_abort_loop(Turn& t) {
    const RobotProgram program = t.program();
    for (size_t pos = program.next_line(t.start); !program.is_end(pos);
         pos = program.next_line(pos)) {
        if (program.command(pos) == CMD_LOOP) {
            // Moves onto the next LOOP below, and the normal advance then steps over it, so its
            // count is neither compared nor raised.
            t.robot.program_position = static_cast<uint16_t>(pos);
            t.advance_from_here = true;
            return Outcome::FINISH;
        }
    }
    // Without a LOOP further down there is nowhere to go on, and the program stops.
    return Outcome::STOP;
}

// A text or choice line opens the message box on its block; afterwards the
// program goes on after the block (or jumps to the chosen label), next turn.
Outcome cmd_message_box(Turn& t) {
    const std::string label = robot_message_box(t.ctx, t.slot, t.start, t.ctx.robot_box);
    const RobotProgram program = t.program();
    // The walk starts again from this line because the box covers its whole block: the lines that
    // follow it and belong to the block must not open a box of their own.
    size_t pos = program.next_line(t.start);
    while (!program.is_end(pos) && is_box_block_line(program.command(pos))) {
        pos = program.next_line(pos);
    }
    if (program.is_end(pos)) return Outcome::STOP;
    // Set before the jump, so that a chosen label that does not exist leaves the robot just behind
    // the block.
    t.robot.program_position = static_cast<uint16_t>(pos);
    if (!label.empty()) t.jump(label);
    // STAY ends the turn without the loop's own advance, so the position set here is where the
    // next turn starts.
    return Outcome::STAY;
}

// A command of a family in its own unit sees the turn through CommandTurn.
template <FamilyHandler F>
Outcome family(Turn& t) {
    // The values are matched to CommandTurn's members by position, so this list must follow the
    // order in which they are declared. F is a template argument, which gives each family function
    // a plain function of its own that fits the Handler type.
    CommandTurn c{t.ctx,
                  t.world,
                  t.slot,
                  t.robot,
                  t.board_robot,
                  t.x,
                  t.y,
                  t.end_turn_after,
                  t.board_changed,
                  t.jumped,
                  t.blocked,
                  t.rel.first,
                  t.rel.middle,
                  t.rel.last,
                  t.start,
                  t.line.command(),
                  std::span<const RawParam>(t.params.data(), static_cast<size_t>(t.param_count))};
    return F(c);
}

struct Row {
    uint8_t command;
    Handler handler;
};
// Row order does not matter, because make_table files each row under its command number. A number
// left out gets the handler that does nothing and is not marked as built. BLANK and ZAPPED are
// listed with that same handler so that command_built answers true for them.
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
    {4, family<cmd_go>},
    {5, family<cmd_walk>},
    {6, family<cmd_become>},
    {7, family<cmd_char>},
    {8, family<cmd_color>},
    {9, family<cmd_gotoxy>},
    {20, family<cmd_if_any>},
    {21, family<cmd_if_any>},
    {22, family<cmd_if_dir>},
    {23, family<cmd_if_dir>},
    {24, family<cmd_if_at>},
    {25, family<cmd_if_self_at>},
    {26, family<cmd_if_player_dir>},
    {31, family<cmd_explode>},
    {32, family<cmd_put>},
    {53, family<cmd_send_cell>},
    {68, family<cmd_try>},
    {50, family<cmd_open>},
    {69, family<cmd_rotate>},
    {70, family<cmd_rotate>},
    {71, family<cmd_switch>},
    {72, family<cmd_shoot>},
    {73, family<cmd_laybomb>},
    {74, family<cmd_laybomb>},
    {75, family<cmd_projectile>},
    {76, family<cmd_projectile>},
    {77, family<cmd_projectile>},
    {78, family<cmd_lazerwall>},
    {79, family<cmd_put>},
    {81, family<cmd_send_cell>},
    {82, family<cmd_copyrobot>},
    {83, family<cmd_copyrobot>},
    {84, family<cmd_copyrobot>},
    {85, family<cmd_duplicate>},
    {86, family<cmd_duplicate>},
    {99, family<cmd_send_cell>},
    {100, family<cmd_put>},
    {101, family<cmd_move_string>},
    {124, family<cmd_become_kind>},
    {125, family<cmd_become_kind>},
    {133, family<cmd_become_kind>},
    {134, family<cmd_become_kind>},
    {203, family<cmd_push>},
    {227, family<cmd_if_aligned>},
    {232, family<cmd_move_string>},
    {102, family<message_command>},
    {139, family<message_command>},
    {153, family<message_command>},
    {154, family<message_command>},
    {155, family<message_command>},
    {254, family<message_command>},
    {255, family<message_command>},
    {111, family<message_command>},
    {145, family<message_command>},
    {112, family<message_command>},
    {113, family<message_command>},
    {231, family<message_command>},
    {114, family<message_command>},
    {202, family<message_command>},
    {110, family<message_command>},
    {156, family<message_command>},
    {225, family<message_command>},
    {229, family<message_command>},
    {230, family<message_command>},
    {164, family<message_command>},
    {165, family<message_command>},
    {159, family<message_command>},
    {160, family<message_command>},
    {161, family<message_command>},
    {162, family<message_command>},
    {163, family<message_command>},
    {38, family<sound_command>},
    {39, family<sound_command>},
    {40, family<sound_command>},
    {41, family<sound_command>},
    {42, family<sound_command>},
    {43, family<sound_command>},
    {44, family<sound_command>},
    {45, family<sound_command>},
    {46, family<sound_command>},
    {48, family<sound_command>},
    {49, family<sound_command>},
    {144, family<sound_command>},
    {157, family<sound_command>},
    {199, family<sound_command>},
    {200, family<sound_command>},
    {210, family<sound_command>},
    {224, family<sound_command>},
    {233, family<sound_command>},
    {123, family<look_command>},
    {204, family<look_command>},
    {205, family<look_command>},
    {206, family<look_command>},
    {211, family<look_command>},
    {212, family<look_command>},
    {213, family<look_command>},
    {214, family<look_command>},
    {215, family<look_command>},
    {216, family<look_command>},
    {222, family<look_command>},
};

// One entry for each value of a byte, so looking up a command needs no range check.
struct HandlerTable {
    std::array<Handler, 256> handlers{};
    std::array<bool, 256> built{};
};

constexpr HandlerTable make_table() {
    HandlerTable t;
    // Filled before the rows are applied, so no entry is a null pointer and command_loop can call
    // whatever it finds.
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
    // The full search runs just when the stored place no longer holds the player.
    if (!player_in_place(t.world)) find_player(t.world, *t.ctx.memory);
}

bool find_self(Turn& t, int dir) {
    // Nearly always the robot is where it was.
    const Board& b = t.world.board;
    const int i = t.x + t.y * b.header.array_width;
    // The quick test is for a robot not known to have moved. After a step dir is 0 or more, and x
    // and y still name the old cell, so the search has to run. The bounds are checked before the
    // layers are read.
    if (dir < 0 && t.x >= 0 && t.y >= 0 && i < LAYER_SIZE &&
        b.level_param[static_cast<size_t>(i)] == t.slot) {
        // The parameter alone proves nothing, since another kind of thing may carry the same
        // number. The cell must also hold a robot.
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
    // Directions are stored as 1 to 4, with 0 for standing still, and become 0 to 3 for
    // move_robot. The global robot has no cell and does not walk.
    if (d < 1 || d > 4 || !t.board_robot) return true;
    const int dir = d - 1;
    const int result = move_robot(t.ctx, t.x, t.y, dir, t.robot.lavawalker != 0);
    constexpr int MOVED = 0;
    constexpr int OFF_BOARD = 3;
    if (result == OFF_BOARD) {
        // A robot without an "edge" label gets "thud" at the edge of the board too. Both go past
        // its lock.
        if (send_label(t.ctx, t.slot, "edge", true) != LABEL_DELIVERED) {
            send_label(t.ctx, t.slot, "thud", true);
        }
    } else if (result != MOVED) {
        send_label(t.ctx, t.slot, "thud", true);
    }
    // The direction is a hint for the search just after a step that succeeded; otherwise the robot
    // is first looked for where it was.
    return find_self(t, result == MOVED ? dir : -1);
}

void end_turn(Turn& t) {
    // Also undoes what deliver_label did to the count during the turn. With cycle 4 a GOTO leaves
    // the count at 3, which would let the robot act again in the next pass; with 0 it waits its
    // full cycle.
    t.robot.cycle_count = 0;
    t.robot.xpos = static_cast<int16_t>(t.x);
    t.robot.ypos = static_cast<int16_t>(t.y);
}

// The line at pos when the interpreter may run it (decode_program_line's
// rules), with its parameters kept in the turn: from the program's decoded
// form when pos is one of its line starts, else from the bytes.
bool decode_line(Turn& t, std::span<const uint8_t> program, size_t pos, bool current) {
    const RobotRecord& r = t.robot;
    // The slot's decoded form stays the same object for the whole turn.
    if (!current) {
        t.decoded = &current_decoded_program(*t.ctx.memory, t.slot, r.program_offset,
                                             r.program_length, program, t.decoded);
    }
    t.decoded_line = t.decoded->line_at(pos);
    // The position is not a line start of the decoded form, so the line is checked and read from
    // the bytes at that position.
    if (!t.decoded_line) {
        if (!decode_program_line(program, pos, t.params.data(), t.param_count)) return false;
        t.line = LineView(program.subspan(pos, size_t{program[pos]} + 2));
        return true;
    }
    const DecodedLine& d = *t.decoded_line;
    // Such a line stops the program in command_loop, as an end marker does.
    if (!d.runnable) return false;
    t.line = LineView(program.subspan(pos, size_t{d.length} + 2));
    t.param_count = d.param_count;
    for (int k = 0; k < d.param_count; ++k) {
        const DecodedParam& dp = t.decoded->param(d, k);
        RawParam& p = t.params[static_cast<size_t>(k)];
        p.is_string = dp.is_string;
        p.value = dp.value;
        p.size = dp.size;
        // The text is a view into the program's bytes, made anew from its offset for each command
        // because the program can move in memory.
        p.text = dp.is_string
                     ? std::string_view(reinterpret_cast<const char*>(program.data()) + dp.text_at,
                                        dp.text_size)
                     : std::string_view();
    }
    return true;
}

// The line after the one at pos, or 0 at the end of the program. While the
// decoded form still describes the program, the walk it made answers;
// otherwise the bytes, taken afresh.
size_t next_line(Turn& t, size_t pos) {
    const RobotRecord& r = t.robot;
    // The command just run may have changed the program, so the decoded form is tested again
    // before it is used.
    if (t.decoded &&
        t.decoded->current(*t.ctx.memory, t.slot, r.program_offset, r.program_length)) {
        if (const DecodedLine* l = t.decoded->line_at(pos)) {
            // A line takes two bytes more than its length: one of length 5 at position 10 is
            // followed by the line at 17.
            const size_t next = pos + size_t{l->length} + 2;
            return t.decoded->line_at(next) ? next : 0;
        }
    }
    const RobotProgram program = t.program();
    const size_t next = program.next_line(pos);
    return program.is_end(next) ? 0 : next;
}

void stop_program(Turn& t) {
    // Position 0 means not running. The robot stays on the board and goes on walking, and a label
    // can start it again.
    t.robot.program_position = 0;
}

void command_loop(Turn& t) {
    RobotRecord& r = t.robot;
    RobotProgram program = t.program();
    const EngineHooks* hooks = t.ctx.engine ? &t.ctx.engine->hooks : nullptr;
    const MemoryHalf half = RobotMemory::half_of(ItemKind::ROBOT, t.slot);
    for (;;) {
        t.jumped = false;
        t.advance_from_here = false;
        t.rel_command = false;
        t.decoded_line = nullptr;
        t.start = r.program_position;
        // Taken afresh before a command when the program may have moved
        // inside robot memory (others grew or shrank: its record tells) or
        // the page frame was mapped anew.
        const bool current = t.decoded && t.decoded->current(*t.ctx.memory, t.slot,
                                                             r.program_offset, r.program_length);
        // current stays false until a decoded form has been taken, so the first command of a turn
        // also reads the program afresh.
        if (!current || !t.ctx.memory->still_shows(half)) program = t.program();
        if (program.is_end(t.start) || !decode_line(t, program.bytes(), t.start, current)) {
            stop_program(t);
            break;
        }
        const uint8_t command = t.line.command();
        // Called after the line has been accepted and before its handler runs, so the position it
        // gets is still that of this line.
        if (hooks && hooks->robot_command) {
            hooks->robot_command(t.ctx, t.slot, static_cast<int>(t.start));
        }
        const Outcome outcome = HANDLERS.handlers[command](t);
        t.decoded_line = nullptr;
        // Returns without end_turn, which would write into a record the command has cleared.
        if (outcome == Outcome::LEAVE) return;
        // A robot whose cell no longer holds it has left the board.
        if (t.board_robot && (!r.used || !find_self(t, -1))) return;
        // Leaves before command_progress is reset and the position advanced, so WAIT finds its
        // progress and its own line again next turn.
        if (outcome == Outcome::STAY) break;
        if (outcome == Outcome::STOP) {
            stop_program(t);
            break;
        }
        if (outcome == Outcome::END_TURN) t.end_turn_after = true;
        // The frame lasts through a run of REL commands and for the one command after them, then
        // it is cleared.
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
        if (!t.jumped) {
            // Steps on from the record's position rather than from start, because LOOP and ABORT
            // LOOP have moved it.
            const size_t next = next_line(t, r.program_position);
            if (next == 0) {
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
        // The position has already advanced, so the next turn begins with the line after the last
        // one run. COMMANDS_PER_TURN also bounds programs that jump in circles without meeting the
        // label guard.
        if (t.command_count >= COMMANDS_PER_TURN || t.end_turn_after) break;
    }
    end_turn(t);
}

void common_part(Turn& t) {
    RobotRecord& r = t.robot;
    const RobotProgram program = t.program();
    // The position may have been left at the end marker. The robot then goes idle, and no command
    // runs.
    if (program.is_end(r.program_position)) {
        r.status = 1;
        r.program_position = 0;
        end_turn(t);
        return;
    }
    // Worked out once before the first command; after that the loop refreshes both when a command
    // reports a changed board.
    if (t.board_robot) compute_blocked(t);
    locate_player(t);
    command_loop(t);
}

}  // namespace

bool command_built(uint8_t command) {
    // A number with an empty template has nothing to build and counts as built.
    return HANDLERS.built[command] || command_template(command).empty();
}

void run_robot(Context& ctx, int slot, int x, int y) {
    // The sign carries the pass: 5 is the first pass of robot 5 and -5 its second. Slot 0 can just
    // be a first pass.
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
        // With cycle 3 the count reaches 1 and 2 in two passes that leave the robot idle, and the
        // third pass runs it. Being idle here is what lets a label wake it for the second pass.
        if (r.cycle_count < r.cycle) {
            r.status = 1;
            return;
        }
        r.cycle_count = 0;
        if (r.program_length < EMPTY_PROGRAM_SIZE + 1) return;
        // Walking comes before the test of the position, so a robot whose program has stopped
        // still walks. An "edge" or "thud" label delivered by the step can start the program again
        // in this same turn.
        if (!walk(t)) return;
        if (r.program_position == 0) {
            r.status = 1;
            end_turn(t);
            return;
        }
    } else {
        // Just a robot woken by a label since it went idle runs here. This pass neither counts the
        // cycle nor walks, so waking does not give the robot an extra step.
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
