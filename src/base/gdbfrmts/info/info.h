// Arc/Info attribute tables (format 84, "INF"): the item definitions kept
// in the INFO directory beside a data file, and the data file's fixed
// records, as one read-only attribute layer.
#pragma once

#include "platform/export/zyqapi.h"

enum { INF_FORMAT = 84 };

// Reserves format 84 ("INF", "Arc/Info Table (Info format)") and fills
// its record; nothing when the number is taken.
ZYQ_API void INFRegister();
// The item file of the INFO table whose pointer file names the data file,
// as a heap text (free()), or null when the INFO directory, its "arc.dir"
// or such a pointer file is missing.
ZYQ_API char* INFFindItemFile(const char* dataPath);
