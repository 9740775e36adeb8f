// AVHRR scene layouts: the probe and variant test, the record layouts of level-1b files found by scan-line
// continuity, the variant setups, the 10-bit sample decoders and the channel readers of the raw engine.
#include "base/gdbfrmts/avhrr/avhformat.h"

#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdbfrmts/avhrr/avhorbitseg.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "base/gdbfrmts/raw/rawtiles.h"
#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/sidefile.h"
#include "base/low/stringlist.h"

// The driver's lookup of a handle's record (null when unknown).
AVHFileRecord* AVHKnownRecord(FILE* fp);

namespace {

// Recognises AVHRR scenes, works out where their records and samples lie, and serves the pixels
// line by line. GetAVHRRFormat names the variant from the first 200 bytes and a few marks further
// into the file. AVHSetUpVariant then fills the AVHFileRecord with that variant's geometry and
// metadata, and DefineImage uses them to count the lines and install the channel readers. The
// readers fetch one record, decode its channels together and keep the rows, so other channels of
// the same line need no further read.
const uint8_t kSyncLittle[6] = {0x84, 0x02, 0x6F, 0x01, 0x5C, 0x03};
// The same three words as above, 644, 367 and 860, with the high byte first. SetUpLevel1b looks
// for these values again after unpacking.
const uint8_t kSyncBig[6] = {0x02, 0x84, 0x01, 0x6F, 0x03, 0x5C};

// Compares exactly, without regard to the header's length. The furthest use here ends at byte 38,
// well inside the 200 bytes AVHTestOpen demands.
bool TextAt(const uint8_t* h, int at, const char* text) { return std::memcmp(h + at, text, std::strlen(text)) == 0; }

// The title sits at byte 161, the DataFormat field of the KLM archive header, and is matched
// without regard to case.
bool Level1bTitle(const uint8_t* h) {
  return strncasecmp(reinterpret_cast<const char*>(h) + 161, "NOAA Level 1b", 13) == 0;
}

// At most 8 bytes can be compared. A null handle or a short read counts as no match, so variants
// that need a second mark are not recognised from the header alone.
bool BytesAt(FILE* fp, int64_t at, const uint8_t* bytes, int n) {
  uint8_t got[8] = {};
  return fp && DKRead(fp, got, at, n) == n && std::memcmp(got, bytes, static_cast<size_t>(n)) == 0;
}

// The kind of a CEOS file from its first record. Only a volume directory
// naming AVHRR is a scene of this driver; the other kinds are traced, and
// left to the CEOS driver.
bool CeosVolumeDirectory(const uint8_t* h) {
  // The first record must be number 1. The four code bytes and the record length then tell the
  // file kinds apart.
  if (TKVOSReadInt32(h) != 1) return false;
  const int32_t length = TKVOSReadInt32(h + 8);
  auto codes = [h](uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
    return h[4] == a && h[5] == b && h[6] == c && h[7] == d;
  };
  if (codes(0xC0, 0xC0, 0x12, 0x12) && length == 360) {
    if (std::string(reinterpret_cast<const char*>(h) + 76, 16).find("AVHRR") == std::string::npos) return false;
    Debug("AVHRR-CEOS Volume Directory File detected.\n");
    return true;
  }
  if (codes(0xC0, 0xC0, 0x3F, 0x12) && length == 360) {
    Debug("AVHRR-CEOS Null Volume Directory File detected.\n");
  } else if (codes(0x3F, 0xC0, 0x12, 0x12)) {
    if (length == 2520) Debug("AVHRR-CEOS Leader File detected.\n");
    if (length == 4140) Debug("AVHRR-CEOS Trailer File detected.\n");
    if (length == TKVOS_IMAGE_DATA_SIZE) Debug("AVHRR-CEOS Image File detected.\n");
  }
  return false;
}

// One possible record form of a level-1b file: its size in bytes, the sample type, whether three
// samples share a word, and a name for the trace.
struct Layout {
  int size;
  int dataType;
  int packed;
  const char* name;
};

// The image starts at byte 448 of a record, which explains sizes such as 448 + 2 * 2048 = 4544 for
// one 16-bit channel. Two 8-bit channels take the same space; ApplyTbmSelection settles that case
// afterwards.
const Layout kLacLayouts[] = {{14800, AVH_TYPE_16S, 1, "LAC-PACKED"}, {20928, AVH_TYPE_16S, 0, "LAC-UNPACK"},
                              {4544, AVH_TYPE_16S, 0, "LAC-1CHAN"},   {8640, AVH_TYPE_16S, 0, "LAC-2CHAN"},
                              {12736, AVH_TYPE_16S, 0, "LAC-3CHAN"},  {16832, AVH_TYPE_16S, 0, "LAC-4CHAN"},
                              {2496, AVH_TYPE_8U, 0, "LAC8-1CHAN"},   {6592, AVH_TYPE_8U, 0, "LAC8-3CHAN"},
                              {10688, AVH_TYPE_8U, 0, "LAC8-5CHAN"}};
// Here a line has 409 samples, and sizes are rounded up to a multiple of four: 448 + 2 * 409 =
// 1266 becomes 1268.
const Layout kGacLayouts[] = {
    {3220, AVH_TYPE_16S, 1, "GAC-PACKED"}, {4540, AVH_TYPE_16S, 0, "GAC-UNPACK"}, {1268, AVH_TYPE_16S, 0, "GAC-1CHAN"},
    {2084, AVH_TYPE_16S, 0, "GAC-2CHAN"},  {2904, AVH_TYPE_16S, 0, "GAC-3CHAN"},  {3720, AVH_TYPE_16S, 0, "GAC-4CHAN"},
    {860, AVH_TYPE_8U, 0, "GAC8-1CHAN"},   {1676, AVH_TYPE_8U, 0, "GAC8-3CHAN"},  {2496, AVH_TYPE_8U, 0, "GAC8-5CHAN"}};

// Finds the record size by trial. A candidate fits when the 16-bit scan-line numbers at the start
// of count successive records rise by exactly one; the first that fits wins, and the outputs are
// written only then.
int CheckLayouts(FILE* fp, const Layout* layouts, int headerRecords, int* dataType, int* packed, int* recordSize,
                 int count) {
  if (!fp || count < 2) return 0;
  // Both tables hold nine layouts, and this bound has to follow if one is added.
  for (int k = 0; k < 9; ++k) {
    const Layout& l = layouts[k];
    // Data begins after the 122-byte archive header and the header records, whose size is that of
    // the candidate. For LAC-PACKED the first number is read at 122 + 14800 = 14922.
    const int64_t first = 122 + static_cast<int64_t>(headerRecords) * l.size;
    bool fits = true;
    int previous = 0;
    for (int i = 0; i < count && fits; ++i) {
      uint8_t b[2];
      // A file with fewer than count data records at this size fails the candidate, so a short
      // file may need a smaller count.
      if (DKRead(fp, b, first + static_cast<int64_t>(i) * l.size, 2) != 2) {
        fits = false;
        break;
      }
      const int number = b[0] << 8 | b[1];
      if (i > 0 && number != previous + 1) fits = false;
      // Two numbers in sequence are weak evidence, so with a count of 2 a second number above
      // 20000 is also refused.
      if (count == 2 && i == 1 && number > 20000) fits = false;
      previous = number;
    }
    if (!fits) continue;
    *recordSize = l.size;
    *packed = l.packed;
    *dataType = l.dataType;
    DebugOver(0, "%s\n", l.name);
    return 1;
  }
  return 0;
}

// The file of the data records: the image file of a CEOS set, else the
// opened file itself.
FILE* DataFile(const AVHFileRecord& r) { return r.variant == AVH_CEOS ? r.ceosImage : r.handle; }

// A CEOS scene is opened by its volume directory, so the size must come from the image file's
// path.
int64_t FileSize(const AVHFileRecord& r) {
  const int64_t size = DKSize(r.variant == AVH_CEOS ? r.ceosImagePath.c_str() : r.path.c_str());
  return size;
}

// Channel selection of the archive header (file bytes 96 to 116), then the
// 8-bit layouts whose record sizes equal 16-bit ones.
void ApplyTbmSelection(AVHFileRecord* r, const uint8_t* h) {
  r->channelCount = 0;
  if (h[96] == 'Y') {
    // The selection bytes hold the binary value 1 here, unlike the letter Y in the KLM header.
    // channelMap receives the one-based channel numbers in file order.
    for (int c = 1; c <= AVH_MAX_CHANNELS; ++c)
      if (h[97 + c - 1] == 1) r->channelMap[r->channelCount++] = c;
  }
  if (r->channelCount > 0) {
    DebugOver(0, "Yes, channel selection\n");
    r->channelSelection = 1;
  } else {
    DebugOver(0, "No channel selection\n");
    // With no channel marked, the file is taken to hold the full set.
    for (int c = 1; c <= AVH_MAX_CHANNELS; ++c) r->channelMap[r->channelCount++] = c;
  }
  if (DebugMode > 0) {
    DKPrintf("<Channels: ");
    for (int i = 0; i < r->channelCount; ++i) DKPrintf("%d ", r->channelMap[i]);
    DKPrintf(">\n");
  }
  // Packed and 8-bit layouts have been identified already; only unpacked 16-bit ones can be
  // mistaken.
  if (r->dataType != AVH_TYPE_16S || r->packed) return;
  const bool lac = r->variant == AVH_LAC;
  const int two = lac ? 4544 : 1268, four = lac ? 8640 : 2084;
  // A LAC record of 4544 bytes found as LAC-1CHAN but with two channels selected must hold 8-bit
  // samples: 448 + 2 * 2048 = 4544. The same reasoning makes 8640 bytes with four channels 8-bit.
  if ((r->recordSize == two && r->channelCount == 2) || (r->recordSize == four && r->channelCount == 4)) {
    r->dataType = AVH_TYPE_8U;
    DebugOver(0, "Readjusting to %s8-%dCHAN\n", lac ? "LAC" : "GAC", r->channelCount);
  }
}

int ChannelReader16(FILE* fp, intptr_t channel, int line, int pixels, void* buffer);
int ChannelReader8(FILE* fp, intptr_t channel, int line, int pixels, void* buffer);

// Lines from the file size, the raw image and its function channels.
void DefineImage(AVHFileRecord* r) {
  const int64_t size = FileSize(*r);
  if (size >= 0) {
    // Only whole records count. A packed LAC file of 1,500,000 bytes has its first record at
    // 14922, and 1485078 / 14800 gives 100 lines. A file no longer than its header gives 0 and is
    // refused below.
    const int64_t lines = size > r->firstRecordOffset ? (size - r->firstRecordOffset) / r->recordSize : 0;
    r->lines = static_cast<int>(std::min<int64_t>(lines, 0x7fffffff));
  } else {
    // Without a size from the disk layer, the level-1b header's own scan count is used; the other
    // variants fall back to 2000 lines.
    r->lines = (r->variant == AVH_LAC || r->variant == AVH_GAC) ? r->dataSet.NumScans : 2000;
  }
  if (r->lines < 1) IMPErrChar(177, IMP_ERROR, "filename", r->path.c_str());
  // Starts at the last line so that the minimum taken in ReadChannelLine moves down to the lowest
  // line really read.
  r->firstLineRead = r->lines - 1;
  if (RawDefine(r->handle, r->pixels, r->lines, r->channelCount, r->dataType, RAW_INTERLEAVE_BAND, 0) != 0)
    IMPError(IMPErrno(), IMP_ERROR, "%s", IMPErrString());
  // The raw definition above supplies the image's shape, but the samples come from these
  // functions. The last argument is the zero-based channel index that the reader receives as its
  // channel.
  for (int k = 1; k <= r->channelCount; ++k)
    FCNSetChanInfo(r->handle, k, r->dataType, 1, r->dataType == AVH_TYPE_16S ? ChannelReader16 : ChannelReader8,
                   nullptr, k - 1);
}

// Needs recordSize, dataType and packed to be set already, since the offsets and the channel
// selection are derived from them.
void SetUpLevel1b(AVHFileRecord* r, const uint8_t* first200) {
  const bool lac = r->variant == AVH_LAC;
  DebugOver(0, lac ? "<HandleLACFormat>\n" : "<HandleGACFormat>\n");
  r->headerLength = 122;
  r->dataSetHeaderOffset = 122;
  // LAC files have one header record and GAC files two, the same counts that CheckLACFormat and
  // CheckGACFormat use when searching for the layout.
  r->dataSetHeaderLength = lac ? r->recordSize : 2 * r->recordSize;
  r->firstRecordOffset = 122 + static_cast<int64_t>(r->dataSetHeaderLength);
  r->frameWordsOffset = 308;
  r->imageDataOffset = 448;
  r->pixels = lac ? AVH_LINE_SAMPLES : 409;
  r->gcpSegment = r->orbitSegment = r->singleGcp = 1;
  r->earthFirstPixel = lac ? 24 : 4;
  r->earthPixelStep = lac ? 40 : 8;
  AVHSetTBMHeader(first200, &r->tbm);
  ApplyTbmSelection(r, first200);
  // The buffer is at least 188 bytes and starts as zeros, so a small record size or a short read
  // leaves zero fields for the parser.
  std::vector<uint8_t> dsh(std::max(r->dataSetHeaderLength, 188), 0);
  DKRead(r->handle, dsh.data(), r->dataSetHeaderOffset, r->dataSetHeaderLength);
  AVHSetDataSetHeader(dsh.data(), &r->dataSet);
  // A first record that cannot be read is no error; the scan-line fields and frame words are
  // simply left unset.
  if (AVHReadDataRecord(r, 0)) {
    AVHSetDataRecord(r->record.data(), lac ? AVH_RECORD_LAC : AVH_RECORD_GAC, &r->dataRecord);
    // The telemetry is packed when its first words are the frame sync;
    // otherwise it is taken as 16-bit words.
    AVHDecodePackedData(r->record.data() + r->frameWordsOffset, AVH_FRAME_WORDS, r->frameWords);
    // The words are first unpacked on trial. The result decides frameSync, and AVHDecodeFrameWords
    // then decodes them again in the form found.
    r->frameSync = r->frameWords[0] == 644 && r->frameWords[1] == 367 && r->frameWords[2] == 860;
    AVHDecodeFrameWords(r);
  }
}

// Most sizes settle the sample type alone, but two in each family do not. A LAC record of 6144
// bytes is 16-bit with one channel and 8-bit otherwise; 10240 bytes is 16-bit with two. GAC has
// the same ambiguity at 2360 and 3176.
int KlmDataType(bool lac, int size, int channels) {
  if (lac) {
    if (size == 6144) return channels == 1 ? AVH_TYPE_16S : AVH_TYPE_8U;
    if (size == 10240) return channels == 2 ? AVH_TYPE_16S : AVH_TYPE_8U;
    if (size == 4096 || size == 8192 || size == 12288) return AVH_TYPE_8U;
    if (size == 14336 || size == 15872 || size == 18432 || size == 22528) return AVH_TYPE_16S;
  } else {
    if (size == 2360) return channels == 1 ? AVH_TYPE_16S : AVH_TYPE_8U;
    if (size == 3176) return channels == 2 ? AVH_TYPE_16S : AVH_TYPE_8U;
    if (size == 1952 || size == 2768 || size == 3584) return AVH_TYPE_8U;
    if (size == 3992 || size == 4608 || size == 4816 || size == 5632) return AVH_TYPE_16S;
  }
  DebugOver(0, "Unrecognized data record size: %d\n", size);
  return AVH_TYPE_16S;
}

void SetUpKlm(AVHFileRecord* r) {
  const bool lac = r->variant == AVH_KLM_LAC;
  DebugOver(0, lac ? "<HandleKLMLACFormat>\n" : "<HandleKLMGACFormat>\n");
  uint8_t ars[512] = {};
  DKRead(r->handle, ars, 0, 512);
  AKLMSetArsHeader(ars, &r->ars);
  // The record length comes from the file: it must hold the scan-line
  // header the records are parsed from and fit the record buffer.
  r->recordSize = std::atoi(r->ars.SizeOfRecords);
  if (r->recordSize < 1264 || r->recordSize > AVH_RECORD_BUFFER) {
    std::fprintf(stderr, "Error: File, %s, is not a recognized AVHRR file.\n", r->path.c_str());
    IMPErrChar(177, IMP_ERROR, "filename", r->path.c_str());
  }
  r->headerLength = 512;
  r->dataSetHeaderOffset = 512;
  r->dataSetHeaderLength = r->recordSize;
  r->firstRecordOffset = 512 + static_cast<int64_t>(r->recordSize);
  r->frameWordsOffset = 0;
  r->imageDataOffset = 1264;
  r->pixels = lac ? AVH_LINE_SAMPLES : 409;
  r->gcpSegment = r->orbitSegment = r->singleGcp = 1;
  r->earthFirstPixel = lac ? 24 : 4;
  r->earthPixelStep = lac ? 40 : 8;
  r->metadata = AKLMAddArsHeaderMetadata("AVHRR_KLM_ARS_", &r->ars, r->metadata);
  // The header parser reads up to byte 686, so the buffer has at least that many bytes however
  // short the record is.
  std::vector<uint8_t> dsh(std::max(r->recordSize, 686), 0);
  DKRead(r->handle, dsh.data(), r->dataSetHeaderOffset, r->recordSize);
  AKLMSetDataSetHeader(dsh.data(), &r->klmHeader);
  r->metadata = AKLMAddDataSetHeaderMetadata("AVHRR_KLM_DSH_", &r->klmHeader, r->metadata);
  // Owned by the file record and deleted in its destructor.
  r->klmRecord = new AKLMDataRecord();
  if (AVHReadDataRecord(r, 0)) {
    // Records of the channel-selected and 8-bit forms share the scan-line
    // header of the full one; the buffer is zero past the record.
    const int length =
        r->recordSize == AKLM_GAC_RECORD || r->recordSize == AKLM_LAC_RECORD ? r->recordSize : AKLM_FRAC_RECORD;
    AKLMSetDataRecord(r->record.data(), r->klmRecord, length);
    r->metadata = AKLMAddDataRecordMetadata("AVHRR_KLM_DREC_", r->klmRecord, r->metadata);
    r->ascending = r->klmRecord->AscendFlag;
  }
  if (DebugMode > 1)
    for (char** e = r->metadata; e && *e; ++e) DKPrintf("%s\n", *e);
  AVHSetDataSetHeaderUsingKLMHeader(&r->dataSet, &r->klmHeader);
  r->channelCount = 0;
  // Here the flags are text, with Y marking a channel that is present. Unlike level-1b scenes, a
  // header without one is an error and not taken as the full set.
  for (int c = 1; c <= AVH_MAX_CHANNELS; ++c)
    if (r->ars.ChannelSelectFlags[c - 1] == 'Y') r->channelMap[r->channelCount++] = c;
  if (r->channelCount < 1)
    IMPError(11, IMP_ERROR, "@ProbWithARSheaderChanSelectFlag:Problem with ARS header channel select flags.\n");
  // Only the full five-channel forms of 15872 and 4608 bytes are packed three samples to a word.
  r->packed = r->recordSize == (lac ? 15872 : 4608);
  r->dataType = KlmDataType(lac, r->recordSize, r->channelCount);
}

// The geometry shared by the station variants: 16-bit frame words, five
// channels of 2,048 samples.
void StationGeometry(AVHFileRecord* r, int64_t firstRecord, int recordSize, int imageData) {
  // These files have no data set header record, so the header offset is simply that of the first
  // record. For the same reason dataSetHeaderLength is not set here.
  r->headerLength = static_cast<int>(firstRecord);
  r->dataSetHeaderOffset = firstRecord;
  r->firstRecordOffset = firstRecord;
  r->recordSize = recordSize;
  r->imageDataOffset = imageData;
  r->pixels = AVH_LINE_SAMPLES;
  r->dataType = AVH_TYPE_16S;
  r->channelCount = AVH_MAX_CHANNELS;
  for (int c = 1; c <= AVH_MAX_CHANNELS; ++c) r->channelMap[c - 1] = c;
}

// 1998 gives 98 and 2003 gives 3. A year already in two digits would turn negative, which is why
// SetUpDundee tests for it first.
int TwoDigitYear(int year) { return year < 2000 ? year - 1900 : year - 2000; }

void SetUpHrptFrames(AVHFileRecord* r) {
  // The second frame's sync mark shows the record length: found at 22528 in either byte order it
  // means 22528-byte records, otherwise 22180 is taken.
  const bool wide = BytesAt(r->handle, 22528, kSyncLittle, 6) || BytesAt(r->handle, 22528, kSyncBig, 6);
  StationGeometry(r, 0, wide ? 22528 : 22180, 1500);
  // The byte order is judged on the first record, whose offset StationGeometry has just set.
  r->littleEndianWords = BytesAt(r->handle, r->firstRecordOffset, kSyncLittle, 6) ? 1 : 0;
}

// The name and elements of the two-line element set in a station header;
// the set's line 1 starts at byte 21, or at 55 when byte 22 is not "1".
void TleFromHeader(AVHFileRecord* r, const std::vector<uint8_t>& header, bool fixedStart) {
  // The parser gets one fixed form: 21 name bytes followed by 289 bytes of element lines, 310 in
  // total, wherever the lines started. The header must reach at least byte 55 + 289 = 344.
  std::vector<uint8_t> buffer(310, 0);
  const size_t start = fixedStart || header[22] == '1' ? 21 : 55;
  std::copy(header.begin(), header.begin() + 21, buffer.begin());
  std::copy(header.begin() + static_cast<std::ptrdiff_t>(start),
            header.begin() + static_cast<std::ptrdiff_t>(start + 289), buffer.begin() + 21);
  AVHSetNameAndOrbElemFromBuffer(buffer.data(), &r->dataSet, r->tleLine1, r->tleLine2);
  // The elements count as present only if the two lines begin with their own line numbers, 1 and
  // 2.
  r->haveTle = r->tleLine1[0] == '1' && r->tleLine2[0] == '2';
}

// Besides reading the file's first bytes it resets dataSet, so it has to run before anything is
// parsed into that structure. A short read leaves zeros at the end.
std::vector<uint8_t> Header(AVHFileRecord* r, int length) {
  std::vector<uint8_t> header(static_cast<size_t>(length), 0);
  DKRead(r->handle, header.data(), 0, length);
  r->dataSet = AVHDataSetHeader();
  return header;
}

void SetUpSatlantic(AVHFileRecord* r) {
  StationGeometry(r, 22180, 22180, 1500);
  r->littleEndianWords = 1;
  // Header is an argument and so runs before TleFromHeader fills the data set it has cleared.
  TleFromHeader(r, Header(r, 22180), false);
  // The start year is taken from the epoch of the orbital elements.
  r->dataSet.StartYear = r->dataSet.EpochYear;
}

void SetUpQuorum(AVHFileRecord* r) {
  // Two leading blocks of 22180 bytes come before the first record, so data starts at 44360.
  StationGeometry(r, 44360, 22180, 1500);
  r->littleEndianWords = 1;
  const std::vector<uint8_t> h = Header(r, 44360);
  TleFromHeader(r, h, true);
  // The count of seconds since 1970 is stored as two little-endian 16-bit words, the high word
  // first. The bytes 9A 3B 00 CA give 0x3B9ACA00, or 1,000,000,000.
  int64_t seconds = ((int64_t{h[22187]} * 256 + h[22186]) * 256 + h[22189]) * 256 + h[22188];
  int year = 1970;
  // Whole years are taken off until the rest falls within one. For 1,000,000,000 seconds this
  // stops in 2001 with day 252 and 6400 seconds left, giving StartYear 1 and StartMilli 6,400,000.
  for (;;) {
    const int64_t days = year % 4 == 0 ? 366 : 365;
    if (seconds < days * 86400) break;
    seconds -= days * 86400;
    ++year;
  }
  r->dataSet.StartYear = TwoDigitYear(year);
  r->dataSet.StartDay = static_cast<int32_t>(seconds / 86400 + 1);
  r->dataSet.StartMilli = static_cast<int32_t>(seconds % 86400 * 1000);
  r->dataSet.StartDate = AVHComputeDate(r->dataSet.StartYear, r->dataSet.StartDay, r->dataSet.StartMilli);
}

// The Dartcom side file: the path with its extension (after the base
// name's last dot) replaced by "rpd", 38 lines of up to 48 characters.
void ReadDartcomSideFile(AVHFileRecord* r) {
  std::string side = r->path;
  const size_t slash = side.find_last_of("/\\");
  const size_t dot = side.find_last_of('.');
  // A dot counts only behind the last slash, so "a.b/scene" keeps its directory and becomes
  // "a.b/scene.rpd".
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) side.resize(dot);
  side += ".rpd";
  // The side file is optional; without it the scene still opens, just without date and orbit.
  if (!DKCheck(side.c_str())) return;
  DKCloser file(DKOpen(side.c_str(), AVH_FORMAT, "r"));
  if (!file.fp) return;
  std::vector<std::string> lines;
  for (int i = 0; i < 38; ++i) {
    const char* line = DKReadLine(file.fp);
    // The 38 lines are collected before anything is stored, so a shorter file leaves the data set
    // untouched.
    if (!line) return;
    lines.emplace_back(std::string(line).substr(0, 48));
  }
  if (lines[0].compare(0, 11, "\" Satellite") != 0) return;
  // Lines are numbered from 1 here while the vector counts from 0. The width cuts off any text
  // behind the number, and atof gives 0 where there is none.
  auto number = [&](int line, size_t width) { return std::atof(lines[size_t(line - 1)].substr(0, width).c_str()); };
  AVHDataSetHeader& h = r->dataSet;
  std::string name = lines[1].size() > 1 ? lines[1].substr(1, 7) : "";
  // Puts a dash in the fifth place, turning "NOAA 14" into "NOAA-14".
  if (name.size() > 4) name[4] = '-';
  AVHstrncpy(h.SatelliteName, name.c_str(), AVH_SATELLITE_NAME_LENGTH);
  const int year = int(number(7, 6)), month = int(number(8, 3)), day = int(number(9, 4));
  const int hour = int(number(10, 4)), minute = int(number(11, 4)), second = int(number(12, 4));
  h.StartYear = TwoDigitYear(year);
  // Counted from 1, as the day of year of every other variant.
  h.StartDay = month >= 1 && month <= 12 ? AVHConvertDateToDayOfYear(year, month, day) : day;
  h.StartMilli = second * 1000 + minute * 60000 + hour * 3600000;
  h.StartDate = AVHComputeDate(h.StartYear, h.StartDay, h.StartMilli);
  const double degrees = 57.29577951308232;
  // The angles in the side file are in radians and are stored in degrees.
  h.MeanAnomaly = number(29, 48) * degrees;
  h.RAAN = number(30, 48) * degrees;
  h.ArgOfPerigee = number(31, 48) * degrees;
  h.Eccentricity = number(32, 48);
  h.Inclination = number(33, 48) * degrees;
  h.MeanMotion = number(34, 48) * 229.1831180523293;
  h.EpochDate = number(38, 48);
  // Derived from the mean motion, which therefore has to be set first.
  h.SemiMajorAxis = AVHComputeSemiMajorAxis(h.MeanMotion);
  r->sideFile = 1;
}

void SetUpDartcom(AVHFileRecord* r) {
  // The image offset is 10 bytes less than the 1500 of the other station variants, because these
  // records leave out the first five 16-bit words of the frame.
  StationGeometry(r, 0, 22016, 1490);
  r->littleEndianWords = 1;
  ReadDartcomSideFile(r);
}

void SetUpDundee(AVHFileRecord* r) {
  StationGeometry(r, 22180, 22180, 1500);
  r->littleEndianWords = BytesAt(r->handle, r->firstRecordOffset, kSyncLittle, 6) ? 1 : 0;
  const std::vector<uint8_t> h = Header(r, 22180);
  std::vector<std::string> words;
  std::string word;
  // Splits 512 header bytes from byte 26 into words at blanks and line ends. Runs of separators
  // give no empty words, so the positions used below count real words.
  for (int i = 26; i < 26 + 512; ++i) {
    const char c = static_cast<char>(h[static_cast<size_t>(i)]);
    if (c == ' ' || c == '\r' || c == '\n') {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(word);
  // A header without words is accepted; the image opens with an unnamed satellite.
  if (words.empty()) return;
  std::snprintf(r->dataSet.SatelliteName, sizeof r->dataSet.SatelliteName, "NOAA-%.6s", words[0].c_str());
  if (words.size() > 1) {
    // A year already written with two digits stays as it is.
    const int year = std::atoi(words[1].c_str());
    r->dataSet.StartYear = year < 100 ? year : TwoDigitYear(year);
  }
  // Word 12 is a digit that gives the direction: 0 to 4 store 0 and 5 to 9 store 1. Other values
  // leave the earlier setting alone.
  if (words.size() > 12) {
    const int code = std::atoi(words[12].c_str());
    if (code >= 0 && code <= 9) r->ascending = code <= 4 ? 0 : 1;
  }
}

// A CEOS companion: the path with its last three characters replaced.
std::string Companion(const std::string& path, const char* extension) {
  // "scene.vol" with "led" becomes "scene.led". A path under three characters is replaced entirely
  // by the extension.
  return path.substr(0, path.size() < 3 ? 0 : path.size() - 3) + extension;
}

// Reads the CEOS records of one file into their parsed forms and adds
// their entries to the scene's metadata.
struct CeosReader {
  AVHFileRecord* r;
  FILE* fp;
  // One buffer serves successive records, so the pointer returned by Read holds only until the
  // next Read.
  std::vector<uint8_t> raw;

  // The record of `size` bytes at `at`; the length its header states must
  // lie within what was read and cover the `needed` bytes its setter reads.
  const uint8_t* Read(int64_t at, int size, int needed, const char* kind) {
    // Filled with zeros first, so no bytes of the previous record remain behind a short read.
    raw.assign(static_cast<size_t>(size), 0);
    TKVOSCheckRecord(raw.data(), DKRead(fp, raw.data(), at, size), needed, kind);
    return raw.data();
  }
  template <class R>
  void Record(int64_t at, int size, int needed, const char* kind, void (*set)(const uint8_t*, R*),
              StringList (*add)(const char*, const R*, StringList), const char* prefix, R* record) {
    set(Read(at, size, needed, kind), record);
    r->metadata = add(prefix, record, r->metadata);
  }
  // The file descriptor record at the start of the file, with its variable
  // segment from byte 180.
  template <class S>
  void Descriptor(int size, int segmentSize, const char* kind, const char* prefix, TKVOSFileDescriptorRecord* record,
                  void (*set)(const uint8_t*, S*), StringList (*add)(const char*, const S*, StringList),
                  const char* segmentPrefix, S* segment) {
    // The fixed part and the variable segment share one read: Read must cover both, and the
    // segment is then parsed straight from the held buffer.
    TKVOSSetFileDescriptorRecord(Read(0, size, TKVOS_FDR_SIZE + segmentSize, kind), record);
    set(raw.data() + TKVOS_FDR_SIZE, segment);
    r->metadata = TKVOSAddFileDescRecMetadata(prefix, record, r->metadata);
    r->metadata = add(segmentPrefix, segment, r->metadata);
  }
};

FILE* OpenCompanion(const std::string& path, const char* trace) {
  DebugOver(0, trace, path.c_str());
  // Null means the file is absent or could not be opened; the caller decides whether that is an
  // error.
  return DKCheck(path.c_str()) ? DKOpen(path.c_str(), AVH_FORMAT, "r") : nullptr;
}

void ReadVolumeDirectory(AVHFileRecord* r) {
  TKVOSVolumeDirectory& v = r->ceos->volume;
  CeosReader in{r, r->handle, {}};
  in.Record(0, TKVOS_VDR_SIZE, TKVOS_VDR_SIZE, "volume descriptor", TKVOSSetVolumeDescriptorRecord,
            TKVOSAddVolDescRecMetadata, "AVHRR_CEOS_VDR_", &v.DescriptorRecord);
  // The order is that of the file: the leader, image and trailer pointers follow the volume
  // descriptor directly, and the text record comes after them.
  const std::pair<TKVOSFilePointerRecord*, const char*> pointers[] = {{&v.LeaderPointerRecord, "AVHRR_CEOS_VLFPR_"},
                                                                      {&v.ImagePointerRecord, "AVHRR_CEOS_VIFPR_"},
                                                                      {&v.TrailerPointerRecord, "AVHRR_CEOS_VTFPR_"}};
  int64_t at = TKVOS_VDR_SIZE;
  for (const auto& [record, prefix] : pointers) {
    in.Record(at, TKVOS_FPR_SIZE, TKVOS_FPR_SIZE, "file pointer", TKVOSSetFilePointerRecord, TKVOSAddFilePtrRecMetadata,
              prefix, record);
    at += TKVOS_FPR_SIZE;
  }
  in.Record(at, 360, TKVOS_TEXT_SIZE, "text", TKVOSSetTextRecord, TKVOSAddTextRecMetadata, "AVHRR_CEOS_VTR_",
            &v.TextRecord);
}

void ReadLeader(AVHFileRecord* r) {
  TKVOSLeaderFile& l = r->ceos->leader;
  CeosReader in{r, r->ceosLeader, {}};
  // The leader consists of records of 2520 bytes, so record k starts at 2520 * k: header 2520, map
  // projection 5040, and so on up to the calibration at 12600.
  in.Descriptor(2520, TKVOS_LFDVS_SIZE, "leader file descriptor", "AVHRR_CEOS_LFDR_", &l.DescriptorRecord,
                TKVOSSetLeaderFileDescriptorVariableSegment, TKVOSAddLeaderFileDescVarSegMetadata, "AVHRR_CEOS_LFDVS_",
                &l.DescriptorSegment);
  in.Record(2520, 2520, TKVOS_HEADER_SIZE, "header", TKVOSSetHeaderRecord, TKVOSAddHeaderRecMetadata,
            "AVHRR_CEOS_LFHR_", &l.HeaderRecord);
  in.Record(5040, 2520, TKVOS_MPR_SIZE, "map projection", TKVOSSetMapProjectionRecord, TKVOSAddMapProjRecMetadata,
            "AVHRR_CEOS_LFMPR_", &l.MapProjectionRecord);
  // Only 12 bytes are required here and for the radiometric calibration, while the other records
  // must cover their whole parsed size.
  in.Record(7560, 2520, 12, "ground control point", TKVOSSetGroundControlPointRecord, TKVOSAddGCPRecMetadata,
            "AVHRR_CEOS_LFGCPR_", &l.GCPRecord);
  in.Record(10080, 2520, TKVOS_EPHEMERIS_SIZE, "ephemeris", TKVOSSetEphemerisRecord, TKVOSAddEphemerisRecMetadata,
            "AVHRR_CEOS_LFER_", &l.EphemerisRecord);
  in.Record(12600, 2520, 12, "radiometric calibration", TKVOSSetRadiometricCalibrationRecord, TKVOSAddRadCalRecMetadata,
            "AVHRR_CEOS_LFRCR_", &l.RadCalRecord);
}

void ReadImageDescriptor(AVHFileRecord* r) {
  AVHCeosRecords& c = *r->ceos;
  CeosReader in{r, r->ceosImage, {}};
  in.Descriptor(TKVOS_IMAGE_DATA_SIZE, TKVOS_IFDVS_SIZE, "image file descriptor", "AVHRR_CEOS_IFDR_",
                &c.imageDescriptor, TKVOSSetImageFileDescVarSegment, TKVOSAddImageFileDescVarSegMetadata,
                "AVHRR_CEOS_IFDVS_", &c.imageSegment);
}

void ReadTrailer(AVHFileRecord* r) {
  AVHCeosRecords& c = *r->ceos;
  CeosReader in{r, r->ceosTrailer, {}};
  in.Descriptor(TKVOS_TRAILER_SIZE, TKVOS_TFDVS_SIZE, "trailer file descriptor", "AVHRR_CEOS_TFDR_",
                &c.trailerDescriptor, TKVOSSetTrailerFileDescVarSegment, TKVOSAddTrailerFileDescVarSegMetadata,
                "AVHRR_CEOS_TFDVS_", &c.trailerSegment);
  // The descriptor fills record 0, so the five trailer records start at one to five times the
  // record size. Each gets its own numbered prefix to keep the entry names apart.
  for (int k = 1; k <= 5; ++k) {
    char prefix[32];
    std::snprintf(prefix, sizeof prefix, "AVHRR_CEOS_TFTR%d_", k);
    in.Record(int64_t{TKVOS_TRAILER_SIZE} * k, TKVOS_TRAILER_SIZE, TKVOS_TRAILER_SIZE, "trailer", TKVOSSetTrailerRecord,
              TKVOSAddTrailerRecMetadata, prefix, &c.trailer[k - 1]);
  }
}

// A CEOS product set opened by its volume directory: the leader and image
// files must be there, a missing trailer only warns.
void SetUpCeos(AVHFileRecord* r) {
  // Must exist before the Read functions below, which store into it.
  r->ceos = std::make_unique<AVHCeosRecords>();
  const std::string leader = Companion(r->path, "led"), image = Companion(r->path, "img"),
                    trailer = Companion(r->path, "trl");
  r->ceosLeader = OpenCompanion(leader, "Leader File: %s\n");
  if (!r->ceosLeader)
    IMPError(11, IMP_ERROR, NLSLookup("@CEOSLeader_FLN_NotFound:CEOS Leader File, %s, not found.\n"), leader.c_str());
  r->ceosImage = OpenCompanion(image, "Image File: %s\n");
  if (!r->ceosImage)
    IMPError(11, IMP_ERROR, NLSLookup("@CEOSImage_FLN_NotFound:CEOS Image File, %s, not found.\n"), image.c_str());
  // Kept for FileSize, which finds the line count from this path.
  r->ceosImagePath = image;
  r->ceosTrailer = OpenCompanion(trailer, "Trailer File: %s\n");
  if (!r->ceosTrailer)
    IMPError(11, IMP_WARNING, NLSLookup("@CEOSTrailer_FLN_NotFound:CEOS Trailer File, %s, not found.\n"),
             trailer.c_str());
  ReadVolumeDirectory(r);
  ReadLeader(r);
  ReadImageDescriptor(r);
  if (r->ceosTrailer) ReadTrailer(r);
  // The leader must have been read before this call and before the pass text below is looked at.
  AVHSetDataSetHeaderUsingLeaderFile(&r->dataSet, &r->ceos->leader);
  const char* pass = r->ceos->leader.HeaderRecord.AscendDescendFlagAndYear1;
  // Text starting with ASCEND gives 0 and DESCEND gives 1, in either case of letters; other text
  // gives -1.
  r->ascending = strncasecmp(pass, "ASCEND", 6) == 0 ? 0 : strncasecmp(pass, "DESCEND", 7) == 0 ? 1 : -1;
  r->headerLength = TKVOS_IMAGE_DATA_SIZE;
  r->dataSetHeaderOffset = TKVOS_IMAGE_DATA_SIZE;
  r->dataSetHeaderLength = 0;
  // The image file's descriptor has the size of one image record, so the first line starts one
  // record in.
  r->firstRecordOffset = TKVOS_IMAGE_DATA_SIZE;
  r->recordSize = TKVOS_IMAGE_DATA_SIZE;
  r->frameWordsOffset = 0;
  r->imageDataOffset = 36;
  r->pixels = AVH_LINE_SAMPLES;
  r->dataType = AVH_TYPE_16S;
  r->channelCount = AVH_MAX_CHANNELS;
  for (int c = 1; c <= AVH_MAX_CHANNELS; ++c) r->channelMap[c - 1] = c;
  r->orbitSegment = 1;
}

// The samples of the held record: one row of AVH_LINE_SAMPLES per file
// channel, interleaved by pixel in the record (CEOS records hold the five
// rows one after another, big-endian).
template <class T>
void DecodeImage(AVHFileRecord* r, T* rows) {
  const int n = r->pixels * r->channelCount;
  const uint8_t* data = r->record.data() + r->imageDataOffset;
  if (r->variant == AVH_CEOS) {
    for (int c = 0; c < r->channelCount; ++c)
      for (int p = 0; p < r->pixels; ++p) {
        // Line c of the record holds channel c whole, so sample p lies at 2 * (c * 2048 + p). The
        // value is taken as a signed 16-bit number, without the 10-bit mask used for the other
        // variants.
        const uint8_t* s = data + 2 * (static_cast<size_t>(c) * AVH_LINE_SAMPLES + p);
        rows[c * AVH_LINE_SAMPLES + p] = static_cast<T>(static_cast<int16_t>(s[0] << 8 | s[1]));
      }
    return;
  }
  // The bytes really available for samples. The limits below depend on it, so a record too short
  // for its channels leaves the remaining samples at 0.
  const int room = std::max(0, std::min<int>(r->recordSize, AVH_RECORD_BUFFER) - r->imageDataOffset);
  std::vector<int32_t> samples(static_cast<size_t>(n), 0);
  if (sizeof(T) == 1 || r->dataType == AVH_TYPE_8U) {
    for (int i = 0; i < n && i < room; ++i) samples[static_cast<size_t>(i)] = data[i];
  } else if (r->packed) {
    // Four bytes hold three samples. A 14800-byte record leaves 14352 bytes, enough for 10764
    // samples, where five channels of 2048 need 10240.
    AVHDecodePackedData(data, std::min(n, room / 4 * 3), samples.data());
  } else {
    AVHDecodeUnpackedData(data, std::min(n, room / 2), samples.data(), r->littleEndianWords);
  }
  // Turns pixel order into channel rows. Rows are AVH_LINE_SAMPLES apart even for the 409-pixel
  // GAC lines, and ReadChannelLine counts on that spacing.
  for (int p = 0; p < r->pixels; ++p)
    for (int c = 0; c < r->channelCount; ++c)
      rows[c * AVH_LINE_SAMPLES + p] = static_cast<T>(samples[static_cast<size_t>(p * r->channelCount + c)]);
}

template <class T>
int ReadChannelLine(FILE* fp, intptr_t channel, int line, int pixels, void* buffer, std::vector<T>& rows, int& zeros) {
  AVHFileRecord* r = AVHKnownRecord(fp);
  if (!r || !buffer || channel < 0 || channel >= r->channelCount) return 0;
  // A request wider than the image is cut, and the returned count tells the caller how many
  // samples were written.
  const int n = std::min(pixels, r->pixels);
  // The decoded rows are kept per line, so reading five channels of one line costs one disk read
  // and one decode.
  if (line != r->heldLine) {
    // Set before the read, so a line that failed is also remembered and its other channels do not
    // try the disk again.
    r->heldLine = line;
    r->firstLineRead = std::min(r->firstLineRead, line);
    r->lastLineRead = std::max(r->lastLineRead, line);
    if (!AVHReadDataRecord(r, line)) {
      // A line past the end, or cut short, reads as zeros; the rows are
      // cleared once until a record is decoded again.
      if (!zeros) std::fill(rows.begin(), rows.end(), 0);
      zeros = 1;
    } else {
      zeros = 0;
      DecodeImage(r, rows.data());
    }
  }
  std::memcpy(buffer, rows.data() + channel * AVH_LINE_SAMPLES, sizeof(T) * static_cast<size_t>(n));
  return n;
}

// The record keeps separate rows for 16-bit and 8-bit samples; DefineImage installs just one of
// the two readers, chosen by the file's data type.
int ChannelReader16(FILE* fp, intptr_t channel, int line, int pixels, void* buffer) {
  AVHFileRecord* r = AVHKnownRecord(fp);
  return r ? ReadChannelLine(fp, channel, line, pixels, buffer, r->line16, r->zeros16) : 0;
}

int ChannelReader8(FILE* fp, intptr_t channel, int line, int pixels, void* buffer) {
  AVHFileRecord* r = AVHKnownRecord(fp);
  return r ? ReadChannelLine(fp, channel, line, pixels, buffer, r->line8, r->zeros8) : 0;
}

}  // namespace

// Releases what the record owns besides the image handle itself, which is not closed here. Each
// companion is closed in its own trap, so an error in one does not keep the others open.
AVHFileRecord::~AVHFileRecord() {
  for (FILE* companion : {ceosLeader, ceosImage, ceosTrailer})
    if (companion) IMPTrapHere([companion] { DKClose(companion); });
  StringListFree()(metadata);
  delete klmRecord;
  AVHDestroyEphemerisSegRecord(ephemeris);
}

int GetAVHRRFormat(const uint8_t* h, FILE* fp) {
  // This test must come before the one for "NSS.": a KLM header keeps its data set name at byte 30
  // too, and would otherwise be taken for an older level-1b file.
  if (Level1bTitle(h)) {
    if (h[34] == 'G') return AVH_KLM_GAC;
    return h[34] == 'H' || h[34] == 'L' ? AVH_KLM_LAC : 0;
  }
  if (TextAt(h, 30, "NSS.")) {
    if (h[34] == 'G') return AVH_GAC;
    if (h[34] == 'H' || h[34] == 'L') return AVH_LAC;
    // When the letter does not decide, the high four bits of byte 123 do: 1 and 3 mean LAC and 2
    // means GAC, so 0x21 is a GAC file.
    const int kind = h[123] >> 4;
    return kind == 1 || kind == 3 ? AVH_LAC : kind == 2 ? AVH_GAC : 0;
  }
  if (TextAt(h, 34, "HRPT")) return AVH_LAC;
  const uint8_t dartcomMark[2] = {0x95, 0x00};
  // Two bytes are little evidence, so the mark must appear again at the start of the second
  // 22016-byte record.
  if (std::memcmp(h, dartcomMark, 2) == 0) return BytesAt(fp, 22016, dartcomMark, 2) ? AVH_DARTCOM : 0;
  const uint8_t stationMark[4] = {0x00, 0x80, 0x00, 0x80}, quorumMark[4] = {0x00, 0x80, 0x00, 0x81};
  if (std::memcmp(h, stationMark, 4) == 0) {
    // Both station forms may start with the same mark. Frame sync after one block means Satlantic;
    // a second header mark there and sync after two blocks means Quorum.
    if (BytesAt(fp, 22180, kSyncLittle, 6)) return AVH_SATLANTIC;
    return BytesAt(fp, 22180, quorumMark, 4) && BytesAt(fp, 44360, kSyncLittle, 6) ? AVH_QUORUM : 0;
  }
  if (std::memcmp(h, kSyncLittle, 6) == 0 || std::memcmp(h, kSyncBig, 6) == 0) return AVH_HRPT_MF;
  if (TextAt(h, 0, "Dundee")) return BytesAt(fp, 22180, kSyncLittle, 6) ? AVH_DUNDEE : 0;
  return CeosVolumeDirectory(h) ? AVH_CEOS : 0;
}

int AVHTestOpen(const GDBTestInfo* probe) {
  // The tests look at fixed offsets up to byte 173 without checking the length, so shorter headers
  // are turned away here.
  if (!probe || probe->kind != GDB_PROBE_FILE || !probe->header || probe->headerLength < 200) return 0;
  return GetAVHRRFormat(reinterpret_cast<const uint8_t*>(probe->header), probe->fp) != 0 ? 1 : 0;
}

int CheckLACFormat(FILE* fp, int* dataType, int* packed, int* recordSize, int count) {
  return CheckLayouts(fp, kLacLayouts, 1, dataType, packed, recordSize, count);
}

int CheckGACFormat(FILE* fp, int* dataType, int* packed, int* recordSize, int count) {
  return CheckLayouts(fp, kGacLayouts, 2, dataType, packed, recordSize, count);
}

// A big-endian 32-bit word holds three 10-bit samples in its low 30 bits, the first one highest.
// The bytes 28 45 BF 5C give 644, 367 and 860. Reading n samples takes the words up to the one
// holding the last sample, so 4 samples need 8 bytes.
void AVHDecodePackedData(const uint8_t* bytes, int n, int32_t* words) {
  for (int i = 0; i < n; ++i) {
    const uint8_t* p = bytes + 4 * (i / 3);
    const uint32_t word = uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
    words[i] = static_cast<int32_t>((word >> (20 - 10 * (i % 3))) & 0x3ff);
  }
}

// Keeps the low 10 bits of each 16-bit word: 84 02 in little-endian order gives 0x284, or 644.
void AVHDecodeUnpackedData(const uint8_t* bytes, int n, int32_t* words, int littleEndian) {
  for (int i = 0; i < n; ++i) {
    const uint8_t* p = bytes + 2 * i;
    const int word = littleEndian ? (p[1] << 8 | p[0]) : (p[0] << 8 | p[1]);
    words[i] = word & 0x3ff;
  }
}

// Fills the shared record buffer from data record index, counted from 0. A false result can leave
// the buffer partly overwritten, so its contents then must not be used.
bool AVHReadDataRecord(AVHFileRecord* r, int index) {
  if (index < 0 || r->recordSize < 1 || r->recordSize > AVH_RECORD_BUFFER) return false;
  const int64_t at = r->firstRecordOffset + static_cast<int64_t>(index) * r->recordSize;
  const int64_t got = DKRead(DataFile(*r), r->record.data(), at, r->recordSize);
  if (got != r->recordSize) return false;
  // Clearing the rest lets the KLM parser read a short record as a full-length one without meeting
  // bytes of an earlier record.
  std::fill(r->record.begin() + r->recordSize, r->record.end(), 0);
  return true;
}

void AVHDecodeFrameWords(AVHFileRecord* r) {
  const uint8_t* p = r->record.data() + r->frameWordsOffset;
  // Dartcom records hold the minor frame from its word 5 on.
  if (r->variant == AVH_DARTCOM) {
    // Words 0 to 4 are not in the file and keep their earlier values; the others land at their
    // usual indexes, so later code can address them as in the other variants.
    AVHDecodeUnpackedData(p, AVH_FRAME_WORDS - 5, r->frameWords + 5, r->littleEndianWords);
    return;
  }
  if (r->frameSync)
    AVHDecodePackedData(p, AVH_FRAME_WORDS, r->frameWords);
  else
    AVHDecodeUnpackedData(p, AVH_FRAME_WORDS, r->frameWords, r->littleEndianWords);
}

// first200 is used for the level-1b variants alone; the others read their headers again from the
// file.
void AVHSetUpVariant(AVHFileRecord* r, const uint8_t* first200) {
  switch (r->variant) {
    case AVH_LAC:
    case AVH_GAC:
      SetUpLevel1b(r, first200);
      break;
    case AVH_KLM_LAC:
    case AVH_KLM_GAC:
      SetUpKlm(r);
      break;
    case AVH_HRPT_MF:
      SetUpHrptFrames(r);
      break;
    case AVH_DARTCOM:
      SetUpDartcom(r);
      break;
    case AVH_SATLANTIC:
      SetUpSatlantic(r);
      break;
    case AVH_QUORUM:
      SetUpQuorum(r);
      break;
    case AVH_DUNDEE:
      SetUpDundee(r);
      break;
    case AVH_CEOS:
      SetUpCeos(r);
      break;
    default:
      IMPErrChar(177, IMP_ERROR, "filename", r->path.c_str());
  }
  // Indexed by the variant value, so the order must match those constants. The empty names fill
  // values that the switch has already refused.
  static const char* const kNames[] = {"",
                                       "L1b LAC/HRPT",
                                       "L1b GAC",
                                       "Dartcom RAW",
                                       "Satlantic",
                                       "Quorum",
                                       "",
                                       "",
                                       "HRPT MF",
                                       "Dundee",
                                       "AVHRR-CEOS",
                                       "AVHRR-KLM L1b LAC/HRPT",
                                       "AVHRR-KLM L1b GAC"};
  std::snprintf(r->formatName, sizeof r->formatName, "%s", kNames[r->variant]);
  // Comes last because the line count and channel definitions need the record size, offsets,
  // channel count and data type set above.
  DefineImage(r);
}
