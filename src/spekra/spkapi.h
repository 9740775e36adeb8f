// The hyperspectral library's public API is marked with SPK_API; everything
// else is built hidden, so the program cannot come to depend on an
// internal by accident.
#pragma once

#if defined(__GNUC__) || defined(__clang__)
#define SPK_API __attribute__((visibility("default")))
#else
#define SPK_API
#endif
