// The help check; see help_check.h.
#include "help/help_check.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>

#include "help/help_document.h"
#include "help/help_file.h"
#include "help/help_topics.h"
#include "help/help_viewer.h"
#include "screen/text_screen.h"

namespace kw {
namespace {

// Turns a help file or a folder of help sources into a HelpSet and lists what is broken in it. The
// two builders, read_help_set and compile_help_folder, store the faults they meet in the set
// itself; check_help_set starts from that list and adds what can be judged only on finished
// documents, such as links from one to another. Topics refer to documents by index into
// set.documents, so that list must keep its order once topics point into it. A line number of 0 in
// a fault means that no single line is to blame.
std::string fault(const std::string& doc, int line, const std::string& what) {
    std::string s = doc;
    s += ':';
    s += std::to_string(line);
    s += ": ";
    s += what;
    return s;
}

int source_line(const HelpSetDocument& d, size_t index) {
    return index < d.source_lines.size() ? d.source_lines[index] : static_cast<int>(index) + 1;
}

const HelpSetDocument* find_document(const HelpSet& set, std::string_view name) {
    for (const HelpSetDocument& d : set.documents)
        if (same_name(d.name, name)) return &d;
    return nullptr;
}

// The parsed lines may be a temporary here because only the presence of an index is kept, not a
// view into them.
bool has_anchor(const HelpSetDocument& d, std::string_view label) {
    return find_anchor(parse_help_document(d.bytes), label).has_value();
}

}  // namespace

HelpSet read_help_set(const std::vector<uint8_t>& bytes, const std::string& file_name) {
    HelpSet set;
    HelpFile file;
    const bool ok = file.open(
        [&bytes](uint64_t position, std::span<uint8_t> out) -> size_t {
            // This test must come first, or the subtraction below could wrap. A read across the
            // end is cut: with 100 bytes, 20 asked for at 90 give 10, and HelpFile::open takes a
            // short count as failure.
            if (position >= bytes.size()) return 0;
            const size_t n = std::min<size_t>(out.size(), bytes.size() - position);
            std::copy_n(bytes.begin() + static_cast<long>(position), n, out.begin());
            return n;
        },
        bytes.size());
    if (!ok) {
        set.faults.push_back(
            fault(file_name, 0, "not a help file: its index or topic table is cut short"));
        return set;
    }
    for (const HelpIndexEntry& e : file.index()) {
        HelpSetDocument d;
        d.name = e.name;
        // The sum is made in 64 bits because two 32-bit fields can wrap: position 4294967295 with
        // length 1 would otherwise come to 0 and pass.
        if (static_cast<uint64_t>(e.position) + e.length > bytes.size()) {
            set.faults.push_back(fault(e.name, 0, "the document lies past the file's end"));
        } else {
            d.bytes.assign(bytes.begin() + e.position, bytes.begin() + e.position + e.length);
            // An oversized document is not well formed either, but check_help_set reports its
            // size, so it gets no fault about its first and last byte here.
            if (!well_formed_document(d.bytes) && d.bytes.size() <= MAX_HELP_DOCUMENT)
                set.faults.push_back(
                    fault(e.name, 0, "the document does not start with 1 and end with 0"));
        }
        // Pushed even when its bytes lie past the file's end, so that set.documents[i] stays the
        // document of file.index()[i]; the topic loop below uses one index for both.
        set.documents.push_back(std::move(d));
    }
    const auto& topics = file.topics();
    for (size_t t = 0; t < topics.size(); ++t) {
        // Length 0 marks a topic without a document. That is no fault by itself; check_help_set
        // complains only if the program uses the topic.
        if (topics[t].length == 0) continue;
        // The document count stands for "not found". When several entries share position and
        // length, the last one is taken.
        size_t found = set.documents.size();
        for (size_t i = 0; i < file.index().size(); ++i)
            if (file.index()[i].position == topics[t].position &&
                file.index()[i].length == topics[t].length)
                found = i;
        std::string name = "topic ";
        name += std::to_string(t);
        if (found == set.documents.size()) {
            set.faults.push_back(fault(name, 0, "points at no document of the index"));
            continue;
        }
        // A document left empty above fails this test for every offset, even 0, so its topics are
        // reported too.
        if (topics[t].offset >= set.documents[found].bytes.size()) {
            set.faults.push_back(fault(name, 0, "starts past its document's end"));
            continue;
        }
        set.topics.push_back({static_cast<uint16_t>(t), found, topics[t].offset});
    }
    return set;
}

HelpSet compile_help_folder(const std::filesystem::path& dir,
                            std::vector<CompiledHelpDocument>* compiled) {
    HelpSet set;
    std::vector<std::filesystem::path> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(dir, error))
        if (entry.is_regular_file() && entry.path().extension() == ".txt")
            files.push_back(entry.path());
    if (error) {
        set.faults.push_back(fault(dir.string(), 0, "cannot read the folder"));
        return set;
    }
    // Directory iteration has no specified order. Sorting fixes the document indices and decides
    // which file keeps a topic that two files place.
    std::sort(files.begin(), files.end());
    std::set<uint16_t> placed;
    for (const std::filesystem::path& p : files) {
        std::ifstream in(p, std::ios::binary);
        const std::string source((std::istreambuf_iterator<char>(in)),
                                 std::istreambuf_iterator<char>());
        CompiledHelpDocument doc = compile_help_source(p.filename().string(), source);
        for (const HelpSourceFault& f : doc.faults)
            set.faults.push_back(fault(doc.name, f.line, f.what));
        const size_t index = set.documents.size();
        for (const CompiledHelpDocument::Topic& t : doc.topics) {
            // The set of placed topics spans all files: the first placement stays, and a later one
            // is reported and dropped.
            if (!placed.insert(t.topic).second) {
                std::string what = "topic ";
                what += std::to_string(t.topic);
                what += " is placed twice";
                set.faults.push_back(fault(doc.name, t.line, what));
                continue;
            }
            set.topics.push_back({t.topic, index, t.offset});
        }
        // The bytes are copied here because the next line moves doc away. If compiled starts
        // empty, a topic's document index fits both lists.
        set.documents.push_back({doc.name, doc.bytes, doc.source_lines});
        if (compiled) compiled->push_back(std::move(doc));
    }
    return set;
}

std::vector<std::string> check_help_set(const HelpSet& set) {
    std::vector<std::string> faults = set.faults;
    std::set<std::string> names;
    for (const HelpSetDocument& d : set.documents) {
        if (d.name.empty() || d.name.size() > HELP_NAME_FIELD - 1)
            faults.push_back(fault(d.name, 0, "a document name of 1..12 characters"));
        // Folded to one case because find_document ignores case: "Keys.hlp" and "KEYS.HLP" would
        // be one name to a link. The cast to unsigned char is needed since toupper is undefined
        // for most negative values.
        std::string upper = d.name;
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (!names.insert(upper).second)
            faults.push_back(fault(d.name, 0, "two documents of this name"));
        if (d.bytes.size() > MAX_HELP_DOCUMENT) {
            std::string what = "the document is ";
            what += std::to_string(d.bytes.size());
            what += " bytes, over 24576";
            faults.push_back(fault(d.name, 0, what));
        }
        const std::vector<HelpLine> lines = parse_help_document(d.bytes);
        for (size_t i = 0; i < lines.size(); ++i) {
            const HelpLine& l = lines[i];
            const int line = source_line(d, i);
            const int width = color_string_length(l.text);
            const bool link = l.kind == HelpLineKind::LINK || l.kind == HelpLineKind::FILE_LINK;
            // Links have two columns less: a text of 64 columns passes on a plain line and is a
            // fault on a link.
            const int room = link ? HELP_LINK_WIDTH : HELP_TEXT_WIDTH;
            if (width > room) {
                std::string what = "the line shows ";
                what += std::to_string(width);
                what += " columns, the window ";
                what += std::to_string(room);
                faults.push_back(fault(d.name, line, what));
            }
            if (l.kind == HelpLineKind::LINK && !find_anchor(lines, l.label)) {
                std::string what = "a link to the missing anchor \"";
                what += l.label;
                what += '"';
                faults.push_back(fault(d.name, line, what));
            }
            if (l.kind == HelpLineKind::FILE_LINK) {
                const HelpSetDocument* target = find_document(set, l.document);
                std::string what;
                // The anchor is looked up only once the document is found, so a bad file link
                // gives one fault; an empty text means the link is good.
                if (!target) {
                    what = "a link to the missing document \"";
                    what += l.document;
                    what += '"';
                } else if (!has_anchor(*target, l.label)) {
                    what = "a link to the missing anchor \"";
                    what += l.label;
                    what += "\" of ";
                    what += target->name;
                }
                if (!what.empty()) faults.push_back(fault(d.name, line, what));
            }
        }
    }
    // What the viewer's F1 and Alt+F1 open.
    const struct {
        std::string_view document, label;
    } fixed[] = {{HELP_ON_HELP_DOCUMENT, HELP_ON_HELP_LABEL}, {CONTENTS_DOCUMENT, CONTENTS_LABEL}};
    // A missing document and a missing anchor share one message; the document's name stands at the
    // head of the fault.
    for (const auto& f : fixed) {
        const HelpSetDocument* d = find_document(set, f.document);
        if (!d || !has_anchor(*d, f.label)) {
            std::string what = "no anchor \"";
            what += f.label;
            what += "\", which the viewer opens";
            faults.push_back(fault(std::string(f.document), 0, what));
        }
    }
    // A topic dropped while the set was built, say for an offset past its document's end, is
    // absent from set.topics and so is reported a second time here if the program uses it.
    for (const HelpTopicUse& use : HELP_TOPICS_USED) {
        const bool placed =
            std::any_of(set.topics.begin(), set.topics.end(),
                        [&](const HelpSetTopic& t) { return t.topic == use.topic; });
        if (placed) continue;
        std::string name = "topic ";
        name += std::to_string(use.topic);
        std::string what = "no document for ";
        what += use.what;
        faults.push_back(fault(name, 0, what));
    }
    return faults;
}

}  // namespace kw
