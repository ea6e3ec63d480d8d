// The text entry field: every editing key in each mode, the filters, clicks,
// Alt+C, the typed text, the hidden and wide forms.
#include "ui/text_entry.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

#include "tests/support/screen_fixture.h"
#include "ui/headless_driver.h"

namespace kw {
namespace {

struct EntryResult {
    RunEnd end;
    int key = 0;
    std::string text;
    int cursor = -1;
    int beeps = 0;
    std::string dump;
};

struct FieldSetup {
    int max_length = 20;
    uint8_t mode = ENTRY_ENTER_ESC;
    uint16_t filter = 0;
    int cursor = 1000;  // past the end: the cursor starts at the end
    bool hidden = false;
    bool wide = false;
    int x = 10;
    int y = 5;
    const char* typed = nullptr;
};

EntryResult enter(ToolkitDriver& d, const std::string& initial, const std::string& script,
                  const FieldSetup& s = {}) {
    std::array<char, 300> buffer{};
    std::memcpy(buffer.data(), initial.data(), std::min(initial.size(), buffer.size() - 1));
    EntryResult out;
    out.cursor = s.cursor;
    EntryField f;
    f.buffer = std::span<char>(buffer.data(), static_cast<size_t>(s.max_length + 1));
    f.max_length = s.max_length;
    f.x = s.x;
    f.y = s.y;
    f.color = 0x9F;
    f.mode = s.mode;
    f.filter = s.filter;
    f.hidden = s.hidden;
    f.cursor = &out.cursor;
    f.wide = s.wide;
    f.typed = s.typed;
    const int beeps = d.beeps;
    DriverRun r = d.run(script, [&](Toolkit& tk) { out.key = text_entry(tk, f); });
    out.end = r.end;
    out.dump = r.dump;
    out.text = buffer.data();
    out.beeps = d.beeps - beeps;
    return out;
}

EntryResult enter(const std::string& initial, const std::string& script, const FieldSetup& s = {}) {
    ToolkitDriver d;
    return enter(d, initial, script, s);
}

TEST(TextEntry, EditingKeys) {
    struct Case {
        std::string name;
        std::string initial;
        std::string script;
        uint8_t mode;
        int key;
        std::string text;
        int cursor;
        int beeps;
    };
    const Case cases[] = {
        {"typing", "", "type \"abc\\r\"", 1, 13, "abc", 3, 0},
        {"Backspace", "abcd", "press LEFT\npress LEFT\npress BACKSPACE\npress ENTER", 1, 13, "acd",
         1, 0},
        {"Backspace at the start, mode 2", "abc", "press HOME\npress BACKSPACE", 2, 8, "abc", 0, 0},
        {"Backspace at the start, mode 1", "abc", "press HOME\npress BACKSPACE\npress ENTER", 1, 13,
         "abc", 0, 1},
        {"Delete", "abcd", "press HOME\npress DELETE\npress ENTER", 1, 13, "bcd", 0, 0},
        {"Delete at the end, mode 2", "abc", "press DELETE", 2, KEY_DELETE, "abc", 3, 0},
        {"Delete at the end, mode 0", "abc", "press DELETE\npress ENTER", 0, 13, "abc", 3, 1},
        {"Left and Right stop at the ends", "ab",
         "press RIGHT\npress LEFT\npress LEFT\npress LEFT\npress RIGHT\npress ENTER", 2, 13, "ab",
         1, 0},
        {"Home at the start, mode 2", "ab", "press HOME\npress HOME", 2, KEY_HOME, "ab", 0, 0},
        {"Home at the start, mode 1", "ab", "press HOME\npress HOME\npress ENTER", 1, 13, "ab", 0,
         1},
        {"End at the end, mode 2", "ab", "press END", 2, KEY_END, "ab", 2, 0},
        {"End moves to the end", "ab", "press HOME\npress END\npress ENTER", 0, 13, "ab", 2, 0},
        {"Alt+Backspace empties", "abc", "press ALT+BACKSPACE\ntype \"z\\r\"", 1, 13, "z", 1, 0},
        {"Esc ends mode 1", "abc", "press ESC", 1, 27, "abc", 3, 0},
        {"Esc refused in mode 0", "abc", "press ESC\npress ENTER", 0, 13, "abc", 3, 1},
        {"Insert in the middle", "ac", "press LEFT\ntype \"b\\r\"", 1, 13, "abc", 2, 0},
        {"Tab hands back in mode 2", "a", "press TAB", 2, 9, "a", 1, 0},
        {"Tab refused in mode 1", "a", "press TAB\npress ENTER", 1, 13, "a", 1, 1},
        {"Up hands back in mode 2", "a", "press UP", 2, KEY_UP, "a", 1, 0},
        {"Shift+Tab refused in mode 0", "a", "press SHIFT+TAB\npress ENTER", 0, 13, "a", 1, 1},
        {"F2 hands back in mode 2", "a", "press F2", 2, -60, "a", 1, 0},
        {"Ctrl+Down refused in mode 1", "a", "press CTRL+DOWN\npress ENTER", 1, 13, "a", 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FieldSetup s;
        s.mode = c.mode;
        EntryResult r = enter(c.initial, c.script, s);
        ASSERT_EQ(r.end, RunEnd::RETURNED);
        EXPECT_EQ(r.key, c.key);
        EXPECT_EQ(r.text, c.text);
        EXPECT_EQ(r.cursor, c.cursor);
        EXPECT_EQ(r.beeps, c.beeps);
    }
}

TEST(TextEntry, InsertAndOverwrite) {
    ToolkitDriver d;
    FieldSetup s;
    s.max_length = 12;
    // Full in insert mode: refused.
    EntryResult r = enter(d, "abcdefghijkl", "press HOME\ntype \"X\\r\"", s);
    EXPECT_EQ(r.text, "abcdefghijkl");
    EXPECT_EQ(r.beeps, 1);
    // Insert switches to overwrite, which replaces inside the text...
    r = enter(d, "abcdefghijkl", "press HOME\npress INSERT\ntype \"XY\\r\"", s);
    EXPECT_EQ(r.text, "XYcdefghijkl");
    EXPECT_FALSE(d.toolkit.insert_mode);
    EXPECT_EQ(d.screen.cursor_shape(), CURSOR_HIDDEN);  // hidden once the entry ended
    // ...and the mode lasts into the next field, where at the end it appends.
    s.max_length = 5;
    r = enter(d, "abc", "type \"de\"", s);
    EXPECT_EQ(d.screen.cursor_shape(), CURSOR_BLOCK);
    r = enter(d, "abc", "type \"def\\r\"", s);
    EXPECT_EQ(r.text, "abcde");
    EXPECT_EQ(r.beeps, 1);  // the cursor is at the field's end
    r = enter(d, "abc", "press INSERT\npress ENTER", s);
    EXPECT_TRUE(d.toolkit.insert_mode);
}

TEST(TextEntry, Filters) {
    struct Case {
        uint16_t filter;
        std::string typed;
        std::string text;
        int beeps;
    };
    const Case cases[] = {
        {FILTER_FILE_NAME, "abc*:.x\\\\", "ABC.X", 3},
        {FILTER_UPPER | FILTER_LOWER, "aBc", "abc", 0},
        {FILTER_NO_DIGITS | FILTER_NO_BLANK, "a1 b", "ab", 2},
        {FILTER_NO_LETTERS, "a1Z2", "12", 2},
        {FILTER_SOUND, "c-d#\\x80;e", "c-d#e", 2},
        {FILTER_NO_PUNCTUATION, "a!b@c{d~e", "abcde", 4},
        {FILTER_NO_WILDCARDS, "*[]><,|?=;\\\"/ok", "ok", 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        FieldSetup s;
        s.filter = c.filter;
        EntryResult r = enter("", "type \"" + c.typed + "\\r\"", s);
        EXPECT_EQ(r.text, c.text);
        EXPECT_EQ(r.beeps, c.beeps);
    }
}

TEST(TextEntry, Clicks) {
    FieldSetup s;
    s.max_length = 10;
    // On the field's row two columns right of the text: the cursor goes to
    // the end; a click on the text puts it there.
    EntryResult r = enter("abc",
                          "press HOME\nwait 5\nclick 15 5\nwait 5\ntype \"d\"\nwait 5\nclick 11 "
                          "5\nwait 5\ntype \"X\\r\"",
                          s);
    EXPECT_EQ(r.text, "aXbcd");
    EXPECT_EQ(r.beeps, 0);
    // Elsewhere: mode 2 ends and leaves the click queued for its caller.
    s.mode = ENTRY_HANDS_BACK;
    ToolkitDriver d;
    r = enter(d, "abc", "click 30 5", s);
    EXPECT_EQ(r.key, KEY_CLICK);
    EXPECT_TRUE(d.mouse.mouse_event_pending());
    // Mode 1 takes it and refuses it.
    s.mode = ENTRY_ENTER_ESC;
    ToolkitDriver e;
    r = enter(e, "abc", "click 10 6\nwait 5\npress ENTER", s);
    EXPECT_EQ(r.key, 13);
    EXPECT_EQ(r.beeps, 1);
}

TEST(TextEntry, AltCOpensTheCharacterSelector) {
    ToolkitDriver d;
    // In a file-name field it is refused.
    FieldSetup s;
    s.filter = FILTER_FILE_NAME;
    EntryResult r = enter(d, "A", "press ALT+C\npress ENTER", s);
    EXPECT_EQ(r.beeps, 1);
    // In a free-text field the selector opens at 219 the first time.
    r = enter(d, "a", "press ALT+C", {});
    ASSERT_EQ(r.end, RunEnd::SCRIPT_ENDED);
    EXPECT_EQ(dump_cells(r.dump, 5, 22, 20), " Select a character ");
    EXPECT_EQ(dump_cells(r.dump, 16, 53, 3), "219");
    // Esc leaves the text and the remembered character alone.
    r = enter(d, "a", "press ALT+C\npress ESC\npress ENTER", {});
    EXPECT_EQ(r.text, "a");
    EXPECT_EQ(d.toolkit.last_alt_char, 219);
    // A choice is remembered and typed.
    r = enter(d, "a", "press ALT+C\npress RIGHT\npress ENTER\npress ENTER", {});
    EXPECT_EQ(r.text, "a\xDC");
    EXPECT_EQ(d.toolkit.last_alt_char, 220);
    // A control character is remembered but not typed.
    r = enter(d, "a", "press ALT+C\npress HOME\npress RIGHT\npress ENTER\npress ENTER", {});
    EXPECT_EQ(r.text, "a");
    EXPECT_EQ(d.toolkit.last_alt_char, 1);
}

// A help viewer that hides the text cursor, as the real one does.
class CursorHidingHelp : public HelpOpener {
public:
    explicit CursorHidingHelp(ToolkitDriver& d) : d_(d) {}
    void context_help(uint16_t topic) override {
        d_.screen.set_cursor_shape(CURSOR_HIDDEN);
        d_.help.context_help(topic);
    }

private:
    ToolkitDriver& d_;
};

TEST(TextEntry, F1OpensHelpAndTheEntryGoesOn) {
    ToolkitDriver d;
    CursorHidingHelp help(d);
    d.toolkit.help_opener = &help;
    d.toolkit.help.context = 41;
    EntryResult r = enter(d, "ab", "type \"c\"\npress F1\ntype \"d\\r\"", {});
    EXPECT_EQ(r.text, "abcd");
    EXPECT_EQ(d.help.topics, std::vector<uint16_t>{41});
    // The field's cursor is back after help.
    r = enter(d, "ab", "press F1", {});
    EXPECT_EQ(d.screen.cursor_shape(), CURSOR_UNDERLINE);
}

TEST(TextEntry, TypedTextComesFirst) {
    FieldSetup s;
    s.max_length = 6;
    s.typed = "xy^z";
    EntryResult r = enter("ab", "", s);
    EXPECT_EQ(r.key, 13);
    EXPECT_EQ(r.text, "abxy");
    EXPECT_EQ(r.cursor, 4);
    // Typed characters are not filtered, but stop at the field's end.
    s.typed =
        "*\x01"
        "cdef";
    s.filter = FILTER_FILE_NAME;
    r = enter("ab", "press ENTER", s);
    EXPECT_EQ(r.text, std::string("ab*\x01"
                                  "cd"));
    EXPECT_EQ(r.beeps, 2);
}

TEST(TextEntry, HowTheFieldIsDrawn) {
    FieldSetup s;
    s.max_length = 8;
    EntryResult r = enter("abc", "", s);
    // max_length + 1 cells: the text and blanks, all in the field's colour.
    EXPECT_EQ(dump_cells(r.dump, 5, 9, 11), " abc" + std::string(7, ' '));
    EXPECT_EQ(dump_colors(r.dump, 5, 9, 11), "079F9F9F9F9F9F9F9F9F07");
    s.hidden = true;
    r = enter("abc", "", s);
    EXPECT_EQ(dump_cells(r.dump, 5, 10, 9), "***      ");
    // A buffer longer than its field, with control bytes: cut at the field.
    s.hidden = false;
    s.max_length = 4;
    r = enter("\x01\x02~@\nxyz", "press ENTER", s);
    EXPECT_EQ(r.text, "\x01\x02~@");
    EXPECT_EQ(dump_cells(r.dump, 5, 9, 7), " ☺☻~@  ");
    // A field that runs past the screen's edge is drawn up to it.
    s.x = 76;
    s.max_length = 10;
    r = enter("abcdefgh", "press ENTER", s);
    EXPECT_EQ(r.text, "abcdefgh");
    EXPECT_EQ(dump_cells(r.dump, 5, 76, 4), "abcd");
    EXPECT_EQ(dump_cells(r.dump, 6, 0, 4), "    ");
}

TEST(TextEntry, WideForm) {
    FieldSetup s;
    s.wide = true;
    s.max_length = 240;
    s.x = 2;
    s.y = 3;
    std::string line;
    for (int i = 0; i < 80; ++i) line += static_cast<char>('A' + i % 26);
    // 80 characters, the cursor at the end: the view scrolls.
    EntryResult r = enter(line, "", s);
    EXPECT_EQ(dump_cells(r.dump, 3, 0, 2), "« ");
    EXPECT_EQ(dump_cells(r.dump, 3, 2, 75), line.substr(5, 75));
    EXPECT_EQ(dump_cells(r.dump, 3, 77, 3), "  ◄");
    EXPECT_EQ(dump_cells(r.dump, 0, 32, 3), "081");
    EXPECT_EQ(dump_cells(r.dump, 0, 36, 3), "080");
    EXPECT_EQ(dump_colors(r.dump, 0, 32, 3), "4F4F4F");
    // The cursor inside: the start of the line, "more" on the right.
    s.cursor = 10;
    r = enter(line, "", s);
    EXPECT_EQ(dump_cells(r.dump, 3, 0, 2), "► ");
    EXPECT_EQ(dump_cells(r.dump, 3, 2, 76), line.substr(0, 76));
    EXPECT_EQ(dump_cells(r.dump, 3, 78, 2), " »");
    // A short line: blanks after it.
    s.cursor = 1000;
    r = enter("abc", "", s);
    EXPECT_EQ(dump_cells(r.dump, 3, 0, 80), "► abc" + std::string(74, ' ') + "◄");
    // A line of separators only is emptied when the entry ends.
    r = enter(" ;,;", "press ENTER", s);
    EXPECT_EQ(r.text, "");
    EXPECT_EQ(r.cursor, 0);
    // A click sets the cursor from the view's start.
    s.cursor = 1000;
    r = enter(line, "click 2 3\nwait 5\ntype \"!\\r\"", s);
    EXPECT_EQ(r.text, line.substr(0, 5) + "!" + line.substr(5));
}

}  // namespace
}  // namespace kw
