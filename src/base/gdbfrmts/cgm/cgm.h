// Computer Graphics Metafiles in the binary encoding (format 161, "CGM"), read only: the picture's graphical
// primitives as one vector layer of shapes normalised into the square -1 to 1, each with its colour, text and a
// representation style of its own.
#pragma once

#include "platform/export/zyqapi.h"

struct GDBInfo_s;

enum { CGM_FORMAT = 161 };

// The new driver record, null when the format is registered already.
ZYQ_API GDBInfo_s* CGMRegister();
