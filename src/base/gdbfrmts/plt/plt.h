// Geosoft neutral plot files (format 80, "PLT"): the drawing blocks of a ".PLT" stream, with the attribute table of
// the ".ATT" file beside it, as one vector layer whose shapes carry representation styles; written back in order
// with their styles as the attribute table.
#pragma once

#include "platform/export/zyqapi.h"

struct GDBInfo_s;

enum { PLT_FORMAT = 80 };

// The new driver record, null when the format is registered already.
ZYQ_API GDBInfo_s* PLTRegister();
