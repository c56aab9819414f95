// The serial modem link over the communications-driver layer. The port is
// read on the timer only; everything for the modem goes through the send
// path, which hands serial output to Output_Comm.
#include "link/serial.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include "app/startup.h"
#include "config/dialing.h"
#include "link/send.h"
#include "platform/comm.h"
#include "platform/msgbox.h"
#include "platform/profile.h"
#include "platform/window.h"
#include "terminal/interpreter.h"
#include "terminal/screen_model.h"

namespace {

int opening_port = 0;  // the port Init_Comm works on, for ShowError

void send_text(const char* text) { Output_String(text, static_cast<int>(std::strlen(text))); }

std::string resolve_port(int number) { return Comm_Port_Device(number); }

const char* failure_reason(int val) {
    switch (val) {
    case IE_BADID: return "no such port";
    case IE_OPEN: return "the port is already open";
    case IE_NOPEN: return "the port is not open";
    case IE_MEMORY: return "out of memory";
    case IE_DEFAULT: return "the device does not take these settings";
    case IE_HARDWARE: return "the device is not available";
    case IE_BYTESIZE: return "the device does not take this byte size";
    case IE_BAUDRATE: return "the device does not take this rate";
    default: return "error";
    }
}

// Error2String gives an empty text for a word outside its table, and nothing is shown then.
void show_line_error(int err) {
    if (err == 0) return;
    const char* text = Error2String(err);
    if (*text) IO_String(Main_hWnd, text);
}

}  // namespace

// Port 3 looks up key "COM3"; a missing entry gives the empty default. Init_Comm registers this
// lookup through resolve_port.
std::string Comm_Port_Device(int portNumber) {
    char key[8], value[256];
    std::snprintf(key, sizeof key, "COM%d", portNumber);
    GetProfileString("Ports", key, "", value, sizeof value);
    return value;
}

// Relies on opening_port, which Init_Comm sets before its first step that can fail.
void ShowError(int val, const char* string) {
    std::string path = CommPortPath(opening_port);
    std::string reason = failure_reason(val);
    if (std::strcmp(string, "OpenComm") == 0) {
        // The layer's own account: "path: reason".
        std::string why = GetCommOpenFailure();
        std::string prefix = path + ": ";
        // The box text already names the path, so "path: reason" is cut down to "reason"; an
        // account without that prefix is used whole, and an empty one leaves the text from
        // failure_reason.
        if (why.compare(0, prefix.size(), prefix) == 0) why.erase(0, prefix.size());
        if (!why.empty()) reason = why;
    }
    char text[512];
    std::snprintf(text, sizeof text, "COM%d (%s): %s failed: %s", opening_port, path.c_str(), string, reason.c_str());
    MessageBox(Main_hWnd, text, "Error", MB_OK | MB_ICONSTOP);
}

void Init_Comm(int cp) {
    // An out-of-range number returns before idComDev is touched, so its former value stays.
    if (cp < 1 || cp > 4) return;
    opening_port = cp;
    // The resolver has to be in place before OpenComm, which is given only the "COMn" name and not
    // the device behind it.
    SetCommPortResolver(resolve_port);
    char name[8];
    std::snprintf(name, sizeof name, "COM%d", cp);
    int id = OpenComm(name, COMM_QUEUE_SIZE, COMM_QUEUE_SIZE);
    // A failed open is stored too: its negative id is what the other functions test for as "no
    // open port".
    idComDev = static_cast<std::int16_t>(id);
    if (id < 0) {
        ShowError(id, "OpenComm");
        return;
    }
    DCB dcb;
    int result = GetCommState(id, &dcb);
    if (result < 0) {
        ShowError(result, "BuildCommDCB");
        return;
    }
    // Baud_Rate is a signed 16-bit value, so 38400 is held as -27136; the cast through uint16_t
    // brings back 38400 before widening, where a direct cast to DWORD would give a huge number.
    dcb.BaudRate = static_cast<DWORD>(static_cast<std::uint16_t>(Baud_Rate));
    dcb.ByteSize = static_cast<BYTE>(Bits_Per_Byte);
    dcb.Parity = static_cast<BYTE>(Parity);
    // Any positive Stop_Bits means two stop bits; zero or less means one.
    dcb.StopBits = Stop_Bits > 0 ? TWOSTOPBITS : ONESTOPBIT;
    dcb.fParity = Parity != 0;
    dcb.fOutxCtsFlow = Hardware_Flow_Control_CTS != 0;
    dcb.fOutxDsrFlow = Hardware_Flow_Control_DSR != 0;
    dcb.fOutX = dcb.fInX = Software_Flow_Control != 0;
    // Without software flow control the limits keep the values that GetCommState delivered.
    if (Software_Flow_Control) {
        dcb.XonLim = 80;
        dcb.XoffLim = 8000;
    }
    dcb.fBinary = 1;
    // fNull drops received zero bytes. Poll_Comm passes its buffer on as zero-terminated text,
    // which such a byte would cut short.
    dcb.fNull = 1;
    result = SetCommState(&dcb);
    if (result < 0) ShowError(result, "SetCommState");
}

// The result lies in one static buffer, so it is valid only until the next call. The switch
// compares the whole word, hence a word with two flags set matches neither flag's case.
const char* Error2String(int err) {
    static char text[81];
    const char* s = "";
    switch (err) {
    case CE_RXOVER: s = "Receive queue overflow.\n"; break;
    case CE_OVERRUN: s = "Character Overrun.\n"; break;
    case CE_RXPARITY: s = "Parity Error.\n"; break;
    case CE_FRAME: s = "Hardware detected a framing error.\n"; break;
    case CE_BREAK: s = "Hardware detected a break condition.\n"; break;
    case CE_TXFULL: s = "Transmission queue full.\n"; break;
    case CE_PTO: s = "Parallel time-out.\n"; break;
    case CE_IOE: s = "I/O error.\n"; break;
    case CE_DNS: s = "Parallel device not selected.\n"; break;
    case CE_OOP: s = "Parallel out of paper.\n"; break;
    case CE_MODE: s = "Mode not supported.\n"; break;
    default: break;
    }
    std::snprintf(text, sizeof text, "%s", s);
    return text;
}

void Output_Comm(const char* strout, int len) {
    if (idComDev < 0 || len <= 0) return;
    WriteComm(idComDev, strout, len);
}

// Polling has a side effect: the GetCommError call that fills the queue status also returns the
// line error, which is shown on the terminal at once.
int is_comm_send_wait() {
    if (idComDev < 0) return 0;
    COMSTAT status;
    show_line_error(GetCommError(idComDev, &status));
    // An empty queue is not enough to report 0, since CSTF_TXIM marks a character still waiting to
    // go out ahead of the queue.
    return (status.cbOutQue > 0 || (status.status & CSTF_TXIM)) ? 1 : 0;
}

// If the open failed, idComDev is negative and Output_Comm drops the initialisation string, so no
// separate check is needed here.
void Open_Comm_Link(HWND) {
    Init_Comm(DefCommPort);
    char text[120];
    std::snprintf(text, sizeof text, "%s\n\r", Init_String);
    send_text(text);
}

int Poll_Comm(HWND hWnd) {
    if (DefCommPort < 1 || Port_Swapped || idComDev < 0) return 0;
    // COMM_READ_SIZE is 1024, so the terminator written at buffer[n] lands at index 1024 at the
    // latest, well inside the 2048 bytes.
    static char buffer[2048];
    int n = ReadComm(idComDev, buffer, COMM_READ_SIZE);
    if (n < 0) {
        show_line_error(GetCommError(idComDev, nullptr));
        return -n;
    }
    if (n > 0) {
        buffer[n] = 0;
        IO_String(hWnd, buffer);
    }
    return n;
}

// Dials only while Default_Dial is negative, the port is not swapped and an entry is selected.
// With Dial_String "atdt" and the number 123, the modem gets "atdt 123" and the line end.
void Auto_Dial(HWND hWnd, int instance) {
    if (Port_Swapped || Default_Dial >= 0) return;
    DIAL_DIRECTORY* entry = selected_dial_entry();
    if (!entry) return;
    char text[220];
    std::snprintf(text, sizeof text, "%s %s\n\r", Dial_String, entry->dial_number);
    send_text(text);
    char title[140];
    if (instance == 1) std::snprintf(title, sizeof title, "Zentyl:  %s", entry->dial_name);
    else std::snprintf(title, sizeof title, "Zentyl %d:  %s", instance, entry->dial_name);
    SetWindowText(hWnd, title);
}

// Sends only the escape and leaves the hang-up string to Finish_Hangup, because a modem needs a
// pause after "+++" before it takes commands again. Setting Hangup_Timer to 0 starts the count
// that Hangup_Tick advances.
void Start_Hangup(HWND hWnd) {
    reset_scroll_region();
    DISCONNECTING = 1;
    Hangup_Timer = 0;
    if (!Test_Mode) Output_String("+++", 3);
    SetWindowText(hWnd, "Zentyl");
}

void Hangup_Tick(HWND hWnd) {
    // A negative timer means no hang-up is running; a swapped port freezes the count where it
    // stands.
    if (Hangup_Timer < 0 || Port_Swapped) return;
    if (++Hangup_Timer > HANGUP_TICKS) Finish_Hangup(hWnd);
}

void Finish_Hangup(HWND hWnd) {
    // Back to -1 first, so later ticks do not send the string again.
    Hangup_Timer = -1;
    char text[120];
    std::snprintf(text, sizeof text, "%s\n\r", Hangup_String);
    send_text(text);
    SetWindowText(hWnd, "Zentyl");
    DISCONNECTING = 0;
}

void Close_Comm_Link() {
    if (DefCommPort < 1) return;
    // The text must go out before CloseComm, as Output_Comm drops everything once idComDev is -1.
    // Its length is 3 + 2 + 4 + 2 = 11 bytes.
    if (Comm_Port_Switched != -1) Output_String("+++\n\rath0\n\r", 11);
    if (idComDev >= 0) CloseComm(idComDev);
    idComDev = -1;
}
