// AVHRR scene layouts: which variant an opened file is, the geometry and header data of each variant in the
// per-file record, and the decoding of its data records into image lines.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "base/gdbfrmts/avhrr/aklmrecords.h"
#include "base/gdbfrmts/avhrr/avhrecords.h"
#include "base/gdbfrmts/avhrr/tkvosrecords.h"
#include "platform/export/zyqapi.h"

struct GDBTestInfo;

enum { AVH_FORMAT = 74 };

// AVHRR variants (6 and 7 are not used).
enum {
  AVH_LAC = 1,
  AVH_GAC = 2,
  AVH_DARTCOM = 3,
  AVH_SATLANTIC = 4,
  AVH_QUORUM = 5,
  AVH_HRPT_MF = 8,
  AVH_DUNDEE = 9,
  AVH_CEOS = 10,
  AVH_KLM_LAC = 11,
  AVH_KLM_GAC = 12
};

enum {
  AVH_RECORD_BUFFER = 22528,
  AVH_LINE_SAMPLES = 2048,
  AVH_MAX_CHANNELS = 5,
  AVH_FRAME_WORDS = 103,
  AVH_MAX_GCPS = 255,
  AVH_TEXT_LINES = 80
};

// The system's channel type codes used for AVHRR channels.
enum { AVH_TYPE_8U = 1, AVH_TYPE_16S = 2 };

// The records of a CEOS product set: its volume directory, leader, image
// and trailer files, and the image data record of the held line.
struct AVHCeosRecords {
  TKVOSVolumeDirectory volume;
  TKVOSLeaderFile leader;
  TKVOSFileDescriptorRecord imageDescriptor;
  TKVOSImageFileDescriptorSegment imageSegment;
  TKVOSFileDescriptorRecord trailerDescriptor;
  TKVOSTrailerFileDescriptorSegment trailerSegment;
  TKVOSTrailerRecord trailer[5];
  TKVOSImageDataRecord image;
};

struct AVHGcp {
  int id;
  double pixel, line, longitude, latitude;
};

// One open AVHRR file; the driver keeps them in a list searched with
// move-to-front, so `next` and `handle` come first.
struct AVHFileRecord {
  AVHFileRecord* next = nullptr;
  FILE* handle = nullptr;
  int variant = 0;
  char formatName[52] = {};
  std::string path;

  // Geometry.
  int headerLength = 0;
  int64_t dataSetHeaderOffset = 0;
  int dataSetHeaderLength = 0;
  int64_t firstRecordOffset = 0;
  int recordSize = 0;
  int frameWordsOffset = 0;
  int imageDataOffset = 0;
  int packed = 0;

  AVHTBMHeader tbm = {};
  AVHDataSetHeader dataSet = {};
  AVHDataRecord dataRecord = {};

  // Channels.
  int channelMap[AVH_MAX_CHANNELS] = {};  // AVHRR channel of each file channel
  int channelCount = 0;
  int dataType = AVH_TYPE_16S;
  int channelSelection = 0;
  int pixels = 0;
  int lines = 0;
  int ascending = -1;  // -1 not available, 0 ascending, 1 descending
  int rotated = 0;
  int littleEndianWords = 0;

  // Line buffers: the record of the held line decoded once for every
  // channel.
  std::vector<uint8_t> record = std::vector<uint8_t>(AVH_RECORD_BUFFER);
  std::vector<int16_t> line16 = std::vector<int16_t>(AVH_MAX_CHANNELS * AVH_LINE_SAMPLES);
  std::vector<uint8_t> line8 = std::vector<uint8_t>(AVH_MAX_CHANNELS * AVH_LINE_SAMPLES);
  int zeros16 = 0, zeros8 = 0;
  int heldLine = -1;
  int firstLineRead = 0, lastLineRead = -1;

  // Extents of the earth locations seen by the scan pass.
  double minLatitude = 999.99, maxLatitude = -999.99, minLongitude = 999.99, maxLongitude = -999.99;

  int haveTle = 0;
  char tleLine1[81] = {}, tleLine2[81] = {};

  // Scan pass and text segment.
  int scanDone = 0;
  std::vector<std::string> text;
  int textBuilt = 0;

  // Control points.
  int gcpSegment = 0;
  std::vector<AVHGcp> gcps;
  int gcpLineStep = 0;
  int earthFirstPixel = 0, earthPixelStep = 0;
  int singleGcp = 0;
  double singlePixel = 0, singleLine = 0, singleLongitude = 0, singleLatitude = 0;

  int frameSync = 0;
  int32_t frameWords[AVH_FRAME_WORDS] = {};

  // Calibration accumulators.
  int64_t prtSum[4] = {}, prtCount[4] = {};
  int prtSlot = 0, prtStarted = 0;
  int64_t blackbodySum[3] = {}, spaceSum[5] = {};
  double slopeSum[5] = {}, interceptSum[5] = {};
  int calibrationRecords = 0;

  int sideFile = 0;
  StringList metadata = nullptr;
  int orbitSegment = 0;
  struct GDBSatEphemeris* ephemeris = nullptr;

  // KLM headers.
  AKLMArsHeader ars = {};
  AKLMDataSetHeader klmHeader = {};
  AKLMDataRecord* klmRecord = nullptr;

  // CEOS product sets: the companion files (the image file holds the data
  // records) and their records.
  FILE* ceosLeader = nullptr;
  FILE* ceosImage = nullptr;
  FILE* ceosTrailer = nullptr;
  std::string ceosImagePath;
  std::unique_ptr<AVHCeosRecords> ceos;
  int channel3A = 0;

  AVHFileRecord() = default;
  ~AVHFileRecord();
  AVHFileRecord(const AVHFileRecord&) = delete;
  AVHFileRecord& operator=(const AVHFileRecord&) = delete;
};

// The probe: nonzero when the file is an AVHRR variant this driver opens.
ZYQ_API int AVHTestOpen(const GDBTestInfo* probe);
// The variant of a file from its first 200 bytes (the file is read for the
// station variants' second frame), or 0.
ZYQ_API int GetAVHRRFormat(const uint8_t* first200, FILE* fp);
// The record layout of a level-1b file: 1 with the data type, packed flag
// and record size set, or 0 when no size gives `count` consecutive scan
// line numbers.
ZYQ_API int CheckLACFormat(FILE* fp, int* dataType, int* packed, int* recordSize, int count);
ZYQ_API int CheckGACFormat(FILE* fp, int* dataType, int* packed, int* recordSize, int count);
// n 10-bit samples of packed data (three per big-endian 32-bit word) into
// n words.
ZYQ_API void AVHDecodePackedData(const uint8_t* bytes, int n, int32_t* words);
// n 10-bit samples of 16-bit words (high byte first, or low byte first when
// littleEndian is set) into n words.
ZYQ_API void AVHDecodeUnpackedData(const uint8_t* bytes, int n, int32_t* words, int littleEndian);

// Fills the geometry and header data of the record's variant, defines the
// raw image and its function channels. Raises errors for files whose
// layout is unusable.
void AVHSetUpVariant(AVHFileRecord* r, const uint8_t* first200);
// Reads data record `index` (from 0) into the record buffer: false when
// the file holds no whole record there.
bool AVHReadDataRecord(AVHFileRecord* r, int index);
// The telemetry words of the record in the buffer into r->frameWords.
void AVHDecodeFrameWords(AVHFileRecord* r);
