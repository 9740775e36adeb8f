// The NOAA AVHRR driver (format 74, "AVH"), read only: level-1b, KLM and HRPT frame files as image channels with
// their calibration and orbital text, control points and metadata.
#pragma once

#include "platform/export/zyqapi.h"

// Reserves format 74 and fills its record; does nothing when the number is
// taken.
ZYQ_API void AVHRegister();
