// Siemens SICAD sequential exchange sets (format 31, "SQD"): the numbered text files of a map read as one
// vector layer per level, each element a shape with its attributes as fields.
#pragma once

#include "platform/export/zyqapi.h"

enum { SQD_FORMAT = 31 };

ZYQ_API void SQDRegister();
