/*
 * Defines the serial link's settings and state with their start values: 19200 baud, eight data
 * bits, no parity, one stop bit, CTS flow control, no open port.
 */
#include "link/serial_settings.h"

char Init_String[100] = "at&f&c1&d2";
char Dial_String[100] = "atdt";
char Hangup_String[100] = "ath";
std::int16_t Baud_Rate = 19200;
std::int16_t Stop_Bits = 0;
std::int16_t Parity = 0;
std::int16_t Bits_Per_Byte = 8;
std::int16_t Hardware_Flow_Control_DSR = 0;
std::int16_t Hardware_Flow_Control_CTS = 1;
std::int16_t Software_Flow_Control = 0;
std::int16_t idComDev = -1;
std::int16_t DISCONNECTING = 0;
std::int16_t Hangup_Timer = -1;
std::int16_t Comm_Port_Switched = 0;
