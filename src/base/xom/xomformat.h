// printf-style formatting into a standard string, for code that writes
// texts of any length.
#pragma once

#include <cstdarg>
#include <string>

// The formatted text; empty for a format the library cannot render.
std::string XOMVFormat(const char* format, va_list ap);
