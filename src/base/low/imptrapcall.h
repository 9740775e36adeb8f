// The error trap for programs that link the shared library: the trap
// templates of imperror.h expand into a call the library keeps to itself,
// so code outside it arms a trap through this entry.
#pragma once

#include "base/low/imperror.h"
#include "platform/export/zyqapi.h"

#include <type_traits>

// Runs fn(ctx) inside an error trap: 1 when it ran to its end, 0 when an
// error was trapped.
ZYQ_API int IMPTrapCall(void (*fn)(void*), void* ctx);

// The same for a callable body (a lambda), the way IMPTrap takes one
// inside the library.
template <class F>
int IMPTrapCallBody(F&& body) {
  using Body = std::remove_reference_t<F>;
  return IMPTrapCall([](void* p) { (*static_cast<Body*>(p))(); }, const_cast<void*>(static_cast<const void*>(&body)));
}

// Like IMPTrapCallBody, but the trap is armed even inside an outer trap
// (the fatal flag is cleared for the body's duration), so that a failure
// is handled right here: 1 ran through, 0 trapped.
template <class F>
int IMPTrapCallHere(F&& body) {
  IMPFatalScope cleared;
  return IMPTrapCallBody(body);
}

// Runs the body inside an error trap and answers the value it returns, or
// `failed` after a trapped error, the way IMPTrapValue does inside the
// library.
template <class T, class F>
T IMPTrapCallValue(T failed, F&& body) {
  T value = failed;
  if (!IMPTrapCallBody([&] { value = body(); })) return failed;
  return value;
}
