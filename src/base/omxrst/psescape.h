// The body of a PostScript string for any text, shared by the devices
// that write PostScript.
#pragma once

#include <string>

std::string PSEscapedText(const char* text);
