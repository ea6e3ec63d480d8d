// The handler of the file layer's device errors (a read-only file system, an
// input/output error, a device that is not there): the critical-error box,
// which asks the user to fail the call, retry it, or end the program.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/files.h"
#include "services/error_box.h"

namespace kw {

// The message of an error number; numbers above 12 are all "Internal error.".
std::string_view device_error_message(uint8_t error);

// Shows the critical-error box (Fail, Retry, Exit; no code) and answers the
// file layer: true to retry. Exit throws FatalExit once the box is down.
bool critical_error_handler(Reporter& reporter, uint8_t error);

// The handler to install in the file layer.
DeviceErrorHandler device_error_handler(Reporter& reporter);

}  // namespace kw
