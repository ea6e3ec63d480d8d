// The turn as the command families see it.
#include "robot/command_turn.h"

#include "robot/command_table.h"
#include "robot/events.h"

namespace kw {

std::optional<RawParam> CommandTurn::param(int k) const {
    if (k < 1 || static_cast<size_t>(k) > params.size()) return std::nullopt;
    return params[static_cast<size_t>(k - 1)];
}

std::string_view CommandTurn::string_param(int k) const {
    const std::optional<RawParam> p = param(k);
    return (p && p->is_string) ? p->text : std::string_view();
}

int16_t CommandTurn::value(int k) const {
    const std::optional<RawParam> p = param(k);
    if (!p) return 0;
    if (!p->is_string) {
        // A number is signed; every other kind is its 16-bit value, which
        // the caller narrows as it needs.
        return static_cast<int16_t>(p->value);
    }
    return kw::param_value(ctx, *p, command_param_kind(command, k), slot, rel_middle);
}

uint16_t CommandTurn::raw(int k) const {
    const std::optional<RawParam> p = param(k);
    return (p && !p->is_string) ? p->value : 0;
}

ExpandedText CommandTurn::expanded(int k) const {
    return expand_text(ctx, string_param(k), slot, rel_middle);
}

void CommandTurn::jump(std::string_view label) {
    if (send_label(ctx, slot, label, true) == LABEL_DELIVERED) jumped = true;
}

}  // namespace kw
