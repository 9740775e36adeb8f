// Automatic DEM extraction: an elevation grid matched out of a stereo pair
// of epipolar images, merged into a geocoded DEM and reported against the
// pair's control and check points.
#pragma once

#include "base/low/progress.h"
#include "platform/export/zyqapi.h"

// Extracts the epipolar DEM of the pair left/right into demFile (created
// when missing, else reused when its size and channels fit), one cell
// every `interval` epipolar pixels, at the detail "HIG", "MED" or "LOW"
// (first three letters, any case), with the editing filters when editing
// is "YES" and a score channel in a new file when score is "YES"; a DEM of
// 32-bit reals when demType is 1, else 16-bit signed. *kind 0 searches the
// left file's segments for the model and sets *kind and both segments.
// window (left raw pixels: x, y, width, height; x -1 for the whole left
// epipolar image) is replaced by the working window in left epipolar
// pixels. Matched cells also go into geoDemFile when it names an existing
// DEM, limited to groundWindow (min x, min y, max x, max y) unless its
// first value is 0, merged by mergeMode "HIGH", "AVER" or otherwise
// replaced. The summary and RMS reports are appended to the report file
// ("TERM": standard output). 1 on success; 0 with the failure's text in
// error (cut to errorSize), or when the progress callback answered 0,
// which leaves no DEM file that this call created.
ZYQ_API int GenAutoDem(const char* leftFile, const char* rightFile, const char* demFile, const char* geoDemFile,
                       int* kind, int* leftSegment, int* rightSegment, int window[4], const double elevation[2],
                       int failValue, int backValue, int interval, const char* detail, const char* editing,
                       const char* score, int demType, const double groundWindow[4], const char* mergeMode,
                       const char* report, IMPProgressFunc progress, void* progressData, char* error, int errorSize);
