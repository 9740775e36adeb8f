// The foundation classes as script classes: their methods, the plain
// intrinsics that make arrays, iterators, colours and destroy events, the
// priority constants, and the callback records through which events of an
// event object run a script function.
#include "slvorn/vornxom.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

#include "base/low/debug.h"
#include "base/low/imperror.h"
#include "base/low/impexit.h"
#include "base/xom/color.h"
#include "base/xom/containers.h"
#include "base/xom/events.h"
#include "slvorn/vorndeclare.h"
#include "slvorn/vornexec.h"
#include "slvorn/vornintrinsic.h"
#include "slvorn/vornsession.h"
#include "slvorn/vornsymbols.h"

namespace {

// One script function attached to the events of an event object: the
// session it runs in, its name and the value handed to it as callback data.
class XOM2CBInfo : public XOMEvObject {
 public:
  // Takes ownership of data without copying it: the destructor frees the node, so the caller hands
  // over a copy of its own and must not free that copy.
  XOM2CBInfo(VORNSession* session, int function, VORNNode* data) : session(session), function(function), data(data) {}
  ~XOM2CBInfo() override { FreeValueNode(data); }
  const char* GetClassName() const override { return "XOM2CBInfo"; }

  VORNSession* session;
  int function;
  // Null when the callback was attached without callback data. The node is kept as it was given
  // and evaluated on each request, not when the callback is attached.
  VORNNode* data;
};

// The live callback records. Membership in this bag is also the proof that a pointer coming from a
// script or from an event really is an XOM2CBInfo, so a record has to be in it for as long as it
// exists. Null until the first callback is attached and again after the exit cleanup.
XOMBag* gXomCallbacks = nullptr;
// The object the last XOMEvObject.Destroy deleted, which a later
// XOMObject.Destroy of the same pointer must not delete again.
const void* gXomLastDestroyed = nullptr;
// The objects the intrinsics made for scripts: the only ones
// XOMObject.Destroy deletes, since a script also holds pointers into
// objects it does not own (an object's own child list, the registry).
std::set<const XOMObject*>* gXomMade = nullptr;

// Notes the object as one a script may destroy and returns it unchanged, so that it can wrap a new
// expression. The object must come from plain new, because XomDestroy ends it with delete.
template <class T>
T* XomMade(T* object) {
  if (!gXomMade) gXomMade = new std::set<const XOMObject*>;
  gXomMade->insert(object);
  return object;
}

// The records go before the bag that lists them. Resetting the pointer makes XomRecordOf answer
// null afterwards, so an event arriving later during exit is ignored instead of reaching a freed
// record.
void XomFreeCallbacks() {
  if (!gXomCallbacks) return;
  gXomCallbacks->DestroyContents();
  delete gXomCallbacks;
  gXomCallbacks = nullptr;
}

XOMBag* XomCallbackBag() {
  if (!gXomCallbacks) {
    gXomCallbacks = new XOMBag;
    // Registered together with the creation of the bag, so a program that never attaches a
    // callback has nothing to clean up.
    IMPAtExit(XomFreeCallbacks);
  }
  return gXomCallbacks;
}

// Adds the name before looking it up, so the id exists even for a name no script has mentioned
// yet. XomPointer comes through here for each value it builds, so the same names are added
// repeatedly.
int XomId(const char* name) {
  AddSymbolName(name, 0);
  return FindSymbolId(name);
}

// Pointer and buffer values both carry an address; a missing node or one of another kind gives
// null. The handlers therefore test for null and fall back to a neutral result instead of raising
// an error.
void* XomAddress(VORNNode* value) {
  return value && (value->kind == VORN_POINTER || value->kind == VORN_BUFFER) ? value->value.pointer.address : nullptr;
}
// None of these casts checks the class, so the address must belong to an object of the type asked
// for. XomPointer stores an XOMObject pointer, and the direct casts from the raw address rely on
// that base lying at the start of the object.
XOMObject* XomObject(VORNNode* value) { return static_cast<XOMObject*>(XomAddress(value)); }
XOMEvent* XomEvent(VORNNode* value) { return static_cast<XOMEvent*>(XomAddress(value)); }
XOMEvObject* XomEvObject(VORNNode* value) { return static_cast<XOMEvObject*>(XomAddress(value)); }
XOMContainer* XomContainer(VORNNode* value) { return static_cast<XOMContainer*>(XomAddress(value)); }
XOMIter* XomIter(VORNNode* value) { return static_cast<XOMIter*>(XomAddress(value)); }
XOMColorEx* XomColor(VORNNode* value) { return static_cast<XOMColorEx*>(XomObject(value)); }
double XomNumber(VORNNode* value) { return value && value->kind == VORN_NUMBER ? value->value.number : 0; }
// Truncates toward zero, so 2.9 becomes 2 and -2.9 becomes -2. A value that is not a number
// arrives as 0.
int XomInteger(VORNNode* value) { return static_cast<int>(XomNumber(value)); }
// Keeps the low eight bits and does not clamp: 300 becomes 44 and -1 becomes 255.
unsigned char XomByte(VORNNode* value) { return static_cast<unsigned char>(XomInteger(value)); }

// A null object still yields a pointer value of the named class, so the script receives a typed
// null rather than no value at all.
VORNNode* XomPointer(const char* className, XOMObject* object) {
  return NewPointerValue(XomId(className), object ? 1 : 0, object);
}

// ---- XOMObject ----

VORNNode* XomGetClassName(int, VORNNode** argv) {
  // For a method, argv[0] is the object it was called on and the script's own arguments start at
  // argv[1].
  XOMObject* object = XomObject(argv[0]);
  return NewStringValue(object ? object->GetClassName() : "");
}
VORNNode* XomValidate(int, VORNNode** argv) {
  XOMObject* object = XomObject(argv[0]);
  return NewNumberValue(object && object->Validate() ? 1 : 0);
}
VORNNode* XomDestroy(int, VORNNode** argv) {
  XOMObject* object = XomObject(argv[0]);
  // Compares the address only, since the object behind it is already gone. The marker is used up
  // by one match, so it excuses a single later Destroy.
  if (object && object == gXomLastDestroyed) {
    gXomLastDestroyed = nullptr;
  } else if (object && gXomMade && gXomMade->erase(object)) {
    delete object;
  } else if (object) {
    Debug("<XOMObject.Destroy() - %p was not made by a script, left alone>\n", static_cast<void*>(object));
  }
  return nullptr;
}
// With a file argument the dump goes there and the method has no value; without one, the dump is
// collected and returned as a list of strings, one per line.
VORNNode* XomDump(int argc, VORNNode** argv) {
  XOMObject* object = XomObject(argv[0]);
  if (argc >= 2) {
    FILE* file = EvalFileSpecifier(argv[1], 0);
    if (file && object) object->Dump(file);
    return nullptr;
  }
  // An anonymous file: nothing stays behind on disk, whatever happens.
  FILE* scratch = std::tmpfile();
  if (!scratch) {
    ScriptError(604, "XOMObject.Dump() could not create a temporary file.");
    return nullptr;
  }
  if (object) object->Dump(scratch);
  // Goes back to the start of the dump; the C library also requires such a repositioning between
  // writing to a stream and reading from it.
  std::rewind(scratch);
  std::vector<std::string> lines;
  std::string line;
  // The int keeps EOF apart from a byte of value 255. Empty lines are preserved: "a\n\nb" gives
  // "a", "" and "b".
  for (int c; (c = std::fgetc(scratch)) != EOF;) {
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else {
      line += static_cast<char>(c);
    }
  }
  // Catches a last line without a newline. Text that ends in a newline does not gain an empty
  // line: "a\n" gives just "a".
  if (!line.empty()) lines.push_back(line);
  std::fclose(scratch);
  std::vector<char*> texts;
  // The pointers lead into the strings held by lines, hence the loop by reference; lines must
  // neither change nor go away until the list value has been built.
  for (std::string& l : lines) texts.push_back(&l[0]);
  // No count is passed along, so the null marks the end of the list.
  texts.push_back(nullptr);
  return NewStringListValue(texts.data());
}

// ---- XOMEvent ----

XOM2CBInfo* XomRecordOf(const XOMEvent* event) {
  if (!event || !gXomCallbacks) return nullptr;
  // AddCallback registers the record as the target of the events, which is how a delivery finds
  // its way back to it. The cast is provisional: the target may be some other object, and nothing
  // is read through the pointer until the bag has confirmed it.
  auto* record = static_cast<XOM2CBInfo*>(event->GetTarget());
  return record && gXomCallbacks->IsMember(record) ? record : nullptr;
}

VORNNode* XomGetCode(int, VORNNode** argv) {
  XOMEvent* event = XomEvent(argv[0]);
  return NewNumberValue(event ? event->GetCode() : 0);
}
VORNNode* XomGetObject(int, VORNNode** argv) {
  XOMEvent* event = XomEvent(argv[0]);
  return XomPointer("XOMEvObject", event ? event->GetSource() : nullptr);
}
// For an event that reached a script callback this is the callback's own record, the same pointer
// AddCallback returned.
VORNNode* XomGetRequestor(int, VORNNode** argv) {
  XOMEvent* event = XomEvent(argv[0]);
  return XomPointer("XOMEvObject", event ? event->GetTarget() : nullptr);
}
VORNNode* XomGetCBData(int argc, VORNNode** argv);
VORNNode* XomGetPriority(int, VORNNode** argv) {
  XOMEvent* event = XomEvent(argv[0]);
  return NewNumberValue(event ? static_cast<int>(event->GetPriority()) : 0);
}

// ---- XOMEvObject and its callbacks ----

void XomDeliver(XOMEvent* event);

// The current session again on every way out of a delivery.
struct XomSessionSwitch {
  // The former session is read in the initialiser, before the body selects the new one. The
  // destructor then restores it on the early return of XomDeliver as well as at the end of its
  // block.
  explicit XomSessionSwitch(VORNSession* session) : former(VORNCurrentSession()) { VORNSelectSession(session); }
  ~XomSessionSwitch() { VORNSelectSession(former); }
  XomSessionSwitch(const XomSessionSwitch&) = delete;
  XomSessionSwitch& operator=(const XomSessionSwitch&) = delete;
  VORNSession* former;
};

// The one native callback behind all script callbacks: it is registered for each of them, and the
// record in the event's target tells which function to run and in which session. An event without
// a known record is dropped silently.
void XomDeliver(XOMEvent* event) {
  XOM2CBInfo* record = XomRecordOf(event);
  if (!record) return;
  const char* name = SymbolIdName(record->function);
  Debug("ECB(%s) ", name ? name : "");
  std::string failure;
  {
    XomSessionSwitch inSession(record->session);
    // Looked up by id on each delivery instead of being kept from the time of attaching, when
    // XomCallbackFunction made the same test: the function may have gone since then.
    VORNNode* entry = FindInList(2, record->function);
    if (!entry || entry->kind != 516) {
      Debug("\nUnable to find requested UFunction (%d/%s)\n\n", record->function, name ? name : "");
      return;
    }
    // Clears leftovers, so that an error found after the call can only come from the callback
    // itself.
    VORNSetErrorState(0);
    VORNNode* wrapper = XomPointer("XOMEvent", event);
    // The function's result has no receiver and is freed at once. The record must not be read
    // after this call, because the script function may have removed its own callback and thereby
    // deleted it.
    FreeValueNode(InvokeUFunction(entry, wrapper, nullptr, 0));
    FreeValueNode(wrapper);
    if (VORNGetErrorState()) {
      // Copied into a string while the record's session is still selected, since the message is
      // reported only after the switch back.
      const char* text = VORNLastErrorText(VORNCurrentSession());
      failure = text ? text : "";
    }
    VORNSetErrorState(0);
  }
  // Reported once the running session is back, as a warning: a callback's
  // failure must neither unwind the send that delivered it nor leave an
  // error in whatever script was running.
  if (!failure.empty()) IMPError(-1, IMP_WARNING, "%s", failure.c_str());
}

// The checks AddCallback and RemoveCallback share: the priority and the
// function; 0 after an error.
int XomCallbackFunction(const char* method, VORNNode* function, int argc, VORNNode** argv, int priorityAt,
                        int* priority) {
  *priority = 1;
  // priorityAt is an index into argv: 4 for AddCallback and 5 for RemoveCallback, whose extra
  // record argument shifts the rest by one. With no argument at that place the priority stays 1,
  // the value of EPHigh.
  if (argc > priorityAt) {
    *priority = XomInteger(argv[priorityAt]);
    // The accepted range matches the constants EPImmediate (0) to EPLow (3), and the check makes
    // the later cast to EvPriority sound.
    if (*priority < 0 || *priority > 3) {
      ScriptError(608, "Unrecognised priority value `%d' in %s().\n", *priority, method);
      return 0;
    }
  }
  // An error that is already pending also stops the call, without a second message on top of it.
  if (VORNGetErrorState()) return 0;
  // The argument has to be the identifier itself, not a value, because its code is the symbol id
  // that is looked up here and stored in the record.
  if (!function || function->kind != VORN_IDENTIFIER) {
    ScriptError(600, "Expecting Function identifier as second argument\nto XOMEvObject.%s().", method);
    return 0;
  }
  VORNNode* entry = FindInList(2, function->code);
  if (!entry || entry->kind != 516) {
    ScriptError(608, "Expecting Function identifier as third argument\nto XOMObject.%s().", method);
    return 0;
  }
  // The cast is valid only because the kind was checked above. Exactly one parameter is demanded
  // since XomDeliver passes one value, the wrapped event.
  const int arguments = reinterpret_cast<VORNProcedure*>(entry)->parameterCount;
  if (arguments != 1) {
    const char* name = SymbolIdName(function->code);
    ScriptError(608,
                "Callback functions passed to XOMObject.%s()\nmust have exactly one argument which will be a\n"
                "XOMEvent.  Function %s has %d arguments.\n",
                method, name ? name : "", arguments);
    return 0;
  }
  // The id doubles as the sign of success, with 0 kept for failure.
  return function->code;
}

}  // namespace

// After the object come the event code, the function, the optional callback data and the optional
// priority. The result is a pointer to the new record, which the script needs for RemoveCallback,
// or the number 0 on failure.
VORNNode* XOMAddCallbackHandler(int argc, VORNNode** argv) {
  XOMEvObject* object = XomEvObject(argv[0]);
  int priority = 1;
  const int function = XomCallbackFunction("AddCallback", argc >= 3 ? argv[2] : nullptr, argc, argv, 4, &priority);
  // All checks come before the copy and the allocation, so giving up here leaves nothing to
  // release.
  if (!function || VORNGetErrorState() || !object) return NewNumberValue(0);
  // The argument node stays with the caller, while the record outlives this call, so it gets a
  // copy.
  VORNNode* data = argc >= 4 ? CopyValueNode(argv[3]) : nullptr;
  auto* record = new XOM2CBInfo(VORNCurrentSession(), function, data);
  // RemoveCallback later repeats the code, handler, priority, record and data given here in order
  // to name this registration.
  object->AddCallback(XomInteger(argv[1]), XomDeliver, static_cast<EvPriority>(priority), record, data);
  // Until the record is in the bag, XomRecordOf does not recognise it and its events would be
  // dropped.
  XomCallbackBag()->Add(record);
  return XomPointer("XOM2CBInfo", record);
}

void XOMTrackScriptObject(XOMObject* object) {
  if (object) XomMade(object);
}

VORNNode* XOMEventCBDataHandler(int, VORNNode** argv) {
  const XOM2CBInfo* record = XomRecordOf(XomEvent(argv[0]));
  if (!record || !record->data) return nullptr;
  // Evaluated anew for each request, in the session current at that time; during a delivery this
  // is the session of the record.
  return EvaluateExpression(record->data);
}

namespace {

VORNNode* XomGetCBData(int argc, VORNNode** argv) { return XOMEventCBDataHandler(argc, argv); }

// Takes the record, the event code, the function, the data and the priority. The function is
// checked as in AddCallback, but the record alone decides which callback goes. The result is 0
// whether or not something was removed.
VORNNode* XomRemoveCallback(int argc, VORNNode** argv) {
  XOMEvObject* object = XomEvObject(argv[0]);
  auto* record = static_cast<XOM2CBInfo*>(XomObject(argv[1]));
  int priority = 1;
  const int function = XomCallbackFunction("RemoveCallback", argc >= 4 ? argv[3] : nullptr, argc, argv, 5, &priority);
  if (!function || VORNGetErrorState()) return NewNumberValue(0);
  // Only a record this interpreter made is ever destroyed here.
  if (object && record && gXomCallbacks && gXomCallbacks->IsMember(record)) {
    // The order matters: the object must let go of the record before it is deleted, and
    // record->data is still needed for this call, while the destructor frees it.
    object->RemoveCallback(XomInteger(argv[2]), XomDeliver, static_cast<EvPriority>(priority), record, record->data);
    gXomCallbacks->Remove(record);
    delete record;
  }
  return NewNumberValue(0);
}

VORNNode* XomEvDestroy(int, VORNNode** argv) {
  XOMEvObject* object = XomEvObject(argv[0]);
  if (!object) return nullptr;
  // Forgets the object before it is destroyed, so that XomDestroy can no longer find it in the set
  // and delete it a second time.
  if (gXomMade) gXomMade->erase(object);
  // A callback record leaves the bag before it goes, so that program exit
  // does not destroy it twice.
  if (gXomCallbacks) gXomCallbacks->Remove(object);
  object->DestroyNow();
  // Only the address is remembered. It lets a following XOMObject.Destroy of the same pointer pass
  // quietly.
  gXomLastDestroyed = object;
  return nullptr;
}
VORNNode* XomSendEvent(int argc, VORNNode** argv) {
  XOMEvObject* object = XomEvObject(argv[0]);
  XOMEvent* event = XomEvent(argv[1]);
  if (!object || !event) return nullptr;
  // The send takes over what it is given: it gets a copy, so that the
  // script's event stays its own and can be sent again.
  XOMEvent* copy = event->Duplicate();
  // The number of arguments decides, not the value: a delay of 0 still goes through
  // SendDelayedEvent.
  if (argc >= 3)
    object->SendDelayedEvent(copy, XomNumber(argv[2]));
  else
    object->SendEvent(copy);
  return nullptr;
}
VORNNode* XomRequestDeferredDelete(int, VORNNode** argv) {
  if (XOMEvObject* object = XomEvObject(argv[0])) object->RequestDeferredDelete();
  return nullptr;
}

// ---- XOMContainer and XOMIter ----

VORNNode* XomContainerAdd(int, VORNNode** argv) {
  if (XOMContainer* container = XomContainer(argv[0])) container->Add(XomObject(argv[1]));
  return nullptr;
}
VORNNode* XomContainerRemove(int, VORNNode** argv) {
  XOMContainer* container = XomContainer(argv[0]);
  return NewNumberValue(container && container->Remove(XomObject(argv[1])) ? 1 : 0);
}
VORNNode* XomContainerIsMember(int, VORNNode** argv) {
  XOMContainer* container = XomContainer(argv[0]);
  return NewNumberValue(container && container->IsMember(XomObject(argv[1])) ? 1 : 0);
}
VORNNode* XomContainerCount(int, VORNNode** argv) {
  XOMContainer* container = XomContainer(argv[0]);
  return NewNumberValue(container ? container->GetCount() : 0);
}
VORNNode* XomIterRestart(int argc, VORNNode** argv) {
  XOMIter* iter = XomIter(argv[0]);
  if (!iter) return XomPointer("XOMObject", nullptr);
  // Without a container argument Start receives null, which leaves the choice of what to walk to
  // the iterator.
  return XomPointer("XOMObject", iter->Start(argc >= 2 ? XomContainer(argv[1]) : nullptr));
}
VORNNode* XomIterCurrent(int, VORNNode** argv) {
  XOMIter* iter = XomIter(argv[0]);
  return XomPointer("XOMObject", iter ? iter->Current() : nullptr);
}
VORNNode* XomIterNext(int, VORNNode** argv) {
  XOMIter* iter = XomIter(argv[0]);
  return XomPointer("XOMObject", iter ? iter->Next() : nullptr);
}

// ---- XOMColorEx ----

VORNNode* XomSetGrey(int argc, VORNNode** argv) {
  // argc counts the colour itself, so one grey value needs 2 arguments, RGB needs 4 and CMYK needs
  // 5. With fewer, the colour stays as it was.
  if (XOMColorEx* c = XomColor(argv[0]); c && argc >= 2) c->SetGreyColor(XomByte(argv[1]));
  return nullptr;
}
VORNNode* XomSetRGB(int argc, VORNNode** argv) {
  if (XOMColorEx* c = XomColor(argv[0]); c && argc >= 4)
    c->SetRGBColor(XomByte(argv[1]), XomByte(argv[2]), XomByte(argv[3]));
  return nullptr;
}
VORNNode* XomSetCMYK(int argc, VORNNode** argv) {
  if (XOMColorEx* c = XomColor(argv[0]); c && argc >= 5)
    c->SetCMYKColor(XomByte(argv[1]), XomByte(argv[2]), XomByte(argv[3]), XomByte(argv[4]));
  return nullptr;
}
VORNNode* XomSetHLS(int argc, VORNNode** argv) {
  // These components are passed on as floats, without the reduction to a byte that the other
  // colour forms go through.
  if (XOMColorEx* c = XomColor(argv[0]); c && argc >= 4)
    c->SetHLSColor(static_cast<float>(XomNumber(argv[1])), static_cast<float>(XomNumber(argv[2])),
                   static_cast<float>(XomNumber(argv[3])));
  return nullptr;
}
VORNNode* XomSetSpace(int argc, VORNNode** argv) {
  if (XOMColorEx* c = XomColor(argv[0]); c && argc >= 2)
    c->SetColorSpace(static_cast<OMXColorSpace>(XomInteger(argv[1])));
  return nullptr;
}

// One component of the colour's RGB (0-2), CMYK (3-6), HLS (7-9) or grey
// (10) form, 0 for a null colour.
double XomComponent(VORNNode* value, int which) {
  // The colour is asked for a whole form and one entry is picked by subtracting the first number
  // of that form. For example 5 falls below 7 and reads cmyk[2], the yellow part, while 8 reads
  // hls[1].
  const XOMColorEx* c = XomColor(value);
  if (!c) return 0;
  if (which < 3) {
    unsigned char rgb[3];
    c->GetRGBColor(&rgb[0], &rgb[1], &rgb[2]);
    return rgb[which];
  }
  if (which < 7) {
    unsigned char cmyk[4];
    c->GetCMYKColor(&cmyk[0], &cmyk[1], &cmyk[2], &cmyk[3]);
    return cmyk[which - 3];
  }
  if (which < 10) {
    float hls[3];
    c->GetHLSColor(&hls[0], &hls[1], &hls[2]);
    return hls[which - 7];
  }
  unsigned char grey = 0;
  c->GetGreyColor(&grey);
  return grey;
}
// A handler receives nothing but its arguments, so the component number is built into the
// function: each instantiation is a separate handler that can be registered under its own name.
template <int Which>
VORNNode* XomGetComponent(int, VORNNode** argv) {
  return NewNumberValue(XomComponent(argv[0], Which));
}
VORNNode* XomGetSpace(int, VORNNode** argv) {
  const XOMColorEx* c = XomColor(argv[0]);
  return NewNumberValue(c ? static_cast<int>(c->GetColorSpace()) : 0);
}

// ---- plain intrinsics ----

VORNNode* XomNewDestroyEvent(int, VORNNode**) { return XomPointer("XOMEvent", XomMade(new WObjectDestroyEvent())); }
// Handed out as an XOMContainer, so the script works with the array through the container methods.
VORNNode* XomNewArray(int, VORNNode**) { return XomPointer("XOMContainer", XomMade(new XOMArray)); }
// Without a container the iterator is created but not started; the script can start it later with
// Restart. As this is a plain function, argv[0] is its first argument.
VORNNode* XomNewIter(int argc, VORNNode** argv) {
  auto* iter = XomMade(new XOMIter);
  if (argc >= 1)
    if (XOMContainer* container = XomContainer(argv[0])) iter->Start(container);
  return XomPointer("XOMIter", iter);
}
// Copies the colour given, or makes a default one when the argument is absent or null. The copy is
// a separate object that the script destroys on its own.
VORNNode* XomNewColor(int argc, VORNNode** argv) {
  const XOMColorEx* from = argc >= 1 ? XomColor(argv[0]) : nullptr;
  return XomPointer("XOMColorEx", XomMade(from ? new XOMColorEx(*from) : new XOMColorEx));
}

struct XomMethod {
  const char* name;
  VORNIntrinsicHandler handler;
  const char* signature;
};

// A class takes over its base's methods only when it is declared, and the
// foundation classes are declared before anything else: a method of one of
// them also goes to each class already derived from it that has no method
// of that name of its own.
void XomAddMethods(const char* className, std::initializer_list<XomMethod> methods) {
  const int classId = XomId(className);
  // The derived classes are collected once, before any method is added, and serve the whole table
  // of methods.
  std::vector<int> derived;
  VORNListIterator it;
  ListIteratorInit(&it, 9);
  for (VORNNode* entry = ListIteratorNext(&it); entry; entry = ListIteratorNext(&it))
    if (entry->kind == 530 && VORNIsDerivedFrom(entry->code, classId)) derived.push_back(entry->code);
  for (const XomMethod& m : methods) {
    const int nameId = XomId(m.name);
    // Gathered before the method is added to the base, so that the test sees each derived class as
    // it was and is not influenced by the addition itself.
    std::vector<int> open;
    for (int d : derived)
      if (VORNFindMember(d, nameId, nullptr) != 2) open.push_back(d);
    AddIntrinsicMethod(classId, m.name, m.handler, m.signature);
    for (int d : open) AddIntrinsicMethod(d, m.name, m.handler, m.signature);
  }
}

}  // namespace

void RegisterXOMIntrinsics() {
  static int done = -1;
  // Registration happens once per start number: another call within the same start returns here,
  // while a new start number registers everything again.
  if (done == VORNStartNumber()) return;
  // Set before the work begins, so a nested call during registration returns at once.
  done = VORNStartNumber();
  // The classes have to be declared first, because XomAddMethods searches the list of declared
  // classes for derived ones.
  VORNDeclareObjectClasses();

  XomAddMethods("XOMObject", {{"GetClassName", XomGetClassName, "R"},
                              {"Validate", XomValidate, "R"},
                              {"Destroy", XomDestroy, "R"},
                              {"Dump", XomDump, "R!F"}});
  XomAddMethods("XOMEvent", {{"GetCode", XomGetCode, "R"},
                             {"GetObject", XomGetObject, "R"},
                             {"GetRequestor", XomGetRequestor, "R"},
                             {"GetCBData", XomGetCBData, "R"},
                             {"GetPriority", XomGetPriority, "R"}});
  XomAddMethods("XOMEvObject", {{"Destroy", XomEvDestroy, "R"},
                                {"SendEvent", XomSendEvent, "RR(XOMEvent)!N"},
                                {"AddCallback", XOMAddCallbackHandler, "RN !*N"},
                                {"RemoveCallback", XomRemoveCallback, "RR(XOM2CBInfo)N !*N"},
                                {"RequestDeferredDelete", XomRequestDeferredDelete, "R"}});
  XomAddMethods("XOMContainer", {{"Add", XomContainerAdd, "RR(XOMObject)"},
                                 {"Remove", XomContainerRemove, "RR(XOMObject)"},
                                 {"IsMember", XomContainerIsMember, "RR(XOMObject)"},
                                 {"GetCount", XomContainerCount, "R"}});
  XomAddMethods(
      "XOMIter",
      {{"Restart", XomIterRestart, "R!R(XOMContainer)"}, {"Current", XomIterCurrent, "R"}, {"Next", XomIterNext, "R"}});
  XomAddMethods("XOMColorEx", {{"SetGreyColor", XomSetGrey, "RN"},
                               {"SetRGBColor", XomSetRGB, "RNNN"},
                               {"SetCMYKColor", XomSetCMYK, "RNNNN"},
                               {"SetHLSColor", XomSetHLS, "RNNN"},
                               {"SetColorSpace", XomSetSpace, "RN"},
                               {"GetRed", XomGetComponent<0>, "R"},
                               {"GetGreen", XomGetComponent<1>, "R"},
                               {"GetBlue", XomGetComponent<2>, "R"},
                               {"GetCyan", XomGetComponent<3>, "R"},
                               {"GetMagenta", XomGetComponent<4>, "R"},
                               {"GetYellow", XomGetComponent<5>, "R"},
                               {"GetBlack", XomGetComponent<6>, "R"},
                               {"GetHue", XomGetComponent<7>, "R"},
                               {"GetLum", XomGetComponent<8>, "R"},
                               {"GetSat", XomGetComponent<9>, "R"},
                               {"GetGrey", XomGetComponent<10>, "R"},
                               {"GetColorSpace", XomGetSpace, "R"}});

  AddIntrinsic("WObjectDestroyEvent", XomNewDestroyEvent, "");
  AddIntrinsic("CreateXOMArray", XomNewArray, "");
  AddIntrinsic("CreateXOMIter", XomNewIter, "!R(XOMContainer)");
  AddIntrinsic("CreateXOMColorEx", XomNewColor, "!R");
  // The plain functions share their handlers with the methods, which works because the object is
  // argv[0] in both forms: XOMEvReason(event) and the event's GetCode method both run XomGetCode.
  AddIntrinsic("XOMGetClassName", XomGetClassName, "R(XOMObject)");
  // Bears the name of the class but is a function of an event, and it returns the event's source.
  AddIntrinsic("XOMEvObject", XomGetObject, "R(XOMEvent)");
  AddIntrinsic("XOMEvCBData", XomGetCBData, "R(XOMEvent)");
  AddIntrinsic("XOMEvReason", XomGetCode, "R(XOMEvent)");
  AddIntrinsic("XOMAddCallback", XOMAddCallbackHandler, "R(XOMEvObject)N !*N");

  // The priority numbers are the ones XomCallbackFunction accepts and casts to EvPriority, so the
  // two have to stay in step.
  const struct {
    const char* name;
    int value;
  } kConstants[] = {{"EPImmediate", 0}, {"EPHigh", 1}, {"EPMedium", 2}, {"EPLow", 3}, {"WRObjectDestroy", 6}};
  // A global variable that already exists keeps its value; only missing ones are added.
  for (const auto& c : kConstants)
    if (!FindInList(7, XomId(c.name))) AddGlobalVariable(c.name, NewNumberValue(c.value));
}
