// kwtool's commands on input they must refuse (files that are no world, worlds
// cut short, inputs that cannot be read, programs too big for a robot) and on
// outputs that cannot be written: each gives a message and a non-zero exit,
// never a crash, and leaves no file behind. Also --help of every command.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/world/world_file_fixture.h"

namespace kw::test {
namespace {

namespace fs = std::filesystem;

struct Outcome {
    int status;  // -1 when the tool did not exit (a signal)
    std::string out, err;
};

struct KwtoolFailures : ::testing::Test {
    FileSide s;

    // Runs kwtool in the scratch directory; its output goes beside it, so that
    // the directory holds only what the test and the tool put there.
    Outcome kwtool(const std::string& args) const {
        const std::string out = s.t.dir.path + ".out", err = s.t.dir.path + ".err";
        const std::string command = "cd '" + s.t.dir.path + "' && '" KW_KWTOOL_BIN "' " + args +
                                    " >'" + out + "' 2>'" + err + "'";
        const int status = std::system(command.c_str());
        Outcome o{WIFEXITED(status) ? WEXITSTATUS(status) : -1, text(out), text(err)};
        fs::remove(out);
        fs::remove(err);
        return o;
    }

    static std::string text(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // Every name in the scratch directory, folders included.
    std::set<std::string> entries() const {
        std::set<std::string> names;
        for (const fs::directory_entry& e : fs::recursive_directory_iterator(s.t.dir.path))
            names.insert(fs::relative(e.path(), s.t.dir.path).string());
        return names;
    }

    void write_text(const std::string& name, const std::string& text) const {
        s.write(name, std::vector<uint8_t>(text.begin(), text.end()));
    }

    // A failure as a user should see it: the status, a message that names
    // the file, no sanitizer report, and the directory as it was.
    Outcome expect_refused(const std::string& args, int status, const std::string& names) {
        const std::set<std::string> before = entries();
        Outcome o = kwtool(args);
        EXPECT_EQ(o.status, status) << args << "\n" << o.err;
        EXPECT_NE(o.err.find(names), std::string::npos) << args << "\n" << o.err;
        EXPECT_EQ(o.err.find("Sanitizer"), std::string::npos) << args << "\n" << o.err;
        EXPECT_EQ(o.err.find("runtime error"), std::string::npos) << args << "\n" << o.err;
        EXPECT_EQ(entries(), before) << args << ": a file was left behind or removed";
        return o;
    }
};

// Files that are no world, and a world with boards cut at places that break
// its header, its board table and its last board.
TEST_F(KwtoolFailures, WorldReadersRefuseJunkAndTruncatedWorlds) {
    s.make_sample_world(true);
    ASSERT_EQ(s.save("GOOD.KWT"), 0);
    const std::vector<uint8_t> good = s.read("GOOD.KWT");
    ASSERT_GT(good.size(), 400u);
    s.write("JUNK.KWT", {'n', 'o', 't', ' ', 'a', ' ', 'w', 'o', 'r', 'l', 'd', '\n'});
    s.write("JUNK.SAV", std::vector<uint8_t>(3000, 0xA5));
    s.write("EMPTY.KWT", {});
    const struct {
        const char* name;
        size_t length;
    } cuts[] = {
        {"CUT10.KWT", 10}, {"CUTHALF.KWT", good.size() / 2}, {"CUTLAST.KWT", good.size() - 1}};
    for (const auto& c : cuts) s.write(c.name, {good.begin(), good.begin() + c.length});

    std::vector<std::string> files = {"JUNK.KWT", "JUNK.SAV", "EMPTY.KWT"};
    for (const auto& c : cuts) files.push_back(c.name);
    const char* commands[] = {
        "info %",
        "info % --json",
        "disasm %",
        "render % --board 0 -o out.png",
        "run % --cycles 2 --state out.json --screen out.pcx",
    };
    for (const std::string& file : files) {
        for (const std::string command : commands) {
            std::string args = command;
            args.replace(args.find('%'), 1, file);
            if (args.starts_with("run") && file.ends_with(".SAV")) continue;  // run plays worlds
            expect_refused(args, 1, file);
        }
    }
    // The good world itself passes every command, so the refusals above are
    // the cuts' doing (disasm prints all it can and reports the sample's robot
    // whose bytes are no program).
    for (const std::string command : commands) {
        std::string args = command;
        args.replace(args.find('%'), 1, "GOOD.KWT");
        const Outcome o = kwtool(args);
        EXPECT_EQ(o.status, args.starts_with("disasm") ? 1 : 0) << args << "\n" << o.err;
    }
}

TEST_F(KwtoolFailures, AsmRefusesWhatItCannotReadAndProgramsTooBigForARobot) {
    fs::create_directory(s.path("folder.txt"));
    write_text("plain", "wait 5\n");
    // Comment lines of 50 characters take 55 bytes each; with the start and
    // end markers 1191 of them and one of 23 characters fill 65535 bytes, the
    // most a robot holds.
    std::string text;
    for (int i = 0; i < 1191; ++i) text += ". \"" + std::string(50, 'x') + "\"\n";
    write_text("full.txt", text + ". \"" + std::string(23, 'y') + "\"\n");
    write_text("over.txt", text + ". \"" + std::string(24, 'y') + "\"\n");

    expect_refused("asm missing.txt -o out.bin", 1, "cannot read missing.txt");
    expect_refused("asm folder.txt -o out.bin", 1, "cannot read folder.txt");
    expect_refused("asm plain/in.txt -o out.bin", 1, "cannot read plain/in.txt");
    expect_refused("asm over.txt -o out.bin", 1, "over.txt: the program takes 65536 bytes");

    const Outcome full = kwtool("asm full.txt -o full.bin");
    ASSERT_EQ(full.status, 0) << full.err;
    EXPECT_EQ(s.read("full.bin").size(), 65535u);
}

TEST_F(KwtoolFailures, RunRefusesAKeyScriptItCannotRead) {
    s.t.store.store_current();  // a world is saved from its stored boards
    ASSERT_EQ(s.save("GOOD.KWT"), 0);
    fs::create_directory(s.path("keys"));
    expect_refused("run GOOD.KWT --keys missing.txt --state out.json", 1,
                   "cannot read missing.txt");
    expect_refused("run GOOD.KWT --keys keys --state out.json", 1, "cannot read keys");
    expect_refused("run GOOD.KWT --keys GOOD.KWT/keys.txt --state out.json", 1,
                   "cannot read GOOD.KWT/keys.txt");
    // Names are found as the program finds them: in any case.
    write_text("keys.txt", "at 10 press A\n");
    const Outcome o = kwtool("run GOOD.KWT --keys KEYS.TXT --state out.json");
    EXPECT_EQ(o.status, 0) << o.err;
}

// Outputs that cannot be made: under a file that is no directory (root
// cannot write there either), or where a directory stands. The write goes
// through a new file beside the target, which must not be left behind.
TEST_F(KwtoolFailures, AFailedWriteLeavesNoFile) {
    s.t.store.store_current();
    ASSERT_EQ(s.save("GOOD.KWT"), 0);
    write_text("prog.txt", "wait 5\n");
    fs::create_directory(s.path("taken.png"));
    fs::create_directory(s.path("taken.pcx"));
    fs::create_directory(s.path("taken.json"));
    fs::create_directory(s.path("taken.bin"));
    const struct {
        const char* args;
        const char* message;
    } cases[] = {
        {"asm prog.txt -o GOOD.KWT/prog.bin", "cannot write GOOD.KWT/prog.bin"},
        {"asm prog.txt -o taken.bin", "cannot write taken.bin"},
        {"asm prog.txt -o nodir/prog.bin", "cannot write nodir/prog.bin"},
        {"render GOOD.KWT --board 0 -o GOOD.KWT/a.png", "cannot write GOOD.KWT/a.png"},
        {"render GOOD.KWT --board 0 -o taken.png", "cannot write taken.png"},
        {"render GOOD.KWT --board 0 -o taken.pcx", "cannot write taken.pcx"},
        {"run GOOD.KWT --screen taken.png", "cannot write taken.png"},
        {"run GOOD.KWT --screen GOOD.KWT/a.pcx", "cannot write GOOD.KWT/a.pcx"},
        {"run GOOD.KWT --state taken.json", "cannot write taken.json"},
        {"run GOOD.KWT --state GOOD.KWT/a.json", "cannot write GOOD.KWT/a.json"},
        {"new GOOD.KWT/NEW.KWT", "GOOD.KWT/NEW.KWT"},
    };
    for (const auto& c : cases) expect_refused(c.args, 1, c.message);

    // A write that succeeds replaces the file whole.
    write_text("out.json", std::string(100000, 'z'));
    ASSERT_EQ(kwtool("run GOOD.KWT --state out.json").status, 0);
    const std::vector<uint8_t> state = s.read("out.json");
    ASSERT_FALSE(state.empty());
    EXPECT_EQ(state.front(), '{');
    EXPECT_EQ(state.back(), '\n');
    EXPECT_LT(state.size(), 1000u);
}

TEST_F(KwtoolFailures, EveryCommandExplainsItselfOnHelp) {
    const struct {
        const char* command;
        std::vector<std::string> options;
    } cases[] = {
        {"asm", {"IN.txt", "-o,--output"}},
        {"disasm",
         {"WORLD", "--program", "--board", "--robot", "--global", "--password", "--uppercase",
          "--base16"}},
        {"info", {"FILE", "--json", "--password"}},
        {"new", {"FILE", "--title"}},
        {"render", {"FILE", "--board", "-o,--output", "--password"}},
        {"run", {"FILE", "--cycles", "--keys", "--seed", "--password", "--screen", "--state"}},
    };
    for (const auto& c : cases) {
        for (const char* ask : {"--help", "-h"}) {
            // Asking for help wins over anything else on the line.
            for (const char* rest : {"", " X.KWT --bogus"}) {
                const std::string args = std::string(c.command) + " " + ask + rest;
                const Outcome o = kwtool(args);
                EXPECT_EQ(o.status, 0) << args << "\n" << o.err;
                EXPECT_EQ(o.err, "") << args;
                EXPECT_NE(o.out.find("Usage: kwtool " + std::string(c.command)), std::string::npos)
                    << args << "\n"
                    << o.out;
                for (const std::string& option : c.options)
                    EXPECT_NE(o.out.find(option), std::string::npos) << args << ": " << option;
            }
        }
    }
}

// Wrong command lines: status 2, what is wrong, and the command's usage line.
TEST_F(KwtoolFailures, WrongCommandLinesSayWhatIsWrong) {
    const struct {
        const char* args;
        const char* message;
    } cases[] = {
        {"info", "FILE is required"},
        {"info A.KWT --bogus", "--bogus"},
        {"info A.KWT B.KWT", "B.KWT"},
        {"info A.KWT --password", "--password"},
        {"new", "FILE is required"},
        {"asm in.txt", "--output is required"},
        {"asm in.txt -o", "--output"},
        {"render A.KWT -o a.png", "--board is required"},
        {"render A.KWT --board 150 -o a.png", "\"150\" is not a number from 0..149"},
        {"render A.KWT --board 0x10 -o a.png", "\"0x10\" is not a number"},
        {"render A.KWT --board 2 -o a.gif", "the picture must end in .png or .pcx"},
        {"run A.KWT --cycles -1", "--cycles"},
        {"run A.KWT --seed 65536", "\"65536\" is not a number from 0..65535"},
        {"run A.KWT --screen a.bmp", "the picture must end in .png or .pcx"},
        {"disasm", "give a WORLD or --program FILE"},
        {"disasm A.KWT --global --board 0", "--board excludes --global"},
        {"disasm A.KWT --program p.bin", "excludes"},
    };
    for (const auto& c : cases) {
        const std::string command = std::string(c.args).substr(0, std::string(c.args).find(' '));
        const Outcome o = expect_refused(c.args, 2, c.message);
        EXPECT_NE(o.err.find("usage: kwtool " + command), std::string::npos) << c.args;
    }

    // An option given twice is no mistake: the last value counts.
    s.t.store.store_current();
    ASSERT_EQ(s.save("GOOD.KWT"), 0);
    const Outcome twice = kwtool("run GOOD.KWT --cycles 1 --state - --cycles 3");
    ASSERT_EQ(twice.status, 0) << twice.err;
    EXPECT_NE(twice.out.find("\"cycles\": 3,"), std::string::npos) << twice.out;
}

}  // namespace
}  // namespace kw::test
