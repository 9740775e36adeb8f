// The ENVI driver: the header parsed into entries and written back in one step, the search for a data file named
// otherwise, georeferencing through the "map info" entry, band and file metadata, and the driver's slots.
#include "base/gdbfrmts/envi/envi.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdbfrmts/common/colourmaps.h"
#include "base/gdbfrmts/common/driverrecord.h"
#include "base/gdbfrmts/envi/envilists.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/promote.h"
#include "base/low/stringlist.h"
#include "base/low/utilities.h"
#include "base/low/vocabulary.h"
#include "base/proj/gctpconv.h"
#include "base/proj/geosys.h"
#include "base/proj/projinfo.h"

namespace {

// One "key = value" of the header. ParseHeader makes the entries, Value and SetValue look them up
// by key without regard to case, and SyncFile writes them back in the same order, so keys the
// driver has no use for survive an update. The key keeps the case it had in the file.
struct Entry {
  std::string key, value;
};

// One open data set. The record owns two handles: the one callers hold, which carries the header's
// path and side file, and the one the pixels are read through. Both live until CloseFile, or until
// Unwind when the open fails halfway.
struct NVIFileInfo {
  NVIFileInfo* next = nullptr;
  FILE* handle = nullptr;  // this record, entered in the open-file table
  // Closed with GDBClose when `hdf` is set, otherwise with RawClose and then DKClose.
  FILE* data = nullptr;
  bool hdf = false;
  // Set exactly when `hdf` is: the slots that size, type, hint and metadata requests are passed on
  // to.
  GDBInfo_s* hdfInfo = nullptr;
  // The entries differ from the header on disk. SetValue does not set it, so whoever changes an
  // entry must; SyncFile clears it once the new header is in place.
  bool dirty = false;
  int32_t bands = 0;
  std::vector<Entry> entries;  // the header's, in file order
};

// Every open record, linked through `next`. A successful lookup brings its record to the front, so
// the order changes with use and means nothing else.
NVIFileInfo* gFiles = nullptr;

// Relies on Promote leaving the record of `fp` at the head, which is why the head is the answer. A
// null or unknown handle gives null and raises no error, unlike Known.
NVIFileInfo* Find(const void* fp) { return fp && Promote(fp, &gFiles) ? gFiles : nullptr; }

// For callers that cannot go on without a record: a bad handle raises error 177 here, so what
// follows uses the result without testing it.
NVIFileInfo* Known(FILE* fp) {
  NVIFileInfo* r = IMPHandleValid(fp) ? Find(fp) : nullptr;
  if (!r) IMPErrChar(177, IMP_ERROR, "fp", "");
  return r;
}

// ---- header text ---------------------------------------------------------

std::string Trimmed(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t");
  if (a == std::string::npos) return "";
  return s.substr(a, s.find_last_not_of(" \t") - a + 1);
}

// An open brace list goes on over the following lines, which writers put
// in column 0.
bool OpenBrace(const std::string& value) {
  // Counts braces over the whole value gathered so far, so "{a, b" is open and "{a, b}" is not. A
  // nested list stays open until its last brace is closed.
  return std::count(value.begin(), value.end(), '{') > std::count(value.begin(), value.end(), '}');
}

// Turns the text into entries, one per key, with continuation lines joined into a single value
// without line breaks. Because of that SyncFile can write each entry as one line and it parses
// back to the same value.
std::vector<Entry> ParseHeader(const std::string& text) {
  std::vector<Entry> entries;
  // Starting from the first line break skips the "ENVI" line, which SyncFile therefore has to put
  // back. A text with no line break gives no entries.
  size_t at = text.find('\n');
  while (at != std::string::npos && at < text.size()) {
    const size_t end = text.find('\n', at + 1);
    std::string line = text.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
    at = end;
    // Drops the carriage return of files with CR LF line ends; left in, it would end up in the
    // middle of joined values.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const bool blank = !line.empty() && (line[0] == ' ' || line[0] == '\t');
    // This test comes before the search for '=', so a list item such as "gain=2" inside open
    // braces stays part of the list. A line that starts with a blank goes on with the entry before
    // it even when no brace is open.
    if (!entries.empty() && (blank || OpenBrace(entries.back().value))) {
      entries.back().value += line;
      continue;
    }
    const size_t equals = line.find('=');
    if (equals == std::string::npos || equals >= 128) {
      if (!Trimmed(line).empty()) DebugOver(2, "<nviopen.c:Skipping .hdr line `%.128s'>\n", line.c_str());
      continue;
    }
    std::string key = line.substr(0, equals);
    key.erase(key.find_last_not_of(" \t") + 1);
    std::string value = line.substr(equals + 1);
    // Strips leading blanks only; trailing ones stay in the value, so callers that compare a value
    // as a word pass it through Trimmed first.
    value.erase(0, value.find_first_not_of(" \t") == std::string::npos ? value.size() : value.find_first_not_of(" \t"));
    entries.push_back({key, value});
  }
  return entries;
}

// The first entry with the key wins when a header repeats it, and SetValue changes that same one.
// The pointer goes into the vector, so it must not be used after an entry is added.
const std::string* Value(const std::vector<Entry>& entries, const char* key) {
  for (const Entry& e : entries)
    if (strcasecmp(e.key.c_str(), key) == 0) return &e.value;
  return nullptr;
}

void SetValue(std::vector<Entry>& entries, const char* key, const std::string& value) {
  for (Entry& e : entries)
    if (strcasecmp(e.key.c_str(), key) == 0) {
      e.value = value;
      return;
    }
  entries.push_back({key, value});
}

// An absent key and an empty list both come back as no items, so callers check only the count.
std::vector<std::string> Items(const std::string* value) {
  std::vector<std::string> items;
  if (!value) return items;
  StringList list = NVISplitBraceList(value->c_str());
  for (int i = 0; list && list[i]; ++i) items.emplace_back(list[i]);
  DestroyStringList(list);
  return items;
}

// The inverse of Items. A comma inside an item would split it in two on the next read, so it
// becomes a blank: "Red, 650 nm" is stored as "Red  650 nm".
std::string JoinList(std::vector<std::string> items) {
  std::string s = "{";
  for (size_t i = 0; i < items.size(); ++i) {
    std::replace(items[i].begin(), items[i].end(), ',', ' ');
    s += (i ? "," : "") + items[i];
  }
  return s + "}";
}

// The shortest text that reads back as the same double: other readers of
// the header get the corner as exactly as the side file keeps it.
std::string Number(double v) {
  char buffer[40];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, v);
  return std::string(buffer, r.ptr);
}

// A file that cannot be opened gives the same empty text as an empty file; OpenHeader then stops
// on the missing "samples".
std::string ReadText(const char* path) {
  std::string text;
  FILE* f = std::fopen(path, "rb");
  if (!f) return text;
  char buffer[65536];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
  std::fclose(f);
  return text;
}

// Writes the header beside the old one and renames it into place: a
// failure leaves the old header as it was.
bool WriteText(const std::string& path, const std::string& text) {
  const std::string temporary = path + ".tmp";
  FILE* f = std::fopen(temporary.c_str(), "wb");
  if (!f) return false;
  const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  // The close is checked as well as the write, since buffered bytes may reach the disk only then
  // and a full disk can show up that late.
  const bool closed = std::fclose(f) == 0;
  if (!written || !closed || std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}

// ---- paths ---------------------------------------------------------------

size_t ExtensionDot(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  const size_t dot = path.rfind('.');
  return dot != std::string::npos && (slash == std::string::npos || dot > slash) ? dot : std::string::npos;
}
std::string WithoutExtension(const std::string& path) { return path.substr(0, ExtensionDot(path)); }

// Compares device and inode rather than names, so the same file is recognised through links and
// other spellings of its path.
bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The data file of a header whose own name without extension names no
// file: the one file of the folder named like it, or like it and an
// extension, that holds at least a byte per pixel of a band. A name with
// more after its extension ("img.bsq.aux.xml", another program's side
// file of "img.bsq") is not the header's.
std::string SearchDataFile(const std::string& header, const std::string& expected, int64_t leastBytes) {
  // `expected` is split into the folder to list and the name to match; a bare name means the
  // current folder.
  const size_t slash = expected.find_last_of("/\\");
  const std::string folder = slash == std::string::npos ? "." : expected.substr(0, slash);
  const std::string base = slash == std::string::npos ? expected : expected.substr(slash + 1);
  struct stat own {
  }, side{};
  const bool haveOwn = stat(header.c_str(), &own) == 0;
  const bool haveSide = stat((WithoutExtension(header) + ".aux").c_str(), &side) == 0;
  std::vector<std::string> candidates;
  if (DIR* d = opendir(folder.c_str())) {
    while (dirent* e = readdir(d)) {
      const std::string name = e->d_name;
      if (name.size() < base.size() || strncasecmp(name.c_str(), base.c_str(), base.size()) != 0) continue;
      // For the base "img" this lets through "img" and "IMG.dat", but not "img2.dat", where no dot
      // follows the base, nor "img.bsq.aux.xml", which has a second dot.
      if (name.size() > base.size() && (name[base.size()] != '.' || name.find('.', base.size() + 1) != name.npos))
        continue;
      const std::string path = (slash == std::string::npos ? "" : folder + "/") + name;
      struct stat s {};
      if (stat(path.c_str(), &s) != 0 || !S_ISREG(s.st_mode) || s.st_size < leastBytes) continue;
      // The header itself and its side file are never the data.
      if ((haveOwn && SameFile(s, own)) || (haveSide && SameFile(s, side))) continue;
      candidates.push_back(path);
    }
    closedir(d);
  }
  // readdir gives names in no fixed order; sorting keeps the list in the error message the same
  // from run to run.
  std::sort(candidates.begin(), candidates.end());
  if (candidates.empty())
    IMPError(3, IMP_ERROR,
             NLSLookup("@CantFindFileAssWhit_FLN_ExpectToFind_FLN_:Can't find find the image data file associated "
                       "with\nfile `%s'.\nExpected to find `%s'.\n"),
             header.c_str(), expected.c_str());
  // Two or more matches are an error rather than a guess, as the wrong choice would show another
  // image's pixels under this header. The return below is reached with exactly one candidate.
  if (candidates.size() > 1) {
    std::string text = "Can't find the image data file associated with\nfile `" + header + "'.  Candidates include:\n";
    for (const std::string& c : candidates) text += "  " + c + "\n";
    IMPError(3, IMP_ERROR, "%s", text.c_str());
  }
  return candidates[0];
}

// ---- open ----------------------------------------------------------------

[[noreturn]] void Damaged(const char* path, const std::string& what) {
  IMPError(19, IMP_ERROR, NLSLookup("@ENVIHeader_FLN_Damaged_TXT_:The ENVI header %s is damaged:\n%s.\n"), path,
           what.c_str());
  // IMPError leaves through the error trap; this line only keeps the promise of noreturn.
  std::abort();
}

// A whole number of the header, or `otherwise` when the key is absent.
int64_t Integer(const std::vector<Entry>& entries, const char* key, int64_t otherwise, const char* path) {
  const std::string* v = Value(entries, key);
  if (!v) return otherwise;
  char* end = nullptr;
  errno = 0;
  // Reads the leading number and ignores what follows it, so "512 ; width" gives 512. A value with
  // no digits, or one beyond 64 bits, is reported as damage instead of being taken as 0 or as the
  // limit.
  const long long n = std::strtoll(v->c_str(), &end, 10);
  if (end == v->c_str() || errno == ERANGE)
    Damaged(path, MkName(NLSLookup("@ENVIValueOf_TXT_NotANumber_TXT_:its `%s' value %.40s is not a number"), key,
                         v->c_str()));
  return n;
}

// Undoes a half-made open: both handles, the engine's states and the
// record go.
struct Unwind {
  NVIFileInfo* record = nullptr;
  FILE* data = nullptr;
  bool hdf = false;
  Unwind() = default;
  Unwind(const Unwind&) = delete;
  Unwind& operator=(const Unwind&) = delete;
  ~Unwind() {
    if (data) {
      if (hdf) {
        IMPTrapHere([&] { GDBClose(data); });
      } else {
        IMPTrapHere([&] {
          // The open may have failed before RawDefine gave this handle an engine state, so
          // RawClose runs only when there is one.
          if (RawPromote(data)) RawClose(data);
        });
        IMPTrapHere([&] { DKClose(data); });
      }
    }
    if (!record) return;
    if (record->handle) {
      IMPTrapHere([&] {
        if (RawPromote(record->handle)) RawClose(record->handle);
      });
      fpDealloc(record->handle);
    }
    UnlinkRecord(&gFiles, record);
    delete record;
  }
};

// Checks everything the header says before it opens anything, then opens the data, links a record
// and defines the raw layout. Errors leave through the trap, so this is called inside one, as
// NVIOpen and NVICreate do.
FILE* OpenHeader(const char* path, const char* mode) {
  struct stat status {};
  if (stat(path, &status) != 0 || !S_ISREG(status.st_mode)) IMPErrChar(3, IMP_ERROR, "filename", path);
  const std::string text = ReadText(path);
  std::vector<Entry> entries = ParseHeader(text);
  if (!Value(entries, "samples") || !Value(entries, "lines"))
    IMPError(54, IMP_ERROR,
             NLSLookup("@UnableExtraFLDfromENVImissiongPixOrLineIn_FLN_:Unable to extra required field from ENVI "
                       ".hdr\nfile.  Missing # pixels, or # lines from\nfile %s.\n"),
             path);
  const int64_t samples = Integer(entries, "samples", 0, path), lines = Integer(entries, "lines", 0, path);
  const int64_t bands = Integer(entries, "bands", 1, path), offset = Integer(entries, "header offset", 0, path);
  // Once all three are between 1 and INT32_MAX, the later casts to int lose nothing and the
  // divisions in the size check cannot divide by zero.
  for (auto [key, n] : {std::pair<const char*, int64_t>{"samples", samples}, {"lines", lines}, {"bands", bands}})
    if (n < 1 || n > INT32_MAX)
      Damaged(path, MkName(NLSLookup("@ENVI_TXT_Of_NUM_:it gives %s = %lld"), key, static_cast<long long>(n)));
  if (offset < 0)
    Damaged(path, MkName(NLSLookup("@ENVIHeaderOffsetOf_NUM_:it gives header offset = %lld"),
                         static_cast<long long>(offset)));

  // Band interleave holds when the key is absent; a value other than bil, bip or bsq is refused.
  int interleave = RAW_INTERLEAVE_BAND;
  if (const std::string* v = Value(entries, "interleave")) {
    const std::string s = Trimmed(*v);
    if (strcasecmp(s.c_str(), "bil") == 0)
      interleave = RAW_INTERLEAVE_LINE;
    else if (strcasecmp(s.c_str(), "bip") == 0)
      interleave = RAW_INTERLEAVE_PIXEL;
    else if (strcasecmp(s.c_str(), "bsq") != 0)
      IMPError(-1, IMP_ERROR,
               NLSLookup("@UnsupportedValue_EXP_In_FLN_:Unsupported `interleave' value of %s on\nfile %s.\n"),
               s.c_str(), path);
  }
  const int64_t type = Integer(entries, "data type", 1, path);
  // The message can dereference Value without a test: an absent key gives 1, which never gets
  // here. The byte order check below relies on the same thing.
  if (type != 1 && type != 2 && type != 4)
    IMPError(-1, IMP_ERROR,
             NLSLookup("@UnsupportedDataTypeVal_EXP_In_FLN_:Unsupported `data type' value of %s on\nfile %s.\n"),
             Trimmed(*Value(entries, "data type")).c_str(), path);
  const int64_t order = Integer(entries, "byte order", 1, path);
  if (order != 0 && order != 1)
    IMPError(-1, IMP_ERROR,
             NLSLookup("@UnsupportedByteOrderVal_EXP_In_FLN_:Unsupported `byte order' value of %s on\nfile %s.\n"),
             Trimmed(*Value(entries, "byte order")).c_str(), path);
  const int size = type == 1 ? 1 : type == 2 ? 2 : 4;
  // The image's bytes must be countable: sizes whose product passes 2^63
  // describe no file.
  const int64_t limit = INT64_MAX - offset;
  // Dividing the limit avoids forming a product that could itself overflow. The order matters:
  // each test proves that the product used in the next one fits, and taking the offset off the
  // limit beforehand keeps offset plus image within 64 bits too.
  if (samples > limit / lines || samples * lines > limit / bands || samples * lines * bands > limit / size)
    Damaged(path, NLSLookup("@ENVIImageTooLarge:its sizes give an image larger than any file"));

  const std::string* fileType = Value(entries, "file type");
  const bool hdf = fileType && strcasecmp(Trimmed(*fileType).c_str(), "HDF Scientific Data") == 0;
  const bool update = mode && std::strchr(mode, '+');
  // HDF data is opened for reading only, so a mode such as "r+" is refused before any file is
  // opened.
  if (hdf && update) IMPErrChar(43, IMP_ERROR, "access", mode);

  // "img.hdr" looks for "img" first; the folder is searched only when that name does not exist.
  // The size passed on is one byte per pixel of one band, the least any supported type needs.
  std::string dataPath = WithoutExtension(path);
  struct stat dataStatus {};
  if (stat(dataPath.c_str(), &dataStatus) != 0) dataPath = SearchDataFile(path, dataPath, samples * lines);
  // Compressed data files are shorter than their image by design.
  const std::string* compression = Value(entries, "file compression");
  const bool compressed = compression && !Trimmed(*compression).empty() && Trimmed(*compression) != "0";
  // The expected length, say 0 + 100 * 50 * 3 * 2 = 30000 bytes, is held against the file's real
  // one. HDF files have their own layout, so the header's offset and sizes say nothing about their
  // length.
  if (!hdf && !compressed)
    if (const char* why = ImagePastFile(offset + samples * lines * bands * size, DKSize(dataPath.c_str())))
      Damaged(path, why);

  Unwind unwind;
  // Set before any handle is stored, since it decides which way Unwind closes the data.
  unwind.hdf = hdf;
  if (hdf) {
    GDBInfo_s* info = GDBGetFormatInfo(NVI_HDF_FORMAT);
    if (!info || !info->ListNames)
      IMPError(43, IMP_ERROR,
               NLSLookup("@ENVIHDFData_FLN_WithoutDriver:The ENVI header %s names HDF data, and no driver of HDF "
                         "files is installed.\n"),
               path);
    StringList names = info->ListNames(dataPath.c_str(), 2);
    const std::string first = names && names[0] ? names[0] : "";
    DestroyStringList(names);
    if (first.empty())
      IMPError(3, IMP_ERROR, NLSLookup("@ENVIHDFFile_FLN_WithoutRaster:The HDF file %s holds no raster.\n"),
               dataPath.c_str());
    // The first raster's name is appended directly to the file's path, and GDBOpen opens the two
    // as one name. Other rasters in the file are not reached through this header.
    unwind.data = GDBOpen((dataPath + first).c_str(), mode);
    if (!unwind.data) IMPError(IMPErrno() ? IMPErrno() : 3, IMP_ERROR, "%s", MkName("%s", IMPErrString()));
  } else {
    unwind.data = DKOpen(dataPath.c_str(), GDB_FORMAT_RAW, mode);
    if (!unwind.data) IMPErrChar(3, IMP_ERROR, "filename", dataPath.c_str());
  }

  NVIFileInfo* r = new NVIFileInfo;
  // Handed to Unwind before the linking and the steps that can fail, so that an error from here on
  // also takes the record out of gFiles. Its handle is still null until fpAlloc, and Unwind allows
  // for that.
  unwind.record = r;
  r->next = gFiles;
  gFiles = r;
  r->data = unwind.data;
  r->hdf = hdf;
  r->hdfInfo = hdf ? GDBGetFormatInfo(NVI_HDF_FORMAT) : nullptr;
  r->bands = static_cast<int32_t>(bands);
  r->entries = std::move(entries);
  r->handle = static_cast<FILE*>(fpAlloc(path, NVI_FORMAT, r));
  if (update) fpSETflag(r->handle, FPF_WRITE);
  // The data set's own engine state holds the sizes and the header's side
  // file; its pixels are never read through it.
  if (RawDefine(r->handle, static_cast<int>(samples), static_cast<int>(lines), static_cast<int>(bands),
                static_cast<int>(type), interleave, 0) != 0)
    IMPError(IMPErrno(), IMP_ERROR, "%s", MkName("%s", IMPErrString()));
  if (!hdf) {
    FILE* data = r->data;
    if (RawDefine(data, static_cast<int>(samples), static_cast<int>(lines), static_cast<int>(bands),
                  static_cast<int>(type), interleave, offset) != 0)
      IMPError(IMPErrno(), IMP_ERROR, "%s", MkName("%s", IMPErrString()));
    const int64_t line = size * samples;
    for (int64_t k = 0; k < bands; ++k) {
      int64_t start, pixel, stride;
      if (interleave == RAW_INTERLEAVE_LINE)
        start = offset + k * line, pixel = size, stride = bands * line;
      else if (interleave == RAW_INTERLEAVE_PIXEL)
        start = offset + k * size, pixel = bands * size, stride = bands * line;
      else
        start = offset + k * line * lines, pixel = size, stride = line;
      // Channels count from 1 while k counts from 0. The last argument is the reverse of the
      // header's number: byte order 0, least significant byte first, passes 1.
      RawSetChanInfo(data, static_cast<int>(k + 1), start, pixel, stride, static_cast<int>(type), order == 0 ? 1 : 0);
    }
  }
  FILE* handle = r->handle;
  // The data set is complete: from here CloseFile is responsible for both handles and the record,
  // and nothing that can fail may follow.
  unwind.data = nullptr;
  unwind.record = nullptr;
  return handle;
}

// ---- georeferencing --------------------------------------------------------

struct Datum {
  const char* name;
  const char* code;
};
// Names as they stand in the tenth item of "map info", with the four-character codes that
// ReadProjection puts at positions 12 to 15 of the georeferencing string.
const Datum kDatums[] = {{"WGS 84", "D000"},
                         {"WGS 72", "E005"},
                         {"WGS 66", "E007"},
                         {"WGS 60", "E906"},
                         {"GRS 80", "E008"},
                         {"Airy", "E009"},
                         {"Australian National", "E014"},
                         {"Bessel 1841", "E002"},
                         {"Clark 1866", "E000"},
                         {"Clark 1880", "E001"}};

// Builds the items ReadProjection takes apart. Reference pixel 1, 1 with the upper left corner
// makes the two agree, since the reader then shifts by nothing. The height is written without its
// sign, and the reader makes it negative again.
std::vector<std::string> MapInfo(const char* geosys, const ProjInfo_t* p) {
  std::vector<std::string> items{
      "", "1", "1", Number(p->ul_x), Number(p->ul_y), Number(p->pixel_x), Number(std::fabs(p->pixel_y))};
  const std::string g = geosys;
  const auto zone = [&] { return std::to_string(std::abs(std::atoi(g.c_str() + 4))); };
  if (strncasecmp(g.c_str(), "UTM", 3) == 0) {
    items[0] = "UTM";
    // Position 10 of the string holds the row letter: in "UTM 11    S E000" it is S. Rows C to M
    // lie south of the equator, so S gives North, as does a string too short to have a letter.
    const char row = g.size() > 10 ? static_cast<char>(std::toupper(static_cast<unsigned char>(g[10]))) : ' ';
    const bool south = row >= 'C' && row <= 'M';
    items.push_back(zone());
    items.push_back(south ? "South" : "North");
  } else if (strncasecmp(g.c_str(), "SP", 2) == 0) {
    // The model is the four characters from position 12. E000, D-01 and D-03 count as NAD 27,
    // everything else, a missing model included, as NAD 83.
    const std::string model = g.size() >= 16 ? g.substr(12, 4) : "";
    const bool nad27 = model == "E000" || model == "D-01" || model == "D-03";
    items[0] = nad27 ? "State Plane (NAD 27)" : "State Plane (NAD 83)";
    items.push_back(zone());
    items.push_back(strncasecmp(g.c_str(), "SPAF", 4) == 0 || strncasecmp(g.c_str(), "SPIF", 4) == 0 ? "units=feet"
                                                                                                     : "units=meters");
  } else {
    items[0] = strncasecmp(g.c_str(), "LONG", 4) == 0 ? "Geographic Lat/Lon" : "Arbitrary";
  }
  return items;
}

int ReadProjection(NVIFileInfo* r, ProjInfo_t* projection) {
  const std::vector<std::string> items = Items(Value(r->entries, "map info"));
  // Every later step needs the name, the reference pixel, the corner and the pixel sizes, which
  // are the first seven items. With fewer, the answer is whatever the raw engine keeps for the
  // handle.
  if (items.size() < 7) {
    RawProjectionIO(r->handle, 0, projection);
    return DecodeGeosys(projection->geosys, nullptr);
  }
  const std::string& name = items[0];
  // Used for names that match none of the branches below, and for UTM or State Plane lists too
  // short to give a zone.
  std::string geosys = "METER";
  if (strcasecmp(name.c_str(), "UTM") == 0 && items.size() > 8)
    geosys = (strcasecmp(items[8].c_str(), "South") == 0 ? "UTM -" : "UTM ") + Trimmed(items[7]) + " E0";
  else if (strncasecmp(name.c_str(), "State Plane", 11) == 0 && items.size() > 8)
    geosys = (strcasecmp(Trimmed(items[8]).c_str(), "units=feet") == 0 ? "SPAF " : "SPCS ") + Trimmed(items[7]) +
             (name.find("NAD 27") != std::string::npos ? " E000" : " E008");
  else if (strncasecmp(name.c_str(), "Geographic", 10) == 0)
    geosys = "LONG E000";
  const auto number = [&](size_t i) { return std::atof(items[i].c_str()); };
  // The reference pixel keeps its fraction: 1.5 names the centre of the
  // first pixel.
  const double referenceX = number(1), referenceY = number(2), width = number(5), height = std::fabs(number(6));
  // Moves from the reference pixel to the upper left corner. With reference 1.5, 1.5 at 500015,
  // 3999985 and 30 metre pixels, x is 500015 - 0.5 * 30 = 500000 and y is 3999985 + 0.5 * 30 =
  // 4000000; y grows upwards, so the signs differ.
  const double x = number(3) - (referenceX - 1) * width, y = number(4) + (referenceY - 1) * height;
  char canonical[20] = {};
  DecodeGeosys(geosys.c_str(), canonical);
  // The datum is written over the model in place, so the string must already reach position 16. A
  // datum name not in the table gives D000.
  if (items.size() >= 10 && std::strlen(canonical) >= 16) {
    const char* code = "D000";
    for (const Datum& d : kDatums)
      if (strcasecmp(Trimmed(items[9]).c_str(), d.name) == 0) code = d.code;
    std::memcpy(canonical + 12, code, 4);
  }
  Geosys2ProjInfo(projection, canonical, x, y, width, -height);
  ProjInfo_t side{};
  RawProjectionIO(r->handle, 0, &side);
  // A georeferencing kept by the raw engine wins over the one worked out from the header, unless
  // it is empty or only counts pixels. `side` starts zeroed, so an empty geosys means that nothing
  // was read.
  if (side.geosys[0] && strncasecmp(side.geosys, "PIX", 3) != 0) *projection = side;
  return DecodeGeosys(projection->geosys, nullptr);
}

int WriteProjection(NVIFileInfo* r, ProjInfo_t* projection) {
  const std::string mapInfo = JoinList(MapInfo(projection->geosys, projection));
  const std::string* old = Value(r->entries, "map info");
  // The text is compared so that storing the same georeferencing again does not cause a rewrite of
  // the header. The raw engine's copy is written either way, as it is the one ReadProjection
  // prefers.
  if (!old || *old != mapInfo) {
    SetValue(r->entries, "map info", mapInfo);
    r->dirty = true;
  }
  RawProjectionIO(r->handle, 1, projection);
  return DecodeGeosys(projection->geosys, nullptr);
}

// ---- metadata --------------------------------------------------------------

std::string Item(const std::vector<Entry>& entries, const char* key, int n) {
  const std::vector<std::string> items = Items(Value(entries, key));
  return n >= 1 && n <= static_cast<int>(items.size()) ? items[static_cast<size_t>(n - 1)] : "";
}

// A null list starts a new one. The list may change with the call, so callers keep the returned
// one in place of the one they passed.
StringList AddMeta(StringList list, const char* key, const std::string& value) {
  return AddStringToList(list, (std::string(key) + "=" + value).c_str());
}

StringList BandMetadata(NVIFileInfo* r, int n) {
  const std::vector<Entry>& e = r->entries;
  if (n < 1 || n > r->bands) IMPError(100, IMP_ERROR, "%s", NLSLookup("@ENVMetadataBadBand:NVIMetaDataIO: nLayer"));
  // Wavelengths are reported in nanometres: 0.55 micrometers becomes 550. Without units the
  // numbers are taken as they are, and units other than these two are an error rather than a wrong
  // scale.
  double scale = 1;
  if (const std::string* units = Value(e, "wavelength units")) {
    const std::string u = Trimmed(*units);
    if (u == "micrometers" || u == "Micrometers")
      scale = 1000;
    else if (u != "nanometers" && u != "Nanometers")
      IMPError(100, IMP_ERROR, "%s",
               NLSLookup("@ENVMetadataWaveUnits:NVIMetaDataIO: Unrecognized \"wavelength units\""));
  }
  const auto scaled = [&](const char* key) {
    const std::string item = Item(e, key, n);
    double v = 0;
    // An item that does not start with a number gives "", so its key is left out instead of being
    // reported as 0.
    if (item.empty() || std::sscanf(item.c_str(), "%lf", &v) != 1) return std::string();
    return std::string(MkName("%.15g", v * scale));
  };
  StringList list = AddMeta(nullptr, "ResponseProfile_Type", "gaussian");
  const std::string centre = scaled("wavelength"), fwhm = scaled("fwhm");
  if (!centre.empty()) list = AddMeta(list, "ResponseProfile_Centre", centre);
  if (!fwhm.empty()) list = AddMeta(list, "ResponseProfile_FWHM", fwhm);
  const std::string gain = Item(e, "data gains", n), offset = Item(e, "data offsets", n);
  const std::string* factor = Value(e, "reflectance scale factor");
  // A reflectance scale factor takes transformation 1, which moves the band's gain and offset to
  // 2. FileMetadata counts the transformations by the same rule, so the two must change together.
  const char* adjusted = factor ? "_2" : "_1";
  if (factor) {
    list = AddMeta(list, "RadiometricTrans_Quantity_1", "refl");
    list = AddMeta(list, "RadiometricTrans_Gain_1", Trimmed(*factor));
  }
  if (!gain.empty() || !offset.empty())
    list = AddMeta(list, (std::string("RadiometricTrans_Quantity") + adjusted).c_str(), "adj_no_units");
  if (!gain.empty()) list = AddMeta(list, (std::string("RadiometricTrans_Gain") + adjusted).c_str(), gain);
  if (!offset.empty()) list = AddMeta(list, (std::string("RadiometricTrans_Offset") + adjusted).c_str(), offset);
  return list;
}

StringList FileMetadata(NVIFileInfo* r) {
  const std::vector<Entry>& e = r->entries;
  StringList list = nullptr;
  if (const std::string* d = Value(e, "description")) {
    // NVIStripBraces returns a copy that has to be released with free, once AddMeta has taken the
    // text.
    char* stripped = NVIStripBraces(d->c_str());
    list = AddMeta(list, "DatasetDescription", Trimmed(stripped));
    std::free(stripped);
  }
  if (const std::string* s = Value(e, "sensor type")) list = AddMeta(list, "SensorModelName", Trimmed(*s));
  const bool factor = Value(e, "reflectance scale factor") != nullptr;
  const bool gains = Value(e, "data gains") || Value(e, "data offsets");
  // 2 with a scale factor and gains or offsets, 1 with either alone, 0 with neither. Gains and
  // offsets count as one transformation.
  return AddMeta(list, "NumberOfRadTrans", std::to_string(factor && gains ? 2 : factor || gains ? 1 : 0));
}

// ---- sync and close ---------------------------------------------------------

void SyncFile(NVIFileInfo* r) {
  if (r->dirty) {
    std::string text = "ENVI\n";
    for (const Entry& e : r->entries) text += e.key + " = " + e.value + "\n";
    const char* path = fp2filename(r->handle);
    if (!WriteText(path, text)) IMPErrChar(3, IMP_ERROR, "filename", path);
    r->dirty = false;
  }
  RawSync(r->handle);
  if (!r->hdf) RawSync(r->data);
}

// The guard is set up before the sync, so its destructor runs whether SyncFile returns or raises.
// NVIClose may therefore return -1 for a failed write, yet the handle is gone in either case and
// must not be used or closed again.
void CloseFile(FILE* fp) {
  NVIFileInfo* r = Known(fp);
  // Whatever the sync says, both handles and the record go.
  struct Release {
    NVIFileInfo* r;
    ~Release() {
      // Unlinked first, so that no lookup finds the record while its handles are being closed.
      UnlinkRecord(&gFiles, r);
      if (r->hdf) {
        IMPTrapHere([&] { GDBClose(r->data); });
      } else {
        IMPTrapHere([&] { RawClose(r->data); });
        IMPTrapHere([&] { DKClose(r->data); });
      }
      IMPTrapHere([&] { RawClose(r->handle); });
      fpDealloc(r->handle);
      delete r;
    }
  } release{r};
  SyncFile(r);
}

FILE* CreateFile(const char* path, int samples, int lines, int bands, int dataType) {
  if (dataType == 3) {
    IMPError(0, IMP_WARNING,
             NLSLookup("@ENVIdontSupp16UnsignDataCreate_FLN_16Signed:ENVI files don't support 16 unsigned data, "
                       "creating file\n%s as 16 bit signed instead.\n"),
             path);
    dataType = 2;
  }
  // "img.hdr", "img.bsq" and "img" all lead to the header "img.hdr" and the data file "img", the
  // first name OpenHeader looks for.
  const std::string p = path;
  const size_t dot = ExtensionDot(p);
  const bool hdr = dot != std::string::npos && strcasecmp(p.c_str() + dot + 1, "hdr") == 0;
  const std::string header = hdr ? p : WithoutExtension(p) + ".hdr", data = WithoutExtension(p);
  struct stat status {};
  // Both names are tested before anything is written, so a refused create leaves the disk as it
  // was.
  if (stat(header.c_str(), &status) == 0)
    IMPError(2, IMP_ERROR,
             NLSLookup("@CreateENVIheader_FLN_Failed:Attempt to create ENVI header file\n`%s' failed.\nFile already "
                       "exists."),
             header.c_str());
  if (stat(data.c_str(), &status) == 0)
    IMPError(2, IMP_ERROR,
             NLSLookup("@CreateENVIdata_FLN_Failed:Attempt to create ENVI data file\n`%s' failed.\nFile already "
                       "exists."),
             data.c_str());
  // The data file gets its whole length at once (sparse where never
  // written): a data set closed before all its pixels were written opens
  // again as the size its header gives.
  int64_t bytes = dataType == 1 ? 1 : dataType == 2 ? 2 : 4;
  // Multiplies the sizes in one at a time and stops at a size below 1 or at the first product past
  // 64 bits.
  for (const int n : {samples, lines, bands})
    if (n < 1 || __builtin_mul_overflow(bytes, int64_t{n}, &bytes)) IMPErrInt(11, IMP_ERROR, "samples", samples, -1);
  FILE* f = DKOpen(data.c_str(), GDB_FORMAT_PLAIN_FILE, "w");
  if (!f) IMPErrChar(3, IMP_ERROR, "filename", data.c_str());
  const uint8_t zero = 0;
  // One zero byte at the last position gives the file its length: for 30000 bytes it goes to
  // position 29999.
  const bool written = DKWrite(f, &zero, bytes - 1, 1) == 1;
  // The close stands first in the condition so that it happens even when the write failed; the
  // other way round, the short circuit would leave the file open.
  if (DKClose(f) != 0 || !written) {
    std::remove(data.c_str());
    IMPErrChar(3, IMP_ERROR, "filename", data.c_str());
  }
  // The byte order is spelled out because OpenHeader takes an absent one as 1, not 0.
  const std::string text = "ENVI\ndescription = { Exported via ZYQ GDB }\nsamples = " + std::to_string(samples) +
                           "\nlines = " + std::to_string(lines) + "\nbands = " + std::to_string(bands) +
                           "\nheader offset = 0\nfile type = unknown\ndata type = " + std::to_string(dataType) +
                           "\ninterleave = bsq\nbyte order = 0\n";
  // Without its header the data file would be of no use and would block a second attempt, so it
  // goes too.
  if (!WriteText(header, text)) {
    std::remove(data.c_str());
    IMPErrChar(3, IMP_ERROR, "filename", header.c_str());
  }
  // Opening the new pair through the ordinary path puts it through the same checks as any other
  // file and returns a handle marked for writing.
  return OpenHeader(header.c_str(), "r+");
}

}  // namespace

// ---- slots ------------------------------------------------------------------

int NVITestOpen(const GDBTestInfo* probe) {
  // The length must be at least 31 because the last 30 bytes are left out of the search below, and
  // one has to remain.
  if (!probe || probe->kind != GDB_PROBE_FILE || !probe->header || probe->headerLength < 31) return 0;
  if (strncasecmp(probe->header, "ENVI", 4) != 0) return 0;
  const std::string head(probe->header, static_cast<size_t>(probe->headerLength - 30));
  std::string lower(head);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // All three keys must be present, although OpenHeader itself can do without "bands" and takes it
  // as 1.
  for (const char* key : {"samples", "lines", "bands"})
    if (lower.find(key) == std::string::npos) return 0;
  return 1;
}

FILE* NVIOpen(const char* headerPath, const char* mode) {
  FILE* fp = nullptr;
  if (!IMPTrapHere([&] { fp = OpenHeader(headerPath, mode ? mode : "r"); })) return nullptr;
  return fp;
}

FILE* NVICreate(const char* path, int samples, int lines, int bands, int dataType, const char*) {
  FILE* fp = nullptr;
  if (!IMPTrapHere([&] { fp = CreateFile(path, samples, lines, bands, dataType); })) return nullptr;
  return fp;
}

int NVIClose(FILE* fp) {
  return IMPTrapHere([&] { CloseFile(fp); }) ? 0 : -1;
}

// A handle with no record here counts as success, since there is nothing to write; -1 means that
// the header or an engine state could not be written.
int NVISync(FILE* fp) {
  return IMPTrapHere([&] {
    if (NVIFileInfo* r = Find(fp)) SyncFile(r);
  })
             ? 0
             : -1;
}

int NVIDelete(const char* path) {
  struct stat status {};
  if (stat(path, &status) == 0) std::remove(path);
  const std::string data = WithoutExtension(path);
  // The comparison covers a path without an extension, where both names are the same file and it
  // has already been removed.
  if (data != path && stat(data.c_str(), &status) == 0) std::remove(data.c_str());
  return 0;
}

// The pattern of the calls below: HDF data goes to its own driver, everything else to the raw
// engine, on `data` and not on the caller's handle. Known raises outside any trap here, so a bad
// handle is an error for the caller to catch.
int NVISizeInfo(FILE* fp, int* pixels, int* lines, int* channels) {
  NVIFileInfo* r = Known(fp);
  if (r->hdf) return r->hdfInfo->SizeInfo(r->data, pixels, lines, channels);
  return RawSizeInfo(r->data, pixels, lines, channels);
}

int NVIChanType(FILE* fp, int channel) {
  NVIFileInfo* r = Known(fp);
  if (r->hdf) return r->hdfInfo->ChanType(r->data, channel);
  return RawChanType(r->data, channel);
}

int NVIHint(FILE* fp) {
  NVIFileInfo* r = Known(fp);
  // Hint may be missing from the other driver, and band order is then the answer.
  if (r->hdf) return r->hdfInfo->Hint ? r->hdfInfo->Hint(r->data) : RAW_INTERLEAVE_BAND;
  return RawHint(r->data);
}

int NVIByteChanIO(FILE* fp, int func, int x, int y, int w, int h, uint8_t* buffer, int bw, int bh, int n,
                  const int* channels) {
  NVIFileInfo* r = Known(fp);
  if (!r->hdf) return RawByteChanIO(r->data, func, x, y, w, h, buffer, bw, bh, n, channels);
  // The result of the general call is not passed on, so for HDF data the return is 0 whenever
  // control comes back; only the raw path returns a status of its own.
  GDBByteChanIO(r->data, func, x, y, w, h, buffer, bw, bh, n, channels);
  return 0;
}

int NVIIntChanIO(FILE* fp, int func, int x, int y, int w, int h, int32_t* buffer, int bw, int bh, int n,
                 const int* channels) {
  NVIFileInfo* r = Known(fp);
  if (!r->hdf) return RawIntChanIO(r->data, func, x, y, w, h, buffer, bw, bh, n, channels);
  GDBIntChanIO(r->data, func, x, y, w, h, buffer, bw, bh, n, channels);
  return 0;
}

int NVIRealChanIO(FILE* fp, int func, int x, int y, int w, int h, float* buffer, int bw, int bh, int n,
                  const int* channels) {
  NVIFileInfo* r = Known(fp);
  if (!r->hdf) return RawRealChanIO(r->data, func, x, y, w, h, buffer, bw, bh, n, channels);
  GDBRealChanIO(r->data, func, x, y, w, h, buffer, bw, bh, n, channels);
  return 0;
}

int NVIGetChanInfo(FILE* fp, int channel, char* name, int nameSize, int64_t* start, int64_t* pixel, int64_t* line,
                   int* swapped) {
  NVIFileInfo* r = Known(fp);
  if (r->hdf) return GDBGetChanInfo(r->data, channel, name, nameSize, start, pixel, line, swapped);
  return RawGetChanInfo(r->data, channel, name, nameSize, start, pixel, line, swapped);
}

// Returns 1 for a name read or stored, 0 after an error or when nothing was stored. For reading,
// `text` must have room for GDB_DESCRIPTION_SIZE characters.
int NVIChanDescIO(FILE* fp, int func, int channel, char* text) {
  int result = 0;
  IMPTrapHere([&] {
    NVIFileInfo* r = Find(fp);
    if (!r || !text) IMPErrChar(177, IMP_ERROR, "fp", "");
    if (channel < 1 || channel > r->bands) IMPErrInt(21, IMP_ERROR, "channel", channel, -1);
    const std::string fallback = NLSLookup("@ContentsNotSpecified:Contents Not Specified");
    std::vector<std::string> names = Items(Value(r->entries, "band names"));
    if (func == 0) {
      std::string name = static_cast<int>(names.size()) >= channel ? names[static_cast<size_t>(channel - 1)] : fallback;
      if (name.size() > GDB_DESCRIPTION_SIZE - 1) name.resize(GDB_DESCRIPTION_SIZE - 1);
      std::strcpy(text, name.c_str());
      // 0 also marks a name that only says the contents are unknown, which is recognised by its
      // first eight letters, so the fallback text never counts as a description.
      result = strncasecmp(text, "Contents", 8) != 0 ? 1 : 0;
      return;
    }
    // A name is found by its place in the list, so the other bands need fillers. Naming band 2 of
    // 3 "Red" stores {Contents Not Specified,Red,Contents Not Specified}.
    if (names.empty()) names.assign(static_cast<size_t>(r->bands), fallback);
    // A list whose length differs from the number of bands cannot be matched to them, so it is
    // left untouched and the result stays 0.
    if (static_cast<int>(names.size()) != r->bands) return;
    names[static_cast<size_t>(channel - 1)] = text;
    SetValue(r->entries, "band names", JoinList(names));
    r->dirty = true;
    result = 1;
  });
  return result;
}

// Reads for func 0 and writes for any other value. A trapped error leaves the -1 it starts with.
int NVIProjectionIO(FILE* fp, int func, ProjInfo_t* projection) {
  int kind = -1;
  IMPTrapHere([&] {
    NVIFileInfo* r = Find(fp);
    if (!r || !projection) IMPErrChar(177, IMP_ERROR, "fp", "");
    kind = func == 0 ? ReadProjection(r, projection) : WriteProjection(r, projection);
  });
  return kind;
}

// HDF data has all requests passed to its driver, writes included. Otherwise a write only warns
// and gives null, and so does a layer type other than file or image without the warning. `object`
// is the band, counted from 1.
StringList NVIMetaDataIO(FILE* fp, int func, int layerType, int object, StringList list) {
  StringList out = nullptr;
  IMPTrapHere([&] {
    NVIFileInfo* r = Known(fp);
    if (r->hdf) {
      out = r->hdfInfo->MetaDataIO ? r->hdfInfo->MetaDataIO(r->data, func, layerType, object, list) : nullptr;
      return;
    }
    if (func != 0) {
      IMPError(187, IMP_WARNING, "%s%s", NLSLookup("@ENVMetadataWrite:NVIMetaDataIO: Cannot write metadata to file "),
               fp2filename(fp));
      return;
    }
    if (layerType == GDB_LAYERTYPE_FILE)
      out = FileMetadata(r);
    else if (layerType == GDB_LAYERTYPE_IMAGE)
      out = BandMetadata(r, object);
  });
  return out;
}

// Fills the slots through which the rest of the library reaches this driver. When GDBRegister
// gives no record, nothing is set and null is passed on.
GDBInfo_s* NVIRegister() {
  GDBInfo_s* info = GDBRegister(NVI_FORMAT);
  if (!info) return nullptr;
  info->SizeInfo = NVISizeInfo;
  info->ChanType = NVIChanType;
  info->ByteChanIO = NVIByteChanIO;
  info->IntChanIO = NVIIntChanIO;
  info->RealChanIO = NVIRealChanIO;
  info->ChanDescIO = NVIChanDescIO;
  info->Hint = NVIHint;
  info->ProjectionIO = NVIProjectionIO;
  info->MetaDataIO = NVIMetaDataIO;
  info->Close = NVIClose;
  info->Open = NVIOpen;
  info->Test = NVITestOpen;
  info->GetChanInfo = NVIGetChanInfo;
  info->Create = NVICreate;
  info->Sync = NVISync;
  info->Delete = NVIDelete;
  std::strcpy(info->ShortName, "NVI");
  std::strcpy(info->Extension, "HDR");
  info->Description = "ENVI Image Format (.hdr)";
  return info;
}
