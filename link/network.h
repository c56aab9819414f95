// The network connection: WinSock registration, host lookup, connection
// set-up, socket events, the proxy hand-off and the error box.
#pragma once
#include <cstdint>
#include "platform/types.h"
#include "platform/winsock.h"

extern std::int16_t WinSockStarted;
extern WSADATA wsaData;
extern SOCKET Sock;
extern std::int16_t WinSockGetHostByName;
extern WORD hGetHostByName;
extern char lpszHostEntryBuf[1024];
extern hostent* phostent;
extern std::int16_t numerical_address;
extern char number_string[20];
extern std::int16_t Use_Cmd_Line;
extern char Cmd_Address[50];
extern std::int16_t Cmd_Port;
extern char Proxy_Addr[100];
extern std::uint16_t Proxy_Port;
extern std::int16_t Wait_For_Connect;
extern sockaddr_in addr, addrAssigned, addrServer;
extern std::int16_t Assigned_Port;

int is_numerical_address(const char* instr);
void CWinSockErrorBox(int nError, const char* pszMessage);

// Steps run by the terminal window.
void WinSock_Register(HWND hWnd);
void WinSock_Unregister();
void WinSock_Auto_Connect(HWND hWnd);
void WinSock_Address_Ready(HWND hWnd, WPARAM wParam, LPARAM lParam);  // message 1025
void WinSock_Event(HWND hWnd, WPARAM wParam, LPARAM lParam);          // message 1027
void Proxy_Tick();
// Starts a connection to a target name the way the automatic connection
// does (a dotted address at once, a name through a lookup); 1 when started.
int WinSock_Start_Target(HWND hWnd, const char* name);
