// Working with CEOS records: lengths and headers, fields read by their edit descriptors, a record found by its type
// code, byte reversal, the calibration block taken from three records, and where a channel's image line lies.
#include "base/gdbfrmts/ceos/ceosrecord.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Builds the value byte by byte, so the result is the same whatever the byte order of the host.
uint32_t BigEndian32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

// A field that cannot be read leaves the preset 0 in place, so callers cannot tell a missing field
// from a stored zero.
double RealField(const CEOSRecord* record, int position, const char* format) {
  double value = 0;
  CEOSReadField(record, position, format, &value);
  return value;
}

int32_t IntField(const CEOSRecord* record, int position, const char* format) {
  int32_t value = 0;
  CEOSReadField(record, position, format, &value);
  return value;
}

}  // namespace

// The length counts the header too. A stored value with its top bit set comes out negative, which
// CEOSRecordFromHeader rejects as shorter than a header.
int32_t CEOSRecordLength(const uint8_t* header) { return header ? static_cast<int32_t>(BigEndian32(header + 8)) : -1; }

void CEOSRecordFromHeader(CEOSRecord* record, const uint8_t* header, const uint8_t* rest, int64_t restSize) {
  *record = CEOSRecord();
  record->sequence = static_cast<int32_t>(BigEndian32(header));
  // Unlike the sequence and the length, the type code is put together low byte first: header[4] is
  // its lowest byte. Codes passed to CEOSFindRecord must follow the same order.
  record->typeCode =
      uint32_t{header[4]} | (uint32_t{header[5]} << 8) | (uint32_t{header[6]} << 16) | (uint32_t{header[7]} << 24);
  int64_t length = CEOSRecordLength(header);
  // A damaged header must not make us copy more than the record holds.
  if (length < CEOS_HEADER_SIZE || length - CEOS_HEADER_SIZE > restSize || (length > CEOS_HEADER_SIZE && !rest)) return;
  // Both early returns leave the sequence and type code filled in but no data, and CEOSReadField
  // then answers 0 for that record. The buffer comes from malloc because CEOSReleaseRecord hands
  // it to free.
  record->data = static_cast<uint8_t*>(std::malloc(length));
  if (!record->data) return;
  std::memcpy(record->data, header, CEOS_HEADER_SIZE);
  if (length > CEOS_HEADER_SIZE) std::memcpy(record->data + CEOS_HEADER_SIZE, rest, length - CEOS_HEADER_SIZE);
  record->length = static_cast<int32_t>(length);
}

void CEOSReleaseRecord(CEOSRecord* record) {
  std::free(record->data);
  *record = CEOSRecord();
}

// Positions count from 1, and `out` must suit the letter: width + 1 chars for A, width bytes for
// B, a double for E and F, an int32_t for I. On a 0 answer `out` is untouched. A blank number
// field still answers 1, with the value 0.
int CEOSReadField(const CEOSRecord* record, int position, const char* format, void* out) {
  if (!record || !record->data || !format || !out || position < 1) return 0;
  // atoi stops at the point, so "E16.7" gives a width of 16 and the decimals are ignored.
  int width = std::atoi(format + 1);
  // The sum is made in 64 bits so that a large position cannot overflow. An "I8" at position 61
  // needs a record of at least 68 bytes.
  if (width < 1 || int64_t{position} - 1 + width > record->length) return 0;
  const uint8_t* field = record->data + position - 1;
  std::string text(reinterpret_cast<const char*>(field), width);
  switch (std::toupper(static_cast<unsigned char>(format[0]))) {
    case 'A':
      std::memcpy(out, field, width);
      static_cast<char*>(out)[width] = '\0';
      return 1;
    case 'B':
      if (width >= 2)
        CEOSReverseBytes(out, field, width, width);
      else
        std::memcpy(out, field, 1);
      return 1;
    case 'E':
    case 'F': {
      // strtod does not know the Fortran exponent letter D: "1.5D+03" must become "1.5e+03" to be
      // read as 1500 and not 1.5.
      for (const char letter : {'d', 'D'}) {
        size_t at = text.find(letter);
        if (at != std::string::npos) text[at] = 'e';
      }
      *static_cast<double*>(out) = std::strtod(text.c_str(), nullptr);
      return 1;
    }
    case 'I':
      *static_cast<int32_t*>(out) = static_cast<int32_t>(std::strtol(text.c_str(), nullptr, 10));
      return 1;
    default:
      return 0;
  }
}

// A number of -1 matches anything, and the first match in reading order wins. The answer points
// into the vector, so it is lost once the vector reallocates.
const CEOSRecord* CEOSFindRecord(const std::vector<CEOSRecord>& records, uint32_t typeCode, int n1, int n2, int n3) {
  const int wanted[3] = {n1, n2, n3};
  for (const CEOSRecord& record : records) {
    if (record.typeCode != typeCode) continue;
    bool match = true;
    for (int i = 0; i < 3; i++)
      if (wanted[i] != -1 && record.numbers[i] != wanted[i]) match = false;
    if (match) return &record;
  }
  return nullptr;
}

void CEOSReverseBytes(void* out, const void* in, int64_t count, int group) {
  auto* to = static_cast<uint8_t*>(out);
  const auto* from = static_cast<const uint8_t*>(in);
  if (group < 1) group = 1;
  // Bytes beyond the last full group keep their order: with a count of 10 and groups of 4, two
  // groups are reversed and the last 2 bytes are copied as they are.
  int64_t whole = count - count % group;
  for (int64_t start = 0; start < whole; start += group) {
    for (int i = 0, j = group - 1; i <= j; i++, j--) {
      // Both bytes are read before either is written, so `out` may be the same buffer as `in`.
      uint8_t a = from[start + i], b = from[start + j];
      to[start + i] = b;
      to[start + j] = a;
    }
  }
  if (to != from) std::memmove(to + whole, from + whole, count - whole);
}

CEOSCalibration* CEOSGetCalibration(const std::vector<CEOSRecord>& records) {
  const CEOSRecord* summary = CEOSFindRecord(records, CEOS_DATA_SET_SUMMARY, -1, -1, -1);
  const CEOSRecord* processing = CEOSFindRecord(records, CEOS_PROCESSING_PARAMETERS, -1, -1, -1);
  const CEOSRecord* radiometric = CEOSFindRecord(records, CEOS_RADIOMETRIC_DATA, -1, -1, -1);
  if (!summary || !processing || !radiometric) return nullptr;
  int32_t count = IntField(radiometric, 61, "I8");
  // The count comes from the file and bounds the writes into the fixed table, so it is checked
  // before anything is allocated. The caller owns the block that is returned.
  if (count > CEOS_TABLE_SIZE) return nullptr;
  auto* block = new CEOSCalibration();
  for (int i = 0; i < 6; i++) block->coefficients[i] = RealField(processing, 4908 + 16 * i, "E16.7");
  for (int i = 0; i < count; i++) block->table[i] = RealField(radiometric, 89 + 16 * i, "E16.7");
  block->processingValue = RealField(processing, 4649, "F16.7");
  block->summaryValue = RealField(summary, 453, "F16.7");
  block->offset = RealField(radiometric, 8317, "F16.7");
  block->tableCount = count;
  block->secondCount = IntField(radiometric, 85, "I4");
  return block;
}

// Channel and line count from 1, and a record number of 0 means there is no image. The offset is
// that of the record's start; CEOSLineReader adds the prefix bytes itself.
void CEOSLocateRecord(const CEOSImageDescription& image, int channel, int line, int64_t* recordNumber,
                      int64_t* offset) {
  *recordNumber = 0;
  *offset = 0;
  if (!image.hasImageFile) return;
  int64_t index;
  switch (image.interleave) {
    case 2:
      index = int64_t{line - 1} * image.channels + (channel - 1);
      break;
    case 3:
      index = int64_t{image.lines} * (channel - 1) + (line - 1);
      break;
    default:
      // The channel plays no part here, so every channel of a line gets the same record.
      index = line - 1;
      break;
  }
  // Turns a count of lines into a count of records: index 9 with 2 records per line becomes 18, so
  // the line starts at record number 19.
  index *= image.recordsPerLine;
  *offset = index * image.recordLength + image.firstRecordOffset;
  *recordNumber = index + 1;
}
