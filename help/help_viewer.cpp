// The help viewer and the help file opener; see help_viewer.h.
#include "help/help_viewer.h"

#include <algorithm>
#include <optional>

#include "help/help_document.h"
#include "help/help_file.h"
#include "help/help_printer.h"
#include "platform/files.h"
#include "platform/memory_budget.h"
#include "screen/charset_palette.h"
#include "screen/mouse.h"
#include "ui/key_input.h"
#include "ui/toolkit.h"
#include "ui/windows.h"
#include "world/world.h"

namespace kw {
namespace {

// Shows a help document in a window and carries the user between documents. The viewer works on
// one parsed document, keeps an index of the current line and redraws the body around it before
// each key; a link inside the document just moves that index. A jump elsewhere ends the viewer
// with a document name and label, which the opener looks up in the help file before running the
// viewer again. The opener keeps the screen and cursor shape, while the viewer puts back the
// pointer, the help switch and the fade.
constexpr int BODY_TOP = 6;
constexpr int BODY_BOTTOM = 18;
constexpr int TEXT_COLUMN = 8;
constexpr int LINK_TEXT_COLUMN = 10;
constexpr int CLIP_RIGHT = 72;
constexpr int CLICK_RIGHT = 71;
// The body is 13 rows with the current line in the middle, so a page moves the sixth line above or
// below to the centre.
constexpr int PAGE_LINES = 6;
constexpr uint8_t LINK_ARROW = 16;

void draw_line(Toolkit& tk, const TextFrameColors& c, const HelpLine& line, int row) {
    TextScreen& s = tk.screen;
    const int page = tk.page();
    const ClipRect clip{TEXT_COLUMN, row, CLIP_RIGHT, row};
    switch (line.kind) {
        case HelpLineKind::CENTRED: {
            // A length of 21 starts at 40 - 10 = 30. A long text can start left of the text
            // column, where the clip rectangle applies.
            const int x = 40 - color_string_length(line.text) / 2;
            draw_color_clipped(s, page, line.text, x, row, c.base, clip, false);
            break;
        }
        case HelpLineKind::LINK:
        case HelpLineKind::FILE_LINK:
            s.put_cell(LINK_ARROW, c.arrow, TEXT_COLUMN, row, page);
            draw_color_clipped(s, page, line.text, LINK_TEXT_COLUMN, row, c.base, clip, false);
            break;
        default: draw_color_clipped(s, page, line.text, TEXT_COLUMN, row, c.base, clip, false);
    }
}

void draw_body(Toolkit& tk, const TextFrameColors& c, const std::vector<HelpLine>& lines,
               size_t current) {
    PointerHidden hidden(tk);
    for (int row = BODY_TOP; row <= BODY_BOTTOM; ++row) {
        // Clears 66 cells, columns 7 to 72, even on rows with no line, so nothing from the
        // previous position remains.
        tk.screen.fill_cells(CLIP_RIGHT - 7 + 1, 7, row, ' ', c.base, tk.page());
        // Signed on purpose: near the top of a document the rows above the current line give
        // negative indexes, which stay blank.
        const long index = static_cast<long>(current) + (row - TEXT_FRAME_CURRENT_ROW);
        if (index < 0 || index >= static_cast<long>(lines.size())) continue;
        draw_line(tk, c, lines[static_cast<size_t>(index)], row);
    }
}

size_t moved(size_t current, long by, size_t count) {
    // An empty document gives -1 here. The max below raises it to 0, as std::clamp needs its upper
    // bound not to be under the lower one.
    const long last = static_cast<long>(count) - 1;
    return static_cast<size_t>(std::clamp(static_cast<long>(current) + by, 0L, std::max(last, 0L)));
}

// Where Enter on a line goes: the same line for a plain one.
std::optional<HelpViewerResult> follow(const std::vector<HelpLine>& lines, size_t& current) {
    // Needs at least one line; both callers check the count first.
    const HelpLine& line = lines[current];
    if (line.kind == HelpLineKind::LINK) {
        const std::optional<size_t> at = find_anchor(lines, line.label);
        // A label that is not in the document leads to the last line.
        current = at ? *at : lines.size() - 1;
    } else if (line.kind == HelpLineKind::FILE_LINK) {
        // The names are copied into strings, so the result does not depend on the parsed lines,
        // which end with the viewer.
        return HelpViewerResult{true, std::string(line.document), std::string(line.label)};
    }
    return std::nullopt;
}

}  // namespace

HelpViewerResult help_viewer(Toolkit& tk, const TextFrameColors& colors,
                             std::span<const uint8_t> doc, uint32_t start, HelpPrinter* printer) {
    tk.mouse.hide_pointer();
    const bool help_was_enabled = tk.help.enabled;
    // With help off, F1 comes back from the key reader as a key for the loop below instead of
    // opening help inside help. The old value is restored on the way out.
    tk.help.enabled = false;
    const bool faded = tk.palette && tk.palette->palette_faded();
    if (faded) {
        // The page is blanked while still dark, so fading in does not bring the old screen into
        // sight.
        tk.screen.clear_page(' ', 0x07, tk.page());
        tk.palette->fade_in_now();
    }
    draw_text_frame(tk, colors, TEXT_WINDOW_HELP);
    const std::vector<HelpLine> lines = parse_help_document(doc);
    size_t current = line_at_offset(lines, start);
    HelpViewerResult result;
    bool open = true;
    while (open) {
        draw_body(tk, colors, lines, current);
        const int key = get_key(tk);
        const size_t count = lines.size();
        switch (key) {
            case KEY_NONE: break;
            case KEY_UP: current = moved(current, -1, count); break;
            case KEY_DOWN: current = moved(current, 1, count); break;
            case KEY_PGUP: current = moved(current, -PAGE_LINES, count); break;
            case KEY_PGDN: current = moved(current, PAGE_LINES, count); break;
            case KEY_HOME: current = 0; break;
            case KEY_END: current = count ? count - 1 : 0; break;
            case KEY_ENTER:
                // Leaves the switch, not the loop, so Enter in an empty document does nothing.
                if (count == 0) break;
                if (std::optional<HelpViewerResult> jump = follow(lines, current)) {
                    result = *jump;
                    open = false;
                }
                break;
            case KEY_F1:
                // The viewer does not load the other document itself; it closes and leaves the
                // jump to its caller.
                result = {true, std::string(HELP_ON_HELP_DOCUMENT),
                          std::string(HELP_ON_HELP_LABEL)};
                open = false;
                break;
            case KEY_ALT_F1:
                result = {true, std::string(CONTENTS_DOCUMENT), std::string(CONTENTS_LABEL)};
                open = false;
                break;
            case KEY_ALT_P:
                if (!printer || !print_help_document(doc, *printer)) tk.error_beep();
                break;
            case KEY_ESC: open = false; break;
            case KEY_CLICK: {
                const int x = tk.click_column;
                const int y = tk.click_row;
                // A click outside the body closes like Esc, with no jump. On the current row it
                // acts as Enter, and elsewhere it moves by the distance: row 15 is three lines
                // down from row 12.
                if (y < BODY_TOP || y > BODY_BOTTOM || x < TEXT_COLUMN || x > CLICK_RIGHT) {
                    open = false;
                } else if (y == TEXT_FRAME_CURRENT_ROW) {
                    if (count == 0) break;
                    if (std::optional<HelpViewerResult> jump = follow(lines, current)) {
                        result = *jump;
                        open = false;
                    }
                } else {
                    current = moved(current, y - TEXT_FRAME_CURRENT_ROW, count);
                }
                break;
            }
            default: tk.error_beep();
        }
    }
    if (faded) tk.palette->fade_out_now();
    tk.help.enabled = help_was_enabled;
    tk.mouse.show_pointer();
    return result;
}

void HelpFileOpener::context_help(uint16_t topic) {
    documents_shown = 0;
    // The buffer one document at a time is read into.
    MemoryBlock buffer;
    if (budget) {
        buffer = budget->allocate(MAX_HELP_DOCUMENT);
        // One more try after samples are given up. The test also guards the call, since calling an
        // empty std::function throws.
        if (!buffer && release_samples) {
            release_samples();
            buffer = budget->allocate(MAX_HELP_DOCUMENT);
        }
        if (!buffer) {
            tk_.error_beep();
            return;
        }
    }
    File file = files_.open(path_, OpenMode::READ);
    if (!file.is_open()) {
        tk_.error_beep();
        return;
    }
    HelpFile help;
    const bool readable = help.open(
        [&file](uint64_t position, std::span<uint8_t> out) -> size_t {
            // A failed seek counts as no bytes read. The reader refers to the local file, which is
            // declared before the help object and so outlives it.
            return file.seek(position) ? file.read(out) : 0;
        },
        file.size());
    std::optional<LoadedHelp> loaded;
    if (readable) loaded = help.load_topic(topic);
    if (!loaded) {
        tk_.error_beep();
        return;
    }
    TextFrameColors colors;
    if (world) {
        const auto& sc = world->game.scroll_colors;
        colors = {static_cast<uint8_t>(sc[0]), static_cast<uint8_t>(sc[1]),
                  static_cast<uint8_t>(sc[2]), static_cast<uint8_t>(sc[3]),
                  static_cast<uint8_t>(sc[4])};
    }
    // A full copy, taken only once a document has loaded, so the early returns above have no
    // screen to put back.
    const Page saved = tk_.screen.page(tk_.page());
    const int cursor = tk_.screen.cursor_shape();
    tk_.screen.set_cursor_shape(CURSOR_HIDDEN);
    while (loaded) {
        ++documents_shown;
        const HelpViewerResult r = help_viewer(tk_, colors, loaded->bytes, loaded->start, printer);
        if (!r.jump) break;
        std::optional<LoadedHelp> next = help.load_document(r.document);
        // A jump to a document that does not load, or below to a label it lacks, ends the loop and
        // closes the help.
        if (!next) break;
        const std::vector<HelpLine> lines = parse_help_document(next->bytes);
        const std::optional<size_t> at = find_anchor(lines, r.label);
        if (!at) break;
        // The anchor's line offset replaces the start that came with the document, so the viewer
        // opens at the label.
        next->start = static_cast<uint32_t>(lines[*at].offset);
        loaded = std::move(next);
    }
    tk_.screen.page(tk_.page()) = saved;
    tk_.screen.set_cursor_shape(cursor);
}

void install_help(Toolkit& tk, HelpFileOpener& opener) {
    // Only the address is kept, so the opener has to live as long as the toolkit may use it.
    tk.help_opener = &opener;
}

void open_help_topic(Toolkit& tk, uint16_t topic) {
    // The push and pop have to stay paired around the call, or the caller's context would be lost.
    push_help_context(tk, topic);
    context_help(tk);
    pop_help_context(tk);
}

}  // namespace kw
