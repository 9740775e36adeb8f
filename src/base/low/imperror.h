// Error reporting and error traps.
//
// An error report carries a number, a kind and a formatted text. Warnings
// and notes are shown and the call returns; errors and fatal errors unwind
// to the innermost armed error trap, or, with none armed, end the task.
//
// Traps are armed with IMPTrap (or IMPRunProtected):
//
//     int ok = IMPTrap([&] { ...risky work... });
//     if (!ok) { /* imp_errno, imp_errtype, imp_errstring hold the error */ }
//
// The unwinding is done with a private exception type that only the trap
// catches, so destructors of objects inside the region run. Nothing else in
// the system throws, and no error may be reported from a destructor.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdio>
#include <string>
#include <type_traits>

// Error kinds.
enum {
  IMP_FATAL = 0,
  IMP_ERROR = 1,
  IMP_WARNING = 2,
  IMP_ARMED = 3,  // recorded while a trap is armed and nothing has failed
  IMP_INFO = 4
};

extern int imp_errno;
extern int imp_errtype;
extern char* imp_errstring;
extern int IMPHandlingError;
extern FILE* Report;

struct Link;
typedef void (*IMPReportHandler)(const char* text);

ZYQ_API int IMPError(int number, int kind, const char* format, ...) __attribute__((format(printf, 3, 4)));
ZYQ_API int IMPErrReal(int number, int kind, const char* name, double value, int index);
ZYQ_API int IMPErrInt(int number, int kind, const char* name, int value, int index);
ZYQ_API int IMPErrLong(int number, int kind, const char* name, long value, int index);
ZYQ_API int IMPErrChar(int number, int kind, const char* name, const char* value);
ZYQ_API int IMPErrMsg(int number, int kind);

ZYQ_API const char* IMPFetchErrorMessage(int number);
ZYQ_API int IMPReportError(int number, int kind, const char* text, int trap);

ZYQ_API Link* InstallIMPWarningHandler(IMPReportHandler handler);
ZYQ_API Link* InstallIMPInfoHandler(IMPReportHandler handler);
ZYQ_API Link* PopIMPWarningHandler();
ZYQ_API Link* PopIMPInfoHandler();

ZYQ_API int GetIMPReportErrorGUI();
ZYQ_API int SetIMPReportErrorGUI(int on);
ZYQ_API int GetIMPReportErrorStdOut();
ZYQ_API int SetIMPReportErrorStdOut(int on);

ZYQ_API int IMPErrno();
ZYQ_API int IMPSetErrno(int number);
ZYQ_API const char* IMPErrString();
// imp_errtype: the kind of the last error (IMP_ARMED while none).
ZYQ_API int IMPErrType();

[[noreturn]] ZYQ_API void impexrc(int number, int kind, int code);

// Protect rings. IMP_Protect returns 1 when it armed a ring; an armed ring
// must be given its landing point by IMPRunProtected, which is why code
// arms traps only through IMPTrap/IMPRunProtected. IMP_Protect on its own
// is for counting (when the fatal flag is set it never arms).
ZYQ_API int IMP_Protect();
ZYQ_API void IMPUnprotect();
ZYQ_API void IMPViolation(int number, int kind, const char* text);
ZYQ_API int IMPGetProtectRingCount();
ZYQ_API int IMPFatal(int fatal);

// Runs fn(ctx) inside an error trap: 1 when it ran to its end, 0 when an
// error was trapped (the ring is then already released).
int IMPRunProtected(void (*fn)(void*), void* ctx);

template <class F>
int IMPTrap(F&& body) {
  using Body = std::remove_reference_t<F>;
  return IMPRunProtected([](void* p) { (*static_cast<Body*>(p))(); },
                         const_cast<void*>(static_cast<const void*>(&body)));
}

// Sets the fatal-error flag for its lifetime (cleared by default) and puts
// the former value back when it goes, also when an error unwinds through.
class IMPFatalScope {
 public:
  explicit IMPFatalScope(int fatal = 0) : former_(IMPFatal(fatal)) {}
  ~IMPFatalScope() { IMPFatal(former_); }
  IMPFatalScope(const IMPFatalScope&) = delete;
  IMPFatalScope& operator=(const IMPFatalScope&) = delete;

 private:
  int former_;
};

// Runs the body with the fatal-error flag cleared and answers what it
// answers.
template <class F>
auto IMPWithoutFatal(F&& body) {
  IMPFatalScope cleared;
  return body();
}

// Like IMPTrap, but the trap is armed even inside an outer trap (the fatal
// flag is cleared for the body's duration), so that a failure is handled
// right here: 1 ran through, 0 trapped.
template <class F>
int IMPTrapHere(F&& body) {
  IMPFatalScope cleared;
  return IMPTrap(body);
}

// Runs the body inside an error trap and answers the value it returns, or
// `failed` after a trapped error. A `return` in the body leaves the body
// only, as the value it gives.
template <class T, class F>
T IMPTrapValue(T failed, F&& body) {
  T value = failed;
  if (!IMPTrap([&] { value = body(); })) return failed;
  return value;
}

// Steps that must all run even when one of them fails (every layer of a
// file written, the file closed after a failed write), each in a trap of
// its own: the first failure is kept and raised again, as it was, once
// they have run.
class ZYQ_API IMPFirstFailure {
 public:
  template <class F>
  void Run(F&& step) {
    if (!IMPTrapHere(step) && !failed_) Keep();
  }
  // Nothing when every step ran through.
  void Raise() const;

 private:
  void Keep();
  bool failed_ = false;
  int number_ = 0;
  int kind_ = IMP_ERROR;
  std::string text_;
};
