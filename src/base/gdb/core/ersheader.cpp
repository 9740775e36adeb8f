// The header test: a "DataType" of "Raster", and the quoted name of its "DataFile" when there is one.
#include "base/gdb/core/ersheader.h"

#include <strings.h>

#include <cstring>

bool ERSHeaderIsRaster(const char* header, std::string* dataFile, bool* named) {
  dataFile->clear();
  *named = false;
  const char* type = header ? std::strstr(header, "DataType") : nullptr;
  if (!type) return false;
  type += std::strlen("DataType");
  // Other writers indent with tabs and put one before the "=" too.
  while (*type == '=' || *type == ' ' || *type == '\t') ++type;
  if (strncasecmp(type, "Raster", 6) != 0) return false;
  const char* file = std::strstr(header, "DataFile");
  if (!file) return true;
  *named = true;
  const char* open = std::strchr(file, '"');
  if (!open) return true;
  const char* close = std::strchr(open + 1, '"');
  *dataFile = close ? std::string(open + 1, close) : std::string(open + 1);
  return true;
}
