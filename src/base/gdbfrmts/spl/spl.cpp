// The spectral library driver: the catalogue of data, wavelength and text records, wavelength fields named in
// nanometres, the measurement fields at their record offsets, and new spectra, their wavelength record and their
// texts appended at the end of the file.
#include "base/gdbfrmts/spl/spl.h"

#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/vector/aggregate.h"
#include "base/gdb/vector/fieldprops.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/common/driverrecord.h"
#include "base/gdbfrmts/common/textlines.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "base/gdbfrmts/spl/spectratable.h"
#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/promote.h"
#include "base/low/sidefile.h"
#include "base/low/stringlist.h"
#include "base/low/utilities.h"
#include "base/low/vocabulary.h"

namespace {

// Data, continuation and text records share this one size. The layouts below fill 1536 bytes
// exactly: 512 of header plus 256 four-byte values, or a 4-byte flag word plus 383 values.
constexpr int kRecord = SPL_RECORD_BYTES;
constexpr int kFirstValues = 256, kMoreValues = 383;
// A text has 1476 bytes in its first record, after 60 bytes of header, and 1532 in a following
// one, after the flag word. The limit is thirteen records: 1476 + 12 * 1532 = 19860.
constexpr int kMaxText = 19860, kFirstText = 1476, kMoreText = 1532;
// Stands for a channel without a value: the default of the wavelength fields in DefineFields, and
// what WriteShape stores for a channel that no field covers.
constexpr float kNoData = -1.23e34f;

// Words lie most significant byte first, so the bytes 00 00 01 00 give 256 on a host of either
// byte order. Widening to uint32_t before the shift keeps a high first byte out of the sign bit of
// an int.
uint32_t Get32(const uint8_t* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | uint32_t{p[3]};
}
void Put32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v >> 24), p[1] = static_cast<uint8_t>(v >> 16);
  p[2] = static_cast<uint8_t>(v >> 8), p[3] = static_cast<uint8_t>(v);
}
int32_t GetInt(const uint8_t* p) { return static_cast<int32_t>(Get32(p)); }
// The bits are copied, not cast through a pointer, because reading a float through an integer
// pointer breaks the aliasing rules and the byte buffer need not be aligned.
float GetFloat(const uint8_t* p) {
  const uint32_t v = Get32(p);
  float f;
  std::memcpy(&f, &v, 4);
  return f;
}
void PutFloat(uint8_t* p, float f) {
  uint32_t v;
  std::memcpy(&v, &f, 4);
  Put32(p, v);
}
// A text that fills its slot has no terminating NUL, so the size bounds the read and the first
// NUL, if there is one, ends the result.
std::string TextAt(const uint8_t* p, size_t size) {
  std::string s(reinterpret_cast<const char*>(p), size);
  s.erase(std::find(s.begin(), s.end(), '\0'), s.end());
  return s;
}
std::string Trim(std::string s) {
  const char* ws = " \t\r\n";
  const size_t first = s.find_first_not_of(ws);
  // A text of nothing but white space has no first character to keep and must leave here, before
  // npos is used as a length to erase.
  if (first == std::string::npos) return "";
  s.erase(0, first);
  s.erase(s.find_last_not_of(ws) + 1);
  return s;
}
// Blanks fill the slot and longer text is cut at its size. No NUL is written, so readers must go
// through TextAt with the same size.
void PutPadded(uint8_t* p, const std::string& text, size_t size) {
  std::memset(p, ' ', size);
  std::memcpy(p, text.data(), std::min(text.size(), size));
}

// Channels of a spectrum after its data record: continuation records of 383 values each.
int Continuations(int channels) { return channels > kFirstValues ? (channels + 126) / kMoreValues : 0; }

// The measurement fields: name, record offset, kind (text, integer shown as text, integer, float) and size.
enum Kind { kText, kIntText, kInt, kFloat };
// The offset counts bytes from the start of a data record. The size matters for text alone, since
// the numeric kinds are read and written as one four-byte word.
struct Measure {
  const char* name;
  int offset;
  Kind kind;
  int size;
};
// The order here is the order of the fields DefineFields makes. The offsets must agree with those
// used directly in SpecRead and SpecWrite, such as 80 for the channel count and 496 for the
// normalization. Words 100, 104, 108 and 112 are left out because the driver fills them itself,
// with the numbers of the wavelength, resolution, own and first text records.
const Measure kMeasures[] = {
    {"UserName", 44, kText, 8},
    {"ProcessingDataTime", 52, kIntText, 4},
    {"StartDataTime", 56, kIntText, 4},
    {"ProcessingDate", 60, kIntText, 4},
    {"StartDate", 64, kIntText, 4},
    {"StartSiderialTime", 68, kIntText, 4},
    {"RightAscension(sec)", 72, kInt, 4},
    {"DeclinationCoord(sec)", 76, kInt, 4},
    {"NumberOfChannels", 80, kInt, 4},
    {"AtmosphericThickness", 84, kInt, 4},
    {"IndependentScan", 88, kInt, 4},
    {"BandNormalization-1", 92, kInt, 4},
    {"BandNormalization-2", 96, kInt, 4},
    {"History", 116, kText, 60},
    {"ManualHistory", 176, kText, 296},
    {"IndepSpectralRuns", 472, kInt, 4},
    {"AngleOfIncident", 476, kInt, 4},
    {"AngleOfEmission", 480, kInt, 4},
    {"PhaseAngle", 484, kInt, 4},
    {"WeightedNumofRuns", 488, kInt, 4},
    {"SampleBeam(Milsec)", 492, kInt, 4},
    {"NormalizationFactor", 496, kFloat, 4},
    {"OneScanTime(sec)", 500, kFloat, 4},
    {"IntegrationTime(sec)", 504, kFloat, 4},
    {"Temperature(Kelvin)", 508, kFloat, 4},
};
constexpr int kMeasureCount = static_cast<int>(sizeof kMeasures / sizeof kMeasures[0]);
// An integer shown as text becomes a string field, which lets ReadShape show a stored 0 as no
// text.
int FieldTypeOf(Kind k) { return k == kInt ? GDB_FIELD_INTEGER : k == kFloat ? GDB_FIELD_FLOAT : GDB_FIELD_STRING; }
// The measurement a field name stands for ("NumberOfChannels(256)" too), or -1. The longest matching name wins,
// since "History" is part of "ManualHistory".
int MeasureOf(const char* name) {
  // The name may have other text around it, such as a value in parentheses. "ManualHistory(x)"
  // first matches "History" with 7 letters, then "ManualHistory" with 13, which replaces it. A
  // null name skips the loop and gives -1.
  int best = -1;
  size_t length = 0;
  for (int m = 0; name && m < kMeasureCount; ++m)
    if (std::strstr(name, kMeasures[m].name) && std::strlen(kMeasures[m].name) > length)
      best = m, length = std::strlen(kMeasures[m].name);
  return best;
}
// The text in parentheses at the end of a field name ("NumberOfChannels(256)": "256"), or "".
std::string InParentheses(const char* name, int measure) {
  const char* p = name ? std::strstr(name, kMeasures[measure].name) : nullptr;
  if (!p) return "";
  // The search for the parenthesis begins after the measurement's own name, since some of those
  // have parentheses too: "SampleBeam(Milsec)(20)" must give "20", not "Milsec)(20".
  p += std::strlen(kMeasures[measure].name);
  const char* open = std::strchr(p, '(');
  // Taking the last closing parenthesis keeps a value whole that has parentheses of its own.
  const char* close = open ? std::strrchr(open, ')') : nullptr;
  return open && close ? std::string(open + 1, close) : "";
}

// A wavelength field name "m400_000": its wavelength in micrometres, or false.
bool WavelengthOf(const char* name, double* micrometres) {
  // The digit after the m keeps ordinary names that begin with that letter from being taken for
  // wavelengths.
  if (!name || name[0] != 'm' || !std::isdigit(static_cast<unsigned char>(name[1]))) return false;
  std::string number(name + 1);
  // For "m400_000" the number becomes "400.000", and 400 nanometres times 0.001 gives 0.4
  // micrometres. One character that is neither digit nor underscore rejects the name and leaves
  // the output untouched.
  for (char& c : number) {
    if (c == '_')
      c = '.';
    else if (!std::isdigit(static_cast<unsigned char>(c)))
      return false;
  }
  *micrometres = std::atof(number.c_str()) * 0.001;
  return true;
}
// The inverse of WavelengthOf: 0.4 gives "m400.000" and then "m400_000". Three decimals in
// nanometres are the finest step a name can tell apart.
std::string WavelengthName(double micrometres) {
  std::string name = MkName("m%.3f", micrometres * 1000.0);
  std::replace(name.begin(), name.end(), '.', '_');
  return name;
}

// A data record as the catalogue knows it. The last two are record numbers taken from its header,
// not counts; ReadShape treats a wavelength record of 0 or less as absent.
struct Entry {
  int record = 0;
  std::string title;
  int wavelengths = 0, resolution = 0;
};

// One open library, linked into gFiles. Its two counts differ on purpose: spectrumCount grows as
// soon as CreateShape hands out an id, while the spectra vector grows when WriteShape gives that
// id a record.
struct SPLFile {
  SPLFile* next = nullptr;
  FILE* handle = nullptr;  // the open-file handle callers hold
  FILE* stream = nullptr;  // the library file
  std::string path;
  GDBLayer_t** layers = nullptr;
  int layerCount = 0;
  std::vector<Entry> spectra;  // shape id k is spectra[k - 1]
  int spectrumCount = 0;       // with those appended and not yet written
  std::vector<int> wavelengthRecords;
  int channels = 0;
  // Together with an empty wavelengthRecords this lets WriteShape create record 1. OpenLibrary
  // sets it so that an existing library keeps its own wavelength records.
  bool wavelengthWritten = false;
  GDBLayer_t* Layer() const { return layerCount ? layers[0] : nullptr; }
};

SPLFile* gFiles = nullptr;

// Promote moves the file it finds to the head of the list, so after a success gFiles is that file.
// The list order therefore changes with each successful lookup.
SPLFile* Find(const void* fp) { return fp && fpValidate(fp) && Promote(fp, &gFiles) ? gFiles : nullptr; }
SPLFile* OwnerOf(const GDBLayer_t* layer) { return layer ? DriverLayerOwner(&gFiles, layer, layer->fp) : nullptr; }

// The count comes from the size on disk and rounds down, so a partial record at the end is not
// counted. Since records are numbered from 0, the count is also the number of the next record to
// append.
int64_t RecordCount(FILE* stream) {
  const char* name = DKName(stream);
  return name ? DKSize(name) / kRecord : 0;
}
// A short read counts as failure, but the buffer may have been partly filled by then.
// ReadCatalogue passes a smaller byte count to fetch just the head of a record.
bool ReadRecord(FILE* stream, int64_t record, uint8_t* buffer, int64_t bytes = kRecord) {
  return DKRead(stream, buffer, record * kRecord, bytes) == bytes;
}
void WriteRecord(FILE* stream, int64_t record, const uint8_t* buffer) {
  if (DKWrite(stream, buffer, record * kRecord, kRecord) != kRecord)
    IMPError(IMPErrno() ? IMPErrno() : 5, IMP_ERROR, "%s", NLSLookup("@ErrWritingSPL:Error writing spectral library."));
}

// Julian day number of a calendar date, with the Gregorian correction after 15 October 1582.
long JulianDay(int year, int month, int day) {
  // Two-digit years are widened: 0 to 89 become 2000 to 2089, and 90 to 99 become 1990 to 1999.
  // SpecWrite depends on this, because it passes the year modulo 100.
  if (year < 100) year += year < 90 ? 2000 : 1900;
  int y = year, m = month;
  // January and February count as months 13 and 14 of the year before, which puts the leap day at
  // the end of the counted year.
  if (m <= 2) y -= 1, m += 12;
  long b = 0;
  if (year * 10000L + month * 100 + day > 15821015L) {
    const int a = y / 100;
    b = 2 - a + a / 4;
  }
  // For 1 January 2000, y is 1999, m is 13 and b is 2 - 19 + 4 = -13, so the sum is 2452653 + 428
  // + 1 - 13 - 1524 = 2451545.
  return static_cast<long>(std::floor(365.25 * (y + 4716))) + static_cast<long>(std::floor(30.6001 * (m + 1))) + day +
         b - 1524;
}

}  // namespace

// Returns 1 with the channels of one spectrum, or 0 for a null argument, an unreadable record or
// one that is not a data record. The values array needs room for SPL_MAX_CHANNELS, since the count
// is known only after the header is read; the other outputs may be null.
int SpecRead(FILE* fp, int record, float* values, int* channels, int* wavelengthRecord, int* resolutionRecord,
             float* normalization, int swap) {
  if (!fp || !values) return 0;
  // Only the low 23 bits select the record. ReadCatalogue stops at the same limit, so the numbers
  // it lists pass through unchanged.
  const int64_t at = record & 0x7FFFFF;
  uint8_t buffer[kRecord];
  if (!ReadRecord(fp, at, buffer)) return 0;
  // A data record has the two low bits of its first word clear. Continuation and text records set
  // at least one of them, and their bytes must not be read as a header.
  if (Get32(buffer) & 3) return 0;
  // Only big-endian libraries are read; a caller asking for no swap reads the words as they lie.
  auto word = [&](const uint8_t* p) {
    const uint32_t v = Get32(p);
    // This reverses the bytes: a stored 00 00 01 00 is 256 with swap set and 65536 without. The
    // flag test above does not depend on swap.
    return swap ? v : (v >> 24 | (v >> 8 & 0xFF00) | (v << 8 & 0xFF0000) | v << 24);
  };
  auto real = [&](const uint8_t* p) {
    const uint32_t v = word(p);
    float f;
    std::memcpy(&f, &v, 4);
    return f;
  };
  // The clamp keeps a damaged count from running past the caller's array; a negative one reads as
  // no channels.
  const int n = std::clamp(static_cast<int32_t>(word(buffer + 80)), 0, static_cast<int32_t>(SPL_MAX_CHANNELS));
  if (channels) *channels = n;
  if (wavelengthRecord) *wavelengthRecord = static_cast<int32_t>(word(buffer + 100));
  if (resolutionRecord) *resolutionRecord = static_cast<int32_t>(word(buffer + 104));
  if (normalization) *normalization = real(buffer + 496);
  // The zeros go in first, so that channels whose continuation record cannot be read have a
  // defined value when the loop stops early.
  std::fill(values, values + n, 0.0f);
  for (int k = 0; k < std::min(n, kFirstValues); ++k) values[k] = real(buffer + 512 + 4 * k);
  // A library cut short keeps zeros for the channels it lacks.
  for (int c = 0, done = kFirstValues; done < n; ++c, done += kMoreValues) {
    if (!ReadRecord(fp, at + 1 + c, buffer)) break;
    for (int k = 0; k < kMoreValues && done + k < n; ++k) values[done + k] = real(buffer + 4 + 4 * k);
  }
  return 1;
}

// Builds the data record and its continuations from nothing and writes them in place; it does not
// check what lies there, so the caller must choose a run of records that may be overwritten. The
// work buffer needs SPL_RECORD_BYTES. After a long spectrum it holds the last continuation, which
// is why callers read the data record back before adding to it.
int SpecWrite(FILE* fp, int record, const float* values, int channels, int wavelengthRecord, int resolutionRecord,
              double normalization, const char* manualHistory, const char* title, int noHeader, uint8_t* work) {
  if (!fp || !work || channels < 0 || channels > SPL_MAX_CHANNELS || (channels > 0 && !values)) return 0;
  // Clearing also sets the flag word to 0, which marks a data record, and leaves the words not set
  // below at 0.
  std::memset(work, 0, kRecord);
  Put32(work + 80, static_cast<uint32_t>(channels));
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // Seconds of the day are stored times 24000. The largest product, 86399 * 24000 = 2073576000,
  // still fits a signed 32-bit integer.
  const uint32_t timeOfDay = static_cast<uint32_t>((local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec) * 24000);
  Put32(work + 52, timeOfDay);
  Put32(work + 56, timeOfDay);
  // The day number is stored times 10, so 2451545 goes in as 24515450.
  const uint32_t date =
      static_cast<uint32_t>(JulianDay((local.tm_year + 1900) % 100, local.tm_mon + 1, local.tm_mday) * 10);
  Put32(work + 60, date);
  Put32(work + 64, date);
  // With noHeader set, the title, history, normalization and record numbers stay zero; the channel
  // count, times and manual history are written either way.
  if (!noHeader) {
    PutFloat(work + 496, static_cast<float>(normalization));
    Put32(work + 100, static_cast<uint32_t>(wavelengthRecord));
    Put32(work + 104, static_cast<uint32_t>(resolutionRecord));
    PutPadded(work + 4, title ? title : "", 40);
    PutPadded(work + 116, "", 60);
  }
  PutPadded(work + 176, manualHistory ? manualHistory : "", 296);
  for (int k = 0; k < std::min(channels, kFirstValues); ++k) PutFloat(work + 512 + 4 * k, values[k]);
  if (DKWrite(fp, work, int64_t{record} * kRecord, kRecord) != kRecord) return 0;
  for (int c = 0, done = kFirstValues; done < channels; ++c, done += kMoreValues) {
    std::memset(work, 0, kRecord);
    // A continuation is marked with 1 so that the catalogue scan and SpecRead pass over it as not
    // being a data record.
    Put32(work, 1);
    for (int k = 0; k < kMoreValues && done + k < channels; ++k) PutFloat(work + 4 + 4 * k, values[done + k]);
    if (DKWrite(fp, work, (int64_t{record} + 1 + c) * kRecord, kRecord) != kRecord) return 0;
  }
  return 1;
}

namespace {

// ---- opening ----

void Release(SPLFile* f) {
  EndEngineState(f->handle);
  FreeLayerArray(f->layers, f->layerCount);
  if (f->stream) IMPTrapHere([&] { DKClose(f->stream); });
  f->stream = nullptr;
  if (f->handle) fpDealloc(f->handle);
  f->handle = nullptr;
}

using FileUnwind = RecordUnwind<SPLFile, &gFiles, Release>;

// Makes the record and opens the stream. The unwind guard gets the record first, so an error in a
// later step releases whatever was made by then; the caller clears the guard once the whole
// opening has succeeded.
SPLFile* NewFile(const char* path, const char* mode, FileUnwind& unwind) {
  SPLFile* f = new SPLFile;
  unwind.f = f;
  f->path = path;
  f->handle = static_cast<FILE*>(fpAlloc(path, SPL_FORMAT, nullptr));
  fpSETflag(f->handle, FPF_WRITE);
  f->next = gFiles;
  gFiles = f;
  f->stream = DKOpen(path, GDB_FORMAT_PLAIN_FILE, mode);
  if (!f->stream)
    IMPError(176, IMP_ERROR, NLSLookup("@FailedOpenRequested_FLN_:Failed to open requested file(%s).\n"), path);
  if (RawDefine(f->handle, 512, 512, 0, 1, RAW_INTERLEAVE_BAND, 0) != 0)
    IMPError(IMPErrno(), IMP_ERROR, "%s", IMPErrString());
  return f;
}

// Without a name the layer takes the file's own, without directory and cut at the first dot:
// "/data/minerals.v2.spl" gives "minerals".
GDBLayer_t* AddLayer(SPLFile* f, const char* name, const char* description) {
  std::string base = name && *name ? name : "";
  if (base.empty()) {
    const char* slash = std::strrchr(f->path.c_str(), '/');
    const char* back = std::strrchr(f->path.c_str(), '\\');
    const char* start = std::max(slash, back);
    base = start ? start + 1 : f->path;
    base = base.substr(0, base.find('.'));
  }
  GDBLayer_t* layer =
      DriverAddNamedLayer(f->handle, &f->layers, &f->layerCount, MkName("Spectral Library: %s", base.c_str()));
  // The layer owns its description, so the one it was created with is freed before the new copy
  // takes its place.
  std::free(layer->pszDescription);
  layer->pszDescription =
      _HString(description && *description ? description : MkName("Spectral Library: %s", f->path.c_str()));
  layer->nFlags |= GDB_LAYER_WRITABLE;
  return layer;
}

// A text field without a default gets an empty string as default; for other types a null default
// is passed on as it is.
void DefineField(GDBLayer_t* layer, const std::string& name, const char* description, int type,
                 const GDBField* defaultValue, const char* format = nullptr) {
  GDBField empty{};
  if (type == GDB_FIELD_STRING && !defaultValue) {
    empty.s = const_cast<char*>("");
    defaultValue = &empty;
  }
  GDBDefineNewField(layer, name.c_str(), description, type, defaultValue, format);
}

// The value a measurement field of the wavelength record carries in its name.
std::string MeasureText(const uint8_t* record, const Measure& m) {
  switch (m.kind) {
    case kText:
      return TextAt(record + m.offset, static_cast<size_t>(m.size));
    case kIntText:
    case kInt:
      return MkName("%d", GetInt(record + m.offset));
    case kFloat:
      return MkName("%f", static_cast<double>(GetFloat(record + m.offset)));
  }
  return "";
}

// Two passes are needed: a spectrum can name a wavelength record that comes before or after it, so
// the two kinds can be separated only once the headers have been read. Shape ids follow the record
// order of the spectra that remain.
void ReadCatalogue(SPLFile* f) {
  const int64_t records = RecordCount(f->stream);
  std::vector<Entry> lines;
  std::vector<char> isWavelength(static_cast<size_t>(std::max<int64_t>(records, 1)), 0);
  uint8_t head[256];
  // Record 0 is the blank one at the start of the file and is skipped. The first 256 bytes of a
  // record reach past the last word needed here, at offset 104.
  for (int64_t r = 1; r < records && r <= 0x7FFFFF; ++r) {
    if (!ReadRecord(f->stream, r, head, sizeof head)) break;
    if (Get32(head) & 3) continue;
    Entry e;
    e.record = static_cast<int>(r);
    e.title = TextAt(head + 4, 40);
    e.wavelengths = GetInt(head + 100);
    e.resolution = GetInt(head + 104);
    const int32_t n = GetInt(head + 80);
    if (f->channels == 0 && n >= 1 && n <= SPL_MAX_CHANNELS) f->channels = n;
    // The bounds keep a bad record number from indexing outside the vector. A wavelength record
    // written by this driver names itself, so it is recognised even before a spectrum refers to
    // it.
    if (e.wavelengths > 0 && e.wavelengths < records) isWavelength[static_cast<size_t>(e.wavelengths)] = 1;
    lines.push_back(e);
  }
  for (const Entry& e : lines) {
    if (!isWavelength[static_cast<size_t>(e.record)]) {
      f->spectra.push_back(e);
      continue;
    }
    // Only a data record can hold wavelengths: one named by a spectrum but holding text stays away.
    f->wavelengthRecords.push_back(e.record);
  }
  f->spectrumCount = static_cast<int>(f->spectra.size());
}

// Lays out the fields as Target, wavelengths in rising order, measurements, Text. ReadShape relies
// on Target being first and Text last.
void DefineFields(SPLFile* f, GDBLayer_t* layer) {
  std::vector<float> values(SPL_MAX_CHANNELS);
  std::vector<double> wavelengths;
  uint8_t first[kRecord] = {};
  std::string firstTitle;
  for (int r : f->wavelengthRecords) {
    int n = 0;
    if (!SpecRead(f->stream, r, values.data(), &n, nullptr, nullptr, nullptr, 1)) continue;
    for (int k = 0; k < n; ++k) {
      const double w = values[static_cast<size_t>(k)];
      // Values that are not finite or are negative would give names that WavelengthOf cannot read
      // back, so they make no field.
      if (!std::isfinite(w) || w < 0) continue;
      if (std::find(wavelengths.begin(), wavelengths.end(), w) == wavelengths.end()) wavelengths.push_back(w);
    }
  }
  // A single wavelength record can lend its title to the Target description and its measurements
  // to the field names. With several there is no one value to show, and the names stay bare.
  const bool one = f->wavelengthRecords.size() == 1;
  if (one && ReadRecord(f->stream, f->wavelengthRecords[0], first)) firstTitle = Trim(TextAt(first + 4, 40));
  DefineField(layer, "Target", one ? firstTitle.c_str() : nullptr, GDB_FIELD_STRING, nullptr);
  // Names sort by their printed wavelength, so two values that print alike give one field.
  std::vector<std::pair<double, std::string>> names;
  for (double w : wavelengths) {
    const std::string name = WavelengthName(w);
    if (std::none_of(names.begin(), names.end(), [&](const auto& n) { return n.second == name; }))
      names.emplace_back(std::atof(name.substr(1).c_str()), name);
  }
  // The sort key is the whole nanometres, since atof stops at the underscore: "m400_250" gives
  // 400. Equal keys fall back on the name, which orders correctly because the fraction has three
  // digits in each name.
  std::sort(names.begin(), names.end());
  GDBField noData{};
  noData.f = kNoData;
  for (const auto& n : names) {
    DefineField(layer, n.second, "WaveLength Data Value", GDB_FIELD_FLOAT, &noData);
    // The marker belongs to the field just defined, which is the last one at this point.
    GDBSetFieldNoDataValue(layer, layer->nFields - 1, "-1.23e34");
  }
  for (const Measure& m : kMeasures) {
    std::string name = m.name;
    if (one) name += "(" + Trim(MeasureText(first, m)) + ")";
    DefineField(layer, name, "WaveLength MetaData Value", FieldTypeOf(m.kind), nullptr);
  }
  DefineField(layer, "Text", "Text", GDB_FIELD_STRING, nullptr, "%50s");
}

// The layer must exist and the catalogue be read before the fields can be defined, since their
// names come from the wavelength records. A library without such a record raises an error, and the
// guard then releases the file.
FILE* OpenLibrary(const char* path) {
  FileUnwind unwind{nullptr};
  SPLFile* f = NewFile(path, "r+bu", unwind);
  GDBLayer_t* layer = AddLayer(f, nullptr, nullptr);
  ReadCatalogue(f);
  if (f->wavelengthRecords.empty())
    IMPError(176, IMP_ERROR,
             NLSLookup("@FailedToFindWaveLengthRecordFrom_FLN_:Failed to find wavelength record from requested "
                       "file(%s).\n"),
             path);
  f->wavelengthWritten = true;
  DefineFields(f, layer);
  _GDBSetNumShapes(layer, f->spectrumCount);
  FILE* handle = f->handle;
  // From here on the file stays open and belongs to the holder of the handle.
  unwind.f = nullptr;
  return handle;
}

// ---- reading a spectrum ----

std::string ReadText(SPLFile* f, int32_t first) {
  uint8_t buffer[kRecord];
  if (first <= 0 || !ReadRecord(f->stream, first, buffer)) return "";
  const int32_t length = GetInt(buffer + 56);
  if (length <= 0 || length > kMaxText) return "";
  std::string text(reinterpret_cast<const char*>(buffer + 60), static_cast<size_t>(std::min(length, kFirstText)));
  // A length of 3000 takes 1476 bytes from the first record and the other 1524 from the second. If
  // a following record is missing, the part read so far is returned.
  for (int64_t r = first + 1; static_cast<int32_t>(text.size()) < length; ++r) {
    if (!ReadRecord(f->stream, r, buffer)) break;
    const size_t take = std::min<size_t>(kMoreText, static_cast<size_t>(length) - text.size());
    text.append(reinterpret_cast<const char*>(buffer + 4), take);
  }
  return text;
}

// The id must be from 1 to the size of the spectra vector, which GetShape checks. The data record
// is read twice, through SpecRead for the channel values and raw for the measurement words.
GDBShape* ReadShape(SPLFile* f, GDBLayer_t* layer, int id) {
  const Entry& e = f->spectra[static_cast<size_t>(id - 1)];
  std::vector<float> values(SPL_MAX_CHANNELS), wavelengths(SPL_MAX_CHANNELS);
  int n = 0, wn = 0;
  uint8_t record[kRecord];
  if (!SpecRead(f->stream, e.record, values.data(), &n, nullptr, nullptr, nullptr, 1) ||
      !ReadRecord(f->stream, e.record, record))
    return nullptr;
  if (e.wavelengths > 0) SpecRead(f->stream, e.wavelengths, wavelengths.data(), &wn, nullptr, nullptr, nullptr, 1);
  // A wavelength without a value, or a value without a wavelength, cannot be matched, so the
  // shorter count rules.
  wn = std::min(wn, n);
  GDBShape* shape = GDBShapeAlloc(layer);
  int last = 0;
  for (int k = 0; k < layer->nFields; ++k) {
    const GDBDefn& d = layer->pasFieldDefn[k];
    GDBField& v = shape->pasRecord[k];
    auto setText = [&](const std::string& s) {
      std::free(v.s);
      v.s = _HString(s.c_str());
    };
    double w = 0;
    if (k == 0) {
      setText(Trim(e.title));
    } else if (d.nType == GDB_FIELD_FLOAT && WavelengthOf(d.pszName, &w)) {
      // Channels are tried from the last match on: the fields run in the order of the wavelengths.
      for (int t = 0; t < wn; ++t) {
        // Starting after the last match matters for channels less than 0.001 apart. With 0.4000
        // and 0.4005, the field m400_500 would fit channel 0 as well, but the search begins at
        // channel 1 and takes the right one. The remainder brings the search back to the start, so
        // fields in another order are still found.
        const int c = (last + t) % wn;
        if (std::fabs(wavelengths[static_cast<size_t>(c)] - w) < 0.001) {
          v.f = values[static_cast<size_t>(c)];
          last = c + 1;
          break;
        }
      }
    } else if (const int m = k < layer->nFields - 1 ? MeasureOf(d.pszName) : -1; m >= 0) {
      const Measure& mm = kMeasures[m];
      if (mm.kind == kText) setText(Trim(TextAt(record + mm.offset, static_cast<size_t>(mm.size))));
      if (mm.kind == kIntText) setText(GetInt(record + mm.offset) ? MkName("%d", GetInt(record + mm.offset)) : "");
      if (mm.kind == kInt) v.i = GetInt(record + mm.offset);
      if (mm.kind == kFloat) v.f = GetFloat(record + mm.offset);
    } else if (k == layer->nFields - 1 && d.nType == GDB_FIELD_STRING) {
      setText(ReadText(f, GetInt(record + 112)));
    }
  }
  return shape;
}

// ---- writing a spectrum ----

// What each field of a layer being written stands for.
struct Roles {
  int target = -1, text = -1;
  std::vector<std::pair<int, double>> wavelengths;  // field, micrometres
  std::vector<std::pair<int, int>> measures;        // field, measurement
};
// Goes by name and type, not by position, because a layer being written can have its fields in any
// order. Fields that match nothing are left out of the file. Target and Text take the first field
// that fits, in either letter case.
Roles RolesOf(const GDBLayer_t* layer) {
  Roles r;
  for (int k = 0; k < layer->nFields; ++k) {
    const char* name = layer->pasFieldDefn[k].pszName ? layer->pasFieldDefn[k].pszName : "";
    const int type = layer->pasFieldDefn[k].nType;
    double w = 0;
    if (r.target < 0 && !strcasecmp(name, "Target") && type == GDB_FIELD_STRING)
      r.target = k;
    else if (r.text < 0 && !strcasecmp(name, "Text") && type == GDB_FIELD_STRING)
      r.text = k;
    else if ((type == GDB_FIELD_FLOAT || type == GDB_FIELD_DOUBLE) && WavelengthOf(name, &w))
      r.wavelengths.emplace_back(k, w);
    else if (const int m = MeasureOf(name); m >= 0)
      r.measures.emplace_back(k, m);
  }
  return r;
}

double NumberOf(const GDBDefn& d, const GDBField& v) { return GDBGetValue(GDBFatField{d.nType, v}); }
// The %g form keeps six significant digits, so 123456.7 becomes "123457". The wavelength values
// and the normalization factor go through NumberOf instead.
std::string TextOf(const GDBDefn& d, const GDBField& v) {
  switch (d.nType) {
    case GDB_FIELD_STRING:
      return v.s ? v.s : "";
    case GDB_FIELD_INTEGER:
      return MkName("%d", v.i);
    case GDB_FIELD_FLOAT:
    case GDB_FIELD_DOUBLE:
      return MkName("%g", NumberOf(d, v));
  }
  return "";
}

// Puts a measurement value, given as text, at its offset.
void PutMeasure(uint8_t* record, const Measure& m, const std::string& text) {
  switch (m.kind) {
    case kText:
      PutPadded(record + m.offset, text, static_cast<size_t>(m.size));
      break;
    case kIntText:
    case kInt:
      Put32(record + m.offset, static_cast<uint32_t>(std::atoi(text.c_str())));
      break;
    case kFloat:
      PutFloat(record + m.offset, static_cast<float>(std::atof(text.c_str())));
      break;
  }
}
// Measurements SpecWrite has put in place already.
bool WrittenBySpecWrite(int m) {
  const char* name = kMeasures[m].name;
  return !std::strcmp(name, "NumberOfChannels") || !std::strcmp(name, "NormalizationFactor") ||
         !std::strcmp(name, "ManualHistory");
}

// Looks for the field of the given measurement and returns the value in its name: for a field
// "NumberOfChannels(256)" it gives "256". Without such a field the result is empty.
std::string NamedValue(const GDBLayer_t* layer, const Roles& roles, const char* measure) {
  for (const auto& [k, m] : roles.measures)
    if (!std::strcmp(kMeasures[m].name, measure)) return InParentheses(layer->pasFieldDefn[k].pszName, m);
  return "";
}

// A new library gets its wavelengths from the names of its fields, in field order, and they go in
// record 1. Spectra must come after it, because WriteShape reads this record to put their values
// in channel order.
void WriteWavelengthRecord(SPLFile* f, const GDBLayer_t* layer, const Roles& roles) {
  std::vector<float> values;
  for (const auto& w : roles.wavelengths) values.push_back(static_cast<float>(w.second));
  const int given = std::atoi(NamedValue(layer, roles, "NumberOfChannels").c_str());
  int channels = static_cast<int>(std::min<size_t>(values.size(), SPL_MAX_CHANNELS));
  // The count given in a field name can shorten the list but not lengthen it: 300 wavelength
  // fields with "NumberOfChannels(256)" store the first 256.
  if (f->channels == 0 && given > 0 && given < channels) channels = given;
  std::string title = roles.target >= 0 && layer->pasFieldDefn[roles.target].pszDescription
                          ? layer->pasFieldDefn[roles.target].pszDescription
                          : "";
  if (title.empty()) title = "Wavelengths in micrometres";
  const std::string history = NamedValue(layer, roles, "ManualHistory");
  uint8_t work[kRecord];
  // The record names itself, 1, as its wavelength record, and ReadCatalogue uses that to tell it
  // from a spectrum when the library is opened again.
  if (!SpecWrite(f->stream, 1, values.data(), channels, 1, 0,
                 std::atof(NamedValue(layer, roles, "NormalizationFactor").c_str()), history.c_str(), title.c_str(), 0,
                 work))
    IMPError(5, IMP_ERROR, "%s", NLSLookup("@ErrWritingSPL:Error writing spectral library."));
  // SpecWrite reused the buffer for continuations, so the data record is fetched again before the
  // remaining measurements are laid over it.
  if (!ReadRecord(f->stream, 1, work)) return;
  for (const auto& [k, m] : roles.measures)
    if (!WrittenBySpecWrite(m)) PutMeasure(work, kMeasures[m], InParentheses(layer->pasFieldDefn[k].pszName, m));
  Put32(work + 108, 1);
  WriteRecord(f->stream, 1, work);
  f->wavelengthRecords = {1};
  f->channels = channels;
  f->wavelengthWritten = true;
}

// The text a Text value stands for: a ".txt" file it names is read in.
std::string TextToStore(const std::string& value) {
  if (value.empty() || value == "Text") return "";
  struct stat st {};
  if (value.find(".txt") != std::string::npos && stat(value.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
    FILE* in = std::fopen(value.c_str(), "rb");
    if (!in) return value;
    std::string text;
    char chunk[4096];
    // Reading stops soon after the limit is passed. What was read is then too long, and AppendText
    // stores nothing for it.
    for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, in)) > 0 && text.size() <= kMaxText;)
      text.append(chunk, got);
    std::fclose(in);
    return text;
  }
  return value;
}

// Appends the text records at the end of the file; the first one's number, or 0 when nothing was stored.
int32_t AppendText(SPLFile* f, const std::string& text) {
  if (text.empty() || static_cast<int>(text.size()) > kMaxText) return 0;
  // The lower bound of 1 keeps record 0 blank and keeps 0 free as the sign for no text.
  const int64_t first = std::max<int64_t>(RecordCount(f->stream), 1);
  uint8_t buffer[kRecord];
  size_t at = 0;
  for (int64_t r = first; at < text.size() || r == first; ++r) {
    std::memset(buffer, ' ', sizeof buffer);
    const bool head = r == first;
    Put32(buffer, head ? 1 : 3);
    const size_t room = head ? kFirstText : kMoreText, start = head ? 60 : 4;
    if (head) {
      // The words between the flag and the text are cleared of the blanks, and the last of them,
      // at 56, then takes the full length. ReadText needs that length, because the text has no
      // terminator.
      std::memset(buffer + 4, 0, 56);
      Put32(buffer, 1);
      Put32(buffer + 56, static_cast<uint32_t>(text.size()));
    }
    const size_t take = std::min(room, text.size() - at);
    std::memcpy(buffer + start, text.data() + at, take);
    at += take;
    WriteRecord(f->stream, r, buffer);
  }
  return static_cast<int32_t>(first);
}

// Stores one spectrum in steps whose order matters: the wavelength record, a claimed data record
// for a new id, the values in channel order, the remaining measurements, then the text and the
// final header.
void WriteShape(SPLFile* f, GDBLayer_t* layer, int id, const GDBShape* shape) {
  const Roles roles = RolesOf(layer);
  if (!f->wavelengthWritten && f->wavelengthRecords.empty()) WriteWavelengthRecord(f, layer, roles);
  // Ids are handed out by CreateShape before they have a record, and they may be written out of
  // order. Writing id 3 when one spectrum exists claims records for 2 and 3, so that the vector
  // index stays id - 1.
  while (static_cast<int>(f->spectra.size()) < id) {
    Entry e;
    // Records 0 and 1 are kept for the blank start and the wavelengths, hence the lower bound of
    // 2.
    e.record = static_cast<int>(std::max<int64_t>(RecordCount(f->stream), 2));
    e.wavelengths = f->wavelengthRecords.empty() ? 1 : f->wavelengthRecords[0];
    // The new record is claimed at once, so that the next new spectrum or a text goes after it.
    uint8_t zero[kRecord] = {};
    WriteRecord(f->stream, e.record, zero);
    f->spectra.push_back(e);
  }
  Entry& e = f->spectra[static_cast<size_t>(id - 1)];
  const GDBField* values = shape->pasRecord;
  // The values go in the channel order of the spectrum's wavelength record.
  std::vector<float> wavelengths(SPL_MAX_CHANNELS), out;
  int wn = 0;
  SpecRead(f->stream, e.wavelengths, wavelengths.data(), &wn, nullptr, nullptr, nullptr, 1);
  for (int c = 0; c < wn; ++c) {
    // A channel whose wavelength no field carries keeps the no-data value, so the output has as
    // many values as the wavelength record has channels.
    float value = kNoData;
    for (const auto& [k, w] : roles.wavelengths)
      if (std::fabs(wavelengths[static_cast<size_t>(c)] - w) < 0.001) {
        value = static_cast<float>(NumberOf(layer->pasFieldDefn[k], values[k]));
        break;
      }
    out.push_back(value);
  }
  // A spectrum longer than the room before the next record would overwrite it: such a one moves to the end.
  const int needed = 1 + Continuations(wn);
  // The count is taken after a new spectrum has claimed its record. For 640 channels claimed at
  // record 5 the count is 6 and three records are needed; 5 + 3 reaches past 6, so it stays and
  // its continuations extend the file.
  const int64_t records = RecordCount(f->stream);
  bool fits = e.record + needed >= records;
  for (const Entry& other : f->spectra) fits = fits && !(other.record > e.record && other.record < e.record + needed);
  for (int r : f->wavelengthRecords) fits = fits && !(r > e.record && r < e.record + needed);
  if (!fits) e.record = static_cast<int>(records);
  // A layer without a Target field keeps the title the catalogue has for this spectrum.
  std::string manual, title = e.title;
  double normalization = 0;
  for (const auto& [k, m] : roles.measures) {
    if (!std::strcmp(kMeasures[m].name, "ManualHistory")) manual = TextOf(layer->pasFieldDefn[k], values[k]);
    if (!std::strcmp(kMeasures[m].name, "NormalizationFactor"))
      normalization = NumberOf(layer->pasFieldDefn[k], values[k]);
  }
  if (roles.target >= 0) title = TextOf(layer->pasFieldDefn[roles.target], values[roles.target]);
  uint8_t work[kRecord];
  if (!SpecWrite(f->stream, e.record, out.data(), wn, e.wavelengths, e.resolution, normalization, manual.c_str(),
                 title.c_str(), 0, work))
    IMPError(5, IMP_ERROR, "%s", NLSLookup("@ErrWritingSPL:Error writing spectral library."));
  e.title = title;
  if (!ReadRecord(f->stream, e.record, work)) return;
  // These overlay what SpecWrite filled in, so a date, time or history held in a field replaces
  // the one set there.
  for (const auto& [k, m] : roles.measures)
    if (!WrittenBySpecWrite(m)) PutMeasure(work, kMeasures[m], TextOf(layer->pasFieldDefn[k], values[k]));
  Put32(work + 108, static_cast<uint32_t>(e.record));
  if (roles.text >= 0)
    Put32(work + 112, static_cast<uint32_t>(
                          AppendText(f, TextToStore(TextOf(layer->pasFieldDefn[roles.text], values[roles.text])))));
  // The header goes out again last, since the text's record number is known only once the text is
  // stored. AppendText runs after SpecWrite, so the text lands behind the continuations.
  WriteRecord(f->stream, e.record, work);
}

// ---- the slots ----

int Probe(const GDBTestInfo* probe) {
  if (!probe || probe->kind != GDB_PROBE_FILE || !probe->path) return 0;
  const char* dot = std::strrchr(probe->path, '.');
  if (!dot || strcasecmp(dot + 1, "spl") != 0) return 0;
  const int64_t size = DKSize(probe->path);
  if (size < kRecord || size % kRecord != 0) return 0;
  FILE* in = std::fopen(probe->path, "rb");
  if (!in) return 0;
  uint8_t head[kRecord];
  const bool read = std::fread(head, 1, kRecord, in) == static_cast<size_t>(kRecord);
  std::fclose(in);
  return read && std::all_of(head, head + kRecord, [](uint8_t b) { return b == 0; }) ? 1 : 0;
}

// Errors raised while opening are trapped here, and the caller gets a null handle.
FILE* Open(const char* path, const char*) {
  FILE* fp = nullptr;
  if (!path) return nullptr;
  IMPTrapHere([&] { fp = OpenLibrary(path); });
  return fp;
}

FILE* Create(const char* path, int, int, int, int, const char*) {
  FILE* fp = nullptr;
  if (!path) return nullptr;
  IMPTrapHere([&] {
    // The test must come before NewFile, whose "w+" mode would empty a file that exists. The new
    // library has no layer until CreateLayer is called.
    if (DKCheck(path)) IMPErrChar(2, IMP_ERROR, "FILE", path);
    FileUnwind unwind{nullptr};
    SPLFile* f = NewFile(path, "w+bu", unwind);
    fp = f->handle;
    unwind.f = nullptr;
  });
  return fp;
}

// The layer's cache is flushed while the file is still in the list and its stream open, because
// pending spectra are written through both. The file is released even when the flush fails, and -1
// then reports it.
int Close(FILE* fp) {
  SPLFile* f = Find(fp);
  if (!f) {
    IMPTrapHere([] { IMPErrChar(177, IMP_ERROR, "fp", ""); });
    return -1;
  }
  const int ok = IMPTrapHere([&] {
    if (GDBLayer_t* layer = f->Layer()) GDBFlushCache(layer);
  });
  FileUnwind release{f};
  return ok ? 0 : -1;
}

// Works on the library file whatever extension is given: "lib.dat" becomes "lib.spl", and ".SPL"
// is kept if given in capitals. A file that does not exist is not an error.
int Delete(const char* path) {
  if (!path) return 0;
  std::string name = path;
  const size_t dot = name.find_last_of('.');
  const bool upper = dot != std::string::npos && name.compare(dot + 1, std::string::npos, "SPL") == 0;
  if (dot != std::string::npos) name.erase(dot);
  name += upper ? ".SPL" : ".spl";
  return IMPTrapHere([&] {
    if (DKCheck(name.c_str())) DKDelete(name.c_str());
  });
}

// The order goes from the top down: cached shapes first, as they turn into records, then the raw
// engine, then the stream.
int Sync(FILE* fp) {
  SPLFile* f = Find(fp);
  if (!f) return 0;
  return IMPTrapHere([&] {
    if (GDBLayer_t* layer = f->Layer()) GDBFlushCache(layer);
    RawSync(f->handle);
    DKSync(f->stream);
  });
}

// There is one vector segment, numbered 1, and it is reported only once the layer exists.
int SegNext(FILE* fp, int layerType, int previous) {
  SPLFile* f = Find(fp);
  return f && layerType == GDB_SEG_VECTOR && previous <= 0 && f->Layer() ? 1 : -1;
}

int SegDescIO(FILE* fp, int mode, int layerType, int segment, char* text) {
  return Find(fp) ? SpectraSegDesc(mode, layerType, segment, text, "spectral library (binary) ") : 0;
}

GDBLayer_t* GetLayer(FILE* fp, int segment) {
  SPLFile* f = Find(fp);
  return f && segment == 1 ? f->Layer() : nullptr;
}

// A file holds a single layer, so a second request returns null. The blank record 0 is what Probe
// looks for, and it makes the first data record number 1. Wavelength fields have to be added
// before the first spectrum is written, because that write fixes the wavelength record.
GDBLayer_t* CreateLayer(FILE* fp, const char* name, const char* description, const char*) {
  SPLFile* f = Find(fp);
  if (!f || f->Layer()) return nullptr;
  GDBLayer_t* layer = nullptr;
  IMPTrapHere([&] {
    uint8_t zero[kRecord] = {};
    WriteRecord(f->stream, 0, zero);
    layer = AddLayer(f, name, description);
  });
  return layer;
}

int GetNextShapeId(GDBLayer_t* layer, int previous) {
  SPLFile* f = OwnerOf(layer);
  return f ? SpectraNextShapeId(previous, f->spectrumCount) : -1;
}

// Only the count grows here; the record is claimed when SetShape runs. Until then GetNextShapeId
// lists the id, but GetShape returns null for it.
int CreateShape(GDBLayer_t* layer, int) {
  SPLFile* f = OwnerOf(layer);
  return f ? ++f->spectrumCount : -1;
}

GDBShape* GetShape(GDBLayer_t* layer, int id) {
  SPLFile* f = OwnerOf(layer);
  if (!f || id < 1 || id > static_cast<int>(f->spectra.size())) return nullptr;
  GDBShape* shape = nullptr;
  IMPTrapHere([&] { shape = ReadShape(f, layer, id); });
  return shape;
}

// The id may be one that has no record yet, so the bound is spectrumCount and not the size of the
// vector.
int SetShape(GDBLayer_t* layer, int id, const GDBShape* shape) {
  SPLFile* f = OwnerOf(layer);
  if (!f || !shape || !shape->pasRecord || id < 1 || id > f->spectrumCount) return 0;
  return IMPTrapHere([&] { WriteShape(f, layer, id, shape); });
}

// This just accepts or refuses the type. Nothing goes in the file, since WriteShape works out the
// meaning of a field from its name later.
int AddField(GDBLayer_t* layer, const char*, int type, const GDBField*) {
  if (!OwnerOf(layer)) return 0;
  return type == GDB_FIELD_FLOAT || type == GDB_FIELD_DOUBLE || type == GDB_FIELD_STRING || type == GDB_FIELD_INTEGER;
}

// LAYER_TYPE is added on reading and removed from a copy on writing, so it is not stored and the
// caller's list stays as it was. Writing returns null.
StringList MetaDataIO(FILE* fp, int mode, int layerType, int index, StringList entries) {
  SPLFile* f = Find(fp);
  if (!f) return nullptr;
  if (mode == 1) {
    StringList copy = DeleteAuxEntries(DuplicateStringList(entries), "LAYER_TYPE", nullptr, 0);
    DestroyStringList(RawMetaDataIO(fp, 1, layerType, index, copy));
    DestroyStringList(copy);
    return nullptr;
  }
  return SetAuxEntry(RawMetaDataIO(fp, 0, layerType, index, nullptr), "LAYER_TYPE", "TABLE");
}

}  // namespace

// Fills the driver's table. Size, channel type and hint are left to the raw engine, which can
// answer because NewFile calls RawDefine for each handle.
void SPCBRegister() {
  IMPTrapHere([] {
    GDBInfo_s* info = GDBRegister(SPL_FORMAT);
    if (!info) return;
    info->SizeInfo = RawSizeInfo;
    info->ChanType = RawChanType;
    info->Hint = RawHint;
    info->Test = Probe;
    info->Open = Open;
    info->Create = Create;
    info->Close = Close;
    info->Delete = Delete;
    info->Sync = Sync;
    info->SegNext = SegNext;
    info->SegDescIO = SegDescIO;
    info->MetaDataIO = MetaDataIO;
    info->GetLayer = GetLayer;
    info->CreateLayer = CreateLayer;
    info->GetNextShapeId = GetNextShapeId;
    info->GetShape = GetShape;
    info->SetShape = SetShape;
    info->AddField = AddField;
    info->CreateShape = CreateShape;
    std::strcpy(info->ShortName, "SPL");
    info->Description = "Spectral Library";
    SpectraCaps(info->Caps);
  });
}
