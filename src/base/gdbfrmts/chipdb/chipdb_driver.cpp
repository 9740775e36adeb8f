// The chip data set driver (format 57): one chip of a database opened as
// a raster of the generic data access layer, under the name
// "CDB:<database> <chip> <image>".
#include <strings.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <list>
#include <string>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdbfrmts/chipdb/chipdb.h"
#include "base/gdbfrmts/chipdb/chipdb_internal.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/stringlist.h"
#include "base/low/utilities.h"

namespace {

// A chip data set involves two handles: its own, which callers hold, and that of the database,
// through which the pixels go.
struct ChipState {
  FILE* handle;
  FILE* database;
  int chip;
  int image;
};

// A std::list keeps the addresses that StateOf returns valid while other data sets are opened and
// closed.
std::list<ChipState> gStates;

// Callers use the result without a null test: they rely on the error leaving this function when
// the handle is unknown.
ChipState* StateOf(FILE* fp) {
  for (ChipState& s : gStates)
    if (s.handle == fp) return &s;
  IMPErrChar(177, IMP_ERROR, "fp", fp2name(fp));
  return nullptr;
}

bool ParseInt(const char* text, int* value) {
  char* end = nullptr;
  errno = 0;
  long v = std::strtol(text, &end, 10);
  // Refuses "12x", an empty word and numbers outside 32 bits, and leaves *value unchanged then.
  // The range test matters where long has 64 bits.
  if (errno != 0 || end == text || *end != '\0' || v < INT32_MIN || v > INT32_MAX) return false;
  *value = static_cast<int>(v);
  return true;
}

// The three words of a chip data set name; false for any other form.
bool ParseName(const char* name, std::string* file, int* chip, int* image) {
  if (!name || strncasecmp(name, "CDB:", 4) != 0) return false;
  HeapList words(Tokenize(name + 4));
  char** w = words.get();
  // "CDB:scenes 4 0" gives the file scenes, chip 4 and the main image.
  if (CountStringList(w) != 3 || !ParseInt(w[1], chip) || !ParseInt(w[2], image)) return false;
  *file = w[0];
  return true;
}

FILE* OpenChip(const char* name, const char* access) {
  if (!access || (strcasecmp(access, "r") != 0 && strcasecmp(access, "r+") != 0))
    IMPErrChar(43, IMP_ERROR, "access", access ? access : "");
  const bool update = strcasecmp(access, "r+") == 0;
  std::string file;
  int chip = 0, image = 0;
  if (!ParseName(name, &file, &chip, &image)) IMPErrChar(177, IMP_ERROR, "FILE", name ? name : "");

  // Chip data sets of one database share its handle; each holds one
  // reference, which its close gives back.
  FILE* database = cdbFindOpen(file.c_str(), update);
  if (database)
    fpReference(database);
  else
    database = CDBOpen(file.c_str(), access);
  if (!database) IMPErrChar(177, IMP_ERROR, "FILE", name);
  // Undoes a half-finished open: as long as database is set, leaving the function removes the
  // state entry, closes the new handle and gives back the database reference, in that order. The
  // inner traps hold back errors of the cleanup, because an exception that leaves a destructor
  // during unwinding ends the program.
  struct Release {
    FILE* database;
    FILE* handle = nullptr;
    ~Release() {
      if (!database) return;
      if (handle) {
        FILE* h = handle;
        gStates.remove_if([&](const ChipState& s) { return s.handle == h; });
        IMPTrapHere([&] {
          RawClose(h);
          fpDealloc(h);
        });
      }
      FILE* d = database;
      IMPTrapHere([&] { CDBClose(d); });
    }
  } release{database};

  CDBFileInfo* info = cdbInfo(database);
  CDBChipPointer** list = cdbPointers(info);
  if (chip < 0 || chip >= info->chipCount || list[chip]->state != 'A') IMPErrInt(177, IMP_ERROR, "ChipId", chip, -1);

  FILE* handle = static_cast<FILE*>(fpAlloc(name, CDB_CHIP_FORMAT, nullptr));
  if (update) fpSETflag(handle, FPF_WRITE);
  release.handle = handle;
  // Added after release knows the handle, so that an error further down removes the entry again.
  gStates.push_back(ChipState{handle, database, chip, image});

  CDBChipHeader h;
  cdbReadChipHeader(info, chip, &h);
  const int width = image ? h.secondWidth : h.width, height = image ? h.secondHeight : h.height;
  // This layout serves the size, type and channel queries, which CDBGDBRegister hands to the raw
  // engine. Its offset is 0 because pixels go through the database handle, for which cdbImageIO
  // defines the real place.
  if (RawDefine(handle, width, height, h.channels, h.type, RAW_INTERLEAVE_PIXEL, 0) != 0)
    IMPErrChar(177, IMP_ERROR, "FILE", name);
  CDBGDBRegister();
  // The open has succeeded: the reference now belongs to the new handle, and Close gives it back.
  release.database = nullptr;
  return handle;
}

// Looks at the prefix alone; the three words after it are checked by ParseName on opening.
int Test(const GDBTestInfo* probe) { return probe && probe->path && strncasecmp(probe->path, "CDB:", 4) == 0; }

FILE* Open(const char* name, const char* access) {
  return IMPTrapValue<FILE*>(nullptr, [&] { return OpenChip(name, access); });
}

int Close(FILE* fp) {
  return IMPTrap([&] {
    ChipState* state = StateOf(fp);
    // Copied out first, because removing the entry destroys what state points to.
    FILE* database = state->database;
    gStates.remove_if([&](const ChipState& s) { return s.handle == fp; });
    RawClose(fp);
    fpDealloc(fp);
    CDBClose(database);
  })
             ? 0
             : 1;
}

// Turns the data set's handle into database, chip and image; the window is checked further on, in
// cdbImageIO.
int ByteChanIO(FILE* fp, int func, int xOffset, int yOffset, int xSize, int ySize, uint8_t* buffer, int bufferXSize,
               int bufferYSize, int count, const int* channels) {
  const ChipState* s = StateOf(fp);
  return CDBByteChanIO(s->database, func, s->chip, s->image, xOffset, yOffset, xSize, ySize, buffer, bufferXSize,
                       bufferYSize, count, channels);
}

int IntChanIO(FILE* fp, int func, int xOffset, int yOffset, int xSize, int ySize, int32_t* buffer, int bufferXSize,
              int bufferYSize, int count, const int* channels) {
  const ChipState* s = StateOf(fp);
  return CDBIntChanIO(s->database, func, s->chip, s->image, xOffset, yOffset, xSize, ySize, buffer, bufferXSize,
                      bufferYSize, count, channels);
}

int RealChanIO(FILE* fp, int func, int xOffset, int yOffset, int xSize, int ySize, float* buffer, int bufferXSize,
               int bufferYSize, int count, const int* channels) {
  const ChipState* s = StateOf(fp);
  return CDBRealChanIO(s->database, func, s->chip, s->image, xOffset, yOffset, xSize, ySize, buffer, bufferXSize,
                       bufferYSize, count, channels);
}

}  // namespace

void CDBGDBRegister() {
  // OpenChip calls this for each chip it opens, so the assignments have to bear repetition.
  GDBInfo_s* record = GDBRegister(CDB_CHIP_FORMAT);
  if (!record) return;
  record->SizeInfo = RawSizeInfo;
  record->ChanType = RawChanType;
  record->Hint = RawHint;
  record->GetChanInfo = RawGetChanInfo;
  record->ByteChanIO = ByteChanIO;
  record->IntChanIO = IntChanIO;
  record->RealChanIO = RealChanIO;
  record->Open = Open;
  record->Close = Close;
  record->Test = Test;
  std::strcpy(record->ShortName, "CDB");
  record->Description = "CDB Chip Interface";
}
