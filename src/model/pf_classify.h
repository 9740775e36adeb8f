// Range classification of a raster: the map from upper bounds to class
// values, filled from a lookup table or from up to five boundaries, the
// pixel loop that applies it, and the process function around them.
#pragma once

#include <cstdio>
#include <map>

#include "base/low/progress.h"

class MModule;
class MPort;

// Upper bound (inclusive) to class value; a value above every bound gets
// the background.
typedef std::map<double, double> ClassRangeMap;

// From the lookup table of the port's first layer: every entry's input
// value a bound of its output value. 1, or 0 (with the reason logged when
// the table is empty).
int FillClassRangeMap(ClassRangeMap& map, MModule* module, MPort* lookupTable);
// From "Buffer1Boundary" … "Buffer5Boundary": each with a value a bound of
// its number. 1.
int FillClassRangeMap(ClassRangeMap& map, MModule* module);
// Every pixel of the input channel written to the output channel as the
// class of the first bound at or above it. 1, or 0 when either image
// cannot be opened; a cancel raises "User cancelled".
int ClassifyRaster(FILE* input, int inputChannel, FILE* output, int outputChannel, const ClassRangeMap& map,
                   IMPProgressFunc progress, void* monitor, double background);

// "Classify": "InputRaster" classified by ranges onto "OutputRaster"; 1, or 0.
int Classify(MModule* module, void* context);
