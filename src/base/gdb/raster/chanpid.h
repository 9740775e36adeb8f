// Channel identifiers (PIDs): a checksum of a strip of a channel's pixels,
// kept in its metadata, so that objects referring to a channel recognise
// it after channels were deleted and renumbered. Drivers with their own
// scheme serve it through their slots; otherwise the generic checksum is
// stored as "LAYER_CRC" ("0x%x"). Also the channel's default lookup and
// pseudo-colour tables, found through the references in its metadata.
#pragma once

#include <cstdint>
#include <cstdio>

#include "platform/export/zyqapi.h"

struct GDBLRef;

// 1 with the checksum of up to 5 lines from the channel's middle; 0 for a
// format whose channel numbers never change (no ChanDelete slot).
ZYQ_API int GenerateCRC(FILE* fp, int channel, uint32_t* value);
// Generates and stores the checksum: 1 stored, else 0 (value 0).
ZYQ_API int SetChanCRC(FILE* fp, int channel, uint32_t* value);
// 1 with the stored checksum; 0 (value 0) when none is stored.
ZYQ_API int GetChanCRC(FILE* fp, int channel, uint32_t* value);
// The first channel storing the value, or -1.
ZYQ_API int FindChanFromCRC(FILE* fp, uint32_t value);

// Through the driver's slots, else the generic checksum. Failures (an
// invalid handle is parameter error 11 naming "fp", a handle without a
// driver error 338) answer 0, or -1 for the search.
ZYQ_API int GDBAutoSetChanPID(FILE* fp, int channel, uint32_t* value);
ZYQ_API int GDBGetChanPID(FILE* fp, int channel, uint32_t* value);
ZYQ_API int GDBFindChanFromPID(FILE* fp, uint32_t value);
// Sets the identifier of every channel that has none. 0.
ZYQ_API int GDBAssignAllPIDs(FILE* fp);

// The default tables of a channel ("DEFAULT_LUT_REF", "DEFAULT_PCT_REF"),
// as accessed references the caller destroys, or null when there is none
// or the table it names is gone. A negative channel asks for the PCT of
// the bitmap segment of that number.
ZYQ_API GDBLRef* GDBDefaultLUT(FILE* fp, int channel);
ZYQ_API GDBLRef* GDBDefaultPCT(FILE* fp, int channel);
