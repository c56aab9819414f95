// Every text this subsystem sends goes through here to Output_String. Tests
// set Input_Send_Capture to record each call instead of sending it.
#pragma once
#include <string>
#include <vector>

extern std::vector<std::string>* Input_Send_Capture;

void input_output_string(const char* text, int length);
