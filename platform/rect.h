// Rectangle arithmetic shared inside the layer (on hot drawing paths, so inline).
#pragma once
#include <algorithm>

#include "platform/types.h"

inline bool emptyRect(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// The common part of two rectangles; an empty one is all zeros.
inline RECT intersect(const RECT& a, const RECT& b) {
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    if (emptyRect(r)) r = RECT{};
    return r;
}
