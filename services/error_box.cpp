/*
 * Turns the exit answer into a FatalExit and hands other answers back; the recording reporter
 * stores each report and answers without a screen.
 */
#include "services/error_box.h"

namespace kw {

uint8_t error_box(Reporter& reporter, std::string_view message, uint8_t kind, uint8_t options,
                  uint16_t code) {
    uint8_t answer = reporter.show(message, kind, options, code);
    if (answer == OPT_EXIT) throw FatalExit{code};
    return answer;
}

uint8_t RecordingReporter::show(std::string_view message, uint8_t kind, uint8_t options,
                                uint16_t code) {
    reports_.push_back(Report{std::string(message), kind, options, code});
    // A queued answer is returned even if options does not offer it.
    if (!answers_.empty()) {
        uint8_t a = answers_.front();
        answers_.pop_front();
        return a;
    }
    // Options 6 (OPT_RETRY | OPT_EXIT) give OPT_RETRY.
    for (uint8_t o : {OPT_OK, OPT_FAIL, OPT_RETRY, OPT_EXIT})
        if (options & o) return o;
    return OPT_OK;
}

}  // namespace kw
