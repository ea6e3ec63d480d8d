// The progress meter on the screen: a blue window with a title and a bar
// that fills in half-cells, with the percentage written over it.
//
// meter_open and meter_update draw without saving the screen. MeterWindow is
// the ProgressMeter (ui/progress_meter.h) the world side reports its long
// loads and saves to: it saves the screen when it opens and puts it back
// when it closes.
#pragma once

#include <string_view>

#include "services/progress_meter.h"
#include "ui/toolkit.h"

namespace kw {

// done and total are counts with total > 0 and 0 <= done <= total (others are
// brought into that range).
void meter_open(Toolkit& tk, std::string_view title, int done, int total);
void meter_update(Toolkit& tk, int done, int total);

class MeterWindow : public ProgressMeter {
public:
    explicit MeterWindow(Toolkit& tk) : tk_(tk) {}
    void open(std::string_view title, int steps) override;
    void advance() override;
    void close() override;

private:
    Toolkit& tk_;
    int done_ = 0;
    int total_ = 1;
    bool open_ = false;
};

}  // namespace kw
