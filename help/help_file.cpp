// The help file's layout; see help_file.h.
#include "help/help_file.h"

#include <algorithm>

#include "help/help_document.h"

namespace kw {
namespace {

// Reads and writes the help file: an index of documents, a table of topics, then the documents'
// bytes. HelpFile::open loads both tables and keeps the byte source; later loads fetch one
// document at a time through read_document, which does the checks on position, length and shape.
// Whatever the source refers to must therefore outlive the HelpFile. write_help_file lays out the
// same format in one buffer, working out every position before any document is appended.
uint32_t get32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

void put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

}  // namespace

bool HelpFile::open(HelpByteSource source, uint64_t file_size) {
    source_ = std::move(source);
    size_ = file_size;
    // Cleared so that the object can be opened again. A failure at the topic table leaves the
    // index filled, so use the tables only after true.
    index_.clear();
    topics_.clear();
    uint8_t head[2];
    if (source_(0, head) != 2) return false;
    const size_t n = static_cast<size_t>(head[0] | head[1] << 8);
    // The 4 stands for the two 2-byte counts. Testing against the file's size first keeps a bad
    // count from causing a large allocation.
    if (4 + HELP_INDEX_ENTRY * n > size_) return false;
    // The 2 extra bytes take in the topic count, which follows the index directly.
    std::vector<uint8_t> table(HELP_INDEX_ENTRY * n + 2);
    if (source_(2, table) != table.size()) return false;
    for (size_t i = 0; i < n; ++i) {
        const uint8_t* e = table.data() + HELP_INDEX_ENTRY * i;
        HelpIndexEntry entry;
        const char* name = reinterpret_cast<const char*>(e);
        // Stops at the first 0 or after 13 bytes, so a field without a 0 gives a 13-character
        // name, which check_help_set reports.
        entry.name.assign(name, std::find(name, name + HELP_NAME_FIELD, '\0'));
        entry.position = get32(e + HELP_NAME_FIELD);
        entry.length = get32(e + HELP_NAME_FIELD + 4);
        index_.push_back(entry);
    }
    const size_t t =
        static_cast<size_t>(table[HELP_INDEX_ENTRY * n] | table[HELP_INDEX_ENTRY * n + 1] << 8);
    if (4 + HELP_INDEX_ENTRY * n + HELP_TOPIC_ENTRY * t > size_) return false;
    std::vector<uint8_t> topic_bytes(HELP_TOPIC_ENTRY * t);
    if (source_(4 + HELP_INDEX_ENTRY * n, topic_bytes) != topic_bytes.size()) return false;
    for (size_t i = 0; i < t; ++i) {
        const uint8_t* e = topic_bytes.data() + HELP_TOPIC_ENTRY * i;
        topics_.push_back({get32(e), get32(e + 4), get32(e + 8)});
    }
    return true;
}

std::optional<std::vector<uint8_t>> HelpFile::read_document(uint32_t position,
                                                            uint32_t length) const {
    if (length == 0 || length > MAX_HELP_DOCUMENT) return std::nullopt;
    // Added in 64 bits so that a large position cannot wrap around and pass.
    if (static_cast<uint64_t>(position) + length > size_) return std::nullopt;
    std::vector<uint8_t> bytes(length);
    if (source_(position, bytes) != length) return std::nullopt;
    if (!well_formed_document(bytes)) return std::nullopt;
    return bytes;
}

std::optional<LoadedHelp> HelpFile::load_topic(uint16_t topic) const {
    // Topics inside the table that no document serves have length 0 and are refused by
    // read_document.
    if (topic >= topics_.size()) return std::nullopt;
    const HelpTopicEntry& e = topics_[topic];
    std::optional<std::vector<uint8_t>> bytes = read_document(e.position, e.length);
    if (!bytes || e.offset >= bytes->size()) return std::nullopt;
    LoadedHelp loaded;
    // Matches by position alone, and the last match gives the name; without a match the document
    // still loads, with an empty name.
    for (const HelpIndexEntry& d : index_)
        if (d.position == e.position) loaded.name = d.name;
    loaded.bytes = std::move(*bytes);
    loaded.start = e.offset;
    return loaded;
}

std::optional<LoadedHelp> HelpFile::load_document(std::string_view name) const {
    for (const HelpIndexEntry& d : index_) {
        if (!same_name(d.name, name)) continue;
        std::optional<std::vector<uint8_t>> bytes = read_document(d.position, d.length);
        // The first entry of that name decides: if its bytes are refused, later entries of the
        // same name are not tried.
        if (!bytes) return std::nullopt;
        // Start 1 is the first line, just past the leading byte 1.
        return LoadedHelp{d.name, std::move(*bytes), 1};
    }
    return std::nullopt;
}

std::vector<uint8_t> write_help_file(const std::vector<HelpDocumentBytes>& documents,
                                     const std::vector<HelpTopicPlace>& topics) {
    size_t topic_count = 0;
    for (const HelpTopicPlace& t : topics)
        topic_count = std::max<size_t>(topic_count, t.topic + 1u);
    const size_t n = documents.size();
    // The documents begin right after both tables: with 2 documents and 2 as the highest topic,
    // that is 4 + 42 + 36 = 82. The second document then lies at 82 plus the first one's length.
    uint32_t position =
        static_cast<uint32_t>(4 + HELP_INDEX_ENTRY * n + HELP_TOPIC_ENTRY * topic_count);
    std::vector<uint32_t> positions;
    std::vector<uint8_t> out;
    put16(out, static_cast<uint16_t>(n));
    for (const HelpDocumentBytes& d : documents) {
        // Cut to 12 characters so that the 13-byte field keeps a closing 0.
        std::string name = d.name.substr(0, HELP_NAME_FIELD - 1);
        for (size_t i = 0; i < HELP_NAME_FIELD; ++i)
            out.push_back(i < name.size() ? static_cast<uint8_t>(name[i]) : 0);
        positions.push_back(position);
        put32(out, position);
        put32(out, static_cast<uint32_t>(d.bytes.size()));
        position += static_cast<uint32_t>(d.bytes.size());
    }
    put16(out, static_cast<uint16_t>(topic_count));
    // Entries start as zeros, which is how a topic nobody places gets length 0.
    std::vector<HelpTopicEntry> table(topic_count);
    for (const HelpTopicPlace& t : topics) {
        // A place naming no listed document is skipped. If a topic is placed twice, the later
        // place overwrites the earlier.
        if (t.document >= n) continue;
        table[t.topic] = {positions[t.document],
                          static_cast<uint32_t>(documents[t.document].bytes.size()), t.offset};
    }
    for (const HelpTopicEntry& e : table) {
        put32(out, e.position);
        put32(out, e.length);
        put32(out, e.offset);
    }
    // Must run in the same order as the index loop, or the positions already written would point
    // at the wrong documents.
    for (const HelpDocumentBytes& d : documents)
        out.insert(out.end(), d.bytes.begin(), d.bytes.end());
    return out;
}

}  // namespace kw
