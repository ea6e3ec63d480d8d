/*
 * Calls error_box with a RecordingReporter, which records each report and gives back an option
 * without asking anyone. An exit answer leaves as a FatalExit exception instead of a return value.
 */
#include "services/error_box.h"

#include <gtest/gtest.h>

namespace kw {
namespace {

TEST(ErrorBox, RecordsAndAnswersWithTheFirstOfferedKey) {
    RecordingReporter r;
    EXPECT_EQ(
        error_box(r, "Out of robot memory", BOX_ERROR, OPT_FAIL | OPT_EXIT | OPT_HELP, 0x0501),
        OPT_FAIL);
    // Has to come before the call it answers; without it the box above gave OPT_FAIL.
    r.answer_next(OPT_RETRY);
    EXPECT_EQ(error_box(r, "Invalid password", BOX_WARNING, OPT_RETRY | OPT_OK | OPT_HELP, 0x1001),
              OPT_RETRY);
    ASSERT_EQ(r.reports().size(), 2u);
    EXPECT_EQ(r.reports()[0].message, "Out of robot memory");
    EXPECT_EQ(r.reports()[0].code, 0x0501);
    EXPECT_EQ(r.reports()[1].kind, BOX_WARNING);
}

TEST(ErrorBox, ExitToDosUnwinds) {
    RecordingReporter r;
    try {
        // Neither fail nor retry is offered, so the answer is exit.
        error_box(r, "Error accessing boards", BOX_FATAL, OPT_EXIT | OPT_HELP, 0x0701);
        FAIL() << "a box answered with E must not return";
    } catch (const FatalExit& e) {
        EXPECT_EQ(e.code, 0x0701);
    }
}

}  // namespace
}  // namespace kw
