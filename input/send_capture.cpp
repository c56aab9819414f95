/*
 * Hands each text to Output_String unless a capture vector is set; there a negative length records
 * an empty string.
 */
#include "input/send_capture.h"
#include "link/send.h"

std::vector<std::string>* Input_Send_Capture = nullptr;

void input_output_string(const char* text, int length) {
    if (Input_Send_Capture) {
        Input_Send_Capture->emplace_back(text, static_cast<std::size_t>(length < 0 ? 0 : length));
        return;
    }
    Output_String(text, length);
}
