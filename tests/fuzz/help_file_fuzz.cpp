// A help file from outside: the index and topic table read, every topic and
// every document loaded, their lines walked and printed, and the whole file
// checked as kwtool help-check does. The same bytes also go through the help
// compiler as a source document.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "help/help_check.h"
#include "help/help_document.h"
#include "help/help_file.h"
#include "help/help_printer.h"
#include "help/help_source.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    kw::HelpFile file;
    const bool opened = file.open(
        [&bytes](uint64_t position, std::span<uint8_t> out) -> size_t {
            if (position >= bytes.size()) return 0;
            const size_t n = std::min<size_t>(out.size(), bytes.size() - position);
            std::copy_n(bytes.begin() + static_cast<long>(position), n, out.begin());
            return n;
        },
        bytes.size());
    if (opened) {
        for (size_t t = 0; t < file.topics().size(); ++t) {
            const std::optional<kw::LoadedHelp> doc = file.load_topic(static_cast<uint16_t>(t));
            if (!doc) continue;
            // What the viewer is handed is always a whole document it may show.
            if (!kw::well_formed_document(doc->bytes) || doc->start >= doc->bytes.size())
                std::abort();
            const std::vector<kw::HelpLine> lines = kw::parse_help_document(doc->bytes);
            (void)kw::line_at_offset(lines, doc->start);
            kw::RecordingPrinter printer;
            (void)kw::print_help_document(doc->bytes, printer);
        }
        for (const kw::HelpIndexEntry& e : file.index()) (void)file.load_document(e.name);
    }
    (void)kw::check_help_set(kw::read_help_set(bytes, "FUZZ.FIL"));
    const kw::CompiledHelpDocument source = kw::compile_help_source(
        "fuzz.txt", std::string_view(reinterpret_cast<const char*>(data), size));
    if (source.bytes.empty() || source.bytes.front() != 1 || source.bytes.back() != 0) std::abort();
    return 0;
}
