// The window layer is a shared library of its own: what it exports is
// marked with NW_API, everything else is built hidden.
#pragma once

#if defined(__GNUC__) || defined(__clang__)
#define NW_API __attribute__((visibility("default")))
#else
#define NW_API
#endif
