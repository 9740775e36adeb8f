// Filling functions of the built-in devices and the font loaders. Until a
// device's own code is in place its table stays empty (an empty Open slot
// makes OMXOpenDevice answer 0) and a loader registers no fonts.
#pragma once

#include "base/omxrst/vds.h"

void EPSNativeFunction(OMXDeviceFuncs_t* table);
void MEMNativeFunction(OMXDeviceFuncs_t* table);
void PSGNativeFunction(OMXDeviceFuncs_t* table);
void GDBExport24NativeFunction(OMXDeviceFuncs_t* table);
void MEMBitNativeFunction(OMXDeviceFuncs_t* table);
void DSK3NativeFunction(OMXDeviceFuncs_t* table);
void DSK24NativeFunction(OMXDeviceFuncs_t* table);

int _OMXRegisterVectorFonts();
int _OMXRegisterWindowsFonts();
