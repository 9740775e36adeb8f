// What the drivers of small image formats share: fields of a fixed byte
// order, the report of a damaged header, the length a file must have for
// the image its header describes, and the checks and segment enumeration
// of a file whose colour map is either one pseudo-colour table or three
// lookup tables.
#pragma once

#include <cstdint>
#include <cstdio>

// Unsigned fields of `bytes` bytes (at most 4), most significant byte
// first when `bigEndian`.
uint32_t GetOrdered(const uint8_t* p, int bytes, bool bigEndian);
void PutOrdered(uint8_t* p, uint32_t value, int bytes, bool bigEndian);

// Error 19 naming the file, its kind and what makes its header unusable.
[[noreturn]] void ReportDamaged(const char* kind, const char* path, const char* what);

// Bytes of `lines` lines of `lineBytes` after `start`, or -1 when that
// passes what a 64-bit offset holds.
int64_t ImageEnd(int64_t start, int64_t lineBytes, int64_t lines);

// Why a file of `length` bytes cannot be the one whose image, as its
// header describes it, ends at byte `end`; null when it can. A file cut
// short still opens, what it lacks reading as zeros. One that holds less
// than half of what its header describes, and lacks more than a modest
// image's bytes, has sizes that are not its own: a reader would size its
// buffers and loops for an image that is not there. An unknown length
// (below 0) passes.
const char* ImagePastFile(int64_t end, int64_t length);

// The checks of a colour-table transfer, in their order: a valid handle of
// this format, a direction of 0 or 1, a writable file for writing, and a
// segment of 1 to 3 whose table exists (`exists`).
void CheckTableAccess(FILE* fp, bool known, int func, bool writable, int segment, bool exists);

// The next segment of a file that has a pseudo-colour table or lookup
// tables: 1 after 0 for the table, 1 to 3 after 0 to 2 for the lookup
// tables, else -1.
int ColourTableSegNext(bool hasPct, bool hasLuts, int layerType, int previous);
