#include "base/omxrst/seams.h"

void PSGNativeFunction(OMXDeviceFuncs_t*) {}
void GDBExport24NativeFunction(OMXDeviceFuncs_t*) {}
void DSK3NativeFunction(OMXDeviceFuncs_t*) {}
void DSK24NativeFunction(OMXDeviceFuncs_t*) {}

int _OMXRegisterVectorFonts() { return 0; }
int _OMXRegisterWindowsFonts() { return 0; }
