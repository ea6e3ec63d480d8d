// Rebuilding the current board's layers when its size or shape changes. The
// layers are arrays with a row stride of the shape's width, so a new stride
// moves every cell; a smaller size drops the cells beyond it, and with them
// the records of the objects they held.
#pragma once

#include <cstdint>
#include <functional>

namespace kw {

struct Context;

// The size and stride of a board before the change.
struct OldBoardSize {
    uint16_t width;
    uint16_t height;
    uint16_t stride;
};

// Called before a dropped cell's record is cleared (the thing's id and the
// slot its parameter names), so that the editor can park its buffer first.
using DroppedRecord = std::function<void(uint8_t id, uint8_t slot)>;

// Moves every cell of the old size to its place under the board's present
// header (shape, array size and board size already set): a cell inside the
// new size keeps its contents, a cell outside is dropped and the robot,
// scroll or sensor record it held is cleared. A Player who was dropped is put
// on the first Space cell scanning column by column from the top-left, or on
// the last cell of that scan whose id is below 120, or at (0, 0).
void rebuild_layers(Context& ctx, const OldBoardSize& old, const DroppedRecord& on_drop = nullptr);

}  // namespace kw
