// The error reports (texts of numbered errors from the parameter file, the warning and note handler stacks), the
// armed traps as a ring per level unwound by an exception only their own level catches, and the end of a task.
#include "base/low/imperror.h"

#include <strings.h>
#include <unistd.h>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <string>
#include <vector>

#include "base/low/debug.h"
#include "base/low/environment.h"
#include "base/low/heap.h"
#include "base/low/impexit.h"
#include "base/low/impinfo.h"
#include "base/low/link.h"
#include "base/low/nls.h"
#include "base/low/prmfile.h"

// Builds the text of a report, shows it, then returns, unwinds to a trap or ends the task.
// IMPError and its typed variants compose the message, add the numbered line and pass it to
// IMPReportError. Errors then go through IMPViolation, which throws when a ring is armed; with
// none armed, the text goes to a handler or stdout and impexrc ends the process. Each IMP_Protect
// needs its IMPUnprotect, because the level count decides when a ring is released. All of this
// state is held in plain globals without locking.
int imp_errno = 0;
// The program's error handler tells warnings from errors by it, through
// IMPErrType.
int imp_errtype = IMP_ARMED;
char* imp_errstring = nullptr;
int IMPHandlingError = 0;
FILE* Report = nullptr;

namespace {

// Counts the terminating null, so a report's text holds at most 65399 bytes.
const size_t kMessageSize = 65400;

IMPReportHandler gWarningHandler = nullptr;
IMPReportHandler gInfoHandler = nullptr;
Link* gWarningStack = nullptr;
Link* gInfoStack = nullptr;
// Tested differently by kind: the info handler runs for any nonzero value, the warning handler for
// exactly 1. With 2, notes are shown while warnings and errors stay silent.
int gReportGUI = 1;
int gReportStdOut = 1;

struct ProtectRing {
  ProtectRing* next;
  // The level at which the ring was armed; IMPUnprotect releases the ring when gRingCount is back
  // at this value.
  int count;
  int handlingError;
};

// Counts every open level, including those that armed no ring because the fatal flag was set.
int gRingCount = 0;
ProtectRing* gArmed = nullptr;
ProtectRing* gFree = nullptr;
int gRingsRegistered = 0;
int gTrackProt = 0;

// The unwinding of a trapped error; only IMPRunProtected catches it. It
// carries the error because destructors that run on the way out may arm
// traps of their own, which reset the error state.
struct TrapUnwind {
  // Serves as an identity to compare, not to read: the ring is already back on the free list when
  // this is thrown.
  ProtectRing* ring;
  int number;
  int kind;
  std::string text;
};

void SetErrString(const char* text) {
  // Null keeps the former text rather than clearing it.
  if (!text) return;
  char* copy = _HString(text);  // copied before the old text goes: it may be the same
  std::free(imp_errstring);
  imp_errstring = copy;
}

void ReleaseAllRings() {
  while (gArmed) IMPUnprotect();
  // Must follow the loop above, which moves the armed rings onto this list.
  while (gFree) {
    ProtectRing* next = gFree->next;
    delete gFree;
    gFree = next;
  }
  std::free(imp_errstring);
  imp_errstring = nullptr;
}

// Appends the numbered text of the parameter file (or the note that it is
// missing) to the message.
void AppendNumberedText(std::string& msg, int number, bool catalogueNote) {
  const char* text = IMPFetchErrorMessage(number);
  char line[256];
  if (text) {
    std::snprintf(line, sizeof line, "E%03d ... %s\n", number, text);
    msg += line;
  } else if ((IMPInfo.startupFlags & IMP_FLAG_NEEDPRM) && IMPInfo.prmOpen) {
    const char* fmt = catalogueNote ? NLSLookup("@IMPError-NotInFile:E%03d ... Error message not in Parameter File.\n")
                                    : "E%03d ... Error message not in Parameter File.\n";
    std::snprintf(line, sizeof line, fmt, number);
    msg += line;
  }
}

// Warnings and notes come back here and get the remaining nesting depth, 0 at the outermost
// report. A trapped error skips the decrement, and IMPUnprotect restores the counter from the ring
// instead.
int FinishReport(int number, int kind, std::string& msg) {
  if (msg.size() >= kMessageSize) msg.resize(kMessageSize - 1);
  IMPReportError(number, kind, msg.c_str(), 1);
  IMPHandlingError--;
  return IMPHandlingError;
}

int ParameterError(int number, int kind, const char* name, const char* value, int index) {
  IMPHandlingError++;
  std::string msg;
  if (name) {
    char line[256];
    int n = std::snprintf(line, sizeof line, "%s[%-8.8s]:%8.8s", kind == IMP_WARNING ? "Warning" : "ERROR  ",
                          IMPInfo.taskName, name);
    if (index >= 0) n += std::snprintf(line + n, sizeof line - n, "(%d)", index);
    if (value && *value && n < 156) {
      // Keeps the line within 156 characters, the 3 being for " = ". The fixed head takes 26, so
      // without an index a value gets 127 characters; with "(3)" n is 29 and 124 remain.
      int room = 156 - n - 3;
      if (room > 0) std::snprintf(line + n, sizeof line - n, " = %.*s", room, value);
    }
    msg = line;
    msg += "\n";
  }
  AppendNumberedText(msg, number, false);
  return FinishReport(number, kind, msg);
}

// A null current handler is not saved. Installing A and then B leaves A on the stack: the first
// pop brings A back, the second finds the stack empty and sets no handler.
void PushHandler(IMPReportHandler& current, Link*& stack, IMPReportHandler handler, Link*& top) {
  if (current) stack = InsertLink(stack, CreateLink(reinterpret_cast<void*>(current)));
  current = handler;
  top = stack;
}

Link* PopHandler(IMPReportHandler& current, Link*& stack) {
  if (!stack) {
    current = nullptr;
    return nullptr;
  }
  current = reinterpret_cast<IMPReportHandler>(stack->data);
  stack = DeleteLink(stack, stack);
  return stack;
}

}  // namespace

int IMPError(int number, int kind, const char* format, ...) {
  IMPHandlingError++;
  std::string msg = NLSLookup(kind == IMP_WARNING ? "@IMPError-Warning:Warning: " : "@IMPError-Error:ERROR:   ");
  std::vector<char> body(kMessageSize);
  va_list ap;
  va_start(ap, format);
  std::vsnprintf(body.data(), body.size(), format ? format : "", ap);
  va_end(ap);
  msg += body.data();
  // Leaves room for the newline added next, so the message still fits the limit.
  if (msg.size() >= kMessageSize) msg.resize(kMessageSize - 2);
  if (msg.empty() || msg.back() != '\n') msg += '\n';
  // -1 marks a report that has no numbered text.
  if (number != -1) AppendNumberedText(msg, number, true);
  return FinishReport(number, kind, msg);
}

int IMPErrReal(int number, int kind, const char* name, double value, int index) {
  char text[64];
  std::snprintf(text, sizeof text, "%12.4e", value);
  return ParameterError(number, kind, name, text, index);
}

int IMPErrInt(int number, int kind, const char* name, int value, int index) {
  char text[32];
  std::snprintf(text, sizeof text, "%d", value);
  return ParameterError(number, kind, name, text, index);
}

int IMPErrLong(int number, int kind, const char* name, long value, int index) {
  char text[32];
  std::snprintf(text, sizeof text, "%ld", value);
  return ParameterError(number, kind, name, text, index);
}

int IMPErrChar(int number, int kind, const char* name, const char* value) {
  return ParameterError(number, kind, name, value, -1);
}

int IMPErrMsg(int number, int kind) { return ParameterError(number, kind, nullptr, nullptr, -1); }

const char* IMPFetchErrorMessage(int number) {
  // Shared by all calls, so a returned text lasts until the next lookup overwrites it.
  static char text[65];
  char key[16];
  // Pads to three digits: 7 becomes "E007".
  std::snprintf(key, sizeof key, "E%03d", number);
  if (IMPInfo.prmOpen) return IMPGetChar(key, text, 64) == 0 ? text : nullptr;

  // Without a task parameter file the master one may still hold the text.
  std::string former = IMPGetPRMFilename();
  IMPSetPRMFilename(IMPMunge("$ZYQHOME/pro/PRM.PRM"));
  const char* found = nullptr;
  if (IMPOpen(1) == 0) {
    if (IMPGetChar(key, text, 64) == 0) found = text;
    IMPOpen(0);
  }
  // The master file was opened just for this lookup; the name and the closed state found on entry
  // are put back.
  IMPSetPRMFilename(former.c_str());
  IMPInfo.prmOpen = 0;
  return found;
}

int IMPReportError(int number, int kind, const char* text, int trap) {
  if (!text) text = "";
  {
    std::string trace = text;
    if (!trace.empty() && trace.back() == '\n') trace.pop_back();
    Debug("IMPReportError(%s) - trappable, not necessarily a problem\n", trace.c_str());
  }
  // Does not return when a ring is armed, except for error 364. A trapped error is therefore never
  // shown by the handlers below.
  if (trap == 1 && kind != IMP_WARNING && kind != IMP_INFO) IMPViolation(number, kind, text);

  imp_errno = number;
  imp_errtype = kind;
  // The caller may pass imp_errstring itself; replacing it here would free the text that is still
  // to be shown.
  if (text != imp_errstring) SetErrString(text);

  // A note without an info handler falls through to the warning handler, then to stdout. With an
  // info handler but the GUI switch at 0 it is dropped.
  if (kind == IMP_INFO && gInfoHandler) {
    if (gReportGUI != 0) gInfoHandler(text);
  } else if (gWarningHandler) {
    if (gReportGUI == 1) gWarningHandler(text);
  } else if (gReportStdOut == 1) {
    std::printf("%s", text);
    std::fflush(stdout);
  }

  // Number and kind can be queried by a handler while it runs; afterwards just the text remains.
  imp_errno = 0;
  imp_errtype = 0;
  // Notes and warnings return to the caller; a note must never end the task.
  if (trap == 0 || kind == IMP_WARNING || kind == IMP_INFO) return 0;
  if (kind == IMP_FATAL) {
    std::printf("Fatal Error:  IMP forced exit of task.\n");
    std::fflush(stdout);
  }
  impexrc(number, kind, 0);
}

Link* InstallIMPWarningHandler(IMPReportHandler handler) {
  Link* top;
  PushHandler(gWarningHandler, gWarningStack, handler, top);
  return top;
}

Link* InstallIMPInfoHandler(IMPReportHandler handler) {
  Link* top;
  PushHandler(gInfoHandler, gInfoStack, handler, top);
  return top;
}

Link* PopIMPWarningHandler() { return PopHandler(gWarningHandler, gWarningStack); }
Link* PopIMPInfoHandler() { return PopHandler(gInfoHandler, gInfoStack); }

int GetIMPReportErrorGUI() { return gReportGUI; }
int SetIMPReportErrorGUI(int on) { return gReportGUI = on; }
int GetIMPReportErrorStdOut() { return gReportStdOut; }
int SetIMPReportErrorStdOut(int on) { return gReportStdOut = on; }

int IMPErrno() { return imp_errno; }
int IMPSetErrno(int number) { return imp_errno = number; }
const char* IMPErrString() { return imp_errstring; }

// Copies the error at once, because arming the trap for the next step resets the number and kind.
// Any kind but fatal is kept as an error, so that Raise cannot return as a warning would.
void IMPFirstFailure::Keep() {
  failed_ = true;
  number_ = imp_errno;
  kind_ = imp_errtype == IMP_FATAL ? IMP_FATAL : IMP_ERROR;
  text_ = imp_errstring ? imp_errstring : "";
}

void IMPFirstFailure::Raise() const {
  if (failed_) IMPReportError(number_, kind_, text_.c_str(), 1);
}
int IMPErrType() { return imp_errtype; }

void impexrc(int number, int kind, int code) {
  if (IMPInfo.prmOpen && IMPOpen(-1) == 0) {
    float values[2] = {static_cast<float>(number), static_cast<float>(kind)};
    IMPPutReal("SYSERROR;", values, 2);
    IMPOpen(0);
  }
  if (Report && Report != stdout) {
    std::fclose(Report);
    Report = nullptr;
  }
  // An untrapped error must not look like success to whoever started us.
  int status = 1;
  if (code != 0 && code != 1) {
    std::printf(" Fatal Error: IMP forced exit of task.\n");
  }
  // Comes back if an installed exit hook returns; the _exit below then keeps the promise that this
  // function never does.
  IMPExit(status);
  std::fflush(nullptr);
  _exit(status);
}

int IMP_Protect() {
  if (!gRingsRegistered) {
    gRingsRegistered = 1;
    IMPAtExit(ReleaseAllRings);
    gTrackProt = IMPGetEnv("TRACK_PROT") != nullptr;
  }
  gRingCount++;
  if (gTrackProt) Debug("<IMPProtect() - up to %d>\n", gRingCount);
  imp_errno = 0;
  imp_errtype = IMP_ARMED;
  // The level is counted already, so the caller still has to call IMPUnprotect after a 0.
  if (IMPInfo.fatal) return 0;
  ProtectRing* ring = gFree;
  if (ring)
    gFree = ring->next;
  else
    ring = new ProtectRing{};
  ring->next = gArmed;
  gArmed = ring;
  ring->count = gRingCount;
  // Saved because an unwinding report never reaches its own decrement.
  ring->handlingError = IMPHandlingError;
  IMPInfo.fatal = 1;
  return 1;
}

void IMPUnprotect() {
  // With a ring armed at level 1 and a counted level 2, the first call just lowers the count to 1
  // and the second releases the ring.
  if (gArmed && gArmed->count == gRingCount) {
    ProtectRing* ring = gArmed;
    IMPHandlingError = ring->handlingError;
    gArmed = ring->next;
    ring->next = gFree;
    gFree = ring;
    // A ring is armed only while the flag is clear, so 0 is its former value.
    IMPInfo.fatal = 0;
  }
  gRingCount--;
  if (gTrackProt) Debug("<IMPUnprotect() - down to %d>\n", gRingCount);
}

void IMPViolation(int number, int kind, const char* text) {
  imp_errtype = kind;
  imp_errno = number;
  SetErrString(text);
  // Returning lets IMPReportError show the text and end the task.
  if (!gArmed) return;
  if (number == 364) {
    // An assertion failure is never trapped: release every ring and let the
    // report end the task.
    while (gArmed) IMPUnprotect();
    return;
  }
  // Loops because counted levels may lie above the ring: armed at 1 with the count at 3, it takes
  // three calls. The frames being unwound skip their own IMPUnprotect, so their levels must be
  // settled here.
  ProtectRing* target = gArmed;
  while (gArmed == target) IMPUnprotect();
  throw TrapUnwind{target, number, kind, imp_errstring ? imp_errstring : ""};
}

int IMPGetProtectRingCount() { return gRingCount; }

int IMPFatal(int fatal) {
  int former = IMPInfo.fatal;
  IMPInfo.fatal = fatal;
  return former;
}

int IMPRunProtected(void (*fn)(void*), void* ctx) {
  if (!IMP_Protect()) {
    // Only counted: an error inside travels on to an outer armed ring,
    // which already accounts for this level.
    fn(ctx);
    IMPUnprotect();
    return 1;
  }
  // Taken before fn runs, since gArmed has moved on by the time an error is caught.
  ProtectRing* ring = gArmed;
  try {
    fn(ctx);
  } catch (const TrapUnwind& unwind) {
    if (unwind.ring != ring) throw;
    // No IMPUnprotect on this path: IMPViolation released the ring before throwing.
    imp_errno = unwind.number;
    imp_errtype = unwind.kind;
    SetErrString(unwind.text.c_str());
    return 0;
  }
  IMPUnprotect();
  return 1;
}
