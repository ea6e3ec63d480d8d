// The headless display: a frame passes whenever the program waits for it.
#include "platform/headless/headless_display.h"

namespace kw {

void HeadlessDisplay::wait_retrace() {
    count_frame();
    if (listener_) listener_();
}

}  // namespace kw
