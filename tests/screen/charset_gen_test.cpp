// The build step that turns the text forms of the built-in character sets into
// tables: a mistake in a form stops it with the file and line.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace kw {
namespace {

namespace fs = std::filesystem;

std::string glyph(int ch, int rows = 14) {
    std::ostringstream out;
    out << "char " << std::hex << ch << "\n";
    for (int r = 0; r < rows; ++r) out << "........\n";
    return out.str();
}

class CharsetGen : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("kw_gen_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        std::ofstream ascii(dir / "ascii.txt");
        for (int c = 0; c < 256; ++c) ascii << glyph(c);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs the generator on the ASCII form and this default form; its exit status
    // and what it printed.
    std::pair<int, std::string> run(const std::string& default_form) {
        std::ofstream(dir / "default.txt") << default_form;
        std::string command = std::string(KW_CHARSET_GEN_BIN) + " '" +
                              (dir / "ascii.txt").string() + "' '" +
                              (dir / "default.txt").string() + "' '" + (dir / "out.cpp").string() +
                              "' 2>'" + (dir / "err.txt").string() + "'";
        int status = std::system(command.c_str());
        std::ifstream err(dir / "err.txt");
        std::stringstream text;
        text << err.rdbuf();
        return {status, text.str()};
    }

    fs::path dir;
};

TEST_F(CharsetGen, RefusesAMistakeWithItsLine) {
    struct Case {
        const char* what;
        std::string form;
        const char* message;  // empty: the form is good
    };
    const Case cases[] = {
        {"a good glyph with a comment", "; the player\n" + glyph(2), ""},
        {"a char number with a stray letter", "char 4G\n" + glyph(0).substr(7),
         "default.txt:1: bad char number"},
        {"two char numbers", "\nchar 41 42\n" + glyph(0).substr(7),
         "default.txt:2: bad char number"},
        {"a char past 255", glyph(0x100), "default.txt:1: bad char number"},
        {"a glyph one row short", glyph(5, 13) + glyph(6),
         "default.txt:15: glyph before has fewer"},
        {"a char given twice", glyph(7) + glyph(7), "default.txt:16: char given twice"},
    };
    for (const Case& c : cases) {
        auto [status, err] = run(c.form);
        if (*c.message == '\0') {
            EXPECT_EQ(status, 0) << c.what << ": " << err;
        } else {
            EXPECT_NE(status, 0) << c.what;
            EXPECT_NE(err.find(c.message), std::string::npos) << c.what << ": " << err;
        }
    }
}

}  // namespace
}  // namespace kw
