// Message catalogues: an "english.nls" read, and texts of it used as the
// formats they are meant to be, with their defaults' arguments.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/low/environment.h"
#include "base/low/nls.h"
#include "base/low/stringlist.h"
#include "fuzzcommon.h"

#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool once = [] {
    IMPSetZYQHome(fuzz::Scratch().c_str());
    unsetenv("ZYQLOCALE");
    return true;
  }();
  (void)once;
  fuzz::Put("etc/english.nls", data, size);
  NLSClearDatabase();
  char out[512];
  std::snprintf(out, sizeof out,
                NLSLookup("@ZYQDSKHeaderDamaged_FLN_:The ZYQDSK file %s is damaged:\na header field holds %s.\n"),
                "file", "field");
  std::snprintf(out, sizeof out,
                NLSLookup("@Corrupt_FLN_AtLine_NUM_MissingTokens:Corrupt file %s\n at line %d ... missing tokens.\n"),
                "file", 7);
  std::snprintf(out, sizeof out, NLSLookup("@Longitude_NUM_IsOutOfRange:Longitude of %g is way out of range.\n"),
                1e300);
  std::snprintf(out, sizeof out, NLSLookup("@@Open File"));
  StringList list = static_cast<StringList>(std::calloc(3, sizeof(char*)));
  list[0] = strdup("@@Open File");
  list[1] = strdup("@Hello:Hello");
  DestroyStringList(NLSLookupStringList(list));
  DestroyStringList(list);
  // Leave nothing loaded: the catalogue's texts would otherwise outlive the
  // vector that holds them when the program's statics are destroyed at exit.
  NLSClearDatabase();
  return 0;
}
