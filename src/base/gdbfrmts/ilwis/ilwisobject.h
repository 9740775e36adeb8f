// Ilwis object definition files: text files of "[Section]" lines and "Key=value" lines that describe every Ilwis
// object and name its companion files. The readers here are shared by the Ilwis drivers.
#pragma once

#include "platform/export/zyqapi.h"

#include <string>
#include <vector>

struct ProjInfo_t;

// The lines of a text file without their line ends; none when it cannot
// be read.
ZYQ_API std::vector<std::string> IlwisReadLines(const std::string& path);
// The value of `key` ("Data", without the equals sign) in `section`
// ("[MapStore]"), both compared without regard to letter case; false when
// the section has no such key.
ZYQ_API bool IlwisSectionValue(const std::vector<std::string>& lines, const char* section, const char* key,
                               std::string* value);
// True when `section` holds the whole line `line` (any letter case).
ZYQ_API bool IlwisSectionHasLine(const std::vector<std::string>& lines, const char* section, const char* line);
// The full path of a companion file named in the definition file `base`:
// the name relative to the base's folder, tried as written, in capitals
// and in small letters; when none exists, a warning and the last path
// tried. Empty for an empty name.
ZYQ_API std::string IlwisDataFile(const std::string& base, const std::string& name);
// Reads the coordinate-system file named `name` beside `base` into the
// projection's system string and parameters; an empty name changes
// nothing.
ZYQ_API void ReadIlwisCoordSystem(const std::string& base, const std::string& name, ProjInfo_t* projection);
