// Reader of DVOF point files: fixed 101-byte records, each one point
// object with an identifier, a type text and a geographic position in
// degrees, minutes and seconds, offered as one layer of point shapes.
#pragma once

#include "platform/export/zyqapi.h"

struct GDBInfo_s;

enum { DVOF_FORMAT = 157, DVOF_RECORD_SIZE = 101 };

// The angle of a position text: `degreeDigits` digits of degrees, two of
// minutes, two of seconds and the hemisphere letter; `negative` is the
// letter that makes the angle negative ('S' or 'W').
double DVOFReadAngle(const char* text, int degreeDigits, char negative);

// Reserves format 157 (code "DVOF", "DVOF") and fills its read-only
// driver record. Null when the number is taken.
ZYQ_API GDBInfo_s* DVOFRegister();
