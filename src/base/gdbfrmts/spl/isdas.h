// ISDAS spectra text files (format 19, "SPC", read only): blocks of header lines and columns of numbers, read
// through a layout description written beside them for the generic ASCII vector driver, shown as one table of
// spectra with a field per wavelength.
#pragma once

#include "platform/export/zyqapi.h"

enum { ISDAS_FORMAT = 19 };

ZYQ_API void SPCRegister();
