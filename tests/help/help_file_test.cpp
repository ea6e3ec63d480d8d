// The help file: the sources compiled and read back, damaged files refused,
// the shipped help clean and complete, and its examples assembling.
#include "help/help_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "help/help_check.h"
#include "help/help_document.h"
#include "help/help_source.h"
#include "help/help_topics.h"
#include "robot/assembler.h"
#include "robot/command_table_data.h"
#include "tests/support/kwtool_runner.h"

namespace kw {
namespace {

// A missing file gives an empty vector, not an error, so a wrong path shows up later as a help
// file that cannot be read.
std::vector<uint8_t> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The reader passed to `open` holds `bytes` by reference, so the vector must outlive the returned
// `HelpFile`. The callers keep theirs in a local declared before it. `ok` is for tests that expect
// `open` to fail, and others may leave it out.
HelpFile open_bytes(const std::vector<uint8_t>& bytes, bool* ok = nullptr) {
    HelpFile f;
    const bool opened = f.open(
        [&bytes](uint64_t position, std::span<uint8_t> out) -> size_t {
            // This check must come before the subtraction below, which would wrap to a huge count
            // for a position past the end.
            if (position >= bytes.size()) return 0;
            // A read that runs over the end is cut short: asked for 10 bytes at position 95 of
            // 100, the reader gives 5 and returns 5.
            const size_t n = std::min<size_t>(out.size(), bytes.size() - position);
            std::copy_n(bytes.begin() + static_cast<long>(position), n, out.begin());
            return n;
        },
        bytes.size());
    if (ok) *ok = opened;
    return f;
}

// Two small documents with a topic in each.
std::vector<uint8_t> small_file() {
    // The first document gets its topic from the numeric anchor label 001, the second from a
    // `%topic` line.
    const CompiledHelpDocument a =
        compile_help_source("a.txt", ":001|First\nplain\n>two|to two\n:two|Two\n");
    const CompiledHelpDocument b =
        compile_help_source("b.txt", "$Centred\n%topic 3\n<A.HLP:two|back\n");
    // Each topic row holds the topic number, the index of its document and the byte offset to open
    // at. Topic 2 has no row and 3 is the highest, which the tests of unserved topics rely on.
    return write_help_file({{a.name, a.bytes}, {b.name, b.bytes}},
                           {{1, 0, a.topics[0].offset}, {3, 1, b.topics[0].offset}});
}

// Backslashes are doubled for C++, so the source really holds `\x05` and `\$`. The first is an
// escape for a byte, the second keeps a line that starts with a dollar from being centred.
TEST(HelpSource, MarkupBecomesTheLinesOfTheDocument) {
    const CompiledHelpDocument d =
        compile_help_source("x.txt",
                            "% comment\n$Title\n:here|Anchor\n>here|Local\n<MAIN.HLP:072|Remote\n"
                            "~4Plain\\x05tab\n\\$dollar\n%example\nset \"a\" to 1\n%end\n");
    ASSERT_TRUE(d.faults.empty());
    EXPECT_EQ(d.name, "X.HLP");
    const std::vector<HelpLine> lines = parse_help_document(d.bytes);
    // Ten source lines give seven: the comment, `%example` and `%end` leave nothing in the
    // document, while the program line between them stays as text.
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0].kind, HelpLineKind::CENTRED);
    EXPECT_EQ(lines[0].text, "Title");
    EXPECT_EQ(lines[1].kind, HelpLineKind::ANCHOR);
    EXPECT_EQ(lines[1].label, "here");
    EXPECT_EQ(lines[2].kind, HelpLineKind::LINK);
    EXPECT_EQ(lines[3].kind, HelpLineKind::FILE_LINK);
    EXPECT_EQ(lines[3].document, "MAIN.HLP");
    EXPECT_EQ(lines[3].label, "072");
    // The colour code `~4` stays in the text for the viewer to act on. Only the `\x05` escape is
    // turned into its byte.
    EXPECT_EQ(lines[4].text, "~4Plain\x05tab");
    EXPECT_EQ(lines[5].kind, HelpLineKind::PLAIN);
    EXPECT_EQ(lines[5].text, "$dollar");
    EXPECT_EQ(lines[6].text, "set \"a\" to 1");
    ASSERT_EQ(d.examples.size(), 1u);
    EXPECT_EQ(d.examples[0].line, 9);
    // The anchor's bytes as the file keeps them.
    const std::vector<uint8_t> anchor{255, ':', 4, 'h', 'e', 'r', 'e', 0, 'A'};
    // After 255 and the colon comes the length of the label, 4 for "here", then the label, a 0 and
    // the text. The line's `offset` must point at the 255.
    EXPECT_TRUE(std::equal(anchor.begin(), anchor.end(),
                           d.bytes.begin() + static_cast<long>(lines[1].offset)));
    // A document starts with byte 1 and ends with byte 0. `check_help_set` reports one that does
    // not.
    EXPECT_EQ(d.bytes.front(), 1);
    EXPECT_EQ(d.bytes.back(), 0);
}

TEST(HelpSource, SyntaxLinesComeFromTheCommandTable) {
    EXPECT_EQ(command_syntax(10), "SET \"text\" to n");
    EXPECT_EQ(command_syntax(22), "IF color thing p to dir \"text\"");
    EXPECT_EQ(command_syntax(47), "");  // the blank line has no text form
    const CompiledHelpDocument d = compile_help_source("c.txt", "%syntax 2\n%commands\n");
    ASSERT_TRUE(d.faults.empty());
    const std::vector<HelpLine> lines = parse_help_document(d.bytes);
    // `%syntax` sets its line in by two spaces and puts a colour code before the command's
    // notation.
    EXPECT_EQ(lines[0].text, "  ~fWAIT n");
    const std::vector<std::string> all = command_syntax_lines();
    // One line comes from `%syntax 2`, and `%commands` adds one for each command that has a text
    // form.
    EXPECT_EQ(lines.size(), 1 + all.size());
    EXPECT_NE(std::find(all.begin(), all.end(), "COPY OVERLAY BLOCK at n n for n n to n n"),
              all.end());
    // Command 47 exists but has no text form, so asking for its syntax is a fault and not an empty
    // line. The number 300 is refused as well.
    EXPECT_FALSE(compile_help_source("c.txt", "%syntax 47\n").faults.empty());
    EXPECT_FALSE(compile_help_source("c.txt", "%syntax 300\n").faults.empty());
}

TEST(HelpSource, FaultsOfBrokenMarkup) {
    // Lines count from 1. A 0 here means that the line is not checked, as for the `%example` that
    // is never closed and the `%topic` with no line after it to mark.
    const struct {
        const char* source;
        int line;
    } cases[] = {
        {"ok\n>nolabelbar\n", 2}, {"<NOCOLON|x\n", 1},  {"%topic x\n", 1},
        {"%example\nend\n", 0},   {"%end\n", 1},        {"bad \\x4\n", 1},
        {"%topic 5\n", 0},        {"%frobnicate\n", 1}, {":|empty label\n", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        const CompiledHelpDocument d = compile_help_source("f.txt", c.source);
        // This must stop the test, since `faults[0]` is read next.
        ASSERT_FALSE(d.faults.empty());
        if (c.line) {
            EXPECT_EQ(d.faults[0].line, c.line);
        }
    }
}

TEST(HelpFile, TheShippedFileReadsBackToItsSources) {
    std::vector<CompiledHelpDocument> compiled;
    // The call returns the set, with its topics and faults, and also fills `compiled` with the
    // documents as the shipped file should hold them.
    const HelpSet sources = compile_help_folder(KW_HELP_SOURCE_DIR, &compiled);
    ASSERT_TRUE(sources.faults.empty());
    const std::vector<uint8_t> bytes = read_file(KW_HELP_FILE);
    const HelpSet read = read_help_set(bytes, "kwt_help.fil");
    ASSERT_TRUE(read.faults.empty());
    ASSERT_EQ(read.documents.size(), compiled.size());
    // Documents are compared index by index, so the shipped file must keep the order of the
    // compiled folder as well as the bytes. It fails here when a source was edited and the file
    // not built again.
    for (size_t i = 0; i < compiled.size(); ++i) {
        EXPECT_EQ(read.documents[i].name, compiled[i].name);
        EXPECT_EQ(read.documents[i].bytes, compiled[i].bytes);
    }
    ASSERT_EQ(read.topics.size(), sources.topics.size());
    for (const HelpSetTopic& t : sources.topics) {
        // Topics are looked up by number, since the two lists need not be in the same order. The
        // equal sizes checked above keep extra topics from slipping through.
        const auto it = std::find_if(read.topics.begin(), read.topics.end(),
                                     [&](const HelpSetTopic& r) { return r.topic == t.topic; });
        // The iterator is used right below, so a missing topic has to end the test here.
        ASSERT_NE(it, read.topics.end()) << t.topic;
        EXPECT_EQ(it->document, t.document);
        EXPECT_EQ(it->offset, t.offset);
    }
    // The contents open on their anchor.
    const HelpFile f = open_bytes(bytes);
    const std::optional<LoadedHelp> main = f.load_topic(72);
    ASSERT_TRUE(main);
    EXPECT_EQ(main->name, "MAIN.HLP");
    const std::vector<HelpLine> lines = parse_help_document(main->bytes);
    // `start` is a byte offset into the document. `line_at_offset` turns it into a line index, and
    // that line must be the anchor 072 itself.
    EXPECT_EQ(lines[line_at_offset(lines, main->start)].label, "072");
    // Names are stored in capitals, so finding this one shows that the case of the letters does
    // not matter.
    ASSERT_TRUE(f.load_document("helponhe.hlp"));
}

TEST(HelpFile, EveryTopicTheProgramOpensHasADocument) {
    const std::vector<uint8_t> bytes = read_file(KW_HELP_FILE);
    const HelpSet set = read_help_set(bytes, "kwt_help.fil");
    const HelpFile f = open_bytes(bytes);
    // The list names the topics the program opens. `EveryTopicTheCodeNamesIsListed` checks the
    // list against the code, and this loop checks the shipped file against the list.
    for (const HelpTopicUse& use : HELP_TOPICS_USED) {
        SCOPED_TRACE(use.what);
        EXPECT_TRUE(f.load_topic(use.topic)) << "topic " << use.topic;
    }
    const std::vector<std::string> faults = check_help_set(set);
    // Each fault becomes a failure of its own and the loop goes on, so one run shows the whole
    // list.
    for (const std::string& fault : faults) ADD_FAILURE() << fault;
}

TEST(HelpFile, DamagedFilesAreRefused) {
    const std::vector<uint8_t> good = small_file();
    {
        // The undamaged file must open and serve its topics first, or the refusals below would
        // prove nothing.
        const HelpFile f = open_bytes(good);
        ASSERT_TRUE(f.load_topic(1));
        ASSERT_TRUE(f.load_topic(3));
        EXPECT_FALSE(f.load_topic(2));  // a topic no document serves
        EXPECT_FALSE(f.load_topic(4));  // past the table
        EXPECT_FALSE(f.load_document("C.HLP"));
    }
    // Writes the lowest byte first: 30000 is 0x7530 and is stored as 0x30, 0x75, 0, 0.
    auto put32 = [](std::vector<uint8_t>& b, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
    };
    // Two bytes, the document count, come before the index.
    const size_t first_doc = 2;             // index entry of A.HLP
    // Two documents take 21 bytes each, the other fixed bytes make 4, and topic 0 has a 12-byte
    // entry of its own, so entry 1 starts at 4 + 42 + 12 = 58. Its position, length and offset
    // follow at 58, 62 and 66. A change of the format must be carried over here.
    const size_t topic1 = 4 + 21 * 2 + 12;  // topic table entry 1
    // Damage to the tables stops the file from opening, as when the cut at 60 falls inside entry
    // 1. Damage to one topic's entry is found only when that topic is loaded. The case without an
    // end byte takes the low byte of A.HLP's length from its index entry, which is enough for so
    // short a document, and stores one less.
    const struct {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
        bool opens;
    } cases[] = {
        {"a document count past the file", [](auto& b) { b[0] = 200; }, false},
        {"a file cut inside the topic table", [](auto& b) { b.resize(60); }, false},
        {"a topic past the file's end", [&](auto& b) { put32(b, topic1, 100000); }, true},
        {"a length of 0", [&](auto& b) { put32(b, topic1 + 4, 0); }, true},
        {"a length over 24576", [&](auto& b) { put32(b, topic1 + 4, 30000); }, true},
        {"a document without its end byte",
         [&](auto& b) { put32(b, topic1 + 4, static_cast<uint32_t>(b[first_doc + 17] - 1)); },
         true},
        {"an offset past the document", [&](auto& b) { put32(b, topic1 + 8, 9999); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case damages a fresh copy, so the faults do not add up.
        std::vector<uint8_t> bytes = good;
        c.damage(bytes);
        bool ok = false;
        const HelpFile f = open_bytes(bytes, &ok);
        EXPECT_EQ(ok, c.opens);
        if (ok) {
            EXPECT_FALSE(f.load_topic(1));
        }
    }
}

TEST(HelpCheck, FindsTheFaultsOfBrokenSources) {
    // The columns count what is shown: 60 digits, `~f` and 4 digits make 64, as the colour code
    // takes no room. A link may show 63 columns, plain text 65. `topic 72 is placed twice` arises
    // because the shipped sources in the same folder already place it.
    const struct {
        const char* file;
        const char* source;
        const char* fault;
    } cases[] = {
        {"broken.txt", ">nowhere|a link\n",
         "BROKEN.HLP:1: a link to the missing anchor \"nowhere\""},
        {"broken.txt", "x\n<NONE.HLP:a|a link\n",
         "BROKEN.HLP:2: a link to the missing document \"NONE.HLP\""},
        {"broken.txt", "<MAIN.HLP:zzz|a link\n",
         "BROKEN.HLP:1: a link to the missing anchor \"zzz\" of MAIN.HLP"},
        {"broken.txt", "0123456789012345678901234567890123456789012345678901234567890123456789\n",
         "BROKEN.HLP:1: the line shows 70 columns, the window 65"},
        {"broken.txt",
         ">x|012345678901234567890123456789012345678901234567890123456789~f0123\n:x|\n",
         "BROKEN.HLP:1: the line shows 64 columns, the window 63"},
        {"broken.txt", "%topic 72\nagain\n", "topic 72 is placed twice"},
        {"helponhe.txt", "no anchor\n",
         "HELPONHE.HLP:0: no anchor \"000\", which the viewer opens"},
        {"broken.txt", "\\xzz\n", "BROKEN.HLP:1: a broken escape"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        // The process number in the name keeps test programs running at the same time out of each
        // other's folder.
        const std::filesystem::path dir =
            std::filesystem::temp_directory_path() /
            (std::string("kw_help_check_") += std::to_string(::getpid()));
        // A run that was broken off may have left the folder behind, and `copy_file` fails on a
        // file that is already there.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        // The broken source is laid over a full copy of the shipped help, so links to MAIN.HLP
        // find their document. The case for helponhe.txt replaces a shipped file instead of adding
        // one.
        for (const auto& entry : std::filesystem::directory_iterator(KW_HELP_SOURCE_DIR))
            std::filesystem::copy_file(entry.path(), dir / entry.path().filename());
        { std::ofstream(dir / c.file, std::ios::trunc) << c.source; }
        // The braces around the stream above close it, so the source is fully written before the
        // tool reads the folder.
        const int status = test::kwtool(dir.string(), std::string("help-check ") += dir.string());
        const std::vector<uint8_t> out = read_file((dir / "stdout.txt").string());
        const std::string text(out.begin(), out.end());
        EXPECT_EQ(status, 1);
        // The fault may stand anywhere in the output, next to others that the same source causes.
        // The whole output is shown when it is missing.
        EXPECT_NE(text.find(c.fault), std::string::npos) << text;
        std::filesystem::remove_all(dir);
    }
}

TEST(HelpCheck, ADocumentOverTheLimitAndADamagedFile) {
    std::string big;
    // The loop stops with the first line that takes the source past the limit, so the document is
    // only a little too long.
    while (big.size() <= MAX_HELP_DOCUMENT)
        big += "a line of help text that fills the document up\n";
    const CompiledHelpDocument doc = compile_help_source("big.txt", big);
    HelpSet set;
    // The set holds this one document and no others, so the check looks for its one message and
    // does not ask for a list without other faults.
    set.documents.push_back({doc.name, doc.bytes, doc.source_lines});
    const std::vector<std::string> faults = check_help_set(set);
    std::string what = "BIG.HLP:0: the document is ";
    what += std::to_string(doc.bytes.size());
    what += " bytes, over 24576";
    EXPECT_NE(std::find(faults.begin(), faults.end(), what), faults.end());

    // A compiled file whose document lost its end byte, and one cut short.
    std::vector<uint8_t> bytes = small_file();
    // B.HLP is written last, so the last byte of the file is its end byte.
    bytes.back() = 'x';
    std::vector<std::string> damaged = check_help_set(read_help_set(bytes, "f.fil"));
    EXPECT_NE(std::find(damaged.begin(), damaged.end(),
                        "B.HLP:0: the document does not start with 1 and end with 0"),
              damaged.end());
    // Five bytes less leave the tables whole, but B.HLP now reaches past the end. That is reported
    // before its first and last bytes come into question.
    bytes.resize(bytes.size() - 5);
    damaged = check_help_set(read_help_set(bytes, "f.fil"));
    EXPECT_NE(
        std::find(damaged.begin(), damaged.end(), "B.HLP:0: the document lies past the file's end"),
        damaged.end());
}

TEST(HelpCheck, TheShippedHelpIsClean) {
    const std::string dir = std::filesystem::temp_directory_path().string();
    // The quotes keep a path with spaces together as one argument.
    EXPECT_EQ(test::kwtool(dir, "help-check '" KW_HELP_FILE "'"), 0);
    EXPECT_EQ(test::kwtool(dir, "help-check '" KW_HELP_SOURCE_DIR "'"), 0);
    // The installed file is the one beside the tool.
    EXPECT_EQ(test::kwtool(dir, "help-check"), 0);
    // The exit status tells the cases apart: 0 for clean help, 1 for faults or a file that cannot
    // be read, 2 for a wrong number of arguments.
    EXPECT_EQ(test::kwtool(dir, "help-check /nonexistent/kwt_help.fil"), 1);
    EXPECT_EQ(test::kwtool(dir, "help-check a b"), 2);
}

// Every command with a text form is described in the shipped help: a run of
// %syntax lines must be followed by a line of text that says what they do (not
// a link, an anchor, another directive or the heading of an example), so a
// command that shows only its syntax, or none, is reported by its number.
TEST(HelpContent, EveryCommandIsDescribed) {
    // A command may land in both sets when it is shown in several places. One description is
    // enough, and `syntax_only` only words the failure.
    std::set<unsigned> described;
    std::set<unsigned> syntax_only;
    for (const auto& entry : std::filesystem::directory_iterator(KW_HELP_SOURCE_DIR)) {
        if (entry.path().extension() != ".txt") continue;
        std::ifstream in(entry.path());
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        // An empty line is added at the end so that `lines[i + 1]` exists for the last real line.
        // The loop below stops before the added one.
        lines.emplace_back();
        // Collects the numbers of the `%syntax` lines that stand directly below each other, since
        // one text may describe several commands.
        std::vector<unsigned> run;
        for (size_t i = 0; i + 1 < lines.size(); ++i) {
            const std::string& line = lines[i];
            if (line.starts_with("%syntax ")) {
                // "%syntax " is 8 characters long, so "%syntax 10" gives 10.
                run.push_back(static_cast<unsigned>(std::stoul(line.substr(8))));
                continue;
            }
            if (run.empty()) continue;
            // The line after the run decides for all its commands. An empty line does not count,
            // nor does one that starts with a markup character. A line followed by `%example` is
            // taken as that example's heading.
            const bool text = !line.empty() &&
                              std::string_view("%:><$").find(line[0]) == std::string_view::npos &&
                              !lines[i + 1].starts_with("%example");
            (text ? described : syntax_only).insert(run.begin(), run.end());
            run.clear();
        }
        // A run still open at the end of the file has no text after it.
        syntax_only.insert(run.begin(), run.end());
    }
    for (const command_table_detail::CommandRow& row : command_table_detail::ROWS) {
        if (row.notation.empty()) continue;
        EXPECT_TRUE(described.contains(row.number))
            << "command " << unsigned(row.number) << " (" << row.notation << ")"
            << (syntax_only.contains(row.number) ? " has only its syntax" : " is missing");
    }
}

TEST(HelpContent, EveryExampleAssembles) {
    std::vector<CompiledHelpDocument> compiled;
    compile_help_folder(KW_HELP_SOURCE_DIR, &compiled);
    int lines = 0;
    for (const CompiledHelpDocument& d : compiled)
        for (const HelpSourceExample& e : d.examples)
            for (size_t i = 0; i < e.program.size(); ++i) {
                const std::string& text = e.program[i];
                // The assembler is not asked about empty lines or lines of spaces, which only set
                // the parts of a program apart.
                if (text.find_first_not_of(' ') == std::string::npos) continue;
                AssembledLine out;
                // `e.line` is the source line of the first program line, so adding the index names
                // the line to correct: an example at 9 with a fault in its third line is reported
                // at 11.
                EXPECT_TRUE(try_assemble_line(text, out))
                    << d.name << ":" << e.line + static_cast<int>(i) << ": " << text;
                ++lines;
            }
    // Guards against passing with nothing checked, for instance when the folder yields no
    // documents.
    EXPECT_GT(lines, 0);
}

}  // namespace
}  // namespace kw

namespace kw {
namespace {

// The topics the code names: the high byte of every report code written in
// an error_box call, and every help context pushed by number or named as a
// *_HELP constant. Each must be one of HELP_TOPICS_USED, which the shipped
// help must serve.
TEST(HelpContent, EveryTopicTheCodeNamesIsListed) {
    // Captures the first two of four hex digits, so 0x2401 gives 24. The word boundary keeps
    // longer numbers from matching.
    const std::regex code_literal(R"(0x([0-9A-Fa-f]{2})[0-9A-Fa-f]{2}\b)");
    // The first argument may hold no comma or bracket and the second must be a plain decimal
    // number. A call that passes a named constant is caught by the `named` pattern, at the
    // constant's definition.
    const std::regex pushed(R"(push_help_context\([^,()]+,\s*(\d+)\))");
    const std::regex named(R"(constexpr uint16_t \w+_HELP = (\d+);)");
    std::set<unsigned> found;
    for (const char* dir : {"shell", "editor", "help", "robot", "game", "ui", "sound", "screen",
                            "world", "services"}) {
        const std::filesystem::path root = std::filesystem::path(KW_SOURCE_DIR) / dir;
        if (!std::filesystem::exists(root)) continue;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
            // Only .cpp files are scanned, so a `*_HELP` constant defined in a header would not be
            // found.
            if (entry.path().extension() != ".cpp") continue;
            std::ifstream in(entry.path());
            const std::string text((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
            for (size_t at = text.find("error_box("); at != std::string::npos;
                 at = text.find("error_box(", at + 1)) {
                // The text up to the next semicolon is searched, so a call spread over several
                // lines is covered. It is kept in a named string because the regex iterators point
                // into it.
                const std::string call = text.substr(at, text.find(';', at) - at);
                for (std::sregex_iterator m(call.begin(), call.end(), code_literal), end; m != end;
                     ++m)
                    found.insert(static_cast<unsigned>(std::stoul((*m)[1].str(), nullptr, 16)));
            }
            for (const std::regex* r : {&pushed, &named})
                for (std::sregex_iterator m(text.begin(), text.end(), *r), end; m != end; ++m)
                    found.insert(static_cast<unsigned>(std::stoul((*m)[1].str())));
        }
    }
    // Two topics known to be in the code must turn up, one for each kind of search. If a call were
    // renamed or a folder moved, an empty `found` would otherwise let the test pass.
    EXPECT_TRUE(found.count(0x24));  // "Bad robot command", so the scan does see the code
    EXPECT_TRUE(found.count(95));    // the password prompt's context
    for (unsigned topic : found) {
        const bool listed = std::any_of(HELP_TOPICS_USED.begin(), HELP_TOPICS_USED.end(),
                                        [&](const HelpTopicUse& u) { return u.topic == topic; });
        EXPECT_TRUE(listed) << "topic " << topic << " is opened by the code but not listed";
    }
}

}  // namespace
}  // namespace kw
