// Projection parameters asked for on a console: one question at a time on
// standard output, answers read from standard input. The same entry also
// completes a record without asking, from its own values or from defaults
// derived from an area.
#pragma once

#include "platform/export/zyqapi.h"

struct ProjInfo_t;

// A parameter holding this value counts as not given.
constexpr double PROMPT_UNSET = -99999.0;

// mode "E": the record's values as they are; "D": unset values completed
// from defaults (the area counts when bounds begins with "Y"); "A": asked
// for. geosys is rewritten for UTM, UPS and state plane systems and must
// hold 17 characters. Answers 'E' when the user asked to leave, 'B' when
// the dialogue was backed out of, 'C' otherwise. Unrecognised strings and
// zones, rows or ellipsoids out of range in modes "E" and "D" are runtime
// errors that unwind.
ZYQ_API int get_proj(int code, char* geosys, const char* mode, ProjInfo_t* out, const char* bounds, double lon1,
                     double lat1, double lon2, double lat2);
// The ellipsoid number of an answer (0-19), 999 for an explicit ellipsoid
// (axes in a and b), 0 for a blank answer; a number out of range is error
// 32, which unwinds.
ZYQ_API int get_ell(const char* answer, double* a, double* b);
