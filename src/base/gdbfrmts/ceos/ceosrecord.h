// Records of CEOS satellite products: variable-length records with a
// 12-byte big-endian header, fields written as fixed-width text (edit
// descriptors such as "I8", "F16.7", "E16.7") or big-endian binary.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdint>
#include <cstdio>
#include <vector>

enum { CEOS_HEADER_SIZE = 12, CEOS_TABLE_SIZE = 512 };

// Record type codes: the four code bytes 4 to 7 of the header as a
// little-endian word.
enum : uint32_t {
  CEOS_DATA_SET_SUMMARY = 336726546u,
  CEOS_PROCESSING_PARAMETERS = 336754706u,
  CEOS_RADIOMETRIC_DATA = 336736786u,
  CEOS_FILE_DESCRIPTOR = 303218880u
};

struct CEOSRecord {
  int32_t sequence = 0;
  uint32_t typeCode = 0;
  int32_t length = 0;              // including the header; 0 when unusable
  int32_t numbers[3] = {0, 0, 0};  // search keys the reader sets
  uint8_t* data = nullptr;         // the whole record, header included
};

// The record length of a header (big-endian at byte 8); -1 for none.
ZYQ_API int32_t CEOSRecordLength(const uint8_t* header);
// Fills the record from its header and the `restSize` bytes after it. A
// length below the header's size or beyond the bytes given leaves the
// record with length 0 and no data.
void CEOSRecordFromHeader(CEOSRecord* record, const uint8_t* header, const uint8_t* rest, int64_t restSize);
void CEOSReleaseRecord(CEOSRecord* record);

// Reads the field at a 1-based byte position by its edit descriptor:
// "A" text into a char buffer of width + 1, "B" binary into width bytes in
// host order, "E"/"F" into a double ("D" exponents accepted), "I" into an
// int32_t. A field that does not lie wholly within the record, a width
// below 1 or another letter leaves the output untouched; answers 1 when
// the field was read.
int CEOSReadField(const CEOSRecord* record, int position, const char* format, void* out);

// The first record of that type whose numbers match (-1 matches any).
ZYQ_API const CEOSRecord* CEOSFindRecord(const std::vector<CEOSRecord>& records, uint32_t typeCode, int n1, int n2,
                                         int n3);

// Writes each group of `group` bytes reversed; a shorter remainder is
// copied as it is. `out` and `in` may be the same buffer.
void CEOSReverseBytes(void* out, const void* in, int64_t count, int group);

// The radiometric calibration carried in the leader records.
struct CEOSCalibration {
  double coefficients[6];
  double table[CEOS_TABLE_SIZE];
  double processingValue;
  double summaryValue;
  double offset;
  int32_t tableCount;
  int32_t secondCount;
};

// A new block (freed with delete), or null when one of the data set
// summary, processing parameters and radiometric data records is missing
// or the table would exceed 512 entries.
CEOSCalibration* CEOSGetCalibration(const std::vector<CEOSRecord>& records);

// The layout of the image records of an open data set.
struct CEOSImageDescription {
  int dataType = 0;  // 1 to 15
  int bytesPerPixel = 0;
  int pixelsPerRecord = 0;
  int recordsPerLine = 0;
  int recordLength = 0;
  int prefixBytes = 0;  // before the pixels of a record
  int interleave = 0;   // 1 line per record group, 2 lines interleaved, 3 channels in turn
  int channels = 0;
  int lines = 0;
  int64_t firstRecordOffset = 0;
  bool hasImageFile = false;
};

// The record number and byte offset of the first image record of a
// channel's line (both from 1); both 0 without an image file.
void CEOSLocateRecord(const CEOSImageDescription& image, int channel, int line, int64_t* recordNumber, int64_t* offset);

// The image description of an open data set, kept for the line reader
// under the data set's handle (the image file's disk handle) until it is
// forgotten; attaching again replaces it.
ZYQ_API void CEOSAttachImage(FILE* fp, const CEOSImageDescription& image);
ZYQ_API void CEOSForgetImage(FILE* fp);

// The size of one output sample of a data type code: 1 for codes 1, 2, 9
// and 10, 2 for 3, 4, 11 and 12, else 4 (a 32-bit real).
ZYQ_API int CEOSOutputSampleSize(int dataType);

// The line reader of the function channels (FCNLineFunc): line `line`
// (from 0) of image channel code / 2 + 1, complex component code % 2,
// read from the line's records and converted to the channel's output
// samples in host byte order. Pixels the file does not hold read as
// zeros; a handle without an attached image gets nothing written. Answers
// 1 when the whole line was read, else 0.
ZYQ_API int CEOSLineReader(FILE* fp, intptr_t code, int line, int pixels, void* buffer);
