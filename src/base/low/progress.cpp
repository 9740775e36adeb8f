#include "base/low/progress.h"

int IMPDummyProgress(double, const char*, void*)
{
    return 1;
}
