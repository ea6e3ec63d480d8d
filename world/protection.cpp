/*
 * Codes a world's password into stored bytes and back, derives the body key from it, and runs the
 * prompt and dialog steps that guard a change. The coding is reversible byte by byte, so a
 * password that went through write_protection and read_protection gives world_key the same key as
 * before. ask_password is the gate set_protection passes before it shows the form. What these
 * steps share is the world's protection_mode and its zero-padded password field.
 */
#include "world/protection.h"

#include <cstring>

#include "services/error_box.h"
#include "world/world.h"

namespace kw {

const std::array<const char*, PROTECTION_MODES> PROTECTION_MODE_NAMES = {
    "No protection", "No-save protection (anti-ripoff)", "No-edit protection",
    "No-play protection"};

std::array<uint8_t, STORED_PASSWORD_SIZE> encode_password(const char (&password)[PASSWORD_FIELD],
                                                          uint8_t protection_mode) {
    std::array<uint8_t, STORED_PASSWORD_SIZE> stored{};
    for (int i = 0; i < STORED_PASSWORD_SIZE; ++i) {
        uint8_t b = static_cast<uint8_t>(password[i]);
        // The sum wraps at eight bits, which decode_password can undo. For 'A' (0x41) in the first
        // place under mode 1: 0x41 ^ 0xA5 is 0xE4, plus 1 and 0x3B is 0x120, cut to 0x20, and 0xC3
        // ^ 0x20 stores 0xE3.
        uint8_t mixed =
            static_cast<uint8_t>((b ^ PASSWORD_MASK) + protection_mode + PASSWORD_ADDEND);
        stored[i] = static_cast<uint8_t>(PASSWORD_TABLE[i] ^ mixed);
    }
    return stored;
}

void decode_password(std::span<const uint8_t, STORED_PASSWORD_SIZE> stored, uint8_t protection_mode,
                     char (&password)[PASSWORD_FIELD]) {
    for (int i = 0; i < STORED_PASSWORD_SIZE; ++i) {
        uint8_t mixed = static_cast<uint8_t>(stored[i] ^ PASSWORD_TABLE[i]);
        // The difference may go negative as an int, but the cast keeps the right low eight bits:
        // 0x20 - 1 - 0x3B leaves 0xE4, and ^ 0xA5 gives 0x41 again.
        uint8_t b =
            static_cast<uint8_t>((mixed - protection_mode - PASSWORD_ADDEND) ^ PASSWORD_MASK);
        password[i] = static_cast<char>(b);
    }
    password[PASSWORD_FIELD - 1] = '\0';
}

namespace {

// One bit to the left, the bit that leaves coming back in at the right.
uint8_t rotate_left(uint8_t v) {
    return static_cast<uint8_t>((v << 1) | (v >> 7));
}

// Eight-bit addition with the carry folded back into the low bit.
uint8_t fold_add(uint8_t a, uint8_t b) {
    unsigned sum = static_cast<unsigned>(a) + b;
    // 0xF0 + 0x20 is 0x110 and folds to 0x11. The largest sum, 0x1FE, folds to 0xFF, so the second
    // addition cannot overflow.
    return static_cast<uint8_t>((sum & 0xFF) + (sum >> 8));
}

}  // namespace

uint8_t world_key(const char (&password)[PASSWORD_FIELD], uint8_t protection_mode) {
    if (protection_mode == NO_PROTECTION) return 0;
    uint8_t acc = KEY_SEED;
    for (int i = 0; i < STORED_PASSWORD_SIZE; ++i) {
        uint8_t b = static_cast<uint8_t>(password[i]);
        // The rotation before each byte makes the order of the characters count. For "AB" the seed
        // 0x5C turns to 0xB8 and ^ 0x41 gives 0xF9; that turns to 0xF3, and adding 0x42 folds
        // 0x135 to 0x36.
        acc = rotate_left(acc);
        acc = (i % 2 == 0) ? static_cast<uint8_t>(acc ^ b) : fold_add(acc, b);
    }
    acc = rotate_left(fold_add(acc, protection_mode));
    return acc == 0 ? KEY_REPLACEMENT : acc;
}

void scramble(std::span<uint8_t> bytes, uint8_t key) {
    if (key == 0) return;
    // Eight bytes at a time, then the rest one by one.
    const uint64_t wide = 0x0101010101010101ull * key;
    size_t i = 0;
    // The key fills all eight bytes of wide, so the machine's byte order does not matter, and
    // memcpy allows any alignment. 20 bytes take two wide steps and four single ones.
    for (; i + 8 <= bytes.size(); i += 8) {
        uint64_t v;
        std::memcpy(&v, bytes.data() + i, 8);
        v ^= wide;
        std::memcpy(bytes.data() + i, &v, 8);
    }
    for (; i < bytes.size(); ++i) bytes[i] ^= key;
}

void write_protection(ByteWriter& out, const World& world) {
    out.u8(world.protection_mode);
    if (world.protection_mode == NO_PROTECTION) return;
    auto stored = encode_password(world.password, world.protection_mode);
    out.bytes(stored.data(), stored.size());
}

bool read_protection(ByteReader& in, World& world) {
    uint8_t mode = in.u8();
    if (!in.ok() || mode >= PROTECTION_MODES) return false;
    char password[PASSWORD_FIELD] = {};
    if (mode != NO_PROTECTION) {
        std::array<uint8_t, STORED_PASSWORD_SIZE> stored{};
        in.bytes(stored.data(), stored.size());
        if (!in.ok()) return false;
        decode_password(stored, mode, password);
    }
    // The world is touched only after every read has succeeded. Under mode 0 the local field is
    // still all zeros, so the copy clears an earlier password.
    world.protection_mode = mode;
    std::memcpy(world.password, password, PASSWORD_FIELD);
    return true;
}

std::string_view password_text(const char (&password)[PASSWORD_FIELD]) {
    // strnlen stops after 16 bytes even if the field holds no 0. The view points into the field
    // itself, so it must not be kept across a change of the password.
    return std::string_view(password, strnlen(password, PASSWORD_FIELD));
}

bool same_password(std::string_view a, std::string_view b) {
    auto cut = [](std::string_view s) { return s.substr(0, s.find('\0')); };
    a = cut(a);
    b = cut(b);
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

std::optional<std::string> ScriptedPasswordPrompt::ask() {
    ++asked_;
    if (answers_.empty()) return std::nullopt;
    auto a = std::move(answers_.front());
    answers_.pop_front();
    return a;
}

int ask_password(const World& world, PasswordPrompt& prompt, Reporter& reporter) {
    std::string_view password = password_text(world.password);
    if (world.protection_mode == NO_PROTECTION || password.empty()) return 0;
    for (;;) {
        std::optional<std::string> typed = prompt.ask();
        if (!typed) return 1;
        // The field holds 15 characters; anything longer was never typed into it.
        std::string_view entry = std::string_view(*typed).substr(0, STORED_PASSWORD_SIZE);
        if (same_password(entry, password)) return 0;
        uint8_t answer = error_box(reporter, "Invalid password", BOX_WARNING,
                                   OPT_RETRY | OPT_OK | OPT_HELP, 0x1001);
        if (answer != OPT_RETRY) return 1;
    }
}

bool set_protection(World& world, PasswordPrompt& prompt, ProtectionForm& form,
                    Reporter& reporter) {
    if (ask_password(world, prompt, reporter) != 0) return false;
    ProtectionForm::Choice current{world.protection_mode,
                                   std::string(password_text(world.password))};
    std::optional<ProtectionForm::Choice> chosen = form.edit(current);
    if (!chosen) return false;
    std::string text = chosen->password.substr(0, STORED_PASSWORD_SIZE);
    text = text.substr(0, text.find('\0'));
    uint8_t mode = chosen->protection_mode < PROTECTION_MODES ? chosen->protection_mode : 0;
    if (text.empty()) mode = NO_PROTECTION;
    // The whole field is cleared first because encode_password and world_key use all 15 bytes: the
    // tail of a longer old password would otherwise enter both. The text has at most 15
    // characters, so the last byte stays 0.
    std::memset(world.password, 0, PASSWORD_FIELD);
    std::memcpy(world.password, text.data(), text.size());
    world.protection_mode = mode;
    return true;
}

}  // namespace kw
