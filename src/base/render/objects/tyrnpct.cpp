// Pseudo-colour tables: entries, lookup with interpolation, the classic form, built-in schemes, "colours.cfg" and
// "colorschemes.zyq", serialization and undo; the 768-byte and break-point PCT layers; and the data access hooks.

#include "base/render/objects/tyrnpct.h"

#include <strings.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/gdbseams.h"
#include "base/gdb/core/segments.h"
#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/low/environment.h"
#include "base/low/fptable.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/objects/tyrntables.h"
#include "base/xom/parsetree.h"

namespace {

// The undo state: the entry count and a copy of the entries.
struct PCTState {
  int count;
  // Owned by the state and null when count is 0; DestroyState releases it with delete[].
  TYRNPCTEntry* entries;
};

// Returns a new array that the caller must release with delete[]. Entry assignment duplicates each
// label, so the copy shares no memory with the source and outlives changes to it. A count of 0 or
// less gives null, which Release and DestroyState can delete without a test.
TYRNPCTEntry* CopyEntries(int count, const TYRNPCTEntry* from) {
  if (count <= 0) return nullptr;
  TYRNPCTEntry* copy = new TYRNPCTEntry[count];
  for (int i = 0; i < count; ++i) copy[i] = from[i];
  return copy;
}

// Clamps instead of truncating: 300 gives 255 and -5 gives 0, where a plain cast would give 44 and
// 251.
unsigned char ToByte(long v) { return static_cast<unsigned char>(v < 0 ? 0 : v > 255 ? 255 : v); }

// The classic table of a built-in scheme, null for the ramps and files.
const unsigned char* BuiltInTable(int kind) {
  switch (kind) {
    case kSteppedPCT:
      return abySteppedPCT;
    case kRandomPCT:
      return abyRandomPCT;
    case kSmoothPCT:
      return abySmoothPCT;
    case kBlueToGreenPCT:
      return abyBlueToGreenPCT;
    case kGreenYellowRedPCT:
      return abyGreenYellowRedPCT;
    case kElevationPCT:
      return abyElevationPCT;
    case kTemperature1PCT:
      return abyTemperature1PCT;
    case kTemperature2PCT:
      return abyTemperature2PCT;
    case kRedYellowGreenCyanBluePCT:
      return abyRedYellowGreenCyanBluePCT;
    default:
      return nullptr;
  }
}

// Reads "colours.cfg" into the prepared entries: black at min, then one
// entry per colour line. Answers the entry count; 256 (all black) when the
// file cannot be read.
int ReadColoursCfg(TYRNPCTEntry* entries) {
  // Blackening everything first covers two cases: entry 0 stays black because colours start at
  // slot 1, and an unreadable file leaves a full black table.
  for (int i = 0; i < 256; ++i) entries[i].red = entries[i].green = entries[i].blue = 0;
  HeapText path(IMPFindFile("etc", "colours.cfg"));
  FILE* fp = path ? DKOpen(path.get(), 0, "r") : nullptr;
  if (!fp) return 256;
  DKCloser closer(fp);
  int next = 1;
  while (next < 256) {
    const char* line = DKReadLine(fp);
    if (!line) break;
    while (*line == ' ' || *line == '\t') ++line;
    if (*line == '\0' || *line == '#') continue;
    int r = 0, g = 0, b = 0;
    // A line without three leading integers uses up no slot, so the colours that follow stay
    // contiguous.
    if (std::sscanf(line, "%d %d %d", &r, &g, &b) != 3) continue;
    entries[next].red = ToByte(r);
    entries[next].green = ToByte(g);
    entries[next].blue = ToByte(b);
    ++next;
  }
  // Every colour the user listed is kept, after the black entry.
  return next;
}

// Reads the (index)-th PCT segment of "colorschemes.zyq"; 0 when the file
// or the segment is not there.
int ReadPredefinedTable(int index, unsigned char* table) {
  HeapText path(IMPFindFile("etc", "colorschemes.zyq"));
  if (!path || !DKCheck(path.get())) return 0;
  FILE* fp = GDBOpen(path.get(), "r");
  if (!fp) return 0;
  int found = 0;
  int n = 0;
  // index counts from 0 among the segments of this type only. The search starts from -1 and ends
  // when GDBSegNext answers -1, so an index past the last segment leaves found at 0.
  for (int s = GDBSegNext(fp, 171, -1); s != -1; s = GDBSegNext(fp, 171, s), ++n)
    if (n == index) {
      found = GDBPctIO(fp, 0, s, table);
      break;
    }
  GDBClose(fp);
  return found;
}

// The break-point records of a table (a new malloc'ed array, one record
// more than the entries so that an empty table gives a valid array).
GDBPctBreakPoint* ToRecords(const TYRNPCT* pct) {
  const int count = pct->GetSize();
  // Allocated with calloc because the records are released through free (HeapFree in WritePCT);
  // delete[] would not match. Labels and visibility have no place in a record and are not carried
  // over.
  GDBPctBreakPoint* records =
      static_cast<GDBPctBreakPoint*>(std::calloc(static_cast<size_t>(count) + 1, sizeof *records));
  for (int i = 0; i < count; ++i) {
    const TYRNPCTEntry& e = pct->GetEntriesRef()[i];
    records[i].value = e.dfBoundary;
    records[i].red = e.red;
    records[i].green = e.green;
    records[i].blue = e.blue;
  }
  return records;
}

// Visible entries without label from break-point records.
std::vector<TYRNPCTEntry> FromRecords(int count, const GDBPctBreakPoint* records) {
  // A negative count or null records give an empty vector, which SetEntries accepts as a request
  // to empty the table.
  std::vector<TYRNPCTEntry> entries(static_cast<size_t>(count > 0 && records ? count : 0));
  for (size_t i = 0; i < entries.size(); ++i) {
    entries[i].dfBoundary = records[i].value;
    entries[i].red = records[i].red;
    entries[i].green = records[i].green;
    entries[i].blue = records[i].blue;
  }
  return entries;
}

}  // namespace

// ---- entries ----

TYRNPCTEntry::TYRNPCTEntry(const TYRNPCTEntry& other)
    : label(other.label ? _HString(other.label) : nullptr),
      visibility(other.visibility),
      red(other.red),
      green(other.green),
      blue(other.blue),
      dfBoundary(other.dfBoundary) {}

TYRNPCTEntry& TYRNPCTEntry::operator=(const TYRNPCTEntry& other) {
  if (this == &other) return *this;
  // Equal labels skip the reallocation. Otherwise the new text is duplicated before the old one is
  // freed.
  if (!(label && other.label && strcasecmp(label, other.label) == 0)) {
    char* copy = _HString(other.label);
    std::free(label);
    label = copy;
  }
  visibility = other.visibility;
  red = other.red;
  green = other.green;
  blue = other.blue;
  dfBoundary = other.dfBoundary;
  return *this;
}

TYRNPCTEntry::~TYRNPCTEntry() { std::free(label); }

// Stores a private copy, made before the old label is freed, so text may point into the current
// label. Null removes the label.
void TYRNPCTEntry::SetLabel(const char* text) {
  char* copy = text ? _HString(text) : nullptr;
  std::free(label);
  label = copy;
}

// ---- the table ----

int TYRNPCT::nNumberPreDefinedPCTs = kFirstPredefinedPCT;

TYRNPCT::TYRNPCT(TYRNObject* parent, const char* name) : TYRNUndo(parent, name) {
  mcRegisterTYRNClass("TYRNPCT", "TYRNUndo", Create);
}

TYRNPCT::~TYRNPCT() {
  // Must run here and not be left to the base class: once this destructor has ended, virtual calls
  // no longer reach the overrides of TYRNPCT.
  CleanupUndoStack();
  Release();
}

void TYRNPCT::Release() {
  delete[] entries;
  entries = nullptr;
  size = 0;
}

// Replaces the whole table and is the one path that sorts it; lookups depend on that ascending
// order. The input is copied before Release, so newEntries may be this table's own array. Invalid
// arguments return 0 and change nothing, while a count of 0 empties the table and still sends the
// event.
int TYRNPCT::SetEntries(int count, const TYRNPCTEntry* newEntries) {
  if (count < 0 || (count > 0 && !newEntries)) return 0;
  TYRNPCTEntry* copy = CopyEntries(count, newEntries);
  // Bubble sort: neighbours swap only when strictly out of order, so that
  // entries of one boundary keep the order they were given in.
  for (int pass = 0; pass < count; ++pass) {
    bool swapped = false;
    for (int i = 0; i + 1 < count - pass; ++i)
      if (copy[i].dfBoundary > copy[i + 1].dfBoundary) {
        // Swapping field by field moves the label pointers. Swapping whole entries would go
        // through the copy constructor and duplicate label text for each swap.
        std::swap(copy[i].label, copy[i + 1].label);
        std::swap(copy[i].visibility, copy[i + 1].visibility);
        std::swap(copy[i].red, copy[i + 1].red);
        std::swap(copy[i].green, copy[i + 1].green);
        std::swap(copy[i].blue, copy[i + 1].blue);
        std::swap(copy[i].dfBoundary, copy[i + 1].dfBoundary);
        swapped = true;
      }
    // A pass without a swap proves the order, so sorted input costs one pass. Boundaries 3, 1, 2
    // become 1, 2, 3 in the first pass, and the second pass stops the loop.
    if (!swapped) break;
  }
  Release();
  entries = copy;
  size = count;
  SendEvent(new JPCTChangedEvent(nullptr));
  return 1;
}

int TYRNPCT::SetFrom(const TYRNPCT* other) {
  if (!other || other == this) return 0;
  return SetEntries(other->GetSize(), other->GetEntriesRef());
}

// Inserts before index, clamped to the table: in a table of 4 entries, -3 inserts at the front and
// 10 appends. Nothing is sorted here, so the caller must choose a position that keeps the
// boundaries ascending, or the binary search in GetEntryIndex picks wrong entries.
void TYRNPCT::AddEntry(int index, const TYRNPCTEntry* entry) {
  if (!entry) return;
  if (index < 0) index = 0;
  if (index > size) index = size;
  TYRNPCTEntry* grown = new TYRNPCTEntry[size + 1];
  for (int i = 0; i < index; ++i) grown[i] = entries[i];
  // Copied while the old array still exists, so entry may point into this very table.
  grown[index] = *entry;
  for (int i = index; i < size; ++i) grown[i + 1] = entries[i];
  const int count = size + 1;
  Release();
  entries = grown;
  size = count;
  SendEvent(new JPCTChangedEvent(nullptr));
}

int TYRNPCT::RemoveEntry(int index) {
  if (size == 0 || index < 0 || index >= size) return 0;
  // Removing the last remaining entry leaves a null array with size 0; the loop then skips its
  // single index and never writes through shrunk.
  TYRNPCTEntry* shrunk = size > 1 ? new TYRNPCTEntry[size - 1] : nullptr;
  for (int i = 0, j = 0; i < size; ++i)
    if (i != index) shrunk[j++] = entries[i];
  const int count = size - 1;
  Release();
  entries = shrunk;
  size = count;
  SendEvent(new JPCTChangedEvent(nullptr));
  return 1;
}

// Overwrites in place without sorting: the new boundary must still lie between those of its
// neighbours.
int TYRNPCT::SetEntry(int index, const TYRNPCTEntry* entry) {
  if (!entry || index < 0 || index >= size) return 0;
  entries[index] = *entry;
  SendEvent(new JPCTChangedEvent(nullptr));
  return 1;
}

// The pointer refers to the live array and dangles as soon as SetEntries, AddEntry or RemoveEntry
// replaces it.
const TYRNPCTEntry* TYRNPCT::GetEntryRef(int index) const {
  return index >= 0 && index < size ? &entries[index] : nullptr;
}

int TYRNPCT::SetEntryVisibility(int index, int visible) {
  if (index < 0 || index >= size) return 0;
  entries[index].visibility = visible;
  // Sends an event type of its own, so listeners can tell a visibility switch from a change of
  // colours or boundaries.
  SendEvent(new JPCTVisibilityChangedEvent(nullptr));
  return 1;
}

int TYRNPCT::GetEntryVisibility(int index, int) const {
  return index >= 0 && index < size ? entries[index].visibility : 0;
}

// Finds the last entry whose boundary does not exceed value; interpolate is 1 when value lies
// strictly between two boundaries. With boundaries 0, 10, 20, the value 15 gives index 1 with
// interpolation, 10 gives index 1 without, and 25 gives index 2 without. An empty table gives -1,
// which callers must not use as an index.
void TYRNPCT::GetEntryIndex(double value, int& index, int& interpolate) const {
  index = -1;
  interpolate = 0;
  if (size == 0) return;
  // Written as a negated comparison so that NaN, for which every ordered comparison is false, also
  // ends at entry 0 instead of entering the search.
  if (!(value >= entries[0].dfBoundary)) {
    index = 0;
    return;
  }
  if (value > entries[size - 1].dfBoundary) {
    index = size - 1;
    return;
  }
  // Holds throughout the search: entry lo is at or below value, and entry hi is above it or is the
  // end of the table. Among equal boundaries the last entry wins.
  int lo = 0;
  int hi = size;
  while (hi - lo > 1) {
    const int mid = (lo + hi) / 2;
    if (value >= entries[mid].dfBoundary)
      lo = mid;
    else
      hi = mid;
  }
  index = lo;
  interpolate = value != entries[lo].dfBoundary ? 1 : 0;
}

// Each output pointer may be null. A label is returned as a new heap string that the caller must
// free.
void TYRNPCT::LookUp(double value, unsigned char* red, unsigned char* green, unsigned char* blue, int* visible,
                     char** label) const {
  // An empty table answers black and writes the colours only, so visible and label keep whatever
  // the caller put there.
  if (size == 0) {
    if (red) *red = 0;
    if (green) *green = 0;
    if (blue) *blue = 0;
    return;
  }
  int i = 0;
  int interpolate = 0;
  GetEntryIndex(value, i, interpolate);
  const TYRNPCTEntry& a = entries[i];
  unsigned char r = a.red, g = a.green, b = a.blue;
  if (interpolate && i + 1 < size) {
    const TYRNPCTEntry& n = entries[i + 1];
    // The divisor cannot be 0 in a sorted table: entry i is the last one at or below value, so the
    // next boundary is strictly greater.
    const double t = (value - a.dfBoundary) / (n.dfBoundary - a.dfBoundary);
    // Signed differences: a falling ramp must fall, not wrap round.
    auto blend = [t](unsigned char from, unsigned char to) {
      // From 200 to 100 at t = 0.25 the result is 0.25 * -100 + 200 = 175. The cast to long drops
      // any fraction before clamping.
      return ToByte(static_cast<long>(t * (static_cast<int>(to) - static_cast<int>(from)) + from));
    };
    r = blend(a.red, n.red);
    g = blend(a.green, n.green);
    b = blend(a.blue, n.blue);
  }
  if (red) *red = r;
  if (green) *green = g;
  if (blue) *blue = b;
  if (label) {
    // Labels of fewer than two characters count as absent, and the value itself is formatted
    // instead, such as "2.5".
    if (a.label && std::strlen(a.label) >= 2) {
      *label = _HString(a.label);
    } else {
      char text[64];
      std::snprintf(text, sizeof text, "%g", value);
      *label = _HString(text);
    }
  }
  if (visible) *visible = a.visibility;
}

// Fills 768 bytes: 256 reds, then 256 greens, then 256 blues. Samples are taken at the values 0 to
// 255 whatever range the boundaries span, so a table running from 0 to 1 gives its last colour
// from position 1 onwards.
void TYRNPCT::GetClassicPCT(unsigned char* table) const {
  if (!table) return;
  for (int v = 0; v < 256; ++v) LookUp(v, &table[v], &table[256 + v], &table[512 + v], nullptr, nullptr);
}

// Reads the layout GetClassicPCT writes and sets one entry at each whole value from 0 to 255.
// Previous boundaries, labels and visibility are replaced.
void TYRNPCT::SetClassicPCT(const unsigned char* table) {
  if (!table) return;
  std::vector<TYRNPCTEntry> built(256);
  for (int v = 0; v < 256; ++v) {
    TYRNPCTEntry& e = built[static_cast<size_t>(v)];
    e.dfBoundary = v;
    e.red = table[v];
    e.green = table[256 + v];
    e.blue = table[512 + v];
  }
  SetEntries(256, built.data());
}

// Prepares 256 evenly spaced boundaries first, then colours them from a table, a file or a ramp.
// When max is below min, SetEntries sorts the result, and each colour stays with its boundary.
void TYRNPCT::SetKnownPCT(TYRNKnownPCT kind, double min, double max) {
  const int k = static_cast<int>(kind);
  if (k < 0)
    IMPError(-1, IMP_ERROR,
             NLSLookup("@TYRNPCTSetKnownPCTwithIllegalCode_NUM_:TYRNPCT::SetKnownPCT() with illegal code `%d'."), k);
  std::vector<TYRNPCTEntry> prepared(256);
  const double step = (max - min) / 255;
  double boundary = min;
  for (int i = 0; i < 256; ++i) {
    // The last boundary is max itself, since 255 repeated additions of step can miss it by
    // rounding.
    prepared[static_cast<size_t>(i)].dfBoundary = i == 255 ? max : boundary;
    boundary += step;
  }
  int count = 256;
  unsigned char file[768];
  const unsigned char* table = BuiltInTable(k);
  if (k >= kFirstPredefinedPCT) {
    if (!ReadPredefinedTable(k - kFirstPredefinedPCT, file))
      IMPError(-1, IMP_ERROR,
               NLSLookup("@TYRNPCTPredefinedPCTMissing_NUM_:The predefined colour table %d is not available."), k);
    table = file;
  }
  if (k == kColoursCfgPCT) {
    // The count cuts the table short: a file with 3 colours gives 4 entries, on the first 4
    // boundaries. With min 0 and max 255 these are 0, 1, 2 and 3, and values above 3 take the last
    // colour.
    count = ReadColoursCfg(prepared.data());
  } else if (table) {
    for (int i = 0; i < 256; ++i) {
      TYRNPCTEntry& e = prepared[static_cast<size_t>(i)];
      e.red = table[i];
      e.green = table[256 + i];
      e.blue = table[512 + i];
    }
  } else {
    for (int i = 0; i < 256; ++i) {
      TYRNPCTEntry& e = prepared[static_cast<size_t>(i)];
      const unsigned char v = static_cast<unsigned char>(i);
      // The grey ramp fills all three channels and a coloured ramp only its own; a code that
      // matches none of them gets black.
      e.red = k == kGreyRampPCT || k == kRedRampPCT ? v : 0;
      e.green = k == kGreyRampPCT || k == kGreenRampPCT ? v : 0;
      e.blue = k == kGreyRampPCT || k == kBlueRampPCT ? v : 0;
    }
  }
  SetEntries(count, prepared.data());
}

// Spreads 256 entries over min to max, but picks each colour through lut. If lut[10] is 40, entry
// 10 takes bytes 40, 296 and 552 of the scheme's table; for the grey ramp it takes level 40 in all
// three channels. A null lut leaves the table unchanged.
void TYRNPCT::EnhanceKnownPCT(TYRNKnownPCT kind, double min, double max, const unsigned char* lut) {
  const int k = static_cast<int>(kind);
  const unsigned char* table = nullptr;
  if (k == kSmoothPCT || k == kSteppedPCT || k == kRandomPCT) table = BuiltInTable(k);
  if (!table && k != kGreyRampPCT)
    IMPError(
        -1, IMP_ERROR,
        NLSLookup("@TYRNPCTenhanceKnownPCTWithIllegalCode_NUM_:TYRNPCT::EnhanceKnownPCT() with illegal code `%d'."), k);
  if (!lut) return;
  std::vector<TYRNPCTEntry> built(256);
  const double step = (max - min) / 255;
  double boundary = min;
  for (int i = 0; i < 256; ++i) {
    TYRNPCTEntry& e = built[static_cast<size_t>(i)];
    e.dfBoundary = boundary;
    boundary += step;
    const int row = lut[i];
    e.red = table ? table[row] : lut[i];
    e.green = table ? table[256 + row] : lut[i];
    e.blue = table ? table[512 + row] : lut[i];
  }
  SetEntries(256, built.data());
}

int TYRNPCT::GetNumberPredefinedPCTs() {
  static bool counted = false;
  if (counted) return nNumberPreDefinedPCTs;
  // Set before the file is opened, so a missing file is not looked for again and repeated calls
  // cannot add the segments twice.
  counted = true;
  HeapText path(IMPFindFile("etc", "colorschemes.zyq"));
  if (!path || !DKCheck(path.get())) return nNumberPreDefinedPCTs;
  FILE* fp = GDBOpen(path.get(), "r");
  if (!fp) return nNumberPreDefinedPCTs;
  for (int s = GDBSegNext(fp, 171, -1); s != -1; s = GDBSegNext(fp, 171, s)) ++nNumberPreDefinedPCTs;
  GDBClose(fp);
  return nNumberPreDefinedPCTs;
}

// Does not count the file's schemes itself. Until GetNumberPredefinedPCTs has run, the limit is
// still kFirstPredefinedPCT and codes from the file give -1.
int TYRNPCT::GetKnownPCT(int value) { return value >= 0 && value < nNumberPreDefinedPCTs ? value : -1; }

void TYRNPCT::Dump(FILE* file) const {
  std::fprintf(file, "%4s %12s %5s %5s %5s %s\n", "i", "dfBoundary", "Red", "Green", "Blue", "Description");
  for (int i = 0; i < size; ++i) {
    const TYRNPCTEntry& e = entries[i];
    std::fprintf(file, "%4d %12.5e %5d %5d %5d %s %d\n", i, e.dfBoundary, e.red, e.green, e.blue,
                 e.label ? e.label : "", e.visibility);
  }
}

int TYRNPCT::Serialize(PTNSubTree* info) const {
  info->AddChild(new PTNInteger("EntryCount", size));
  for (int i = 0; i < size; ++i) {
    const TYRNPCTEntry& e = entries[i];
    std::string label;
    if (e.label && *e.label) label = std::string("\"") + e.label + "\"";
    char name[32];
    std::snprintf(name, sizeof name, "Entry-%d", i);
    char* text = nullptr;
    // The integer form is used only for whole boundaries that fit an int, because converting a
    // larger double to int is undefined. Boundary 12 in red with label "Hi" becomes 12 255 0 0
    // "Hi" 1, with padding. NaN fails the first test and infinity the second, so both take the
    // exponent form.
    if (e.dfBoundary == std::trunc(e.dfBoundary) && std::fabs(e.dfBoundary) < 2147483648.0)
      text = HSPrintf("%6d %5d %5d %5d %s %d", static_cast<int>(e.dfBoundary), e.red, e.green, e.blue, label.c_str(),
                      e.visibility);
    else
      text = HSPrintf("%24.15e %5d %5d %5d %s %d", e.dfBoundary, e.red, e.green, e.blue, label.c_str(), e.visibility);
    HeapText owner(text);
    info->AddChild(new PTNString(name, text));
  }
  return 1;
}

// Rebuilds a table from the leaves Serialize writes. A missing or empty leaf keeps a default
// entry, and SetEntries sorts the result at the end.
TYRNObject* TYRNPCT::Create(TYRNObject* parent, const char* name, PTNSubTree* info) {
  TYRNPCT* pct = new TYRNPCT(parent, name);
  const int count = TYRNSerializedEntryCount(info);
  if (count <= 0) return pct;
  std::vector<TYRNPCTEntry> read(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    char leaf[32];
    std::snprintf(leaf, sizeof leaf, "Entry-%d", i);
    if (!info->GetChild(leaf)) continue;
    const char* text = info->GetChildAsString(leaf);
    if (!text || !*text) continue;
    TYRNPCTEntry& e = read[static_cast<size_t>(i)];
    char* p = nullptr;
    e.dfBoundary = std::strtod(text, &p);
    e.red = static_cast<unsigned char>(std::strtol(p, &p, 10));
    e.green = static_cast<unsigned char>(std::strtol(p, &p, 10));
    e.blue = static_cast<unsigned char>(std::strtol(p, &p, 10));
    // Steps over the separator after blue. If text remains, it is either a quoted label followed
    // by the visibility or the visibility alone; if none remains, the entry keeps its default
    // visibility and gets an empty label.
    if (*p) ++p;
    const char* open = std::strchr(p, '"');
    const char* close = open ? std::strchr(open + 1, '"') : nullptr;
    if (open && close) {
      e.SetLabel(std::string(open + 1, close).c_str());
      e.visibility = std::atoi(close + 1);
    } else if (*p) {
      e.visibility = std::atoi(p);
    } else {
      e.SetLabel("");
    }
  }
  pct->SetEntries(count, read.data());
  return pct;
}

void* TYRNPCT::SaveState() {
  DebugOver(1, "TYRNPCT[%p]::SaveState()\n", static_cast<void*>(this));
  return new PCTState{size, CopyEntries(size, entries)};
}

// Consumes state: SetEntries takes its own copy of the entries, after which the state is destroyed
// and must not be used again. With keepCurrent, the table as it was before the change is saved and
// returned; otherwise the result is null.
void* TYRNPCT::RestoreState(void* state, int, int keepCurrent) {
  void* current = nullptr;
  if (keepCurrent) {
    current = SaveState();
    Set(current);
  }
  if (PCTState* saved = static_cast<PCTState*>(state)) {
    // Going through SetEntries also sends the change event, so a layer that owns this table writes
    // or marks the restored colours like any other edit.
    SetEntries(saved->count, saved->entries);
    DestroyState(saved, 0);
  }
  SendEvent(new JDataChangedEvent(nullptr));
  return current;
}

void TYRNPCT::DestroyState(void* state, int) {
  PCTState* saved = static_cast<PCTState*>(state);
  if (!saved) return;
  delete[] saved->entries;
  delete saved;
}

// ---- the layers ----

TYRNPCTLayer::TYRNPCTLayer(int segment, FILE* fp, TYRNObject* parent, const char* name)
    : TYRNPCTLayer(segment, fp, parent, name, 171) {}

TYRNPCTLayer::TYRNPCTLayer(int segment, FILE* fp, TYRNObject* parent, const char* name, int layerType)
    : TYRNLayer(fp, parent, name, segment, layerType) {
  mcRegisterTYRNClass("TYRNPCTLayer", "TYRNLayer", nullptr);
}

TYRNPCTLayer::~TYRNPCTLayer() { CleanupUndoStack(); }

// Loads the table on first use; later calls return the same object, which stays owned by the
// layer.
TYRNPCT* TYRNPCTLayer::GetPCTRef() {
  if (!pct) ReadPCT();
  return pct;
}

void TYRNPCTLayer::EnableUndo(int on) {
  TYRNLayer::EnableUndo(on);
  // A PCT read later takes the layer's setting when it is made.
  if (pct) pct->EnableUndo(on);
}

void TYRNPCTLayer::UndoMark() {
  TYRNUndo::UndoMark();
  // GetPCTRef loads the table if needed, so a mark set before the first access still covers it.
  if (TYRNPCT* table = GetPCTRef()) table->UndoMark();
}

void TYRNPCTLayer::Commit() {
  // Changes are pending here only when PCTChangedCB marked the layer instead of writing at once.
  if (GetModified()) WritePCT();
  TYRNLayer::Commit();
}

void TYRNPCTLayer::DiscardChanges() {
  // Refills the existing TYRNPCT from the file, since ConnectPCT makes no second one; pointers
  // from GetPCTRef stay valid, though entry pointers do not.
  if (GetModified()) ReadPCT();
  TYRNLayer::DiscardChanges();
}

void TYRNPCTLayer::FlushReadCache() { TYRNLayer::FlushReadCache(); }

void TYRNPCTLayer::ConnectPCT() {
  if (pct) return;
  // The layer is the parent, so the table goes with the layer's children and is not deleted by
  // hand.
  pct = new TYRNPCT(this, "PCTData");
  // Only a file open for writing gets the callback; otherwise edits stay in memory and no write is
  // attempted.
  if (fpTestFlag(GetFilePointer(), FPF_WRITE))
    pct->AddCallback(JPCTChangedEvent::Code, PCTChangedCB, EvImmediate, this, nullptr);
  if (IsUndoEnabled()) pct->EnableUndo(1);
}

void TYRNPCTLayer::ReadPCT() {
  GDBInfo_s* info = GetGDBInfo();
  ConnectPCT();
  if (!info || !info->PctIO) IMPError(338, IMP_ERROR, "%s", "GDBPctIO");
  unsigned char table[768] = {};
  info->PctIO(GetFilePointer(), 0, GetIndex(), table);
  // Filling the table sends a change event. While loading is set, PCTChangedCB only marks the
  // layer; without it, the data just read would be written straight back. SetModified(0) below
  // then clears that mark, so it must come last.
  TYRNLoadingScope scope(&loading);
  pct->SetClassicPCT(table);
  scope.Done();
  SetModified(0);
}

void TYRNPCTLayer::WritePCT() {
  GDBInfo_s* info = GetGDBInfo();
  if (!info || !info->PctIO) IMPError(338, IMP_ERROR, "%s", "GDBPctIO");
  if (!pct) return;
  unsigned char table[768] = {};
  // The file form holds 256 colours only, so boundaries between whole values, labels and
  // visibility are not stored.
  pct->GetClassicPCT(table);
  info->PctIO(GetFilePointer(), 1, GetIndex(), table);
}

void TYRNPCTLayer::PCTChangedCB(XOMEvent* event) {
  TYRNPCTLayer* layer = static_cast<TYRNPCTLayer*>(event->GetTarget());
  if (!layer) return;
  // Held changes wait for Commit; without a hold, each change event writes the full table to the
  // file.
  if (layer->loading || layer->GetHoldTillCommit())
    layer->SetModified(1);
  else
    layer->WritePCT();
}

TYRNBreakPointPCTLayer::TYRNBreakPointPCTLayer(int segment, FILE* fp, TYRNObject* parent, const char* name)
    : TYRNPCTLayer(segment, fp, parent, name, 173) {
  mcRegisterTYRNClass("TYRNBreakPointPCTLayer", "TYRNPCTLayer", nullptr);
}

// Same sequence as in TYRNPCTLayer, but keeps the real boundaries and any number of entries. The
// records arrive in a heap array that owner frees.
void TYRNBreakPointPCTLayer::ReadPCT() {
  GDBInfo_s* info = GetGDBInfo();
  ConnectPCT();
  if (!info || !info->BreakPointPctIO) IMPError(338, IMP_ERROR, "%s", "GDBBreakPointPctIO");
  int kind = 0;
  int count = 0;
  GDBPctBreakPoint* records = nullptr;
  info->BreakPointPctIO(GetFilePointer(), 0, GetIndex(), &kind, &count, &records);
  std::unique_ptr<GDBPctBreakPoint, HeapFree> owner(records);
  std::vector<TYRNPCTEntry> read = FromRecords(count, records);
  TYRNLoadingScope scope(&loading);
  pct->SetEntries(static_cast<int>(read.size()), read.data());
  scope.Done();
  SetModified(0);
}

void TYRNBreakPointPCTLayer::WritePCT() {
  GDBInfo_s* info = GetGDBInfo();
  if (!info || !info->BreakPointPctIO) IMPError(338, IMP_ERROR, "%s", "GDBBreakPointPctIO");
  if (!pct) return;
  int kind = 1;
  int count = pct->GetSize();
  GDBPctBreakPoint* records = ToRecords(pct);
  std::unique_ptr<GDBPctBreakPoint, HeapFree> owner(records);
  info->BreakPointPctIO(GetFilePointer(), 1, GetIndex(), &kind, &count, &records);
}

// ---- makers and the data access layer's table services ----

namespace {

// A layer of the segment that is not a PCT layer cannot serve the call.
TYRNPCT* RequirePCT(FILE* fp, int type, int segment) {
  // A null file falls through to a null layer, so one test reports both. The IsA check must
  // precede the cast; break-point layers pass it as a subclass.
  TYRNFile* file = fp2TYRNFile(fp);
  TYRNLayer* layer = file ? file->GetLayerRef(type, segment) : nullptr;
  if (!layer || !layer->IsA("TYRNPCTLayer")) IMPErrChar(46, IMP_ERROR, "fp", fp2filename(fp));
  return static_cast<TYRNPCTLayer*>(layer)->GetPCTRef();
}

// A nonzero mode stores the caller's 768 bytes in the table, and 0 fills them from it. Storing
// sends the change event, which carries the data on to the file.
void ClassicPCT(FILE* fp, int mode, int segment, uint8_t* table) {
  TYRNPCT* pct = RequirePCT(fp, 171, segment);
  if (mode)
    pct->SetClassicPCT(table);
  else
    pct->GetClassicPCT(table);
}

// The caller owns the array and must free it; it is allocated even when the count returned is 0.
int GetPCTPoints(FILE* fp, int segment, GDBPctBreakPoint** points) {
  TYRNPCT* pct = RequirePCT(fp, 173, segment);
  *points = ToRecords(pct);
  return pct->GetSize();
}

void SetPCTPoints(FILE* fp, int segment, int count, const GDBPctBreakPoint* points) {
  TYRNPCT* pct = RequirePCT(fp, 173, segment);
  std::vector<TYRNPCTEntry> entries = FromRecords(count, points);
  pct->SetEntries(static_cast<int>(entries.size()), entries.data());
}

TYRNLayer* MakePCTLayer(int index, FILE* fp, TYRNObject* parent, const char* name) {
  return new TYRNPCTLayer(index, fp, parent, name);
}

TYRNLayer* MakeBreakPointPCTLayer(int index, FILE* fp, TYRNObject* parent, const char* name) {
  return new TYRNBreakPointPCTLayer(index, fp, parent, name);
}

}  // namespace

// Sets just these three hooks and leaves the other fields of objects as the caller filled them.
void TYRNFillPCTHooks(GDBFileObjectHooks& objects) {
  TYRNRegisterLayerMaker("TYRNPCTLayer", MakePCTLayer);
  TYRNRegisterLayerMaker("TYRNBreakPointPCTLayer", MakeBreakPointPCTLayer);
  objects.ClassicPCT = ClassicPCT;
  objects.GetPCTPoints = GetPCTPoints;
  objects.SetPCTPoints = SetPCTPoints;
}

void TYRNInstallPCTHooks() {
  // Starts from the hooks already installed, so that setting the structure back keeps those of
  // other services.
  GDBFileObjectHooks objects = GDBGetFileObjectHooks();
  TYRNFillPCTHooks(objects);
  GDBSetFileObjectHooks(&objects);
}
