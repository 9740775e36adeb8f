// The base library's public API is marked with ZYQ_API; everything else
// is built hidden, so later libraries cannot come to depend on an
// internal by accident.
#pragma once

#if defined(__GNUC__) || defined(__clang__)
#define ZYQ_API __attribute__((visibility("default")))
#else
#define ZYQ_API
#endif
