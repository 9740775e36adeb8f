// AddShared: a function of a shared library bound at run time as a new
// intrinsic, and the one handler that calls every such function.
#include <strings.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "base/low/diskfile.h"
#include "base/low/environment.h"
#include "base/low/imperror.h"
#include "base/low/imptrapcall.h"
#include "base/low/invoke.h"
#include "base/low/symbols.h"
#include "slvorn/vorndeclare.h"
#include "slvorn/vornintrinsic.h"
#include "slvorn/vornsymbols.h"
#include "slvorn/vorntasks.h"

namespace {

constexpr int kMaxSharedArguments = 16;

struct SharedFunction {
  int id;
  void* entry;
  std::string argumentTypes;
  std::string resultType;
  std::string signature;
};

// Bindings are never removed: the intrinsics keep pointers to the
// signatures, so the records live in a list that never moves them.
std::deque<SharedFunction>& SharedFunctions() {
  static std::deque<SharedFunction> functions;
  return functions;
}

SharedFunction* FindShared(int id) {
  for (SharedFunction& f : SharedFunctions())
    if (f.id == id) return &f;
  return nullptr;
}

std::string Upper(const char* text) {
  std::string s = text ? text : "";
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  if (DKStat(a.c_str(), &sa) == 1 && DKStat(b.c_str(), &sb) == 1)
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  return a == b;
}

// Native code runs with the program's rights, so a script may only bind
// from libraries the user named: those on the list of the preference
// "VornSharedLibraries" (";" between names), or any once the preference
// "VornAllowSharedLibraries" is on.
bool LibraryAllowed(const char* library) {
  const char* any = IMPGetRegistryZYQ("VornAllowSharedLibraries");
  if (any && (std::strcmp(any, "1") == 0 || strcasecmp(any, "on") == 0 || strcasecmp(any, "yes") == 0)) return true;
  const char* list = IMPGetRegistryZYQ("VornSharedLibraries");
  if (!list || !library) return false;
  std::string names = list;
  size_t start = 0;
  while (start <= names.size()) {
    size_t end = names.find(';', start);
    if (end == std::string::npos) end = names.size();
    const std::string name = names.substr(start, end - start);
    if (!name.empty() && SameFile(name, library)) return true;
    start = end + 1;
  }
  return false;
}

VORNNode* CallShared(int argc, VORNNode** argv) {
  VORNNode* current = VORNCurrentIntrinsic();
  SharedFunction* f = current ? FindShared(current->code) : nullptr;
  if (!f) return NewNumberValue(0);
  const int count = std::min(argc, static_cast<int>(f->argumentTypes.size()));
  std::vector<double> doubles(static_cast<size_t>(count));
  std::vector<int32_t> ints(static_cast<size_t>(count));
  std::vector<void*> pointers(static_cast<size_t>(count));
  std::vector<void*> slots(static_cast<size_t>(count));
  std::string letters;
  for (int i = 0; i < count; ++i) {
    VORNNode* v = argv[i];
    switch (f->argumentTypes[static_cast<size_t>(i)]) {
      case 'D':
        doubles[i] = v->kind == VORN_NUMBER ? v->value.number : 0;
        slots[i] = &doubles[i];
        letters += 'D';
        break;
      case 'I':
      case 'L':
        ints[i] = v->kind == VORN_NUMBER ? static_cast<int32_t>(v->value.number) : 0;
        slots[i] = &ints[i];
        letters += 'I';
        break;
      case 'P':
        pointers[i] = v->kind == VORN_POINTER || v->kind == VORN_BUFFER ? v->value.pointer.address : nullptr;
        slots[i] = &pointers[i];
        letters += 'P';
        break;
      default:  // S
        pointers[i] = v->kind == VORN_STRING ? v->value.text : nullptr;
        slots[i] = &pointers[i];
        letters += 'P';
        break;
    }
  }
  const std::string& result = f->resultType;
  if (result == "I" || result == "L") {
    int32_t value = 0;
    IMPInvokeFunction(f->entry, letters.c_str(), slots.data(), 'I', &value);
    return NewNumberValue(value);
  }
  if (result == "D") {
    double value = 0;
    IMPInvokeFunction(f->entry, letters.c_str(), slots.data(), 'D', &value);
    return NewNumberValue(value);
  }
  if (result == "R") {
    // A whole address, not a 32-bit word of it; and the size behind it is
    // unknown: a count of 0 makes every bounds check refuse it until the
    // script casts it to a sized type.
    void* value = nullptr;
    IMPInvokeFunction(f->entry, letters.c_str(), slots.data(), 'P', &value);
    return NewPointerValue(VT_BYTE, 0, value);
  }
  if (result == "S") {
    char* value = nullptr;
    IMPInvokeFunction(f->entry, letters.c_str(), slots.data(), 'P', &value);
    return NewStringValue(value ? value : "");
  }
  IMPInvokeFunction(f->entry, letters.c_str(), slots.data(), 'V', nullptr);
  return NewNumberValue(0);
}

VORNNode* Bind(int argc, VORNNode** argv) {
  const char* library = argv[0]->value.text && *argv[0]->value.text ? argv[0]->value.text : nullptr;
  const char* name = argv[1]->value.text ? argv[1]->value.text : "";
  const std::string arguments = Upper(argv[2]->value.text);
  const std::string result = Upper(argv[3]->value.text);
  (void)argc;
  AddSymbolName(name, 0);
  const int id = FindSymbolId(name);
  if (FindShared(id)) return NewStringValue("TRUE");
  if (static_cast<int>(arguments.size()) > kMaxSharedArguments) {
    ScriptError(608, "Too many arguments (%d) for shared function, max is %d.\n", static_cast<int>(arguments.size()),
                kMaxSharedArguments);
    return NewStringValue("FALSE");
  }
  std::string signature;
  for (char c : arguments) {
    switch (c) {
      case 'D':
      case 'I':
      case 'L':
        signature += 'N';
        break;
      case 'P':
        signature += 'R';
        break;
      case 'S':
        signature += 'S';
        break;
      default:
        ScriptError(608, "Illegal argument type code `%c'.\n", c);
        return NewStringValue("FALSE");
    }
  }
  if (!LibraryAllowed(library)) {
    ScriptError(606, "AddShared(): Couldn't find function %s in shared library %s\n%s\n", name, library ? library : "",
                "The library is not among the allowed shared libraries.");
    return NewStringValue("FALSE");
  }
  void* entry = nullptr;
  {
    IMPFatalScope trappable;
    IMPTrapCallBody([&] { entry = IMPGetSymbol(library, name); });
  }
  if (!entry) {
    const char* error = IMPErrString();
    ScriptError(606, "AddShared(): Couldn't find function %s in shared library %s\n%s\n", name, library ? library : "",
                error ? error : "");
    IMPSetErrno(0);
    return NewStringValue("FALSE");
  }
  SharedFunction& f = SharedFunctions().emplace_back(SharedFunction{id, entry, arguments, result, signature});
  AddIntrinsic(name, CallShared, f.signature.c_str());
  return NewStringValue("TRUE");
}

}  // namespace

void AddShared() { AddIntrinsic("AddShared", Bind, "SSSS!SS"); }
