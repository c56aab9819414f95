/*
 * Queues drawing into a window's pixel rows and carries it out later with the same result as
 * drawing at once. Drawing wholly inside the scrolling band goes to bandOps, drawing clear of it
 * to otherOps; the two share no pixels, so flush() can run one queue after the other. A scroll
 * moves the finished rows and adds to bandShift, which carries the queued band drawing along.
 * withPending lists the surfaces with queued work, so that code about to change a bitmap can find
 * and flush those that still copy from it.
 */
#include "platform/pixel_surface.h"

#include <algorithm>
#include <cstring>

namespace {
std::vector<PixelSurface*> withPending;

void release(const LazyOp& op) {
    if (op.srcRefs) --*op.srcRefs;
}

// Both row ranges are half-open: a copy with sy 10 and h 5 reads rows 10 to 14, so it meets [14,
// 20) but not [15, 20).
bool readsFrom(const LazyOp& op, const std::uint32_t* const* srcRows, int top, int bottom) {
    return op.srcRows == srcRows && op.sy < bottom && op.sy + op.h > top;
}
}  // namespace

PixelSurface::~PixelSurface() {
    for (const LazyOp& op : bandOps) release(op);
    for (const LazyOp& op : otherOps) release(op);
    // Without this, FlushAllSurfaces would follow a pointer to a destroyed surface.
    withPending.erase(std::remove(withPending.begin(), withPending.end(), this), withPending.end());
}

bool AnySurfaceReads(const std::uint32_t* const* srcRows, int top, int bottom) {
    for (const PixelSurface* s : withPending)
        if (s->reads(srcRows, top, bottom)) return true;
    return false;
}

bool PixelSurface::reads(const std::uint32_t* const* srcRows, int top, int bottom) const {
    for (const LazyOp& op : bandOps)
        if (readsFrom(op, srcRows, top, bottom)) return true;
    for (const LazyOp& op : otherOps)
        if (readsFrom(op, srcRows, top, bottom)) return true;
    return false;
}

void FlushAllSurfaces() {
    // Works on a copy because flush() erases entries from withPending during the loop.
    std::vector<PixelSurface*> all = withPending;
    for (PixelSurface* s : all) s->flush();
}

void PixelSurface::resize(int w, int h) {
    // Queued drawing was clipped to the old size, so it has to run before the rows are replaced.
    flush();
    hasBand = false;
    w = std::max(w, 0);
    h = std::max(h, 0);
    // At least one pixel and one row are allocated even when width or height is 0, so rows[0]
    // exists after a resize.
    std::vector<std::uint32_t> fresh(static_cast<size_t>(std::max(w, 1)) * static_cast<size_t>(std::max(h, 1)),
                                      0xFF000000u);
    std::vector<std::uint32_t*> freshRows(static_cast<size_t>(std::max(h, 1)));
    for (int y = 0; y < std::max(h, 1); ++y) freshRows[y] = fresh.data() + static_cast<size_t>(y) * std::max(w, 1);
    int cw = std::min(w, width), ch = std::min(h, height);
    for (int y = 0; y < ch; ++y) std::memcpy(freshRows[y], rows[y], static_cast<size_t>(cw) * 4);
    // Swapping vectors hands over the buffer without moving it, so the pointers in freshRows stay
    // valid.
    storage.swap(fresh);
    rows.swap(freshRows);
    width = w;
    height = h;
    ++version;
}

void PixelSurface::execute(const LazyOp& op, int shift, int clipTop, int clipBottom) {
    // With op.y 5, op.h 10, shift -3 and clipTop 4, the drawing would start at row 2; it covers
    // rows 4 to 11, and the first source row is op.sy + 2.
    int top = std::max(op.y + shift, clipTop), bottom = std::min(op.y + shift + op.h, clipBottom);
    int left = op.x, right = op.x + op.w;
    for (int y = top; y < bottom; ++y) {
        std::uint32_t* d = rows[y] + left;
        int srcY = op.sy + (y - (op.y + shift));
        switch (op.kind) {
            case LazyOp::Fill: std::fill(d, d + (right - left), op.a); break;
            case LazyOp::Copy: std::memcpy(d, op.srcRows[srcY] + op.sx, static_cast<size_t>(op.w) * 4); break;
            case LazyOp::MonoToColour: {
                const std::uint32_t* s = op.srcRows[srcY] + op.sx;
                // For a low bit of 1 the mask is all ones and a ^ (a ^ b) gives b; for 0 it is
                // zero and a remains.
                const std::uint32_t diff = op.a ^ op.b;
                // White source pixels (low bit 1) take the background colour.
                for (int k = 0; k < op.w; ++k) d[k] = op.a ^ (diff & (0u - (s[k] & 1u)));
                break;
            }
        }
    }
    release(op);
}

void PixelSurface::record(const LazyOp& op) {
    if (op.w <= 0 || op.h <= 0) return;
    // Counted before the branches, since execute() releases the source once on the direct path
    // too.
    if (op.srcRefs) ++*op.srcRefs;
    if (!hasPending()) withPending.push_back(this);
    bool inBandColumns = op.x >= bandLeft && op.x + op.w <= bandRight;
    bool inBandRows = op.y >= bandTop && op.y + op.h <= bandBottom;
    bool apartColumns = op.x + op.w <= bandLeft || op.x >= bandRight;
    bool apartRows = op.y + op.h <= bandTop || op.y >= bandBottom;
    if (hasBand && inBandColumns && inBandRows) {
        LazyOp v = op;
        // Stored without the current shift: drawing at row 20 under shift -3 is kept as 23, and if
        // the shift is -8 at the flush it lands on row 15.
        v.y = static_cast<std::int32_t>(op.y - bandShift);
        bandOps.push_back(v);
    } else if (!hasBand || apartColumns || apartRows) {
        otherOps.push_back(op);
    } else {
        // Drawing across the band's edge: everything before it first, then it.
        flush();
        execute(op, 0, 0, height);
        ++version;
    }
}

void PixelSurface::flush() {
    if (!hasPending()) return;
    for (const LazyOp& op : otherOps) execute(op, 0, 0, height);
    otherOps.clear();
    int shift = static_cast<int>(bandShift);
    // The clip cuts drawing that has partly scrolled out; otherwise it would spill onto rows
    // beyond the band.
    for (const LazyOp& op : bandOps) execute(op, shift, bandTop, bandBottom);
    bandOps.clear();
    withPending.erase(std::remove(withPending.begin(), withPending.end(), this), withPending.end());
    ++version;
}

void PixelSurface::dropDeadBandOps() {
    // The oldest drawing is usually the first scrolled away.
    while (!bandOps.empty()) {
        const LazyOp& op = bandOps.front();
        int top = static_cast<int>(op.y + bandShift);
        // Stops at the first drawing still in view. Dead ones queued behind it stay until later,
        // and execute() clips them to nothing.
        if (top + op.h > bandTop && top < bandBottom) break;
        release(op);
        bandOps.pop_front();
    }
}

void PixelSurface::scrollRows(int left, int right, int top, int bottom, int dy) {
    if (dy == 0 || top >= bottom || left >= right) return;
    bool sameBand = hasBand && left == bandLeft && right == bandRight && top == bandTop && bottom == bandBottom;
    if (!sameBand) {
        // Drawing recorded inside the new band would have to move with it.
        bool otherInside = false;
        for (const LazyOp& op : otherOps)
            if (!(op.x + op.w <= left || op.x >= right || op.y + op.h <= top || op.y >= bottom)) otherInside = true;
        // Rows in bandOps are relative to the old band's shift, so that queue must be empty before
        // bandShift restarts at 0.
        if (!bandOps.empty() || otherInside) flush();
        hasBand = true;
        bandLeft = left;
        bandRight = right;
        bandTop = top;
        bandBottom = bottom;
        bandShift = 0;
    }
    rotate(left, right, top, bottom, dy);
    bandShift += dy;
    dropDeadBandOps();
    ++version;
}

// The n uncovered rows are not cleared: the narrow way leaves their old pixels, the wide way
// brings in the rows that scrolled out.
void PixelSurface::rotate(int left, int right, int top, int bottom, int dy) {
    int band = bottom - top;
    int n = std::min(std::abs(dy), band);
    int outside = width - (right - left);
    if (outside > width / 4) {
        // Narrow rectangles: copy the moving part of each row.
        size_t bytes = static_cast<size_t>(right - left) * 4;
        if (dy < 0) {
            // Going down the rows when moving up, and the reverse below, reads each row before it
            // is overwritten.
            for (int y = top; y + n < bottom; ++y) std::memmove(rows[y] + left, rows[y + n] + left, bytes);
        } else {
            for (int y = bottom - 1; y - n >= top; --y) std::memmove(rows[y] + left, rows[y - n] + left, bytes);
        }
        return;
    }
    // Wide rectangles: rotate the row pointers, then put back the few pixels
    // left and right of the rectangle, which do not move.
    const int rightWidth = width - right, side = left + rightWidth;
    keep.resize(static_cast<size_t>(band) * static_cast<size_t>(side));
    std::uint32_t* k = keep.data();
    if (left == 1 && rightWidth == 1) {
        // The terminal's case: a one-pixel border on either side.
        for (int i = 0; i < band; ++i, k += 2) {
            k[0] = rows[top + i][0];
            k[1] = rows[top + i][right];
        }
    } else {
        for (int i = 0; i < band; ++i, k += side) {
            std::copy(rows[top + i], rows[top + i] + left, k);
            std::copy(rows[top + i] + right, rows[top + i] + width, k + left);
        }
    }
    // In a band of five rows, dy -2 gives the order 2 3 4 0 1 and dy 2 gives 3 4 0 1 2.
    if (dy < 0)
        std::rotate(rows.begin() + top, rows.begin() + top + n, rows.begin() + bottom);
    else
        std::rotate(rows.begin() + top, rows.begin() + bottom - n, rows.begin() + bottom);
    // The side pixels travelled with their row pointers, so they are restored by position in the
    // band.
    k = keep.data();
    if (left == 1 && rightWidth == 1) {
        for (int i = 0; i < band; ++i, k += 2) {
            rows[top + i][0] = k[0];
            rows[top + i][right] = k[1];
        }
    } else {
        for (int i = 0; i < band; ++i, k += side) {
            std::copy(k, k + left, rows[top + i]);
            std::copy(k + left, k + side, rows[top + i] + right);
        }
    }
}
