// The text form of an ROI, as the "ROI" field of a spectra layer holds it:
// "point xoff %d yoff %d size %d", "rectangle xoff %d yoff %d xsize %d
// ysize %d" or "bitmap %d" (the bitmap segment).
#pragma once

#include <string>

#include "spekra/hyroi.h"

// The text of the ROI (empty for no ROI); false for a type without a text
// form, after reporting it.
bool ROIStructToStr(const HYROI* roi, std::string* text);
// A new ROI read from the text, or null: a text without a blank yields none
// quietly; a malformed one is reported as error 107 of kind 1.
HYROI* ROIStrToStruct(const char* text);
