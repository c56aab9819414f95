// The serial link's settings: modem strings, line parameters, flow control,
// and the port's state.
#pragma once
#include <cstdint>

extern char Init_String[100];
extern char Dial_String[100];
extern char Hangup_String[100];
extern std::int16_t Baud_Rate;
extern std::int16_t Stop_Bits;
extern std::int16_t Parity;
extern std::int16_t Bits_Per_Byte;
extern std::int16_t Hardware_Flow_Control_DSR;
extern std::int16_t Hardware_Flow_Control_CTS;
extern std::int16_t Software_Flow_Control;
// The open port (negative: none), the hang-up in progress and its tick count.
extern std::int16_t idComDev;
extern std::int16_t DISCONNECTING;
extern std::int16_t Hangup_Timer;
// -1 once the port or its line settings changed in this run (no hang-up text at exit).
extern std::int16_t Comm_Port_Switched;
