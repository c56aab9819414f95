/*
 * While a capture vector is set, texts are copied into it by length and nothing reaches
 * Output_String.
 */
#include "config/send_capture.h"
#include "link/send.h"

std::vector<std::string>* Config_Send_Capture = nullptr;

void config_output_string(const char* text, int length) {
    if (Config_Send_Capture) {
        Config_Send_Capture->emplace_back(text, static_cast<std::size_t>(length));
        return;
    }
    Output_String(text, length);
}
