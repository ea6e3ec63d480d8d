// The text form of program lines, printed from the command templates.
//
// Values that have no word of their own print as decimal numbers, which the
// assembler reads back to the same value: things without a name and ids of
// 128 or more, colours above the any-colour wildcard, params above 256,
// directions above 255, equalities above 5, conditions whose low byte is above
// 17, and chars that cannot stand between single quotes on a text line (0, the
// line ends 10 and 13, the quotes 34 and 39) or above 255. A named thing next
// to a colour or a param printed as a number prints as its number too, and so
// does the Player where its name would read as the keyword PLAYER of another
// command. A condition prints the direction of its high byte whenever that is
// not 0, as the assembler keeps one after any condition.
#include "robot/disassembler.h"

#include <array>
#include <charconv>

#include "robot/color_swatch.h"
#include "robot/command_table.h"
#include "robot/program_format.h"
#include "screen/text_screen.h"
#include "world/things.h"

namespace kw {
namespace {

constexpr char HEX_LOWER[] = "0123456789abcdef";
constexpr char HEX_UPPER[] = "0123456789ABCDEF";

// A small text under construction; the longest single token is a direction
// with all four modifier words or a condition followed by one.
class Scratch {
public:
    void clear() { n_ = 0; }
    void put(char c) {
        if (n_ < buf_.size()) buf_[n_++] = c;
    }
    void put(std::string_view s) {
        for (char c : s) put(c);
    }
    void put_lower(std::string_view s) {
        for (char c : s) put(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
    }
    void put_decimal(long v) {
        char tmp[24];
        auto r = std::to_chars(tmp, tmp + sizeof tmp, v);
        put(std::string_view(tmp, static_cast<size_t>(r.ptr - tmp)));
    }
    void put_hex(unsigned v) {
        char tmp[8];
        int n = 0;
        do {
            tmp[n++] = HEX_LOWER[v & 15];
            v >>= 4;
        } while (v != 0);
        while (n > 0) put(tmp[--n]);
    }
    std::string_view view() const { return {buf_.data(), n_}; }

private:
    std::array<char, 64> buf_{};
    size_t n_ = 0;
};

class Printer {
public:
    Printer(const DisplayOptions& options, TokenSink& sink) : options_(options), sink_(sink) {}

    void emit(TokenClass cls, std::string_view text) {
        LineToken t;
        t.token_class = cls;
        t.text = text;
        sink_.token(t);
    }

    void word(TokenClass cls, std::string_view text, bool lower) {
        if (!lower) {
            emit(cls, text);
            return;
        }
        s_.clear();
        s_.put_lower(text);
        emit(cls, s_.view());
    }

    void keyword(std::string_view text) {
        word(TokenClass::KEYWORD, text, options_.lowercase_keywords);
    }

    void filler(uint8_t code) {
        word(TokenClass::FILLER, FILLER_WORDS[code - FILLER_FIRST], options_.lowercase_keywords);
    }

    void decimal(TokenClass cls, long v) {
        s_.clear();
        s_.put_decimal(v);
        emit(cls, s_.view());
    }

    void direction_text(uint16_t v) {
        for (const ModifierName& m : MODIFIER_NAMES) {
            if (v & m.bit) {
                s_.put(m.name);
                s_.put(' ');
            }
        }
        s_.put(DIRECTION_NAMES[v & 15]);
    }

    // `plain_thing` prints a thing as its number even when it has a name.
    void immediate(uint8_t kind, uint16_t v, bool plain_thing = false) {
        s_.clear();
        switch (kind) {
            case PARAM_NUMBER:
                if (options_.number_base == 16) {
                    s_.put('$');
                    s_.put_hex(v);
                } else {
                    s_.put_decimal(static_cast<int16_t>(v));
                }
                emit(TokenClass::NUMBER, s_.view());
                return;
            case PARAM_PARAM:
                if (v > PARAM_ANY) return decimal(TokenClass::PARAM, v);
                if (v == PARAM_ANY) return emit(TokenClass::PARAM, "p??");
                s_.put('p');
                s_.put(HEX_LOWER[v >> 4]);
                s_.put(HEX_LOWER[v & 15]);
                emit(TokenClass::PARAM, s_.view());
                return;
            case PARAM_CHAR:
                if (v == 0 || v == 10 || v == 13 || v == '"' || v == '\'' || v > 255)
                    return decimal(TokenClass::CHAR, v);
                s_.put('\'');
                s_.put(static_cast<char>(v));
                s_.put('\'');
                emit(TokenClass::CHAR, s_.view());
                return;
            case PARAM_COLOR: color(v); return;
            case PARAM_THING: {
                std::string_view name =
                    v < 128 && !plain_thing ? thing_name(static_cast<uint8_t>(v)) : "";
                if (name.empty() || name == "[unknown]") return decimal(TokenClass::THING, v);
                emit(TokenClass::THING, name);
                return;
            }
            case PARAM_DIR:
                if (v > 255) return decimal(TokenClass::DIRECTION, v);
                direction_text(v);
                emit(TokenClass::DIRECTION, s_.view());
                return;
            case PARAM_ITEM:
                emit(TokenClass::ITEM, v < ITEM_COUNT ? ITEM_NAMES[v] : "INVALID");
                return;
            case PARAM_EQUALITY:
                if (v >= EQUALITY_COUNT) return decimal(TokenClass::EQUALITY, v);
                emit(TokenClass::EQUALITY, EQUALITY_NAMES[v]);
                return;
            case PARAM_CONDITION: {
                uint8_t cond = static_cast<uint8_t>(v & 0xFF);
                if (cond >= CONDITION_COUNT) return decimal(TokenClass::CONDITION, v);
                word(TokenClass::CONDITION, CONDITION_NAMES[cond], options_.lowercase_keywords);
                // The assembler gives a condition the direction that follows it,
                // whether or not the condition uses one, so a non-zero high byte
                // prints for every condition and the line reads back exactly.
                if (condition_takes_direction(cond) || (v >> 8) != 0) {
                    emit(TokenClass::SPACE, " ");
                    s_.clear();
                    direction_text(static_cast<uint16_t>(v >> 8));
                    emit(TokenClass::DIRECTION, s_.view());
                }
                return;
            }
            default:  // an immediate where a string belongs prints nothing
                return;
        }
    }

    void color(uint16_t v) {
        if (v > COLOR_ANY) return decimal(TokenClass::COLOR, v);
        s_.put('c');
        if (v == COLOR_ANY) {
            s_.put("??");
        } else if (v >= COLOR_ANY_FOREGROUND) {
            s_.put(HEX_UPPER[v - COLOR_ANY_FOREGROUND]);
            s_.put('?');
        } else if (v >= COLOR_ANY_BACKGROUND) {
            s_.put('?');
            s_.put(HEX_UPPER[v - COLOR_ANY_BACKGROUND]);
        } else {
            s_.put(HEX_LOWER[v >> 4]);
            s_.put(HEX_LOWER[v & 15]);
        }
        LineToken t;
        t.token_class = TokenClass::COLOR;
        t.text = s_.view();
        t.color_immediate = true;
        t.color = v;
        sink_.token(t);
    }

    void string(std::string_view text) {
        // A string token is up to 256 characters: it goes out in three
        // pieces so that nothing is copied.
        LineToken t;
        t.token_class = TokenClass::STRING;
        t.text = "\"";
        sink_.token(t);
        t.text = text;
        if (!text.empty()) sink_.token(t);
        t.text = "\"";
        sink_.token(t);
    }

private:
    const DisplayOptions& options_;
    TokenSink& sink_;
    Scratch s_;
};

// The colours of highlighted tokens, by class.
constexpr uint8_t TOKEN_COLORS[] = {
    0x8F,  // SPACE (never drawn: the row is cleared in this colour)
    0x8F,  // KEYWORD
    0x87,  // FILLER
    0x8E,  // STRING
    0x8A,  // NUMBER
    0x8E,  // CHAR
    0x82,  // COLOR
    0x82,  // PARAM
    0x8B,  // THING
    0x8B,  // ITEM
    0x80,  // EQUALITY
    0x8F,  // CONDITION
    0x83,  // DIRECTION
};
constexpr uint8_t ROW_COLOR = 0x8F;
constexpr int FIRST_TEXT_COLUMN = 2;
constexpr int LAST_CLEARED_COLUMN = 78;

class ScreenSink : public TokenSink {
public:
    ScreenSink(TextScreen& screen, int row, int color, const DisplayOptions& options, int page)
        : screen_(screen), row_(row), color_(color), options_(options), page_(page) {}

    void token(const LineToken& t) override {
        if (t.token_class == TokenClass::SPACE) {
            column_ += static_cast<int>(t.text.size());
            return;
        }
        if (t.color_immediate && options_.show_colors) {
            color_swatch(screen_, t.color, column_, row_, page_);
            column_ += 3;
            return;
        }
        uint8_t c = color_ == HIGHLIGHT ? TOKEN_COLORS[static_cast<int>(t.token_class)]
                                        : static_cast<uint8_t>(color_);
        for (char ch : t.text) {
            if (column_ >= 80) return;
            screen_.put_cell(static_cast<uint8_t>(ch), c, column_++, row_, page_);
        }
    }

private:
    TextScreen& screen_;
    int row_;
    int color_;
    const DisplayOptions& options_;
    int page_;
    int column_ = FIRST_TEXT_COLUMN;
};

class TextSink : public TokenSink {
public:
    explicit TextSink(std::string& out) : out_(out) {}
    void token(const LineToken& t) override { out_.append(t.text); }

private:
    std::string& out_;
};

// A thing name reads back as a default colour, the thing and a default param
// that only a colour word or a string before it, and a param word after it,
// take the place of. Next to a colour or a param that prints as a number the
// name would bring one value too many, so the thing prints as its number.
bool thing_needs_number(const std::optional<RawParam>& color, ParamCursor next) {
    std::optional<RawParam> param = next.next();
    bool plain_color = color && !color->is_string && color->value > COLOR_ANY;
    bool plain_param = param && !param->is_string && param->value > PARAM_ANY;
    return plain_color || plain_param;
}

// The Player and Scroll things are also keywords, and the assembler tries a
// keyword's template before it lets PLAYER or SCROLL stand for a thing. Of
// every command with a thing, only "IF {color} {thing} {param} at X Y" (24)
// then reads as another one: "if c?? Player p?? at 3 4 "x"" matches
// "IF {dir} of PLAYER is {color} {thing} {param} {string}" (26), the colour
// taken for the direction. There the Player prints as its number, which
// reads back as 24. (tests/robot/round_trip_test.cpp tries both things in
// every command's thing slot.)
constexpr uint8_t CMD_IF_THING_AT = 24;
bool thing_reads_as_keyword_command(uint8_t command, uint16_t thing) {
    return command == CMD_IF_THING_AT && thing == PLAYER;
}

}  // namespace

void disassemble_tokens(std::span<const uint8_t> line_bytes, const DisplayOptions& options,
                        TokenSink& sink) {
    LineView line(line_bytes);
    if (line.length() == 0 || line.bytes().size() < 2) return;
    const CommandInfo& info = command_info(line.command());
    Printer out(options, sink);
    ParamCursor params(line);
    TemplateTokens tokens(info.text);
    bool first = true;
    std::optional<RawParam> previous;
    for (std::string_view tok = tokens.next(); !tok.empty(); tok = tokens.next()) {
        if (!first) out.emit(TokenClass::SPACE, " ");
        first = false;
        uint8_t b = static_cast<uint8_t>(tok[0]);
        if (tok.size() == 1 && is_param_kind(b)) {
            std::optional<RawParam> p = params.next();
            if (!p) continue;  // the line ends before its template does
            if (p->is_string) out.string(p->text);
            else
                out.immediate(
                    b, p->value,
                    b == PARAM_THING && (thing_needs_number(previous, params) ||
                                         thing_reads_as_keyword_command(line.command(), p->value)));
            previous = p;
        } else if (tok.size() == 1 && is_filler_code(b)) {
            out.filler(b);
        } else {
            out.keyword(tok);
        }
    }
}

size_t disassemble_line(std::span<const uint8_t> line, const DisplayOptions& options,
                        std::string& out) {
    out.clear();
    TextSink sink(out);
    disassemble_tokens(line, options, sink);
    return out.size();
}

std::string disassemble_line(std::span<const uint8_t> line, const DisplayOptions& options) {
    std::string out;
    disassemble_line(line, options, out);
    return out;
}

void draw_program_line(TextScreen& screen, std::span<const uint8_t> line, int row, int color,
                       const DisplayOptions& options, int page) {
    uint8_t base = color == HIGHLIGHT ? ROW_COLOR : static_cast<uint8_t>(color);
    for (int x = 1; x <= LAST_CLEARED_COLUMN; ++x) screen.put_cell(' ', base, x, row, page);
    ScreenSink sink(screen, row, color, options, page);
    disassemble_tokens(line, options, sink);
    screen.put_cell(' ', base, LAST_CLEARED_COLUMN, row, page);
}

}  // namespace kw
