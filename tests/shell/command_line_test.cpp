/*
 * Checks how arguments turn into StartOptions and an outcome, what help is printed for each
 * outcome, and what the built program does with it. The first tests call parse_command_line and
 * help_output directly, while the last one starts the real binary through a shell and captures its
 * output and exit code. EXPECTED_HELP is shared by both kinds of test, so a change of wording in
 * the help has to be repeated there. The binary's path comes from KW_KWARTHEL_BIN, which has to be
 * defined when this is compiled.
 */
#include "shell/command_line.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

namespace kw {
namespace {

using Outcome = CommandLineOutcome;

// The views refer to string literals, which live as long as the program; a view of a temporary
// std::string would dangle by the time the loop reads it.
struct Case {
    std::vector<std::string_view> args;
    Outcome outcome;
    StartOptions expected;  // compared only when the outcome is not an error
};

// Applies change to default options, so a row names just the fields that differ from the defaults.
StartOptions with(auto change) {
    StartOptions o;
    change(o);
    return o;
}

// A help request does not end the reading: "/?" followed by "-ega" still sets force_ega, and "-?"
// followed by "-x" turns into HELP_AFTER_ERROR.
TEST(CommandLine, OptionsAndOutcomes) {
    const StartOptions none;
    const std::vector<Case> cases = {
        {{}, Outcome::GO_ON, none},
        {{"-nomouse"}, Outcome::GO_ON, with([](auto& o) { o.no_mouse = true; })},
        {{"-NOMOUSE"}, Outcome::GO_ON, with([](auto& o) { o.no_mouse = true; })},
        {{"+noems"}, Outcome::GO_ON, with([](auto& o) { o.no_ems = true; })},
        {{"/EGA"}, Outcome::GO_ON, with([](auto& o) { o.force_ega = true; })},
        {{"-keyb2", "-ega"}, Outcome::GO_ON, with([](auto& o) {
             o.alternate_keyboard = true, o.force_ega = true;
         })},
        // World names: cut to eight and given ".KWT" only when they have no extension.
        {{"-lgame"}, Outcome::GO_ON, with([](auto& o) { o.world_file = "game.KWT"; })},
        {{"-Lgame"}, Outcome::GO_ON, with([](auto& o) { o.world_file = "game.KWT"; })},
        {{"-lverylongname"}, Outcome::GO_ON, with([](auto& o) { o.world_file = "verylong.KWT"; })},
        {{"-lverylongnamex"}, Outcome::GO_ON, none},
        {{"-lMY.SAV"}, Outcome::GO_ON, with([](auto& o) { o.world_file = "my.sav"; })},
        {{"-labcdefgh.kwt"}, Outcome::GO_ON, with([](auto& o) { o.world_file = "abcdefgh.kwt"; })},
        {{"-l"}, Outcome::GO_ON, none},
        {{"-la", "-lb"}, Outcome::GO_ON, with([](auto& o) { o.world_file = "b.KWT"; })},
        // Sound card settings: digits up to the first that is not one, low 16 bits kept.
        {{"-PORT220"}, Outcome::GO_ON, with([](auto& o) {
             // Port digits are hexadecimal, so "220" gives 0x220, not decimal 220.
             o.sound_port = 0x220, o.sound_settings_given = true;
         })},
        {{"-port2aG"}, Outcome::GO_ON, with([](auto& o) {
             // "2a" are both hexadecimal digits and "G" is not, so the value is 0x2a, and the rest
             // is ignored without an error.
             o.sound_port = 0x2a, o.sound_settings_given = true;
         })},
        {{"-port"}, Outcome::GO_ON, with([](auto& o) {
             // No digits at all is accepted as 0, and the settings still count as given.
             o.sound_port = 0, o.sound_settings_given = true;
         })},
        {{"-port12345"}, Outcome::GO_ON, with([](auto& o) {
             // 0x12345 does not fit in 16 bits; dropping the top digit leaves 0x2345.
             o.sound_port = 0x2345, o.sound_settings_given = true;
         })},
        {{"-portffff"}, Outcome::GO_ON, with([](auto& o) {
             // The low 16 bits are taken as a signed number, so 0xffff becomes -1.
             o.sound_port = -1, o.sound_settings_given = true;
         })},
        {{"-irq10"}, Outcome::GO_ON, with([](auto& o) {
             // The interrupt is read in decimal, unlike the port: "10" is 10, not 0x10.
             o.sound_irq = 10, o.sound_settings_given = true;
         })},
        {{"-irq7x"}, Outcome::GO_ON, with([](auto& o) {
             o.sound_irq = 7, o.sound_settings_given = true;
         })},
        {{"-irqa"}, Outcome::GO_ON, with([](auto& o) {
             // "a" would be a digit for the port but is not a decimal one, so the number is empty
             // and gives 0.
             o.sound_irq = 0, o.sound_settings_given = true;
         })},
        {{"-irq65537"}, Outcome::GO_ON, with([](auto& o) {
             // 65537 is 65536 + 1, and the low 16 bits keep the 1.
             o.sound_irq = 1, o.sound_settings_given = true;
         })},
        {{"-dma3"}, Outcome::GO_ON, with([](auto& o) {
             o.sound_dma = 3, o.sound_settings_given = true;
         })},
        {{"-dma"}, Outcome::GO_ON, with([](auto& o) {
             o.sound_dma = 0, o.sound_settings_given = true;
         })},
        // The hidden option counts its occurrences; what follows its byte is not read.
        {{"-\x04"}, Outcome::GO_ON, with([](auto& o) { o.debug_level = 1; })},
        {{"-\x04", "/\x04zz"}, Outcome::GO_ON, with([](auto& o) { o.debug_level = 2; })},
        // Help, and what decides its first line.
        {{"-?"}, Outcome::HELP_ASKED, none},
        {{"/?", "-ega"}, Outcome::HELP_ASKED, with([](auto& o) { o.force_ega = true; })},
        {{"-?", "-x"}, Outcome::HELP_AFTER_ERROR, none},
        {{"-x", "-?"}, Outcome::HELP_AFTER_ERROR, none},
        {{"-x"}, Outcome::HELP_AFTER_ERROR, none},
        {{"foo"}, Outcome::HELP_AFTER_ERROR, none},
        {{""}, Outcome::HELP_AFTER_ERROR, none},
        {{"-"}, Outcome::HELP_AFTER_ERROR, none},
        {{"-??"}, Outcome::HELP_AFTER_ERROR, none},
        {{"-nomousex"}, Outcome::HELP_AFTER_ERROR, none},
        {{"-eg"}, Outcome::HELP_AFTER_ERROR, none},
        {{"-keyb"}, Outcome::HELP_AFTER_ERROR, none},
        {{"-irdma"}, Outcome::HELP_AFTER_ERROR, none},
        {{"-po"}, Outcome::HELP_AFTER_ERROR, none},
    };
    for (const Case& c : cases) {
        std::string shown;
        // The brackets tell an empty argument, shown as "[]", from no argument at all, which shows
        // nothing.
        for (auto a : c.args) shown.append("[").append(a).append("]");
        SCOPED_TRACE(shown);
        CommandLine got = parse_command_line(c.args);
        EXPECT_EQ(got.outcome, c.outcome);
        // Options read before an error stay set, so the expected value in the error rows is a
        // filler.
        if (c.outcome != Outcome::HELP_AFTER_ERROR) {
            EXPECT_EQ(got.options, c.expected);
        }
    }
}

// "-ega" is applied, "-bad" ends the reading, and "-nomouse" is never reached.
TEST(CommandLine, ReadingStopsAtTheFirstError) {
    std::vector<std::string_view> args = {"-ega", "-bad", "-nomouse"};
    CommandLine got = parse_command_line(args);
    EXPECT_EQ(got.outcome, Outcome::HELP_AFTER_ERROR);
    EXPECT_TRUE(got.options.force_ega);
    EXPECT_FALSE(got.options.no_mouse);
}

// The adjacent literals join into one string. Tabs and padding are part of the comparison.
const char* const EXPECTED_HELP =
    "Kwarthel version 2.51\tCommand line parameters-\n"
    "\n"
    "      -?  Help with parameters.\n"
    "-nomouse  Don't use mouse, even if found.\n"
    "  -noems  Don't use EMS memory, even if available. (NOT RECOMMENDED)\n"
    "    -ega  Use EGA mode even if VGA or better found.\n"
    "  -keyb2  Use the alternate keyboard handler; Try this if the keyboard acts\n"
    "\t  strange within the game or keys come out as if you are holding the\n"
    "\t  Ctrl, Shift, or Alt key down, when you aren't.\n"
    "-l[file]  Loads the world [file] up when starting Kwarthel. Do not include the\n"
    "\t  [ or ]. You do not have to include the extension.\n"
    "\n"
    "Sound card settings- (see your sound card manual for details)\n"
    "These are only needed if autodetection fails. They are saved in the\n"
    "configuration file (KWARTHEL.CFG) until you 'C'hange your configuration.\n"
    "\n"
    "-port230  Use base port 230h (substitute 240h, 250h, etc.)\n"
    "   -irq5  Use IRQ 5 (substitute 3, 4, etc.)\n"
    "   -dma3  Use DMA 3 (substitute 4, 5, etc.)\n";

TEST(CommandLine, HelpTextByteForByte) {
    EXPECT_EQ(help_text(), EXPECTED_HELP);
    EXPECT_EQ(help_output(Outcome::HELP_ASKED), std::string("\n") + EXPECTED_HELP);
    // After an error the terminal bell, "\a", comes before the blank line.
    EXPECT_EQ(help_output(Outcome::HELP_AFTER_ERROR), std::string("\a\n") + EXPECTED_HELP);
}

struct RunResult {
    std::string out;
    // Stays -1 if the program could not be started or was ended by a signal; a real exit code is 0
    // to 255.
    int code = -1;
};

// The command goes through the shell with args unquoted, so a caller must quote special characters
// itself. Standard error is discarded, which leaves only standard output in out.
RunResult run_kwarthel(const std::string& args) {
    std::string command = std::string("'") + KW_KWARTHEL_BIN + "' " + args + " 2>/dev/null";
    RunResult r;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return r;
    char buf[512];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    // pclose waits for the child and returns a wait status, from which the exit code must be
    // extracted.
    int status = pclose(p);
    if (WIFEXITED(status)) r.code = WEXITSTATUS(status);
    return r;
}

TEST(CommandLine, ProgramPrintsHelpAndEndsWithCode2) {
    // The quotes keep the shell from treating "?" as a wildcard that could match a file name.
    const struct {
        const char* args;
        const char* first_line;
    } runs[] = {
        {"'-?'", "\n"},
        {"-x", "\a\n"},
        {"foo", "\a\n"},
        {"'-?' -x", "\a\n"},
    };
    for (const auto& run : runs) {
        SCOPED_TRACE(run.args);
        RunResult r = run_kwarthel(run.args);
        // Help that was asked for ends with the same code as help after an error.
        EXPECT_EQ(r.code, 2);
        EXPECT_EQ(r.out, std::string(run.first_line) + EXPECTED_HELP);
    }
}

}  // namespace
}  // namespace kw
