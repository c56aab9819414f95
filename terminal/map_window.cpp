// The "Display" window: a 78 x 40 bitmap drawn from Display_Buffer when a
// picture transfer completes, stretched over the client area. The window
// hands the activation back to the terminal window after each of its own
// steps, so the keyboard stays with the terminal.
#include "terminal/map_window.h"
#include "app/startup.h"
#include "platform/gdi.h"
#include "platform/message_queue.h"
#include "platform/window.h"
#include "terminal/screen_model.h"
#include "terminal/vtzl.h"

HWND Display_hWnd = nullptr;
std::int16_t Display_Active = 0;
HBITMAP Display_Bitmap = nullptr;
std::int16_t Display_Pixel_X = DISPLAY_WIDTH;
std::int16_t Display_Pixel_Y = DISPLAY_HEIGHT;
// Outer rectangle in screen pixels. record_rectangle refreshes it on each move, size and paint,
// and WM_CREATE applies it again, so a reopened window comes back where the last one stood.
std::int16_t Display_Pos_X = 2;
std::int16_t Display_Pos_Y = 2;
std::int16_t Display_Size_X = 100;
std::int16_t Display_Size_Y = 100;

namespace {

constexpr DWORD DISPLAY_STYLE = WS_OVERLAPPED | WS_CAPTION | WS_THICKFRAME | WS_VISIBLE;

// Takes ownership of the bitmap and frees the previous one; nullptr only frees. The old bitmap
// must not be selected into a device context here, so make_bitmap and stretch_bitmap deselect it
// before they finish.
void replace_bitmap(HBITMAP bitmap) {
    if (Display_Bitmap) DeleteObject(Display_Bitmap);
    Display_Bitmap = bitmap;
}

// A new bitmap compatible with the window's display, each pixel from `pixel`.
template <typename PixelColor>
HBITMAP make_bitmap(HWND hWnd, PixelColor pixel) {
    HDC window_dc = GetDC(hWnd);
    // Made from the window's context, not the memory one: a new memory context holds a monochrome
    // bitmap, and one compatible with that would lose the colours.
    HBITMAP bitmap = CreateCompatibleBitmap(window_dc, Display_Pixel_X, Display_Pixel_Y);
    HDC memory = CreateCompatibleDC(window_dc);
    HGDIOBJ old = SelectObject(memory, bitmap);
    for (int y = 0; y < Display_Pixel_Y; ++y)
        for (int x = 0; x < Display_Pixel_X; ++x) SetPixel(memory, x, y, pixel(x, y));
    SelectObject(memory, old);
    DeleteDC(memory);
    ReleaseDC(hWnd, window_dc);
    return bitmap;
}

void record_rectangle(HWND hWnd) {
    RECT r;
    if (!GetWindowRect(hWnd, &r)) return;
    Display_Pos_X = static_cast<std::int16_t>(r.left);
    Display_Pos_Y = static_cast<std::int16_t>(r.top);
    Display_Size_X = static_cast<std::int16_t>(r.right - r.left);
    Display_Size_Y = static_cast<std::int16_t>(r.bottom - r.top);
}

void stretch_bitmap(HWND hWnd, HDC dc) {
    if (!Display_Bitmap) return;
    RECT client;
    GetClientRect(hWnd, &client);
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, Display_Bitmap);
    // The client rectangle starts at 0,0, so right and bottom are its width and height. A client
    // area of 390 x 200 shows each pixel as a 5 x 5 block.
    StretchBlt(dc, 0, 0, client.right, client.bottom, memory, 0, 0, Display_Pixel_X, Display_Pixel_Y, SRCCOPY);
    SelectObject(memory, old);
    DeleteDC(memory);
}

void give_back_activation() {
    if (Main_hWnd) SetActiveWindow(Main_hWnd);
}

}  // namespace

COLORREF Display_Pixel_Color(std::uint8_t value) {
    // Value 1 gives entry 9 and value 7 entry 15, from the upper half of the sixteen colours that
    // reset_colors fills.
    if (value >= 1 && value <= 7) return Color_Ref[8 + value];
    if (value == 8) return Color_Ref[16];
    if (value == 9) return Color_Ref[17];
    return Color_Ref[0];
}

int Open_Display_Window(HWND owner) {
    if (!Display_Active) {
        HWND w = CreateWindow("Display", "Display", DISPLAY_STYLE, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                              CW_USEDEFAULT, owner, nullptr, 0, nullptr);
        if (w) {
            Display_hWnd = w;
            // Set only once CreateWindow has succeeded, so a failed attempt returns 0 and the next
            // call tries again.
            Display_Active = 1;
            give_back_activation();  // showing the new window activated it
        }
    }
    return Display_Active;
}

LRESULT DISPLAYPROC(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        Display_hWnd = hWnd;
        Display_Pixel_X = DISPLAY_WIDTH;
        Display_Pixel_Y = DISPLAY_HEIGHT;
        // Moving can bring WM_MOVE and WM_SIZE back into this procedure before the bitmap exists;
        // stretch_bitmap then draws nothing.
        MoveWindow(hWnd, Display_Pos_X, Display_Pos_Y, Display_Size_X, Display_Size_Y, TRUE);
        replace_bitmap(make_bitmap(hWnd, [](int, int) { return Color_Ref[0]; }));
        give_back_activation();
        break;
    case WM_DISPLAY_PICTURE:
        replace_bitmap(make_bitmap(hWnd, [](int x, int y) {
            // Rows follow one another without gaps: x 5 in row 2 is index 161, and the last pixel
            // is 3119, below the spare row.
            return Display_Pixel_Color(Display_Buffer[y * DISPLAY_WIDTH + x]);
        }));
        InvalidateRect(hWnd, nullptr, FALSE);
        PostMessage(hWnd, WM_PAINT, 0, 0);
        give_back_activation();
        return 1;
    case WM_DISPLAY_QUERY:
        return 1;
    case WM_MOVE:
    case WM_SIZE: {
        record_rectangle(hWnd);
        HDC dc = GetDC(hWnd);
        // Drawn over the whole client area, because a new size changes the scale of every pixel,
        // not just of the newly exposed part.
        stretch_bitmap(hWnd, dc);
        ReleaseDC(hWnd, dc);
        give_back_activation();
        break;
    }
    case WM_PAINT: {
        record_rectangle(hWnd);
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hWnd, &ps);
        stretch_bitmap(hWnd, dc);
        EndPaint(hWnd, &ps);
        give_back_activation();
        return 0;
    }
    case WM_DESTROY:
        replace_bitmap(nullptr);
        // Lets Open_Display_Window create the window again and keeps Display_Capture from posting
        // to a destroyed one.
        Display_Active = 0;
        if (Display_hWnd == hWnd) Display_hWnd = nullptr;
        give_back_activation();
        break;
    default:
        break;
    }
    return DefWindowProc(hWnd, message, wParam, lParam);
}
