// The MEM DEM driver: the header line's size and bounds, rows read forward through the text and from the start
// again for an earlier row, the bounds as georeferencing, and the registration.
#include "base/gdbfrmts/memdem/memdem.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdbfrmts/common/colourmaps.h"
#include "base/gdbfrmts/common/driverrecord.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "base/gdbfrmts/raw/rawtiles.h"
#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/promote.h"
#include "base/low/utilities.h"
#include "base/low/vocabulary.h"
#include "base/proj/geosys.h"

namespace {

// Parses a text elevation grid and serves it as one 16-bit channel. Opening takes the grid size
// and the four bounds from the header line, compares the size with the file's length, and hands
// channel 1 to MEMReadLine. Reading shares the handle's one text position, and lastLine holds the
// row last consumed, -1 when the next line is row 0. Georeferencing is worked out from the stored
// bounds without touching the file.
struct MEMInfo_t {
  MEMInfo_t* next = nullptr;
  FILE* handle = nullptr;
  int pixels = 0, lines = 0;
  double right = 0, top = 0, left = 0, bottom = 0;
  int lastLine = -1;
};

MEMInfo_t* gFiles = nullptr;

// Answers gFiles itself, so it relies on Promote leaving the matching record at the head of the
// list.
MEMInfo_t* Find(const void* fp) {
  return fp && IMPHandleValid(const_cast<void*>(fp)) && Promote(fp, &gFiles) ? gFiles : nullptr;
}

// The length test comes first because the last comparison reaches column 20, so at least 21
// characters are needed.
bool Marked(const char* header, size_t length) {
  return length > 20 && strncasecmp(header + 11, "19", 2) == 0 && strncasecmp(header + 15, "19", 2) == 0 &&
         strncasecmp(header + 19, "19", 2) == 0;
}

// The number in `width` columns from `at`, 0 past the end of the line.
int Field(const std::string& line, size_t at, int width) {
  if (at >= line.size()) return 0;
  // A field cut short by the end of the line is scanned from the characters that remain.
  const std::string text = line.substr(at, static_cast<size_t>(width));
  return ScanInt(text.c_str(), static_cast<int>(text.size()));
}

// Takes seven columns: "0453000" gives 45 + 30 / 60 + 0 / 3600 = 45.5.
double Angle(const std::string& line, size_t at) {
  return Field(line, at, 3) + Field(line, at + 3, 2) / 60.0 + Field(line, at + 5, 2) / 3600.0;
}

FILE* OpenFile(const char* path) {
  FILE* fp = DKOpen(path, MEM_DEM_FORMAT, "rt");
  if (!fp) IMPErrChar(3, IMP_ERROR, "filename", path);
  OpenUnwind<MEMInfo_t> unwind(&gFiles, fp);
  const char* first = DKReadLine(fp);
  const std::string header = first ? first : "";
  if (!Marked(header.c_str(), header.size())) IMPErrChar(177, IMP_ERROR, "filename", path);
  MEMInfo_t* r = unwind.NewRecord();
  // Three columns each keep the grid to at most 999 by 999.
  r->pixels = Field(header, 23, 3);
  r->lines = Field(header, 26, 3);
  r->bottom = Angle(header, 29);
  r->left = Angle(header, 36);
  r->top = Angle(header, 43);
  r->right = Angle(header, 50);
  if (r->pixels < 1 || r->lines < 1)
    IMPError(19, IMP_ERROR, NLSLookup("@MEMFile_FLN_Size_NUM_NUM_:The MEM DEM file %s gives a grid of %d by %d.\n"),
             path, r->pixels, r->lines);
  // Each row is a line of at least 9 + 5 values' characters.
  if (const char* why = ImagePastFile(int64_t{r->lines} * (9 + 5 * int64_t{r->pixels}), DKSize(path)))
    IMPError(19, IMP_ERROR, NLSLookup("@MEMFile_FLN_Damaged_TXT_:The MEM DEM file %s is damaged:\n%s.\n"), path, why);
  // The raw definition supplies the size and channel type that the registered Raw slots answer
  // from; the pixels themselves come from the function channel set next.
  if (RawDefine(fp, r->pixels, r->lines, 1, 2, RAW_INTERLEAVE_BAND, 0) != 0)
    IMPError(IMPErrno(), IMP_ERROR, "%s", IMPErrString());
  FCNSetChanInfo(fp, 1, 2, 1, MEMReadLine, nullptr, 0);
  return unwind.Keep();
}

}  // namespace

int MEMTestOpen(const GDBTestInfo* probe) {
  if (!probe || probe->kind != GDB_PROBE_FILE || !probe->header || probe->headerLength <= 20) return 0;
  return Marked(probe->header, static_cast<size_t>(probe->headerLength)) ? 1 : 0;
}

FILE* MEMOpen(const char* path, const char*) {
  FILE* fp = nullptr;
  if (!path || !IMPTrapHere([&] { fp = OpenFile(path); })) return nullptr;
  return fp;
}

int MEMClose(FILE* fp) { return CloseInTrap(&gFiles, fp); }

int MEMReadLine(FILE* fp, intptr_t, int line, int count, void* buffer) {
  MEMInfo_t* r = Find(fp);
  if (!r) IMPErrChar(11, IMP_ERROR, "file", fp2name(fp));
  int16_t* out = static_cast<int16_t*>(buffer);
  // Zeros go in first, so a row outside the grid or past an early end of the text still answers a
  // full buffer.
  std::fill(out, out + std::max(count, 0), 0);
  if (line < 0 || line >= r->lines) return 1;
  if (line <= r->lastLine) {
    DKFSeek64(fp, 0, 0);
    DKReadLine(fp);
    r->lastLine = -1;
  }
  const char* text = nullptr;
  // The test above leaves lastLine below line, so this runs at least once and text is set before
  // it is used.
  while (r->lastLine < line) {
    text = DKReadLine(fp);
    if (!text) return 1;  // the rows end early: zeros
    ++r->lastLine;
  }
  const std::string row = text;
  // Value 2 starts at column 9 + 5 * 2 = 19. Columns past the end of a short row give 0.
  for (int i = 0; i < count; ++i) out[i] = static_cast<int16_t>(Field(row, 9 + 5 * static_cast<size_t>(i), 5));
  return 1;
}

int MEMGeorefIO(FILE* fp, int mode, char* units, double* xOrigin, double* xSize, double* yOrigin, double* ySize) {
  int kind = -1;
  IMPTrapHere([&] {
    MEMInfo_t* r = Find(fp);
    if (!r) IMPErrChar(177, IMP_ERROR, "fp", "");
    // The sizes are signed: top 46, bottom 45 and 100 lines give a ySize of -0.01.
    if (mode == 0) {
      std::strcpy(units, "LONG");
      *xOrigin = r->left;
      *xSize = (r->right - r->left) / r->pixels;
      *yOrigin = r->top;
      *ySize = (r->bottom - r->top) / r->lines;
    }
    // Runs in every mode, so a write still gets the kind of the caller's own units text.
    kind = DecodeGeosys(units, units);
  });
  return kind;
}

void MEMRegister() {
  IMPTrapHere([] {
    GDBInfo_s* info = GDBRegister(MEM_DEM_FORMAT);
    if (!info) return;
    info->Open = MEMOpen;
    info->Test = MEMTestOpen;
    info->Close = MEMClose;
    info->GeorefIO = MEMGeorefIO;
    info->SizeInfo = RawSizeInfo;
    info->ChanType = RawChanType;
    info->IntChanIO = RawIntChanIO;
    info->Hint = RawHint;
    info->GetChanInfo = RawGetChanInfo;
    std::strcpy(info->ShortName, "MEM");
    info->Description = "MEM DEM";
  });
}
