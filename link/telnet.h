// Telnet commands in the network byte stream.
#pragma once
#include <cstdint>

extern std::uint8_t telnet_buffer[100];
extern std::uint8_t telnet_count;
extern std::int16_t IAC_Send;
extern std::int16_t Local_Echo;
extern std::int16_t WINSOCK_DEBUG;

void Telnet_Byte(unsigned char cin);
