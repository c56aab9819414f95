// The pixels of a window: 32-bit rows reached through a table of row
// pointers, so that moving whole rows (a scroll) swaps pointers instead of
// copying pixels.
//
// Fills and bitmap copies into a window are recorded rather than done at
// once, and carried out when the pixels are next looked at (the screen is
// updated, a test reads them, or drawing that is not recorded comes). A
// scroll of the band in which recorded drawing lies moves that drawing with
// the rows, and drawing scrolled out of the band is never carried out: the
// pixels shown are always those of doing every step in order.
#pragma once
#include <cstdint>
#include <cstddef>
#include <vector>

struct LazyOp {
    enum Kind : std::uint8_t { Fill, Copy, MonoToColour };  // windows are never monochrome
    Kind kind = Fill;
    std::int32_t x = 0, y = 0, w = 0, h = 0;  // destination; band drawing: y less the band's shift
    const std::uint32_t* const* srcRows = nullptr;
    int* srcRefs = nullptr;  // the source bitmap's count of recorded copies
    std::int32_t sx = 0, sy = 0;
    std::uint32_t a = 0, b = 0;  // Fill: a. MonoToColour: a text, b background
};

// Recorded drawing, oldest first. The front is dropped by moving a start
// index, so that recording allocates nothing once the vector has grown.
struct OpQueue {
    std::vector<LazyOp> ops;
    std::size_t head = 0;
    bool empty() const { return head == ops.size(); }
    const LazyOp& front() const { return ops[head]; }
    void push_back(const LazyOp& op) { ops.push_back(op); }
    void pop_front() {
        if (++head == ops.size()) {
            clear();
        } else if (head >= 4096 && head * 2 >= ops.size()) {
            ops.erase(ops.begin(), ops.begin() + static_cast<std::ptrdiff_t>(head));
            head = 0;
        }
    }
    void clear() {
        ops.clear();
        head = 0;
    }
    const LazyOp* begin() const { return ops.data() + head; }
    const LazyOp* end() const { return ops.data() + ops.size(); }
};

struct PixelSurface {
    int width = 0, height = 0;
    std::vector<std::uint32_t> storage;
    std::vector<std::uint32_t*> rows;
    std::uint64_t version = 0;  // counts changes, for snapshots

    PixelSurface() = default;
    PixelSurface(const PixelSurface&) = delete;
    PixelSurface& operator=(const PixelSurface&) = delete;
    ~PixelSurface();

    // New size; the old pixels stay at the top left, new ones are black.
    void resize(int w, int h);
    // Moves the pixels of rows [top, bottom), columns [left, right) by dy rows
    // within that rectangle; pixels outside it stay.
    void scrollRows(int left, int right, int top, int bottom, int dy);

    // Records drawing (its rectangle already clipped to the surface).
    void record(const LazyOp& op);
    // Carries out everything recorded.
    void flush();
    bool hasPending() const { return !bandOps.empty() || !otherOps.empty(); }
    // Whether recorded drawing copies from rows [top, bottom) of a bitmap.
    bool reads(const std::uint32_t* const* srcRows, int top, int bottom) const;

private:
    bool hasBand = false;
    int bandLeft = 0, bandRight = 0, bandTop = 0, bandBottom = 0;
    std::int64_t bandShift = 0;
    OpQueue bandOps;
    std::vector<LazyOp> otherOps;
    std::vector<std::uint32_t> keep;  // a scroll's unmoved pixels left and right of it
    void execute(const LazyOp& op, int shift, int clipTop, int clipBottom);
    void dropDeadBandOps();
    void rotate(int left, int right, int top, int bottom, int dy);
};

// Carries out the recorded drawing of every window (before a bitmap that
// recorded copies read from is changed or deleted).
void FlushAllSurfaces();
// Whether any window's recorded drawing copies from rows [top, bottom) of a bitmap.
bool AnySurfaceReads(const std::uint32_t* const* srcRows, int top, int bottom);
