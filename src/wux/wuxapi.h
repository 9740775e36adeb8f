// The toolkit library's public API is marked with WUX_API; everything else
// is built hidden, so the program and the composite widgets cannot come to
// depend on an internal by accident.
#pragma once

#if defined(__GNUC__) || defined(__clang__)
#define WUX_API __attribute__((visibility("default")))
#else
#define WUX_API
#endif
