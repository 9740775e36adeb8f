// The model pair of an automatic DEM extraction: which sensor model kind
// an epipolar pair carries and in which segments, checked on both sides.
#pragma once

#include <cstdio>

// With *kind 0, finds the first model-like binary segment of the left file
// ("APMODEL", "MODEL", "GCP2" or "RFMODEL", any case) and the first of the
// right file, which must be of the same kind; then checks both segments'
// text for the kind. *gcpSegment gets the left file's GCP segment (3 when
// it holds "GCP2" and the model is not the last binary segment; the model
// itself for orbit pairs; 0 otherwise). 1, or 0 with the failure's text
// in error (cut to errorSize).
int AutoDemModelPair(FILE* left, const char* leftName, FILE* right, const char* rightName, int* kind, int* leftSegment,
                     int* rightSegment, int* gcpSegment, char* error, int errorSize);
