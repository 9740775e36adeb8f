// Readable descriptions of coordinate systems.
#pragma once

#include "platform/export/zyqapi.h"

// code 0-51 describes that projection code (without earth model); any other
// code takes the system from geosys. normalised (17 characters, may be
// null) receives the system string; projection and earth (may be null)
// receive texts that live until the next call. Answers the projection code,
// or -1 when a text could not be found.
ZYQ_API int GeosysDescription(int code, const char* geosys, char* normalised, const char** projection,
                              const char** earth);
