// Each method is a thin handler over the model classes: its receiver is a
// pointer value whose address is the model object and whose type is the
// class's name.
#include "model/m_scriptclasses.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/segments.h"
#include "base/low/debug.h"
#include "base/low/fptable.h"
#include "base/low/imptrapcall.h"
#include "base/low/stringlist.h"
#include "cv/mapmodel/scriptvalues.h"
#include "cv/shellbase/scriptrun.h"
#include "model/m_marshall.h"
#include "model/m_model.h"
#include "model/m_module.h"
#include "model/m_parameter.h"
#include "model/m_pipe.h"
#include "model/m_pipenet.h"
#include "model/m_point.h"
#include "model/m_port.h"
#include "model/m_portarea.h"
#include "model/m_staticmodule.h"
#include "model/m_staticparam.h"
#include "model/m_staticport.h"
#include "slvorn/vorndeclare.h"
#include "slvorn/vornexec.h"
#include "slvorn/vornintrinsic.h"
#include "slvorn/vornsymbols.h"

namespace {

// What scripts make lives as long as the process: a script may keep its
// pointers in variables, and nothing in the language frees them.
struct ScriptObjects {
  // Filled by CreateModel, and by LoadModel only once the load has succeeded, so a model deleted
  // after a failed load is not listed.
  std::vector<MModel*> models;
  // Instances from MakeInstance() that no model holds yet. ModelAddModule takes an entry out when
  // a model receives the module, so being listed here is what permits a module to be added.
  std::vector<MModule*> freeModules;
  std::vector<MPoint*> points;
  // One instance for each library module asked for, keyed by the upper-case name. They are kept
  // apart from freeModules so that AddModule() refuses them.
  std::map<std::string, MModule*> librarian;
};

ScriptObjects& Made() {
  // Allocated once and not deleted, so no destructor runs at process exit while script values may
  // still point into these lists.
  static auto* objects = new ScriptObjects;
  return *objects;
}

// The global that stands for the module library; its fields are looked up
// through the class's GetDynamicField.
struct LibrarianTag {
  // The content is not read; only the address of gLibrarian matters, as a non-null target for the
  // global pointer value.
  int unused = 0;
} gLibrarian;

// Registers the name before looking it up, so a class name can be used here whether or not it has
// been seen before.
int Id(const char* name) {
  AddSymbolName(name, 0);
  return FindSymbolId(name);
}

// A null node answers false in all three tests, which lets callers pass an absent argument or the
// result of a failed evaluation directly. Buffers count as pointers because both keep their
// address in value.pointer.
bool IsPointer(const VORNNode* v) { return v && (v->kind == VORN_POINTER || v->kind == VORN_BUFFER); }
bool IsText(const VORNNode* v) { return v && v->kind == VORN_STRING; }
bool IsNumber(const VORNNode* v) { return v && v->kind == VORN_NUMBER; }
// The class name of a value, for the messages.
const char* TypeName(const VORNNode* v) {
  // The result goes straight into a %s, so every path gives a word and none gives null.
  if (!IsPointer(v)) return "non-pointer";
  const char* name = SymbolIdName(v->code & VORN_TYPE_MASK);
  return name ? name : "unknown";
}
// Besides the class, the bits outside the type mask must be clear. The address is not examined, so
// callers that need an object test it for null themselves.
bool IsOfClass(const VORNNode* v, const char* name) {
  return IsPointer(v) && !(v->code & ~VORN_TYPE_MASK) && (v->code & VORN_TYPE_MASK) == Id(name);
}

// Wraps an object for the script with a count of 1. A null object still gives a pointer of the
// class, with count 0; the script can receive it, and a method called on it ends in the error
// raised by Self().
VORNNode* Ref(const char* type, void* object) { return NewPointerValue(Id(type), object ? 1 : 0, object); }
// Truth values are the words TRUE and FALSE, not numbers. Handlers such as IsConnected and
// HasValue return numbers instead, so changing one form for the other would change what scripts
// must compare with.
VORNNode* Truth(bool value) { return NewStringValue(value ? "TRUE" : "FALSE"); }

// Each call makes a separate copy, so a point a script keeps does not follow later changes to the
// module, port or pipe it came from.
MPoint* NewPoint(const MPoint& at) {
  auto* point = new MPoint(at);
  Made().points.push_back(point);
  return point;
}

// The receiver's object; a null one is an error and answers null.
template <class T>
T* Self(VORNNode** argv, const char* type) {
  // The cast trusts that argv[0] already belongs to class T: the class is not compared here, and
  // `type` serves only the message. Objects passed as ordinary arguments are checked with
  // IsOfClass() instead.
  T* object = IsPointer(argv[0]) ? static_cast<T*>(argv[0]->value.pointer.address) : nullptr;
  if (!object) VORNScriptError(601, "The %s pointer is invalid.", type);
  return object;
}

// The module starts with id 0 and no model. ModelAddModule later gives it a proper id and takes it
// off the free list.
MModule* NewInstance(MStaticModule* definition) {
  auto* module = new MModule(0, definition, nullptr);
  Made().freeModules.push_back(module);
  return module;
}

// ------------------------------------------------------------------ MModule

VORNNode* ModuleName(int, VORNNode** argv) {
  MModule* m = Self<MModule>(argv, "MModule");
  return m ? NewStringValue(m->GetShortName()) : nullptr;
}

// Only the definition is taken from the receiver; the new instance does not copy its parameter
// values, ports or position. The receiver can be a library instance or one that is already in a
// model.
VORNNode* ModuleMakeInstance(int, VORNNode** argv) {
  MModule* m = Self<MModule>(argv, "MModule");
  return m ? Ref("MModule", NewInstance(m->GetDefinition())) : nullptr;
}

VORNNode* ModuleExecute(int, VORNNode** argv) {
  MModule* m = Self<MModule>(argv, "MModule");
  return m ? Truth(m->Execute()) : nullptr;
}

VORNNode* ModuleField(int, VORNNode** argv) {
  MModule* m = Self<MModule>(argv, "MModule");
  if (!m) return nullptr;
  const char* name = argv[1]->value.text;
  // Parameters are searched before ports, so where a parameter and a port share a name the script
  // gets the parameter.
  if (MParameter* parameter = m->GetNamedParameter(name)) return Ref("MParameter", parameter);
  if (MPort* port = m->GetNamedPort(name)) return Ref("MPort", port);
  VORNScriptError(601,
                  "Attempt to access the %s field of MModule %s failed.  There\nis no such MPort, or MParameter.\n",
                  name, m->GetShortName());
  return nullptr;
}

VORNNode* ModulePortNames(int, VORNNode** argv) {
  MModule* m = Self<MModule>(argv, "MModule");
  if (!m) return nullptr;
  std::vector<char*> names;
  // Only areas 0 and 1 are listed, in that order, so the names of area 0 come first. A module
  // lacking one of them contributes nothing for it.
  for (int a : {0, 1}) {
    MPortArea* area = m->GetPortAreaAt(a);
    for (int i = 0; area && i < area->GetPortCount(); ++i)
      names.push_back(const_cast<char*>(area->GetPort(i)->GetName()));
  }
  // The list is ended by a null pointer rather than passed with a length, so a module without
  // ports still hands over a valid, empty list.
  names.push_back(nullptr);
  return NewStringListValue(names.data());
}

// Shared by the X and Y handlers. `y` picks both the coordinate and the matching debug text, so
// the two must be switched together.
VORNNode* ModuleCoordinate(VORNNode** argv, bool y) {
  MModule* m = Self<MModule>(argv, "MModule");
  if (!m) return nullptr;
  const int value = y ? m->GetPosition().y : m->GetPosition().x;
  DebugOver(0, y ? "<IntMMGetYCoordMCS: %d.>\n" : "<IntMMGetXCoordMCS: %d.>\n", value);
  return NewNumberValue(value);
}
VORNNode* ModuleX(int, VORNNode** argv) { return ModuleCoordinate(argv, false); }
VORNNode* ModuleY(int, VORNNode** argv) { return ModuleCoordinate(argv, true); }

// Uses the same position that GetXCoordMCS and GetYCoordMCS report, so the point and the two
// numbers agree while the module stays put.
VORNNode* ModuleCentre(int, VORNNode** argv) {
  MModule* m = Self<MModule>(argv, "MModule");
  return m ? Ref("MPoint", NewPoint(m->GetPosition())) : nullptr;
}

VORNNode* ModuleLogReport(int, VORNNode** argv) {
  if (MModule* m = Self<MModule>(argv, "MModule")) m->AppendFileToLog(argv[1]->value.text);
  return nullptr;
}

VORNNode* ModuleSetBroken(int, VORNNode** argv) {
  // TRUE in any mix of case marks the module as failed; every other text, including an empty one,
  // clears the mark.
  if (MModule* m = Self<MModule>(argv, "MModule")) m->SetFailed(strcasecmp(argv[1]->value.text, "TRUE") == 0);
  return nullptr;
}

VORNNode* ModuleCheckingScripts(int, VORNNode** argv) {
  MModule* m = Self<MModule>(argv, "MModule");
  return m ? NewNumberValue(m->IsCheckingScripts()) : nullptr;
}

// --------------------------------------------------------------- MLibrarian

VORNNode* LibrarianField(int, VORNNode** argv) {
  const char* name = argv[1]->value.text;
  std::string key = name;
  // The cache key is folded to upper case, so `Abc` and `ABC` share one instance. The cast to
  // unsigned char is required because toupper() is undefined for negative char values other than
  // EOF.
  for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  std::map<std::string, MModule*>& cache = Made().librarian;
  // Repeated lookups give back the same instance, so parameter values a script sets on it are
  // still there the next time the field is used.
  if (auto hit = cache.find(key); hit != cache.end()) return Ref("MModule", hit->second);
  MStaticModule* definition = MStaticModule::GetNamedStaticModule(name);
  if (!definition) {
    VORNScriptError(601,
                    "Attempt to access the MLibrarian field %s failed.  There\nis no such modeller module defined to "
                    "the MLibrarian.\n",
                    name);
    return nullptr;
  }
  DebugOver(0, "<Adding MModule %s to MLibrarian.>\n", name);
  // The library's own instance stays out of every model: scripts add the
  // instances they make from it.
  auto* module = new MModule(0, definition, nullptr);
  // Stored only after the definition was found, so an unknown name leaves no entry behind and is
  // looked up afresh next time.
  cache[key] = module;
  return Ref("MModule", module);
}

// --------------------------------------------------------------- MParameter

bool IsTextType(int type) { return type == kMString || type == kMChar || type == kMBool; }
bool IsNumberType(int type) { return type == kMInt || type == kMFloat || type == kMDouble; }

// The value is checked against the parameter's declared type before anything changes, so a refused
// call leaves both the parameter and the module's state as they were. Text types go in through
// SetValue and numeric ones through SetValueReal, without conversion between the two groups.
VORNNode* ParameterSet(int, VORNNode** argv) {
  MParameter* p = Self<MParameter>(argv, "MParameter");
  if (!p) return nullptr;
  MModule* module = p->GetModule();
  const int type = p->GetDefinition()->GetValueType();
  const char* moduleName = module ? module->GetShortName() : "";
  if (IsTextType(type) && !IsText(argv[1])) {
    VORNScriptError(600, "Expecting a string value for value of MParameter %s\non MModule %s.\n", p->GetName(),
                    moduleName);
    return nullptr;
  }
  if (IsNumberType(type) && !IsNumber(argv[1])) {
    VORNScriptError(600, "Expecting a numeric value for value of MParameter %s\non MModule %s.\n", p->GetName(),
                    moduleName);
    return nullptr;
  }
  if (!IsTextType(type) && !IsNumberType(type)) {
    VORNScriptError(600, "Parameter %s on MModule %s is not of a type\nthat is currently supported by MPort.Set().\n",
                    p->GetName(), moduleName);
    return nullptr;
  }
  const bool direct = module && module->IsDirectRun();
  // For a module in direct run the value is written while its state is kRunning, and the state is
  // kRunnable afterwards whatever it was before. The two calls must stay paired around the write,
  // with no return between them.
  if (direct) module->SetExecutionState(MModule::kRunning);
  if (IsTextType(type))
    p->SetValue(argv[1]->value.text);
  else
    p->SetValueReal(argv[1]->value.number);
  if (direct) module->SetExecutionState(MModule::kRunnable);
  return nullptr;
}

void TypeError(MParameter* p) {
  VORNScriptError(600, "Parameter %s on MModule %s is not of a type\nthat is currently supported by MPort.Get().\n",
                  p->GetName(), p->GetModule() ? p->GetModule()->GetShortName() : "");
}

VORNNode* ParameterGet(int, VORNNode** argv) {
  MParameter* p = Self<MParameter>(argv, "MParameter");
  if (!p) return nullptr;
  // Numeric types all come back as a double, integers included. List types end in the error, since
  // GetList() is the method that reads them.
  const int type = p->GetDefinition()->GetValueType();
  if (type == kMString || type == kMChar) return NewStringValue(p->GetValue());
  if (IsNumberType(type)) return NewNumberValue(p->GetDoubleValue());
  TypeError(p);
  return nullptr;
}

// An array the interpreter owns, of its element type.
template <class T>
VORNNode* Array(int typeCode, const std::vector<T>& values) {
  // typeCode must describe elements of exactly sizeof(T) bytes, because the values are copied as
  // raw memory. A failed allocation gives null.
  auto* memory = static_cast<T*>(VORNAllocateObjects(typeCode, static_cast<int64_t>(values.size())));
  if (!memory) return nullptr;
  // An empty vector may have a null data pointer, which memcpy must not be given even for zero
  // bytes. The result is then a buffer with count 0.
  if (!values.empty()) std::memcpy(memory, values.data(), values.size() * sizeof(T));
  VORNNode* node = NewNode(VORN_BUFFER, typeCode);
  node->value.pointer.count = static_cast<intptr_t>(values.size());
  node->value.pointer.address = memory;
  return node;
}

VORNNode* ParameterGetList(int, VORNNode** argv) {
  MParameter* p = Self<MParameter>(argv, "MParameter");
  if (!p) return nullptr;
  switch (p->GetDefinition()->GetValueType()) {
    case kMStringList:
    case kMCharList: {
      HeapList tokens(p->GetStringListValue());
      return NewStringListValue(tokens.get());
    }
    case kMIntList: {
      // Copied element by element into 32-bit integers so that the element size is fixed before
      // Array() copies the bytes as VT_INTEGER.
      std::vector<int32_t> values;
      for (int v : p->GetIntArrayValue()) values.push_back(v);
      return Array(VT_INTEGER, values);
    }
    case kMFloatList:
      return Array(VT_FLOAT, p->GetFloatArrayValue());
    case kMDoubleList:
      return Array(VT_DOUBLE, p->GetDoubleArrayValue());
    default:
      TypeError(p);
      return nullptr;
  }
}

VORNNode* ParameterHasValue(int, VORNNode** argv) {
  MParameter* p = Self<MParameter>(argv, "MParameter");
  return p ? NewNumberValue(p->HasValue() ? 1 : 0) : nullptr;
}

VORNNode* ParameterListCount(int, VORNNode** argv) {
  MParameter* p = Self<MParameter>(argv, "MParameter");
  return p ? NewNumberValue(p->GetListItemCount()) : nullptr;
}

// A further argument that the signature left unevaluated, as a value of
// its own (null after an error).
struct Evaluated {
  VORNNode* value;
  // The argument may be null, which gives a null value. Evaluation can also raise a script error,
  // so callers test VORNGetErrorState() before they look at the value.
  explicit Evaluated(VORNNode* node) : value(node ? EvaluateExpression(node) : nullptr) {}
  ~Evaluated() { FreeValueNode(value); }
  // The destructor frees the node, so a copy would free it twice. Scoped ownership also lets the
  // handlers return early from inside their loops without a leak.
  Evaluated(const Evaluated&) = delete;
  Evaluated& operator=(const Evaluated&) = delete;
};

// Builds a layer selector's text from pairs of layer type and layer number, appended to the value
// of the module's Filename parameter. The parameter is written once at the end, so an error in a
// late pair leaves the old selection in place.
VORNNode* ParameterSetLayers(int argc, VORNNode** argv) {
  MParameter* p = Self<MParameter>(argv, "MParameter");
  if (!p) return nullptr;
  MModule* module = p->GetModule();
  const char* moduleName = module ? module->GetShortName() : "";
  if (p->GetDefinition()->GetControlType() != kMLayerSelector) {
    VORNScriptError(600,
                    "Parameter %s on MModule %s is not a LayerSelector,\nso MParameter.SetLayers() should not have "
                    "been called.\n",
                    p->GetName(), moduleName);
    return nullptr;
  }
  // argc counts the receiver, so complete pairs make it odd: two pairs give 5. With no pairs argc
  // is 1, which passes, and the value becomes the file name alone.
  if (argc % 2 == 0) {
    VORNScriptError(600, "Wrong number of arguments to MParameter.SetLayers().");
    return nullptr;
  }
  MParameter* file = module ? module->GetNamedParameter("Filename") : nullptr;
  // A module without a Filename parameter, or a parameter without a module, starts from empty
  // text, and the first layer then begins with the bar.
  std::string text = file ? file->GetValue() : "";
  for (int k = 1; k + 1 < argc; k += 2) {
    Evaluated type(argv[k]);
    if (VORNGetErrorState()) return nullptr;
    // Text may arrive as a character buffer; the coercion turns it into a string value in place,
    // so value.text can be read below.
    if (!type.value || !CoerceBufferToString(type.value)) {
      VORNScriptError(600, "Argument %d to MParameter.SetLayers() is\nnot a string.", k + 1);
      return nullptr;
    }
    std::string word = type.value->value.text;
    for (char& c : word) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // The type is only validated here. What goes into the text is the upper-case word itself, not
    // the type number.
    if (GDBShortNameToLayerType(word.c_str()) < 0) {
      VORNScriptError(608, "Argument %d (%s) to MParameter.SetLayers() is\nnot a valid layer type.", k + 1,
                      type.value->value.text);
      return nullptr;
    }
    Evaluated index(argv[k + 1]);
    if (VORNGetErrorState()) return nullptr;
    if (!IsNumber(index.value)) {
      VORNScriptError(600, "Argument %d to MParameter.SetLayers() is\nnot a numeric layer index.", k + 2);
      return nullptr;
    }
    char piece[64];
    // With Filename a.map, a valid type word "grid" and number 2, the text becomes `a.map|GRID^2^
    // ^ ^ ^ `. The number is rounded, so 2.6 selects layer 3, whereas Attach() and AttachLayer()
    // drop the fraction.
    std::snprintf(piece, sizeof piece, "%s^%d^ ^ ^ ^ ", word.c_str(),
                  static_cast<int>(std::lround(index.value->value.number)));
    text += "|";
    text += piece;
  }
  p->SetValue(text.c_str());
  return nullptr;
}

// -------------------------------------------------------------------- MPort

// The file an argument names: an open script file, else one opened here
// by name (closed again through `opened` at the end of the call).
FILE* PortFile(VORNNode* specifier, const char* method, FILE** opened) {
  *opened = nullptr;
  // Files the script already has open are tried first and leave *opened null, so the caller does
  // not close a file that belongs to the script.
  if (FILE* fp = EvalFileSpecifier(specifier, -1)) return fp;
  if (VORNGetErrorState()) return nullptr;
  if (!IsText(specifier)) {
    VORNScriptError(608, "Expecting file specifier as argument 1 of %s().", method);
    return nullptr;
  }
  const char* name = specifier->value.text;
  FILE* fp = nullptr;
  // Opening for update is tried first and read-only second, so a file without write permission can
  // still be attached. The trap keeps a failed first attempt from ending the call before the
  // second is made.
  for (const char* mode : {"r+", "r"})
    if (!fp) IMPTrapCallHere([&] { fp = GDBOpen(name, mode); });
  if (!fp) {
    // The error number left by the failed attempts is cleared before the script error is raised.
    IMPSetErrno(0);
    VORNScriptError(609, "Unable to open file `%s'\n", name);
    return nullptr;
  }
  // Matched by UnregisterScriptFile in ~OpenedHere, which acts only when *opened is set; the two
  // assignments belong together.
  RegisterScriptFile(fp);
  *opened = fp;
  return fp;
}

// The port holds its own reference on the files it is given.
struct OpenedHere {
  FILE* fp = nullptr;
  ~OpenedHere() {
    if (!fp) return;
    // The file leaves the script file table before it is released, so the table does not hold a
    // stream that may already be closed.
    UnregisterScriptFile(fp);
    MReleaseLayerFile(fp);
  }
};

// Collects and checks all layer numbers before the first SetLayer() call, so a bad one leaves the
// port as it was. Numbers 3 and 5 go to positions 0 and 1 of the port's layers.
VORNNode* PortAttach(int argc, VORNNode** argv) {
  MPort* port = Self<MPort>(argv, "MPort");
  if (!port) return nullptr;
  // Declared before the file is opened so that every return below gives up a file opened here,
  // while SetLayer() has already run on the successful path.
  OpenedHere opened;
  FILE* fp = PortFile(argv[1], "MPort.Attach", &opened.fp);
  if (!fp) return nullptr;
  const char* word = argv[2]->value.text;
  const int type = GDBShortNameToLayerType(word);
  if (type < 0) {
    VORNScriptError(608, "Illegal layer type (%s) passed to MPort.Attach().\n", word);
    return nullptr;
  }
  std::vector<int> numbers;
  for (int k = 3; k < argc; ++k) {
    int number = 0;
    // The first layer number arrives evaluated, the later ones as expressions that must be
    // evaluated here. Anything that is not a number becomes 0 and is refused by the range test.
    if (k == 3) {
      number = static_cast<int>(argv[k]->value.number);
    } else {
      Evaluated value(argv[k]);
      if (VORNGetErrorState()) return nullptr;
      number = IsNumber(value.value) ? static_cast<int>(value.value->value.number) : 0;
    }
    // Layers count from 1 and fractions are cut off first, so 0.9 becomes 0 and is refused while
    // 2.9 means layer 2.
    if (number < 1) {
      VORNScriptError(608, "Argument %d to MPort.Attach() is %d.\nThis is not a valid %s layer.\n", k + 1, number,
                      word);
      return nullptr;
    }
    numbers.push_back(number);
  }
  if (VORNGetErrorState()) return nullptr;
  for (size_t j = 0; j < numbers.size(); ++j)
    port->SetLayer(fp, numbers[j], type, static_cast<int>(j), kMDefaultLayers);
  return NewNumberValue(0);
}

// Sets a single layer at a chosen position, where PortAttach fills positions from the first
// onward. The arguments are checked before the file is opened, so a bad one does not cause an
// open.
VORNNode* PortAttachLayer(int argc, VORNNode** argv) {
  MPort* port = Self<MPort>(argv, "MPort");
  if (!port) return nullptr;
  const char* word = argv[2]->value.text;
  const int type = GDBShortNameToLayerType(word);
  if (type < 0) {
    VORNScriptError(608, "Illegal layer type (%s) passed to MPort.Attach().\n", word);
    return nullptr;
  }
  // The five are receiver, file, type, layer number and position. The test must come before
  // argv[4] is read, since the variable part may hold fewer or more arguments.
  if (argc != 5) {
    VORNScriptError(608, "Inproper argment number. MPort.AttachLayer() requires 2 arguments.\n");
    return nullptr;
  }
  const int number = static_cast<int>(argv[3]->value.number);
  Evaluated positionValue(argv[4]);
  if (VORNGetErrorState()) return nullptr;
  const int position = IsNumber(positionValue.value) ? static_cast<int>(positionValue.value->value.number) : 0;
  if (position < 1) {
    VORNScriptError(608, "Argument %d to MPort.AttachLayer() is %d.\nThis is not a valid %s layer index.\n", 3,
                    position, word);
    return nullptr;
  }
  if (number < 1) {
    VORNScriptError(608, "Argument %d to MPort.AttachLayer() is %d.\nThis is not a valid %s layer.\n", 4, number, word);
    return nullptr;
  }
  OpenedHere opened;
  FILE* fp = PortFile(argv[1], "MPort.AttachLayer", &opened.fp);
  if (!fp || VORNGetErrorState()) return nullptr;
  // Scripts count positions from 1 and the port from 0, so position 1 is stored at index 0.
  port->SetLayer(fp, number, type, position - 1, kMDefaultLayers);
  return NewNumberValue(0);
}

VORNNode* PortCentre(int, VORNNode** argv) {
  MPort* port = Self<MPort>(argv, "MPort");
  if (!port) return nullptr;
  const MBBox& box = port->GetBBox();
  // Integer halves round down: a box at x 10 with width 5 has its centre at 12.
  return Ref("MPoint", NewPoint(MPoint(box.x + box.width / 2, box.y + box.height / 2)));
}

VORNNode* PortPipe(int, VORNNode** argv) {
  MPort* port = Self<MPort>(argv, "MPort");
  if (!port) return nullptr;
  if (!port->GetPipe()) {
    VORNScriptError(603, "This port does not have an attached pipe.");
    return nullptr;
  }
  return Ref("MPipe", port->GetPipe());
}

VORNNode* PortLayerCount(int, VORNNode** argv) {
  MPort* port = Self<MPort>(argv, "MPort");
  return port ? NewNumberValue(port->GetLayerCount(kMDefaultLayers)) : nullptr;
}

VORNNode* PortLimit(VORNNode** argv, bool maximum) {
  MPort* port = Self<MPort>(argv, "MPort");
  if (!port) return nullptr;
  const MStaticPort* definition = port->GetStaticPort();
  // A port without a static definition reports 0 for both limits instead of raising an error.
  if (!definition) return NewNumberValue(0);
  return NewNumberValue(maximum ? definition->GetLayerMax() : definition->GetLayerMin());
}
VORNNode* PortLayerMin(int, VORNNode** argv) { return PortLimit(argv, false); }
VORNNode* PortLayerMax(int, VORNNode** argv) { return PortLimit(argv, true); }

VORNNode* PortConnected(int, VORNNode** argv) {
  MPort* port = Self<MPort>(argv, "MPort");
  return port ? NewNumberValue(port->IsConnected()) : nullptr;
}

// Layer n of the port counted from 1; -1 (after the error) outside.
int LayerIndex(MPort* port, VORNNode* n) {
  // The count is read at each call, so the limit follows layers attached since. With no layers
  // every number is refused, because none is both at least 1 and at most 0.
  const int count = port->GetLayerCount(kMDefaultLayers);
  const int number = static_cast<int>(n->value.number);
  if (number < 1 || number > count) {
    VORNScriptError(605, "Layer number `%d', illegal on port %s with %d layers.\n", number, port->GetName(), count);
    return -1;
  }
  return number - 1;
}

VORNNode* PortLayerFile(int, VORNNode** argv) {
  MPort* port = Self<MPort>(argv, "MPort");
  const int i = port ? LayerIndex(port, argv[1]) : -1;
  if (i < 0) return nullptr;
  // A layer file with no known name gives an empty string; only a bad receiver or layer number
  // gives null.
  const char* name = fp2filename(port->GetLayerFile(i, kMDefaultLayers));
  return NewStringValue(name ? name : "");
}

VORNNode* PortLayerNumber(int, VORNNode** argv) {
  MPort* port = Self<MPort>(argv, "MPort");
  const int i = port ? LayerIndex(port, argv[1]) : -1;
  return i < 0 ? nullptr : NewNumberValue(port->GetLayerNumber(i, kMDefaultLayers));
}

VORNNode* PortLayerType(int, VORNNode** argv) {
  MPort* port = Self<MPort>(argv, "MPort");
  const int i = port ? LayerIndex(port, argv[1]) : -1;
  // Unlike the two handlers above, this one answers an empty string after an error, both for a bad
  // receiver and for a layer number out of range.
  if (i < 0) return NewStringValue("");
  const char* name = GDBLayerTypeToShortName(port->GetLayerType(i, kMDefaultLayers));
  return NewStringValue(name ? name : "");
}

// ------------------------------------------------------------------- MModel

VORNNode* ModelAddModule(int, VORNNode** argv) {
  MModel* model = Self<MModel>(argv, "MModel");
  if (!model) return nullptr;
  if (!IsOfClass(argv[1], "MModule") || !argv[1]->value.pointer.address) {
    VORNScriptError(600, "Expecting a pointer to a MModule in MModule.AddModule()\nbut got a pointer to a %s.\n",
                    TypeName(argv[1]));
    return nullptr;
  }
  auto* module = static_cast<MModule*>(argv[1]->value.pointer.address);
  // Adding a module again to the model that holds it does nothing and raises no error. This test
  // must precede the free-list check, which would report such a module as taken.
  if (module->GetModel() == model) return nullptr;
  ScriptObjects& made = Made();
  // Only an instance no model holds can join one: a model owns its
  // modules, and the library's instances belong to the library.
  auto free = std::find(made.freeModules.begin(), made.freeModules.end(), module);
  if (module->GetModel() || free == made.freeModules.end()) {
    VORNScriptError(608,
                    "MModule %s already belongs to a model or to the MLibrarian.\nAdd an instance made with "
                    "MakeInstance() instead.\n",
                    module->GetShortName());
    return nullptr;
  }
  // Taken off the list before the model receives it, so the module has one owner and a second
  // AddModule() to another model is refused.
  made.freeModules.erase(free);
  // The pipes of a saved model name their modules by id.
  module->SetModuleId(model->GetNewModuleId());
  model->AddModule(module);
  return nullptr;
}

VORNNode* ModelExecute(int, VORNNode** argv) {
  MModel* model = Self<MModel>(argv, "MModel");
  if (!model) return nullptr;
  model->Execute();
  // The answer is TRUE whatever became of the modules, in contrast to MModule.Execute, which
  // passes on its module's own result.
  return Truth(true);
}

// Wrong argument types return null, while ports that cannot be joined return FALSE; both raise a
// script error first. All checks come before the first change, so a refused call leaves the
// model's pipes alone.
VORNNode* ModelMakePipe(int, VORNNode** argv) {
  MModel* model = Self<MModel>(argv, "MModel");
  if (!model) return nullptr;
  if (!IsOfClass(argv[2], "MPort") || !argv[2]->value.pointer.address) {
    VORNScriptError(600,
                    "Expecting an MPort pointer as the second argument to\nMModel.MakePipe(), but got a pointer to a "
                    "%s.\n",
                    TypeName(argv[2]));
    return nullptr;
  }
  if (!IsOfClass(argv[1], "MPort") || !argv[1]->value.pointer.address) {
    VORNScriptError(600,
                    "Expecting an MPort pointer as the first argument to\nMModel.MakePipe(), but got a pointer to a "
                    "%s.\n",
                    TypeName(argv[1]));
    return nullptr;
  }
  auto* from = static_cast<MPort*>(argv[1]->value.pointer.address);
  auto* to = static_cast<MPort*>(argv[2]->value.pointer.address);
  // The ports may be given in either order when one is an output and the other an input. If `from`
  // is still no output after this, both are inputs; if `to` is an output, both are outputs.
  if (!from->IsOutput() && to->IsOutput()) std::swap(from, to);
  if (!from->IsOutput()) {
    VORNScriptError(
        608, "Expecting first argument to MModule.MakePipe() to be\nan output port, MPort %s is an input port.\n",
        from->GetName());
    return Truth(false);
  }
  if (to->IsOutput()) {
    VORNScriptError(608,
                    "Expecting second argument to MModule.MakePipe() to be\nan input port, MPort %s is an output "
                    "port.\n",
                    to->GetName());
    return Truth(false);
  }
  // A pipe joins two modules of this model, an input takes one pipe, and
  // no pipe may close a loop: the model could be neither run nor saved.
  if (from->GetModule()->GetModel() != model || to->GetModule()->GetModel() != model) {
    VORNScriptError(608, "MModel.MakePipe() can only connect ports of modules in the model.\n");
    return Truth(false);
  }
  // The search runs from the receiving module to the sending one. With a pipe from A to B in
  // place, a request from B to A finds A already leading to B and is refused.
  if (to->IsConnected() || model->AreModulesForwardConnected(to->GetModule(), from->GetModule())) {
    VORNScriptError(608, "MPort %s cannot be connected to MPort %s: it is connected, or the pipe would close a loop.\n",
                    to->GetName(), from->GetName());
    return Truth(false);
  }
  // An output keeps a single pipe, so a further connection becomes a branch of it and the route is
  // worked out again. Only an output without a pipe gets a new one, with a fresh id from the
  // model.
  if (MPipe* pipe = from->GetPipe()) {
    pipe->AddOutgoingPort(to, 1);
    pipe->UpdateRoute();
  } else {
    new MPipe(model, model->GetNewPipeId(), from, to);
  }
  return Truth(!VORNGetErrorState());
}

VORNNode* ModelGetModule(int argc, VORNNode** argv) {
  MModel* model = Self<MModel>(argv, "MModel");
  if (!model) return nullptr;
  // The key is optional in the call, so its absence is turned into a null node, which fails both
  // type tests and gives the error below.
  VORNNode* key = argc > 1 ? argv[1] : nullptr;
  if (!IsNumber(key) && !IsText(key)) {
    VORNScriptError(600, "Illegal argument to MModel.GetModule()\nExpecting a module id, or module name.\n");
    return nullptr;
  }
  MModule* found = nullptr;
  if (IsNumber(key)) {
    // A number is taken as a module id with its fraction dropped, not as an index into the model's
    // list.
    found = model->GetModuleViaId(static_cast<int>(key->value.number));
  } else {
    for (int i = 0; !found && i < model->GetModuleCount(); ++i) {
      MModule* m = model->GetModuleAt(i, 0);
      // Short and long names both match without regard to case, and the first module in index
      // order wins when several share a name.
      if (strcasecmp(m->GetShortName(), key->value.text) == 0 || strcasecmp(m->GetLongName(), key->value.text) == 0)
        found = m;
    }
  }
  // No match is not an error here: the script gets an MModule pointer with a null address and has
  // to test it before use.
  return Ref("MModule", found);
}

VORNNode* ModelId(int, VORNNode** argv) {
  MModel* model = Self<MModel>(argv, "MModel");
  return model ? NewNumberValue(model->GetModelId()) : nullptr;
}

VORNNode* CreateModel(int, VORNNode** argv) {
  // Plain functions have no receiver, so argv[0] is the first real argument, the model's name.
  auto* model = new MModel(nullptr, argv[0]->value.text);
  Made().models.push_back(model);
  return Ref("MModel", model);
}

VORNNode* LoadModel(int, VORNNode** argv) {
  const char* name = argv[0]->value.text;
  auto* model = new MModel(nullptr, name);
  // A model that cannot be read is no model: the script is told rather
  // than handed an empty one.
  int loaded = 0;
  // If the load is cut short by a trap, `loaded` keeps its 0, so a trapped failure and a reported
  // one take the same path below.
  IMPTrapCallHere([&] { loaded = model->LoadModel(name); });
  if (!loaded) {
    delete model;
    VORNScriptError(609, "Unable to load model `%s'\n", name);
    return nullptr;
  }
  Made().models.push_back(model);
  return Ref("MModel", model);
}

// -------------------------------------------------------------------- MPipe

VORNNode* PipePoint(int, VORNNode** argv) {
  MPipe* pipe = Self<MPipe>(argv, "MPipe");
  if (!pipe) return nullptr;
  // The arguments are two pairs, each a module id followed by a port name on that module; ids lose
  // any fraction.
  const int from = static_cast<int>(argv[1]->value.number), to = static_cast<int>(argv[3]->value.number);
  const char *fromPort = argv[2]->value.text, *toPort = argv[4]->value.text;
  MModel* model = pipe->GetModel();
  // Both ids are settled before any port name is looked at, because the port loop uses the modules
  // it finds without a null test. A pipe without a model is reported as an invalid id.
  for (int id : {from, to})
    if (!model || !model->GetModuleViaId(id)) {
      VORNScriptError(603, "Invalid module Id %d", id);
      return nullptr;
    }
  const struct {
    int id;
    const char* port;
  } ends[] = {{from, fromPort}, {to, toPort}};
  for (const auto& end : ends)
    if (!model->GetModuleViaId(end.id)->GetNamedPort(end.port)) {
      VORNScriptError(603, "Invalid port name %s for Module #%d.", end.port, end.id);
      return nullptr;
    }
  MPoint point;
  if (!pipe->GetEndPoint(from, fromPort, to, toPort, &point)) {
    VORNScriptError(603, "Attempt to find a point in the specified pipe failed");
    return nullptr;
  }
  return Ref("MPoint", NewPoint(point));
}

// The marker sits on the last leg of the first path shown, ending short of
// the input port the way the canvas draws it.
VORNNode* PipeCache(int, VORNNode** argv) {
  MPipe* pipe = Self<MPipe>(argv, "MPipe");
  if (!pipe) return nullptr;
  MPipeNetwork* network = pipe->GetNetwork();
  MPipePath* path = nullptr;
  // Takes the first active path with at least two vertices; fewer would leave no last leg to place
  // the marker on, and the index n - 2 below would be negative.
  for (int p = 0; network && !path && p < network->GetPathCount(); ++p) {
    MPipePath* candidate = network->GetPath(p, 1);
    if (candidate && candidate->IsActive() && candidate->GetVertexCount() >= 2) path = candidate;
  }
  if (!pipe->HasValidData() || !pipe->HasCacheMarker() || !path) {
    VORNScriptError(603, "The given pipe does not contain a valid cache.");
    return nullptr;
  }
  MPort* source = pipe->GetIncomingPort();
  // The larger of the source port's and the pipe's own layer counts is used, so the pipe still
  // counts as fat if only one of them has several layers. Without a source port its part is 0.
  const int layers = std::max(source ? source->GetLayerCount(0) : 0, pipe->GetLayerCount());
  const bool fat = pipe->IsFat() && layers > 1;
  // The distance back from the end is 6 + 8 = 14 for a fat pipe and 5 + 7 = 12 for a thin one.
  const int back = fat ? 6 + 16 / 2 : 5 + 14 / 2;
  const int n = path->GetVertexCount();
  const MPoint p = path->GetVertex(n - 2), q = path->GetVertex(n - 1);
  MPoint centre = q;
  // The marker moves back against the direction of the last leg. A thin pipe running from (10, 50)
  // to (100, 50) gets its marker at (88, 50); run the other way, ending at (10, 50), it gets (22,
  // 50). A leg whose y values differ is moved in y only.
  if (p.y == q.y)
    centre.x += q.x >= p.x ? -back : back;
  else
    centre.y += q.y >= p.y ? -back : back;
  return Ref("MPoint", NewPoint(centre));
}

struct Method {
  const char* name;
  VORNIntrinsicHandler handler;
  const char* signature;
};

// The class is defined before its methods are attached to its id. A null base is passed on as id
// 0.
void DefineClass(const char* name, const char* base, std::initializer_list<Method> methods) {
  const int id = Id(name);
  DefineScriptClass(id, base ? Id(base) : 0, 16, 9);
  // The signature governs which arguments reach the handler evaluated, and handlers read
  // value.text or value.number on the strength of it. Changing a letter therefore means checking
  // every argv access in that handler.
  for (const Method& m : methods) AddIntrinsicMethod(id, m.name, m.handler, m.signature);
}

}  // namespace

void MRegisterModelScriptClasses() {
  // Later calls return at once, so several callers may ask for the classes without defining them
  // twice. The flag is set before the work starts, so a nested call returns too.
  static bool registered = false;
  if (registered) return;
  registered = true;
  // The interpreter is set up first because everything below enters classes, methods, variables
  // and functions into it.
  VORNInitInterpreter();
  MRegisterMarshallIntrinsics();
  DefineClass("MModule", "XOMEvObject",
              {{"GetModuleName", ModuleName, "R"},
               {"MakeInstance", ModuleMakeInstance, "R"},
               {"Execute", ModuleExecute, "R"},
               {"GetDynamicField", ModuleField, "RS"},
               {"GetPortNames", ModulePortNames, "R"},
               {"GetXCoordMCS", ModuleX, "R"},
               {"GetYCoordMCS", ModuleY, "R"},
               {"GetCentrePointMCS", ModuleCentre, "R"},
               {"LogReport", ModuleLogReport, "RS"},
               {"SetBroken", ModuleSetBroken, "RS"},
               {"IsCheckingScripts", ModuleCheckingScripts, "R"}});
  DefineClass("MLibrarian", nullptr, {{"GetDynamicField", LibrarianField, "RS"}});
  // The global is a pointer of the class just defined, so a field access on MLibrarian reaches
  // LibrarianField with the field's name as argv[1].
  AddGlobalVariable("MLibrarian", NewPointerValue(Id("MLibrarian"), 1, &gLibrarian));
  DefineClass("MParameter", "XOMEvObject",
              {{"Set", ParameterSet, "R*"},
               {"Get", ParameterGet, "R"},
               {"GetList", ParameterGetList, "R"},
               {"HasValue", ParameterHasValue, "R"},
               {"SetLayers", ParameterSetLayers, "RV"},
               {"GetListCount", ParameterListCount, "R"}});
  DefineClass("MPort", "XOMEvObject",
              {{"Attach", PortAttach, "R*SNV"},
               {"AttachLayer", PortAttachLayer, "R*SNV"},
               {"PortGetCentreMCS", PortCentre, "R"},
               {"GetAttachedPipe", PortPipe, "R"},
               {"GetNumLayers", PortLayerCount, "R"},
               {"GetLayerMin", PortLayerMin, "R"},
               {"GetLayerMax", PortLayerMax, "R"},
               {"IsConnected", PortConnected, "R"},
               {"GetLayerFilename", PortLayerFile, "RN"},
               {"GetLayerIndex", PortLayerNumber, "RN"},
               {"GetLayerType", PortLayerType, "RN"}});
  DefineClass("MModel", "XOMEvObject",
              {{"AddModule", ModelAddModule, "RR"},
               {"Execute", ModelExecute, "R"},
               {"MakePipe", ModelMakePipe, "RRR"},
               {"GetModule", ModelGetModule, "R!*"},
               {"GetModelId", ModelId, "R"}});
  // Points have no methods here, but the class must exist because several handlers return values
  // of this type.
  DefineClass("MPoint", "XOMEvObject", {});
  DefineClass("MPipe", "XOMEvObject", {{"PipeGetPointMCS", PipePoint, "RNSNS"}, {"PipeGetCacheMCS", PipeCache, "R"}});
  // These two are the script's way in: they return the first MModel pointer, from which modules,
  // ports and pipes are then reached.
  AddIntrinsic("CreateMModel", CreateModel, "S");
  AddIntrinsic("LoadMModel", LoadModel, "S");
}
