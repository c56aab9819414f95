// The program's version, shown by the About box and the information captions.
#pragma once
extern const char* const Zentyl_Version;
