#include "standins.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/low/imperror.h"
#include "slvorn/vornexec.h"
#include "slvorn/vornparse.h"
#include "slvorn/vornsession.h"
#include "slvorn/vornsymbols.h"

namespace {

std::vector<vornstandins::Error> gErrors;
std::vector<vornstandins::Defined> gProcedures;

// A shown script error: "Warning: E604:text\n" back to its number and the
// text as it was given (the line end the report adds taken off again).
void Watch(const char* shown) {
  const char* at = std::strstr(shown ? shown : "", "E");
  if (!at) return;
  vornstandins::Error error{std::atoi(at + 1), ""};
  const char* colon = std::strchr(at, ':');
  error.text = colon ? colon + 1 : "";
  if (!error.text.empty() && error.text.back() == '\n') error.text.pop_back();
  gErrors.push_back(error);
}

// Below every handler a test installs for itself, for the whole run.
struct WatchAll {
  WatchAll() { InstallIMPWarningHandler(Watch); }
} gWatchAll;

}  // namespace

namespace vornstandins {

void Reset() {
  DestroySessions();
  gErrors.clear();
  gProcedures.clear();
  VORNSelectSession(VORNCreateSession("test"));
}

VORNSession* AddSession() { return VORNCreateSession("other"); }
void SelectSession(VORNSession* session) { VORNSelectSession(session); }
void DestroySessions() { VORNDestroyAllSessions(); }
int ContextDepth() { return VORNContextDepth(); }
const std::vector<Error>& Errors() { return gErrors; }
int ErrorState() { return VORNGetErrorState(); }
const std::string& ErrorText() {
  static std::string text;
  const char* last = VORNLastErrorText(VORNCurrentSession());
  text = last ? last : "";
  return text;
}
const std::vector<Defined>& Procedures() {
  // The session's procedures, oldest first.
  gProcedures.clear();
  VORNNode** head = VORNSessionList(VORNCurrentSession(), 11);
  for (VORNNode* at = head ? *head : nullptr; at; at = at->next) {
    const auto* entry = reinterpret_cast<const VORNProcedure*>(at);
    Defined defined{at->code, entry->classId, {}};
    for (int i = 0; i < entry->parameterCount; ++i) defined.parameters.push_back(entry->parameterTypes[i]);
    gProcedures.insert(gProcedures.begin(), defined);
  }
  return gProcedures;
}

}  // namespace vornstandins
