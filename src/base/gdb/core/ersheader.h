// The first bytes of an ER Mapper raster header as the probes read them:
// both the ER Mapper driver and the stub of the compressed-data plug-in
// must agree on what such a header is and which data file it names.
#pragma once

#include <string>

// True when "DataType" is followed (after "=" signs, blanks and tabs) by
// "Raster" in any case. `dataFile` gets the quoted name after "DataFile",
// "" when the header names none; `named` tells whether "DataFile" occurs.
bool ERSHeaderIsRaster(const char* header, std::string* dataFile, bool* named);
