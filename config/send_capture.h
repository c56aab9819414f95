// Every text the menu commands and the dialogs send goes through here to
// Output_String. Tests set Config_Send_Capture to record each call instead.
#pragma once
#include <string>
#include <vector>

extern std::vector<std::string>* Config_Send_Capture;

void config_output_string(const char* text, int length);
