// The network connection: its settings and state, the lookup and the
// error box. (Declarations the menu commands and dialogs use.)
#pragma once
#include <cstdint>

extern char Proxy_Addr[100];
extern std::uint16_t Proxy_Port;
