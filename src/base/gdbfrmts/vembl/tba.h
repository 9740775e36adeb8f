// VEMBL ASCII tables (format 66, "TBA"): a keyword header, one definition line per column and the records after a
// DATA line, read as one attribute layer (a point layer when it has coordinate columns) and written anew.
#pragma once

#include "platform/export/zyqapi.h"

struct GDBLayer_t;
struct GDBTestInfo;

enum { TBA_FORMAT = 66 };

ZYQ_API void TBARegister();
// The TABTYPE of the header behind a layer of this driver; 0 when the
// header has none or the layer is another driver's.
ZYQ_API int TBAGetTableType(GDBLayer_t* layer);
