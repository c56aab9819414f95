// Random key events, editor key codes, received characters, redefinitions,
// reactive commands, clipboard texts and dumps through the input subsystem.
// The data is read as a list of operations; texts sent are captured. After
// every operation the editor's and the queues' invariants are checked.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "input/dump.h"
#include "input/keyboard.h"
#include "input/line_editor.h"
#include "input/reactive.h"
#include "input/send_capture.h"
#include "link/send.h"
#include "link/telnet.h"
#include "platform/application.h"
#include "platform/clipboard.h"
#include "platform/msgbox.h"
#include "terminal/screen_model.h"

namespace {

// Turns a byte string into calls on the input subsystem and aborts when a checked rule is broken.
// Reader deals out the operation bytes and their arguments. LLVMFuzzerTestOneInput sets the
// globals to fixed values, runs the operations in order and passes each result to
// check_invariants. The subsystem's state is global and outlives a call, so it is emptied at the
// end to let the next input start afresh.
struct Reader {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t pos = 0;
    bool more() const { return pos < size; }
    // Past the end this gives 0, so an operation cut short still gets arguments.
    std::uint8_t byte() { return pos < size ? data[pos++] : 0; }
    // A text of up to `limit` bytes, its length given by the next byte or two.
    std::string text(std::size_t limit) {
        std::size_t n = byte();
        // A length byte up to 254 counts directly, while 255 takes the next byte times 64: 255
        // then 10 asks for 640 bytes, which a limit of 300 cuts to 300.
        if (n == 255) n = static_cast<std::size_t>(byte()) * 64;  // now and then a long one
        if (n > limit) n = limit;
        // pos never passes size, so this subtraction cannot wrap around.
        if (n > size - pos) n = size - pos;
        std::string s(reinterpret_cast<const char*>(data + pos), n);
        pos += n;
        return s;
    }
};

void fail(const char* what) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    // The abort is what makes the fuzzer stop and report the current input.
    std::abort();
}

void check_invariants() {
    int count = 0;
    bool active_found = false;
    for (const LINE_MODE_BUFFER* b = line_mode_list; b; b = b->next) {
        // The count also ends the walk if the list ever links back to itself.
        if (++count > LINE_MODE_HISTORY) fail("history length");
        if (b == active_line_buffer) active_found = true;
        // strnlen stops at the end of the array, so a missing terminator cannot lead the check
        // beyond it.
        const std::size_t len = strnlen(b->text, sizeof b->text);
        if (len > static_cast<std::size_t>(LINE_MODE_MAX_TEXT)) fail("line length");
        if (b->cursor < 0 || static_cast<std::size_t>(b->cursor) > len) fail("cursor");
        if (b->offset < 0 || b->offset > b->cursor) fail("offset");
        // A scrolled line counts one column more: offset 10 and cursor 88 give 79, the last column
        // allowed, and cursor 89 fails.
        if ((b->offset == 0 ? b->cursor : b->cursor - b->offset + 1) > 79) fail("cursor column");
        if ((b->start_highlight == -1) != (b->end_highlight == -1)) fail("selection ends");
        // The start may lie after the end; only equal ends or ends outside the text are rejected.
        if (b->start_highlight != -1) {
            if (b->start_highlight == b->end_highlight) fail("empty selection");
            if (b->start_highlight < 0 || static_cast<std::size_t>(b->start_highlight) > len ||
                b->end_highlight < 0 || static_cast<std::size_t>(b->end_highlight) > len)
                fail("selection bounds");
        }
    }
    if (Line_Mode && !active_found) fail("active buffer");
    if (!Line_Mode && (line_mode_list || active_line_buffer)) fail("buffers without line mode");
    if (reactive_output_buffer_length < 0 || reactive_output_buffer_length >= REACTIVE_LINE_SIZE ||
        std::strlen(reactive_output_buffer) != static_cast<std::size_t>(reactive_output_buffer_length))
        fail("reactive line");
    if (Dump_Flag) {
        // The index may equal Dump_Buffer + Dump_Size, the position of the closing zero byte.
        if (!Dump_Buffer || Dump_Index < Dump_Buffer || Dump_Index > Dump_Buffer + Dump_Size) fail("dump index");
        if (Dump_Size >= DUMP_LIMIT || Dump_Buffer[Dump_Size] != 0) fail("dump size");
    }
    // Neighbours with equal names pass; only a descending pair breaks the order.
    for (const REACTIVE_ITEM* r = reactive_list; r && r->next; r = r->next)
        if (reactive_name_compare(r->name, r->next->name) > 0) fail("reactive order");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // Must be set before PlatformInit, so that Qt starts without a display.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    PlatformInit(*argc, *argv);
    MessageBoxAutoAnswer(true);  // a busy clipboard's box answers at once
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> sent;
    Input_Send_Capture = &sent;
    Keyboard_Mode = 0;
    Local_Echo = 0;
    Bs_Is_Del = -1;
    Return_With_NL = 0;
    ANSICursorKeys = 1;
    Size_Y = 25;
    DefCommPort = -1;
    Test_Mode = 0;
    Winsock_Send_Full = 0;
    add_to_outstring_buffer(255);
    add_keypad_redefines();

    Reader in{data, size};
    while (in.more()) {
        const std::uint8_t op = in.byte();
        // The remainder picks the operation while the high bits still serve as switches: 6 starts
        // line mode, and 138, also remainder 6 but with bit 0x80 set, stops it.
        switch (op % 12) {
        case 0:  // a key-down (or key-up) event
        case 1: {
            const int vk = in.byte();
            const int scan = in.byte();
            // The scan code sits in bits 16 to 23, as in a Windows key message.
            const LPARAM lParam = static_cast<LPARAM>(static_cast<DWORD>(scan) << 16);
            if (op & 0x80) Keyup_Scan(static_cast<WPARAM>(vk), lParam);
            else Terminal_Key_Down(nullptr, static_cast<WPARAM>(vk), lParam);
            break;
        }
        case 2:  // key codes and text straight into the editor
            // The bytes may include zeros, and a C string ends at the first one.
            line_mode_interp(in.text(300).c_str());
            break;
        case 3: {  // received characters and line ends
            for (char c : in.text(600)) add_to_outstring_buffer(static_cast<unsigned char>(c));
            break;
        }
        case 4: {
            // These limits go beyond the 99 and 3999 characters that a setup file can supply, so
            // overlong fields are tried too.
            const std::string name = in.text(120), trigger = in.text(120), command = in.text(4200);
            add_reactive_command(name.c_str(), trigger.c_str(), command.c_str());
            break;
        }
        case 5: {
            const std::uint8_t key = in.byte();
            add_keyboard_redefine(key, in.text(99).c_str());
            break;
        }
        case 6:
            if (op & 0x80) stop_line_mode();
            else start_line_mode();
            break;
        case 7: {
            const std::string text = in.text(400);
            ClipboardFailOpen(op & 0x80);  // now and then the clipboard is busy
            // Leaves the state just set for later operations: 199 has remainder 7 and both bits
            // set, so the clipboard stays busy until another such operation changes it.
            if (op & 0x40) break;
            ClipboardFailOpen(false);
            if (OpenClipboard(nullptr)) {
                EmptyClipboard();
                if (HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(text.size() + 1))) {
                    std::memcpy(GlobalLock(block), text.c_str(), text.size() + 1);
                    GlobalUnlock(block);
                    // The clipboard owns the block once it is handed over, so it is not freed
                    // here.
                    SetClipboardData(CF_TEXT, block);
                }
                CloseClipboard();
            }
            break;
        }
        case 8: {
            const std::string text = in.text(16000);
            Dump_String(text.data(), static_cast<std::int32_t>(text.size()));
            break;
        }
        case 9:
            Winsock_Send_Full = static_cast<std::int16_t>(op & 1);
            Dump_Send_Step(nullptr);
            break;
        case 10: {  // modifier bits, Backspace mode, cursor-key mode
            const std::uint8_t m = in.byte();
            // The low five bits give the keyboard mode and the top three one switch each: 160
            // gives mode 0, Bs_Is_Del 0, ANSICursorKeys 1 and Return_With_NL 1.
            Keyboard_Mode = m & 31;
            Bs_Is_Del = (m & 32) ? 0 : -1;
            ANSICursorKeys = (m & 64) ? 0 : 1;
            Return_With_NL = (m & 128) ? 1 : 0;
            break;
        }
        case 11: {  // the expander and the lookups on their own
            const std::string txt = in.text(300);
            if (const REACTIVE_ITEM* r = get_reactive_output(txt.c_str())) process_reactive(r, txt.c_str());
            if (const REACTIVE_ITEM* r = get_reactive_input(txt.c_str())) process_reactive(r, txt.c_str());
            char word[REACTIVE_LINE_SIZE];
            get_word_string(word, txt.c_str(), op % 11);
            if (std::strlen(word) >= REACTIVE_LINE_SIZE) fail("word");
            if (const KEYBOARD_REDEFINE* k = find_keyboard_redefine(op)) {
                char buf[100];
                Local_Echo = op & 1;
                translate_keyboard(k, buf);
                Local_Echo = 0;
                if (std::strlen(buf) > 99) fail("translation");
            }
            break;
        }
        }
        check_invariants();
        // Keeps the captured texts from piling up over a long input.
        if (sent.size() > 256) sent.clear();
    }
    for (const std::string& s : sent)
        if (s.size() > REACTIVE_EXPAND_SIZE + 1) fail("sent text");

    // The vector is local, so the global pointer to it must be cleared before returning.
    Input_Send_Capture = nullptr;
    stop_line_mode();
    remove_all_keyboard_redefines();
    remove_all_reactive_commands();
    Dump_Reset();
    ClipboardFailOpen(false);
    MessageBoxClearRecords();
    return 0;
}
