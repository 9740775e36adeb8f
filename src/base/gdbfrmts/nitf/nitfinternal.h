// What the NITF header reader and the image access share: the parsed
// headers of one image segment, the record lookup and the steps that open,
// georeference and close the image data.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "base/gdbfrmts/nitf/nitf.h"

// The JPEG codec of a "C3" image, decoding or encoding one stream.
struct NITFJPEGState {
  jpeg_decompress_struct in{};
  jpeg_compress_struct out{};
  jpeg_error_mgr errors{};
  bool decoding = false, encoding = false, started = false;
  bool broken = false;  // a codec call did not return: its state is lost
  int decoded = 0;
  std::vector<uint8_t> line;
  NITFJPEGState() = default;
  NITFJPEGState(const NITFJPEGState&) = delete;
  NITFJPEGState& operator=(const NITFJPEGState&) = delete;
  ~NITFJPEGState() {
    if (decoding) jpeg_destroy_decompress(&in);
    if (encoding) jpeg_destroy_compress(&out);
  }
};

// Big-endian words of the RPF sections.
inline uint32_t NITFBig32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 |
         p[3];
}
inline uint16_t NITFBig16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }

// Error 19: the file's headers do not hold together.
[[noreturn]] void NITFDamaged(const char* path, const char* what);

// The fields of the file header and of one image subheader, as read.
struct NITFHeaders {
  int32_t version = 20;
  int64_t headerLength = 0;
  int32_t images = 0;
  int64_t subheaderOffset = 0, subheaderLength = 0, dataOffset = 0, dataLength = 0;
  std::vector<uint8_t> subheader;
  int64_t shift = 0;  // 40 when the subheader's ISDWNG is "999998"
  char ICORDS = ' ';
  int64_t igeoloAt = -1;  // offset in the subheader, -1 when none
  int64_t NICOMAt = 0;
  int32_t NBPR = 0, NBPC = 0, NPPBH = 0, NPPBV = 0, NBPP = 0, bands = 0;
};

// The driver's list of records.
NITFFile** NITFFileList();
// The record of a handle, moved to the head of the list; null when none.
NITFFile* NITFFind(const void* handle);
// The same, and error 11 naming "file" when the handle has none.
NITFFile* NITFKnown(FILE* handle);

// Reads the file header and the subheader of image `image` up to the
// blocking and bits per pixel; a damaged header is error 19. With `record`
// the metadata and fields the record keeps are filled too.
NITFHeaders NITFReadHeaders(FILE* fp, int image, NITFFile* record);

// The image data of an opened file: compression kind, block table, RPF
// colour and VQ tables, the raw engine's channels.
void NITFOpenImage(NITFFile* r);
// The channels of a created file, once its layout is in the record.
void NITFDescribeChannels(NITFFile* r);
// The 60 characters of IGEOLO for the image of the record placed by
// `projection` (error 338 for UTM off WGS84).
std::string NITFCornerText(const NITFFile* r, const ProjInfo_t& projection);
// The uncompressed block table of the record's layout.
void NITFBuildBlockTable(NITFFile* r);
// Completes the JPEG stream of a created file and releases the codec.
void NITFFinishJPEG(NITFFile* r);
