#include "base/omxrst/seams.h"

int _OMXRegisterVectorFonts() { return 0; }
int _OMXRegisterWindowsFonts() { return 0; }
