// The storage of the task record and the start-up flag, and the accessor that hands the record out.
#include "base/low/impinfo.h"

IMPInfo_t IMPInfo = {};
int IMPInitialized = 0;

IMPInfo_t* IMPGetInfo() { return &IMPInfo; }
