// The data cube viewer's public API is marked with CBK_API; everything else
// is built hidden.
#pragma once

#if defined(__GNUC__) || defined(__clang__)
#define CBK_API __attribute__((visibility("default")))
#else
#define CBK_API
#endif
