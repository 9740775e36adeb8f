// The process-function table: entries kept in registration order with a
// case-blind hashed index, and the call of an entry with the task's name
// set to the running module's.
#include "model/pfuncman.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/low/debug.h"
#include "base/low/imperror.h"
#include "base/low/impexit.h"
#include "base/low/impinfo.h"
#include "base/low/imptrapcall.h"
#include "base/low/symbols.h"
#include "base/low/vocabulary.h"
#include "base/xom/containers.h"
#include "model/m_module.h"

PFTableEntry::PFTableEntry(const char* name, const char* library, ProcessFunction function)
    : name_(name ? name : ""), library_(library ? library : ""), function_(function) {}

namespace {

XOMArray* gTable = nullptr;
// The entries by their names in lower case: every model start and every
// parameter check looks names up, and a walk over hundreds of names
// compared ignoring case cost ten times a hashed look-up. The keys view
// texts the index owns.
struct NameIndex {
  std::unordered_map<std::string_view, PFTableEntry*> entries;
  std::vector<std::unique_ptr<std::string>> keys;
};
NameIndex* gIndex = nullptr;

void DestroyTable() {
  if (!gTable) return;
  gTable->DestroyContents();
  delete gTable;
  gTable = nullptr;
  delete gIndex;
  gIndex = nullptr;
}

XOMArray& Table() {
  if (!gTable) {
    gTable = new XOMArray;
    gIndex = new NameIndex;
    IMPAtExit(DestroyTable);
  }
  return *gTable;
}

std::string LowerCase(const char* name) {
  std::string key(name);
  for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return key;
}

PFTableEntry* EntryAt(int index) { return static_cast<PFTableEntry*>(Table()[index]); }

PFTableEntry* FindEntry(const char* name) {
  Table();
  char small[128];
  size_t length = std::strlen(name);
  if (length < sizeof small) {
    for (size_t i = 0; i < length; ++i) small[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[i])));
    auto found = gIndex->entries.find(std::string_view(small, length));
    return found == gIndex->entries.end() ? nullptr : found->second;
  }
  std::string key = LowerCase(name);
  auto found = gIndex->entries.find(key);
  return found == gIndex->entries.end() ? nullptr : found->second;
}

void AddEntry(const char* name, const char* library, ProcessFunction function) {
  auto* entry = new PFTableEntry(name, library, function);
  Table().Add(entry);
  gIndex->keys.push_back(std::make_unique<std::string>(LowerCase(name)));
  gIndex->entries.emplace(*gIndex->keys.back(), entry);
}

// Runtime messages raised while a module runs name the module: it takes
// the task's name for the run, cut to the field's width, and gives it back
// on every way out.
class ProgramNameScope {
 public:
  explicit ProgramNameScope(const char* name) {
    std::memcpy(saved_, IMPGetInfo()->taskName, sizeof saved_);
    std::snprintf(IMPGetInfo()->taskName, sizeof IMPGetInfo()->taskName, "%s", name ? name : "");
  }
  ~ProgramNameScope() { std::memcpy(IMPGetInfo()->taskName, saved_, sizeof saved_); }
  ProgramNameScope(const ProgramNameScope&) = delete;
  ProgramNameScope& operator=(const ProgramNameScope&) = delete;

 private:
  char saved_[sizeof IMPGetInfo()->taskName];
};

}  // namespace

void RegisterProcessFunction(const char* name, const char* library, ProcessFunction function) {
  if (!name || FindEntry(name)) return;
  AddEntry(name, library ? library : "", function);
}

ProcessFunction FindProcessFunction(const char* name, const char* library) {
  if (!name) return nullptr;
  if (PFTableEntry* entry = FindEntry(name)) return entry->GetFunction();
  if (!library || !*library) return nullptr;
  void* entry = IMPWithoutFatal([&] { return IMPGetSymbol(library, name, 0); });
  if (!entry) return nullptr;
  auto function = reinterpret_cast<ProcessFunction>(entry);
  AddEntry(name, library, function);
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
    if (!IMPTrapCallBody([&] { result = function(module, context); })) result = 0;
  }
  if (IMPErrno() != 0) {
    const char* name = GetProcessFunctionName(function);
    const char* text = IMPErrString() && *IMPErrString() ? IMPErrString() : "Error";
    DebugOver(0, "<PFTExecute(%s,%s,%s) ... IMP Error %d!\n%s>\n", name ? name : "", moduleName,
              context ? "context" : "no context", IMPErrno(), text);
    if (module) {
      module->ReportIMPError(IMPErrno(), text, context);
      module->SetFailed(1);
    }
  }
  return result;
}
