/*
 * Checks how a world's password is stored, turned into a key, read back and asked for. The mode
 * and password in the world are the shared state: encoding depends on both, the key is derived
 * from both, and writing and reading move them through the head of a file. Asking compares an
 * entry with them, and changing the protection asks first and then takes the form's answer.
 * Scripted prompts and forms stand in for the user, so the tests can also count the questions.
 */
#include "world/protection.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "services/error_box.h"
#include "world/world.h"

namespace kw {
namespace {

// Sets the fields directly, without the prompt that set_protection would show. Clearing the field
// first keeps it terminated, since strncpy adds no zero when the text fills all 15 bytes.
void set_password(World& w, uint8_t mode, const char* text) {
    w.protection_mode = mode;
    std::memset(w.password, 0, sizeof w.password);
    std::strncpy(w.password, text, 15);
}

TEST(Protection, StoredPasswordFollowsTheTableMaskAndAddend) {
    char pw[PASSWORD_FIELD] = "Secret";
    auto stored = encode_password(pw, 2);
    for (int i = 0; i < STORED_PASSWORD_SIZE; ++i) {
        // The sum is cut to 8 bits before the table byte is XORed in. Without the inner cast a
        // carry would be part of the XOR operand.
        uint8_t expect = static_cast<uint8_t>(
            PASSWORD_TABLE[i] ^ static_cast<uint8_t>((static_cast<uint8_t>(pw[i]) ^ PASSWORD_MASK) +
                                                     2 + PASSWORD_ADDEND));
        EXPECT_EQ(stored[i], expect) << i;
    }
    // Every byte of the field, padding included, round-trips under each mode.
    for (uint8_t mode = 1; mode <= 3; ++mode) {
        char back[PASSWORD_FIELD];
        // Filled with x so that a byte decode_password failed to write would show in the
        // comparison.
        std::memset(back, 'x', sizeof back);
        decode_password(encode_password(pw, mode), mode, back);
        EXPECT_EQ(std::memcmp(back, pw, PASSWORD_FIELD), 0);
    }
}

// Key 0 means no protection, so a protected world must never get it. A mixing result of 0 is
// exchanged for KEY_REPLACEMENT.
TEST(Protection, KeyIsZeroOnlyWithoutProtection) {
    char pw[PASSWORD_FIELD] = "abc";
    EXPECT_EQ(world_key(pw, 0), 0);
    // The key depends on the mode and on every byte; search a small space for
    // a password whose mixing ends at 0, which must give the replacement.
    bool met_replacement = false;
    for (int a = 0; a < 256 && !met_replacement; ++a) {
        for (int b = 0; b < 256; ++b) {
            // All bytes but the first two stay zero, which gives up to 65536 passwords to try. The
            // search ends after the first leading byte that met the replacement.
            char p[PASSWORD_FIELD] = {};
            p[0] = static_cast<char>(a);
            p[1] = static_cast<char>(b);
            uint8_t k = world_key(p, 1);
            ASSERT_NE(k, 0);
            if (k == KEY_REPLACEMENT) met_replacement = true;
        }
    }
    EXPECT_TRUE(met_replacement);
    EXPECT_NE(world_key(pw, 1), world_key(pw, 3));
    char other[PASSWORD_FIELD] = "abd";
    EXPECT_NE(world_key(pw, 3), world_key(other, 3));
}

// Repeats the key calculation by hand: 15 password bytes, then the mode, then the exchange of a
// zero result.
TEST(Protection, KeyFollowsTheMixingSteps) {
    char pw[PASSWORD_FIELD] = "Kw";
    // Rotates a byte left by one, so the top bit returns at the bottom: 0x81 becomes 0x03.
    auto rot = [](unsigned v) { return static_cast<uint8_t>(((v << 1) | (v >> 7)) & 0xFF); };
    // Adds two bytes and adds the carry back in: 0xF0 + 0x20 is 0x110, which gives 0x10 + 1 =
    // 0x11.
    auto fold = [](unsigned a, unsigned b) {
        unsigned s = a + b;
        return static_cast<uint8_t>((s & 0xFF) + (s >> 8));
    };
    uint8_t acc = KEY_SEED;
    for (int i = 0; i < 15; ++i) {
        acc = rot(acc);
        uint8_t b = static_cast<uint8_t>(pw[i]);
        // Bytes at even positions are XORed and those at odd positions are folded, so the order of
        // the characters matters. All 15 bytes take part, including the zeros after a short
        // password.
        acc = i % 2 == 0 ? static_cast<uint8_t>(acc ^ b) : fold(acc, b);
    }
    acc = rot(fold(acc, 2));
    if (acc == 0) acc = KEY_REPLACEMENT;
    EXPECT_EQ(world_key(pw, 2), acc);
}

TEST(Protection, WriteAndReadTheHeadBytes) {
    World w;
    set_password(w, 3, "Open Sesame");
    std::vector<uint8_t> bytes(32, 0xEE);
    ByteWriter out(bytes);
    write_protection(out, w);
    // One mode byte and 15 password bytes. The buffer is longer, so the position shows how much
    // was really written.
    ASSERT_EQ(out.position(), 16u);
    EXPECT_EQ(bytes[0], 3);
    auto stored = encode_password(w.password, 3);
    EXPECT_TRUE(std::equal(stored.begin(), stored.end(), bytes.begin() + 1));

    auto loaded = std::make_unique<World>();
    ByteReader in(std::span<const uint8_t>(bytes.data(), 16));
    ASSERT_TRUE(read_protection(in, *loaded));
    EXPECT_EQ(loaded->protection_mode, 3);
    EXPECT_STREQ(loaded->password, "Open Sesame");

    // Unprotected: the mode byte alone.
    set_password(w, 0, "");
    ByteWriter out0(bytes);
    write_protection(out0, w);
    EXPECT_EQ(out0.position(), 1u);
}

// A refused head must leave the world's mode and password as they were. In the last case the mode
// is valid, but only 3 of the 15 password bytes follow.
TEST(Protection, ReadRefusesABadModeOrAShortHead) {
    auto w = std::make_unique<World>();
    set_password(*w, 1, "keep");
    const std::vector<std::vector<uint8_t>> bad = {
        {4}, {255}, {}, {2, 1, 2, 3},  // mode out of range, nothing, a password cut short
    };
    for (const auto& b : bad) {
        ByteReader in(b);
        EXPECT_FALSE(read_protection(in, *w));
        EXPECT_EQ(w->protection_mode, 1);
        EXPECT_STREQ(w->password, "keep");
    }
}

TEST(Protection, ScrambleIsItsOwnInverse) {
    std::vector<uint8_t> b = {0, 1, 0x6D, 255};
    scramble(b, 0x6D);
    // Each byte is XORed with the key: 1 becomes 0x6C, 255 becomes 0x92, and a byte equal to the
    // key becomes 0.
    EXPECT_EQ(b, (std::vector<uint8_t>{0x6D, 0x6C, 0, 0x92}));
    scramble(b, 0x6D);
    EXPECT_EQ(b, (std::vector<uint8_t>{0, 1, 0x6D, 255}));
}

// Mode 0 is accepted whatever the password field holds, and an empty password is accepted whatever
// the mode. The prompt must not appear in either case.
TEST(AskPassword, AcceptsAtOnceWhenThereIsNothingToAsk) {
    auto w = std::make_unique<World>();
    ScriptedPasswordPrompt prompt;
    RecordingReporter r;
    set_password(*w, 0, "ignored");
    EXPECT_EQ(ask_password(*w, prompt, r), 0);
    set_password(*w, 3, "");
    EXPECT_EQ(ask_password(*w, prompt, r), 0);
    EXPECT_EQ(prompt.times_asked(), 0);
}

// The result is 0 when the password is accepted and 1 when the user gives up, by declining a retry
// or by leaving the prompt.
TEST(AskPassword, CaseIsIgnoredAndWrongEntriesOfferRetry) {
    auto w = std::make_unique<World>();
    set_password(*w, 2, "Dragon");
    RecordingReporter r;
    {
        ScriptedPasswordPrompt prompt;
        prompt.type("dRAGON");
        EXPECT_EQ(ask_password(*w, prompt, r), 0);
        EXPECT_TRUE(r.reports().empty());
    }
    {
        ScriptedPasswordPrompt prompt;
        prompt.type("wyvern");
        prompt.type("dragon");
        // The answer is queued before the call, because the report comes up inside it. Retry leads
        // to the second typed entry.
        r.answer_next(OPT_RETRY);
        EXPECT_EQ(ask_password(*w, prompt, r), 0);
        ASSERT_EQ(r.reports().size(), 1u);
        EXPECT_EQ(r.reports()[0].message, "Invalid password");
        EXPECT_EQ(r.reports()[0].kind, BOX_WARNING);
        EXPECT_EQ(r.reports()[0].options, OPT_RETRY | OPT_OK | OPT_HELP);
        EXPECT_EQ(r.reports()[0].code, 0x1001);
    }
    // Empties the list so that the count below covers only its own wrong entry.
    r.clear();
    {
        ScriptedPasswordPrompt prompt;
        prompt.type("drag");  // O refuses
        EXPECT_EQ(ask_password(*w, prompt, r), 1);
        EXPECT_EQ(r.reports().size(), 1u);
    }
    {
        ScriptedPasswordPrompt prompt;
        prompt.escape();
        EXPECT_EQ(ask_password(*w, prompt, r), 1);
    }
}

// Returns a prepared answer and keeps what it was shown. An empty answer stands for Cancel.
struct ScriptedForm : ProtectionForm {
    std::optional<Choice> answer;
    Choice shown;
    bool asked = false;
    std::optional<Choice> edit(const Choice& current) override {
        asked = true;
        shown = current;
        return answer;
    }
};

TEST(SetProtection, ChangesOnlyOnOkAndAnEmptyPasswordMeansNone) {
    auto w = std::make_unique<World>();
    RecordingReporter r;
    ScriptedPasswordPrompt prompt;
    ScriptedForm form;

    form.answer = ProtectionForm::Choice{3, "a-very-long-password"};
    EXPECT_TRUE(set_protection(*w, prompt, form, r));
    EXPECT_EQ(w->protection_mode, 3);
    EXPECT_STREQ(w->password, "a-very-long-pas");  // the field holds 15

    // The world is protected now: the password comes first.
    prompt.type("A-VERY-LONG-PAS");
    // Mode 3 is chosen, but the empty password turns protection off, so the world ends with mode
    // 0.
    form.answer = ProtectionForm::Choice{3, ""};
    EXPECT_TRUE(set_protection(*w, prompt, form, r));
    EXPECT_EQ(form.shown.protection_mode, 3);
    EXPECT_EQ(form.shown.password, "a-very-long-pas");
    EXPECT_EQ(w->protection_mode, 0);
    EXPECT_STREQ(w->password, "");

    set_password(*w, 2, "pw");
    // Earlier edits set the flag. It is reset to show that leaving the prompt keeps the form from
    // opening.
    form.asked = false;
    prompt.escape();
    EXPECT_FALSE(set_protection(*w, prompt, form, r));
    EXPECT_FALSE(form.asked);
    prompt.type("PW");
    form.answer.reset();  // Cancel
    EXPECT_FALSE(set_protection(*w, prompt, form, r));
    EXPECT_EQ(w->protection_mode, 2);
    EXPECT_STREQ(w->password, "pw");
}

}  // namespace
}  // namespace kw
