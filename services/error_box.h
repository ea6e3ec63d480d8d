// The message box through which every part of the program reports warnings and
// errors and asks the user to fail, retry, exit or acknowledge.
//
// Callers always go through error_box(). What shows the box is a Reporter: the
// toolkit's real message box on screen, or the headless RecordingReporter that
// tests and tools use, which records each report and answers as it is told.
// Choosing "E to Exit to Dos" never returns: error_box throws FatalExit, which
// unwinds to the program's entry, where shutdown runs and the exit code is 3.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace kw {

enum BoxKind : uint8_t {
    BOX_WARNING = 0,
    BOX_ERROR = 1,
    BOX_FATAL = 2,
    BOX_CRITICAL = 3,
};

// Keys a box offers; the answer is the bit of the key chosen (F1 opens help
// and is never an answer).
enum BoxOption : uint8_t {
    OPT_FAIL = 1,
    OPT_RETRY = 2,
    OPT_EXIT = 4,
    OPT_OK = 8,
    OPT_HELP = 16,
};

// Thrown by error_box when the user picks "E to Exit to Dos".
struct FatalExit {
    uint16_t code = 0;
};

class Reporter {
public:
    virtual ~Reporter() = default;
    // Shows the box and returns the option bit the user chose.
    virtual uint8_t show(std::string_view message, uint8_t kind, uint8_t options,
                         uint16_t code) = 0;
};

// Shows a report and returns the user's answer (OPT_FAIL, OPT_RETRY or OPT_OK);
// OPT_EXIT throws FatalExit instead of returning.
uint8_t error_box(Reporter& reporter, std::string_view message, uint8_t kind, uint8_t options,
                  uint16_t code);

// Headless reporter: records every report; answers from a queue of scripted
// answers, and when that is empty with the first offered of OK, Fail, Retry,
// Exit (so a box that offers only E ends the program, as on screen).
class RecordingReporter : public Reporter {
public:
    struct Report {
        std::string message;
        uint8_t kind;
        uint8_t options;
        uint16_t code;
    };

    uint8_t show(std::string_view message, uint8_t kind, uint8_t options, uint16_t code) override;

    void answer_next(uint8_t option) { answers_.push_back(option); }
    const std::vector<Report>& reports() const { return reports_; }
    void clear() {
        reports_.clear();
        answers_.clear();
    }

private:
    std::vector<Report> reports_;
    std::deque<uint8_t> answers_;
};

}  // namespace kw
