// The base library's public API is marked with ZYQ_API; everything else
// is built hidden, so later libraries cannot come to depend on an
// internal by accident.
//
// The library exports no variables: callers outside it go through
// functions, so its state can change shape without breaking them. A static
// data member of a ZYQ_API class would be exported with its class, so it is
// marked ZYQ_LOCAL, and whatever reads it from outside the library calls one
// of the class's functions defined in the .cpp.
#pragma once

#if defined(__GNUC__) || defined(__clang__)
#define ZYQ_API __attribute__((visibility("default")))
#define ZYQ_LOCAL __attribute__((visibility("hidden")))
#else
#define ZYQ_API
#define ZYQ_LOCAL
#endif
