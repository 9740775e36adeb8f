#include "base/omxrst/seams.h"

void PSGNativeFunction(OMXDeviceFuncs_t*) {}

int _OMXRegisterVectorFonts() { return 0; }
int _OMXRegisterWindowsFonts() { return 0; }
