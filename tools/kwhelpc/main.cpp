// kwhelpc: the help compiler. Turns the help sources of a folder (one ".txt"
// file a document, help/source's markup) into the help file the program
// reads. A fault in a source stops it with status 1 and no file written.
//
//     kwhelpc SOURCE_FOLDER OUTPUT_FILE
#include <cstdio>
#include <fstream>
#include <vector>

#include "help/help_check.h"
#include "help/help_file.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: kwhelpc SOURCE_FOLDER OUTPUT_FILE\n");
        return 2;
    }
    std::vector<kw::CompiledHelpDocument> compiled;
    const kw::HelpSet set = kw::compile_help_folder(argv[1], &compiled);
    if (!set.faults.empty() || compiled.empty()) {
        for (const std::string& f : set.faults) std::fprintf(stderr, "%s\n", f.c_str());
        if (compiled.empty()) std::fprintf(stderr, "kwhelpc: no help sources in %s\n", argv[1]);
        return 1;
    }
    std::vector<kw::HelpDocumentBytes> documents;
    for (const kw::HelpSetDocument& d : set.documents) documents.push_back({d.name, d.bytes});
    std::vector<kw::HelpTopicPlace> topics;
    for (const kw::HelpSetTopic& t : set.topics) topics.push_back({t.topic, t.document, t.offset});
    const std::vector<uint8_t> bytes = kw::write_help_file(documents, topics);
    const std::string temp = std::string(argv[2]) + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            std::fprintf(stderr, "kwhelpc: cannot write %s\n", temp.c_str());
            return 1;
        }
    }
    if (std::rename(temp.c_str(), argv[2]) != 0) {
        std::fprintf(stderr, "kwhelpc: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
