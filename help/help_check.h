// The help check: faults a help file, or a folder of help sources, holds
// (broken links and anchors, documents over 24576 bytes, lines wider than
// the window, topics the program can open that no document serves), one
// "DOCUMENT:LINE: what is wrong" line each.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "help/help_source.h"

namespace kw {

struct HelpSetDocument {
    std::string name;
    std::vector<uint8_t> bytes;
    std::vector<int> source_lines;  // of each compiled line; empty: count lines from 1
};

struct HelpSetTopic {
    uint16_t topic = 0;
    size_t document = 0;
    uint32_t offset = 0;
};

// Documents and topics, read from a help file or compiled from sources.
struct HelpSet {
    std::vector<HelpSetDocument> documents;
    std::vector<HelpSetTopic> topics;
    std::vector<std::string> faults;  // found while reading it
};

// The set a compiled help file holds; a file that cannot be read gives a set
// whose faults say so.
HelpSet read_help_set(const std::vector<uint8_t>& file_bytes, const std::string& file_name);
// Compiles every source of a folder (its ".txt" files, in name order), as
// the help compiler does; the faults of the sources are the set's.
HelpSet compile_help_folder(const std::filesystem::path& dir,
                            std::vector<CompiledHelpDocument>* compiled = nullptr);

// The widest text a line of each kind may show in the window.
constexpr int HELP_TEXT_WIDTH = 65;
constexpr int HELP_LINK_WIDTH = 63;

std::vector<std::string> check_help_set(const HelpSet& set);

}  // namespace kw
