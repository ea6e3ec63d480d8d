// Every command number with a text form either has a handler of its own or
// is listed in docs/robot_language.md as not built yet.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>

#include "robot/command_table.h"
#include "robot/interpreter.h"

namespace kw {
namespace {

// No command is silently wrong: every number with a text form either has a
// handler of its own or is listed in the documentation's table of commands
// not built yet, and nothing is listed that is built.
TEST(CommandCoverage, CommandsNotBuiltAreTheListedOnes) {
    std::ifstream in(std::string(KW_SOURCE_DIR) + "/docs/robot_language.md");
    ASSERT_TRUE(in);
    std::string doc((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t from = doc.find("<!-- unbuilt-commands -->");
    const size_t to = doc.find("<!-- /unbuilt-commands -->");
    ASSERT_NE(from, std::string::npos);
    ASSERT_NE(to, std::string::npos);
    std::set<int> listed;
    std::istringstream table(doc.substr(from, to - from));
    for (std::string row; std::getline(table, row);) {
        const size_t last = row.rfind('|', row.size() - 2);
        if (row.size() < 2 || last == std::string::npos || row.find("---") != std::string::npos)
            continue;
        std::istringstream numbers(row.substr(last + 1));
        for (int n; numbers >> n;) listed.insert(n);
    }
    for (int c = 0; c < 256; ++c) {
        const bool has_text = !command_template(static_cast<uint8_t>(c)).empty();
        const bool built = command_built(static_cast<uint8_t>(c));
        EXPECT_EQ(listed.count(c) == 1, has_text && !built) << "command " << c;
    }
}

}  // namespace
}  // namespace kw
