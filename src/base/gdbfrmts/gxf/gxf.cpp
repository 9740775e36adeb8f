// The grid exchange driver: keywords found in the first 4096 bytes, rows of text numbers located by one scan of
// the grid and parsed on demand, created files written in a fixed layout, georeferencing and title in place.
#include "base/gdbfrmts/gxf/gxf.h"

#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdbfrmts/common/colourmaps.h"
#include "base/gdbfrmts/common/driverrecord.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "base/gdbfrmts/raw/rawtiles.h"
#include "base/low/diskfile.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/promote.h"
#include "base/low/utilities.h"
#include "base/low/vocabulary.h"
#include "base/proj/gctpconv.h"
#include "base/proj/projinfo.h"

namespace {

// Keywords are looked for only in this many bytes from the start of the file; it is also the
// largest record length accepted after ##MTL.
constexpr int kHeaderWindow = 4096;
// How much of the file EditHeader reads and writes back. A header from CreateFile takes 276 bytes,
// so its fields lie well inside.
constexpr int kEditWindow = 2047;
constexpr int kLongestValue = 83;
constexpr int kValuesPerLine = 6;
// One blank and twelve characters. FixedRowLength and the width check in GXFWriteLine both rest on
// it, so the format and this number must change together.
constexpr int kWrittenWidth = 13;  // " %12.3f"

// State of one open grid. Two layouts share it: a grid that was empty at open has rows of equal
// length whose places are computed, and an existing grid has free text whose rows are found by
// ScanRows. The flag created picks between them in every line access.
struct GXFInfo_t {
  GXFInfo_t* next = nullptr;
  FILE* handle = nullptr;
  int64_t fileSize = 0;
  int recordLength = 0;  // of the fixed-length variant, 0 when none
  char lineEnd = '\n';
  int points = 0;
  int rows = 0;
  int lastReadable = -1;
  int compression = 0;
  // With 1 the file's first row is the bottom image line; any other value is read as top line
  // first.
  int sense = 1;
  // A stored number becomes a pixel as number * scale + offset. The y origin is the bottom edge of
  // the grid, not the top.
  double xOrigin = 0, pointSeparation = 1, yOrigin = 0, rowSeparation = 1, scale = 1, offset = 0;
  // The first byte after the #GRID line or record.
  int64_t gridStart = 0;
  bool created = false;  // the grid was empty at open: the fixed layout
  // Set by the first line read or written, so that opening a large file does not scan its whole
  // grid.
  bool tablesBuilt = false;
  // Scanned layout: where each row of the file starts and how long it is,
  // in file order, for the rows the grid holds.
  std::vector<int64_t> rowStart;
  // Runs parallel to rowStart; once ScanRows returns, both have the same number of entries, which
  // may be fewer than rows if the file ends early.
  std::vector<int64_t> rowLength;
  std::string title;
  // Reused from line to line to avoid an allocation for each read.
  std::vector<char> rowBuffer;
};

GXFInfo_t* gFiles = nullptr;

GXFInfo_t* Find(const void* fp) {
  return fp && IMPHandleValid(const_cast<void*>(fp)) && Promote(fp, &gFiles) ? gFiles : nullptr;
}

// As Find, but an unknown handle is raised as an error, under the number the caller chooses, so
// callers use the result without a null test.
GXFInfo_t* Known(FILE* fp, int error) {
  GXFInfo_t* r = Find(fp);
  if (!r) IMPErrChar(error, IMP_ERROR, "fp", "");
  return r;
}

// ScanRows and GXFReadLine both split text with this test. They must agree, or the values counted
// into a row would not be those parsed from it. Only capital exponent letters belong to a value.
bool IsValueChar(char c) { return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'D' || c == 'E'; }

// A value's text as a real ("D" is an exponent letter like "E").
double ParseValue(const char* text, size_t length) {
  // strtod needs a terminated string, and the row text has none, so the value is copied;
  // characters past the 83rd are dropped.
  char buffer[kLongestValue + 1];
  const size_t n = std::min(length, size_t{kLongestValue});
  for (size_t i = 0; i < n; ++i) buffer[i] = text[i] == 'D' ? 'E' : text[i];
  buffer[n] = '\0';
  return std::strtod(buffer, nullptr);
}

// The first bytes of the file, zero bytes taken as blanks.
std::string HeaderText(FILE* fp, int64_t window) {
  std::string text(static_cast<size_t>(window), '\0');
  // A failed read counts as no text, which then shows up as missing keywords.
  const int64_t got = std::max<int64_t>(0, DKRead(fp, &text[0], 0, window));
  text.resize(static_cast<size_t>(got));
  std::replace(text.begin(), text.end(), '\0', ' ');
  return text;
}

// Where the value of a keyword begins and how long it is, or false when
// the header has no such keyword.
bool ValuePlace(const GXFInfo_t& r, const std::string& text, const char* keyword, size_t* at, size_t* length) {
  // Takes the first match as a plain piece of text, so the five-character keyword "#POIN" also
  // finds "#POINTS".
  const size_t key = text.find(keyword);
  if (key == std::string::npos) return false;
  // In the fixed-length variant the value is the next record, with no line end to look for: with
  // records of 80, a keyword at 160 has its value at 240 to 319.
  if (r.recordLength > 0) {
    const size_t start = key + static_cast<size_t>(r.recordLength);
    if (start >= text.size()) return false;
    *at = start;
    *length = std::min(static_cast<size_t>(r.recordLength), text.size() - start);
    return true;
  }
  // Otherwise the value is the whole line after the keyword's line. A last line without an end
  // runs to the end of the text, but a keyword with no line after it counts as absent. With "\r\n"
  // endings the length still includes the "\r".
  const size_t end = text.find(r.lineEnd, key);
  if (end == std::string::npos) return false;
  const size_t start = end + 1;
  size_t stop = text.find(r.lineEnd, start);
  if (stop == std::string::npos) stop = text.size();
  *at = start;
  *length = stop - start;
  return true;
}

// A keyword's value with leading blanks and trailing blanks and control
// characters removed; false when the keyword is absent.
bool Value(const GXFInfo_t& r, const std::string& text, const char* keyword, std::string* value) {
  size_t at = 0, length = 0;
  if (!ValuePlace(r, text, keyword, &at, &length)) return false;
  std::string v = text.substr(at, length);
  // A line of blanks gives an empty string and still returns true, so the keyword counts as
  // present.
  const size_t first = v.find_first_not_of(" \t");
  if (first == std::string::npos)
    v.clear();
  else
    v.erase(0, first);
  while (!v.empty() && static_cast<unsigned char>(v.back()) <= ' ') v.pop_back();
  *value = v;
  return true;
}

double Number(const GXFInfo_t& r, const std::string& text, const char* keyword, double fallback) {
  std::string v;
  // The fallback serves only an absent keyword, not an empty value.
  if (!Value(r, text, keyword, &v)) return fallback;
  return ScanDouble(v.c_str(), static_cast<int>(std::min<size_t>(v.size(), 63)));
}

int Whole(const GXFInfo_t& r, const std::string& text, const char* keyword) {
  const double v = Number(r, text, keyword, 0);
  // Converting a double that does not fit an int is undefined, so such values, infinities and NaN
  // become -1. The callers refuse anything below 1, which catches both this and the 0 of a missing
  // keyword.
  return std::isfinite(v) && std::fabs(v) < 2147483647.0 ? static_cast<int>(v) : -1;
}

// The bytes of one row of the fixed layout.
int64_t FixedRowLength(int points) {
  // Each line of text holds up to six values and ends in two bytes. Eight points take 6 * 13 + 2 =
  // 80 and 2 * 13 + 2 = 28, together 108 bytes; twelve points take two full lines, 160 bytes, with
  // no rest.
  const int64_t full = points / kValuesPerLine, rest = points % kValuesPerLine;
  return full * (kValuesPerLine * kWrittenWidth + 2) + (rest ? rest * kWrittenWidth + 2 : 0);
}

// The row of the file that holds an image line.
int64_t FileRow(const GXFInfo_t& r, int line) { return r.sense == 1 ? int64_t{r.rows} - 1 - line : line; }

// Finds every row of an existing grid: the row after a row of POIN values
// starts at the first character of its first value.
void ScanRows(GXFInfo_t& r) {
  constexpr int64_t chunk = 32768;
  std::vector<char> buffer(static_cast<size_t>(chunk));
  // Positions are counted from the start of the file, not of the chunk, so a value cut by a
  // chunk's end goes on unharmed in the next one. -1 in valueStart means the scan is between
  // values.
  int64_t position = r.gridStart, valueStart = -1, longest = 0;
  int inRow = 0;
  // The first value of a row fixes its start, and value number POIN closes it. Line breaks play no
  // part: with three points, "1 2 3 4 5 6" gives rows at 0 and 6, each 5 long.
  const auto endValue = [&](int64_t end) {
    if (inRow == 0) r.rowStart.push_back(valueStart);
    if (++inRow == r.points) {
      inRow = 0;
      r.rowLength.push_back(end - r.rowStart.back());
      longest = std::max(longest, r.rowLength.back());
    }
    valueStart = -1;
  };
  // Stops once all rows are closed, so text after the grid is not looked at, or when the file
  // gives no more bytes.
  while (static_cast<int64_t>(r.rowLength.size()) < r.rows) {
    const int64_t got = DKRead(r.handle, buffer.data(), position, chunk);
    if (got <= 0) break;
    for (int64_t i = 0; i < got && static_cast<int64_t>(r.rowLength.size()) < r.rows; ++i) {
      const bool valueChar = IsValueChar(buffer[static_cast<size_t>(i)]);
      if (valueChar && valueStart < 0) valueStart = position + i;
      if (!valueChar && valueStart >= 0) endValue(position + i);
    }
    position += got;
  }
  // The file's last value may have no character after it to end it, so it is closed at the end of
  // the data.
  if (valueStart >= 0 && static_cast<int64_t>(r.rowLength.size()) < r.rows) endValue(position);
  // A row cut short by the end of the file keeps what it has.
  if (r.rowStart.size() > r.rowLength.size()) {
    r.rowLength.push_back(position - r.rowStart.back());
    longest = std::max(longest, r.rowLength.back());
  }
  // At least one byte, so the buffer is there even when no row was found.
  r.rowBuffer.resize(static_cast<size_t>(std::max<int64_t>(longest, 1)));
}

// GXFReadLine and GXFWriteLine call this before touching a row; after the first call it returns at
// once. A created file needs only the buffer, because its row places are computed.
void BuildTables(GXFInfo_t& r) {
  if (r.tablesBuilt) return;
  if (r.created)
    r.rowBuffer.resize(static_cast<size_t>(FixedRowLength(r.points)));
  else
    ScanRows(r);
  r.tablesBuilt = true;
}

// Reads the header, then settles which layout the file has, and last hands the line functions to
// the raw engine. The line end or record length must be known before the first keyword value is
// read, since ValuePlace depends on it.
FILE* OpenFile(const char* path, const char* mode) {
  if (strcasecmp(mode, "r") != 0 && strcasecmp(mode, "r+") != 0) IMPErrChar(11, IMP_ERROR, "access", mode);
  FILE* fp = DKOpen(path, GXF_FORMAT, strcasecmp(mode, "r") == 0 ? "r" : "r+");
  if (!fp) IMPErrChar(3, IMP_ERROR, "filename", path);
  OpenUnwind<GXFInfo_t> unwind(&gFiles, fp);
  const std::string text = HeaderText(fp, kHeaderWindow);
  GXFInfo_t* r = unwind.NewRecord();
  r->fileSize = DKSize(path);

  // This mark means fixed-length records, with the length in the text that follows it. Without it,
  // the line end is learnt from the first keyword line.
  const size_t mtl = text.find("##MTL");
  if (mtl != std::string::npos) {
    size_t i = mtl + 5;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    r->recordLength = std::atoi(text.c_str() + i);
    if (r->recordLength < 1 || r->recordLength > kHeaderWindow) IMPErrInt(100, IMP_ERROR, "##MTL", r->recordLength, -1);
  } else {
    const size_t hash = text.find('#');
    if (hash != std::string::npos) {
      size_t i = hash;
      while (i < text.size() && static_cast<unsigned char>(text[i]) >= ' ') ++i;
      while (i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) < ' ') ++i;
      // The last control character of the run after the first keyword line: "\n" for both "\r\n"
      // and "\n" files, "\r" where that stands alone. One character is enough to split lines, as
      // Value trims the rest.
      if (i < text.size()) r->lineEnd = text[i];
    }
  }

  r->compression = static_cast<int>(Number(*r, text, "#GTYP", 0));
  if (r->compression != 0)
    IMPError(108, IMP_ERROR, "%s",
             NLSLookup("@CompressedGXFfilesNotSupported:Compressed GXF files are not supported.\n"));
  r->points = Whole(*r, text, "#POIN");
  if (r->points < 1) IMPErrInt(100, IMP_ERROR, "#POIN", r->points, -1);
  r->rows = Whole(*r, text, "#ROWS");
  if (r->rows < 1) IMPErrInt(100, IMP_ERROR, "#ROWS", r->rows, -1);

  const size_t grid = text.find("#GRID");
  if (grid == std::string::npos) IMPErrChar(100, IMP_ERROR, "#GRID", path);
  if (r->recordLength > 0) {
    r->gridStart = static_cast<int64_t>(grid) + r->recordLength;
  } else {
    // If the #GRID line does not end within the window, the grid is taken to begin where the
    // window's text stops.
    const size_t end = text.find(r->lineEnd, grid);
    r->gridStart = end == std::string::npos ? static_cast<int64_t>(text.size()) : static_cast<int64_t>(end) + 1;
  }

  r->sense = static_cast<int>(Number(*r, text, "#SENS", 1));
  // Only a warning: the grid stays readable, in the same row order as for -2.
  if (r->sense != 1 && r->sense != -2)
    IMPError(108, IMP_WARNING,
             NLSLookup("@SENSEvalueOf_NUM_UnsupportedResultsMayNeedMirroring:#SENSE value of %d unsupported.  "
                       "Resulting image may\nneed mirroring in order to correct orientation.\n"),
             r->sense);
  std::string title;
  if (Value(*r, text, "#TITL", &title)) {
    // The title ends at its first control character, and at most 81 characters are kept.
    const auto control =
        std::find_if(title.begin(), title.end(), [](char c) { return static_cast<unsigned char>(c) < ' '; });
    title.erase(control, title.end());
    r->title = title.substr(0, 81);
  }
  // The fallbacks 0, 1, 0, 1 are the values GXFProjectionIO takes as a sign that the file has no
  // georeferencing.
  r->xOrigin = Number(*r, text, "#XORI", 0);
  r->pointSeparation = Number(*r, text, "#PTSE", 1);
  r->yOrigin = Number(*r, text, "#YORI", 0);
  r->rowSeparation = Number(*r, text, "#RWSE", 1);
  std::string transform;
  if (Value(*r, text, "#TRAN", &transform)) {
    char* end = nullptr;
    const double scale = std::strtod(transform.c_str(), &end);
    char* after = nullptr;
    const double offset = end && end != transform.c_str() ? std::strtod(end, &after) : 0;
    // Both numbers must be there, else the scale stays 1 and the offset 0. strtod leaves its end
    // pointer at the start when it finds no number, which is what the comparisons test. "0.1 100"
    // turns a stored 25 into 102.5.
    if (end && end != transform.c_str() && after && after != end) {
      r->scale = scale;
      r->offset = offset;
    } else {
      IMPErrChar(104, IMP_WARNING, "#TRANSFORM", transform.c_str());
    }
  }

  // At most one byte after the #GRID line means an empty grid. CreateFile's header is 276 bytes
  // with gridStart at 275, so it just meets this test; one more byte and the file would count as
  // an existing grid.
  if (r->gridStart + 1 >= r->fileSize) {
    r->created = true;
    r->lastReadable = -1;
  } else {
    // An existing grid is opened for reading only, since its rows have no fixed places or lengths
    // to write into.
    if (strcasecmp(mode, "r") != 0)
      IMPError(2, IMP_ERROR, "%s", NLSLookup("@CannotUpdateExistingGXFfile:Cannot update an existing GXF file.\n"));
    r->lastReadable = r->rows;
  }
  // Every value takes at least one character: read only, a header claiming
  // more values than the file could hold is not this file's (an empty
  // grid included, whose lines would all be zeros).
  if (strcasecmp(mode, "r") == 0)
    if (const char* why = ImagePastFile(r->gridStart + int64_t{r->points} * r->rows, r->fileSize))
      IMPError(19, IMP_ERROR, NLSLookup("@GXFFile_FLN_Damaged_TXT_:The GXF file %s is damaged:\n%s.\n"), path, why);
  if (RawDefine(fp, r->points, r->rows, 1, 4, RAW_INTERLEAVE_BAND, 0) != 0)
    IMPError(IMPErrno(), IMP_ERROR, "%s", IMPErrString());
  // Routes channel 1 through the two line functions, so the raw engine calls back here for its
  // pixels instead of reading binary data.
  FCNSetChanInfo(fp, 1, 4, 1, GXFReadLine, GXFWriteLine, 0);
  return unwind.Keep();
}

std::string Padded(const char* format, int width, int value) {
  char text[32];
  std::snprintf(text, sizeof text, format, width, value);
  return text;
}

// Checks everything before a byte is written, and refuses a path that already exists rather than
// overwrite it.
FILE* CreateFile(const char* path, int pixels, int lines, int channels) {
  struct stat status;
  if (stat(path, &status) == 0) IMPErrChar(2, IMP_ERROR, "filename", path);
  if (channels > 1) IMPErrInt(6, IMP_ERROR, "# bands", channels, -1);
  if (channels < 1) IMPErrInt(115, IMP_ERROR, "# bands", channels, -1);
  if (pixels < 1) IMPErrInt(11, IMP_ERROR, "pixels", pixels, -1);
  if (lines < 1) IMPErrInt(11, IMP_ERROR, "lines", lines, -1);
  // The blanks keep room for a title that GXFChanDescIO later writes over them without moving the
  // rest of the header.
  std::string h = "#TITL\r\n" + std::string(78, ' ') + "\r\n";
  const auto record = [&](const char* keyword, int width, int value) {
    h += std::string(keyword) + "\r\n" + Padded("%*d", width, value) + "\r\n";
  };
  record("#POIN", 10, pixels);
  record("#ROWS", 10, lines);
  // Twelve wide, the width of the "%12.3f" that GXFProjectionIO writes over these fields; a
  // narrower one would let the new value run over the line end.
  record("#PTSE", 12, 1);
  record("#RWSE", 12, 1);
  record("#XORI", 12, 0);
  record("#YORI", 12, 0);
  record("#ROTA", 12, 0);
  record("#SENS", 10, 1);
  record("#GTYP", 10, 0);
  // The single blank after the #GRID line is the byte that the "+ 1" in the line functions skips.
  h += "#GRID\r\n ";
  FILE* fp = DKOpen(path, GDB_FORMAT_PLAIN_FILE, "w");
  if (!fp) IMPErrChar(3, IMP_ERROR, "filename", path);
  const bool written = DKWrite(fp, h.data(), 0, static_cast<int64_t>(h.size())) == static_cast<int64_t>(h.size());
  // The result of closing counts too, since buffered data may fail to reach the disk only then. A
  // header that is not whole is removed, so that a later attempt does not meet a leftover file.
  const bool closed = DKClose(fp) == 0;
  if (!written || !closed) {
    std::remove(path);
    IMPErrChar(IMPErrno() ? IMPErrno() : 3, IMP_ERROR, "filename", path);
  }
  // Reopening reads the header back and finds the grid empty, which sets created and allows
  // writing.
  return OpenFile(path, "r+");
}

// Reads the first bytes of the file, lets `edit` change them and writes
// them back.
template <class Edit>
void EditHeader(GXFInfo_t& r, Edit edit) {
  // The edit must keep the text's length: the bytes go back to the same place, and a longer text
  // would run over what follows. In a short file the window also covers grid rows, which are
  // written back as read. Zero bytes return as blanks.
  std::string text = HeaderText(r.handle, kEditWindow);
  // An error raised inside the edit leaves before the write, so the file stays as it was.
  edit(text);
  const int64_t n = static_cast<int64_t>(text.size());
  if (DKWrite(r.handle, text.data(), 0, n) != n)
    IMPErrChar(IMPErrno() ? IMPErrno() : 46, IMP_ERROR, "fp", DKName(r.handle));
}

}  // namespace

// One of the three keywords is enough here, whereas OpenFile insists on all of them, so a file
// accepted by this test can still fail to open.
int GXFTestOpen(const GDBTestInfo* probe) {
  if (!probe || probe->kind != GDB_PROBE_FILE || !probe->header || probe->headerLength <= 0) return 0;
  std::string text(probe->header, static_cast<size_t>(probe->headerLength));
  std::replace(text.begin(), text.end(), '\0', ' ');
  return text.find("#POIN") != std::string::npos || text.find("#ROWS") != std::string::npos ||
                 text.find("#GRID") != std::string::npos
             ? 1
             : 0;
}

FILE* GXFOpen(const char* path, const char* mode) {
  FILE* fp = nullptr;
  if (!IMPTrapHere([&] { fp = OpenFile(path, mode ? mode : "r"); })) return nullptr;
  return fp;
}

int GXFClose(FILE* fp) { return CloseInTrap(&gFiles, fp); }

// The last two arguments are ignored; the raster is laid out as 32-bit reals whatever is asked
// for.
FILE* GXFCreate(const char* path, int pixels, int lines, int channels, int, const char*) {
  FILE* fp = nullptr;
  if (!IMPTrapHere([&] { fp = CreateFile(path, pixels, lines, channels); })) return nullptr;
  return fp;
}

// Has no trap of its own, so an unknown handle is raised to the caller.
int GXFReadLine(FILE* fp, intptr_t, int line, int count, void* buffer) {
  GXFInfo_t* r = Known(fp, 11);
  float* out = static_cast<float*>(buffer);
  // Filled with zeros first, so a line outside the image, a row cut short or a missing row needs
  // no further handling.
  std::fill(out, out + std::max(count, 0), 0.0f);
  if (line < 0 || line >= r->rows || count <= 0) return 1;
  BuildTables(*r);
  const int64_t row = FileRow(*r, line);
  int64_t start, length;
  // Row 2 of a new eight-point file starts at 275 + 1 + 2 * 108 = 492.
  if (r->created) {
    length = FixedRowLength(r->points);
    start = r->gridStart + 1 + row * length;
  } else {
    // The scan may have found fewer rows than the header claims.
    if (row >= static_cast<int64_t>(r->rowStart.size())) return 1;
    start = r->rowStart[static_cast<size_t>(row)];
    length = r->rowLength[static_cast<size_t>(row)];
  }
  std::vector<char>& text = r->rowBuffer;
  if (static_cast<int64_t>(text.size()) < length) text.resize(static_cast<size_t>(length));
  // A row not written yet reads as zeros.
  const int64_t got = std::max<int64_t>(0, DKRead(fp, text.data(), start, length));
  int delivered = 0;
  // Stops at the end of the row's bytes or when count values are out, whichever comes first.
  // Anything that is not a value character separates values, line ends included.
  for (int64_t i = 0; i < got && delivered < count;) {
    if (!IsValueChar(text[static_cast<size_t>(i)])) {
      ++i;
      continue;
    }
    int64_t j = i;
    while (j < got && IsValueChar(text[static_cast<size_t>(j)])) ++j;
    const double v = ParseValue(&text[static_cast<size_t>(i)], static_cast<size_t>(j - i));
    // Scaled in double and narrowed only at the end.
    out[delivered++] = static_cast<float>(v * r->scale + r->offset);
    i = j;
  }
  return 1;
}

// Errors here go to the caller's trap, and nothing is written until the whole row has been
// formatted, so a refused value leaves the old row in place.
int GXFWriteLine(FILE* fp, intptr_t, int line, int count, void* buffer) {
  GXFInfo_t* r = Known(fp, 11);
  if (!r->created)
    IMPError(2, IMP_ERROR, "%s", NLSLookup("@CannotUpdateExistingGXFfile:Cannot update an existing GXF file.\n"));
  if (line < 0 || line >= r->rows) IMPErrInt(11, IMP_ERROR, "line", line, -1);
  BuildTables(*r);
  const float* in = static_cast<const float*>(buffer);
  // Values beyond the grid's width are dropped, as they would land in the next row.
  const int n = std::min(std::max(count, 0), r->points);
  std::string text;
  text.reserve(static_cast<size_t>(FixedRowLength(n)));
  char value[64];
  for (int i = 0; i < n; ++i) {
    // 12345678 fills the twelve characters exactly, as "12345678.000"; 100000000 needs thirteen
    // and is refused, and so is -10000000 because of its sign.
    const int written = std::snprintf(value, sizeof value, " %12.3f", static_cast<double>(in[i]));
    // A wider value would move every later value of the grid.
    if (written != kWrittenWidth)
      IMPError(11, IMP_ERROR,
               NLSLookup("@GXFValueTooWide_NUM_:The value %g does not fit the GXF grid's 12 characters."),
               static_cast<double>(in[i]));
    text += value;
    // Breaks after every sixth value and after the last, without doubling the break when they
    // coincide. FixedRowLength counts the same way.
    if ((i + 1) % kValuesPerLine == 0 || i + 1 == n) text += "\r\n";
  }
  const int64_t length = FixedRowLength(r->points);
  // Rows may be written in any order, since each place follows from the line number alone.
  const int64_t at = r->gridStart + 1 + FileRow(*r, line) * length;
  const int64_t size = static_cast<int64_t>(text.size());
  if (DKWrite(fp, text.data(), at, size) != size) IMPErrChar(IMPErrno() ? IMPErrno() : 46, IMP_ERROR, "fp", DKName(fp));
  if (r->lastReadable < r->rows) ++r->lastReadable;
  return 1;
}

int GXFProjectionIO(FILE* fp, int mode, ProjInfo_t* projection) {
  return IMPTrapHere([&] {
    GXFInfo_t* r = Known(fp, 177);
    if (mode == 0) {
      InitProjInfo(projection, 0);
      // All four at their defaults means pixel coordinates. Otherwise the bottom origin becomes
      // the top edge: with origin 1000, 50 rows and separation 10, the upper left y is 1500 and
      // the pixel height -10.
      if (r->xOrigin != 0 || r->pointSeparation != 1 || r->yOrigin != 0 || r->rowSeparation != 1)
        Geosys2ProjInfo(projection, "METRE", r->xOrigin, r->yOrigin + r->rows * r->rowSeparation, r->pointSeparation,
                        -r->rowSeparation);
      else
        Geosys2ProjInfo(projection, "PIXEL", r->xOrigin, r->yOrigin, r->pointSeparation, r->rowSeparation);
      return;
    }
    // Works on a copy so that the record takes the new values only after the header has been
    // written; a value too wide or a failed write leaves the record as it was.
    GXFInfo_t changed = *r;
    changed.xOrigin = projection->ul_x;
    changed.pointSeparation = projection->pixel_x;
    // The reverse of the reading side: 50 * -10 + 1500 gives back 1000.
    changed.yOrigin = r->rows * projection->pixel_y + projection->ul_y;
    changed.rowSeparation = -projection->pixel_y;
    EditHeader(*r, [&](std::string& text) {
      const struct {
        const char* keyword;
        double value;
      } fields[] = {{"#XORI", changed.xOrigin},
                    {"#PTSE", changed.pointSeparation},
                    {"#YORI", changed.yOrigin},
                    {"#RWSE", changed.rowSeparation}};
      for (const auto& f : fields) {
        size_t at = 0, length = 0;
        // A keyword the header lacks is passed over, since adding one would move the grid.
        if (!ValuePlace(*r, text, f.keyword, &at, &length)) continue;
        char value[64];
        // Exactly twelve characters, or the field cannot be replaced in place.
        const int n = std::snprintf(value, sizeof value, "%12.3f", f.value);
        if (n != 12)
          IMPError(11, IMP_ERROR,
                   NLSLookup("@GXFValueTooWide_NUM_:The value %g does not fit the GXF grid's 12 characters."), f.value);
        // Replaces twelve bytes by twelve, which keeps the text's length as EditHeader needs. A
        // field reaching past the window is left alone.
        if (at + 12 <= text.size()) text.replace(at, 12, value, 12);
      }
    });
    r->xOrigin = changed.xOrigin;
    r->pointSeparation = changed.pointSeparation;
    r->yOrigin = changed.yOrigin;
    r->rowSeparation = changed.rowSeparation;
  })
             ? 0
             : -1;
}

int GXFChanDescIO(FILE* fp, int mode, int channel, char* text) {
  return IMPTrapHere([&] {
    GXFInfo_t* r = Known(fp, 11);
    if (channel != 1) IMPErrInt(21, IMP_ERROR, "Channel", channel, -1);
    if (!text) return;
    if (mode == 0) {
      // 55 characters and the terminator, so the caller's buffer must hold 56 bytes.
      const size_t n = std::min(r->title.size(), size_t{55});
      std::memcpy(text, r->title.data(), n);
      text[n] = '\0';
      return;
    }
    EditHeader(*r, [&](std::string& header) {
      size_t at = 0, length = 0;
      if (!ValuePlace(*r, header, "#TITL", &at, &length)) return;
      // Writes at most 56 characters over the old title and stops early at the end of the new one;
      // the old characters after that point remain.
      for (size_t i = 0; i < 56 && text[i] && at + i < header.size(); ++i) {
        // Stopping at a control character keeps the line end whole, so the next keyword stays on
        // its own line.
        if (static_cast<unsigned char>(header[at + i]) < ' ') break;
        header[at + i] = text[i];
      }
    });
  })
             ? 1
             : 0;
}

void GXFRegister() {
  IMPTrapHere([] {
    GDBInfo_s* info = GDBRegister(GXF_FORMAT);
    // Null when the format number cannot be had; then nothing is filled in.
    if (!info) return;
    info->Open = GXFOpen;
    info->Test = GXFTestOpen;
    info->Create = GXFCreate;
    info->Close = GXFClose;
    info->ProjectionIO = GXFProjectionIO;
    info->ChanDescIO = GXFChanDescIO;
    // The raw engine answers for size, type and pixels, and reaches this driver's text through the
    // line functions set at open.
    info->SizeInfo = RawSizeInfo;
    info->ChanType = RawChanType;
    info->Hint = RawHint;
    info->RealChanIO = RawRealChanIO;
    std::strcpy(info->ShortName, "GXF");
    info->Description = "GXF Version 2.00";
  });
}
