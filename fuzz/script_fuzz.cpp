// Script texts: parsed into a procedure of a fresh session, whose labels
// are resolved, and freed with the session; syntax errors are dropped.
#include <string>

#include "fuzzcommon.h"
#include "slvorn/vornexec.h"
#include "slvorn/vornlexer.h"
#include "slvorn/vornparse.h"
#include "slvorn/vornsymbols.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool once = [] {
    fuzz::Scratch();
    InitSymbolTable();
    SetSyntaxErrorHook([](const char*) {});
    return true;
  }();
  (void)once;
  // The lexer reads the text to its end while the parse lasts.
  const std::string text(reinterpret_cast<const char*>(data), size);
  VORNSelectSession(VORNCreateSession("fuzz"));
  VORNSetSourceText(text.c_str());
  IMPTrap([] { ParseProcedure("default"); });
  VORNDestroyAllSessions();
  return 0;
}
