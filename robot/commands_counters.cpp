// Counter arithmetic beyond SET, INC and DEC: the random forms, DOUBLE and
// HALF, MULTIPLY, DIVIDE and MODULO, and the comparison of a counter with a
// value. Each change lets the label loop guard pass the same label again.
#include <algorithm>

#include "robot/commands.h"
#include "robot/counters.h"
#include "screen/random.h"
#include "world/context.h"
#include "world/counter_table.h"
#include "world/world.h"

namespace kw {
namespace {

constexpr uint8_t CMD_SET = 10;
constexpr uint8_t CMD_INC = 11;
constexpr uint8_t CMD_INC_RANDOM = 95;
constexpr uint8_t CMD_DEC_RANDOM = 96;
constexpr uint8_t CMD_DOUBLE = 27;
constexpr uint8_t CMD_MULTIPLY = 217;
constexpr uint8_t CMD_DIVIDE = 218;

enum Equality : uint16_t { EQ = 0, LESS = 1, GREATER = 2, AT_LEAST = 3, AT_MOST = 4, NOT_EQ = 5 };

bool is_score(std::string_view name) {
    return counter_name_equal(cut_counter_name(name), "SCORE");
}

uint16_t random16(Context& ctx) {
    return ctx.random ? ctx.random->random() : 0;
}

// Writes v through the counter command the number stands for.
void apply(CommandTurn& t, uint8_t command, std::string_view name, int16_t v) {
    if (command == CMD_SET) {
        set_counter(t.ctx, name, v, t.slot);
    } else if (command == CMD_INC) {
        inc_counter(t.ctx, name, v, t.slot);
    } else {
        dec_counter(t.ctx, name, v, t.slot);
    }
}

}  // namespace

int16_t random_between(Context& ctx, int16_t a, int16_t b) {
    if (a == b) return a;
    const int lo = std::min(a, b);
    const int hi = std::max(a, b);
    // The range's size as a 16-bit number: the whole range wraps to 0 and
    // then takes every value.
    const uint16_t size = static_cast<uint16_t>(hi - lo + 1);
    const uint16_t r = random16(ctx);
    const int offset = size == 0 ? r : r % size;
    return static_cast<int16_t>(static_cast<uint16_t>(lo + offset));
}

// 95, 96, 97: INC / DEC / SET name BY/TO RANDOM a THROUGH b.
Outcome cmd_counter_random(CommandTurn& t) {
    const ExpandedText name = t.expanded(1);
    const int16_t a = t.value(2);
    const int16_t b = t.value(3);
    const int16_t v = random_between(t.ctx, a, b);
    const uint8_t as = t.command == CMD_INC_RANDOM   ? CMD_INC
                       : t.command == CMD_DEC_RANDOM ? uint8_t{12}
                                                     : CMD_SET;
    apply(t, as, name.view(), v);
    t.reset_loop_guard();
    return Outcome::FINISH;
}

// 27 DOUBLE, 28 HALF: the score shifts as its 32 bits, every other counter
// as a signed 16-bit value.
Outcome cmd_double_half(CommandTurn& t) {
    const ExpandedText name = t.expanded(1);
    const bool twice = t.command == CMD_DOUBLE;
    if (is_score(name.view())) {
        uint32_t& score = t.world.game.score;
        score = twice ? score << 1 : score >> 1;
    } else {
        const int16_t v = get_counter(t.ctx, name.view(), t.slot, t.rel_middle);
        const int16_t r = twice ? static_cast<int16_t>(static_cast<uint16_t>(v) << 1)
                                : static_cast<int16_t>(v >> 1);
        set_counter(t.ctx, name.view(), r, t.slot);
    }
    t.reset_loop_guard();
    return Outcome::FINISH;
}

int16_t arithmetic(uint8_t command, int16_t v, int16_t n) {
    if (n == 0) return 0;
    const int a = v;
    const int b = n;
    // In int the quotient of -32768 by -1 is 32768, which wraps back.
    if (command == CMD_MULTIPLY) return static_cast<int16_t>(static_cast<uint16_t>(a * b));
    if (command == CMD_DIVIDE) return static_cast<int16_t>(static_cast<uint16_t>(a / b));
    return static_cast<int16_t>(a % b);
}

// 217 MULTIPLY, 218 DIVIDE, 219 MODULO name BY n.
Outcome cmd_arithmetic(CommandTurn& t) {
    const ExpandedText name = t.expanded(1);
    const int16_t n = t.value(2);
    const int16_t v = get_counter(t.ctx, name.view(), t.slot, t.rel_middle);
    set_counter(t.ctx, name.view(), arithmetic(t.command, v, n), t.slot);
    t.reset_loop_guard();
    return Outcome::FINISH;
}

bool compare(uint16_t equality, int16_t a, int16_t b) {
    switch (equality) {
        case EQ: return a == b;
        case LESS: return a < b;
        case GREATER: return a > b;
        case AT_LEAST: return a >= b;
        case AT_MOST: return a <= b;
        case NOT_EQ: return a != b;
        default: return false;
    }
}

// 16 IF a equality b label: a counter name on the left gives its value.
Outcome cmd_if_compare(CommandTurn& t) {
    const std::optional<RawParam> first = t.param(1);
    int16_t a = 0;
    if (first && first->is_string) {
        const ExpandedText name = t.expanded(1);
        a = get_counter(t.ctx, name.view(), t.slot, t.rel_middle);
    } else if (first) {
        a = static_cast<int16_t>(first->value);
    }
    const int16_t b = t.value(3);
    if (compare(t.raw(2), a, b)) t.jump(t.expanded(4).view());
    return Outcome::FINISH;
}

}  // namespace kw
