// The help file "kwt_help.fil": an index of documents and a table of topics.
//
//     0        2        N, the number of documents
//     2        21 * N   per document: a 13-byte name (0-terminated), its
//                       4-byte position in the file and 4-byte length
//     2 + 21N  2        T, the number of topics
//     4 + 21N  12 * T   per topic: the document's position and length, and
//                       the 4-byte offset of the topic's line in it
//     ...               the documents
//
// Everything is little-endian. A topic that no document serves has length 0.
// The reader checks what it reads against the file: a topic at or past T, a
// length of 0 or over 24576, bytes past the file's end, or a document
// without its leading 1 and final 0 is refused (the viewer beeps).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kw {

constexpr size_t HELP_NAME_FIELD = 13;
constexpr size_t HELP_INDEX_ENTRY = 21;
constexpr size_t HELP_TOPIC_ENTRY = 12;

struct HelpIndexEntry {
    std::string name;
    uint32_t position = 0;
    uint32_t length = 0;
};

struct HelpTopicEntry {
    uint32_t position = 0;
    uint32_t length = 0;
    uint32_t offset = 0;
};

struct LoadedHelp {
    std::string name;  // the document's name in the index (empty when not found there)
    std::vector<uint8_t> bytes;
    uint32_t start = 0;  // the offset to start at
};

// Reads bytes at a position of the file; the count read (short at its end).
using HelpByteSource = std::function<size_t(uint64_t position, std::span<uint8_t> out)>;

class HelpFile {
public:
    // Reads the index and the topic table; false when they are not all there.
    bool open(HelpByteSource source, uint64_t file_size);

    const std::vector<HelpIndexEntry>& index() const { return index_; }
    const std::vector<HelpTopicEntry>& topics() const { return topics_; }

    // The document of a topic from the topic's line; none when refused.
    std::optional<LoadedHelp> load_topic(uint16_t topic) const;
    // A document by its name (without regard to case), from its start.
    std::optional<LoadedHelp> load_document(std::string_view name) const;
    std::optional<std::vector<uint8_t>> read_document(uint32_t position, uint32_t length) const;

private:
    HelpByteSource source_;
    uint64_t size_ = 0;
    std::vector<HelpIndexEntry> index_;
    std::vector<HelpTopicEntry> topics_;
};

// A compiled document for the writer.
struct HelpDocumentBytes {
    std::string name;
    std::vector<uint8_t> bytes;
};

// Where a topic opens: a document of the list and the offset of a line.
struct HelpTopicPlace {
    uint16_t topic = 0;
    size_t document = 0;
    uint32_t offset = 0;
};

// The file's bytes; topics not placed get length 0. The topic table runs to
// the highest topic placed.
std::vector<uint8_t> write_help_file(const std::vector<HelpDocumentBytes>& documents,
                                     const std::vector<HelpTopicPlace>& topics);

}  // namespace kw
