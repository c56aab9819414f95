#include "platform/pixel_surface.h"

#include <algorithm>
#include <cstring>

void PixelSurface::resize(int w, int h) {
    w = std::max(w, 0);
    h = std::max(h, 0);
    std::vector<std::uint32_t> fresh(static_cast<size_t>(std::max(w, 1)) * static_cast<size_t>(std::max(h, 1)),
                                      0xFF000000u);
    std::vector<std::uint32_t*> freshRows(static_cast<size_t>(std::max(h, 1)));
    for (int y = 0; y < std::max(h, 1); ++y) freshRows[y] = fresh.data() + static_cast<size_t>(y) * std::max(w, 1);
    int cw = std::min(w, width), ch = std::min(h, height);
    for (int y = 0; y < ch; ++y) std::memcpy(freshRows[y], rows[y], static_cast<size_t>(cw) * 4);
    storage.swap(fresh);
    rows.swap(freshRows);
    width = w;
    height = h;
    ++version;
}

void PixelSurface::scrollRows(int left, int right, int top, int bottom, int dy) {
    if (dy == 0 || top >= bottom || left >= right) return;
    int band = bottom - top;
    int n = std::min(std::abs(dy), band);
    int outside = width - (right - left);
    if (outside > width / 4) {
        // Narrow rectangles: copy the moving part of each row.
        size_t bytes = static_cast<size_t>(right - left) * 4;
        if (dy < 0) {
            for (int y = top; y + n < bottom; ++y) std::memmove(rows[y] + left, rows[y + n] + left, bytes);
        } else {
            for (int y = bottom - 1; y - n >= top; --y) std::memmove(rows[y] + left, rows[y - n] + left, bytes);
        }
        ++version;
        return;
    }
    // Wide rectangles: rotate the row pointers, then put back the few pixels
    // left and right of the rectangle, which do not move.
    std::vector<std::uint32_t> keepLeft(static_cast<size_t>(band) * left);
    std::vector<std::uint32_t> keepRight(static_cast<size_t>(band) * (width - right));
    for (int i = 0; i < band; ++i) {
        if (left) std::memcpy(&keepLeft[static_cast<size_t>(i) * left], rows[top + i], static_cast<size_t>(left) * 4);
        if (right < width)
            std::memcpy(&keepRight[static_cast<size_t>(i) * (width - right)], rows[top + i] + right,
                        static_cast<size_t>(width - right) * 4);
    }
    if (dy < 0)
        std::rotate(rows.begin() + top, rows.begin() + top + n, rows.begin() + bottom);
    else
        std::rotate(rows.begin() + top, rows.begin() + bottom - n, rows.begin() + bottom);
    for (int i = 0; i < band; ++i) {
        if (left) std::memcpy(rows[top + i], &keepLeft[static_cast<size_t>(i) * left], static_cast<size_t>(left) * 4);
        if (right < width)
            std::memcpy(rows[top + i] + right, &keepRight[static_cast<size_t>(i) * (width - right)],
                        static_cast<size_t>(width - right) * 4);
    }
    ++version;
}
