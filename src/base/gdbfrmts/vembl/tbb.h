// VEMBL internal tables (format 117, "tbb"): binary files of fixed-size records whose columns are registered in
// the study-area database, read, updated, extended and created as one attribute layer.
#pragma once

#include "platform/export/zyqapi.h"

enum { TBB_FORMAT = 117 };

ZYQ_API void TBBRegister();
