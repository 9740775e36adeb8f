// Filling functions of the built-in devices and the font loaders of the
// font list (vector fonts, then the system's fonts).
#pragma once

#include "platform/export/zyqapi.h"

#include "base/omxrst/vds.h"

ZYQ_API void EPSNativeFunction(OMXDeviceFuncs_t* table);
ZYQ_API void MEMNativeFunction(OMXDeviceFuncs_t* table);
ZYQ_API void PSGNativeFunction(OMXDeviceFuncs_t* table);
ZYQ_API void GDBExport24NativeFunction(OMXDeviceFuncs_t* table);
ZYQ_API void MEMBitNativeFunction(OMXDeviceFuncs_t* table);
ZYQ_API void DSK3NativeFunction(OMXDeviceFuncs_t* table);
ZYQ_API void DSK24NativeFunction(OMXDeviceFuncs_t* table);

ZYQ_API int _OMXRegisterVectorFonts();
// 0 when no font service answers.
ZYQ_API int _OMXRegisterWindowsFonts();
