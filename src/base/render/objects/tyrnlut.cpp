// Lookup tables and their layers: break points and interpolation, the classic 256-byte form both ways, serialization
// and undo; the 256-byte and break-point LUT layers reading and writing their segment; and the data access hooks.

#include "base/render/objects/tyrnlut.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbseams.h"
#include "base/low/debug.h"
#include "base/low/fptable.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/objects/tyrntables.h"
#include "base/xom/containers.h"
#include "base/xom/parsetree.h"

namespace {

// The undo state: the entry count and a copy of the entries.
struct LUTState {
  int count;
  TYRNLUTEntry* entries;
};

// Gives a new array that the caller must release with delete[], or null for an empty table. Only
// the two numbers are carried over; each copy is otherwise a freshly constructed object.
TYRNLUTEntry* CopyEntries(int count, const TYRNLUTEntry* from) {
  if (count <= 0) return nullptr;
  TYRNLUTEntry* copy = new TYRNLUTEntry[count];
  for (int i = 0; i < count; ++i) {
    copy[i].dfBoundary = from[i].dfBoundary;
    copy[i].dfValue = from[i].dfValue;
  }
  return copy;
}

// The break points of a table (a new malloc'ed array, one point more than
// the entries so that an empty table gives a valid array).
GDBLutBreakPoint* ToPoints(const TYRNLUT* lut) {
  const int count = lut->GetSize();
  // The array comes from calloc because its owners release it with HeapFree or take it over as
  // malloc'ed memory; the count excludes the extra zeroed point.
  GDBLutBreakPoint* points =
      static_cast<GDBLutBreakPoint*>(std::calloc(static_cast<size_t>(count) + 1, sizeof *points));
  for (int i = 0; i < count; ++i) {
    points[i].input = lut->GetEntriesRef()[i].dfBoundary;
    points[i].output = lut->GetEntriesRef()[i].dfValue;
  }
  return points;
}

// A count of zero or less, or a null array, gives an empty list, so callers can pass on what a
// driver or hook handed them unchecked.
std::vector<TYRNLUTEntry> FromPoints(int count, const GDBLutBreakPoint* points) {
  std::vector<TYRNLUTEntry> entries(static_cast<size_t>(count > 0 && points ? count : 0));
  for (size_t i = 0; i < entries.size(); ++i) {
    entries[i].dfBoundary = points[i].input;
    entries[i].dfValue = points[i].output;
  }
  return entries;
}

// The range test keeps the later cast to int valid and also rejects infinities, which equal their
// own truncation; NaN fails the first comparison. So 3.0 is whole, while 3.5 and 2147483648.0 are
// not.
bool IsWhole(double v) { return v == std::trunc(v) && std::fabs(v) < 2147483648.0; }

}  // namespace

TYRNLUTEntry::TYRNLUTEntry(double boundary, double value) : dfBoundary(boundary), dfValue(value) {
  DebugOver(2, "Creating new TYRNLUTEntry at (%f, %f).\n", boundary, value);
}

// ---- the table ----

TYRNLUT::TYRNLUT(TYRNObject* parent, const char* name) : TYRNUndo(parent, name) {
  mcRegisterTYRNClass("TYRNLUT", "TYRNUndo", Create);
}

TYRNLUT::~TYRNLUT() {
  // Must run in this destructor: once it has finished, a virtual call no longer reaches this
  // class's DestroyState, which knows how to release the records.
  CleanupUndoStack();
  delete[] entries;
}

// Equal neighbouring boundaries are accepted and describe a step in the curve. All other setters,
// Create and RestoreState end here, so the order check and the change event apply to them too.
int TYRNLUT::SetEntries(int count, const TYRNLUTEntry* newEntries) {
  if (count < 0 || (count > 0 && !newEntries)) return 0;
  for (int i = 0; i + 1 < count; ++i)
    if (newEntries[i].dfBoundary > newEntries[i + 1].dfBoundary) return 0;
  if (count == size) {
    bool same = true;
    for (int i = 0; i < count && same; ++i)
      same = entries[i].dfBoundary == newEntries[i].dfBoundary && entries[i].dfValue == newEntries[i].dfValue;
    // An unchanged table counts as success but raises no event, which spares a connected layer a
    // needless write. Setting an empty table to empty ends here as well.
    if (same) return 1;
  }
  // Copied before the old array is deleted, since newEntries may point into that array, for
  // example a shorter run taken from GetEntriesRef.
  TYRNLUTEntry* copy = CopyEntries(count, newEntries);
  delete[] entries;
  entries = copy;
  size = count;
  // Sent only after entries and size agree again, because a listener such as LUTChangedCB may read
  // the whole table during the call.
  SendEvent(new JLUTChangedEvent(nullptr));
  return 1;
}

// Elements of another class and null elements are skipped, not refused. A null array, or one
// without entries, empties the table.
int TYRNLUT::SetEntries(XOMArray* array) {
  std::vector<TYRNLUTEntry> copy;
  const int n = array ? array->GetMaxIndex() : 0;
  for (int i = 0; i < n; ++i)
    if (TYRNLUTEntry* e = dynamic_cast<TYRNLUTEntry*>((*array)[i])) copy.push_back(*e);
  return SetEntries(static_cast<int>(copy.size()), copy.data());
}

int TYRNLUT::SetFrom(const TYRNLUT* other) {
  if (!other || other == this) return 0;
  return SetEntries(other->GetSize(), other->GetEntriesRef());
}

// Compares exactly, without a tolerance, and two empty tables are the same.
int TYRNLUT::IsSame(const TYRNLUT* other) const {
  if (!other || other->size != size) return 0;
  for (int i = 0; i < size; ++i)
    if (entries[i].dfBoundary != other->entries[i].dfBoundary || entries[i].dfValue != other->entries[i].dfValue)
      return 0;
  return 1;
}

// Halves the range until lo and hi are neighbours, then interpolates between them. With entries
// (0, 0), (100, 50), (200, 250) and x = 150, mid = 1 moves lo to 1, and the result is 50 + 200 *
// 50 / 100 = 150.
double TYRNLUT::LookUp(double x) const {
  if (size == 0) return 0;
  // Written as a negated comparison so that NaN, for which every ordered comparison is false, also
  // leaves here and never reaches the search.
  if (!(x >= entries[0].dfBoundary)) return entries[0].dfValue;
  if (x > entries[size - 1].dfBoundary) return entries[size - 1].dfValue;
  int lo = 0;
  int hi = size - 1;
  while (hi - lo > 1) {
    const int mid = (hi + lo) / 2;
    if (x >= entries[mid].dfBoundary)
      lo = mid;
    else
      hi = mid;
  }
  const TYRNLUTEntry& a = entries[lo];
  const TYRNLUTEntry& b = entries[hi];
  // Prevents a division by zero when both ends share a boundary, and in a table of one entry,
  // where lo and hi are both 0.
  if (b.dfBoundary != a.dfBoundary)
    return a.dfValue + (b.dfValue - a.dfValue) * (x - a.dfBoundary) / (b.dfBoundary - a.dfBoundary);
  return a.dfValue;
}

void TYRNLUT::GetClassicLUT(unsigned char* table, double min, double max, int count) const {
  if (!table || count < 1) return;
  // A single position has no spacing, so step becomes 0 and the one byte is taken at min.
  const double step = count > 1 ? (max - min) / (count - 1) : 0.0;
  // Rising positions walk the boundaries once instead of searching them
  // for each entry; the segment found is the one LookUp finds, the last
  // but one for a position on the last boundary.
  const bool walk = step > 0 && size > 1 && size <= 4 * int64_t{count};
  // k is the last entry whose boundary is not above x and never moves back, which is right only
  // while x rises. A table with more than four entries per position is not walked; each position
  // is then searched with LookUp.
  int k = 0;
  for (int i = 0; i < count; ++i) {
    const double x = min + step * i;
    double v;
    if (!walk || !(x >= entries[0].dfBoundary) || x > entries[size - 1].dfBoundary) {
      v = LookUp(x);
    } else {
      while (k + 1 < size && entries[k + 1].dfBoundary <= x) ++k;
      // On the last boundary k reaches size - 1, so it is held at size - 2 to leave an entry at lo
      // + 1.
      const int lo = k < size - 2 ? k : size - 2;
      const TYRNLUTEntry& a = entries[lo];
      const TYRNLUTEntry& b = entries[lo + 1];
      v = b.dfBoundary != a.dfBoundary
              ? a.dfValue + (b.dfValue - a.dfValue) * (x - a.dfBoundary) / (b.dfBoundary - a.dfBoundary)
              : a.dfValue;
    }
    // Limited before the cast, because converting a double outside the byte range is undefined.
    // NaN fails both comparisons and gives 0; 127.9 is cut to 127, not rounded.
    if (v > 255)
      table[i] = 255;
    else if (v >= 0)
      table[i] = static_cast<unsigned char>(v);
    else
      table[i] = 0;
  }
}

// Makes one entry per byte. With min 0, max 255 and count 256 the step is 1, so byte i becomes the
// entry (i, table[i]). The former break points are all replaced.
void TYRNLUT::SetClassicLUT(const unsigned char* table, double min, double max, int count) {
  if (!table || count < 1) return;
  const double step = count > 1 ? (max - min) / (count - 1) : 0.0;
  std::vector<TYRNLUTEntry> built(static_cast<size_t>(count));
  double boundary = min;
  for (int i = 0; i < count; ++i) {
    built[static_cast<size_t>(i)].dfBoundary = boundary;
    built[static_cast<size_t>(i)].dfValue = table[i];
    boundary += step;
  }
  SetEntries(count, built.data());
}

// Divides the span into count steps and puts an entry at the end of each: a table from 0 to 100
// with count 4 gets boundaries 25, 50, 75 and 100. An empty table or a count below 1 changes
// nothing.
int TYRNLUT::InterpolateBreakpoints(int count) {
  if (size == 0 || count < 1) return count;
  const double first = entries[0].dfBoundary;
  const double last = entries[size - 1].dfBoundary;
  const double step = (last - first) / count;
  // Each new entry takes the curve's value at its own boundary, so the
  // resampled table keeps the curve where it was.
  std::vector<TYRNLUTEntry> built(static_cast<size_t>(count));
  double q = first;
  for (int i = 0; i < count; ++i) {
    q += step;
    const double boundary = q;
    built[static_cast<size_t>(i)].dfBoundary = boundary;
    built[static_cast<size_t>(i)].dfValue = LookUp(boundary);
    ::Debug("Creating entry at (%f, %f).\n", boundary, built[static_cast<size_t>(i)].dfValue);
  }
  // Stored only when the new list is complete, since LookUp in the loop still reads the old
  // entries.
  SetEntries(count, built.data());
  return count;
}

void TYRNLUT::Dump(FILE* file) const {
  std::fprintf(file, "%4s %12s %12s\n", "i", "dfBoundary", "dfValue");
  for (int i = 0; i < size; ++i)
    std::fprintf(file, "%4d %12.5e %12.5e\n", i, entries[i].dfBoundary, entries[i].dfValue);
}

int TYRNLUT::Serialize(PTNSubTree* info) const {
  info->AddChild(new PTNInteger("EntryCount", size));
  char name[32];
  char value[64];
  for (int i = 0; i < size; ++i) {
    std::snprintf(name, sizeof name, "Entry-%d", i);
    const double b = entries[i].dfBoundary;
    const double v = entries[i].dfValue;
    // A pair is written as integers only when both numbers are whole, so (10, 128) becomes "10
    // 128" while (10, 0.5) uses the exponent form for both. Create reads either form with the same
    // scan.
    if (IsWhole(b) && IsWhole(v))
      std::snprintf(value, sizeof value, "%d %d", static_cast<int>(b), static_cast<int>(v));
    else
      std::snprintf(value, sizeof value, "%24.15e %24.15e", b, v);
    info->AddChild(new PTNString(name, value));
  }
  return 1;
}

TYRNObject* TYRNLUT::Create(TYRNObject* parent, const char* name, PTNSubTree* info) {
  TYRNLUT* lut = new TYRNLUT(parent, name);
  const int count = TYRNSerializedEntryCount(info);
  if (count > 0) {
    std::vector<TYRNLUTEntry> read(static_cast<size_t>(count));
    char leaf[32];
    for (int i = 0; i < count; ++i) {
      std::snprintf(leaf, sizeof leaf, "Entry-%d", i);
      const XOMParseTreeNode* node = info->GetChild(leaf);
      // A missing or unreadable leaf keeps its place in the list with the default boundary and
      // value of 0, so later entries do not move up.
      if (!node) continue;
      const char* text = info->GetChildAsString(leaf);
      double b = 0, v = 0;
      if (text && std::sscanf(text, "%lf %lf", &b, &v) == 2) {
        read[static_cast<size_t>(i)].dfBoundary = b;
        read[static_cast<size_t>(i)].dfValue = v;
      }
    }
    lut->SetEntries(count, read.data());
  }
  return lut;
}

// The record is a deep copy, so later changes to the table do not reach it. It must be released
// through DestroyState.
void* TYRNLUT::SaveState() {
  DebugOver(1, "TYRNLUT[%p]::SaveState()\n", static_cast<void*>(this));
  return new LUTState{size, CopyEntries(size, entries)};
}

void* TYRNLUT::RestoreState(void* state, int, int keepCurrent) {
  void* current = nullptr;
  if (keepCurrent) {
    // The present table is saved before it is overwritten; the caller gets this record back as the
    // counterpart of the one restored.
    current = SaveState();
    Set(current);
  }
  if (LUTState* saved = static_cast<LUTState*>(state)) {
    // Restoring through SetEntries raises the change event, so an undo on a connected layer is
    // written or marked like any other edit.
    SetEntries(saved->count, saved->entries);
    // The record is used up here, and the caller must not touch it again.
    DestroyState(saved, 0);
  }
  return current;
}

void TYRNLUT::DestroyState(void* state, int) {
  LUTState* saved = static_cast<LUTState*>(state);
  if (!saved) return;
  delete[] saved->entries;
  delete saved;
}

// ---- the layers ----

TYRNLUTLayer::TYRNLUTLayer(int segment, FILE* fp, TYRNObject* parent, const char* name)
    : TYRNLUTLayer(segment, fp, parent, name, 170) {}

// Lets the break-point layer pass its own type, 172, in place of 170. Nothing is read at
// construction; lut stays null until GetLUTRef needs it.
TYRNLUTLayer::TYRNLUTLayer(int segment, FILE* fp, TYRNObject* parent, const char* name, int layerType)
    : TYRNLayer(fp, parent, name, segment, layerType) {
  mcRegisterTYRNClass("TYRNLUTLayer", "TYRNLayer", nullptr);
}

TYRNLUTLayer::~TYRNLUTLayer() { CleanupUndoStack(); }

// ReadLUT is virtual, so the first use reads the form that belongs to the layer's class.
TYRNLUT* TYRNLUTLayer::GetLUTRef() {
  if (!lut) ReadLUT();
  return lut;
}

double TYRNLUTLayer::LookUp(double x) {
  TYRNLUT* table = GetLUTRef();
  return table ? table->LookUp(x) : 0.0;
}

void TYRNLUTLayer::EnableUndo(int on) {
  TYRNLayer::EnableUndo(on);
  // A LUT read later takes the layer's setting when it is made.
  if (lut) lut->EnableUndo(on);
}

void TYRNLUTLayer::UndoMark() {
  TYRNUndo::UndoMark();
  // GetLUTRef may read the table from the file here, so that the LUT takes part in the mark even
  // if nobody has used it yet.
  if (TYRNLUT* table = GetLUTRef()) table->UndoMark();
}

void TYRNLUTLayer::Commit() {
  // Writes out the changes that LUTChangedCB only marked while the layer was holding them.
  if (GetModified()) WriteLUT();
  TYRNLayer::Commit();
}

void TYRNLUTLayer::DiscardChanges() {
  if (GetModified()) ReadLUT();
  TYRNLayer::DiscardChanges();
}

void TYRNLUTLayer::FlushReadCache() { TYRNLayer::FlushReadCache(); }

// Both ReadLUT versions call this before filling the table. The callback is added only on a
// writable file; without it a change of the LUT reaches neither WriteLUT nor the modified mark.
void TYRNLUTLayer::ConnectLUT() {
  if (lut) return;
  lut = new TYRNLUT(this, "LUTData");
  if (fpTestFlag(GetFilePointer(), FPF_WRITE))
    lut->AddCallback(JLUTChangedEvent::Code, LUTChangedCB, EvImmediate, this, nullptr);
  if (IsUndoEnabled()) lut->EnableUndo(1);
}

void TYRNLUTLayer::ReadLUT() {
  GDBInfo_s* info = GetGDBInfo();
  ConnectLUT();
  if (!info || !info->LutIO) IMPError(338, IMP_ERROR, "%s", "GDBLutIO");
  unsigned char table[256] = {};
  // Filling the LUT raises its change event. LUTChangedCB checks loading so that a table just read
  // is not written straight back to the file.
  TYRNLoadingScope scope(&loading);
  info->LutIO(GetFilePointer(), 0, GetIndex(), table);
  lut->SetClassicLUT(table, 0, 255, 256);
  scope.Done();
  // Must follow the fill, because the callback may have marked the layer modified during loading.
  SetModified(0);
}

void TYRNLUTLayer::WriteLUT() {
  GDBInfo_s* info = GetGDBInfo();
  if (!info || !info->LutIO) IMPError(338, IMP_ERROR, "%s", "GDBLutIO");
  if (!lut) return;
  unsigned char table[256] = {};
  // The curve is sampled at the inputs 0 to 255, so fractions of a value and the shape between
  // whole inputs are not stored in this form.
  lut->GetClassicLUT(table, 0, 255, 256);
  info->LutIO(GetFilePointer(), 1, GetIndex(), table);
}

// The event's target is the layer that ConnectLUT passed in. During loading or holding the change
// is only marked; otherwise the virtual WriteLUT stores it at once.
void TYRNLUTLayer::LUTChangedCB(XOMEvent* event) {
  TYRNLUTLayer* layer = static_cast<TYRNLUTLayer*>(event->GetTarget());
  if (!layer) return;
  if (layer->loading || layer->GetHoldTillCommit())
    layer->SetModified(1);
  else
    layer->WriteLUT();
}

TYRNBreakPointLUTLayer::TYRNBreakPointLUTLayer(int segment, FILE* fp, TYRNObject* parent, const char* name)
    : TYRNLUTLayer(segment, fp, parent, name, 172) {
  mcRegisterTYRNClass("TYRNBreakPointLUTLayer", "TYRNLUTLayer", nullptr);
}

void TYRNBreakPointLUTLayer::ReadLUT() {
  GDBInfo_s* info = GetGDBInfo();
  ConnectLUT();
  if (!info || !info->BreakPointLutIO) IMPError(338, IMP_ERROR, "%s", "GDBBreakPointLutIO");
  TYRNLoadingScope scope(&loading);
  int kind = 0;
  int count = 0;
  GDBLutBreakPoint* points = nullptr;
  info->BreakPointLutIO(GetFilePointer(), 0, GetIndex(), &kind, &count, &points);
  // Takes over the array the driver handed back, so it is released however the function is left;
  // FromPoints copies the points out first.
  std::unique_ptr<GDBLutBreakPoint, HeapFree> owner(points);
  std::vector<TYRNLUTEntry> read = FromPoints(count, points);
  lut->SetEntries(static_cast<int>(read.size()), read.data());
  scope.Done();
  SetModified(0);
}

void TYRNBreakPointLUTLayer::WriteLUT() {
  GDBInfo_s* info = GetGDBInfo();
  if (!info || !info->BreakPointLutIO) IMPError(338, IMP_ERROR, "%s", "GDBBreakPointLutIO");
  if (!lut) return;
  int kind = 1;
  int count = lut->GetSize();
  GDBLutBreakPoint* points = ToPoints(lut);
  // Keeps hold of the array made here, even though the driver receives the address of the local
  // pointer.
  std::unique_ptr<GDBLutBreakPoint, HeapFree> owner(points);
  info->BreakPointLutIO(GetFilePointer(), 1, GetIndex(), &kind, &count, &points);
}

// ---- makers and the data access layer's table services ----

namespace {

// Answers null when there is no file object, no such layer, or a layer of another class; the IsA
// test is what makes the cast valid.
TYRNLUTLayer* LUTLayerOf(FILE* fp, int type, int segment) {
  TYRNFile* file = fp2TYRNFile(fp);
  TYRNLayer* layer = file ? file->GetLayerRef(type, segment) : nullptr;
  return layer && layer->IsA("TYRNLUTLayer") ? static_cast<TYRNLUTLayer*>(layer) : nullptr;
}

// A layer of the segment that is not a LUT layer cannot serve the call.
TYRNLUT* RequireLUT(FILE* fp, int type, int segment) {
  TYRNLUTLayer* layer = LUTLayerOf(fp, type, segment);
  if (!layer) IMPErrChar(46, IMP_ERROR, "fp", fp2filename(fp));
  return layer->GetLUTRef();
}

// A nonzero mode sets the table and zero reads it. Both work on the layer's LUT, so a set reaches
// the file through the change callback.
void ClassicLUT(FILE* fp, int mode, int segment, uint8_t* table) {
  TYRNLUT* lut = RequireLUT(fp, 170, segment);
  if (mode)
    lut->SetClassicLUT(table, 0, 255, 256);
  else
    lut->GetClassicLUT(table, 0, 255, 256);
}

int GetLUTPoints(FILE* fp, int segment, GDBLutBreakPoint** points) {
  TYRNLUT* lut = RequireLUT(fp, 172, segment);
  *points = ToPoints(lut);
  // The caller takes over the array in points; this count leaves out its spare last element.
  return lut->GetSize();
}

void SetLUTPoints(FILE* fp, int segment, int count, const GDBLutBreakPoint* points) {
  TYRNLUT* lut = RequireLUT(fp, 172, segment);
  std::vector<TYRNLUTEntry> entries = FromPoints(count, points);
  // A refused table must not pass for a written one.
  if (!lut->SetEntries(static_cast<int>(entries.size()), entries.data()))
    IMPError(-1, IMP_ERROR, "%s",
             NLSLookup("@LUTBreakPointsOutOfOrder:The break points of a lookup table must be in ascending order."));
}

TYRNLayer* MakeLUTLayer(int index, FILE* fp, TYRNObject* parent, const char* name) {
  return new TYRNLUTLayer(index, fp, parent, name);
}

TYRNLayer* MakeBreakPointLUTLayer(int index, FILE* fp, TYRNObject* parent, const char* name) {
  return new TYRNBreakPointLUTLayer(index, fp, parent, name);
}

}  // namespace

void TYRNFillLUTHooks(GDBFileObjectHooks& objects) {
  TYRNRegisterLayerMaker("TYRNLUTLayer", MakeLUTLayer);
  TYRNRegisterLayerMaker("TYRNBreakPointLUTLayer", MakeBreakPointLUTLayer);
  objects.ClassicLUT = ClassicLUT;
  objects.GetLUTPoints = GetLUTPoints;
  objects.SetLUTPoints = SetLUTPoints;
}

void TYRNInstallLUTHooks() {
  // Starts from a copy of the installed table because setting replaces the table as a whole.
  GDBFileObjectHooks objects = GDBGetFileObjectHooks();
  TYRNFillLUTHooks(objects);
  GDBSetFileObjectHooks(&objects);
}
