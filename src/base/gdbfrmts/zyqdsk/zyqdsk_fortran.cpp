// Entry points for processing programs in other languages.
#include "base/gdbfrmts/zyqdsk/zyqdsk_fortran.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/rings.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/vocabulary.h"
#include "base/proj/projinfo.h"

namespace {

// Lets programs that pass every argument by address and every text as a fixed-length field call
// the database layer. An entry given a unit number turns it into a file handle with UnitFile,
// reads its texts through Word or Text, makes one database call and stores the results through the
// caller's pointers. The vector entries also look up the segment's layer first, on each call, so
// nothing is kept between calls. gdbcre_ differs: it takes a file name, and creates and closes the
// file within the one call.
const int kHistoryLength = 56;
const int kCodeLength = 3;
const int kNameLength = 64;
const int kOptionsLength = 128;
const int kSegNameLength = 8;
const int kSegDescLength = 64;
const int kUnitsLength = 16;

// The entry points hand the result straight on without testing it, so a unit with no open file has
// to be reported here.
FILE* UnitFile(int unit) {
  FILE* fp = FHandle2fp(unit);
  if (!fp) IMPError(29, IMP_ERROR, NLSLookup("@Lun_UNIT_:LUN = %d."), unit);
  return fp;
}

// A word field (a code, a segment name): up to the first blank.
HeapText Word(const char* text, int length) { return HeapText(GetFORTRANString(text, length, " ")); }
// A text field (a name, a description, options): trailing blanks dropped.
HeapText Text(const char* text, int length) { return HeapText(GetFORTRANStringEx(text, length, nullptr, 0)); }

// Copies a text into a field, blank-padded, without a terminating zero.
void PutField(char* field, int length, const char* text) {
  // A null text counts as empty and a long one is cut: "ABC" in a field of 8 gives 3 characters
  // and 5 blanks, while 20 characters in a field of 16 give the first 16 and no blank.
  const size_t n = std::min(std::strlen(text ? text : ""), static_cast<size_t>(length));
  if (n) std::memcpy(field, text, n);
  std::memset(field + n, ' ', static_cast<size_t>(length) - n);
}

// The count stored is the number of vertices copied, not the number there are: with 4 available
// and a maximum of 10 it is 4, with a maximum of 3 it is 3, and a negative maximum gives 0.
void CopyVertices(const GDBVertex* vertices, int available, int* count, int maximum, double* x, double* y, double* z) {
  const int n = std::max(0, std::min(maximum, available));
  for (int i = 0; i < n; ++i) {
    x[i] = vertices[i].x;
    y[i] = vertices[i].y;
    z[i] = vertices[i].z;
  }
  *count = n;
}

// Keeps the native driver from writing a georeferencing segment while set.
struct SuppressGeoref {
  // This initialiser runs before the constructor's body sets the flag, so it holds the earlier
  // value and nested scopes restore correctly.
  int saved = gbSuppressIDBCreateGeoref;
  SuppressGeoref() { gbSuppressIDBCreateGeoref = 1; }
  ~SuppressGeoref() { gbSuppressIDBCreateGeoref = saved; }
};

// The native layer traps its own failures; a caller of these entry points
// has no handle to look at, so the error goes on.
void PassOnTrappedError() {
  // The message is copied first, so that the report does not read from the global text while it
  // may be replacing it.
  std::string text = imp_errstring ? imp_errstring : "";
  IMPReportError(imp_errno, IMP_ERROR, text.c_str(), 1);
}

}  // namespace

extern "C" {

int idbcty_(int* unit, int* channel, int* type) {
  *type = GDBChanType(UnitFile(*unit), *channel);
  return *type;
}

void idbchw_(int* unit, int* channel, const char* text) {
  HeapText line = Text(text, kHistoryLength);
  GDBWriteHistory(UnitFile(*unit), GDB_LAYERTYPE_IMAGE, *channel, line.get());
}

void idbiwb_(int* unit, int* func, int* xOffset, int* yOffset, int* xSize, int* ySize, uint8_t* buffer,
             int* bufferXSize, int* bufferYSize, int* count, int* channels) {
  // Only the scalars are dereferenced; the buffer and the list of channels go on as the caller's
  // own addresses, so the list must hold *count entries.
  GDBByteChanIO(UnitFile(*unit), *func, *xOffset, *yOffset, *xSize, *ySize, buffer, *bufferXSize, *bufferYSize, *count,
                channels);
}

void idbiwi_(int* unit, int* func, int* xOffset, int* yOffset, int* xSize, int* ySize, int32_t* buffer,
             int* bufferXSize, int* bufferYSize, int* count, int* channels) {
  GDBIntChanIO(UnitFile(*unit), *func, *xOffset, *yOffset, *xSize, *ySize, buffer, *bufferXSize, *bufferYSize, *count,
               channels);
}

void idbiwr_(int* unit, int* func, int* xOffset, int* yOffset, int* xSize, int* ySize, float* buffer, int* bufferXSize,
             int* bufferYSize, int* count, int* channels) {
  GDBRealChanIO(UnitFile(*unit), *func, *xOffset, *yOffset, *xSize, *ySize, buffer, *bufferXSize, *bufferYSize, *count,
                channels);
}

void gdbcre_(const char* code, const char* name, int* width, int* height, int* counts, const char* options) {
  // Registration comes before the search, so the native format can be found even when this is the
  // program's first call.
  IDBRegister();
  HeapText format = Word(code, kCodeLength);
  int found = -1;
  for (int f = 0; f < GDB_MAX_FORMATS; ++f) {
    // Slots without a format or without a short name are passed over, so an empty code matches
    // nothing. The loop does not stop at a match: the highest matching index wins.
    const GDBInfo_s* info = GDBGetFormatInfo(f);
    if (info && info->ShortName[0] && strcasecmp(info->ShortName, format.get()) == 0) found = f;
  }
  if (found < 0)
    IMPError(338, IMP_ERROR,
             NLSLookup("@UnableCreateDatabase_EXP_FormatNotReg:Unable to create database of type `%s', format\n"
                       "not registered.\n"),
             format.get());
  // Only native files can be made through this call; saying nothing for
  // another format would leave the caller believing a file exists.
  if (found != GDB_FORMAT_NATIVE)
    IMPError(338, IMP_ERROR,
             NLSLookup("@UnableCreateDatabase_EXP_NotNative:Unable to create database of type `%s',\n"
                       "only ZYQ files can be created this way.\n"),
             format.get());
  HeapText path = Text(name, kNameLength);
  HeapText optionText = Text(options, kOptionsLength);
  // The guard lives to the end of the function and so covers the close as well as the creation.
  SuppressGeoref suppress;
  FILE* fp = IDBCreate(path.get(), *width, *height, counts[0], counts[1], counts[2], counts[3], optionText.get());
  if (!fp) PassOnTrappedError();
  // A failed close is raised too, since the caller has no handle and would otherwise take the file
  // as made.
  if (IDBClose(fp) != 0) PassOnTrappedError();
}

int idbgns_(int* unit, int* segment, int* shapeId) {
  GDBLayer_t* layer = GDBRequireLayer(UnitFile(*unit), *segment);
  *shapeId = GDBGetNext(layer, *shapeId);
  return *shapeId;
}

void idbgvv_(int* unit, int* segment, int* shapeId, int* count, int* maximum, double* x, double* y, double* z) {
  GDBLayer_t* layer = GDBRequireLayer(UnitFile(*unit), *segment);
  const GDBShape* shape = GDBGetShapeRef(layer, *shapeId);
  // A missing shape is answered with a count of 0 and leaves the coordinate arrays untouched.
  if (!shape) {
    *count = 0;
    return;
  }
  CopyVertices(shape->pasVertices, shape->nVertices, count, *maximum, x, y, z);
}

int64_t idbgnr_(int* unit, int* segment, int* shapeId, int* ring) {
  GDBLayer_t* layer = GDBRequireLayer(UnitFile(*unit), *segment);
  const GDBShape* shape = GDBGetShapeRef(layer, *shapeId);
  // From -1 the next ring is 0, from 0 it is 1, and from -5 it is 0 again.
  const int next = *ring < -1 ? 0 : *ring + 1;
  const GDBShape* view = shape ? GDBGetRingRef(layer, shape, next, nullptr) : nullptr;
  if (!view) {
    *ring = -1;
    // With *ring back at -1, another call starts over at ring 0.
    return -1;
  }
  *ring = next;
  return static_cast<int64_t>(reinterpret_cast<intptr_t>(view));
}

void idbgrv_(int* unit, int* segment, int* shapeId, int* ring, int* count, int* maximum, double* x, double* y,
             double* z) {
  GDBLayer_t* layer = GDBRequireLayer(UnitFile(*unit), *segment);
  const GDBShape* shape = GDBGetShapeRef(layer, *shapeId);
  // A negative number means ring 0, so the -1 that idbgnr_ leaves at the end would fetch the first
  // ring again; a loop must test for it before calling here.
  const GDBShape* view = shape ? GDBGetRingRef(layer, shape, std::max(*ring, 0), nullptr) : nullptr;
  if (view) CopyVertices(view->pasVertices, view->nVertices, count, *maximum, x, y, z);
}

void idbgva_(int* unit, int* segment, int* shapeId, int* field, double* value) {
  GDBLayer_t* layer = GDBRequireLayer(UnitFile(*unit), *segment);
  *value = GDBGetValue(layer, *shapeId, *field);
}

void idbgvr_(int* unit, int* segment, char* units, double* xMinimum, double* yMinimum, double* xMaximum,
             double* yMaximum) {
  GDBLayer_t* layer = GDBRequireLayer(UnitFile(*unit), *segment);
  ProjInfo_t projection;
  // Initialised first, so that members the layer does not fill in still have defined values.
  InitProjInfo(&projection, 0);
  GDBGetProjectionInfo(layer, &projection);
  PutField(units, kUnitsLength, projection.geosys);
  GDBVertex minimum{}, maximum{};
  GDBGetExtents(layer, &minimum, &maximum);
  *xMinimum = minimum.x;
  *yMinimum = minimum.y;
  *xMaximum = maximum.x;
  *yMaximum = maximum.y;
}

void idbsrwb_(int* unit, int* segment, int* first, int* count, void* buffer, int* func) {
  // Positions and counts are in blocks of 512 bytes, data block 1 being the first, so 4 blocks
  // need a buffer of 2048 bytes; func 0 reads and 1 writes.
  IDBSegIO(UnitFile(*unit), *segment, *first, *count, buffer, *func);
}

void idbsrw_(int* unit, int* segment, int* first, int* count, void* buffer, int* func) {
  idbsrwb_(unit, segment, first, count, buffer, func);
}

void idbscr_(int* unit, const char* name, const char* description, int* type, int* size, int* segment) {
  // The name ends at its first blank, so "MY SEG" becomes "MY", while the description keeps its
  // inner blanks.
  HeapText segName = Word(name, kSegNameLength);
  HeapText text = Text(description, kSegDescLength);
  *segment = IDBSegCreate(UnitFile(*unit), segName.get(), text.get(), *type, *size);
}

void idbsin_(int* unit, int* segment, char* state, int* type, char* name, int* start, int* size) {
  // The caller's field has no room for a terminating zero, so the name is read into 9 bytes here
  // and then copied out blank-padded.
  char ownName[kSegNameLength + 1] = {};
  char ownState = ' ';
  IDBSegInfoIO(UnitFile(*unit), *segment, 0, &ownState, type, ownName, start, size);
  *state = ownState;
  PutField(name, kSegNameLength, ownName);
}

void idbclk_(int* unit, const char* name, int* count, int* channels) {
  HeapText caller = Word(name, kSegNameLength);
  IDBLockCheck(UnitFile(*unit), *count, channels, caller.get());
}

}  // extern "C"
