// The player's own moves: a step in a direction (walking, leaving over an
// edge, entering through an entrance, being carried by a transport, pushing,
// and the touch of whatever stands in the way), and what the cell under him
// does to him once per cycle. The cycle, the wind and robot commands that
// move the player all come through player_move.
//
// Counters change through the counter rules (game/inventory.h), messages go
// to the message row (show_message) and sounds are the numbered effects of
// the play_sfx hook. The two touches that need the user, the questions of a
// chest and the reading of a scroll or sign, go through the PlayerPrompts of
// the Engine; without one every question is answered No and nothing is read.
#pragma once

#include <cstdint>
#include <string_view>

namespace kw {

struct Context;

// What a touch asks of the user. The program fills it with the toolkit's
// yes/no question and the scroll reader; tests and headless runs record.
class PlayerPrompts {
public:
    virtual ~PlayerPrompts() = default;
    // A yes/no question: true for Yes.
    virtual bool ask_yes_no(Context& ctx, std::string_view question) = 0;
    // Shows the text of the scroll record in slot (a used slot of the board);
    // sign says the text is shown as a sign.
    virtual void read_scroll(Context& ctx, int slot, bool sign) = 0;
};

// The result of a touch.
enum TouchResult : uint8_t {
    TOUCH_STAYS = 0,    // the player does not step in
    TOUCH_STEP_IN = 1,  // the player may step into the cell
    TOUCH_CARRIED = 2,  // a transport took the player beyond the cell
};

// The player steps in dir: 0 he moved (or left over an edge), 1 he did not
// (or a transport carried him).
int player_move(Context& ctx, int dir);

// The touch action of the thing at (x, y), which the player walks into in
// dir.
TouchResult touch_thing(Context& ctx, int x, int y, int dir);

// The potion and ring effects 0..15 (others do nothing); true when the
// player may still step into the cell he took it from (poison on a board that
// restarts after a hurt removes the cell's thing and keeps him out).
bool potion_effect(Context& ctx, int x, int y, int effect);

// The currents, ice, lava and fire under the player; once per cycle.
void under_player_effects(Context& ctx);

// Adds a key of colour c (& 15) to the first empty slot; false when none is.
bool take_key(Context& ctx, uint8_t color);
// Removes the first slot holding colour c (& 15); false when none does.
bool use_key(Context& ctx, uint8_t color);

}  // namespace kw
