#include "base/low/impinfo.h"

IMPInfo_t IMPInfo = {};
int IMPInitialized = 0;

IMPInfo_t* IMPGetInfo() { return &IMPInfo; }
