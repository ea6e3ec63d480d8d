// The source form of help documents: one plain text file a document, turned
// into the bytes of the help file by the help compiler (tools/kwhelpc) at
// build time. docs/help.md describes the markup:
//
//     % a comment                     (not part of the document)
//     %topic 91                       topic 91 opens at the next line
//     %syntax 10                      the syntax of command 10, from the
//                                     program's own command table
//     %commands                       the syntax of every command
//     %example ... %end               a robot program shown as it is; every
//                                     line of it must assemble
//     $Centred text
//     :label|Anchor text
//     >label|Link text                to an anchor of this document
//     <FILE.HLP:label|Link text       to an anchor of another document
//     any other line                  plain text (a colour string)
//
// In every line "\xNN" stands for the byte NN and a backslash before any
// other character for that character ("\$" starts a plain line with "$").
// An anchor whose label is three digits also opens that topic.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kw {

struct HelpSourceFault {
    int line = 0;  // of the source, from 1
    std::string what;
};

struct HelpSourceExample {
    int line = 0;  // of the example's first program line
    std::vector<std::string> program;
};

struct CompiledHelpDocument {
    std::string name;  // the document's name in the index ("MAIN.HLP")
    std::vector<uint8_t> bytes;
    struct Topic {
        uint16_t topic;
        uint32_t offset;
        int line;
    };
    std::vector<Topic> topics;
    std::vector<HelpSourceExample> examples;
    // The source line of each compiled line, in order.
    std::vector<int> source_lines;
    std::vector<HelpSourceFault> faults;
};

// The index name of a source file: its name in capitals with ".HLP" for a
// ".txt" or no extension ("main.txt" gives "MAIN.HLP").
std::string help_document_name(std::string_view file_name);

// The syntax lines the help shows for one command (empty for a number
// without a text form) and for all of them, sorted.
std::string command_syntax(unsigned number);
std::vector<std::string> command_syntax_lines();

CompiledHelpDocument compile_help_source(std::string_view name, std::string_view source);

}  // namespace kw
