/*
 * Lets the user choose the parameter byte of a thing. The thing's catalogue entry decides whether
 * no question, a character, a board or a form is needed, and for the last the id selects the
 * dialog. Things with a record of their own, such as robots and sensors, use the parameter as a
 * slot: the record is edited and the slot returned. The others have several settings packed into
 * the byte, which are unpacked into form fields and packed again on OK. A negative result tells
 * the caller that nothing was chosen.
 */
#include "editor/thing_params.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <span>
#include <string_view>

#include "editor/editor_hooks.h"
#include "screen/thing_catalogue.h"
#include "ui/dialog.h"
#include "ui/key_input.h"
#include "ui/selectors.h"
#include "ui/text_entry.h"
#include "ui/toolkit.h"
#include "ui/windows.h"
#include "world/context.h"
#include "world/things.h"
#include "world/world.h"

namespace kw {

constexpr FrameColors PROMPT_FRAME{0x4C, 0x40, 0x46};
constexpr uint16_t ROBOT_EDITOR_HELP = 87;

// Edits the name in the record itself and returns the key that ended the entry. Esc does not bring
// the old name back, so a caller that needs it must keep a copy.
int robot_name_prompt(Toolkit& tk, RobotRecord& robot) {
    {
        // The inner block ends the pointer's hiding once the window is drawn, before the text
        // entry waits for keys.
        PointerHidden hidden(tk);
        save_screen(tk);
        draw_window(tk, 16, 12, 50, 14, PROMPT_FRAME, true, true);
        tk.screen.draw_text("Name for robot:", 18, 13, 0x4E, tk.page(), false);
    }
    EntryField field;
    field.buffer = std::span<char>(robot.name, NAME_FIELD);
    // One less than the buffer, which leaves room for the terminator.
    field.max_length = NAME_FIELD - 1;
    // The label takes 15 columns from 18, so the entry starts at 34 after one blank.
    field.x = 34;
    field.y = 13;
    field.color = 0x0F;
    field.mode = ENTRY_ENTER_ESC;
    const int key = text_entry(tk, field);
    restore_screen(tk);
    return key;
}

namespace {

// Asks for name, character and program in that order, each step writing to the robot at once.
// Leaving at a later step therefore keeps what the earlier ones stored.
int edit_robot_param(Toolkit& tk, Context& ctx, EditorHooks& hooks, int slot) {
    RobotRecord& robot = ctx.world->board.robots[static_cast<size_t>(slot)];
    const int key = robot_name_prompt(tk, robot);
    // What was typed before Esc stays in the name.
    if (key == KEY_ESC) return -1;
    int ch = choose_char(tk, robot.robot_char);
    if (ch < 0) return slot == 0 ? -1 : slot;
    robot.robot_char = static_cast<uint8_t>(ch);
    push_help_context(tk, ROBOT_EDITOR_HELP);
    hooks.edit_robot(slot);
    pop_help_context(tk);
    return slot;
}

// ---- the forms ----

// The one dialog record every form fills: OK and Cancel, then up to four
// fields, each editing a small variable of the form.
class ParamForm {
public:
    // Cancel's code is -1, so run() can take 0 alone as acceptance. The remaining slots hold empty
    // texts until a field replaces them.
    ParamForm() {
        elements_[0] = {DE_BUTTON, 15, 15, "OK", 0, 0, {}};
        elements_[1] = {DE_BUTTON, 37, 15, "Cancel", -1, 0, {}};
        for (int i = 2; i < 6; ++i)
            elements_[static_cast<size_t>(i)] = {DE_TEXT, 0, 0, "", 0, 0, {}};
    }

    // A number min..max starting at value (clamped); five: shown times 5.
    int16_t& number(std::string_view label, uint8_t x, uint8_t y, int min, int max, int value,
                    bool five = false) {
        // Storage goes by the field's position: the third field is added with count_ at 4 and uses
        // entry 2. The returned reference and the element both lead into this object, so it must
        // stay in place while they are used.
        int16_t& v = numbers_[static_cast<size_t>(count_ - 2)];
        v = static_cast<int16_t>(std::clamp(value, min, max));
        // With DE_NUMBER5 only the display is multiplied: the variable holds 3 while 15 is shown,
        // and the limits are in the small units too.
        add({five ? DE_NUMBER5 : DE_NUMBER, x, y, label, static_cast<int16_t>(min),
             static_cast<int16_t>(max), &v});
        return v;
    }
    // One choice of count, starting at value (clamped).
    uint8_t& radio(std::string_view items, int count, int width, uint8_t x, uint8_t y, int value) {
        uint8_t& v = bytes_[static_cast<size_t>(count_ - 2)][0];
        // A value beyond the list selects the last choice: 200 in a list of four becomes 3.
        v = static_cast<uint8_t>(std::clamp(value, 0, count - 1));
        add({DE_RADIO, x, y, items, static_cast<int16_t>(count), static_cast<int16_t>(width), &v});
        return v;
    }
    // The order of the labels is the stored encoding, north 0 to west 3, so it must not be
    // rearranged.
    uint8_t& direction(uint8_t x, uint8_t y, int value) {
        return radio("North\nSouth\nEast\nWest", 4, 5, x, y, value);
    }
    // count check boxes, one a byte.
    std::span<uint8_t> checks(std::string_view items, int count, int width, uint8_t x, uint8_t y,
                              std::initializer_list<bool> set) {
        // One row holds four bytes, so a check list can have at most four boxes, and set must not
        // have more entries than count.
        std::span<uint8_t> v(bytes_[static_cast<size_t>(count_ - 2)].data(),
                             static_cast<size_t>(count));
        size_t i = 0;
        for (bool b : set) v[i++] = b ? 1 : 0;
        add({DE_CHECKS, x, y, items, static_cast<int16_t>(count), static_cast<int16_t>(width), v});
        return v;
    }
    // Does not check for room: two buttons and four fields fill the six slots.
    void add(const DialogElement& e) { elements_[static_cast<size_t>(count_++)] = e; }
    // The text is edited in place, and the buffer must hold NAME_FIELD bytes.
    void add_input(std::string_view label, uint8_t x, uint8_t y, std::span<char> text) {
        add({DE_INPUT, x, y, label, NAME_FIELD - 1, 0, text});
    }
    void add_char(std::string_view label, uint8_t x, uint8_t y, uint8_t* ch) {
        add({DE_CHAR, x, y, label, 1, 0, ch});
    }

    // True for OK.
    bool run(Toolkit& tk, Context& ctx) {
        DialogRecord record;
        record.x1 = 10;
        record.y1 = 5;
        record.x2 = 69;
        record.y2 = 22;
        record.title = "Choose settings";
        record.elements = std::span<DialogElement>(elements_.data(), static_cast<size_t>(count_));
        record.focus = 2;
        // Cancel and Esc both give false, but the fields' variables may have changed by then, so
        // callers read them only after true.
        return run_dialog(tk, record, false, 2, &ctx) == 0;
    }

private:
    std::array<DialogElement, 6> elements_{};
    int count_ = 2;
    // One entry per field position, whatever the field's kind, so some stay unused when a form
    // mixes numbers with radio lists.
    std::array<int16_t, 4> numbers_{};
    std::array<std::array<uint8_t, 4>, 4> bytes_{};
};

// Entries must have equal length, as the list is given a step of 9: eight padded characters and
// the zero. The position of an entry is the content number in the low four bits of a chest's
// parameter.
constexpr char CHEST_CONTENTS[] =
    "Empty   \0Key     \0Coins   \0Lives   \0Ammo    \0Gems    \0Health  \0Potion  \0Ring    \0"
    "Lo Bombs\0Hi Bombs\0";
// Sixteen entries of 12 characters and a zero, matching the step of 13. The position is the effect
// number stored for rings, potions and chests.
constexpr char EFFECTS[] =
    "No Effect   \0Invinco     \0Blast       \0Health x10  \0Health x50  \0Poison      \0"
    "Blind       \0Kill Enemies\0Lava Walker \0Detonate    \0Banish      \0Summon      \0"
    "Avalanche   \0Freeze Time \0Wind        \0Slow Time   \0";

// Returns the effect's number, or a negative value when the list is cancelled. A start value
// outside the list is clamped, so 200 opens on entry 15.
int choose_effect(Toolkit& tk, int current) {
    return choose_from_list(tk, std::span<const char>(EFFECTS, sizeof EFFECTS), 13, "Choose effect",
                            std::clamp(current, 0, 15), 16, 31);
}

// A chest keeps its content in the low four bits and an amount, colour or effect in the high four:
// 35 is content 3, lives, with a value of 2, and is packed again as 3 + 2 * 16. Content numbers
// above 10 open the list on its last entry.
int edit_chest(Toolkit& tk, Context& ctx, int p) {
    int content = choose_from_list(tk, std::span<const char>(CHEST_CONTENTS, sizeof CHEST_CONTENTS),
                                   9, "Choose chest contents", std::min(p & 15, 10), 11, 31);
    if (content < 0) return -1;
    // The old high bits are the start value of the next question even when another content was
    // picked.
    int v = p >> 4;
    switch (content) {
        case 0: v = 0; break;
        case 1: {
            int c = choose_color(tk, v, false);
            if (c < 0) return -1;
            // Only the low four bits of the colour fit beside the content: 28 becomes 12.
            v = c > 0 ? c & 15 : 0;
            break;
        }
        case 7:
        case 8:
            v = choose_effect(tk, v);
            if (v < 0) return -1;
            break;
        case 3: {
            ParamForm f;
            int16_t& n = f.number("Number of lives: ", 5, 6, 0, 15, v);
            if (!f.run(tk, ctx)) return -1;
            v = n;
            break;
        }
        // Coins, ammo, gems, health and bombs are counted in fives: a stored 3 appears as 15.
        // Lives have their own case because they are counted singly.
        default: {
            ParamForm f;
            int16_t& n = f.number("Amount (multiple of five): ", 5, 6, 0, 15, v, true);
            if (!f.run(tk, ctx)) return -1;
            v = n;
            break;
        }
    }
    return content + v * 16;
}

constexpr std::string_view BOMB_KINDS = "Low strength bomb\nHigh strength bomb";

// The forms of the things with a parameter layout; -1 for Cancel, -2 for a
// thing without a form (its parameter stays).
int edit_form(Toolkit& tk, Context& ctx, uint8_t id, int p) {
    // The cases bind references to the form's storage and read them after run(); plain copies
    // would still hold the start values. Bits that a case does not read are zero in its result.
    ParamForm f;
    // Takes count bits starting at bit low: for 181, bits(5, 3) is 5 and bits(3, 2) is 2.
    auto bits = [p](int low, int count) { return (p >> low) & ((1 << count) - 1); };
    auto bit = [p](int b) { return ((p >> b) & 1) != 0; };
    switch (id) {
        case HEALTH:
        case AMMO: {
            int16_t& n = f.number("Amount: ", 15, 6, 0, 255, p);
            return f.run(tk, ctx) ? n : -1;
        }
        case BOMB: {
            uint8_t& r = f.radio(BOMB_KINDS, 2, 18, 15, 6, p);
            return f.run(tk, ctx) ? r : -1;
        }
        case LIT_BOMB: {
            // Bit 7 is the strength and the low bits count up while the fuse shown counts down:
            // 130 is a high strength bomb with 7 - 2 = 5 left, and 128 + 7 - 5 gives 130 again.
            uint8_t& r = f.radio(BOMB_KINDS, 2, 18, 15, 6, bit(7));
            int16_t& fuse = f.number("Fuse length: ", 15, 9, 1, 7, 7 - bits(0, 6));
            return f.run(tk, ctx) ? r * 128 + 7 - fuse : -1;
        }
        case EXPLOSION: {
            // Stages are stored from 0 but shown from 1: 50 is size 3 at stage 3, packed as 3 * 16
            // + 2.
            int16_t& stage = f.number("Explosion stage: ", 15, 6, 1, 4, bits(0, 4) + 1);
            int16_t& size = f.number("Explosion size:  ", 15, 8, 0, 15, bits(4, 4));
            return f.run(tk, ctx) ? size * 16 + stage - 1 : -1;
        }
        case DOOR: {
            // Bit 0 is the orientation, bits 1 and 2 the opening and bit 3 the lock: 13 is a
            // vertical, locked door that opens S/W, 1 + 2 * 2 + 8.
            uint8_t& o = f.radio("Horizontal\nVertical", 2, 18, 15, 3, bits(0, 1));
            uint8_t& opens =
                f.radio("Opens N/W\nOpens N/E\nOpens S/W\nOpens S/E", 4, 9, 15, 6, bits(1, 2));
            auto locked = f.checks("Locked door", 1, 11, 15, 11, {bit(3)});
            return f.run(tk, ctx) ? o + opens * 2 + locked[0] * 8 : -1;
        }
        case GATE: {
            auto locked = f.checks("Locked gate", 1, 11, 15, 7, {p != 0});
            return f.run(tk, ctx) ? locked[0] : -1;
        }
        case TRANSPORT: {
            uint8_t& d = f.radio("North\nSouth\nEast\nWest\nAll", 5, 5, 15, 6, p);
            return f.run(tk, ctx) ? d : -1;
        }
        case POUCH: {
            // Gems are in the low four bits and coins in the high four, both in fives: 35 shows 15
            // gems and 10 coins.
            int16_t& gems =
                f.number("Number of gems (mult. of 5):  ", 6, 6, 0, 15, bits(0, 4), true);
            int16_t& coins =
                f.number("Number of coins (mult. of 5): ", 6, 8, 0, 15, bits(4, 4), true);
            return f.run(tk, ctx) ? coins * 16 + gems : -1;
        }
        case PUSHER:
        case MISSILE:
        case SPIKE: {
            // The whole byte is clamped and not masked, so a 9 opens on West.
            uint8_t& d = f.direction(15, 6, p);
            return f.run(tk, ctx) ? d : -1;
        }
        case SHOOTING_FIRE: {
            // The direction sits in bits 1 and 2 and bit 0 comes back as zero: 5 opens on East and
            // returns 4.
            uint8_t& d = f.direction(15, 6, bits(1, 2));
            return f.run(tk, ctx) ? d * 2 : -1;
        }
        case LAZER_GUN: {
            uint8_t& d = f.direction(15, 4, bits(0, 2));
            int16_t& start = f.number("Start time: ", 15, 9, 1, 8, bits(2, 3) + 1);
            // Three bits could give 8, but the field stops at 7, so a stored 7 opens as 7 and is
            // returned as 6.
            int16_t& length = f.number("Length on:  ", 15, 11, 1, 7, bits(5, 3) + 1);
            return f.run(tk, ctx) ? d + (start - 1) * 4 + (length - 1) * 32 : -1;
        }
        case BULLET: {
            // The owner is in bits 2 and 3: 9 is an enemy bullet going south. The unused owner
            // value 3 opens on "Enemy".
            uint8_t& d = f.direction(15, 5, bits(0, 2));
            uint8_t& owner = f.radio("Player\nNeutral\nEnemy", 3, 7, 15, 10, bits(2, 2));
            return f.run(tk, ctx) ? owner * 4 + d : -1;
        }
        case RICOCHET_PANEL: {
            uint8_t& o = f.radio("Orientation \\\nOrientation /", 2, 13, 15, 7, p);
            return f.run(tk, ctx) ? o : -1;
        }
        case MINE: {
            // The radius less one goes in the high four bits and the low four are cleared: 53
            // opens with radius 4 and returns 48.
            int16_t& radius = f.number("Blast radius:  ", 15, 7, 1, 8, bits(4, 4) + 1);
            return f.run(tk, ctx) ? (radius - 1) * 16 : -1;
        }
        case SNAKE: {
            uint8_t& d = f.direction(15, 4, bits(0, 2));
            int16_t& intel = f.number("Intellegence: ", 15, 9, 1, 8, bits(4, 4) + 1);
            // The stored bit means slow, so it is inverted both on reading and on packing: 37 has
            // bit 2 set, opens with the box empty, and returns 1 + 2 * 16 + 4.
            auto fast = f.checks("Fast movement", 1, 13, 15, 11, {!bit(2)});
            return f.run(tk, ctx) ? d + (intel - 1) * 16 + (fast[0] ? 0 : 4) : -1;
        }
        case EYE: {
            int16_t& intel = f.number("Intellegence: ", 15, 6, 1, 8, bits(0, 3) + 1);
            int16_t& radius = f.number("Blast radius: ", 15, 8, 1, 8, bits(3, 3) + 1);
            // Inverted like the snake's speed, but in bit 6: 83 is intelligence 4, radius 3 and
            // not fast, 3 + 2 * 8 + 64.
            auto fast = f.checks("Fast movement", 1, 13, 15, 10, {!bit(6)});
            return f.run(tk, ctx) ? intel - 1 + (radius - 1) * 8 + (fast[0] ? 0 : 64) : -1;
        }
        case THIEF: {
            int16_t& intel = f.number("Intellegence:   ", 15, 6, 1, 8, bits(0, 3) + 1);
            int16_t& speed = f.number("Movement speed: ", 15, 8, 1, 4, bits(3, 2) + 1);
            // One or two gems fit in bit 7: 138 is intelligence 3, speed 2 and two gems, 2 + 8 +
            // 128.
            int16_t& gems = f.number("Gems stolen:    ", 15, 10, 1, 2, bits(7, 1) + 1);
            return f.run(tk, ctx) ? intel - 1 + (speed - 1) * 8 + (gems - 1) * 128 : -1;
        }
        case SLIMEBLOB: {
            int16_t& speed = f.number("Spread speed: ", 15, 6, 1, 8, bits(0, 3) + 1);
            auto c = f.checks("Hurts player\nInvincible", 2, 12, 15, 8, {bit(6), bit(7)});
            return f.run(tk, ctx) ? speed - 1 + c[0] * 64 + c[1] * 128 : -1;
        }
        case RUNNER: {
            uint8_t& d = f.direction(15, 4, bits(0, 2));
            // The fields are not in bit order: speed is in bits 2 and 3, hit points in 6 and 7.
            // 201 is a runner going south at speed 3 with 4 hit points.
            int16_t& hp = f.number("Hit points:\x05", 15, 9, 1, 4, bits(6, 2) + 1);
            int16_t& speed = f.number("Movement speed: ", 15, 11, 1, 4, bits(2, 2) + 1);
            return f.run(tk, ctx) ? d + (speed - 1) * 4 + (hp - 1) * 64 : -1;
        }
        case GHOST: {
            int16_t& intel = f.number("Intellegence:  ", 15, 6, 1, 8, bits(0, 3) + 1);
            int16_t& speed = f.number("Movement speed: ", 15, 8, 1, 4, bits(4, 2) + 1);
            auto inv = f.checks("Invincible", 1, 10, 15, 10, {bit(3)});
            return f.run(tk, ctx) ? intel - 1 + (speed - 1) * 16 + inv[0] * 8 : -1;
        }
        case DRAGON: {
            int16_t& rate = f.number("Firing rate: ", 15, 6, 1, 4, bits(0, 2) + 1);
            int16_t& hp = f.number("Hit points:  ", 15, 8, 1, 8, bits(5, 3) + 1);
            auto moves = f.checks("Moves", 1, 5, 15, 10, {bit(2)});
            return f.run(tk, ctx) ? rate - 1 + (hp - 1) * 32 + moves[0] * 4 : -1;
        }
        case FISH: {
            int16_t& intel = f.number("Intellegence: ", 15, 5, 1, 8, bits(0, 3) + 1);
            // The boxes follow the labels and not the bits, so c[0] to c[3] go to bits 6, 5, 7 and
            // an inverted 3. With 42, only "Affected by current" is checked.
            auto c = f.checks("Hurts player\nAffected by current\n2 hit points\nFast movement", 4,
                              19, 15, 7, {bit(6), bit(5), bit(7), !bit(3)});
            return f.run(tk, ctx) ? intel - 1 + c[0] * 64 + c[1] * 32 + c[2] * 128 + (c[3] ? 0 : 8)
                                  : -1;
        }
        case SHARK:
        case SPITTING_TIGER: {
            int16_t& intel = f.number("Intellegence: ", 15, 4, 1, 8, bits(0, 3) + 1);
            int16_t& rate = f.number("Firing rate:  ", 15, 6, 1, 8, bits(5, 3) + 1);
            // The choice is in bits 3 and 4 between the other two settings: 82 is intelligence 3,
            // "Fires fire" and rate 3, packed as 2 + 2 * 8 + 2 * 32.
            uint8_t& fires = f.radio("Fires bullets\nFires seekers\nFires fire\nFires nothing", 4,
                                     13, 15, 8, bits(3, 2));
            return f.run(tk, ctx) ? intel - 1 + fires * 8 + (rate - 1) * 32 : -1;
        }
        case SPIDER: {
            int16_t& intel = f.number("Intellegence: ", 15, 3, 1, 8, bits(0, 3) + 1);
            uint8_t& web = f.radio("Thin web only\nThick web only\nAny web\nAnywhere", 4, 14, 15, 5,
                                   bits(3, 2));
            // "Fast movement" is the inverse of bit 5 while "2 hit points" is bit 7 as it stands,
            // hence the different treatment of c[0] and c[1].
            auto c = f.checks("Fast movement\n2 hit points", 2, 13, 15, 10, {!bit(5), bit(7)});
            return f.run(tk, ctx) ? intel - 1 + web * 8 + c[1] * 128 + (c[0] ? 0 : 32) : -1;
        }
        case GOBLIN: {
            int16_t& intel = f.number("Intellegence: ", 15, 7, 1, 4, bits(6, 2) + 1);
            int16_t& rest = f.number("Rest length:  ", 15, 9, 1, 4, bits(0, 2) + 1);
            return f.run(tk, ctx) ? rest - 1 + (intel - 1) * 64 : -1;
        }
        case BULLET_GUN:
        case SPINNING_GUN:
        case MISSILE_GUN: {
            // The three guns share one layout: 181 is rate 6 in bits 0 to 2, East in 3 and 4,
            // intelligence 2 in 5 and 6, and bit 7 set.
            uint8_t& d = f.direction(15, 2, bits(3, 2));
            int16_t& intel = f.number("Intellegence: ", 15, 7, 1, 4, bits(5, 2) + 1);
            int16_t& rate = f.number("Firing rate:  ", 15, 9, 1, 8, bits(0, 3) + 1);
            // Only the wording depends on the gun. One branch runs, so a single field is added and
            // bit 7 is used either way.
            uint8_t& fire = id == MISSILE_GUN
                                ? f.radio("Fires once\nFires multiple", 2, 14, 15, 11, bits(7, 1))
                                : f.radio("Fires bullets\nFires fire", 2, 13, 15, 11, bits(7, 1));
            return f.run(tk, ctx) ? d * 8 + rate - 1 + (intel - 1) * 32 + fire * 128 : -1;
        }
        case BEAR: {
            int16_t& sense = f.number("Sensitivity:   ", 15, 6, 1, 8, bits(0, 3) + 1);
            int16_t& speed = f.number("Movement speed: ", 15, 8, 1, 4, bits(3, 2) + 1);
            auto two = f.checks("2 hit points", 1, 12, 15, 10, {bit(7)});
            return f.run(tk, ctx) ? sense - 1 + (speed - 1) * 8 + two[0] * 128 : -1;
        }
        case BEAR_CUB: {
            int16_t& intel = f.number("Intellegence: ", 15, 7, 1, 4, bits(0, 2) + 1);
            int16_t& sw = f.number("Switch rate:  ", 15, 9, 1, 4, bits(2, 2) + 1);
            return f.run(tk, ctx) ? intel - 1 + (sw - 1) * 4 : -1;
        }
        // Kept apart from -1 so that edit_parameter() can tell a thing without a form from a
        // cancelled one.
        default: return -2;
    }
}

constexpr uint16_t SENSOR_HELP = 94;

// Works on copies and stores them on OK only, unlike the robot's name prompt. The slot is the
// parameter, so it comes back unchanged.
int edit_sensor(Toolkit& tk, Context& ctx, int slot) {
    SensorRecord& sensor = ctx.world->board.sensors[static_cast<size_t>(slot)];
    push_help_context(tk, SENSOR_HELP);
    std::array<char, NAME_FIELD> name{};
    std::array<char, NAME_FIELD> mail{};
    std::copy(std::begin(sensor.name), std::end(sensor.name), name.begin());
    std::copy(std::begin(sensor.robot_to_mail), std::end(sensor.robot_to_mail), mail.begin());
    // Ends both texts inside their buffers whatever the record held, before the entry fields use
    // them.
    name.back() = 0;
    mail.back() = 0;
    uint8_t ch = sensor.sensor_char;
    ParamForm f;
    f.add_input("Sensor's name:    ", 15, 6, name);
    f.add_input("Robot to message: ", 15, 8, mail);
    f.add_char("Sensor character: ", 15, 10, &ch);
    bool ok = f.run(tk, ctx);
    if (ok) {
        std::copy(name.begin(), name.end(), std::begin(sensor.name));
        std::copy(mail.begin(), mail.end(), std::begin(sensor.robot_to_mail));
        sensor.sensor_char = ch;
    }
    pop_help_context(tk);
    return ok ? slot : -1;
}

}  // namespace

int edit_parameter(Toolkit& tk, Context& ctx, EditorHooks& hooks, uint8_t id, int param) {
    const EditorParam& kind = editor_entry(id).editor_param;
    // A negative param stands for a thing that has no parameter yet; each kind then supplies its
    // own start value.
    bool fresh = param < 0;
    switch (kind.kind) {
        case EditorParamKind::NONE: return fresh ? 0 : param;
        case EditorParamKind::CHAR: return choose_char(tk, fresh ? 177 : param);
        case EditorParamKind::BOARD:
            return choose_board(tk, ctx, fresh ? 0 : param, "Choose destination board", false);
        case EditorParamKind::VALUE: break;
    }
    // An existing parameter is cut to one byte, so 300 is treated as 44, and the forms can rely on
    // eight bits.
    int p = fresh ? kind.value : param & 0xFF;
    switch (thing_index(id)) {
        case ROBOT:
        case PUSHABLE_ROBOT:
            // Slots are tested before the record is indexed, and a slot out of range gives -1 just
            // as Cancel does. For robots the last slot of the table is refused as well.
            if (p >= ROBOT_SLOTS - 1) return -1;
            return edit_robot_param(tk, ctx, hooks, p);
        case SIGN:
        case SCROLL:
            if (p >= SCROLL_SLOTS) return -1;
            // The scroll editor reports nothing back, so the slot is returned however it was left.
            hooks.edit_scroll(p);
            return p;
        case SENSOR:
            if (p >= SENSOR_SLOTS) return -1;
            return edit_sensor(tk, ctx, p);
        case CHEST: return edit_chest(tk, ctx, p);
        case RING:
        case POTION: return choose_effect(tk, p);
        default: {
            int r = edit_form(tk, ctx, thing_index(id), p);
            // The -2 stops here: such a thing keeps the parameter it came with, or its catalogue
            // value when it is fresh.
            return r == -2 ? p : r;
        }
    }
}

}  // namespace kw
