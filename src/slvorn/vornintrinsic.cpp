// Intrinsic registration, the signature language and the call of an
// intrinsic entry.
#include "slvorn/vornintrinsic.h"

#include <strings.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/low/debug.h"
#include "base/low/imperror.h"
#include "base/low/imptrapcall.h"
#include "base/render/objects/tyrnregistry.h"
#include "slvorn/vorndb.h"
#include "slvorn/vorndeclare.h"
#include "slvorn/vornexec.h"
#include "slvorn/vornraster.h"
#include "slvorn/vornsession.h"
#include "slvorn/vornsymbols.h"
#include "slvorn/vorntasks.h"
#include "slvorn/vorntyrn.h"
#include "slvorn/vornvector.h"

namespace {

// Counts the object's slot too: a method call has room for the object and 127 arguments.
constexpr int kMaxSlots = 128;
// Set only around the handler call in RunCall. InvokeIntrinsic clears it as well, since a trapped
// error skips the reset there.
VORNNode* gCurrentIntrinsic = nullptr;

// Never null, so the result can go into a std::string or a %s format directly.
const char* NameOf(int id) {
  const char* name = SymbolIdName(id);
  return name ? name : "";
}

// The name is added before the lookup, so a name seen for the first time also gets an id.
int InternedId(const char* name) {
  AddSymbolName(name, 0);
  return FindSymbolId(name);
}

// Every "(" right after R or J and closed before the end; the faults are
// the developer's, reported through the runtime the moment they are met.
void CheckModifiers(const char* className, const char* name, const char* signature) {
  // "NR(T)S" passes, as its bracket follows R and is closed; "N(T)" is reported because the
  // bracket follows N. After a good modifier the scan resumes at its closing bracket, so the text
  // inside is not examined.
  for (const char* at = signature; *at; ++at) {
    if (*at != '(') continue;
    if (at == signature || (at[-1] != 'R' && at[-1] != 'J'))
      IMPError(-1, IMP_FATAL, "AddIntrinsicMethod(%s,%s,%s) failed, a pointer type modifier is corrupt.", className,
               name, signature);
    const char* close = std::strchr(at, ')');
    if (!close) {
      IMPError(-1, IMP_FATAL, "AddIntrinsicMethod(%s,%s,%s) failed, a pointer type modifier is corrupt.", className,
               name, signature);
      return;
    }
    at = close;
  }
}

// Builds the one entry form shared by plain intrinsics and methods. Class id 0 means a plain
// intrinsic, which goes on list 8; any other id adds the entry to that class. The signature
// pointer is stored without a copy.
VORNNode* AddIntrinsicEntry(int classId, const char* name, VORNIntrinsicHandler handler, const char* signature) {
  if (!name) return nullptr;
  if (classId && (!signature || (signature[0] != 'R' && signature[0] != 'J')))
    IMPError(-1, IMP_FATAL, "AddIntrinsicMethod(%s,%s,%s) failed because the first argument isn't `R' or `J'.\n",
             NameOf(classId), name, signature ? signature : "");
  if (signature) CheckModifiers(classId ? NameOf(classId) : "<intrinsic>", name, signature);
  // Zeroed memory gives the fields not set here a defined value. The list holds the head, and
  // InvokeIntrinsic casts it back to the whole entry, so the head must remain the first member.
  auto* entry = static_cast<VORNProcedure*>(std::calloc(1, sizeof(VORNProcedure)));
  entry->head.kind = 515;
  entry->head.code = InternedId(name);
  entry->classId = classId;
  entry->handler = handler;
  entry->signature = signature;
  if (classId)
    return VORNAddMethod(classId, &entry->head) ? &entry->head : nullptr;
  else
    AddToList(8, &entry->head);
  return &entry->head;
}

// Whether the type code is the named type or a class derived from it.
bool DerivesFrom(int typeCode, int wanted) {
  // Climbs from the type through its bases until the id is 0. The limit of 64 types ends the walk
  // even if the base links form a circle. A type counts as derived from itself.
  for (int type = typeCode, steps = 0; type && steps < 64; type = VORNClassBase(type), ++steps)
    if (type == wanted) return true;
  return false;
}

// A file specifier names an open script file.
bool IsOpenFileSpecifier(VORNNode* value) {
  // Other kinds are refused first because EvalFileSpecifier reports its own error for them; this
  // way CheckSlot's message, which names the argument, is the one given.
  if (!value || (value->kind != VORN_NUMBER && value->kind != VORN_STRING)) return false;
  return EvalFileSpecifier(value, -1) != nullptr;
}

// The state of one call. It lives in InvokeIntrinsic, outside the trap, so that the slots can
// still be freed after a runtime error has cut RunCall short.
struct Call {
  const VORNProcedure* entry;
  bool method;
  int classId;
  std::string label;      // "T()" or "C.T()"
  std::string shortName;  // the label without its "()"
  std::vector<VORNNode*> slots;
  // Runs parallel to slots: true for a value made for this call, which InvokeIntrinsic frees,
  // false for an expression node that still belongs to the script's tree. Each push to one needs a
  // push to the other.
  std::vector<bool> owned;
};

// Checks one evaluated slot against its letter; false stops the walk.
bool CheckSlot(Call& call, int k, char letter, const std::string& modifier) {
  // A reference, so that a value replaced below lands in the slot itself and is freed with the
  // others.
  VORNNode*& value = call.slots[k];
  const int position = k + 1;
  switch (letter) {
    case 'S':
      // The only letter that converts: a buffer is turned into a string in place. The rest test
      // the kind of the value, apart from the number 0 given for a pointer.
      if (!CoerceBufferToString(value)) {
        ScriptError(607, "Expecting String expression as argument %d of %s", position, call.label.c_str());
        return false;
      }
      return true;
    case 'N':
      if (value->kind != VORN_NUMBER) {
        ScriptError(607, "Expecting Numeric expression as argument %d of %s()", position, call.shortName.c_str());
        return false;
      }
      return true;
    case 'M':
      if (value->kind != VORN_NUMBER && value->kind != VORN_CHANNEL_REF && value->kind != VORN_CHANNEL_BUFFER) {
        ScriptError(607, "Expecting Numeric expression as argument %d of %s()", position, call.shortName.c_str());
        return false;
      }
      return true;
    case 'F':
      if (!IsOpenFileSpecifier(value)) {
        ScriptError(608, "Expecting file specifier as argument %d of %s.", position, call.label.c_str());
        return false;
      }
      return true;
    case 'L':
      if (value->kind != VORN_STRINGLIST && value->kind != VORN_STRINGLIST_REF) {
        ScriptError(608, "Expecting MString as argument %d of %s.", position, call.label.c_str());
        return false;
      }
      return true;
    case 'R':
    case 'J':
      break;
    default:
      return true;
  }
  // Scripts may write 0 for a null pointer. It becomes a byte pointer with count 0 and a null
  // address, so the handler finds a pointer node in the slot.
  if (value->kind == VORN_NUMBER && value->value.number == 0) {
    FreeValueNode(value);
    value = NewPointerValue(VT_BYTE, 0, nullptr);
  }
  if (value->kind != VORN_POINTER && value->kind != VORN_BUFFER) {
    ScriptError(607, "Expecting memory location as argument %d of %s()", position, call.shortName.c_str());
    return false;
  }
  // J asks the object registry about the address itself, while R below looks only at the declared
  // type code. Without a modifier J demands the method's own class for the object, and TYRNObject
  // for other arguments.
  if (letter == 'J') {
    const bool self = call.method && k == 0;
    std::string className = modifier.empty() ? (self ? NameOf(call.classId) : "TYRNObject") : modifier;
    const TYRNRegistry* registry = GetTYRNRegistry();
    if (!registry || !registry->Verify(value->value.pointer.address, className.c_str())) {
      if (self)
        ScriptError(608, "Attempt to invoke %s method on\na pointer not derived from %s.", call.label.c_str(),
                    className.c_str());
      else
        ScriptError(608, "Expecting object derived from `%s' as\nargument %d of %s.", className.c_str(), position,
                    call.label.c_str());
      return false;
    }
    return true;
  }
  // A plain R accepts a pointer of any type. A modifier naming an unknown symbol gives id 0 and is
  // reported like a wrong type.
  if (!modifier.empty()) {
    const int wanted = FindSymbolId(modifier.c_str());
    if (!wanted || !DerivesFrom(value->code, wanted))
      // The walk goes on: the handler is not called, but every wrong
      // pointer of the call is named at once.
      ScriptError(608, "Expecting pointer of type `%s' as argument %d\n of %s, but got a pointer of type %s.",
                  wanted ? NameOf(wanted) : modifier.c_str(), position, call.label.c_str(), NameOf(value->code));
  }
  return true;
}

// Steps 3 to 6 of a call, inside the invoker's trap.
VORNNode* RunCall(Call& call, VORNNode* arguments, void* object) {
  // The object goes into slot 0 as a ready pointer value, so the signature's first letter
  // describes it and the script's first argument is number 2 in messages.
  if (call.method) {
    call.slots.push_back(NewPointerValue(call.classId, 1, object));
    call.owned.push_back(true);
  }
  VORNNode* first = arguments;
  // Several arguments arrive as the children of one ',' node, a single one as the node itself. Its
  // next pointer is not followed in that case, because it is not part of the list.
  const bool list = arguments && arguments->kind == VORN_KEYWORD && arguments->code == ',';
  if (list) first = arguments->child;
  for (VORNNode* a = first; a; a = list ? a->next : nullptr) {
    // Left-out arguments take no slot: A, nothing, B fills two slots, and B is checked against the
    // second letter.
    if (a->kind == VORN_EMPTY) continue;
    if (call.slots.size() >= kMaxSlots) {
      ScriptError(604, "Max # of args to intrinsic %s exceeded.", call.label.c_str());
      return nullptr;
    }
    call.slots.push_back(a);
    call.owned.push_back(false);
  }
  const char* signature = call.entry->signature;
  const int count = static_cast<int>(call.slots.size());
  bool optional = false, variable = false;
  int k = 0;
  // Walks signature and slots together. 'V' accepts the remaining slots as they are, '!' makes the
  // letters after it optional, and neither uses up a slot.
  for (const char* p = signature; p && *p; ++p) {
    const char letter = *p;
    if (letter == 'V') {
      variable = true;
      break;
    }
    if (letter == '!') {
      optional = true;
      continue;
    }
    // With "SN!N", two arguments run out after the '!' and are accepted; one argument runs out at
    // the first N and is too few.
    if (k >= count) {
      if (!optional) ScriptError(607, "Too few arguments passed to %s", call.label.c_str());
      break;
    }
    std::string modifier;
    if ((letter == 'R' || letter == 'J') && p[1] == '(') {
      const char* close = std::strchr(p + 2, ')');
      if (close) {
        modifier.assign(p + 2, close);
        // Leaves the pointer on the closing bracket, so the loop's own step reaches the next
        // letter.
        p = close;
      }
    }
    // A blank in the signature hands the handler the unevaluated expression. The object's slot is
    // already a value and must not be evaluated again.
    if (letter != ' ' && !(call.method && k == 0)) {
      VORNNode* value = EvaluateExpression(call.slots[k]);
      // The slot is written and marked owned only after evaluation returns. If that is trapped
      // midway, the slot still holds the script's node and is not freed. A null result becomes 0,
      // so CheckSlot has a node to read.
      call.slots[k] = value ? value : NewNumberValue(0);
      call.owned[k] = true;
    }
    if (letter != ' ' && !CheckSlot(call, k, letter, modifier)) break;
    ++k;
  }
  // "SN" with three arguments stops at k = 2, below the count, and is refused. The error test
  // comes first because a failed check also leaves k short. An entry without a signature takes
  // whatever it is given.
  if (!VORNGetErrorState() && signature && k < count && !variable)
    ScriptError(607, "Only expecting %d arguments to %s()", k, call.shortName.c_str());
  if (VORNGetErrorState() || !call.entry->handler) return nullptr;
  gCurrentIntrinsic = const_cast<VORNNode*>(&call.entry->head);
  // The count includes the object and any slots after 'V', which are still expressions that the
  // handler has to evaluate itself.
  VORNNode* result = call.entry->handler(count, call.slots.data());
  gCurrentIntrinsic = nullptr;
  return result;
}

}  // namespace

VORNNode* AddIntrinsic(const char* name, VORNIntrinsicHandler handler, const char* signature) {
  return AddIntrinsicEntry(0, name, handler, signature);
}

void AddIntrinsicMethod(int classId, const char* name, VORNIntrinsicHandler handler, const char* signature) {
  AddIntrinsicEntry(classId, name, handler, signature);
}

// Reads at most four strings after the signature, so a call with fewer must end them with "end"
// (in any case), or the loop would read arguments that were not passed.
VORNNode* AddIntrinsicVariants(const char* name, VORNIntrinsicHandler handler, const char* signature, ...) {
  // The alternatives only document other forms of the call: they are read
  // up to "end" and dropped.
  va_list ap;
  va_start(ap, signature);
  for (int i = 0; i < 4; ++i) {
    const char* alternative = va_arg(ap, const char*);
    if (alternative && strcasecmp(alternative, "end") == 0) break;
  }
  va_end(ap);
  return AddIntrinsicEntry(0, name, handler, signature);
}

// Consumes the value on every path, including failures. The first declaration of a name stands; a
// second is only logged.
void AddGlobalVariable(const char* name, VORNNode* value) {
  if (!name || !value) {
    FreeValueNode(value);
    return;
  }
  const int id = InternedId(name);
  if (FindInList(7, id)) {
    Debug("AddGlobalVariable(%s): already declared!\n", name);
    FreeValueNode(value);
    return;
  }
  auto* variable = static_cast<VORNVariable*>(std::calloc(1, sizeof(VORNVariable)));
  variable->head.code = id;
  switch (value->kind) {
    // An integer carries its value in the node's code, not in value.number. Both kinds become one
    // double in allocated memory, which the variable then points to.
    case VORN_INTEGER:
    case VORN_NUMBER: {
      variable->head.kind = 531;
      variable->typeCode = VT_DOUBLE;
      variable->count = 1;
      auto* number = static_cast<double*>(std::malloc(sizeof(double)));
      *number = value->kind == VORN_NUMBER ? value->value.number : value->code;
      variable->address = number;
      break;
    }
    case VORN_STRING:
      variable->head.kind = 514;
      // The text is copied because the value node is freed below.
      variable->text = strdup(value->value.text ? value->value.text : "");
      break;
    // Neither kind has its memory copied. A pointer variable shares the address with whoever
    // supplied it, while a buffer is taken over.
    case VORN_POINTER:
    case VORN_BUFFER:
      variable->head.kind = value->kind == VORN_POINTER ? 532 : 531;
      variable->typeCode = value->code;
      variable->count = value->value.pointer.count;
      variable->address = value->value.pointer.address;
      // The variable owns the buffer from now on.
      if (value->kind == VORN_BUFFER) value->kind = VORN_EMPTY;
      break;
    default:
      std::free(variable);
      FreeValueNode(value);
      return;
  }
  FreeValueNode(value);
  // Listed last, when the variable is complete; an unsupported kind has returned before this and
  // leaves no trace in the list.
  AddToList(7, &variable->head);
}

VORNNode* CallIntrinsic(VORNNode* entry, VORNNode* arguments) {
  // Holds for this call only, and lets the trap in InvokeIntrinsic catch runtime errors.
  IMPFatalScope trappable;
  return InvokeIntrinsic(entry, arguments, nullptr, 0);
}

// Runs the call inside a trap, turns a trapped runtime error into a script error and frees the
// slots either way. Failures answer the number 0, so callers must look at the error state to tell
// them from a real 0.
VORNNode* InvokeIntrinsic(VORNNode* entry, VORNNode* arguments, void* object, int classId) {
  if (!entry || entry->kind != 515) return NewNumberValue(0);
  Call call;
  call.entry = reinterpret_cast<const VORNProcedure*>(entry);
  call.method = classId != 0;
  call.classId = classId;
  call.shortName = classId ? std::string(NameOf(classId)) + "." + NameOf(entry->code) : NameOf(entry->code);
  call.label = call.shortName + "()";
  VORNNode* result = nullptr;
  if (!IMPTrapCallBody([&] { result = RunCall(call, arguments, object); })) {
    gCurrentIntrinsic = nullptr;
    // A runtime error without a positive number is reported as 604.
    const int number = IMPErrno() > 0 ? IMPErrno() : 604;
    const char* text = IMPErrString();
    ScriptError(number, "%s", text && *text ? text : "unknown error");
    // Cleared only after number and text have been read, so that the error is not found again by
    // later code.
    IMPSetErrno(0);
    result = nullptr;
  }
  // Frees the evaluated arguments after success and after failure alike; the script's own
  // expression nodes are left for the next run of the statement.
  for (size_t i = 0; i < call.slots.size(); ++i)
    if (call.owned[i]) FreeValueNode(call.slots[i]);
  return result ? result : NewNumberValue(0);
}

VORNNode* VORNCurrentIntrinsic() { return gCurrentIntrinsic; }

// A null value counts as a mismatch too.
void AssertIntrinsicArgKind(VORNNode* value, int kind) {
  if (value && value->kind == kind) return;
  VORNFatalError(600, "Type mismatch in intrinsic function arguments.");
}

// Registering a name again shadows the earlier entry, so the order matters wherever two lists
// share a name: the later list wins.
void VORNRegisterIntrinsicLists() {
  VORNRegisterCoreIntrinsics();
  VORNRegisterMemoryIntrinsics();
  VORNRegisterSystemIntrinsics();
  VORNRegisterScreenIntrinsics();
  VORNRegisterFileIntrinsics();
  VORNRegisterTapeIntrinsics();
  RegisterDBIntrinsics();
  VORNRegisterTaskIntrinsics();
  VORNRegisterIPCIntrinsics();
  RegisterVectorIntrinsics();
  RegisterStatsIntrinsics();
  VORNRegisterRasterModelIntrinsics();
  RegisterTYRNIntrinsics();
  VORNRegisterProgressIntrinsics();
  VORNRegisterTransferInfoClass();
}
