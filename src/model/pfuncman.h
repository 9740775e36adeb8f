// The process-function table: the names under which module definitions and
// model files name the functions that do a module's work.
#pragma once

#include "base/xom/object.h"

#include <string>

class MModule;

// A module's work: non-zero when it succeeded. The context is null for the
// main run; configuration-change and parameter-check functions get the
// object that changed.
typedef int (*ProcessFunction)(MModule* module, void* context);

class PFTableEntry : public XOMObject {
 public:
  PFTableEntry(const char* name, const char* library, ProcessFunction function);
  const char* GetClassName() const override { return "PFTableEntry"; }
  const char* GetName() const { return name_.c_str(); }
  const char* GetLibrary() const { return library_.c_str(); }
  ProcessFunction GetFunction() const { return function_; }

 private:
  std::string name_;
  std::string library_;
  ProcessFunction function_;
};

// Appends the function under the name unless a name equal to it ignoring
// case is registered already (the first registration stays).
void RegisterProcessFunction(const char* name, const char* library, ProcessFunction function);
// The function registered under the name (case ignored); otherwise, when a
// library is named, the library's entry of that name, which is registered
// from then on. Null when neither has it.
ProcessFunction FindProcessFunction(const char* name, const char* library);
// The name the function was first registered under (the table's own text)
// and, when asked for, its library; null for a function the table lacks.
const char* GetProcessFunctionName(ProcessFunction function, const char** library = nullptr);
// Runs the function for the module under an error trap of its own: a
// runtime error fails the module instead of unwinding further. A missing
// function counts as a successful run (1).
int PFTExecute(ProcessFunction function, MModule* module, void* context);
// How many functions the table holds.
int GetProcessFunctionCount();
