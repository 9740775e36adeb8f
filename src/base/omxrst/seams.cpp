/*
 * Registers no system fonts and answers 0 to say so.
 */
#include "base/omxrst/seams.h"

int _OMXRegisterWindowsFonts() { return 0; }
