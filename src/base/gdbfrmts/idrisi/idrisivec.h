// Idrisi vector files (format 18, "DVC"): a documentation file ("dvc" or
// "vdc") and an ASCII data file of features ("vec" or "vct") as one layer
// of points, lines or polygons whose shapes carry the feature identifier.
// Files are read whole at open; new ones are written shape by shape and
// completed at close.
#pragma once

#include "platform/export/zyqapi.h"

enum { DVC_FORMAT = 18 };

// Reserves format 18 ("DVC", "Idrisi Vector") and fills its record;
// nothing when the number is taken.
ZYQ_API void DVCRegister();
