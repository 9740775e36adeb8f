// The coordinate system of an OGDI server: its "+key=value" projection
// text turned into a geosys string and a projection parameter record.
#pragma once

struct ProjInfo_t;

// Fills the record from the text (projection part reset first, the
// georeferencing set to 0, 0, 1, 1) and answers how many elements took
// effect; unknown elements are traced and skipped.
int OGDIProjectionToProjInfo(const char* text, ProjInfo_t* info);
