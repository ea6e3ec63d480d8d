// World protection: the stored form of the password in a world file's head,
// the one-byte key that scrambles a protected world's body, the password
// prompt and the editor's protection dialog.
//
// The prompt and the dialog are drawn by the toolkit; their logic lives here
// and reaches the screen through PasswordPrompt and ProtectionForm, so that
// tests and tools answer them headless (ScriptedPasswordPrompt) the way
// RecordingReporter answers message boxes. The fixed values of the password
// coding and the key derivation are listed in docs/world_files.md.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "world/little_endian.h"

namespace kw {

struct World;
class Reporter;

constexpr int PASSWORD_FIELD = 16;        // at most 15 characters and their 0
constexpr int STORED_PASSWORD_SIZE = 15;  // what a world file's head holds
constexpr uint8_t PROTECTION_MODES = 4;   // 0 none, 1 no-save, 2 no-edit, 3 no-play

enum ProtectionMode : uint8_t {
    NO_PROTECTION = 0,
    NO_SAVE_PROTECTION = 1,
    NO_EDIT_PROTECTION = 2,
    NO_PLAY_PROTECTION = 3,
};

// The names the protection dialog lists, in mode order.
extern const std::array<const char*, PROTECTION_MODES> PROTECTION_MODE_NAMES;

// The fixed values of the password coding and of the key derivation. Saving and
// loading share them; changing any one makes every protected world unreadable.
constexpr std::array<uint8_t, STORED_PASSWORD_SIZE> PASSWORD_TABLE = {
    0xC3, 0x5E, 0x91, 0x2A, 0xF4, 0x67, 0x0D, 0xB8, 0x7C, 0xE1, 0x36, 0x9F, 0x48, 0xD5, 0x1B};
constexpr uint8_t PASSWORD_MASK = 0xA5;
constexpr uint8_t PASSWORD_ADDEND = 0x3B;
constexpr uint8_t KEY_SEED = 0x5C;
constexpr uint8_t KEY_REPLACEMENT = 0x6D;  // the key of a protected world is never 0

// The 15 stored bytes of a password field (bytes 0..14 of the 16) under a mode.
std::array<uint8_t, STORED_PASSWORD_SIZE> encode_password(const char (&password)[PASSWORD_FIELD],
                                                          uint8_t protection_mode);
// The reverse; the 16th byte of the field is always 0.
void decode_password(std::span<const uint8_t, STORED_PASSWORD_SIZE> stored, uint8_t protection_mode,
                     char (&password)[PASSWORD_FIELD]);

// The key that scrambles a world's body: 0 for an unprotected world, never 0
// for a protected one. It mixes all 15 bytes of the field, padding included.
uint8_t world_key(const char (&password)[PASSWORD_FIELD], uint8_t protection_mode);

// Exclusive or of every byte with the key (its own inverse).
void scramble(std::span<uint8_t> bytes, uint8_t key);

// Writes `protection_mode` and, when it is not 0, the stored password.
void write_protection(ByteWriter& out, const World& world);

// Reads them into the world's `protection_mode` and `password`. False (and
// the world unchanged) when the bytes run out or the mode is above 3.
[[nodiscard]] bool read_protection(ByteReader& in, World& world);

// Passwords compare without regard to letter case, up to their first 0.
bool same_password(std::string_view a, std::string_view b);
std::string_view password_text(const char (&password)[PASSWORD_FIELD]);

// The password prompt: a window with "Password:" and a 15-character field.
// ask() shows it (under help context 95) and returns the text typed, or no
// value when the user pressed Esc.
class PasswordPrompt {
public:
    virtual ~PasswordPrompt() = default;
    virtual std::optional<std::string> ask() = 0;
};

// Headless prompt: answers from a queue of scripted entries; an empty queue
// answers as Esc. Counts how often it was asked.
class ScriptedPasswordPrompt : public PasswordPrompt {
public:
    std::optional<std::string> ask() override;
    void type(std::string text) { answers_.push_back(std::move(text)); }
    void escape() { answers_.push_back(std::nullopt); }
    int times_asked() const { return asked_; }

private:
    std::deque<std::optional<std::string>> answers_;
    int asked_ = 0;
};

// 0 accepted, 1 refused. An unprotected world or one with an empty password
// accepts at once. A wrong entry shows "Invalid password": R asks again, O
// refuses.
[[nodiscard]] int ask_password(const World& world, PasswordPrompt& prompt, Reporter& reporter);

// The dialog "Password protection": the four modes as a choice list and a
// "Password: " field of 15 characters. edit() shows the given values and, on
// OK, returns the chosen ones; no value on Cancel or Esc.
class ProtectionForm {
public:
    struct Choice {
        uint8_t protection_mode = 0;
        std::string password;
    };
    virtual ~ProtectionForm() = default;
    virtual std::optional<Choice> edit(const Choice& current) = 0;
};

// The editor's protection command: the password first (a protected world is
// changed only by someone who knows it), then the dialog. On OK the password
// becomes the field's text (cut to 15 characters) and the mode the chosen one,
// except that an empty password always gives mode 0. True when it changed.
[[nodiscard]] bool set_protection(World& world, PasswordPrompt& prompt, ProtectionForm& form,
                                  Reporter& reporter);

}  // namespace kw
