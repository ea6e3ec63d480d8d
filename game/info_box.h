// The information box: where the player or the cursor stands, the board, the
// free conventional and expanded memory and the free robot memory of the
// board, in a small red window. The editor shows it beside its board; play
// shows it as the debug window (F6), drawn by the frame through
// InfoBoxPainter (screen/board_view.h), which also writes the player's
// column and row over its "X/Y:" line.
#pragma once

#include "screen/board_view.h"

namespace kw {

struct Context;

class InformationBox : public InfoBoxPainter {
public:
    explicit InformationBox(Context& ctx) : ctx_(ctx) {}
    // The window spans 15 columns and 13 rows from (left, top); rows below
    // the screen's last are not drawn.
    void draw_info_box(TextScreen& screen, int left, int top, int page) override;

private:
    Context& ctx_;
};

}  // namespace kw
