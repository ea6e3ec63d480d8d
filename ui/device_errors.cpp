// The critical-error box; see device_errors.h.
#include "ui/device_errors.h"

#include <array>

namespace kw {
namespace {

// Turns a device error number into its message, shows it in a box and tells the file layer whether
// to try the call again.
constexpr std::array<std::string_view, 14> MESSAGES = {
    "Disk is write-protected.",
    "Unknown drive number.",
    "Drive not ready.",
    "Disk controller does not recognize command.",
    "Data integrity error.",
    "Poorly organized data passed to disk controller.",
    "Seek error.",
    "Disk type is unknown.",
    "Sector not found.",
    "Printer out of paper.",
    "Could not write.",
    "Could not read.",
    "General failure - disk might need formatting.",
    "Internal error.",
};

}  // namespace

std::string_view device_error_message(uint8_t error) {
    // Numbers 0 to 12 index the table directly and any higher one, such as 200, becomes 13, the
    // last of the 14 entries.
    return MESSAGES[error > 12 ? 13 : error];
}

bool critical_error_handler(Reporter& reporter, uint8_t error) {
    const uint8_t answer = error_box(reporter, device_error_message(error), BOX_CRITICAL,
                                     OPT_FAIL | OPT_RETRY | OPT_EXIT, 0);
    return answer == OPT_RETRY;
}

DeviceErrorHandler device_error_handler(Reporter& reporter) {
    // The lambda keeps a reference, so the reporter must outlive the handler.
    return [&reporter](uint8_t error) { return critical_error_handler(reporter, error); };
}

}  // namespace kw
