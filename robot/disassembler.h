// Turning one program line back into text. The robot editor keeps no program
// text: it shows the line under the cursor in its edit field as the text of
// disassemble_line, exports programs in that form, and draws the lines around
// it, token by token, with draw_program_line. Both walk the line's command
// template; the text they make assembles back to the same bytes.
//
// Lines come from world files: a line that is cut short, or whose parameters do
// not fit its template, prints what is there and never reads past its bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace kw {

// The robot editor's display options; they last while the program runs.
struct DisplayOptions {
    bool lowercase_keywords = true;   // keywords, filler words, condition names
    bool show_colors = true;          // colour parameters drawn as colour samples
    bool syntax_highlighting = true;  // per-token colours outside the marked block
    int number_base = 10;             // 10 or 16
};

enum class TokenClass : uint8_t {
    SPACE,
    KEYWORD,
    FILLER,
    STRING,  // a string parameter with its quotes
    NUMBER,
    CHAR,
    COLOR,
    PARAM,
    THING,
    ITEM,  // item names and INVALID
    EQUALITY,
    CONDITION,
    DIRECTION,  // with its modifier words
};

struct LineToken {
    TokenClass token_class = TokenClass::SPACE;
    std::string_view text;
    // A colour parameter held as an immediate, which can be shown as a sample.
    bool color_immediate = false;
    uint16_t color = 0;
};

class TokenSink {
public:
    virtual ~TokenSink() = default;
    virtual void token(const LineToken& t) = 0;
};

// Hands every token of the line's text, spaces included, to the sink in order.
// `line` starts at the line's length byte.
void disassemble_tokens(std::span<const uint8_t> line, const DisplayOptions& options,
                        TokenSink& sink);

// The text form of a line into `out` (replacing what it held); returns its
// length. An end marker (length 0) or a command without a template gives the
// empty text.
size_t disassemble_line(std::span<const uint8_t> line, const DisplayOptions& options,
                        std::string& out);
std::string disassemble_line(std::span<const uint8_t> line, const DisplayOptions& options = {});

// The longest text a line of at most 257 bytes can print.
constexpr size_t MAX_LINE_TEXT = 600;

class TextScreen;

// draw_program_line's colour for per-token highlighting.
constexpr int HIGHLIGHT = -1;

// Draws the line's text on `row` of `page` from column 2, after clearing
// columns 1..78: every token in its own colour when `color` is HIGHLIGHT,
// else everything in `color`. With show_colors on, a colour parameter held as
// an immediate is drawn as its three-cell colour sample. A blank closes the
// text at column 78; nothing is drawn at column 80 or beyond.
void draw_program_line(TextScreen& screen, std::span<const uint8_t> line, int row, int color,
                       const DisplayOptions& options, int page);

}  // namespace kw
