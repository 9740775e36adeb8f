// Triangulated networks written as text by the UNGENERATE command (format 83, "NET"), read only: nodes, edges
// and triangles read whole at open and offered as one vector layer whose shapes are the triangles, closed
// rings of their three nodes with their heights.
#pragma once

#include <cstdio>

#include "platform/export/zyqapi.h"

struct GDBInfo_s;

enum { TIN_FORMAT = 83 };

ZYQ_API void TINRegister();
