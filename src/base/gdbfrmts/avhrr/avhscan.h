// The pass over an AVHRR scene's data records: start date, orbit direction, control point grid, extents and
// calibration counts, the calibration/orbital text built from them, and the scene's metadata entries.
#pragma once

struct AVHFileRecord;

// Runs once per open file over the lines read so far (all lines when none
// was read).
void AVHScanPass(AVHFileRecord* r);
// The start date from data record 0 while the scan pass has not run.
void AVHQuickDatePass(AVHFileRecord* r);
// The calibration averages and the text lines, once.
void AVHBuildText(AVHFileRecord* r);
// Sets the "AVHRR_" entries of the metadata list.
void AVHSetMetadata(AVHFileRecord* r);
