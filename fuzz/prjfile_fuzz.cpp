// Projection descriptions from outside: the input as well-known text read
// into a record, and its lines as an Arc/Info projection file (one line is
// well-known text, more are the keyword form). What was read is written
// again in both forms, as a driver saving the data set would.
#include <cstdlib>
#include <string>

#include "base/low/heap.h"
#include "base/low/stringlist.h"
#include "base/proj/arcinfoprj.h"
#include "base/proj/epsg.h"
#include "base/proj/esriwkt.h"
#include "base/proj/projinfo.h"
#include "fuzzcommon.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Scratch();
  const std::string text(reinterpret_cast<const char*>(data), size);

  ProjInfo_t fromText;
  EPSGtoProjInfo(text.c_str(), &fromText);

  StringList lines = nullptr;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines = AddStringToList(lines, text.substr(start, end - start).c_str());
    start = end + 1;
  }
  ProjInfo_t fromFile;
  ReadArcInfoProjectionFile(lines, &fromFile);
  DestroyStringList(lines);

  DestroyStringList(WriteArcInfoProjectionFile(&fromFile));
  std::free(ProjInfo2ESRIPEstring(&fromText));
  return 0;
}
