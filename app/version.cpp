/*
 * Gives the version string its single definition; the header's extern gives the const pointer
 * external linkage.
 */
#include "app/version.h"

const char* const Zentyl_Version = "1.3";
