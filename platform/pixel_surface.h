// The pixels of a window: 32-bit rows reached through a table of row
// pointers, so that moving whole rows (a scroll) swaps pointers instead of
// copying pixels.
#pragma once
#include <cstdint>
#include <vector>

struct PixelSurface {
    int width = 0, height = 0;
    std::vector<std::uint32_t> storage;
    std::vector<std::uint32_t*> rows;
    std::uint64_t version = 0;  // counts changes, for snapshots

    // New size; the old pixels stay at the top left, new ones are black.
    void resize(int w, int h);
    // Moves rows [top, bottom) by dy (negative: up) within that band, and
    // columns outside [left, right) keep their pixels. Rows moved in from
    // outside the band are left as they were (the caller repaints them).
    void scrollRows(int left, int right, int top, int bottom, int dy);
};
