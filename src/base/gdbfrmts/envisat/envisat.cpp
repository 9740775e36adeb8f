// The Envisat driver: the product classified by its identifier into the layout of its measurement records, the
// channels handed to the raw engine, a line reader of its own for the kinds whose samples the engine cannot
// address, the ASAR geolocation grid or MERIS tie points as control points, and the headers as metadata.
#include "base/gdbfrmts/envisat/envisat.h"

#include <strings.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/segments.h"
#include "base/gdbfrmts/common/driverrecord.h"
#include "base/gdbfrmts/envisat/envisatfile.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/promote.h"
#include "base/low/sidefile.h"
#include "base/low/stringlist.h"
#include "base/low/vocabulary.h"

namespace {

// Where one channel's samples lie in a measurement record.
struct EnvisatChannel {
  int64_t dataset = 0;  // the data set's first record
  int64_t inner = 0;    // the channel's first sample after the record's prefix
};

// One record per open product, linked through next and found by its handle. OpenProduct fills it
// once; the read, description, metadata and control point calls then take everything from it
// without going back to the product headers.
struct ESIFileInfo {
  ESIFileInfo* next = nullptr;
  FILE* handle = nullptr;
  // Gathered at open because the product reader is closed before OpenProduct returns.
  std::vector<std::string> metadata;      // "KEY: value" entries of the headers
  std::vector<std::string> descriptions;  // one measurement data set name per data set
  bool complexSamples = false;
  // Four parallel arrays: index i in each belongs to the same tie point, so they have to grow
  // together.
  std::vector<double> gcpPixel, gcpLine, gcpX, gcpY;
  // sampleSize is the bytes of one component, pixelGroup the samples stored side by side for one
  // pixel, prefix the bytes ahead of the samples in each record, and recordSize the distance from
  // one line to the next.
  int sampleSize = 1, dataType = 1, channelCount = 0, pixelGroup = 1, pixels = 0, prefix = 0, lines = 0, recordSize = 0;
  // Ordered data set by data set, with the same number of channels for each, which is what lets
  // ESIChanDescIO work back from a channel to its data set name.
  std::vector<EnvisatChannel> channels;
  // Kind 0 means the product identifier was missing or too short and is refused at open; 17 stands
  // for an identifier that is not in the table.
  int kind = 0, sensor = 0, level = 0;
};

ESIFileInfo* gEnvisat = nullptr;

// Promote brings the record of the handle to the head of the list, so the head is the answer. An
// invalid or foreign handle gives null, which callers have to check.
ESIFileInfo* Known(const void* fp) { return fp && IMPHandleValid(fp) && Promote(fp, &gEnvisat) ? gEnvisat : nullptr; }

// Closes the product reader whatever leaves the scope.
struct ProductCloser {
  EnvisatFile* file;
  ~ProductCloser() { EnvisatFile_Close(file); }
};

struct Kind {
  const char* prefix;
  int kind, sensor, level;
};
// Ten characters are compared, without regard to case. Both MERIS prefixes share kind 14 and so
// the same record layout.
const Kind kKinds[] = {
    {"ATS_AST_BP", 1, 1, 1},  {"ASA_IMP_1P", 2, 2, 2},  {"ASA_IM__BP", 3, 2, 1},  {"ASA_IMG_1P", 4, 2, 2},
    {"ASA_IMM_1P", 5, 2, 2},  {"ASA_GM__BP", 6, 2, 1},  {"ASA_GM1_1P", 7, 2, 2},  {"ASA_APG_1P", 8, 2, 2},
    {"ASA_IMS_1P", 9, 2, 2},  {"ASA_AP__BP", 10, 2, 1}, {"ASA_APP_1P", 11, 2, 2}, {"ASA_APM_1P", 12, 2, 2},
    {"ASA_APS_1P", 13, 2, 2}, {"MER_RR__BP", 14, 3, 1}, {"MER_RR__2P", 14, 3, 3},
};

void Classify(ESIFileInfo& r, const char* product) {
  if (!product || std::strlen(product) < 11) return;
  // These values stay when no prefix matches; SetLayout then judges the layout from the record
  // size.
  r.kind = 17, r.sensor = 4, r.level = 4;
  for (const Kind& k : kKinds)
    if (strncasecmp(product, k.prefix, 10) == 0) {
      r.kind = k.kind, r.sensor = k.sensor, r.level = k.level;
      return;
    }
}

int32_t Big32(const uint8_t* p) {
  // The bytes are joined as unsigned values so that a set top bit does not overflow a signed
  // shift. FF FF FF FE comes out as -2.
  return static_cast<int32_t>(uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | uint32_t{p[3]});
}

// The layout of the measurement records by product kind; false when the
// kind cannot be read (a known data type in an unclassified product).
bool SetLayout(ESIFileInfo& r, int lineLength, const char* dataType) {
  // Both stay 0 when DATA_TYPE is absent or unknown, and several kinds below then fall back on the
  // record size.
  int size = 0, type = 0;
  if (dataType && !std::strncmp(dataType, "FLT32", 5))
    size = 4, type = 4;
  else if (dataType && !std::strncmp(dataType, "UWORD", 5))
    size = 2, type = 3;
  else if (dataType && !std::strncmp(dataType, "SWORD", 5))
    size = 2, type = 2;
  // Held in 64 bits so that the products of line length, components and sample size below cannot
  // overflow an int.
  const int64_t R = r.recordSize, L = lineLength;
  const int s = r.complexSamples ? 2 : 1;
  // Tells one-byte from two-byte samples by whether the record has room for two bytes per pixel.
  // With a line of 1000, a record of 1017 bytes means one byte and a record of 2017 means two.
  auto wideOrNarrow = [&] {
    if (R < 2 * L)
      r.sampleSize = 1, r.dataType = 1;
    else
      r.sampleSize = 2, r.dataType = 3;
  };
  r.pixels = lineLength;
  switch (r.kind) {
    case 1:
      // The line width is fixed here instead of coming from LINE_LENGTH: 128 pixels of 3 bytes
      // make the 384 bytes at the end of the record.
      r.sampleSize = 1, r.dataType = 1, r.pixels = 128, r.pixelGroup = 3;
      r.prefix = static_cast<int>(R - 384);
      return true;
    case 14:
      // 280 pixels of 3 bytes make 840 bytes, and a complex product has twice that behind the
      // prefix, 1680.
      r.sampleSize = 1, r.dataType = 1, r.pixels = 280, r.pixelGroup = 3;
      r.prefix = static_cast<int>(R - (r.complexSamples ? 1680 : 840));
      return true;
    case 3:
    case 10:
      r.sampleSize = 1, r.dataType = 1;
      r.prefix = static_cast<int>(R - L);
      return true;
    case 2:
      r.sampleSize = 2, r.dataType = type ? type : 3;
      break;
    case 6:
      if (type)
        r.sampleSize = size, r.dataType = type;
      else
        r.sampleSize = 1, r.dataType = 1;
      // Without a known data type the samples are single bytes and the prefix is whatever the line
      // leaves over; with one, the common formula after the switch applies.
      if (!type) {
        r.prefix = static_cast<int>(R - L);
        return true;
      }
      break;
    case 17:
      if (type) return false;
      wideOrNarrow();
      // One-byte records of unlisted products are read from their first byte, without a prefix.
      if (r.sampleSize == 1) {
        r.prefix = 0;
        return true;
      }
      break;
    default:
      if (type)
        r.sampleSize = size, r.dataType = type;
      else
        wideOrNarrow();
  }
  // The samples are taken to fill the end of the record. A complex line of 1000 two-byte samples
  // in a record of 4017 bytes leaves 4017 - 1000 * 2 * 2 = 17. The result can be negative, which
  // OpenProduct refuses.
  r.prefix = static_cast<int>(R - L * s * r.sampleSize);
  return true;
}

// The ASAR geolocation grid: 11 tie points on the first line of each
// record, and the last record's 11 on its last line.
void AsarPoints(ESIFileInfo& r, EnvisatFile* file) {
  const int index = EnvisatFile_GetDatasetIndex(file, "GEOLOCATION GRID ADS");
  int records = 0, size = 0;
  // The byte offsets used below fit a 521-byte record and no other, so a grid of another size, or
  // no grid, leaves the product without control points but still open.
  if (index < 0 ||
      EnvisatFile_GetDatasetInfo(file, index, nullptr, nullptr, nullptr, nullptr, nullptr, &records, &size) != 0 ||
      size != 521)
    return;
  uint8_t record[521];
  // The last three arguments are byte offsets of arrays of 11 big-endian integers within the
  // record. The furthest, at 455, ends at byte 499.
  auto add = [&](const uint8_t* rec, int line, int samples, int latitudes, int longitudes) {
    for (int k = 0; k < 11; ++k) {
      // Stored sample and line numbers count from 1, and half a pixel is taken off to reach the
      // centre of the pixel: sample 1 becomes 0.5.
      r.gcpPixel.push_back(Big32(rec + samples + 4 * k) - 0.5);
      r.gcpLine.push_back(line - 0.5);
      r.gcpX.push_back(Big32(rec + longitudes + 4 * k) * 0.000001);
      r.gcpY.push_back(Big32(rec + latitudes + 4 * k) * 0.000001);
    }
  };
  bool any = false;
  for (int i = 0; i < records; ++i) {
    // A failed read ends the loop; the points gathered so far are kept.
    if (EnvisatFile_ReadDatasetRecord(file, index, i, record) != 0) break;
    add(record, Big32(record + 13), 25, 157, 201);
    any = true;
  }
  if (any) add(record, Big32(record + 13) + Big32(record + 17) - 1, 279, 411, 455);
}

// The MERIS tie points: latitudes then longitudes after each record's
// 13-byte prefix, in millionths of a degree.
void MerisPoints(ESIFileInfo& r, EnvisatFile* file, int lineLength) {
  const int index = EnvisatFile_GetDatasetIndex(file, "Tie points ADS");
  const int linesPer = EnvisatFile_GetKeyValueAsInt(file, SPH, "LINES_PER_TIE_PT", 0);
  const int samplesPer = EnvisatFile_GetKeyValueAsInt(file, SPH, "SAMPLES_PER_TIE_PT", 0);
  int records = 0, size = 0;
  // Zero or missing spacings have to be turned away here, since samplesPer divides below.
  if (index < 0 || linesPer <= 0 || samplesPer <= 0 || lineLength <= 0 ||
      EnvisatFile_GetDatasetInfo(file, index, nullptr, nullptr, nullptr, nullptr, nullptr, &records, &size) != 0)
    return;
  // Rounded up so that a partial last interval still has its tie point: a line of 1121 with a
  // spacing of 16 gives 1136 / 16 = 71.
  const int64_t perRow = (int64_t{lineLength} + samplesPer - 1) / samplesPer;
  // Each tie point takes 50 bytes of the record, of which the latitude and longitude are used. For
  // 71 points the record has to be 13 + 3550 = 3563 bytes.
  const int64_t expected = 13 + 50 * perRow;
  if (size != expected) {
    Debug("DSRSize=%d instead of expected %d for tiepoints ADS.\n", size, static_cast<int>(expected));
    return;
  }
  std::vector<uint8_t> record(static_cast<size_t>(size));
  for (int i = 0; i < records; ++i) {
    if (EnvisatFile_ReadDatasetRecord(file, index, i, record.data()) != 0) break;
    for (int64_t k = 0; k < perRow; ++k) {
      // Tie points are counted from 0 here, so half a pixel is added: point 2 at a spacing of 16
      // lies at 32.5.
      r.gcpPixel.push_back(static_cast<double>(k * samplesPer) + 0.5);
      r.gcpLine.push_back(static_cast<double>(int64_t{i} * linesPer) + 0.5);
      r.gcpY.push_back(Big32(&record[static_cast<size_t>(13 + 4 * k)]) * 0.000001);
      // The longitudes follow the whole row of latitudes: with 71 points they start at byte 13 +
      // 284 = 297.
      r.gcpX.push_back(Big32(&record[static_cast<size_t>(13 + 4 * perRow + 4 * k)]) * 0.000001);
    }
  }
}

void HeaderMetadata(ESIFileInfo& r, EnvisatFile* file) {
  // Sizes and counts that describe the file's own structure are left out of the metadata.
  static const char* const kSkipped[] = {"TOT_SIZE", "SPH_SIZE", "NUM_DSD", "DSD_SIZE", "NUM_DATA_SETS"};
  for (EnvisatFile_HeaderFlag header : {MPH, SPH})
    for (int i = 0;; ++i) {
      const char* key = EnvisatFile_GetKeyByIndex(file, header, i);
      if (!key) break;
      bool skipped = false;
      for (const char* s : kSkipped) skipped = skipped || strcasecmp(key, s) == 0;
      if (skipped) continue;
      const char* value = EnvisatFile_GetKeyValueAsString(file, header, key, "");
      // The prefix keeps equal keys of the two headers apart, as in "MPH_PRODUCT: " followed by
      // the value.
      r.metadata.push_back(std::string(header == MPH ? "MPH_" : "SPH_") + key + ": " + value);
    }
  const char* name = nullptr;
  const char* filename = nullptr;
  for (int i = 0;
       EnvisatFile_GetDatasetInfo(file, i, &name, nullptr, &filename, nullptr, nullptr, nullptr, nullptr) == 0; ++i) {
    // Names are padded with blanks, which have to go before the comparison with "NOT USED".
    std::string f = filename;
    while (!f.empty() && f.back() == ' ') f.pop_back();
    if (f.empty() || f == "NOT USED") continue;
    std::string key = name;
    while (!key.empty() && key.back() == ' ') key.pop_back();
    // Blanks inside the name become underscores, so "Tie points ADS" is entered as
    // "DS_Tie_points_ADS_NAME".
    for (char& c : key)
      if (c == ' ') c = '_';
    r.metadata.push_back("DS_" + key + "_NAME: " + f);
  }
}

// Has to run inside a trap, as ESIOpen does: the lines after each error call rely on that call not
// returning.
FILE* OpenProduct(const char* path, const char* mode) {
  if (!mode || std::strcmp(mode, "r") != 0) IMPErrChar(43, IMP_ERROR, "access", mode ? mode : "");
  EnvisatFile* file = nullptr;
  if (EnvisatFile_Open(&file, path, "r") != 0) IMPErrChar(19, IMP_ERROR, "Filename", path);
  ProductCloser closer{file};
  int first = -1, records = 0, recordSize = 0;
  int64_t offset = 0;
  for (int i = 0;; ++i) {
    const char* type = nullptr;
    // Each turn overwrites offset, records and recordSize, so leaving the loop at the first "M"
    // data set keeps that set's values for the steps below.
    if (EnvisatFile_GetDatasetInfo(file, i, nullptr, &type, nullptr, &offset, nullptr, &records, &recordSize) != 0)
      break;
    if (!strcasecmp(type, "M")) {
      first = i;
      break;
    }
  }
  if (first < 0)
    IMPError(-1, IMP_ERROR, "%s",
             NLSLookup("@UnableToFindMesurementDataSetInEnvisatFile:Unable to find mesurement datatset in Envisat "
                       "file."));
  // A second handle on the same path. The product reader serves the headers during the open, while
  // this one stays with the caller and serves the pixels.
  FILE* fp = DKOpen(path, ESI_FORMAT, "r");
  if (!fp) IMPErrChar(19, IMP_ERROR, "Filename", path);
  OpenUnwind<ESIFileInfo> unwind(&gEnvisat, fp);
  ESIFileInfo& r = *unwind.NewRecord();
  r.lines = records;
  r.recordSize = recordSize;
  const int lineLength = EnvisatFile_GetKeyValueAsInt(file, SPH, "LINE_LENGTH", 0);
  Classify(r, EnvisatFile_GetKeyValueAsString(file, MPH, "PRODUCT", ""));
  // Has to be known before SetLayout, which doubles the sample bytes of complex products when it
  // works out the prefix.
  r.complexSamples = !strncasecmp(EnvisatFile_GetKeyValueAsString(file, SPH, "SAMPLE_TYPE", ""), "COMPLEX", 7);
  r.pixels = lineLength;
  if (r.kind && !SetLayout(r, lineLength, EnvisatFile_GetKeyValueAsString(file, SPH, "DATA_TYPE", "")))
    IMPErrChar(19, IMP_ERROR, "Filename", path);
  // Kinds 1 and 14 set their own width in SetLayout, so they pass here even without LINE_LENGTH.
  if (r.pixels <= 0 || !r.kind)
    IMPError(-1, IMP_ERROR,
             NLSLookup("@EnvisatFileHasMeasurementDataSetButNoLINE_LENGHTUnableOpen_FLN_:Envisat file has a "
                       "measurement dataset but no LINE_LENGTH\nset.  It would appear that this isn't a regular "
                       "raster\nimage.  Unable to open:\n  %s"),
             path);
  // A record must hold its line: a prefix below zero would place the
  // samples outside the record.
  const int s = r.complexSamples ? 2 : 1;
  // Complex components double the line when pixels are not grouped; a pixel group already counts
  // all samples of its pixel.
  const int64_t lineBytes = int64_t{r.pixels} * r.pixelGroup * r.sampleSize * (r.pixelGroup == 1 ? s : 1);
  if (r.prefix < 0 || r.lines < 1 || lineBytes + r.prefix > r.recordSize) IMPErrChar(19, IMP_ERROR, "Filename", path);
  // A complex data set gives a real and an imaginary channel, kind 1 gives one channel for each
  // byte of its three-byte group, and the rest give one.
  const int perDataset = r.complexSamples ? 2 : (r.kind == 1 ? 3 : 1);
  auto addDataset = [&](int64_t start, const char* name) {
    std::string n = name ? name : "";
    while (!n.empty() && n.back() == ' ') n.pop_back();
    r.descriptions.push_back(n);
    // The channels of a data set differ just in where their first sample lies: for complex
    // two-byte samples, at 0 and at 2.
    for (int k = 0; k < perDataset; ++k) r.channels.push_back({start, int64_t{k} * r.sampleSize});
  };
  const char* firstName = nullptr;
  EnvisatFile_GetDatasetInfo(file, first, &firstName, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  addDataset(offset, firstName);
  for (int i = first + 1;; ++i) {
    const char *type = nullptr, *name = nullptr;
    int n = 0, size = 0;
    int64_t at = 0;
    if (EnvisatFile_GetDatasetInfo(file, i, &name, &type, nullptr, &at, nullptr, &n, &size) != 0) break;
    // One line count and one record size serve the whole file, so a further measurement data set
    // joins only when both equal those of the first.
    if (!strcasecmp(type, "M") && n == records && size == recordSize) addDataset(at, name);
  }
  r.channelCount = static_cast<int>(r.channels.size());
  // Sets the raster's size and type in the raw engine; the offsets come from the loop below, which
  // places each channel.
  if (RawDefine(fp, r.pixels, r.lines, r.channelCount, r.dataType, RAW_INTERLEAVE_PIXEL, 0) != 0)
    IMPError(IMPErrno(), IMP_ERROR, "%s", IMPErrString());
  // Bytes from one pixel to the next in the same channel: 4 for complex two-byte samples, 3 for
  // kind 1.
  const int64_t pixelStep = int64_t{r.sampleSize} * (r.pixelGroup == 1 ? s : r.pixelGroup);
  for (int c = 1; c <= r.channelCount; ++c) {
    const EnvisatChannel& ch = r.channels[static_cast<size_t>(c - 1)];
    // With a data set at 10000 and a prefix of 17, the imaginary two-byte channel starts at 10000
    // + 17 + 2 = 10019, and the record size carries it from line to line.
    RawSetChanInfo(fp, c, ch.dataset + r.prefix + ch.inner, pixelStep, r.recordSize, r.dataType, 0);
  }
  HeaderMetadata(r, file);
  // Sensor 3 is the MERIS group of the table; the others are tried for the ASAR grid, which adds
  // nothing when the product lacks it.
  if (r.sensor == 3)
    MerisPoints(r, file, lineLength);
  else
    AsarPoints(r, file);
  return unwind.Keep();
}

// Says whether ReadOwn handles the request in place of the raw engine: byte buffers for kinds with
// one-byte samples, integer buffers for kinds with two-byte samples. A kind added to the table
// goes to the engine unless it is listed here.
bool OwnReader(const ESIFileInfo& r, bool integers) {
  switch (r.kind) {
    case 1:
    case 3:
    case 6:
    case 10:
    case 14:
      return !integers && r.sampleSize == 1;
    case 2:
    case 4:
    case 5:
    case 7:
    case 12:
      return integers && r.sampleSize == 2;
    default:
      return false;
  }
}

// Reads the window of every listed channel record by record into the
// caller's pixel-interleaved buffer, sampling the nearest pixel and line.
// Kind 1 stores its line from the last pixel group to the first.
template <class T>
int ReadOwn(const ESIFileInfo& r, int xOffset, int yOffset, int xSize, int ySize, T* buffer, int bufferWidth,
            int bufferHeight, int listLength, const int* channels) {
  const int64_t step = int64_t{r.sampleSize} * (r.pixelGroup == 1 ? (r.complexSamples ? 2 : 1) : r.pixelGroup);
  // Covers the record from the end of its prefix. OpenProduct made sure the line fits in it, so
  // the sample positions computed below stay inside the buffer.
  const int64_t bytes = r.recordSize - r.prefix;
  std::vector<uint8_t> record(static_cast<size_t>(bytes));
  std::vector<int64_t> columns(static_cast<size_t>(bufferWidth));
  for (int j = 0; j < bufferWidth; ++j) {
    // Columns are worked out once for all lines. An offset of 100 and a window of 50 read into 10
    // columns put column 3 at 100 + 3 * 50 / 10 = 115.
    int64_t x = xOffset + int64_t{j} * xSize / bufferWidth;
    // Undoes the reversed storage: of 128 pixels, pixel 0 is taken from group 127.
    if (r.kind == 1) x = r.pixels - 1 - x;
    columns[static_cast<size_t>(j)] = x * step;
  }
  for (int i = 0; i < bufferHeight; ++i) {
    const int64_t line = yOffset + int64_t{i} * ySize / bufferHeight;
    for (int k = 0; k < listLength; ++k) {
      const int c = channels[k];
      // A channel number of 0 or less leaves its places in the caller's buffer untouched.
      if (c <= 0) continue;
      const EnvisatChannel& ch = r.channels[static_cast<size_t>(c - 1)];
      // A short read answers 0 at once; lines already written to the buffer stay there.
      if (DKRead(r.handle, record.data(), ch.dataset + line * r.recordSize + r.prefix, bytes) != bytes) return 0;
      // Channel k of the list takes every listLength-th place. With 10 columns and 3 channels, row
      // 2 of the second channel starts at 2 * 10 * 3 + 1 = 61.
      T* out = buffer + int64_t{i} * bufferWidth * listLength + k;
      for (int j = 0; j < bufferWidth; ++j, out += listLength) {
        const uint8_t* p = &record[static_cast<size_t>(ch.inner + columns[static_cast<size_t>(j)])];
        // Two-byte samples are big-endian. Type 2 goes through int16_t to keep its sign, so FF FE
        // reads as -2 there and as 65534 otherwise.
        if (r.sampleSize == 1)
          *out = static_cast<T>(*p);
        else if (r.dataType == 2)
          *out = static_cast<T>(static_cast<int16_t>(p[0] << 8 | p[1]));
        else
          *out = static_cast<T>(p[0] << 8 | p[1]);
      }
    }
  }
  return 1;
}

template <class T>
int ChannelIO(FILE* fp, int func, int xOffset, int yOffset, int xSize, int ySize, T* buffer, int bufferWidth,
              int bufferHeight, int listLength, const int* channels) {
  ESIFileInfo* r = Known(fp);
  if (!r) IMPErrChar(177, IMP_ERROR, "fp", "");
  // The buffer type tells the two callers apart: int32_t is four bytes and uint8_t is one.
  constexpr bool integers = sizeof(T) == 4;
  if (func != 0 || !OwnReader(*r, integers)) {
    // The choice has to be made at compile time, because each engine call accepts one buffer type
    // and the other branch would not compile.
    if constexpr (integers)
      RawIntChanIO(fp, func, xOffset, yOffset, xSize, ySize, buffer, bufferWidth, bufferHeight, listLength, channels);
    else
      RawByteChanIO(fp, func, xOffset, yOffset, xSize, ySize, buffer, bufferWidth, bufferHeight, listLength, channels);
    return 1;
  }
  // An empty buffer succeeds before the window is checked, and it must not reach ReadOwn, which
  // divides by both sizes.
  if (bufferWidth <= 0 || bufferHeight <= 0) return 1;
  // The sums are made in 64 bits so that a large offset plus size cannot wrap around and pass as
  // inside the raster.
  if (!buffer || !channels || listLength < 1 || xOffset < 0 || yOffset < 0 || xSize < 1 || ySize < 1 ||
      int64_t{xOffset} + xSize > r->pixels || int64_t{yOffset} + ySize > r->lines)
    IMPErrInt(11, IMP_ERROR, "window", xOffset, -1);
  // Just the upper bound is an error, since ReadOwn passes over numbers of 0 and below.
  for (int k = 0; k < listLength; ++k)
    if (channels[k] > r->channelCount) IMPErrInt(21, IMP_ERROR, "channel", channels[k], -1);
  return ReadOwn(*r, xOffset, yOffset, xSize, ySize, buffer, bufferWidth, bufferHeight, listLength, channels);
}

}  // namespace

int ESITestOpen(const GDBTestInfo* probe) {
  return probe && probe->kind == GDB_PROBE_FILE && probe->header && probe->headerLength >= 8 &&
                 strncasecmp(probe->header, "PRODUCT=", 8) == 0
             ? 1
             : 0;
}

FILE* ESIOpen(const char* path, const char* mode) {
  FILE* fp = nullptr;
  // An error raised in OpenProduct ends in the trap and comes back as null.
  if (!path || !IMPTrapHere([&] { fp = OpenProduct(path, mode); })) return nullptr;
  ESIRegister();
  return fp;
}

int ESIClose(FILE* fp) { return CloseInTrap(&gEnvisat, fp); }

int ESIByteChanIO(FILE* fp, int func, int xOffset, int yOffset, int xSize, int ySize, uint8_t* buffer, int bufferWidth,
                  int bufferHeight, int listLength, const int* channels) {
  return ChannelIO(fp, func, xOffset, yOffset, xSize, ySize, buffer, bufferWidth, bufferHeight, listLength, channels);
}

int ESIIntChanIO(FILE* fp, int func, int xOffset, int yOffset, int xSize, int ySize, int32_t* buffer, int bufferWidth,
                 int bufferHeight, int listLength, const int* channels) {
  return ChannelIO(fp, func, xOffset, yOffset, xSize, ySize, buffer, bufferWidth, bufferHeight, listLength, channels);
}

int ESIChanDescIO(FILE* fp, int func, int channel, char* text) {
  ESIFileInfo* r = Known(fp);
  if (!r) IMPErrChar(11, IMP_ERROR, "fp", "");
  if (func != 0 || !text) return 1;
  // Two channels share a name in complex products: channels 3 and 4 both give index 1. A channel
  // below 1 is caught by the test on the next line, not by the index.
  const size_t index = static_cast<size_t>(r->complexSamples ? (channel - 1) / 2 : channel - 1);
  std::string name = channel >= 1 && index < r->descriptions.size() ? r->descriptions[index] : "MDS";
  // Odd channels are the real parts, as the real component is entered first for each data set.
  if (r->complexSamples) name += channel % 2 ? " (real)" : " (imaginary)";
  // The caller's text holds a description of the layer's fixed size.
  std::snprintf(text, GDB_DESCRIPTION_SIZE, "%s", name.c_str());
  return 1;
}

StringList ESIMetaDataIO(FILE* fp, int func, int layerType, int object, StringList list) {
  if (func != 0) return RawMetaDataIO(fp, func, layerType, object, list);
  StringList result = RawMetaDataIO(fp, func, layerType, object, list);
  ESIFileInfo* r = Known(fp);
  // The header entries follow the engine's own and are added for the file layer alone; a null list
  // from the engine is passed on as it is.
  if (result && r && layerType == GDB_LAYERTYPE_FILE)
    for (const std::string& entry : r->metadata) result = AddStringToList(result, entry.c_str());
  return result;
}

// Answers 0 on success and -1 after a trapped error. The product has a single, read-only control
// point segment, number 1. Output pointers may be null and are then passed over.
int ESIGcpIO(FILE* fp, int func, int segment, int* count, char* rasterGeosys, char* groundGeosys,
             char* rasterElevationUnit, char* groundElevationUnit, int* ids, double* pixel, double* line,
             double* rasterElevation, double* groundX, double* groundY, double* groundElevation) {
  return IMPTrapHere([&] {
    ESIFileInfo* r = Known(fp);
    if (!r) IMPErrChar(29, IMP_ERROR, "fp", "invalid file pointer");
    if (func != 0 || segment != 1)
      IMPError(20, IMP_ERROR, NLSLookup("@CannotWriteToGCP_SEG_:Cannot write to GCP segment %d.\n"), segment);
    if (rasterGeosys) std::strcpy(rasterGeosys, "PIXEL");
    // Sixteen characters and the terminator, so the caller's text needs room for 17.
    if (groundGeosys) std::strcpy(groundGeosys, "LONG        D000");
    if (rasterElevationUnit) std::strcpy(rasterElevationUnit, "METER");
    if (groundElevationUnit) std::strcpy(groundElevationUnit, "METER");
    const int points = static_cast<int>(r->gcpPixel.size());
    if (!count) return;
    // Too small a count gets the number of stored points and no points, still with success, so a
    // caller can ask with 0 first and call again with large enough arrays.
    if (*count < points) {
      *count = points;
      return;
    }
    // Many points are thinned to an even selection, the same on every
    // call: the stored points stay as read.
    const int taken = points > ESI_MAX_GCPS ? ESI_MAX_GCPS : points;
    for (int k = 0; k < taken; ++k) {
      // Spreads the selection over the whole set: with twice as many points as the limit, every
      // second one is taken. The product is made in 64 bits, and the index stays below the number
      // of points because k stays below the limit.
      const size_t i =
          points > ESI_MAX_GCPS ? static_cast<size_t>(int64_t{points} * k / ESI_MAX_GCPS) : static_cast<size_t>(k);
      // Numbers run from 1 over the points handed out, so after thinning they are not positions in
      // the stored set.
      if (ids) ids[k] = k + 1;
      if (pixel) pixel[k] = r->gcpPixel[i];
      if (line) line[k] = r->gcpLine[i];
      if (groundX) groundX[k] = r->gcpX[i];
      if (groundY) groundY[k] = r->gcpY[i];
      // The stored tie points carry no elevation, so both heights are given as 0.
      if (rasterElevation) rasterElevation[k] = 0;
      if (groundElevation) groundElevation[k] = 0;
    }
    *count = taken;
  })
             ? 0
             : -1;
}

int ESISegNext(FILE* fp, int layerType, int previous) {
  const ESIFileInfo* r = Known(fp);
  // Segment 1 is offered once, and not at all when no tie points were read; -1 ends the walk.
  if (!r || layerType != GDB_SEG_GCP || previous >= 1 || r->gcpPixel.empty()) return -1;
  return 1;
}

void ESIRegister() {
  IMPTrapHere([] {
    GDBInfo_s* info = GDBRegister(ESI_FORMAT);
    // With no record to fill there is nothing to do, so ESIOpen can call this after each
    // successful open.
    if (!info) return;
    // Calls that need just the raster's layout go straight to the raw engine, which OpenProduct
    // set up with the same channels.
    info->SizeInfo = RawSizeInfo;
    info->ChanType = RawChanType;
    info->GetChanInfo = RawGetChanInfo;
    info->ByteChanIO = ESIByteChanIO;
    info->IntChanIO = ESIIntChanIO;
    // Real reads go to the engine for every kind; OwnReader is asked for byte and integer buffers
    // alone.
    info->RealChanIO = RawRealChanIO;
    info->BitmapIO = RawBitmapIO;
    info->Hint = RawHint;
    info->Close = ESIClose;
    info->Open = ESIOpen;
    info->SegDescIO = RawSegDescIO;
    info->MetaDataIO = ESIMetaDataIO;
    info->GcpIO = ESIGcpIO;
    info->SegNext = ESISegNext;
    info->ChanDescIO = ESIChanDescIO;
    info->Test = ESITestOpen;
    std::strcpy(info->ShortName, "ESI");
    info->Description = "Envisat";
  });
}
