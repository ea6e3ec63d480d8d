// Printing a help document; see help_printer.h.
#include "help/help_printer.h"

#include <string_view>

#include "help/help_document.h"
#include "platform/files.h"
#include "screen/cp437.h"
#include "screen/text_screen.h"

namespace kw {
namespace {

// The printable stand-ins of the control characters 0..31 (entry c for c).
constexpr std::string_view CONTROL_STAND_INS = " oo****\xf9\xdbo\xdbo+&&*><|!&$_|^v><--^v";

// Letters count as colour digits in either case, so put_text prints "~Bad" as "ad".
bool is_hex(uint8_t c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool put_text(std::string_view text, HelpPrinter& p) {
    for (size_t i = 0; i < text.size(); ++i) {
        const uint8_t c = static_cast<uint8_t>(text[i]);
        // The mark itself is dropped even when no colour digit follows: "~1Hi" prints "Hi", and
        // "~Go" prints "Go".
        if (c == '~' || c == '@') {
            // A colour escape and its digit are the screen's business.
            if (i + 1 < text.size() && is_hex(static_cast<uint8_t>(text[i + 1]))) ++i;
            continue;
        }
        // Tested before the control characters are replaced, so this byte becomes a run of
        // SKIP_WIDTH spaces whatever its value.
        if (c == SKIP_BYTE) {
            for (int k = 0; k < SKIP_WIDTH; ++k)
                if (!p.put(' ')) return false;
            continue;
        }
        uint8_t out = c;
        if (c >= 1 && c < 32) out = static_cast<uint8_t>(CONTROL_STAND_INS[c]);
        else if (c == 127) out = 254;
        else if (c == 255) out = ' ';
        if (!p.put(out)) return false;
    }
    return true;
}

bool line_end(HelpPrinter& p) {
    // Stops at the first refusal, so a line whose end was not taken is not flushed.
    return p.put(10) && p.put(13) && p.flush();
}

}  // namespace

bool print_help_document(std::span<const uint8_t> doc, HelpPrinter& p) {
    // This opening line end is not flushed by itself; it goes out with the first line.
    if (!p.put(10) || !p.put(13)) return false;
    for (const HelpLine& line : parse_help_document(doc)) {
        switch (line.kind) {
            case HelpLineKind::CENTRED: {
                const int length = static_cast<int>(line.text.size());
                // Centres on 80 columns: 10 bytes of text get 40 - 5 = 35 spaces, and 79 get 1.
                // Longer text starts at the left edge.
                if (length < 80)
                    for (int i = 0; i < 40 - length / 2; ++i)
                        if (!p.put(' ')) return false;
                break;
            }
            case HelpLineKind::LINK:
            case HelpLineKind::FILE_LINK:
                if (!p.put('>') || !p.put(' ')) return false;
                break;
            default: break;
        }
        if (!put_text(line.text, p) || !line_end(p)) return false;
    }
    return true;
}

// Only gathers text in pending_; the file is first touched in flush, so a failed open shows at the
// end of the first line.
bool FilePrinter::put(uint8_t byte) {
    if (failed_) return false;
    if (byte == 13) return true;  // the newline stands for both
    if (byte == 10) {
        pending_ += '\n';
        return true;
    }
    append_utf8(pending_, unicode_of_cp437(byte));
    return true;
}

bool FilePrinter::flush() {
    if (failed_) return false;
    // Each flush opens the file by name and seeks to its end, which is what makes printing append.
    File f = files_.exists(name_) ? files_.open(name_, OpenMode::UPDATE) : files_.create(name_);
    const std::span<const uint8_t> bytes{reinterpret_cast<const uint8_t*>(pending_.data()),
                                         pending_.size()};
    if (!f.is_open() || !f.seek(f.size()) || !f.write(bytes)) {
        // The failure is lasting: from here on put and flush both return false.
        failed_ = true;
        return false;
    }
    // Emptied only after a successful write; otherwise the next flush would write the same text
    // again.
    pending_.clear();
    return true;
}

}  // namespace kw
