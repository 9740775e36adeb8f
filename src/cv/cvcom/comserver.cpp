// The automation server: registration as a session-bus service, the bus
// connection served from the main loop, the handle table, the wrappers of
// the three creatable classes, the error state, action invocation and the
// script handler.
#include "cv/cvcom/comserver.h"

#include <strings.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/low/debug.h"
#include "base/low/imperror.h"
#include "base/low/impexit.h"
#include "base/low/imptime.h"
#include "base/low/imptrapcall.h"
#include "base/low/utilities.h"
#include "base/render/objects/tyrnobject.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/xom/dispatcher.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/actionregistry.h"
#include "cv/mapmodel/scriptvalues.h"
#include "cv/mapmodel/tyrnaction.h"
#include "cv/shellbase/scriptrun.h"
#include "platform/nw/nw.h"

namespace {

const char kRootPath[] = "/org/zyqgroup/ZYQCentrix";
// Each wrapper lives at a numbered path below this prefix. All three object interfaces are offered
// there, and FindWrapper lets a path answer only to the interface of its own class.
const char kObjectPrefix[] = "/org/zyqgroup/ZYQCentrix/obj";
const char kFactoryInterface[] = "org.zyqgroup.ZYQCentrix.ClassFactory";
const char kObjectInterface[] = "org.zyqgroup.ZYQCentrix.ITYRNObject";
const char kActionInterface[] = "org.zyqgroup.ZYQCentrix.ITYRNAction";
const char kAppInterface[] = "org.zyqgroup.ZYQCentrix.ITKVApp";
const char kErrorUnexpected[] = "org.zyqgroup.ZYQCentrix.Error.Unexpected";
const char kErrorNoAction[] = "org.zyqgroup.ZYQCentrix.Error.NoAction";
const char kErrorNotSensitive[] = "org.zyqgroup.ZYQCentrix.Error.NotSensitive";

// How long the last client may be gone before the server says so.
const double kQuietMicroseconds = 5000000;

// ---- texts at the boundary ----

std::string ToBus(const std::string& inside) { return NWUtf8FromCp1252(inside); }
// Texts inside the program are in Windows code page 1252, while D-Bus strings must be UTF-8, so
// they are converted in both directions. A null text becomes an empty one.
std::string FromBus(const char* text) {
  return text ? NWCp1252FromUtf8(reinterpret_cast<const unsigned char*>(text), std::strlen(text)) : std::string();
}

// ---- the handle table ----
//
// Clients hold 32-bit ids, never addresses: an id is given once for the
// life of the program, and forgotten the moment its object leaves the
// register, so that a later object at the same address gets a new one.

std::unordered_map<const TYRNObject*, int32_t> gIdOf;
// The mirror of gIdOf: HandleOf enters a pair in both maps and ForgetObject removes it from both,
// so neither may be changed alone.
std::unordered_map<int32_t, TYRNObject*> gObjectOf;
// Ids start at 1 because 0 tells a client that there is no object.
int32_t gNextId = 1;
TYRNRegistry::ObjectGoneHook gFormerGoneHook = nullptr;

// Installed as the registry's hook for departing objects. The hook that was there before is called
// for each object, whether or not it had an id, so that the chain stays whole.
void ForgetObject(TYRNObject* object) {
  auto it = gIdOf.find(object);
  if (it != gIdOf.end()) {
    gObjectOf.erase(it->second);
    gIdOf.erase(it);
  }
  if (gFormerGoneHook) gFormerGoneHook(object);
}

// Both directions of the handle table pass this test: a null or unregistered object gets no id,
// and an id does not lead to one.
bool IsLive(const TYRNObject* object) { return object && GetTYRNRegistry()->Verify(object, nullptr); }

// The same object keeps its id for as long as it is registered: a first object gets 1, a second
// gets 2, and asking for the first again gives 1. Anything not live gives 0, which callers pass on
// to the client as it is.
int32_t HandleOf(TYRNObject* object) {
  if (!IsLive(object)) return 0;
  auto it = gIdOf.find(object);
  if (it != gIdOf.end()) return it->second;
  const int32_t id = gNextId++;
  gIdOf[object] = id;
  gObjectOf[id] = object;
  return id;
}

// The live registered object the id names, else null.
TYRNObject* ObjectOf(int32_t id) {
  auto it = gObjectOf.find(id);
  return it != gObjectOf.end() && IsLive(it->second) ? it->second : nullptr;
}

// ---- the error state ----

struct ErrorState {
  int kind = 0;
  // Zero means that no error is pending; MethodFrame::Finish decides by this field and not by
  // kind.
  int number = 0;
  int argument = 0;
  int type = 0;
  std::string message;
};
// One state for the whole server, not one per wrapper: GetLastErrorNumber and GetLastErrorMessage
// answer for the latest method that reported, whichever wrapper it was called on.
ErrorState gError;

enum { ERR_INVALID_ARGUMENT = 1, ERR_RUNTIME = 2, ERR_SCRIPT = 3, ERR_MISSING_OBJECT = 99 };

void ClearError() { gError = ErrorState(); }
void SetError(int kind, int number, int argument, const std::string& message) {
  gError.kind = kind;
  gError.number = number;
  gError.argument = argument;
  // Only errors taken from the runtime carry a type, so a value left by an earlier one is reset.
  gError.type = 0;
  gError.message = message;
}

// ---- wrappers ----

enum WrapperKind { WRAP_OBJECT, WRAP_ACTION, WRAP_APP };

struct Wrapper {
  WrapperKind kind;
  std::string path;
  // The bus name of the client that created the wrapper; OwnerChangedCB uses it to find what a
  // departed client leaves behind.
  std::string owner;
  // An id and not a pointer, so an object destroyed between two calls is noticed when ObjectOf
  // looks it up again.
  int32_t current = 0;  // the object the inherited methods work on
  int32_t app = 0;      // the application (the TKVApp class)
  std::string actionName;
};

// Owns the wrappers, keyed by object path. Its size is the lock count, and its becoming empty
// starts the quiet period.
std::map<std::string, std::unique_ptr<Wrapper>> gWrappers;
uint64_t gNextWrapper = 1;
// The clock reading at which the last wrapper went, or -1 while no quiet period is running.
double gQuietSince = -1;

double ProcessClock() { return GetMicroSeconds(); }
// Replaceable through ComServerSetClock, so that the quiet period can be measured against another
// clock.
ComServerClock gClock = ProcessClock;

void DropWrapper(const std::string& path) {
  // Releasing an unknown path must not go further: with an empty table it would start the quiet
  // period anew.
  if (!gWrappers.erase(path)) return;
  if (gWrappers.empty()) gQuietSince = gClock();
}

const char* ClassName(const Wrapper* w) {
  return w->kind == WRAP_APP ? "TKVApp" : w->kind == WRAP_ACTION ? "TYRNAction" : "TYRNObject";
}

// ---- the bus ----

sd_bus* gBus = nullptr;
int gBusFd = -1;
// Set while the pump runs. An invoked action dispatches events, and a pump called from there must
// not enter sd_bus_process a second time.
int gPumping = 0;

// Every call is checked against the user the program runs as: the session
// bus may admit other users, and the server runs scripts.
bool CallerIsOurUser(sd_bus_message* m) {
  sd_bus_creds* creds = nullptr;
  // The effective user id is preferred and the real one is the fallback. If the query fails or
  // neither id is known, the caller is refused.
  if (sd_bus_query_sender_creds(m, SD_BUS_CREDS_EUID | SD_BUS_CREDS_UID, &creds) < 0) return false;
  uid_t uid = 0;
  bool known = sd_bus_creds_get_euid(creds, &uid) >= 0 || sd_bus_creds_get_uid(creds, &uid) >= 0;
  sd_bus_creds_unref(creds);
  return known && uid == geteuid();
}

int Refuse(sd_bus_message* m) {
  return sd_bus_reply_method_errorf(m, SD_BUS_ERROR_ACCESS_DENIED, "Calls are only taken from the user %u.",
                                    static_cast<unsigned>(geteuid()));
}

// A method of the TKVApp and TYRNAction classes: the error state is
// cleared on the way in; on the way out a runtime error still pending
// becomes the error, and the error (if any) becomes the reply.
class MethodFrame {
 public:
  // A TYRNObject wrapper does not report, so its calls leave the error state of the other classes
  // alone. For those, the runtime's error number is zeroed too, so that an old error is not
  // charged to this method.
  MethodFrame(sd_bus_message* m, const Wrapper* w, const char* method)
      : m_(m), reports_(w->kind != WRAP_OBJECT), name_(std::string(ClassName(w)) + "." + method) {
    if (!reports_) return;
    ClearError();
    IMPSetErrno(0);
  }
  const std::string& Name() const { return name_; }
  bool Reports() const { return reports_; }

  // The reply of a failed method, or -1 when it did not fail; the caller
  // then sends its own reply.
  // A runtime error still pending becomes the error. Taken at once after
  // the work that may raise one: the next trap armed (the dispatcher's)
  // clears the runtime's error state.
  void TakeRuntimeError() {
    if (!reports_ || IMPErrno() == 0) return;
    const char* text = IMPErrString();
    gError.kind = ERR_RUNTIME;
    gError.number = IMPErrno();
    // A runtime error belongs to no particular argument.
    gError.argument = -1;
    gError.type = IMPErrType();
    gError.message = name_ + " : " + (text ? text : "");
    // Cleared once it is taken, so that Finish does not take the same error again.
    IMPSetErrno(0);
  }

  // Called last in a method. A result of -1 means nothing failed and the caller still owes the
  // reply; otherwise the error reply has been made here and its result is passed on.
  int Finish() {
    if (!reports_) return -1;
    TakeRuntimeError();
    if (gError.number == 0) return -1;
    // Kind 1 becomes the standard invalid-arguments error, kinds 2 to 4 become the server's own
    // "Unexpected", and others, such as 99 for a missing object, become the general failure.
    const char* error = gError.kind == ERR_INVALID_ARGUMENT                           ? SD_BUS_ERROR_INVALID_ARGS
                        : gError.kind >= ERR_RUNTIME && gError.kind <= ERR_SCRIPT + 1 ? kErrorUnexpected
                                                                                      : SD_BUS_ERROR_FAILED;
    // The message goes in as an argument and not as the format, since it may contain percent
    // signs.
    return sd_bus_reply_method_errorf(m_, error, "%s", ToBus(gError.message).c_str());
  }

 private:
  sd_bus_message* m_;
  bool reports_;
  std::string name_;
};

// The wrapper's current object, or null; without one the TYRNObject class
// fails plainly and the others record the missing object.
TYRNObject* CurrentObject(Wrapper* w) { return ObjectOf(w->current); }

int MissingObject(sd_bus_message* m, MethodFrame& frame) {
  if (!frame.Reports()) return sd_bus_reply_method_errorf(m, SD_BUS_ERROR_FAILED, "No current object.");
  // The number has to be nonzero, or Finish would see no error and send no reply.
  SetError(ERR_MISSING_OBJECT, 1, 0, frame.Name() + " - TYRNObject is null.");
  return frame.Finish();
}

// A pending error replaces the value. The value travels through a variadic call, so its C type has
// to fit the signature: an int for "i", a char pointer for "s".
template <class T>
int ReplyValue(sd_bus_message* m, MethodFrame& frame, const char* type, T value) {
  const int failed = frame.Finish();
  return failed >= 0 ? failed : sd_bus_reply_method_return(m, type, value);
}

// ---- variants ----
//
// An empty, null or missing value cannot be marshalled as an empty
// structure (the wire format forbids one), so a variant holding an array
// of no variants stands for it.

bool IsEmptyVariant(sd_bus_message* m) {
  char type = 0;
  const char* contents = nullptr;
  // The caller has already entered the variant. Only an array of variants qualifies, so an empty
  // array of strings, for example, is not mistaken for a missing value.
  if (sd_bus_message_peek_type(m, &type, &contents) <= 0 || type != SD_BUS_TYPE_ARRAY || !contents ||
      std::strcmp(contents, "v") != 0)
    return false;
  if (sd_bus_message_enter_container(m, SD_BUS_TYPE_ARRAY, "v") < 0) return false;
  const int end = sd_bus_message_at_end(m, 0);
  sd_bus_message_exit_container(m);
  return end > 0;
}

// Owns the nodes read from a message and frees them on every way out of the method, including a
// read that failed halfway. A handler given these nodes only borrows them.
struct ScriptValues {
  std::vector<VORNNode*> values;
  ~ScriptValues() {
    for (VORNNode* v : values) FreeValueNode(v);
  }
};

// Appends one basic value of the type at the read position; false for a
// type no script value stands for (16-bit integers, booleans, ...).
bool ReadBasic(sd_bus_message* m, char type, ScriptValues* out) {
  switch (type) {
    case SD_BUS_TYPE_INT32: {
      int32_t v = 0;
      if (sd_bus_message_read_basic(m, type, &v) < 0) return false;
      // Integers and bytes become number nodes as well, not integer nodes, so scripts meet one
      // numeric kind. A double holds every 32-bit integer exactly.
      out->values.push_back(NewNumberValue(v));
      return true;
    }
    case SD_BUS_TYPE_DOUBLE: {
      double v = 0;
      if (sd_bus_message_read_basic(m, type, &v) < 0) return false;
      out->values.push_back(NewNumberValue(v));
      return true;
    }
    case SD_BUS_TYPE_BYTE: {
      uint8_t v = 0;
      if (sd_bus_message_read_basic(m, type, &v) < 0) return false;
      out->values.push_back(NewNumberValue(v));
      return true;
    }
    case SD_BUS_TYPE_STRING: {
      const char* v = nullptr;
      if (sd_bus_message_read_basic(m, type, &v) < 0) return false;
      // The text read points into the message and the converted one is a temporary; the node keeps
      // its own copy.
      out->values.push_back(NewStringValue(FromBus(v).c_str()));
      return true;
    }
    default:
      return false;
  }
}

// Declared ahead because it and ReadValues call each other for nested values.
bool ReadVariantValues(sd_bus_message* m, ScriptValues* out);

// The values of the one complete type at the read position.
bool ReadValues(sd_bus_message* m, ScriptValues* out) {
  // Arrays are flattened into the one list and nested variants are unwrapped: an array of variants
  // holding 1, "a" and an array of 2 and 3 gives the four values 1, "a", 2, 3.
  char type = 0;
  const char* contents = nullptr;
  if (sd_bus_message_peek_type(m, &type, &contents) <= 0) return false;
  if (type == SD_BUS_TYPE_VARIANT) return ReadVariantValues(m, out);
  if (type != SD_BUS_TYPE_ARRAY) return ReadBasic(m, type, out);
  // The elements must be of a single-letter type from this set. An array directly inside an array
  // is refused, though one wrapped in a variant is accepted.
  if (!contents || std::strlen(contents) != 1 || !std::strchr("idysv", contents[0])) return false;
  if (sd_bus_message_enter_container(m, SD_BUS_TYPE_ARRAY, contents) < 0) return false;
  // An empty array adds nothing and still succeeds, so the action is then invoked with no
  // arguments.
  while (sd_bus_message_at_end(m, 0) == 0) {
    const bool ok = contents[0] == 'v' ? ReadVariantValues(m, out) : ReadBasic(m, contents[0], out);
    if (!ok) return false;
  }
  return sd_bus_message_exit_container(m) >= 0;
}

bool ReadVariantValues(sd_bus_message* m, ScriptValues* out) {
  char type = 0;
  const char* contents = nullptr;
  if (sd_bus_message_peek_type(m, &type, &contents) <= 0 || type != SD_BUS_TYPE_VARIANT) return false;
  if (sd_bus_message_enter_container(m, SD_BUS_TYPE_VARIANT, contents) < 0) return false;
  // Values read before a failure stay in the list, and the list's owner frees them.
  if (!ReadValues(m, out)) return false;
  return sd_bus_message_exit_container(m) >= 0;
}

// ---- the object methods, whichever class serves them ----

Wrapper* W(void* userdata) { return static_cast<Wrapper*>(userdata); }

// Has to stand first in a handler: it turns other users away before the message is read and
// declares the w and frame that the rest of the body uses.
#define ZYQ_COM_ENTRY(method)                \
  if (!CallerIsOurUser(m)) return Refuse(m); \
  Wrapper* w = W(userdata);                  \
  MethodFrame frame(m, w, method);           \
  (void)error

int GetFullNameCB(sd_bus_message* m, void* userdata, sd_bus_error* error) {
  ZYQ_COM_ENTRY("GetFullName");
  TYRNObject* object = CurrentObject(w);
  if (!object) return MissingObject(m, frame);
  char* full = object->GetFullName();
  const std::string text = ToBus(full ? full : "");
  // The full name is heap text that the caller frees, unlike the borrowed name in GetNameCB; the
  // converted copy must exist before this.
  std::free(full);
  return ReplyValue(m, frame, "s", text.c_str());
}

int GetNameCB(sd_bus_message* m, void* userdata, sd_bus_error* error) {
  ZYQ_COM_ENTRY("GetName");
  TYRNObject* object = CurrentObject(w);
  if (!object) return MissingObject(m, frame);
  const char* name = object->GetNameRef();
  const std::string text = ToBus(name ? name : "");
  return ReplyValue(m, frame, "s", text.c_str());
}

int VerifyCB(sd_bus_message* m, void* userdata, sd_bus_error* error) {
  ZYQ_COM_ENTRY("Verify");
  TYRNObject* object = CurrentObject(w);
  if (!object) return MissingObject(m, frame);
  char type = 0;
  const char* contents = nullptr;
  int valid = 0;
  // A negative errno returned from a handler is turned into an error reply by sd-bus, so nothing
  // needs to be sent here.
  if (sd_bus_message_peek_type(m, &type, &contents) <= 0) return -EINVAL;
  if (sd_bus_message_enter_container(m, SD_BUS_TYPE_VARIANT, contents) < 0) return -EINVAL;
  if (IsEmptyVariant(m)) {
    // No class name was given, so the question is only whether the object exists, and
    // CurrentObject has just answered that.
    valid = 1;
  } else if (contents && std::strcmp(contents, "s") == 0) {
    const char* className = nullptr;
    if (sd_bus_message_read_basic(m, SD_BUS_TYPE_STRING, &className) < 0) return -EINVAL;
    valid = object->Verify(FromBus(className).c_str()) ? 1 : 0;
  } else {
    // The reporting classes also record the error for GetLastErrorMessage; for a TYRNObject
    // wrapper the reply is all there is.
    if (frame.Reports()) {
      SetError(ERR_INVALID_ARGUMENT, 2, 1, "Invalid argument detected.");
      return frame.Finish();
    }
    return sd_bus_reply_method_errorf(m, SD_BUS_ERROR_INVALID_ARGS, "Invalid argument detected.");
  }
  return ReplyValue(m, frame, "i", valid);
}

int HasChildCB(sd_bus_message* m, void* userdata, sd_bus_error* error) {
  ZYQ_COM_ENTRY("HasChild");
  int32_t child = 0;
  if (sd_bus_message_read(m, "i", &child) < 0) return -EINVAL;
  TYRNObject* object = CurrentObject(w);
  if (!object) return MissingObject(m, frame);
  // An id that names no live object is answered with 0, as for any object that is not a child, and
  // is not an error.
  TYRNObject* named = ObjectOf(child);
  return ReplyValue(m, frame, "i", named && object->HasChild(named) ? 1 : 0);
}

int IsReferencedCB(sd_bus_message* m, void* userdata, sd_bus_error* error) {
  ZYQ_COM_ENTRY("IsReferenced");
  TYRNObject* object = CurrentObject(w);
  if (!object) return MissingObject(m, frame);
  return ReplyValue(m, frame, "i", object->IsReferenced() ? 1 : 0);
}

int GetParentCB(sd_bus_message* m, void* userdata, sd_bus_error* error) {
  ZYQ_COM_ENTRY("GetParent");
  TYRNObject* object = CurrentObject(w);
  if (!object) return MissingObject(m, frame);
  // An object without a parent gives 0, because HandleOf maps null to 0.
  return ReplyValue(m, frame, "i", HandleOf(object->GetParent()));
}

int GetChildCountCB(sd_bus_message* m, void* userdata, sd_bus_error* error) {
  ZYQ_COM_ENTRY("GetChildCount");
  TYRNObject* object = CurrentObject(w);
  if (!object) return MissingObject(m, frame);
  return ReplyValue(m, frame, "i", object->GetChildCount());
}

int GetChildCB(sd_bus_message* m, void* userdata, sd_bus_error* error) {
  ZYQ_COM_ENTRY("GetChild");
  int32_t index = 0;
  if (sd_bus_message_read(m, "i", &index) < 0) return -EINVAL;
  TYRNObject* object = CurrentObject(w);
  if (!object) return MissingObject(m, frame);
  // With three children the indexes 0 to 2 are good; anything else, negative ones included, gives
  // a null child and so the reply 0.
  TYRNObject* child = index >= 0 && index < object->GetChildCount() ? object->GetChild(index) : nullptr;
  return ReplyValue(m, frame, "i", HandleOf(child));
}

int GetNamedChildCB(sd_bus_message* m, void* userdata, sd_bus_error* error) {
  ZYQ_COM_ENTRY("GetNamedChild");
  const char* name = nullptr;
  if (sd_bus_message_read(m, "s", &name) < 0) return -EINVAL;
  TYRNObject* object = CurrentObject(w);
  if (!object) return MissingObject(m, frame);
  // A child that has not been handed out before receives its id at this moment.
  return ReplyValue(m, frame, "i", HandleOf(object->GetNamedChild(FromBus(name).c_str())));
}

int GetRootCB(sd_bus_message* m, void* userdata, sd_bus_error* error) {
  ZYQ_COM_ENTRY("GetRoot");
  TYRNObject* object = CurrentObject(w);
  if (!object) return MissingObject(m, frame);
  return ReplyValue(m, frame, "i", HandleOf(object->GetRoot()));
}

// ---- TYRNObject ----

int SetDerivedPtrCB(sd_bus_message* m, void* userdata, sd_bus_error* error) {
  ZYQ_COM_ENTRY("SetDerivedPtr");
  int32_t handle = 0;
  if (sd_bus_message_read(m, "i", &handle) < 0) return -EINVAL;
  // A handle that names nothing live clears the current object, so that later calls do not go on
  // working with the previous one.
  w->current = ObjectOf(handle) ? handle : 0;
  return sd_bus_reply_method_return(m, "");
}

// ---- TKVApp ----

int GetAppCB(sd_bus_message* m, void* userdata, sd_bus_error* error) {
  ZYQ_COM_ENTRY("GetApp");
  // Looked up again on each call, since the application object may have left the registry after
  // the wrapper was made.
  w->current = ObjectOf(w->app) ? w->app : 0;
  return ReplyValue(m, frame, "i", w->current);
}

int GetLastErrorNumberCB(sd_bus_message* m, void* userdata, sd_bus_error* error) {
  (void)error;
  (void)userdata;
  // There is no MethodFrame here or in GetLastErrorMessage: its constructor would clear the very
  // error being asked for.
  if (!CallerIsOurUser(m)) return Refuse(m);
  return sd_bus_reply_method_return(m, "i", static_cast<int32_t>(gError.number));
}

int GetLastErrorMessageCB(sd_bus_message* m, void* userdata, sd_bus_error* error) {
  (void)error;
  (void)userdata;
  if (!CallerIsOurUser(m)) return Refuse(m);
  std::string text = gError.message;
  // Only invalid arguments have a meaningful number; an error on argument 1 ends with the line
  // "Argument number: 1".
  if (gError.kind == ERR_INVALID_ARGUMENT) text += "\nArgument number: " + std::to_string(gError.argument);
  return sd_bus_reply_method_return(m, "s", ToBus(text).c_str());
}

// ---- TYRNAction ----

int GetActionCB(sd_bus_message* m, void* userdata, sd_bus_error* error) {
  ZYQ_COM_ENTRY("GetAction");
  const char* name = nullptr;
  if (sd_bus_message_read(m, "s", &name) < 0) return -EINVAL;
  w->actionName = FromBus(name);
  TYRNAction* action = FindAction(w->actionName.c_str());
  // When no action is found, the current object becomes 0 and so does the reply; a later Invoke
  // then answers that no action is current.
  w->current = HandleOf(action);
  return ReplyValue(m, frame, "i", w->current);
}

int GetHintTextRefCB(sd_bus_message* m, void* userdata, sd_bus_error* error) {
  ZYQ_COM_ENTRY("GetHintTextRef");
  TYRNObject* object = CurrentObject(w);
  // The class is verified before the cast, and an object of another class is treated like a
  // missing one.
  TYRNAction* action = object && object->Verify("TYRNAction") ? static_cast<TYRNAction*>(object) : nullptr;
  if (!action) return MissingObject(m, frame);
  const char* hint = action->GetHintTextRef();
  const std::string text = ToBus(hint ? hint : "");
  return ReplyValue(m, frame, "s", text.c_str());
}

// These two actions are run by ScriptActionHandler and not by their own Invoke. The comparison
// ignores case, and an action without a name does not match.
bool IsScriptAction(const TYRNAction* action) {
  const char* name = action->GetNameRef();
  return name && (!strcasecmp(name, "ExecuteVORN") || !strcasecmp(name, "ExecuteVORNScript"));
}

void RunPendingEvents() {
  if (XOMDispatcher* dispatcher = XOMGetDispatcher()) dispatcher->DispatchLoop(EvAllButLowest);
}

int InvokeCB(sd_bus_message* m, void* userdata, sd_bus_error* error) {
  ZYQ_COM_ENTRY("Invoke");
  // The target: none, or the id of a live object.
  TYRNObject* target = nullptr;
  char type = 0;
  const char* contents = nullptr;
  if (sd_bus_message_peek_type(m, &type, &contents) <= 0) return -EINVAL;
  if (sd_bus_message_enter_container(m, SD_BUS_TYPE_VARIANT, contents) < 0) return -EINVAL;
  // The target arrives as a variant: an integer must name a live object, the empty form leaves the
  // target null, and anything else is refused.
  if (contents && std::strcmp(contents, "i") == 0) {
    int32_t handle = 0;
    if (sd_bus_message_read_basic(m, SD_BUS_TYPE_INT32, &handle) < 0) return -EINVAL;
    target = ObjectOf(handle);
    if (!target)
      return sd_bus_reply_method_errorf(m, SD_BUS_ERROR_INVALID_ARGS, "Object id %d names no live object.",
                                        static_cast<int>(handle));
  } else if (!IsEmptyVariant(m)) {
    return sd_bus_reply_method_errorf(m, SD_BUS_ERROR_FAILED, "The target must be an object id (i).");
  }
  // The first argument has to be left before ReadVariantValues can find the second one.
  sd_bus_message_exit_container(m);

  TYRNObject* object = CurrentObject(w);
  TYRNAction* action = object && object->Verify("TYRNAction") ? static_cast<TYRNAction*>(object) : nullptr;
  // Answered with error names of their own and not through the frame, so that a client can tell a
  // missing action from one that is not available for the target.
  if (!action) return sd_bus_reply_method_errorf(m, kErrorNoAction, "No action is current.");
  if (!action->IsSensitiveFor(target))
    return sd_bus_reply_method_errorf(m, kErrorNotSensitive, "The action \"%s\" is not available for the target.",
                                      ToBus(action->GetNameRef() ? action->GetNameRef() : "").c_str());

  ScriptValues values;
  if (!ReadVariantValues(m, &values))
    return sd_bus_reply_method_errorf(m, SD_BUS_ERROR_FAILED, "The argument holds a type no script value stands for.");

  ClearError();
  // Work that is already queued is dispatched first, so that the action does not run ahead of it.
  RunPendingEvents();
  RunPendingEvents();
  {
    // Runtime errors of the action are the client's, not a window's.
    const int formerGUI = GetIMPReportErrorGUI();
    // Both settings are remembered because they are global to the program and must not stay off
    // after this call.
    const int formerStdOut = GetIMPReportErrorStdOut();
    SetIMPReportErrorGUI(0);
    SetIMPReportErrorStdOut(0);
    const int argc = static_cast<int>(values.values.size());
    VORNNode** argv = values.values.data();
    // Starts as null, so there is nothing to free when the action gives no result.
    VORNNode* result = nullptr;
    IMPTrapCallHere([&] {
      if (IsScriptAction(action))
        result = ScriptActionHandler(action, target, argc, argv);
      else
        result = action->Invoke(target, argc, argv);
    });
    frame.TakeRuntimeError();
    // Invoke has no output value on the bus, so whatever the action answers is released here.
    if (result) FreeValueNode(result);
    // Reporting is back to normal before the events the action left behind are dispatched, so
    // errors in those are shown in the usual way.
    SetIMPReportErrorGUI(formerGUI);
    SetIMPReportErrorStdOut(formerStdOut);
  }
  RunPendingEvents();
  // The error may come from the runtime or from ScriptActionHandler, which records it directly in
  // the error state; either one becomes the reply.
  const int failed = frame.Finish();
  return failed >= 0 ? failed : sd_bus_reply_method_return(m, "");
}

// ---- the class factory ----

int CreateInstanceCB(sd_bus_message* m, void*, sd_bus_error*) {
  if (!CallerIsOurUser(m)) return Refuse(m);
  const char* progid = nullptr;
  if (sd_bus_message_read(m, "s", &progid) < 0) return -EINVAL;
  struct Class {
    const char* progid;
    WrapperKind kind;
  };
  static const Class kClasses[] = {
      {"ZYQCentrix.TYRNObject", WRAP_OBJECT}, {"ZYQCentrix.TYRNAction", WRAP_ACTION}, {"ZYQCentrix.TKVApp", WRAP_APP}};
  const Class* found = nullptr;
  for (const Class& c : kClasses) {
    // Each class is known by its plain name and by the same name with ".1" added, so
    // "ZYQCentrix.TKVApp.1" finds the TKVApp class.
    const std::string versioned = std::string(c.progid) + ".1";
    if (!std::strcmp(progid, c.progid) || versioned == progid) found = &c;
  }
  if (!found) return sd_bus_reply_method_errorf(m, SD_BUS_ERROR_INVALID_ARGS, "No class \"%s\".", progid);
  auto wrapper = std::make_unique<Wrapper>();
  wrapper->kind = found->kind;
  // Numbers are not given out twice, so the path of a released wrapper does not come to mean a
  // later one.
  wrapper->path = std::string(kObjectPrefix) + "/" + std::to_string(gNextWrapper++);
  const char* sender = sd_bus_message_get_sender(m);
  wrapper->owner = sender ? sender : "";
  if (found->kind == WRAP_APP) {
    wrapper->app = HandleOf(GetTKVApp());
    // The client of a new application wrapper starts without an error left over from earlier
    // calls.
    ClearError();
  }
  // Copied before the wrapper is moved into the table, because the path is needed both as the key
  // and for the reply.
  const std::string path = wrapper->path;
  gWrappers[path] = std::move(wrapper);
  // A new wrapper ends a quiet period that may be running.
  gQuietSince = -1;
  return sd_bus_reply_method_return(m, "o", path.c_str());
}

int ReleaseCB(sd_bus_message* m, void*, sd_bus_error*) {
  if (!CallerIsOurUser(m)) return Refuse(m);
  const char* path = nullptr;
  if (sd_bus_message_read(m, "o", &path) < 0) return -EINVAL;
  DropWrapper(path);
  return sd_bus_reply_method_return(m, "");
}

// A client that leaves the bus lets go of its wrappers.
int OwnerChangedCB(sd_bus_message* m, void*, sd_bus_error*) {
  const char* name = nullptr;
  const char* former = nullptr;
  const char* next = nullptr;
  // The signal carries a name, its former owner and its new one. Only a unique name, which begins
  // with a colon, that has no new owner means a client has left; other changes are ignored.
  if (sd_bus_message_read(m, "sss", &name, &former, &next) < 0 || !name || name[0] != ':' || (next && *next)) return 0;
  // The paths are gathered first because DropWrapper erases from the map this loop walks.
  std::vector<std::string> gone;
  for (const auto& [path, wrapper] : gWrappers)
    if (wrapper->owner == name) gone.push_back(path);
  for (const std::string& path : gone) DropWrapper(path);
  return 0;
}

// The unprivileged flag turns off the access check of sd-bus itself; in its place the handlers
// test the caller with CallerIsOurUser.
const sd_bus_vtable kFactoryVtable[] = {
    SD_BUS_VTABLE_START(0), SD_BUS_METHOD("CreateInstance", "s", "o", CreateInstanceCB, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("Release", "o", "", ReleaseCB, SD_BUS_VTABLE_UNPRIVILEGED), SD_BUS_VTABLE_END};

// Shared by the three class tables, so the same callbacks serve the inherited methods everywhere.
// The signature strings must agree with what each callback reads and replies.
#define ZYQ_COM_OBJECT_METHODS                                                               \
  SD_BUS_METHOD("GetFullName", "", "s", GetFullNameCB, SD_BUS_VTABLE_UNPRIVILEGED),          \
      SD_BUS_METHOD("Verify", "v", "i", VerifyCB, SD_BUS_VTABLE_UNPRIVILEGED),               \
      SD_BUS_METHOD("HasChild", "i", "i", HasChildCB, SD_BUS_VTABLE_UNPRIVILEGED),           \
      SD_BUS_METHOD("IsReferenced", "", "i", IsReferencedCB, SD_BUS_VTABLE_UNPRIVILEGED),    \
      SD_BUS_METHOD("GetName", "", "s", GetNameCB, SD_BUS_VTABLE_UNPRIVILEGED),              \
      SD_BUS_METHOD("GetParent", "", "i", GetParentCB, SD_BUS_VTABLE_UNPRIVILEGED),          \
      SD_BUS_METHOD("GetChildCount", "", "i", GetChildCountCB, SD_BUS_VTABLE_UNPRIVILEGED),  \
      SD_BUS_METHOD("GetChild", "i", "i", GetChildCB, SD_BUS_VTABLE_UNPRIVILEGED),           \
      SD_BUS_METHOD("GetNamedChild", "s", "i", GetNamedChildCB, SD_BUS_VTABLE_UNPRIVILEGED), \
      SD_BUS_METHOD("GetRoot", "", "i", GetRootCB, SD_BUS_VTABLE_UNPRIVILEGED)

const sd_bus_vtable kObjectVtable[] = {
    SD_BUS_VTABLE_START(0), SD_BUS_METHOD("SetDerivedPtr", "i", "", SetDerivedPtrCB, SD_BUS_VTABLE_UNPRIVILEGED),
    ZYQ_COM_OBJECT_METHODS, SD_BUS_VTABLE_END};

// Invoke takes two variants, first the target and then the arguments, and InvokeCB reads them in
// that order.
const sd_bus_vtable kActionVtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("GetAction", "s", "i", GetActionCB, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("Invoke", "vv", "", InvokeCB, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("GetHintTextRef", "", "s", GetHintTextRefCB, SD_BUS_VTABLE_UNPRIVILEGED),
    ZYQ_COM_OBJECT_METHODS,
    SD_BUS_VTABLE_END};

const sd_bus_vtable kAppVtable[] = {
    SD_BUS_VTABLE_START(0),
    ZYQ_COM_OBJECT_METHODS,
    SD_BUS_METHOD("GetApp", "", "i", GetAppCB, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("GetLastErrorNumber", "", "i", GetLastErrorNumberCB, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("GetLastErrorMessage", "", "s", GetLastErrorMessageCB, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_VTABLE_END};

// Finds the wrapper of a path when it is of the interface's class.
template <WrapperKind kind>
int FindWrapper(sd_bus*, const char* path, const char*, void*, void** found, sd_bus_error*) {
  // Zero tells sd-bus that there is no such object, so the path of an action wrapper, for example,
  // does not answer to the application interface.
  auto it = gWrappers.find(path);
  if (it == gWrappers.end() || it->second->kind != kind) return 0;
  *found = it->second.get();
  return 1;
}

int EnumerateWrappers(sd_bus*, const char*, void*, char*** nodes, sd_bus_error*) {
  // The extra zeroed slot ends the list. Ownership of the array and of its strings passes to
  // sd-bus, which is why each path is duplicated on the heap.
  char** list = static_cast<char**>(std::calloc(gWrappers.size() + 1, sizeof(char*)));
  if (!list) return -ENOMEM;
  size_t i = 0;
  for (const auto& entry : gWrappers) list[i++] = strdup(entry.first.c_str());
  *nodes = list;
  return 1;
}

// ---- registration ----

bool IsSwitch(const char* arg, const char* name) {
  // Takes "-RegServer" and "/regserver" alike. A null argument is simply no switch, which
  // StartComServer relies on when the program has no arguments.
  return arg && (arg[0] == '-' || arg[0] == '/') && !strcasecmp(arg + 1, name);
}

std::filesystem::path ServiceFile() {
  const char* data = std::getenv("XDG_DATA_HOME");
  std::filesystem::path base;
  // Only an absolute data directory is used. If it is unset or relative, the path falls back to
  // .local/share below the home directory.
  if (data && *data == '/') {
    base = data;
  } else {
    const char* home = std::getenv("HOME");
    base = std::filesystem::path(home ? home : "") / ".local" / "share";
  }
  return base / "dbus-1" / "services" / (std::string(ZYQ_AUTOMATION_BUS_NAME) + ".service");
}

// The service file's Exec line takes its words the way a shell would: a
// path with blanks or quotes is quoted.
std::string ExecWord(const std::string& path) {
  if (path.find_first_of(" \t'\"\\") == std::string::npos) return path;
  std::string quoted = "'";
  // Inside single quotes a quote cannot be escaped, so it closes the quoted part, adds an escaped
  // quote and opens a new part: a'b becomes 'a'\''b'.
  for (char c : path) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// A zero status ends the program silently; the failure text is printed only for a nonzero one.
[[noreturn]] void EndRegistration(int status, const std::string& failure) {
  if (status) std::fprintf(stderr, "brisel: %s\n", failure.c_str());
  std::fflush(stderr);
  std::exit(status);
}

[[noreturn]] void RegisterServer() {
  char program[4096];
  if (NWGetModuleFileName(NWGetModuleHandle(), program, sizeof program) <= 0)
    EndRegistration(1, "cannot register the automation server: the program's own path is unknown");
  const std::filesystem::path file = ServiceFile();
  std::error_code ec;
  // A failure here is not reported by itself; it shows up when the file cannot be opened.
  std::filesystem::create_directories(file.parent_path(), ec);
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (out) {
    out << "[D-BUS Service]\nName=" ZYQ_AUTOMATION_BUS_NAME "\nExec=" << ExecWord(program) << "\n";
    // Closed before the stream is tested below, so that a write that fails only while flushing is
    // noticed too.
    out.close();
  }
  if (!out) EndRegistration(1, "cannot register the automation server: cannot write " + file.string());
  EndRegistration(0, "");
}

[[noreturn]] void UnregisterServer() {
  const std::filesystem::path file = ServiceFile();
  std::error_code ec;
  // A file that is not there is no error, so unregistering twice succeeds.
  std::filesystem::remove(file, ec);
  if (ec) EndRegistration(1, "cannot unregister the automation server: cannot remove " + file.string());
  EndRegistration(0, "");
}

// Only a session bus reached through a Unix socket is served: the server
// runs scripts for its callers.
bool AddressIsLocal(const char* address) {
  // With no address set, sd-bus uses the socket in the user's runtime directory, which is a Unix
  // socket.
  if (!address) return true;
  std::string rest = address;
  if (rest.empty()) return false;
  size_t at = 0;
  // The address may be a list separated by semicolons, and each nonempty entry has to begin with
  // "unix:". For "unix:path=/a;tcp:host=b" the first entry passes, the second starts at 13 and
  // makes the answer false.
  while (at <= rest.size()) {
    size_t end = rest.find(';', at);
    if (end == std::string::npos) end = rest.size();
    if (end > at && rest.compare(at, 5, "unix:") != 0) return false;
    at = end + 1;
  }
  return true;
}

// Without a session bus (a machine without a desktop session) the program
// simply runs without the server: only a trace says so.
void TraceNoServer(const char* why) { Debug("brisel: no automation server: %s\n", why); }

}  // namespace

void StartComServer(int argc, char** argv) {
  // Only the last argument is looked at, and the program's own name is not taken for one.
  const char* last = argc > 1 ? argv[argc - 1] : nullptr;
  // Neither of these two calls returns; they end the program before any connection is made.
  if (IsSwitch(last, "UnregServer")) UnregisterServer();
  if (IsSwitch(last, "RegServer")) RegisterServer();
  if (gBus) return;
  if (!AddressIsLocal(std::getenv("DBUS_SESSION_BUS_ADDRESS"))) {
    // A refusal for safety is the user's to know.
    std::fprintf(stderr, "brisel: no automation server: the session bus is not reached through a Unix socket\n");
    return;
  }
  // Null from the start, so that the shared failure path can release it even when opening failed.
  sd_bus* bus = nullptr;
  int r = sd_bus_open_user(&bus);
  // Each step runs only if those before it succeeded, so r keeps the first failure for the trace.
  if (r >= 0) r = sd_bus_add_object_vtable(bus, nullptr, kRootPath, kFactoryInterface, kFactoryVtable, nullptr);
  if (r >= 0)
    r = sd_bus_add_fallback_vtable(bus, nullptr, kObjectPrefix, kObjectInterface, kObjectVtable,
                                   FindWrapper<WRAP_OBJECT>, nullptr);
  if (r >= 0)
    r = sd_bus_add_fallback_vtable(bus, nullptr, kObjectPrefix, kActionInterface, kActionVtable,
                                   FindWrapper<WRAP_ACTION>, nullptr);
  if (r >= 0)
    r = sd_bus_add_fallback_vtable(bus, nullptr, kObjectPrefix, kAppInterface, kAppVtable, FindWrapper<WRAP_APP>,
                                   nullptr);
  if (r >= 0) r = sd_bus_add_node_enumerator(bus, nullptr, kObjectPrefix, EnumerateWrappers, nullptr);
  if (r >= 0)
    r = sd_bus_match_signal(bus, nullptr, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                            "NameOwnerChanged", OwnerChangedCB, nullptr);
  // Asked for last among the bus calls that set things up, so that a client arriving under this
  // name finds the objects ready. If the name is already taken the call fails, and this program
  // runs without the server.
  if (r >= 0) r = sd_bus_request_name(bus, ZYQ_AUTOMATION_BUS_NAME, 0);
  // From here r is the descriptor and no longer a status.
  if (r >= 0) r = sd_bus_get_fd(bus);
  if (r < 0) {
    TraceNoServer(std::strerror(-r));
    sd_bus_flush_close_unref(bus);
    return;
  }
  // Set only after everything has succeeded, so a nonnull gBus means that the server is fully in
  // place.
  gBus = bus;
  gBusFd = r;
  gFormerGoneHook = TYRNRegistry::SetObjectGoneHook(ForgetObject);
  // Calls wake the main loop's idle wait as the X connection's events do.
  IMPWatchDescriptor(gBusFd);
}

int ComServerPump() {
  if (!gBus || gPumping) return 0;
  gPumping = 1;
  int handled = 0;
  int r = 0;
  // At most 64 steps for each call, so that a busy client cannot keep the main loop from its other
  // work; the rest waits for the next pump.
  for (int i = 0; i < 64; i++) {
    r = sd_bus_process(gBus, nullptr);
    // Zero means that nothing was left to do; a negative result is handled below as a lost
    // connection.
    if (r <= 0) break;
    handled = 1;
  }
  if (r < 0) {
    // The bus is gone: its descriptor would end every idle wait at once.
    Debug("brisel: the session bus went away (%s); the program goes on without automation\n", std::strerror(-r));
    IMPUnwatchDescriptor(gBusFd);
    sd_bus_flush_close_unref(gBus);
    gBus = nullptr;
    gBusFd = -1;
    // No client can reach the wrappers any longer. The handle table is left as it is.
    gWrappers.clear();
    gPumping = 0;
    return handled;
  }
  IMPInputTaken(gBusFd);
  // Times are in microseconds: if the last wrapper went at 2000000, the trace comes with the first
  // pump at 7000000 or later. Resetting gQuietSince makes it appear once for each quiet period.
  if (gWrappers.empty() && gQuietSince >= 0 && gClock() - gQuietSince >= kQuietMicroseconds) {
    gQuietSince = -1;
    Debug("brisel: the automation clients have all gone; the program goes on\n");
  }
  gPumping = 0;
  return handled;
}

int ComServerLockCount() { return static_cast<int>(gWrappers.size()); }

ComServerClock ComServerSetClock(ComServerClock clock) {
  ComServerClock former = gClock;
  // A null clock brings back the real one.
  gClock = clock ? clock : ProcessClock;
  return former;
}

// ---- the script handler ----

namespace {

// Made by the first script and used again by later ones. It is replaced only after a script file
// could not be read.
VORNSession* gScriptSession = nullptr;

bool ReadWholeFile(const char* path, std::string* text) {
  std::ifstream in(path, std::ios::binary);
  // Only a file that cannot be opened is a failure; an empty one gives an empty text.
  if (!in) return false;
  text->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

}  // namespace

VORNNode* ScriptActionHandler(TYRNAction* action, TYRNObject*, int argc, VORNNode** argv) {
  // The first argument is the script text or, for "ExecuteVORNScript", the path of a script file.
  // Every path returns null: the outcome is left in the error state for InvokeCB to report.
  if (argc < 1 || !argv || !argv[0]) return nullptr;
  ClearError();
  VORNInitInterpreter();
  const VORNRunnerHooks* vorn = VORNGetRunnerHooks();
  // These five hooks are indispensable, and without one of them the script is not run. The others
  // are optional and tested where they are used.
  if (!vorn || !vorn->createSession || !vorn->selectSession || !vorn->setSourceText || !vorn->parseProcedure ||
      !vorn->runProtected)
    return nullptr;
  const bool isFile = action && action->GetNameRef() && !strcasecmp(action->GetNameRef(), "ExecuteVORNScript");
  const std::string first = IsStringValue(argv[0]) && argv[0]->value.text ? argv[0]->value.text : "";
  if (!gScriptSession) gScriptSession = vorn->createSession("ProcessScript");
  // Remembered because selecting a session is global; the caller may itself be running in another
  // one.
  VORNSession* former = vorn->currentSession ? vorn->currentSession() : nullptr;
  vorn->selectSession(gScriptSession);
  if (vorn->pushContext) vorn->pushContext(71);
  // Undoes the two steps above in reverse order, so each way out after them has to call it. When
  // the former session is the script session itself there is nothing to select back.
  auto leave = [&] {
    if (vorn->popContext) vorn->popContext();
    if (former && former != gScriptSession) vorn->selectSession(former);
  };
  std::string source = first;
  if (isFile && !ReadWholeFile(first.c_str(), &source)) {
    // Argument 2 is the second one of Invoke, which carries the script's arguments.
    SetError(ERR_INVALID_ARGUMENT, 9, 2, std::string(action->GetNameRef()) + " - File not found:\n" + first);
    // Comes before the session is destroyed, so that the former session, if there was one, is
    // selected again by then.
    leave();
    // A fresh session next time.
    if (vorn->destroySession) vorn->destroySession(gScriptSession);
    gScriptSession = nullptr;
    return nullptr;
  }
  // Clears old runtime errors, so that an error number found after the run comes from this script.
  IMPSetErrno(0);
  vorn->setSourceText(source.c_str());
  VORNNode* procedure = vorn->parseProcedure(isFile ? "ProcessFile" : "ProcessScript");
  // A script that cannot be parsed counts as failed without being run. A nonzero session status
  // below also counts, even if the run itself reported success.
  int failed = procedure ? vorn->runProtected(procedure) : 1;
  if (vorn->getStatus && vorn->getStatus(gScriptSession)) failed = 1;
  if (failed) {
    const char* last = vorn->lastErrorText ? vorn->lastErrorText(gScriptSession) : nullptr;
    const char* runtime = IMPErrno() ? IMPErrString() : nullptr;
    // The runtime's own message is preferred, then the interpreter's last error; if neither exists
    // the text stays empty.
    const std::string text = runtime ? runtime : last ? last : "";
    SetError(ERR_SCRIPT, 999, 2,
             isFile ? "Error in VORN script file: " + first + "\n" + text : "Error in VORN script: " + text);
    // The error is now kept in gError. Left pending, it would be taken by InvokeCB's frame and
    // overwrite the script error with a plain runtime error.
    IMPSetErrno(0);
    // The session is used again, and a status left standing would make the next script look
    // failed.
    if (vorn->setStatus) vorn->setStatus(gScriptSession, 0);
  }
  // The procedure is parsed anew for each call, so its entry is removed after the run, while the
  // script session is still selected.
  if (procedure && vorn->destroySymbolEntry) vorn->destroySymbolEntry(procedure);
  leave();
  return nullptr;
}
