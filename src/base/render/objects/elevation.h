// Point lookups of elevations in open elevation rasters and of geoid
// heights in the installation's geoid grid.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdio>

// The no-data value GetElev assumes when the caller gives none.
#define GETELEV_DEFAULT_NODATA (-979956771.893)

// The elevation at map point (x, y) of the channel, into *elevation: the
// pixel's value, or, within 1/256 of a pixel of an edge or corner, the
// mean with the pixels across it. 1 when found; 0 outside the raster or on
// no-data (the no-data value is then in *elevation).
ZYQ_API int GetElev(FILE* fp, int channel, double x, double y, double* elevation, int haveNoData, double noData);
// The geoid height in metres at a geographic point (decimal degrees; a
// negative longitude counts from 360), from "84geoid.zyq" in the etc
// directories; -9999 where the grid has none. Coordinates out of range are error 44, which
// unwinds.
ZYQ_API double GetGeoidHt(double longitude, double latitude);
