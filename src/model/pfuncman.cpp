#include "model/pfuncman.h"

#include <cstdio>
#include <cstring>

#include "base/low/debug.h"
#include "base/low/imperror.h"
#include "base/low/impexit.h"
#include "base/low/impinfo.h"
#include "base/low/symbols.h"
#include "base/low/vocabulary.h"
#include "base/xom/containers.h"
#include "model/m_module.h"

PFTableEntry::PFTableEntry(const char* name, const char* library, ProcessFunction function)
    : name_(name ? name : ""), library_(library ? library : ""), function_(function) {}

namespace {

XOMArray* gTable = nullptr;

void DestroyTable() {
  if (!gTable) return;
  gTable->DestroyContents();
  delete gTable;
  gTable = nullptr;
}

XOMArray& Table() {
  if (!gTable) {
    gTable = new XOMArray;
    IMPAtExit(DestroyTable);
  }
  return *gTable;
}

PFTableEntry* EntryAt(int index) { return static_cast<PFTableEntry*>(Table()[index]); }

PFTableEntry* FindEntry(const char* name) {
  XOMArray& table = Table();
  for (int i = 0; i < table.GetCount(); ++i)
    if (IMPSameName(EntryAt(i)->GetName(), name)) return EntryAt(i);
  return nullptr;
}

// Runtime messages raised while a module runs name the module: it takes
// the task's name for the run, cut to the field's width, and gives it back
// on every way out.
class ProgramNameScope {
 public:
  explicit ProgramNameScope(const char* name) {
    std::memcpy(saved_, IMPInfo.taskName, sizeof saved_);
    std::snprintf(IMPInfo.taskName, sizeof IMPInfo.taskName, "%s", name ? name : "");
  }
  ~ProgramNameScope() { std::memcpy(IMPInfo.taskName, saved_, sizeof saved_); }
  ProgramNameScope(const ProgramNameScope&) = delete;
  ProgramNameScope& operator=(const ProgramNameScope&) = delete;

 private:
  char saved_[sizeof IMPInfo.taskName];
};

}  // namespace

void RegisterProcessFunction(const char* name, const char* library, ProcessFunction function) {
  if (!name || FindEntry(name)) return;
  Table().Add(new PFTableEntry(name, library ? library : "", function));
}

ProcessFunction FindProcessFunction(const char* name, const char* library) {
  if (!name) return nullptr;
  if (PFTableEntry* entry = FindEntry(name)) return entry->GetFunction();
  if (!library || !*library) return nullptr;
  void* entry = IMPWithoutFatal([&] { return IMPGetSymbol(library, name, 0); });
  if (!entry) return nullptr;
  auto function = reinterpret_cast<ProcessFunction>(entry);
  Table().Add(new PFTableEntry(name, library, function));
  return function;
}

const char* GetProcessFunctionName(ProcessFunction function, const char** library) {
  XOMArray& table = Table();
  for (int i = 0; i < table.GetCount(); ++i) {
    if (EntryAt(i)->GetFunction() != function) continue;
    if (library) *library = EntryAt(i)->GetLibrary();
    return EntryAt(i)->GetName();
  }
  if (library) *library = nullptr;
  return nullptr;
}

int GetProcessFunctionCount() { return Table().GetCount(); }

int PFTExecute(ProcessFunction function, MModule* module, void* context) {
  const char* moduleName = module && module->GetShortName() ? module->GetShortName() : "";
  if (!function) {
    DebugOver(2, "<PFTExecute(%s): pfnFunction is NULL.>\n", moduleName);
    return 1;
  }
  IMPFatalScope trappable(0);
  int result = 0;
  {
    ProgramNameScope named(moduleName);
    if (!IMPTrap([&] { result = function(module, context); })) result = 0;
  }
  if (imp_errno != 0) {
    const char* name = GetProcessFunctionName(function);
    const char* text = imp_errstring && *imp_errstring ? imp_errstring : "Error";
    DebugOver(0, "<PFTExecute(%s,%s,%s) ... IMP Error %d!\n%s>\n", name ? name : "", moduleName,
              context ? "context" : "no context", imp_errno, text);
    if (module) {
      module->ReportIMPError(imp_errno, text, context);
      module->SetFailed(1);
    }
  }
  return result;
}
