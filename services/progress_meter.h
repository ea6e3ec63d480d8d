// A progress window ("Swapping boards to disk/EMS...", "Loading..."): opened
// with a title and a number of steps, advanced after each step, closed when
// done. The toolkit's meter draws it; headless callers may go without one.
#pragma once

#include <string_view>

namespace kw {

class ProgressMeter {
public:
    virtual ~ProgressMeter() = default;
    virtual void open(std::string_view title, int steps) = 0;
    virtual void advance() = 0;
    virtual void close() = 0;
};

}  // namespace kw
