// The single send path to the host.
#pragma once
#include <cstdint>

extern std::int16_t Test_Mode;
extern std::int16_t DefCommPort;
extern std::int16_t Port_Swapped;
extern char Winsock_Output[4001];
extern std::int16_t Winsock_Output_Length;
extern std::int16_t Winsock_Send_Full;
extern unsigned char last_output_char;

void Output_String(const char* strout, int len);
int is_send_wait();
