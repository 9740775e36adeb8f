// The Idrisi raster driver: the documentation file read and rewritten, reference-system and palette files, binary
// images on the raw engine and ASCII and packed images through the line readers, statistics kept on writes, the
// channel metadata, creation and registration.
#include "base/gdbfrmts/idrisi/idrisi.h"

#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdbfrmts/common/colourmaps.h"
#include "base/gdbfrmts/common/driverrecord.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "base/gdbfrmts/raw/rawtiles.h"
#include "base/low/diskfile.h"
#include "base/low/environment.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/promote.h"
#include "base/low/sidefile.h"
#include "base/low/stringlist.h"
#include "base/low/utilities.h"
#include "base/low/vocabulary.h"
#include "base/proj/gctpconv.h"
#include "base/proj/geosys.h"

namespace {

// The marker of the newer generation; writers differ in its letter case.
constexpr const char* kA1 = "IDRISI Raster A.1";
// The keys are padded to this width: "ref. system : " is exactly 14 characters, so the value of
// "ref. system : plane" starts at offset 14. Lines built in CreateFile and RewriteDocumentation
// must keep the same padding to be readable again.
constexpr size_t kValueColumn = 14;  // values begin at the 15th character

// Only regular files count. A folder of the same name gives false, while a link is followed to its
// target.
bool Exists(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

bool Contains(const std::string& text, const char* what) { return strcasestr(text.c_str(), what) != nullptr; }

// The path without the extension of its base name.
std::string BaseOf(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  const size_t dot = path.rfind('.');
  // A dot before the last slash belongs to a folder name, so "/a.b/scene" has no extension and
  // comes back whole.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path;
  return path.substr(0, dot);
}
// Gives the extension without its dot, or an empty string when the base name has none.
std::string ExtensionOf(const std::string& path) {
  const std::string base = BaseOf(path);
  return base.size() < path.size() ? path.substr(base.size() + 1) : "";
}
std::string Upper(std::string s) {
  // The cast to unsigned char is required because toupper is undefined for negative char values,
  // which accented letters can be.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}
// The companion of a path with the extension in small letters, or in
// capitals when only that exists.
std::string Companion(const std::string& path, const char* lower) {
  // For "a/scene.RST" and "rdc" this tries "a/scene.rdc", then "a/scene.RDC". When neither exists
  // the small-letter path is still returned, so a caller must test the result before relying on
  // the file.
  const std::string small = BaseOf(path) + "." + lower;
  if (Exists(small)) return small;
  const std::string capitals = BaseOf(path) + "." + Upper(lower);
  return Exists(capitals) ? capitals : small;
}
std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  // A bare file name gives ".", so that appending "/" and another name still forms a valid
  // relative path.
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

// A file that can't be opened and an empty one both give an empty vector, which is what callers
// test for. Carriage returns are dropped here so that values compare equal whichever line ending
// the file uses.
std::vector<std::string> ReadLines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

std::string Trimmed(const std::string& s) {
  const size_t first = s.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  const size_t last = s.find_last_not_of(" \t\r\n");
  return s.substr(first, last - first + 1);
}
std::string ValueOf(const std::string& line) {
  // A line of 14 characters or fewer has no value and gives an empty string, which the number
  // conversions then turn into 0.
  return line.size() > kValueColumn ? Trimmed(line.substr(kValueColumn)) : "";
}
// Text that isn't a number, such as "unknown", reads as 0 because atof reports no error.
double RealOf(const std::string& line) { return std::atof(ValueOf(line).c_str()); }

// Reads up to three integers and stops at the first thing that isn't one, leaving the remaining
// elements as they were: "10 20" changes out[0] and out[1] only.
void ThreeInts(const std::string& line, int32_t* out) {
  const std::string v = ValueOf(line);
  const char* p = v.c_str();
  for (int i = 0; i < 3; ++i) {
    char* end = nullptr;
    const long n = std::strtol(p, &end, 10);
    if (end == p) break;
    // A long may be wider than 32 bits, so the value is held to the int32_t range before the cast.
    out[i] = static_cast<int32_t>(std::clamp<long>(n, INT32_MIN, INT32_MAX));
    p = end;
  }
}

int SampleBytes(int dataType) { return dataType == IDR_TYPE_REAL ? 4 : dataType == IDR_TYPE_INTEGER ? 2 : 1; }

// Looks a handle up without raising an error. After a successful Promote the handle's record
// stands at the head of IDRList, which is why the head is returned. A later look-up can change the
// head, so keep the returned pointer rather than reading IDRList again.
IDRFileInfo* Find(const void* fp) {
  return fp && IMPHandleValid(const_cast<void*>(fp)) && Promote(fp, &IDRList) ? IDRList : nullptr;
}

// Like Find, but an unknown handle is an error. Callers use the result without testing it,
// counting on the raised error to leave for the surrounding IMPTrapHere, so call this only inside
// one.
IDRFileInfo* Known(FILE* fp) {
  IDRFileInfo* r = Find(fp);
  if (!r) IMPErrChar(177, IMP_ERROR, "fp", "");
  return r;
}

// Fills the record from "key : value" lines. A missing key leaves its field as it was, and extents
// becomes true as soon as one of the four bounds is present. Nothing is validated here; OpenFile
// checks the type and size afterwards.
void ReadDocumentation(IDRFileInfo& r, const std::vector<std::string>& lines, bool* extents) {
  if (lines.empty()) return;
  // The newer generation opens with the marker line and gives its title under a key of its own. In
  // the older one the first line is itself the title, which is why the loop below starts at the
  // second line.
  r.a1 = Contains(lines[0], kA1);
  if (!r.a1) r.title = ValueOf(lines[0]);
  // Zero means that no known type was named. It survives a missing or unrecognised "data type"
  // line, and OpenFile refuses the image on seeing it.
  r.dataType = 0;
  static const char* const kKeys[] = {"file title", "data type",   "file type",   "columns",   "rows",   "ref. system",
                                      "ref. units", "min. X",      "max. X",      "min. Y",    "max. Y", "min. value",
                                      "max. value", "display min", "display max", "flag value"};
  for (size_t i = 1; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    int key = -1;
    // The first key found anywhere in the line wins. Its position in kKeys is the case number
    // below, so the table can't be reordered or extended in the middle without renumbering the
    // cases.
    for (int k = 0; k < static_cast<int>(std::size(kKeys)) && key < 0; ++k)
      if (line.find(kKeys[k]) != std::string::npos) key = k;
    const std::string value = ValueOf(line);
    switch (key) {
      case 0:
        r.title = value;
        break;
      case 1:
        // Both RGB kinds store byte samples. The flags tell them apart: rgb24 makes OpenFile
        // define three channels, while rgb8 stays at one channel and has its colours looked up in
        // a palette.
        if (strcasecmp(value.c_str(), "integer") == 0)
          r.dataType = IDR_TYPE_INTEGER;
        else if (strcasecmp(value.c_str(), "real") == 0)
          r.dataType = IDR_TYPE_REAL;
        else if (strcasecmp(value.c_str(), "byte") == 0)
          r.dataType = IDR_TYPE_BYTE;
        else if (strcasecmp(value.c_str(), "RGB8") == 0)
          r.dataType = IDR_TYPE_BYTE, r.rgb8 = true;
        else if (strcasecmp(value.c_str(), "RGB24") == 0)
          r.dataType = IDR_TYPE_BYTE, r.rgb24 = true;
        break;
      case 2:
        if (strcasecmp(value.c_str(), "ascii") == 0)
          r.fileType = IDR_FILE_ASCII;
        else if (strcasecmp(value.c_str(), "binary") == 0)
          r.fileType = IDR_FILE_BINARY;
        else if (strcasecmp(value.c_str(), "packed binary") == 0)
          r.fileType = IDR_FILE_PACKED;
        break;
      case 3:
        // Text that isn't a number gives 0, which OpenFile rejects along with negative sizes.
        r.columns = std::atoi(value.c_str());
        break;
      case 4:
        r.rows = std::atoi(value.c_str());
        break;
      case 5:
        r.refSystem = value;
        break;
      case 6:
        // Everything but feet becomes METER, degrees included. For a "lat/long" system OpenFile
        // passes "LONG" instead and doesn't use these units.
        r.refUnits = line.find("ft") != std::string::npos ? "FEET" : "METER";
        break;
      case 7:
        r.minX = RealOf(line), *extents = true;
        break;
      case 8:
        r.maxX = RealOf(line), *extents = true;
        break;
      case 9:
        r.minY = RealOf(line), *extents = true;
        break;
      case 10:
        r.maxY = RealOf(line), *extents = true;
        break;
      case 11:
      case 12:
      case 13:
      case 14: {
        // Cases 11 to 14 become 0 to 3, the order of both pointer tables below. With A1 RGB24,
        // "max. value  : 255 200 180" is key 12, so n is 1 and bandMax receives 255, 200 and 180;
        // for other images the line holds a single real.
        const int n = key - 11;
        if (r.a1 && r.rgb24) {
          int32_t* bands[] = {r.bandMin, r.bandMax, r.bandDisplayMin, r.bandDisplayMax};
          ThreeInts(line, bands[n]);
        } else {
          double* fields[] = {&r.minValue, &r.maxValue, &r.displayMin, &r.displayMax};
          *fields[n] = RealOf(line);
        }
        break;
      }
      case 15:
        // With "none" flagValue keeps what it held before, instead of the 0 that atof would make
        // of the word, since 0 is a legitimate flag.
        if (!Contains(line, "none")) r.flagValue = RealOf(line);
        break;
      default:
        break;
    }
  }
}

[[noreturn]] void Damaged(const std::string& path, const char* what) {
  IMPError(19, IMP_ERROR, NLSLookup("@IdrisiFile_FLN_Damaged_TXT_:The Idrisi image %s is damaged:\n%s.\n"),
           path.c_str(), what);
  // Backs the [[noreturn]] promise: control must not come back to the caller even if IMPError were
  // to return.
  std::abort();
}

// Values a packed file of this size can hold at most: every pair repeats
// its value at most as often as its count allows.
int64_t PackedCapacity(int dataType, int64_t size) {
  // A byte pair takes 2 bytes and repeats at most 255 times, an integer pair takes 4 and repeats
  // at most 32767 times. For a size of 1000 that is 500 * 255 = 127500 or 250 * 32767 = 8191750
  // values. The division comes first, so an incomplete last pair isn't counted.
  return dataType == IDR_TYPE_BYTE ? size / 2 * 255 : size / 4 * 32767;
}

// Opens the pair of files from the name of either one. A missing documentation file gives a plain
// null, while every later failure is raised as an error, so this must run under IMPTrapHere.
FILE* OpenFile(const char* path, const char* mode) {
  const std::string given = path;
  const std::string extension = Upper(ExtensionOf(given));
  // Any extension other than these two, or none at all, selects the older .doc and .img pair.
  const bool newer = extension == "RST" || extension == "RDC";
  const std::string docPath = Companion(given, newer ? "rdc" : "doc");
  const std::string dataPath = Companion(given, newer ? "rst" : "img");
  if (!Exists(docPath)) return nullptr;
  if (strcasecmp(mode, "r") != 0 && strcasecmp(mode, "r+") != 0) IMPErrChar(11, IMP_ERROR, "access", mode);

  FILE* fp = DKOpen(dataPath.c_str(), IDR_FORMAT, mode);
  if (!fp) IMPErrChar(3, IMP_ERROR, "filename", dataPath.c_str());
  // From here until Keep() the record and handle are in the care of unwind, since many of the
  // steps below can raise an error. Keep() therefore has to stay the last step.
  OpenUnwind<IDRFileInfo> unwind(&IDRList, fp);
  IDRFileInfo* r = unwind.NewRecord();
  r->dataPath = dataPath;
  r->docPath = docPath;
  InitProjInfo(&r->projection, 1);
  bool extents = false;
  ReadDocumentation(*r, ReadLines(docPath), &extents);
  if (r->dataType == 0) Damaged(docPath, NLSLookup("@IdrisiNoDataType:its documentation gives no data type it knows"));
  // This has to come before the divisions by columns and rows and before the per-line tables are
  // sized, since all of them need values of at least 1.
  if (r->columns < 1 || r->rows < 1)
    Damaged(docPath, MkName(NLSLookup("@IdrisiSizeOf_NUM_NUM_:its documentation gives %d columns and %d rows"),
                            r->columns, r->rows));
  if (r->fileType == IDR_FILE_PACKED && r->dataType == IDR_TYPE_REAL)
    Damaged(docPath, NLSLookup("@IdrisiPackedReal:packed binary real images are not supported"));
  const int channels = r->rgb24 ? 3 : 1;
  // The product is formed in 64 bits: 50000 by 50000 is 2500000000, beyond a 32-bit int.
  const int64_t values = int64_t{r->columns} * r->rows;
  const int64_t size = DKSize(dataPath.c_str());
  // The sizes must be the data file's before tables or lines are made
  // for them.
  const char* why = nullptr;
  // A binary image needs exactly its samples in bytes. An ASCII image needs at least one character
  // for each value, so the value count serves as the lower limit. A packed image has no fixed size
  // and is measured against what its pairs could hold at most.
  if (r->fileType == IDR_FILE_BINARY)
    why = ImagePastFile(values * channels * SampleBytes(r->dataType), size);
  else if (r->fileType == IDR_FILE_ASCII)
    why = ImagePastFile(values, size);
  else if (values > PackedCapacity(r->dataType, size))
    why = ImagePastFile(values, PackedCapacity(r->dataType, size) / 1024);
  if (why) Damaged(dataPath, why);

  // The image starts at offset 0 because the data file has no header. A failure in the raw engine
  // is raised again with its own error number and text.
  if (RawDefine(fp, r->columns, r->rows, channels, r->dataType, RAW_INTERLEAVE_PIXEL, 0) != 0)
    IMPError(IMPErrno(), IMP_ERROR, "%s", IMPErrString());
  // Channel 1 is enough: the only three-channel kind holds single bytes, which have no byte order.
  RawSetChanByteSwap(fp, 1, 1);
  if (r->fileType != IDR_FILE_BINARY) {
    // Lines of ASCII and packed images have no fixed length, so their position can't be computed
    // from the line number and a line reader replaces the raw access.
    FCNSetChanInfo(fp, 1, r->dataType, 1, r->fileType == IDR_FILE_ASCII ? IDRReadAsciiLine : IDRReadPackedLine, nullptr,
                   0);
    // One entry for each row, starting at -1, a value no real file offset can have.
    r->lineStarts.assign(static_cast<size_t>(r->rows), -1);
    if (r->fileType == IDR_FILE_PACKED) r->runAdjust.assign(static_cast<size_t>(r->rows), 0);
  }

  // Without any stated bounds the image is placed in pixel units: the upper bounds become the
  // column and row counts, so with minimums of 0 each pixel is 1 by 1.
  if (!extents) {
    r->maxX = r->columns;
    r->maxY = r->rows;
  }
  // The height is negative because rows run downwards from maxY. With minY 0, maxY 1000 and 500
  // rows it is -2. Equal bounds would give a pixel size of 0, which is replaced below by 1 or -1.
  const double width = (r->maxX - r->minX) / r->columns, height = -(r->maxY - r->minY) / r->rows;
  const bool longLat = strcasecmp(r->refSystem.c_str(), "lat/long") == 0;
  Geosys2ProjInfo(&r->projection, longLat ? "LONG" : r->refUnits.c_str(), r->minX, r->maxY, width != 0 ? width : 1,
                  height != 0 ? height : -1);
  // Any other name refers to a .ref file holding the projection. Failing to find it is only a
  // warning: the image still opens with the units and bounds set just above. An empty system name
  // also ends in that warning.
  if (!Contains(r->refSystem, "lat/long") && !Contains(r->refSystem, "plane")) {
    std::string tried;
    const std::string ref = IDRFindRefFile(r->refSystem, dataPath, &tried);
    if (ref.empty())
      IMPError(3, IMP_WARNING, NLSLookup("@IdrisiGeoRef_FLN_NotFound:Idrisi georeference file %s not found"),
               tried.c_str());
    else
      IDRReadRefFile(ref, &r->projection);
  }
  return unwind.Keep();
}

// The format must take exactly one double. The result is cut at 95 characters, which only very
// large magnitudes printed with %lf can reach.
std::string Formatted(const char* format, double value) {
  char text[96];
  std::snprintf(text, sizeof text, format, value);
  return text;
}
// The format must take three integers, and v must point to at least three.
std::string Formatted3(const char* format, const int32_t* v) {
  char text[96];
  std::snprintf(text, sizeof text, format, v[0], v[1], v[2]);
  return text;
}

void WriteLines(const std::string& path, const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  // Removing the old file first makes fopen create a new one instead of truncating the existing
  // one in place.
  std::remove(path.c_str());
  FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) IMPErrChar(3, IMP_ERROR, "filename", path.c_str());
  const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
  // fclose stands first so that the stream is closed even after a failed write. Its result matters
  // as well, because buffered data may reach the disk only at that point.
  if (std::fclose(out) != 0 || !written) IMPErrChar(3, IMP_ERROR, "filename", path.c_str());
}

// Writes what changed back into the documentation file.
void RewriteDocumentation(const IDRFileInfo& r) {
  // Works on a fresh copy of the file's lines and replaces those it recognises, so unknown lines
  // and their order survive. A key that the file lacks isn't added. An image with no changes
  // leaves its documentation untouched.
  if (!r.titleChanged && !r.docChanged) return;
  std::vector<std::string> lines = ReadLines(r.docPath);
  if (lines.empty()) return;
  const ProjInfo_t& p = r.projection;
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string& line = lines[i];
    if (r.titleChanged && line.find("file title") != std::string::npos) {
      line = "file title  : " + r.title;
      continue;
    }
    // When only the title was set, the other lines stay exactly as they were.
    if (!r.docChanged) continue;
    if (line.find("ref. system") != std::string::npos) {
      // Statistics alone also set docChanged, and they must not disturb the reference system. Once
      // a projection has been set, though, the line becomes "lat/long" or "plane", so a former
      // .ref name is no longer mentioned.
      if (!r.projectionChanged) continue;
      const bool longLat = std::strstr(p.geosys, "LONG") != nullptr;
      line = longLat ? "ref. system : lat/long" : "ref. system : plane";
      const std::string units = longLat ? "ref. units  : deg"
                                : (p.gctp_units == 1 || p.gctp_units == 5 || strncasecmp(p.geosys, "FEET", 4) == 0)
                                    ? "ref. units  : ft"
                                    : "ref. units  : m";
      // The units belong on the line after the system, where CreateFile puts them. That line is
      // replaced whatever it holds, and the increment keeps the loop from examining it again.
      if (i + 1 < lines.size()) lines[++i] = units;
    } else if (line.find("min. X") != std::string::npos) {
      if (r.projectionChanged) line = Formatted("min. X      : %lf", p.ul_x);
    } else if (line.find("max. X") != std::string::npos) {
      // The inverse of the pixel size computed in OpenFile: a left edge of 500000 with 100 columns
      // of 30 gives 503000.
      if (r.projectionChanged) line = Formatted("max. X      : %lf", p.ul_x + r.columns * p.pixel_x);
    } else if (line.find("min. Y") != std::string::npos) {
      // pixel_y is normally negative, so adding it leads down to the lower edge: 4000 + 100 * -30
      // = 1000.
      if (r.projectionChanged) line = Formatted("min. Y      : %lf", p.ul_y + r.rows * p.pixel_y);
    } else if (line.find("max. Y") != std::string::npos) {
      if (r.projectionChanged) line = Formatted("max. Y      : %lf", p.ul_y);
    } else if (line.find("resolution") != std::string::npos) {
      if (r.projectionChanged) line = Formatted("resolution  : %lf", p.pixel_x);
    } else if (line.find("min. value") != std::string::npos) {
      line = r.rgb24 ? Formatted3("min. value  : %d %d %d", r.bandMin) : Formatted("min. value  : %lf", r.minValue);
    } else if (line.find("max. value") != std::string::npos) {
      line = r.rgb24 ? Formatted3("max. value  : %d %d %d", r.bandMax) : Formatted("max. value  : %lf", r.maxValue);
    } else if (line.find("display min") != std::string::npos) {
      line = r.rgb24 ? Formatted3("display min : %d %d %d", r.bandDisplayMin)
                     : Formatted("display min : %lf", r.displayMin);
    } else if (line.find("display max") != std::string::npos) {
      line = r.rgb24 ? Formatted3("display max : %d %d %d", r.bandDisplayMax)
                     : Formatted("display max : %lf", r.displayMax);
    } else if (line.find("flag value") != std::string::npos && r.flagValue != IDR_NO_FLAG) {
      // Written only when a flag is set, so a "none" in the file stays. The definition is expected
      // on the next line, which is overwritten and skipped.
      line = Formatted("flag value  : %lf", r.flagValue);
      if (i + 1 < lines.size()) lines[++i] = "flag def'n  : missing data";
    }
  }
  WriteLines(r.docPath, lines);
}

// Writes the documentation and a zero-filled data file, then opens the pair through OpenFile. All
// arguments are checked before anything is written, and errors are raised, so this needs a
// surrounding trap.
FILE* CreateFile(const char* path, int columns, int rows, int channels, int dataType, const char* options) {
  if (Exists(path)) IMPErrChar(2, IMP_ERROR, "FILE", path);
  if (columns < 1) IMPErrInt(11, IMP_ERROR, "pixels", columns, -1);
  if (rows < 1) IMPErrInt(11, IMP_ERROR, "lines", rows, -1);
  std::string type;
  // A null option string counts as an empty one. The option is looked at for byte images only;
  // other types don't use it.
  const std::string option = options ? Trimmed(options) : "";
  if (dataType == 1) {
    type = "byte";
    if (strcasecmp(option.c_str(), "RGB8") == 0)
      type = "RGB8";
    else if (strcasecmp(option.c_str(), "RGB24") == 0)
      type = "RGB24";
    else if (!option.empty() && strcasecmp(option.c_str(), "DEFAULT") != 0)
      IMPError(11, IMP_ERROR, NLSLookup("@IllegalFileCreation_OPT_:Illegal file creation option: %s."), options);
  } else if (dataType == 2) {
    type = "integer";
  } else if (dataType == 4) {
    type = "real";
  } else {
    // No Idrisi type holds 16-bit unsigned values.
    IMPErrInt(22, IMP_ERROR, "DataType", dataType, -1);
  }
  const bool rgb24 = type == "RGB24";
  // RGB24 must have exactly three channels and every other type exactly one.
  if (channels != (rgb24 ? 3 : 1)) IMPErrInt(6, IMP_ERROR, "# bands", channels, -1);
  const std::string extension = Upper(ExtensionOf(path));
  const bool a1 = extension == "RST" || extension == "RDC";
  const std::string base = BaseOf(path);
  const std::string name =
      base.substr(base.find_last_of("/\\") == std::string::npos ? 0 : base.find_last_of("/\\") + 1);
  // RGB24 statistics lines carry one number for each band, the form ThreeInts reads back.
  const std::string zero = rgb24 ? "0 0 0" : "0";
  std::vector<std::string> lines;
  // The order matters to ReadDocumentation, which takes the first line as the marker or, failing
  // that, as the title. The title line must therefore come first when there is no marker.
  if (a1) lines.push_back(std::string("file format : ") + kA1);
  lines.push_back("file title  : " + name + " - ZYQ Generated");
  lines.push_back("data type   : " + type);
  lines.push_back("file type   : binary");
  lines.push_back("columns     : " + std::to_string(columns));
  lines.push_back("rows        : " + std::to_string(rows));
  lines.push_back("ref. system : plane");
  lines.push_back("ref. units  : m");
  lines.push_back("unit dist.  : 1.0000000");
  lines.push_back("min. X      : 0");
  // Bounds equal to the size give pixels of 1 by 1 until a projection is set.
  lines.push_back("max. X      : " + std::to_string(columns));
  lines.push_back("min. Y      : 0");
  lines.push_back("max. Y      : " + std::to_string(rows));
  lines.push_back("pos'n error : unknown");
  lines.push_back("resolution  : unknown");
  lines.push_back("min. value  : " + zero);
  lines.push_back("max. value  : " + zero);
  lines.push_back("display min : " + zero);
  lines.push_back("display max : " + zero);
  lines.push_back("value units : unspecified");
  lines.push_back("value error : unknown");
  lines.push_back("flag value  : none");
  lines.push_back("flag def'n  : none");
  lines.push_back("legend cats : 0");
  const std::string docPath = base + (a1 ? ".rdc" : ".doc");
  const std::string dataPath = base + (a1 ? ".rst" : ".img");
  WriteLines(docPath, lines);
  // Starting with a 64-bit factor keeps the whole product in 64 bits. The checks above make every
  // factor at least 1, so the offset bytes - 1 below is never negative.
  const int64_t bytes = int64_t{rows} * channels * columns * SampleBytes(dataType);
  FILE* data = DKOpen(dataPath.c_str(), GDB_FORMAT_PLAIN_FILE, "w");
  if (!data) IMPErrChar(3, IMP_ERROR, "filename", dataPath.c_str());
  const uint8_t nothing = 0;
  // Writing one zero at the last offset gives the file its full length without writing every
  // pixel: 1000 rows of 1000 RGB24 pixels need only a byte at 2999999. OpenFile would otherwise
  // refuse the file as too short for its size.
  const bool written = DKWrite(data, &nothing, bytes - 1, 1) == 1;
  // The close comes first in the test so that the handle is released even when the write failed.
  if (DKClose(data) != 0 || !written) {
    std::remove(dataPath.c_str());
    IMPErrChar(3, IMP_ERROR, "filename", dataPath.c_str());
  }
  return OpenFile(path, "r+");
}

// The running minimum and maximum of the values written; true when either
// moved.
template <class T>
bool Extend(const T* values, int64_t count, int64_t step, double* low, double* high, bool reals) {
  // The bounds only ever widen: overwriting the pixel that held the maximum doesn't lower it. The
  // step lets one channel be picked out of a pixel-interleaved buffer.
  bool moved = false;
  for (int64_t i = 0; i < count; ++i) {
    const double v = values[i * step];
    // Two separate tests, because one value can move both bounds when low starts above high. A NaN
    // fails both comparisons and changes nothing.
    if (v < *low) *low = v, moved = true;
    if (v > *high) *high = v, moved = true;
    // Real images keep whole-number bounds around their small values.
    if (reals) {
      // A minimum of -0.3 becomes -1 and a maximum of 0.4 becomes 1, while bounds of 0 or beyond 1
      // in size stay as they are.
      if (*low > -1 && *low < 0) *low = -1;
      if (*high > 0 && *high < 1) *high = 1;
    }
  }
  return moved;
}

// Shared by the integer and real writers, which take all their channels as one run of values.
// Setting docChanged is what makes the new bounds reach the documentation file at close.
template <class T>
void AfterWrite(IDRFileInfo& r, const T* buffer, int64_t values, bool reals) {
  if (Extend(buffer, values, 1, &r.minValue, &r.maxValue, reals)) r.docChanged = true;
  if (r.docChanged) {
    r.displayMin = r.minValue;
    r.displayMax = r.maxValue;
  }
}

// Metadata entries are "key: value" lines.
StringList Add(StringList list, const char* key, const std::string& value) {
  // The list that comes back replaces the one passed in, so a caller must keep the result.
  return SetAuxEntry(list, key, value.c_str());
}
std::string Real(double v) { return Formatted("%lf", v); }

}  // namespace

std::string IDRFindRefFile(const std::string& system, const std::string& dataPath, std::string* tried) {
  // A reference system is named by a plain file name: a value that would
  // lead the look-up into another folder is not followed.
  const bool plain =
      !system.empty() && system.find_first_of("/\\") == std::string::npos && system != "." && system != "..";
  const std::string beside = FolderOf(dataPath) + "/" + system + ".ref";
  // Set before any test, so that the caller's warning can name a file even when the look-up is
  // refused.
  if (tried) *tried = beside;
  if (!plain) return "";
  // The installed folder wins over a file lying beside the image. Without the variable only the
  // latter is tried.
  if (const char* home = IMPGetEnv("IDRISI_SYSDIR")) {
    const std::string installed = std::string(home) + "/georef/" + system + ".ref";
    if (Exists(installed)) return installed;
  }
  return Exists(beside) ? beside : "";
}

// Fills the projection while going through the lines, so their order matters: the projection and
// datum must come before the ellipsoid and the axes that depend on them. An unreadable or empty
// file returns false with p untouched.
bool IDRReadRefFile(const std::string& path, ProjInfo_t* p) {
  const std::vector<std::string> lines = ReadLines(path);
  if (lines.empty()) return false;
  std::string projection = "METER", model = "E999";
  static const char* const kKeys[] = {"projection", "datum",    "ellipsoid", "major s-ax", "minor s-ax", "origin long",
                                      "origin lat", "origin X", "origin Y",  "scale fac",  "units",      "parameters"};
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    int key = -1;
    // As in ReadDocumentation, the first matching key gives the case number, so table order and
    // cases must stay in step.
    for (int k = 0; k < static_cast<int>(std::size(kKeys)) && key < 0; ++k)
      if (line.find(kKeys[k]) != std::string::npos) key = k;
    const std::string value = ValueOf(line);
    const double number = std::atof(value.c_str());
    switch (key) {
      case 0:
        // "Transverse Mercator" has to be tested first because it contains "Mercator" too.
        projection = Contains(value, "Transverse Mercator")       ? "TM"
                     : Contains(value, "Mercator")                ? "MER"
                     : Contains(value, "Lambert Conformal Conic") ? "LCC"
                     : Contains(value, "none")                    ? "LONG"
                                                                  : "METER";
        break;
      case 1:
        model = Contains(value, "NAD27") ? "E000" : Contains(value, "NAD83") ? "D122" : "E999";
        break;
      case 2:
        // The blanks keep the fields in fixed columns: TM with E000 gives "TM", ten blanks and
        // "E000", 16 characters in all. Names found on later lines no longer reach this string.
        std::snprintf(p->geosys, sizeof p->geosys, "%-4s %4s %1s %4s", projection.c_str(), "", "", model.c_str());
        break;
      case 3:
        // The axes are taken only when no known datum was named. With E000 or D122 the model
        // already stands for the ellipsoid, and parms[0] and parms[1] are left alone.
        if (model == "E999") p->parms[0] = number;
        break;
      case 4:
        if (model == "E999") p->parms[1] = number;
        break;
      case 5:
        p->parms[2] = number;
        break;
      case 6:
        p->parms[3] = number;
        break;
      case 7:
        p->parms[6] = number;
        break;
      case 8:
        p->parms[7] = number;
        break;
      case 9:
        p->parms[8] = number;
        break;
      case 10:
        // GCTP unit codes: 1 is feet, 4 degrees, 0 radians and 2 metres, the last also serving for
        // any unit not recognised.
        p->gctp_units = line.find("ft") != std::string::npos    ? 1
                        : line.find("deg") != std::string::npos ? 4
                        : line.find("rad") != std::string::npos ? 0
                                                                : 2;
        break;
      case 11:
        // After "parameters  : 2" the next two lines hold the values, read from the usual value
        // column into parms[4] and parms[5]. Both are then skipped so that they aren't matched
        // against the keys. If the file ends too soon, neither is read.
        if (line.find('2') != std::string::npos && i + 2 < lines.size()) {
          p->parms[4] = RealOf(lines[i + 1]);
          p->parms[5] = RealOf(lines[i + 2]);
          i += 2;
        }
        break;
      default:
        break;
    }
  }
  p->flags |= 1;
  return true;
}

// Decides by extension, the presence of the partner file and, for the newer generation, the
// marker. The image itself isn't opened, so a 1 doesn't promise that IDROpen will succeed.
int IDRTestOpen(const GDBTestInfo* probe) {
  if (!probe || probe->kind != GDB_PROBE_FILE || !probe->path || !Exists(probe->path)) return 0;
  const std::string path = probe->path;
  const std::string extension = Upper(ExtensionOf(path));
  const std::string base = BaseOf(path);
  // Accepts the same two spellings as Companion, all small or all capitals, so a partner found
  // here is also found on opening.
  const auto either = [&](const char* lower) {
    return Exists(base + "." + lower) || Exists(base + "." + Upper(lower));
  };
  const auto marked = [](const std::string& doc) {
    const std::vector<std::string> lines = ReadLines(doc);
    return !lines.empty() && Contains(lines[0], kA1);
  };
  // The older generation has no marker, so the existence of the partner is the only evidence.
  if (extension == "IMG") return either("doc") ? 1 : 0;
  if (extension == "DOC") return either("img") ? 1 : 0;
  if (extension == "RST") {
    if (!either("rdc")) return 0;
    // The file probed is the data file here, so the marker has to be read from its companion.
    return marked(Companion(path, "rdc")) ? 1 : 0;
  }
  if (extension == "RDC") {
    // The documentation file itself is being probed, so its first bytes are already at hand. They
    // are copied by length because the buffer need not end in a zero, and a negative length counts
    // as 0.
    const bool header =
        probe->header &&
        Contains(std::string(probe->header, static_cast<size_t>(std::max(probe->headerLength, 0))), kA1);
    return header && either("rst") ? 1 : 0;
  }
  return 0;
}

// Turns raised errors into a null result. A missing documentation file gives the same null without
// an error, and a null mode means read-only.
FILE* IDROpen(const char* path, const char* mode) {
  FILE* fp = nullptr;
  if (!path || !IMPTrapHere([&] { fp = OpenFile(path, mode ? mode : "r"); })) return nullptr;
  return fp;
}

FILE* IDRCreate(const char* path, int columns, int rows, int channels, int dataType, const char* options) {
  FILE* fp = nullptr;
  if (!IMPTrapHere([&] { fp = CreateFile(path, columns, rows, channels, dataType, options); })) return nullptr;
  return fp;
}

// Closing is when pending title, projection, metadata and statistics changes are written to the
// documentation file. If that raises an error, result is still -1.
int IDRClose(FILE* fp) {
  int result = -1;
  IMPTrapHere([&] {
    IDRFileInfo* r = Known(fp);
    CloseRecord(&IDRList, r, [](const IDRFileInfo& record) { RewriteDocumentation(record); });
    result = 0;
  });
  return result;
}

int IDRByteChanIO(FILE* fp, int func, int xOffset, int yOffset, int xSize, int ySize, uint8_t* buffer, int bufferWidth,
                  int bufferHeight, int listLength, const int* channels) {
  IDRFileInfo* r = nullptr;
  if (!IMPTrapHere([&] { r = Known(fp); })) return -1;
  // The file holds a pixel's blue, green and red in that order.
  std::vector<int> list(channels, channels + std::max(listLength, 0));
  if (r->rgb24)
    for (int& c : list)
      if (c >= 1 && c <= 3) c = 4 - c;
  const int result = RawByteChanIO(fp, func, xOffset, yOffset, xSize, ySize, buffer, bufferWidth, bufferHeight,
                                   listLength, list.data());
  // Statistics follow successful writes only; a func of 0 is a read.
  if (func == 0 || result != 0 || !buffer) return result;
  const int64_t values = int64_t{bufferWidth} * bufferHeight;
  for (int k = 0; k < listLength; ++k) {
    double low = r->minValue, high = r->maxValue;
    // The buffer holds the channels pixel by pixel, so channel k starts at buffer + k and recurs
    // every listLength elements. All channels widen the one overall range.
    const bool moved = Extend(buffer + k, values, listLength, &low, &high, false);
    if (moved) r->docChanged = true;
    r->minValue = low;
    r->maxValue = high;
    // The caller's number is used, not the reordered one, so index 0 of the band arrays is red.
    const int channel = channels[k];
    if (r->a1 && r->rgb24 && listLength > 1 && channel >= 1 && channel <= 3) {
      // Extend works on doubles, so the integer bounds make a round trip; 32-bit integers pass
      // through a double unchanged.
      double bandLow = r->bandMin[channel - 1], bandHigh = r->bandMax[channel - 1];
      Extend(buffer + k, values, listLength, &bandLow, &bandHigh, false);
      r->bandMin[channel - 1] = r->bandDisplayMin[channel - 1] = static_cast<int32_t>(bandLow);
      r->bandMax[channel - 1] = r->bandDisplayMax[channel - 1] = static_cast<int32_t>(bandHigh);
    }
  }
  return result;
}

int IDRIntChanIO(FILE* fp, int func, int xOffset, int yOffset, int xSize, int ySize, int32_t* buffer, int bufferWidth,
                 int bufferHeight, int listLength, const int* channels) {
  IDRFileInfo* r = nullptr;
  if (!IMPTrapHere([&] { r = Known(fp); })) return -1;
  const int result =
      RawIntChanIO(fp, func, xOffset, yOffset, xSize, ySize, buffer, bufferWidth, bufferHeight, listLength, channels);
  if (func != 0 && result == 0 && buffer)
    AfterWrite(*r, buffer, int64_t{bufferWidth} * bufferHeight * listLength, false);
  return result;
}

int IDRRealChanIO(FILE* fp, int func, int xOffset, int yOffset, int xSize, int ySize, float* buffer, int bufferWidth,
                  int bufferHeight, int listLength, const int* channels) {
  IDRFileInfo* r = nullptr;
  if (!IMPTrapHere([&] { r = Known(fp); })) return -1;
  const int result =
      RawRealChanIO(fp, func, xOffset, yOffset, xSize, ySize, buffer, bufferWidth, bufferHeight, listLength, channels);
  // The last argument asks for whole-number bounds around small values, which the integer writer
  // doesn't need.
  if (func != 0 && result == 0 && buffer)
    AfterWrite(*r, buffer, int64_t{bufferWidth} * bufferHeight * listLength, true);
  return result;
}

// Mode 1 stores the caller's projection and any other mode fetches the current one. The result is
// the decoded kind of the projection involved, or -1 when the handle is unknown.
int IDRProjectionIO(FILE* fp, int mode, ProjInfo_t* projection) {
  int kind = -1;
  IMPTrapHere([&] {
    IDRFileInfo* r = Known(fp);
    if (mode == 1) {
      r->projection = *projection;
      // Both flags are needed: without docChanged the rewrite stops after the title, and without
      // projectionChanged it leaves the system, units and bounds lines alone.
      r->docChanged = r->projectionChanged = true;
    } else {
      *projection = r->projection;
    }
    kind = DecodeGeosys(projection->geosys, nullptr);
  });
  return kind;
}

// With mode 0 the channel's entries are added to the list, which is returned; any other mode
// stores the given entries and returns null. An unknown handle gives null without raising an
// error, and layer types other than 2 get their list back unchanged.
StringList IDRMetaDataIO(FILE* fp, int mode, int layerType, int object, StringList list) {
  IDRFileInfo* r = Find(fp);
  if (!r) return nullptr;
  if (layerType != 2) return list;
  const bool band = r->a1 && r->rgb24 && object >= 1 && object <= 3;
  if (mode == 0) {
    if (!r->a1) {
      // Equal bounds, such as the 0 and 0 of a newly created image, tell nothing about the values
      // and are left out.
      if (r->minValue != r->maxValue) {
        list = Add(list, "SCALING_MIN", Real(r->minValue));
        list = Add(list, "SCALING_MAX", Real(r->maxValue));
      }
    } else if (band) {
      const int n = object - 1;
      list = Add(list, "SCALING_MIN", std::to_string(r->bandDisplayMin[n]));
      list = Add(list, "SCALING_MAX", std::to_string(r->bandDisplayMax[n]));
      list = Add(list, "MIN_VALUE", std::to_string(r->bandMin[n]));
      list = Add(list, "MAX_VALUE", std::to_string(r->bandMax[n]));
    } else if (!r->rgb24) {
      list = Add(list, "SCALING_MIN", Real(r->displayMin));
      list = Add(list, "SCALING_MAX", Real(r->displayMax));
      list = Add(list, "MIN_VALUE", Real(r->minValue));
      list = Add(list, "MAX_VALUE", Real(r->maxValue));
    }
    if (r->flagValue != IDR_NO_FLAG) list = Add(list, "NO_DATA_VALUE", Real(r->flagValue));
    return list;
  }
  for (int i = 0; list && list[i]; ++i) {
    char* parsed = nullptr;
    const char* value = nullptr;
    if (!ParseAuxEntry(list[i], &parsed, &value) || !parsed || !value) continue;
    const std::string key = parsed;
    if (key == "NO_DATA_VALUE") {
      // The no-data value is accepted for both generations; the range keys below are taken for the
      // newer one only.
      r->flagValue = std::atof(value);
      continue;
    }
    if (!r->a1) continue;
    // The order must match both pointer tables below, since k indexes the name and the field
    // alike.
    static const char* const kKeys[] = {"SCALING_MIN", "SCALING_MAX", "MIN_VALUE", "MAX_VALUE"};
    for (int k = 0; k < 4; ++k) {
      if (key != kKeys[k]) continue;
      if (band) {
        int32_t* fields[] = {r->bandDisplayMin, r->bandDisplayMax, r->bandMin, r->bandMax};
        fields[k][object - 1] = std::atoi(value);
      } else {
        double* fields[] = {&r->displayMin, &r->displayMax, &r->minValue, &r->maxValue};
        *fields[k] = std::atof(value);
      }
    }
  }
  // The new values stay in the record until IDRClose writes them out.
  r->docChanged = true;
  return nullptr;
}

// The title belongs to the whole image, so the channel number is ignored and every channel shares
// one description. Returns 1, or 0 when an error was raised.
int IDRChanDescIO(FILE* fp, int mode, int, char* text) {
  return IMPTrapHere([&] {
    IDRFileInfo* r = Known(fp);
    if (!text) return;
    if (mode == 1) {
      // Titles set here are cut to 40 characters, although longer ones from the file are read back
      // up to 80.
      r->title = std::string(text).substr(0, 40);
      r->titleChanged = true;
    } else if (!r->title.empty()) {
      // The caller's buffer must hold 81 bytes: 80 characters and the closing zero. With an empty
      // title it isn't written at all.
      const size_t n = std::min(r->title.size(), size_t{80});
      std::memcpy(text, r->title.data(), n);
      text[n] = '\0';
    }
  })
             ? 1
             : 0;
}

namespace {
std::string PalettePath(const IDRFileInfo& r) { return Companion(r.dataPath, "pal"); }
// The newer generation shares one palette file among all images of a folder, whereas PalettePath
// belongs to a single image.
std::string CompositePath(const IDRFileInfo& r) { return FolderOf(r.dataPath) + "/COMPOSIT.SMP"; }
IDRFileInfo* KnownFile(FILE* fp) {
  IDRFileInfo* r = Find(fp);
  if (!r) IMPErrChar(177, IMP_ERROR, "file", IMPHandleValid(fp) ? fp2filename(fp) : "");
  return r;
}
}  // namespace

// Steps through the palette segments. There is at most one, numbered 1, so a previous of 1 or more
// ends the search with -1.
int IDRSegNext(FILE* fp, int layerType, int previous) {
  int next = -1;
  IMPTrapHere([&] {
    IDRFileInfo* r = KnownFile(fp);
    if (layerType != GDB_SEG_PCT) return;
    if (!r->a1) {
      if (previous < 1 && Exists(PalettePath(*r)) && r->dataType == IDR_TYPE_BYTE) next = 1;
      return;
    }
    if (!r->rgb8) return;
    if (!Exists(CompositePath(*r))) {
      // Repeated look-ups on the same open file give the warning only once.
      if (!r->paletteWarned)
        IMPError(3, IMP_WARNING, "%s", NLSLookup("@MissingCOMPOSIT-SMPfile:Missing COMPOSIT.SMP File.\n"));
      r->paletteWarned = true;
      next = 0;
      return;
    }
    if (previous < 1 && r->dataType == IDR_TYPE_BYTE) next = 1;
  });
  return next;
}

int IDRPctIO(FILE* fp, int mode, int, uint8_t* table) {
  return IMPTrapHere([&] {
    IDRFileInfo* r = KnownFile(fp);
    if (mode != 0 || !table) return;
    // The table holds 256 reds, then 256 greens, then 256 blues. Clearing it first leaves entries
    // absent from the file black, and a missing palette file gives an all-black table.
    std::memset(table, 0, 768);
    if (r->a1) {
      uint8_t bytes[768] = {};
      FILE* in = std::fopen(CompositePath(*r).c_str(), "rb");
      if (!in) return;
      // The colours start at offset 18, as three bytes each in the order red, green, blue.
      std::fseek(in, 18, SEEK_SET);
      const size_t got = std::fread(bytes, 1, sizeof bytes, in);
      std::fclose(in);
      // A short file fills as many whole entries as it has: 20 bytes give 6, and the last 2 are
      // dropped.
      for (size_t i = 0; i < got / 3; ++i) {
        table[i] = bytes[3 * i];
        table[256 + i] = bytes[3 * i + 1];
        table[512 + i] = bytes[3 * i + 2];
      }
      return;
    }
    for (const std::string& line : ReadLines(PalettePath(*r))) {
      int index = 0, red = 0, green = 0, blue = 0;
      if (std::sscanf(line.c_str(), "%d %d %d %d", &index, &red, &green, &blue) != 4) continue;
      // Keeps the index inside the 256 entries, since it comes straight from the file.
      index = std::clamp(index, 0, 255);
      // Palette values run from 0 to 63, so 63 becomes 252.
      table[index] = static_cast<uint8_t>(red * 4);
      table[256 + index] = static_cast<uint8_t>(green * 4);
      table[512 + index] = static_cast<uint8_t>(blue * 4);
    }
  })
             ? 0
             : -1;
}

StringList IDROptionKeywords() { return AddStringToList(nullptr, "DataType"); }

// These names must match the ones CreateFile compares its option with, and the list ends up in the
// order shown.
StringList IDROptionValues(const char* keyword) {
  if (!IMPSameName(keyword, "DataType")) return nullptr;
  return AddStringToList(AddStringToList(AddStringToList(nullptr, "DEFAULT"), "RGB8"), "RGB24");
}

const char* IDROptionDefault(const char* keyword) { return IMPSameName(keyword, "DataType") ? "DEFAULT" : nullptr; }

// Size, type, hint and channel queries go straight to the raw engine, which already knows the
// image from RawDefine. The rest passes through this driver, which adds statistics, projection,
// metadata and palettes.
void IDRRegister() {
  IMPTrapHere([] {
    GDBInfo_s* info = GDBRegister(IDR_FORMAT);
    if (!info) return;
    info->Test = IDRTestOpen;
    info->Open = IDROpen;
    info->Create = IDRCreate;
    info->Close = IDRClose;
    info->SizeInfo = RawSizeInfo;
    info->ChanType = RawChanType;
    info->Hint = RawHint;
    info->GetChanInfo = RawGetChanInfo;
    info->ByteChanIO = IDRByteChanIO;
    info->IntChanIO = IDRIntChanIO;
    info->RealChanIO = IDRRealChanIO;
    info->ProjectionIO = IDRProjectionIO;
    info->MetaDataIO = IDRMetaDataIO;
    info->ChanDescIO = IDRChanDescIO;
    info->SegNext = IDRSegNext;
    info->PctIO = IDRPctIO;
    info->GetOptionKeywords = IDROptionKeywords;
    info->GetOptionKeywordValues = IDROptionValues;
    info->GetOptionKeywordDefault = IDROptionDefault;
    std::strcpy(info->ShortName, "RDC");
    info->Description = "Idrisi Raster (.img) (.doc) (.rst)";
  });
}
