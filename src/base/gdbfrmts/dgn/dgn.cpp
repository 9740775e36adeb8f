// The design file driver: the two-block reading window, the probe, the element scan into per-level entry lists,
// layers and their fields, working units and projection, element geometry (arcs stroked, curves interpolated,
// complex elements joined), the writer appending elements to a seed file, and the registration.
#include "base/gdbfrmts/dgn/dgn.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layercache.h"
#include "base/gdb/vector/openlayers.h"
#include "base/gdb/vector/rings.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/specialfields.h"
#include "base/gdb/vector/vectorseams.h"
#include "base/gdbfrmts/common/driverrecord.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "base/gdbfrmts/raw/rawtiles.h"
#include "base/low/byteorder.h"
#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/low/displaywidth.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/promote.h"
#include "base/low/stringlist.h"
#include "base/low/vocabulary.h"
#include "base/proj/gctpconv.h"
#include "base/proj/geosys.h"
#include "base/proj/projinfo.h"

namespace {

// Level numbers run from 1 to 63 and level n sits at levels[n - 1]. The six level bits of an
// element can also give 0, which has no slot and must be refused before indexing.
constexpr int kLevels = 63;
// Both markers are negative, so a single test for less than 0 skips them. An entry of 0 or more is
// the byte offset of an element's header in the file.
constexpr int kDeleted = -2;   // entry of a deleted shape
constexpr int kReserved = -1;  // entry of a shape not yet written
constexpr double kDegree = 0.017453292519943295;
constexpr size_t kMostLinkages = 64;                     // attribute linkages read per element
// A stored 32400000 is 32400000 / 360000 = 90 degrees, which comes out as pi / 2.
constexpr double kAngleUnit = 1.0 / 360000.0 * kDegree;  // radians per stored angle unit

// The index into entries is the shape id seen by callers. Deleting overwrites the slot and never
// removes it, so the ids of the other shapes hold. The layer pointer stays null until MakeLayers
// or CreateLayer gives the level a layer.
struct DGNLevelInfo {
  std::vector<int32_t> entries;
  GDBLayer_t* layer = nullptr;
  std::string name, description;
  bool named = false;
  double minX = 4294967295.0, minY = 4294967295.0, minZ = 0, maxX = 0, maxY = 0, maxZ = 0;
  bool rings = false;
  int textCount = 0;
  // The largest number of linkages found on one element of the level, not their sum; MakeLayers
  // adds three fields for each.
  int linkages = 0;
  // Made by the first GetRst call on the layer and destroyed in Release.
  ARTStyleList_t* styles = nullptr;
  double textSizeFactor = 1;
};

// The place of one raster element. currentLine and currentComponent form a cursor and must change
// together, since components are found only by walking from one to the next.
struct DGNRasterRef {
  int64_t firstComponent = 0;
  int currentLine = 0;  // the line whose component currentComponent is
  int64_t currentComponent = 0;
  int64_t secondComponent = 0;
  int format = 0, width = 0, height = 0;
};

// One record per open file, linked into gFiles and found by its handle. It owns the handle, the
// layers and the style lists, all of which Release gives back.
struct DGNFileInfo {
  DGNFileInfo* next = nullptr;
  FILE* handle = nullptr;
  std::string path;
  bool writable = false;
  // Holds block firstBlock in the front half and the block after it in the back half. Between
  // calls position stays below 512, so a read never runs off the window.
  uint8_t window[1024] = {};
  int firstBlock = 0;  // 0: nothing read yet
  size_t position = 0;
  bool threeD = false;
  double originX = 0, originY = 0, originZ = 0, scale = 1;
  // Two letters each; the third byte stays zero so that strcasecmp can take them as strings.
  char master[3] = {}, sub[3] = {};
  // Once this is not 0, WriteUnits leaves the units and origin as they are.
  int unitsWritten = 0;
  std::vector<GDBLayer_t*> layers;
  DGNLevelInfo levels[kLevels];
  uint8_t colours[256][3] = {};
  double lineWidthUnit = 1;
  int styleCounter = 0;
  // endOfData is the offset where Append puts the next element, and lastElement is the offset of
  // the element before it.
  int64_t fileSize = 0, lastElement = 0, endOfData = 0;
  std::vector<DGNRasterRef> rasters;
};

DGNFileInfo* gFiles = nullptr;

// Relies on Promote leaving the matching record at the head of gFiles, which is why the head
// itself is the answer. A null handle gives null.
DGNFileInfo* Find(const void* fp) { return fp && Promote(fp, &gFiles) ? gFiles : nullptr; }

// The handle alone is not enough: the layer must also be in the record's own list. A null layer,
// an unknown handle or a strange layer gives null, which the driver's entry points turn into their
// failure value.
DGNFileInfo* OwnerOf(const GDBLayer_t* layer) {
  DGNFileInfo* f = layer ? Find(layer->fp) : nullptr;
  if (!f) return nullptr;
  for (GDBLayer_t* l : f->layers)
    if (l == layer) return f;
  return nullptr;
}

// Matches by pointer and not by nSegment, because GetLayer may renumber the segments and the
// number then no longer names the level.
DGNLevelInfo* LevelOf(DGNFileInfo* f, const GDBLayer_t* layer) {
  for (DGNLevelInfo& l : f->levels)
    if (l.layer == layer) return &l;
  return nullptr;
}

// ---- the reading window ----

void Seek(DGNFileInfo* f, int64_t offset) {
  const int block = static_cast<int>(offset / 512) + 1;
  // A seek inside the current block costs no read. For that reason anything that changes the file
  // must reset firstBlock, as Write does.
  if (block != f->firstBlock) {
    std::memset(f->window, 0, sizeof f->window);
    DKGet(f->handle, block, 2, f->window);
    f->firstBlock = block;
  }
  f->position = static_cast<size_t>(offset % 512);
}

// Going from position 511 to 512 moves the back block to the front and reads the following one
// behind it; position becomes 0. firstBlock is raised before the read, so firstBlock + 1 is the
// block not yet held.
void Advance(DGNFileInfo* f) {
  if (++f->position < 512) return;
  std::memmove(f->window, f->window + 512, 512);
  std::memset(f->window + 512, 0, 512);
  ++f->firstBlock;
  DKGet(f->handle, f->firstBlock + 1, 1, f->window + 512);
  f->position -= 512;
}

// The value is taken before Advance, which may shift the window under the position.
int Byte(DGNFileInfo* f) {
  const int b = f->window[f->position];
  Advance(f);
  return b;
}

// The low byte is read in a statement of its own, since C++ does not fix the order in which the
// two sides of an operator are evaluated. Middle and Little32 split their reads for the same
// reason.
int Word(DGNFileInfo* f) {
  const int low = Byte(f);
  return low | Byte(f) << 8;
}

// High word first, each word little-endian.
int32_t Middle(DGNFileInfo* f) {
  // The bytes 01 00 02 00 give high word 1 and low word 2, that is 65538.
  const uint32_t high = static_cast<uint32_t>(Word(f));
  return static_cast<int32_t>(high << 16 | static_cast<uint32_t>(Word(f)));
}

// Low word first, the reverse of Middle: the bytes 01 00 02 00 give 131073 here. Used for linkage
// numbers and for the coordinates of type 37.
uint32_t Little32(DGNFileInfo* f) {
  const uint32_t low = static_cast<uint32_t>(Word(f));
  return low | static_cast<uint32_t>(Word(f)) << 16;
}

double VaxDouble(DGNFileInfo* f) {
  uint8_t b[8];
  for (uint8_t& c : b) c = static_cast<uint8_t>(Byte(f));
  Vax2IEEEDouble(b);
  double d;
  std::memcpy(&d, b, 8);
  return d;
}

// Goes byte by byte so that the window shifts along when the skip crosses a block.
void Skip(DGNFileInfo* f, int n) {
  for (int i = 0; i < n; ++i) Advance(f);
}

// Leaves the position just behind the value, as WordAt and MiddleAt do. Callers rely on this and
// carry on with Byte, Word or Middle for the fields that follow.
int ByteAt(DGNFileInfo* f, int64_t offset) {
  Seek(f, offset);
  return Byte(f);
}
int WordAt(DGNFileInfo* f, int64_t offset) {
  Seek(f, offset);
  return Word(f);
}
int32_t MiddleAt(DGNFileInfo* f, int64_t offset) {
  Seek(f, offset);
  return Middle(f);
}

// ---- elements ----

struct Header {
  int64_t offset = 0;
  int level = 0;
  bool complex = false;
  int type = 0;  // -1 when deleted
  int words = 0;
  int64_t next = 0;
  uint32_t range[6] = {};
  int attributeIndex = 0;
  int properties = 0;
  int symbology = 0;
};

Header ReadHeader(DGNFileInfo* f, int64_t offset) {
  Header h;
  h.offset = offset;
  Seek(f, offset);
  const int b0 = Byte(f), b1 = Byte(f);
  h.level = b0 & 0x3F;
  h.complex = (b0 & 0x80) != 0;
  // The top bit of the type byte marks a deleted element. It becomes type -1, which no reading
  // case accepts, while the length stays good for stepping over it.
  h.type = b1 & 0x80 ? -1 : b1 & 0x7F;
  h.words = Word(f);
  // The stored length counts 16-bit words after the first four bytes: 25 words make an element of
  // 54 bytes. The step is at least 4, so a walk along next always moves forward.
  h.next = offset + 2 * int64_t{h.words} + 4;
  // Low x, y and z come first, then high x, y and z.
  for (uint32_t& r : h.range) r = static_cast<uint32_t>(Middle(f));
  Word(f);  // graphic group
  h.attributeIndex = Word(f);
  h.properties = Word(f);
  h.symbology = Word(f);
  return h;
}

// Besides the FFFF marker a zero word ends the data, which also stops a walk that runs into the
// zeros of a window past the end of the file.
bool EndOfData(DGNFileInfo* f, int64_t offset) {
  const int w = WordAt(f, offset);
  return w == 0xFFFF || w == 0;
}

// The short form of linkage names no database, so database stays 0 for it.
struct Linkage {
  int database = 0, table = 0, msLink = 0;
};

// The attribute linkages of an element; its fill colour from the last
// fill-colour linkage (-1 when none).
std::vector<Linkage> ReadLinkages(DGNFileInfo* f, const Header& h, int* fill) {
  std::vector<Linkage> found;
  if (fill) *fill = -1;
  // Without this property bit the element has no linkages, and its attribute index is not looked
  // at.
  if (!(h.properties & 0x0800)) return found;
  // The index counts words from byte 32 of the element, so an index of 16 means byte 64. With the
  // word count below, the end works out to exactly h.next; an index beyond the element gives a
  // count below 0, which is clamped, and the loop does not run.
  const int64_t start = h.offset + 32 + 2 * int64_t{h.attributeIndex};
  const int64_t words = int64_t{h.words} - h.attributeIndex - 14;
  const int64_t end = std::min(start + 2 * std::max<int64_t>(words, 0), h.next);
  int64_t at = start;
  // Every linkage number of a level becomes three fields of its layer: a
  // damaged element whose attribute words run on for thousands of them
  // would bury the layer in fields.
  while (at + 2 <= end && found.size() < kMostLinkages) {
    const int header = WordAt(f, at);
    // The short form takes 8 bytes: header, table, then a link number of which the low 24 bits
    // count.
    if (header == 0x0000 || header == 0x8000) {
      if (at + 8 > end) break;
      Linkage l;
      Seek(f, at + 2);
      l.table = Word(f);
      l.msLink = static_cast<int>(Little32(f) & 0xFFFFFF);
      found.push_back(l);
      at += 8;
    } else if (header == 0x1007 || header == 0x9007 || (h.type != 66 && h.type != 56)) {
      if (at + 16 > end) break;
      Seek(f, at + 2);
      const int user = Word(f);
      // User 65 marks a fill colour, held in byte 8 of the linkage. It goes to the caller through
      // fill and adds no linkage to the result; a later one replaces an earlier one.
      if (user == 65) {
        Skip(f, 4);
        if (fill) *fill = Byte(f);
      } else {
        Linkage l;
        l.database = user;
        Word(f);
        l.table = Word(f);
        l.msLink = static_cast<int>(Little32(f));
        found.push_back(l);
      }
      at += 16;
    } else {
      // An unknown header on type 66 or 56 gives no length to step by, so what was found so far is
      // the result.
      break;
    }
  }
  return found;
}

// These types are followed by their components as separate elements. The list must agree with the
// complex cases in Scan, which counts components down only for an outer type named here.
bool IsComplexHeader(int type) {
  return type == 2 || type == 12 || type == 14 || type == 18 || type == 19 || type == 34;
}

// The number of components that follow a complex header.
int ComponentCount(DGNFileInfo* f, const Header& h) {
  // Types 12 and 14 store the number itself. The others store a length in words, so their
  // components are counted by walking to that bound; an element that starts before the bound
  // counts even when it ends behind it.
  if (h.type == 12 || h.type == 14) return WordAt(f, h.offset + 38);
  const int64_t end = h.offset + 2 * int64_t{WordAt(f, h.offset + 36)};
  int n = 0;
  for (int64_t at = h.next; at < end && at < f->fileSize && !EndOfData(f, at); ++n) {
    const int words = WordAt(f, at + 2);
    at += 2 * int64_t{words} + 4;
  }
  return n;
}

// Used for debug lines and style descriptions. The type -2 that GetRst passes for elements of
// class 5 falls to the default.
const char* TypeName(int type) {
  switch (type) {
    case -1:
      return "Deleted Element";
    case 1:
    case 2:
      return "Cell";
    case 3:
      return "Line";
    case 4:
      return "Line String";
    case 5:
      return "Group";
    case 6:
      return "Shape";
    case 7:
      return "Text Node Header";
    case 8:
      return "Digitiser Setup";
    case 9:
      return "Terminal Control Block";
    case 10:
      return "Level Symbology";
    case 11:
      return "Curve";
    case 12:
      return "Chain";
    case 14:
      return "Complex Shape";
    case 15:
      return "Ellipse";
    case 16:
      return "Arc";
    case 17:
      return "Text";
    case 18:
      return "3D Surface";
    case 19:
      return "3D Solid";
    case 21:
      return "Spline Pole";
    case 22:
      return "Point String";
    case 23:
      return "Cone";
    case 24:
      return "Spline Surface";
    case 25:
      return "Spline Surface Boundary";
    case 26:
      return "Spline Knot";
    case 27:
      return "Spline";
    case 28:
      return "Weight Factor";
    case 34:
      return "Shared Cell Defn";
    case 35:
      return "Shared Cell Instance";
    case 37:
      return "Other Text";
    case 56:
      return "MGE Map Projection";
    case 66:
      return "App";
    default:
      return "Unknown";
  }
}

// ---- the probe ----

int Probe(const GDBTestInfo* probe) {
  // The test reads up to byte 2047: the first element fills 1536 bytes and the next two headers
  // are looked for behind it.
  if (!probe || probe->kind != GDB_PROBE_FILE || !probe->header || probe->headerLength < 2048) return 0;
  const auto* h = reinterpret_cast<const uint8_t*>(probe->header);
  // The length word 0x02FE is 766, and 2 * 766 + 4 = 1536, so a first element of type 9 with this
  // length puts the next one exactly where the loop starts.
  if ((h[1] & 0x0F) != 9 || h[2] != 0xFE || h[3] != 0x02) return 0;
  bool setup = false, symbology = false;
  int64_t at = 1536;
  // The two elements behind the header must be one of type 8 and one of type 10, in either order.
  for (int k = 0; k < 2 && at + 4 <= 2048; ++k) {
    const int type = h[at + 1] & 0x0F;
    setup |= type == 8;
    symbology |= type == 10;
    at += 2 * int64_t{h[at + 2] | h[at + 3] << 8} + 4;
  }
  // An element that starts beyond the probe's bytes counts as not found.
  return setup && symbology ? 1 : 0;
}

// ---- working units ----

double UnitsScale(int subPerMaster, int uorPerSub) {
  if (subPerMaster == 0 || uorPerSub == 0) return 1.0;
  const double s = 1.0 / (static_cast<double>(subPerMaster) * uorPerSub);
  return std::isfinite(s) && s != 0 ? s : 1.0;
}

// The fields are read in file order with one running position: both counts from byte 1112, then
// the two unit names. scale, threeD and the origin must be set before any vertex or range is
// converted.
void ReadUnits(DGNFileInfo* f) {
  const int32_t subPerMaster = MiddleAt(f, 1112);
  const int32_t uorPerSub = Middle(f);
  f->master[0] = static_cast<char>(Byte(f));
  f->master[1] = static_cast<char>(Byte(f));
  f->sub[0] = static_cast<char>(Byte(f));
  f->sub[1] = static_cast<char>(Byte(f));
  f->scale = UnitsScale(subPerMaster, uorPerSub);
  // The same bit that Create sets in the seed for a 3D file. It decides whether vertices take 12
  // bytes or 8.
  f->threeD = (ByteAt(f, 1214) & 0x40) != 0;
  // The origin is in stored units, since ToMasterX and its fellows subtract it before scaling.
  Seek(f, 1240);
  f->originX = VaxDouble(f);
  f->originY = VaxDouble(f);
  f->originZ = VaxDouble(f);
}

// A stored 16 with origin 10 and scale 0.5 becomes (16 - 10) * 0.5 = 3. ToUor goes the other way
// and must change together with these.
double ToMasterX(const DGNFileInfo* f, double c) { return (c - f->originX) * f->scale; }
double ToMasterY(const DGNFileInfo* f, double c) { return (c - f->originY) * f->scale; }
double ToMasterZ(const DGNFileInfo* f, double c) { return (c - f->originZ) * f->scale; }

// Ranges are stored with the sign bit flipped, so that they order as unsigned numbers: 0x80000000
// means 0 and 0x7FFFFFFF means -1. PutRange flips it back.
double RangeValue(uint32_t stored) { return static_cast<int32_t>(stored ^ 0x80000000u); }

// ---- the scan ----

const uint8_t kDefaultColours[256][3] = {
#define RGB(v) \
  { (v) >> 16 & 0xFF, (v) >> 8 & 0xFF, (v)&0xFF }
    RGB(0xFFFFFF), RGB(0x0000FF), RGB(0x00FF00), RGB(0xFF0000), RGB(0xFFFF00), RGB(0xFF00FF), RGB(0xFF7F00),
    RGB(0x00FFFF), RGB(0x404040), RGB(0xC0C0C0), RGB(0xFE0060), RGB(0xA0E000), RGB(0x00FEA0), RGB(0x8000A0),
    RGB(0xB0B0B0), RGB(0x00F0F0),
#define ROW(a, b, c, d)                                                                                           \
  RGB(a * 0x10101), RGB(a), RGB(a << 8), RGB(a << 16), RGB(a * 0x10100), RGB(a * 0x10001), RGB(a << 16 | b << 8), \
      RGB(a * 0x101), RGB(a * 0x10101), RGB(a), RGB(a << 8), RGB(a << 16), RGB(a * 0x10100), RGB(a * 0x10001),    \
      RGB(a << 16 | b << 8), RGB(c * 0x101)
    ROW(0xF0, 0x7A, 0xE1, 0), ROW(0xE1, 0x75, 0xD2, 0), ROW(0xD2, 0x70, 0xC3, 0), ROW(0xC3, 0x6B, 0xB4, 0),
    ROW(0xB4, 0x66, 0xA5, 0), ROW(0xA5, 0x61, 0x96, 0), ROW(0x96, 0x5C, 0x87, 0), ROW(0x87, 0x57, 0x78, 0),
    ROW(0x78, 0x52, 0x69, 0), ROW(0x69, 0x4D, 0x5A, 0), ROW(0x5A, 0x48, 0x4B, 0), ROW(0x4B, 0x43, 0x3C, 0),
    ROW(0x3C, 0x3E, 0x2D, 0), ROW(0x2D, 0x39, 0x1E, 0),
    // The last row ends in grey and black instead of a further step.
    RGB(0x1E1E1E), RGB(0x00001E), RGB(0x001E00), RGB(0x1E0000), RGB(0x1E1E00), RGB(0x1E001E), RGB(0x1E3400),
    RGB(0x001E1E), RGB(0x1E1E1E), RGB(0x00001E), RGB(0x001E00), RGB(0x1E0000), RGB(0x1E1E00), RGB(0x1E001E),
    RGB(0xC0C0C0), RGB(0x000000)
#undef ROW
#undef RGB
};

// Adds an element to its level; the place in entries becomes the shape id, so ids follow the order
// of the file. The type is passed apart from the header because Scan replaces it by -2 for complex
// elements of class 5, which then do not ask for rings.
void List(DGNFileInfo* f, const Header& h, int type, int linkages) {
  if (h.level < 1 || h.level > kLevels) return;
  DGNLevelInfo& l = f->levels[h.level - 1];
  const double low[3] = {ToMasterX(f, RangeValue(h.range[0])), ToMasterY(f, RangeValue(h.range[1])),
                         ToMasterZ(f, RangeValue(h.range[2]))};
  const double high[3] = {ToMasterX(f, RangeValue(h.range[3])), ToMasterY(f, RangeValue(h.range[4])),
                          ToMasterZ(f, RangeValue(h.range[5]))};
  // A minimum is replaced by a value that is smaller or not comparable.
  const auto lower = [](double& m, double v) {
    if (!(v >= m)) m = v;
  };
  lower(l.minX, low[0]);
  lower(l.minY, low[1]);
  lower(l.minZ, low[2]);
  l.maxX = std::max(l.maxX, high[0]);
  l.maxY = std::max(l.maxY, high[1]);
  l.maxZ = std::max(l.maxZ, high[2]);
  l.entries.push_back(static_cast<int32_t>(h.offset));
  if (type == 17 || type == 37) ++l.textCount;
  // GetShape turns the components of these types into rings of one shape, so the layer will need a
  // ring start field.
  if (type == 2 || type == 18 || type == 19) l.rings = true;
  l.linkages = std::max(l.linkages, linkages);
}

void ReadLevelNames(DGNFileInfo* f, const Header& h) {
  // With the low bit of this byte set the element is passed over, and the levels keep the names
  // they had.
  if (ByteAt(f, h.offset + 38) & 1) return;
  const int count = WordAt(f, h.offset + 40) & 0x3F;
  for (int i = 0; i < count; ++i) {
    // Each entry takes 104 bytes: a level word, 34 bytes of name and 68 of description. The second
    // entry thus starts at h.offset + 146. An entry that would reach past the element ends the
    // reading.
    const int64_t entry = h.offset + 42 + 104 * int64_t{i};
    if (entry + 104 > h.next) break;
    const int level = WordAt(f, entry) & 0x3F;
    // Stops at a zero byte or at the full width of the field, since a text that fills its field
    // has no terminator.
    const auto text = [&](int64_t at, size_t most) {
      std::string s;
      Seek(f, at);
      for (int c; s.size() < most && (c = Byte(f)) != 0;) s += static_cast<char>(c);
      return s;
    };
    if (level < 1 || level > kLevels) continue;
    DGNLevelInfo& l = f->levels[level - 1];
    l.name = text(entry + 2, 34);
    l.description = text(entry + 36, 68);
    l.named = true;
  }
}

// Walks the elements from byte 0 by their lengths and sorts them into levels, colours, level names
// and rasters. It leaves endOfData and lastElement set on each way out. Complex elements make the
// walk keep a count, because a component may or may not be a shape of its own depending on what
// encloses it.
void Scan(DGNFileInfo* f) {
  // remaining counts the components still expected and outer is the type of the outermost header;
  // both are -1 outside a complex element. A cell with three components sets remaining to 3, which
  // falls to 0 over them, and the next element without the complex bit resets both.
  int remaining = -1, outer = -1;
  int64_t at = 0, previous = 0;
  f->endOfData = 0;
  while (at < f->fileSize) {
    if (EndOfData(f, at)) {
      f->endOfData = at;
      f->lastElement = previous;
      return;
    }
    const Header h = ReadHeader(f, at);
    if (h.complex) {
      if (remaining >= 0 && IsComplexHeader(outer)) --remaining;
    } else {
      remaining = outer = -1;
    }
    const int cls = h.properties & 0x0F;
    switch (h.type) {
      case 2:
      case 12:
      case 14:
      case 18:
      case 19:
      case 34: {
        const int n = ComponentCount(f, h);
        if (remaining == -1) {
          remaining = n;
          outer = h.type;
        } else {
          // A header nested in a complex element adds its own components to the count but leaves
          // outer unchanged, so the outermost type keeps deciding what is listed.
          remaining += n;
        }
        // Neither a shared cell definition nor a complex header inside one becomes a shape.
        if (outer != 34) {
          const int linkages = static_cast<int>(ReadLinkages(f, h, nullptr).size());
          List(f, h, cls == 5 ? -2 : h.type, linkages);
        }
        break;
      }
      case 3:
      case 4:
      case 6:
      case 11:
      case 15:
      case 16:
      case 17:
      case 21:
        // A simple element is a shape by itself when it stands alone or lies in a cell. Parts of
        // chains, complex shapes, surfaces and solids are reached only through their header. Parts
        // of a cell therefore show up twice, as shapes of their own and as rings of the cell.
        if (cls != 5 && (remaining == -1 || outer == 2))
          List(f, h, h.type, static_cast<int>(ReadLinkages(f, h, nullptr).size()));
        break;
      case 37:
        // An element with all bits set in its low x or y range is left out, and so is one inside a
        // complex element.
        if (h.range[0] != 0xFFFFFFFFu && h.range[1] != 0xFFFFFFFFu && remaining == -1)
          List(f, h, h.type, static_cast<int>(ReadLinkages(f, h, nullptr).size()));
        break;
      case 5:
        // Group data of level 1 holds 256 colour triples from byte 41 on. They replace the
        // defaults that DGNOpen copied in earlier, and a later table replaces an earlier one.
        if (h.level == 1) {
          Seek(f, h.offset + 41);
          for (auto& c : f->colours)
            for (uint8_t& v : c) v = static_cast<uint8_t>(Byte(f));
        } else {
          DebugOver(2, "Skipping Group Data Level %d\n", h.level);
        }
        break;
      case 10:
        break;
      case 66:
        // Application elements of level 6 carry the names of the levels.
        if (h.level == 6)
          ReadLevelNames(f, h);
        else
          DebugOver(2, "Application Element %d of Level %d at %lld\n", h.type, h.level,
                    static_cast<long long>(h.offset));
        break;
      // The components follow the raster header directly. The second one is located from the
      // length of the first, and the distance between the two later serves as the line step.
      case 87: {
        DGNRasterRef r;
        r.firstComponent = r.currentComponent = h.next;
        r.secondComponent = h.next + 2 * int64_t{WordAt(f, h.next + 2)} + 4;
        r.format = ByteAt(f, h.offset + 40) >> 3 & 0x1F;
        r.width = WordAt(f, h.offset + 44);
        r.height = WordAt(f, h.offset + 46);
        f->rasters.push_back(r);
        DebugOver(2, "Raster Element %d of Level %d at %lld\n", h.type, h.level, static_cast<long long>(h.offset));
        break;
      }
      default:
        if (h.offset != 0 && !(h.type == 8 && h.offset == 1536) && h.type != -1)
          DebugOver(1, "Skipping %s of Level %d at %lld of length %lld\n", TypeName(h.type), h.level,
                    static_cast<long long>(h.offset), static_cast<long long>(h.next - h.offset));
        break;
    }
    previous = at;
    at = h.next;
    // The last element may run up to or past the end of the file without an end marker behind it;
    // the data then ends where that element does.
    if (at >= f->fileSize) {
      f->endOfData = at;
      f->lastElement = previous;
      return;
    }
  }
  // Reached only when the file size is not above 0, since each pass of the loop either returns or
  // leaves at below the size.
  f->endOfData = at;
  f->lastElement = previous;
}

// The line reader of a raster of a format without a decoder here: it keeps
// its place among the raster's components, one component a line, and
// hands out no pixels.
int ReadRasterLine(FILE* fp, intptr_t data, int line, int pixels, void* buffer) {
  // data is the index into rasters that DescribeRaster handed over with the channel.
  DGNFileInfo* f = Find(fp);
  if (!f || data < 0 || static_cast<size_t>(data) >= f->rasters.size()) return 0;
  DGNRasterRef& r = f->rasters[static_cast<size_t>(data)];
  // The cursor only moves forward, so a line before the current one starts again from the first
  // component. Reading the lines in order costs one step for each.
  if (line < r.currentLine) {
    r.currentLine = 0;
    r.currentComponent = r.firstComponent;
  }
  while (r.currentLine < line && r.currentComponent < f->fileSize && !EndOfData(f, r.currentComponent)) {
    r.currentComponent += 2 * int64_t{WordAt(f, r.currentComponent + 2)} + 4;
    ++r.currentLine;
  }
  // Whatever the buffer held before is no pixel of this line.
  if (buffer && pixels > 0) std::memset(buffer, 0, static_cast<size_t>(pixels));
  // DescribeRaster installs this reader only for formats other than 2, so the value here is never
  // 0, unlike the early return above.
  return r.format - 2;
}

// Gives the raw engine a definition of the file in each case, even without a raster: then it is
// 512 by 512 with no channels. With rasters, each one becomes a channel and the first sets the
// size for all of them.
void DescribeRaster(DGNFileInfo* f) {
  if (f->rasters.empty()) {
    if (RawDefine(f->handle, 512, 512, 0, 1, RAW_INTERLEAVE_PIXEL, 0) != 0)
      IMPError(IMPErrno(), IMP_ERROR, "%s", IMPErrString());
    return;
  }
  const DGNRasterRef& first = f->rasters.front();
  // The engine takes no negative start; every channel is placed below.
  if (RawDefine(f->handle, first.width, first.height, static_cast<int>(f->rasters.size()), 1, RAW_INTERLEAVE_BAND, 0) !=
      0)
    IMPError(IMPErrno(), IMP_ERROR, "%s", IMPErrString());
  for (size_t k = 0; k < f->rasters.size(); ++k) {
    const DGNRasterRef& r = f->rasters[k];
    // Format 2 holds plain bytes, which the raw engine can read itself. The pixels start 46 bytes
    // into the first component, and each line lies one component further on.
    if (r.format == 2)
      RawSetChanInfo(f->handle, static_cast<int>(k) + 1, r.firstComponent + 46, 1, r.secondComponent - r.firstComponent,
                     1, 0);
    else
      FCNSetChanInfo(f->handle, static_cast<int>(k) + 1, 1, 0, ReadRasterLine, nullptr, static_cast<intptr_t>(k));
  }
}

// Enters the layer both in the list and in its level, because OwnerOf looks in the one and LevelOf
// in the other. The level must not have a layer yet, or its pointer would be lost from the level.
GDBLayer_t* NewLayer(DGNFileInfo* f, int level) {
  GDBLayer_t* layer = GDBLayerAlloc(f->handle);
  layer->nSegment = level;
  f->layers.push_back(layer);
  f->levels[level - 1].layer = layer;
  return layer;
}

void MakeLayers(DGNFileInfo* f) {
  for (int level = 1; level <= kLevels; ++level) {
    DGNLevelInfo& l = f->levels[level - 1];
    // Levels without elements get no layer, and a level that already has one is not given a
    // second.
    if (l.entries.empty() || l.layer) continue;
    GDBLayer_t* layer = NewLayer(f, level);
    // Text and Angle must be added first: SetShape takes the text from field 0 and the angle from
    // field 1 without looking at their names.
    if (l.textCount > 0) {
      GDBDefineNewField(layer, "Text", "Field containing text", GDB_FIELD_STRING, nullptr, nullptr);
      GDBDefineNewField(layer, "Angle", "Field containing angle (Rad)", GDB_FIELD_DOUBLE, nullptr, nullptr);
    }
    if (l.rings) {
      GDBDefineNewField(layer, "RingStart", "", GDB_FIELD_COUNTED_INT, nullptr, nullptr);
      layer->nRingStartField = layer->nFields - 1;
    }
    // The linkage fields get -1 as their default, since 0 is a value that a linkage can hold.
    GDBField none;
    none.i = -1;
    // GetShape finds these fields by the names built here, with j counting from 1, so both places
    // must use the same names.
    for (int j = 1; j <= l.linkages; ++j) {
      char name[32], description[64];
      std::snprintf(name, sizeof name, "Database%d", j);
      std::snprintf(description, sizeof description, "Database %d for attribute linkage", j);
      GDBDefineNewField(layer, name, description, GDB_FIELD_INTEGER, &none, nullptr);
      std::snprintf(name, sizeof name, "Table%d", j);
      std::snprintf(description, sizeof description, "Table %d number for attribute linkage", j);
      GDBDefineNewField(layer, name, description, GDB_FIELD_INTEGER, &none, nullptr);
      std::snprintf(name, sizeof name, "MSLink%d", j);
      std::snprintf(description, sizeof description, "MSLink %d value for attribute linkage", j);
      GDBDefineNewField(layer, name, description, GDB_FIELD_INTEGER, &none, nullptr);
    }
    // The extents are widened by two stored units on each side in x and y; at a scale of 0.001
    // that is 0.002 master units.
    const GDBVertex low{l.minX - 2 * f->scale, l.minY - 2 * f->scale, l.minZ};
    const GDBVertex high{l.maxX + 2 * f->scale, l.maxY + 2 * f->scale, l.maxZ};
    _GDBSetExtents(layer, &low, &high);
    _GDBSetNumShapes(layer, static_cast<int>(l.entries.size()));
  }
  double widest = 0;
  for (GDBLayer_t* layer : f->layers) {
    GDBVertex low{}, high{};
    if (GDBCalcExtents(layer, &low, &high)) widest = std::max(widest, high.x - low.x);
    if (GDBGetFieldIndex(layer, "Text") >= 0) {
      GDBSetTextField(layer, "Text");
      GDBSetAngleField(layer, "Angle");
    }
  }
  // A weight of one is a pixel when the widest layer fills the screen;
  // without a display to ask, a screen of the usual resolution.
  const int screen = IMPDisplayWidth();
  // With a widest layer of 2800 master units and no known screen the unit is 2800 / 1400 = 2, so a
  // line of weight 3 is drawn 6 units wide.
  f->lineWidthUnit = widest / (screen > 0 ? screen : 1400.0);
}

// Frees a record and everything it owns, for DGNClose and for an open that fails half way. The
// steps are trapped one by one so that an error in one does not keep the later ones from running.
// The handle is closed near the end because the earlier steps still use it.
void Release(DGNFileInfo* f) {
  // Shapes still waiting in a layer's cache go to the file before it closes.
  for (DGNLevelInfo& l : f->levels)
    if (l.layer) IMPTrapHere([&] { GDBFlushCache(l.layer); });
  IMPTrapHere([&] {
    // The raw engine knows the handle only once DescribeRaster has run, so a record released
    // earlier has nothing to close there.
    if (RawPromote(f->handle)) RawClose(f->handle);
  });
  for (DGNLevelInfo& l : f->levels) {
    if (!l.layer) continue;
    IMPTrapHere([&] { GDBUnregisterOpenLayer(f->handle, l.layer); });
    GDBLayerFree(l.layer);
    l.layer = nullptr;
  }
  const GDBStyleHooks& hooks = GDBGetStyleHooks();
  for (DGNLevelInfo& l : f->levels)
    if (l.styles && hooks.DestroyStyleList) hooks.DestroyStyleList(l.styles);
  if (f->handle) IMPTrapHere([&] { DKClose(f->handle); });
  delete f;
}

// ---- the projection ----

int GetProjectionInfo(GDBLayer_t* layer, ProjInfo_t* projection) {
  DGNFileInfo* f = OwnerOf(layer);
  if (!f || !projection) return 0;
  return IMPTrapValue(0, [&]() -> int {
    const char* geosys = "METERS";
    if (strcasecmp(f->master, "DG") == 0 && strcasecmp(f->sub, "MN") == 0) {
      GDBVertex low{}, high{};
      GDBGetExtents(layer, &low, &high);
      // Files in degrees get datum D076 only when the whole extent lies within x 67 to 90 and y 5
      // to 38: a layer from (70, 10) to (80, 30) qualifies, while one reaching to x 95 becomes
      // plain LAT/LONG.
      geosys = low.x >= 67 && low.y >= 5 && high.x <= 90 && high.y <= 38 ? "LAT/LONG D076" : "LAT/LONG";
    } else if (strcasecmp(f->master, "ft") == 0) {
      geosys = "FEET";
    } else if (strcasecmp(f->master, "m") != 0 && strcasecmp(f->master, "km") != 0 &&
               !(strcasecmp(f->master, "mu") == 0 && strcasecmp(f->sub, "su") == 0)) {
      DebugOver(1, "Unknown DGN master unit %s. Defaulting to meters.\n", f->master);
    }
    Geosys2ProjInfo(projection, geosys, 0, 0, 1, 1);
    return DecodeGeosys(geosys, nullptr);
  });
}

// ---- element geometry ----

struct Decoded {
  std::vector<GDBVertex> vertices;
  bool hasText = false;
  std::string text;
  double angle = 0;
};

// Takes 8 bytes in a 2D file and 12 in a 3D file; z stays 0 in 2D. Decode divides by the same
// widths to limit its vertex counts.
GDBVertex ReadVertex(DGNFileInfo* f) {
  GDBVertex v{};
  v.x = ToMasterX(f, Middle(f));
  v.y = ToMasterY(f, Middle(f));
  if (f->threeD) v.z = ToMasterZ(f, Middle(f));
  return v;
}

std::vector<GDBVertex> ReadVertices(DGNFileInfo* f, int count) {
  std::vector<GDBVertex> v;
  for (int i = 0; i < count; ++i) v.push_back(ReadVertex(f));
  return v;
}

struct Quaternion {
  double w, x, y, z;
};

// The order of the factors matters: Stroke forms q * p * inverse, and swapping them would turn the
// other way.
Quaternion Product(const Quaternion& a, const Quaternion& b) {
  return {a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z, a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
          a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x, a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w};
}

// A quaternion of length 0 comes back unchanged, which avoids dividing by 0.
Quaternion Normalised(Quaternion q) {
  const double n = std::sqrt(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z);
  if (n > 0) q = {q.w / n, q.x / n, q.y / n, q.z / n};
  return q;
}

// A rotation about z (its angle in *angle, general false), or a general one.
Quaternion ReadQuaternion(DGNFileInfo* f, double* angle, bool* general) {
  // The parts are stored as fractions of 2147483647, so that value stands for 1.
  Quaternion q{};
  q.w = Middle(f) / 2147483647.0;
  q.x = Middle(f) / 2147483647.0;
  q.y = Middle(f) / 2147483647.0;
  q.z = Middle(f) / 2147483647.0;
  *general = !(q.x == 0 && q.y == 0);
  *angle = 0;
  // The clamp is needed because a stored -2147483648 gives slightly less than -1, for which acos
  // has no result. A positive z part means a negative angle: w and z both near 0.7071 give -pi /
  // 2.
  if (!*general) {
    *angle = 2 * std::acos(std::clamp(q.w, -1.0, 1.0));
    if (q.z > 0) *angle = -*angle;
  }
  return q;
}

// Turns an ellipse or arc into points. The fields are read strictly in file order: start and sweep
// for arcs only, the axes, the rotation, then the centre. An ellipse is treated as an arc with a
// full sweep.
std::vector<GDBVertex> Stroke(DGNFileInfo* f, int type) {
  double start = 0, sweep = 2 * M_PI;
  if (type == 16) {
    start = Middle(f) * kAngleUnit;
    // The sweep is a sign bit and a 31-bit magnitude, not two's complement: 0x80000000 plus
    // 32400000 is -90 degrees. A sweep of 0 stands for the full turn, which also keeps the
    // divisions below away from 0.
    const uint32_t s = static_cast<uint32_t>(Middle(f));
    const double magnitude = (s & 0x7FFFFFFFu) * kAngleUnit;
    sweep = s & 0x80000000u ? -magnitude : magnitude;
    if (sweep == 0) sweep = 2 * M_PI;
  }
  const double primary = VaxDouble(f) * f->scale, secondary = VaxDouble(f) * f->scale;
  double rotation = 0;
  bool general = false;
  Quaternion q{1, 0, 0, 0};
  if (f->threeD)
    q = ReadQuaternion(f, &rotation, &general);
  else
    rotation = Middle(f) * kAngleUnit;
  GDBVertex centre{};
  centre.x = ToMasterX(f, VaxDouble(f));
  centre.y = ToMasterY(f, VaxDouble(f));
  if (f->threeD) centre.z = ToMasterZ(f, VaxDouble(f));
  // Steps are about one degree, or half the sweep when that is less, so there are at least two
  // segments. A sweep of 90 degrees gives 90 segments and 91 points; one of 0.5 degrees gives 2
  // segments and 3 points.
  const double u = std::min(std::fabs(sweep) / 2, kDegree);
  const int segments = static_cast<int>(std::floor(std::fabs(sweep) / u + 0.5));
  const double step = sweep / segments;
  std::vector<GDBVertex> v;
  double angle = start;
  // For a quaternion of length 1 the conjugate is the inverse. The products are normalised
  // afterwards, so small rounding in the stored parts does no harm.
  const Quaternion inverse{q.w, -q.x, -q.y, -q.z};
  for (int i = 0; i <= segments; ++i, angle += step) {
    GDBVertex p{std::cos(angle) * primary, std::sin(angle) * secondary, 0};
    if (general) {
      // The point is turned as a unit vector and then given its length back, so normalising cannot
      // change the size. A point at the centre has no direction and is left alone.
      const double length = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
      if (length > 0) {
        const Quaternion r = Normalised(
            Product(Normalised(Product(q, Quaternion{0, p.x / length, p.y / length, p.z / length})), inverse));
        p = {r.x * length, r.y * length, r.z * length};
      }
    } else if (rotation != 0) {
      // The new x is held back because the line for y still needs the old one.
      const double x = p.x * std::cos(rotation) - p.y * std::sin(rotation);
      p.y = p.x * std::sin(rotation) + p.y * std::cos(rotation);
      p.x = x;
    }
    p.x += centre.x;
    p.y += centre.y;
    if (f->threeD) p.z += centre.z;
    v.push_back(p);
  }
  return v;
}

// Akima-tangent Hermite interpolation through the inner points; the two
// points at each end shape the ends only.
std::vector<GDBVertex> Curve(const std::vector<GDBVertex>& p) {
  const int n = static_cast<int>(p.size());
  // Fewer than six points leave no run to interpolate: the points stand.
  if (n < 6) return p;
  // The result always has 2n + 6 points. With n = 6 that is 18: the one inner span gives its first
  // point and 14 more at steps of a fifteenth, and the last three are copies of the fourth input
  // point.
  const int m = 2 * n + 6;
  std::vector<double> length(n - 1), cx(n - 1), cy(n - 1);
  for (int i = 0; i + 1 < n; ++i) {
    const double dx = p[i + 1].x - p[i].x, dy = p[i + 1].y - p[i].y;
    length[i] = std::sqrt(dx * dx + dy * dy);
    if (length[i] == 0) {
      // Two points in the same place have no direction; a tiny length in place of 0 keeps the
      // divisions in the interpolation defined.
      length[i] = 0.0001;
      cx[i] = cy[i] = 0;
    } else {
      cx[i] = dx / length[i];
      cy[i] = dy / length[i];
    }
  }
  double total = 0;
  // Only the spans from the third point to the third from the end count, the ones that are drawn.
  for (int i = 2; i <= n - 4; ++i) total += length[i];
  // Averages the directions before and after point j, each weighted by the turn on the other side,
  // so a straight neighbour has more pull. It reads c[j - 2] to c[j + 1], which is why two points
  // at each end are needed beyond the drawn run. With no turn on either side it takes the plain
  // mean.
  const auto tangent = [](const std::vector<double>& c, int j) {
    const double w1 = std::fabs(c[j + 1] - c[j]), w2 = std::fabs(c[j - 1] - c[j - 2]);
    return w1 + w2 == 0 ? (c[j - 1] + c[j]) / 2 : (w1 * c[j - 1] + w2 * c[j]) / (w1 + w2);
  };
  std::vector<double> tx(n), ty(n);
  for (int j = 2; j <= n - 3; ++j) {
    tx[j] = tangent(cx, j);
    ty[j] = tangent(cy, j);
  }
  const double s = total / (m - n + 3);
  std::vector<GDBVertex> out;
  // d is the distance from the start of the current span to the next sample. What is left over at
  // the end of a span carries into the next, so the spacing stays even across the given points.
  double d = s;
  for (int j = 2; j <= n - 4; ++j) {
    out.push_back(p[j]);
    const double l = length[j];
    // A cubic that equals a at distance 0 and b at distance l, with slopes t0 and t1 there. Each
    // coordinate is interpolated on its own over the length of the span.
    const auto hermite = [&](double a, double b, double t0, double t1, double at) {
      const double delta = b - a;
      return a + t0 * at + ((3 * delta / l - 2 * t0 - t1) / l) * at * at +
             ((t0 + t1 - 2 * delta / l) / (l * l)) * at * at * at;
    };
    // The second condition holds back room among the m points for the given points still to come,
    // should rounding let one sample too many fit.
    while (d < l && static_cast<int>(out.size()) < m - (n - 1 - j)) {
      out.push_back(
          {hermite(p[j].x, p[j + 1].x, tx[j], tx[j + 1], d), hermite(p[j].y, p[j + 1].y, ty[j], ty[j + 1], d), 0});
      d += s;
    }
    d -= l;
  }
  while (static_cast<int>(out.size()) < m) out.push_back(p[n - 3]);
  return out;
}

// Reads the geometry of one element without its components. Types that are not handled, deleted
// ones among them, give no vertices and no text, which callers must accept.
Decoded Decode(DGNFileInfo* f, const Header& h) {
  Decoded d;
  Seek(f, h.offset + 36);
  switch (h.type) {
    case 3:
      d.vertices = ReadVertices(f, 2);
      break;
    case 4:
    case 6:
    case 11: {
      // The count is taken as signed, so a stored value from 32768 up is negative and clamps to 0.
      const int count = static_cast<int16_t>(Word(f));
      // No more vertices than the element holds.
      const int64_t room = (h.next - h.offset - 38) / (f->threeD ? 12 : 8);
      d.vertices = ReadVertices(f, static_cast<int>(std::clamp<int64_t>(count, 0, std::max<int64_t>(room, 0))));
      if (h.type == 11) d.vertices = Curve(d.vertices);
      break;
    }
    case 15:
    case 16:
      d.vertices = Stroke(f, h.type);
      break;
    case 21: {
      const int count = Word(f);
      // A 2D element of 54 bytes has room for (54 - 38) / 8 = 2 vertices, whatever its count says.
      const int64_t room = (h.next - h.offset - 38) / (f->threeD ? 12 : 8);
      const std::vector<GDBVertex> poles =
          ReadVertices(f, static_cast<int>(std::clamp<int64_t>(count, 0, std::max<int64_t>(room, 0))));
      const GDBStyleHooks& hooks = GDBGetStyleHooks();
      GDBVertex* sampled = nullptr;
      int n = 0;
      // The curve needs a sampler hook and at least two poles; otherwise the element has no
      // vertices. The array the hook hands back is released here with std::free, so it must come
      // from the malloc family.
      if (poles.size() > 1 && hooks.SplineCurve &&
          hooks.SplineCurve(poles.data(), static_cast<int>(poles.size()), &sampled, &n) && sampled) {
        // The sampler sets x and y only.
        for (int i = 0; i < n; ++i) d.vertices.push_back({sampled[i].x, sampled[i].y, 0});
      }
      std::free(sampled);
      break;
    }
    // The text starts at byte 60 in a 2D file and at byte 76 in a 3D file, behind a length byte
    // and one more byte. AppendText writes the same layout, so the two must change together.
    case 17: {
      Byte(f);
      Byte(f);
      Middle(f);
      Middle(f);
      if (f->threeD) {
        bool general = false;
        ReadQuaternion(f, &d.angle, &general);
        // A text turned out of the plane cannot be given as one angle and is reported with 0.
        if (general) d.angle = 0;
      } else {
        d.angle = Middle(f) * kAngleUnit;
      }
      d.vertices.push_back(ReadVertex(f));
      const int count = Byte(f);
      Byte(f);
      for (int i = 0; i < count; ++i) d.text += static_cast<char>(Byte(f));
      d.hasText = true;
      break;
    }
    case 37: {
      d.hasText = true;
      Seek(f, h.offset + 56);
      // The coordinates of this type have the low word first, unlike those of other elements. The
      // length is at byte 150 and the characters start at byte 154.
      const int32_t x = static_cast<int32_t>(Little32(f)), y = static_cast<int32_t>(Little32(f));
      d.vertices.push_back({(x - f->originX) * f->scale, (y - f->originY) * f->scale, 0});
      const int count = ByteAt(f, h.offset + 150);
      Skip(f, 3);
      for (int i = 0; i < count; ++i) d.text += static_cast<char>(Byte(f));
      break;
    }
    default:
      break;
  }
  // A line whose ends agree in x and y stands for a point and becomes a single vertex. AppendLine
  // writes points in that form, so a point survives being written and read.
  if (d.vertices.size() == 2 && d.vertices[0].x == d.vertices[1].x && d.vertices[0].y == d.vertices[1].y)
    d.vertices.pop_back();
  return d;
}

// Replaces the vertices of a shape. The old array is freed and the count set to 0 first, so an
// empty list leaves the shape with a null array.
void SetVertices(GDBShape* s, const std::vector<GDBVertex>& v) {
  std::free(s->pasVertices);
  s->pasVertices = nullptr;
  s->nVertices = 0;
  if (v.empty()) return;
  s->pasVertices = static_cast<GDBVertex*>(std::calloc(v.size(), sizeof(GDBVertex)));
  std::memcpy(s->pasVertices, v.data(), v.size() * sizeof(GDBVertex));
  s->nVertices = static_cast<int32_t>(v.size());
}

void SetRecordText(GDBLayer_t* layer, GDBShape* s, const Decoded& d) {
  if (!d.hasText) return;
  const int text = GDBGetFieldIndex(layer, "Text"), angle = GDBGetFieldIndex(layer, "Angle");
  // The type is checked as well as the name, because the record is a union and a string pointer
  // put in a field of another type would be misread.
  if (text >= 0 && GDBGetFieldType(layer, text) == GDB_FIELD_STRING) {
    std::free(s->pasRecord[text].s);
    s->pasRecord[text].s = _HString(d.text.c_str());
  }
  if (angle >= 0 && GDBGetFieldType(layer, angle) == GDB_FIELD_DOUBLE) s->pasRecord[angle].d = d.angle;
}

// Callers index entries with the id straight after this call, so they depend on IMPError not
// returning to them but leaving through the surrounding trap.
void IllegalId(int id) {
  IMPError(11, IMP_ERROR, NLSLookup("@IllegalShapID_NUM_InDGNGetShape:Illegal shapeid `%d' in DGNGetShape()\n"), id);
}

GDBShape* GetShape(GDBLayer_t* layer, int id) {
  DGNFileInfo* f = OwnerOf(layer);
  if (!f) return nullptr;
  return IMPTrapValue<GDBShape*>(nullptr, [&]() -> GDBShape* {
    DGNLevelInfo* l = LevelOf(f, layer);
    if (!l || id < 0 || static_cast<size_t>(id) >= l->entries.size() || l->entries[static_cast<size_t>(id)] < 0)
      IllegalId(id);
    const Header h = ReadHeader(f, l->entries[static_cast<size_t>(id)]);
    // Simple elements, and complex ones without components, have n = 0 and are decoded from their
    // own data.
    const int n = IsComplexHeader(h.type) ? ComponentCount(f, h) : 0;
    GDBShape* s = GDBShapeAlloc(layer);
    const std::vector<Linkage> links = ReadLinkages(f, h, nullptr);
    // An element may have more linkages than the layer has fields for, so the smaller number
    // counts. Fields that cannot be found by name are passed over.
    for (int j = 1; j <= std::min<int>(static_cast<int>(links.size()), l->linkages); ++j) {
      const Linkage& k = links[static_cast<size_t>(j - 1)];
      const std::string number = std::to_string(j);
      const int fields[3] = {GDBGetFieldIndex(layer, ("Database" + number).c_str()),
                             GDBGetFieldIndex(layer, ("Table" + number).c_str()),
                             GDBGetFieldIndex(layer, ("MSLink" + number).c_str())};
      const int values[3] = {k.database, k.table, k.msLink};
      for (int i = 0; i < 3; ++i)
        if (fields[i] >= 0) s->pasRecord[fields[i]].i = values[i];
    }
    if (n <= 0) {
      const Decoded d = Decode(f, h);
      SetVertices(s, d.vertices);
      SetRecordText(layer, s, d);
      return s;
    }
    std::vector<GDBVertex> joined;
    int64_t at = h.next;
    for (int c = 0; c < n && at < f->fileSize && !EndOfData(f, at); ++c) {
      const Header component = ReadHeader(f, at);
      const Decoded d = Decode(f, component);
      // Chains and complex shapes become one run of vertices, joined in file order and set after
      // the loop.
      if (h.type == 12 || h.type == 14) {
        joined.insert(joined.end(), d.vertices.begin(), d.vertices.end());
      } else if (h.type != 34) {
        // For cells, surfaces and solids the first component supplies the first ring and any text;
        // later components with vertices each add a ring, and text in them is not taken.
        if (c == 0) {
          SetVertices(s, d.vertices);
          SetRecordText(layer, s, d);
        } else if (!d.vertices.empty()) {
          GDBAddRingToShape(layer, s, d.vertices.data(), static_cast<int>(d.vertices.size()));
        }
      }
      at = component.next;
    }
    if (h.type == 12 || h.type == 14) SetVertices(s, joined);
    return s;
  });
}

// ---- the style table ----

// The element type and colour index the last style was made for: a change
// of either starts a new drawing priority.
int gLastType = -1, gLastColour = -1;

int Packed(const uint8_t rgb[3]) { return rgb[0] << 16 | rgb[1] << 8 | rgb[2]; }

void AddElementStyle(DGNFileInfo* f, DGNLevelInfo* l, int id, const Header& h, int type, int fill) {
  const GDBStyleHooks& hooks = GDBGetStyleHooks();
  // The symbology word holds the colour in its high byte, the weight in bits 3 to 7 and the line
  // style in bits 0 to 2. 0x0312 is colour 3, weight 2 and style 2.
  const int colour = h.symbology >> 8 & 0xFF, weight = h.symbology >> 3 & 0x1F;
  int lineStyle = h.symbology & 0x07;
  if (type != gLastType || colour != gLastColour) {
    ++f->styleCounter;
    gLastType = type;
    gLastColour = colour;
  }
  const int priority = f->styleCounter, rgb = Packed(f->colours[colour]);
  const bool degrees = strcasecmp(f->master, "DG") == 0;
  char name[96];
  std::vector<GDBStylePart> parts;
  // Collects one drawing part with the element's colour and priority; an element may need several,
  // which are handed to the hook together at the end.
  const auto part = [&](GDBStylePart::Kind kind, double width, double dash = 0, double space = 0, double offset = 0) {
    GDBStylePart p{};
    p.kind = kind;
    p.priority = priority;
    p.color = rgb;
    p.width = width;
    p.dash = dash;
    p.space = space;
    p.offset = offset;
    p.opacity = 100;
    p.font = "Arial";
    parts.push_back(p);
  };
  if (type == 17 || type == 37) {
    int font = 1;
    double size = 1.0;
    if (type == 17) {
      font = ByteAt(f, h.offset + 36);
      size = MiddleAt(f, h.offset + 42) * f->scale * l->textSizeFactor * 0.006;
      // In files in degrees the size shrinks with the cosine of the latitude, read from the y of
      // the text origin: at 60 degrees it is halved.
      if (degrees) size *= std::cos(ToMasterY(f, MiddleAt(f, h.offset + (f->threeD ? 66 : 54))) * kDegree);
    }
    std::snprintf(name, sizeof name, "Text, Clr:%-3d Font:%-3d", colour, font);
    part(GDBStylePart::kVectorText, size);
  } else {
    // Files in degrees do not use the screen-based width: there a weight of 2 gives 30.
    const double w = degrees ? weight * 15.0 : weight * f->lineWidthUnit;
    if (type == 3) {
      const int width = f->threeD ? 12 : 8;
      const int32_t x1 = MiddleAt(f, h.offset + 36), y1 = Middle(f);
      const int32_t x2 = MiddleAt(f, h.offset + 36 + width), y2 = Middle(f);
      // A line of length 0 is drawn as a point. Style -1 cannot come from the three stored bits,
      // so it is free for this use.
      if (x1 == x2 && y1 == y2) lineStyle = -1;
    }
    if (fill < 0) {
      std::snprintf(name, sizeof name, "Line, Clr:%-3d, Width: %-2d", colour, weight);
    } else {
      std::snprintf(name, sizeof name, "Shape, Clr:%-3d, Fill:%-3d, Width:%-2d", colour, fill, weight);
      // The fill goes in ahead of the outline. The helper gave it the line colour, so its own
      // colour is set right after.
      part(GDBStylePart::kPolygonFill, 0);
      parts.back().color = Packed(f->colours[fill & 0xFF]);
    }
    switch (lineStyle) {
      case -1:
        if (fill < 0) std::snprintf(name, sizeof name, "Point, Clr:%-3d", colour);
        part(GDBStylePart::kPointSymbol, w);
        break;
      case 0:
        part(GDBStylePart::kSolidLine, w);
        break;
      case 1:
        part(GDBStylePart::kDottedLine, w, 1.0 / 6);
        break;
      case 2:
        part(GDBStylePart::kDashedLine, w, 1.0 / 3, 1.0 / 3);
        break;
      case 3:
        part(GDBStylePart::kDashedLine, w, 2.0 / 3, 1.0 / 3);
        break;
      case 4:
        part(GDBStylePart::kDashedLine, w, 2.0, 2.0 / 3, 1.0 / 3);
        part(GDBStylePart::kDottedLine, w, 1.0);
        break;
      case 5:
        part(GDBStylePart::kDashedLine, w, 1.0 / 6, 1.0 / 3);
        break;
      // The dash and its gap add up to 1/3 + 5/6 = 7/6, the same value the two dotted parts are
      // given, which keeps the three in step along the line.
      case 6:
        part(GDBStylePart::kDashedLine, w, 1.0 / 3, 5.0 / 6, 1.0 / 3);
        part(GDBStylePart::kDottedLine, w, 7.0 / 6);
        part(GDBStylePart::kDottedLine, w, 7.0 / 6, 0, 5.0 / 6);
        break;
      // Both parts repeat after the same distance, 2/3 + 1 = 5/3 and 1/6 + 3/2 = 5/3, so the short
      // dash stays in the gap of the long one.
      case 7:
        part(GDBStylePart::kDashedLine, w, 2.0 / 3, 1.0);
        part(GDBStylePart::kDashedLine, w, 1.0 / 6, 1.5, 7.0 / 6);
        break;
    }
  }
  hooks.AddElementStyle(l->styles, id, name, TypeName(type), parts.data(), static_cast<int>(parts.size()));
}

// Builds the style list of a layer on the first request and hands out the same list afterwards.
// Without the two hooks there is none. An error part way is trapped, and the styles made up to
// then are returned.
ARTStyleList_t* GetRst(GDBLayer_t* layer) {
  DGNFileInfo* f = OwnerOf(layer);
  DGNLevelInfo* l = f ? LevelOf(f, layer) : nullptr;
  if (!l) return nullptr;
  if (l->styles) return l->styles;
  const GDBStyleHooks& hooks = GDBGetStyleHooks();
  if (!hooks.NewElementStyleList || !hooks.AddElementStyle) return nullptr;
  IMPTrapHere([&] {
    // The factor must be set before the loop, where AddElementStyle multiplies text sizes by it.
    if (strcasecmp(f->master, "DG") == 0) l->textSizeFactor = 111111;
    if (strcasecmp(f->master, "km") == 0) l->textSizeFactor = 1000;
    // The list is named after the file and segment: /d/plan.dgn with segment 5 gives plan-5.
    // Without a separator the search gives npos, and adding 1 makes that 0, so the whole path is
    // taken.
    std::string base = f->path.substr(f->path.find_last_of("/\\") + 1);
    if (base.find('.') != std::string::npos) base.erase(base.rfind('.'));
    const std::string name = base + "-" + std::to_string(layer->nSegment);
    l->styles = hooks.NewElementStyleList(name.c_str(), strcasecmp(f->master, "ft") == 0 ? 3 : 2,
                                          "DGN Direct RST Group 0", &f->colours[0][0]);
    for (size_t id = 0; id < l->entries.size(); ++id) {
      if (l->entries[id] < 0) continue;
      const Header h = ReadHeader(f, l->entries[id]);
      int fill = -1;
      ReadLinkages(f, h, &fill);
      const int type = (h.properties & 0x0F) == 5 ? -2 : h.type;
      AddElementStyle(f, l, static_cast<int>(id), h, type, fill);
    }
  });
  return l->styles;
}

// ---- layers and segments ----

GDBLayer_t* GetLayer(FILE* fp, int n) {
  DGNFileInfo* f = Find(fp);
  if (!f || n < 1 || n > kLevels) return nullptr;
  for (int pass = 0; pass < 2; ++pass) {
    for (GDBLayer_t* l : f->layers)
      if (l->nSegment == n) return l;
    int number = 1;
    for (DGNLevelInfo& l : f->levels)
      if (l.layer) l.layer->nSegment = number++;
  }
  return nullptr;
}

// The one field accepted is a counted integer called RingStart. nFields is the index the next
// appended field gets, so the ring start field is noted before it exists.
int AddField(GDBLayer_t* layer, const char* name, int type, const GDBField*) {
  if (!OwnerOf(layer) || !name || strcasecmp(name, "RingStart") != 0 || type != GDB_FIELD_COUNTED_INT) return 0;
  layer->nRingStartField = layer->nFields;
  return 1;
}

// Pass a negative number to start and the last id to go on. Slots of deleted shapes and of shapes
// not yet written are skipped, so ids may have gaps.
int GetNextShapeId(GDBLayer_t* layer, int previous) {
  DGNFileInfo* f = OwnerOf(layer);
  DGNLevelInfo* l = f ? LevelOf(f, layer) : nullptr;
  if (!l) return -1;
  for (size_t id = previous < 0 ? 0 : static_cast<size_t>(previous) + 1; id < l->entries.size(); ++id)
    if (l->entries[id] >= 0) return static_cast<int>(id);
  return -1;
}

// ---- writing ----

void PutMiddle(uint8_t* b, int32_t value) {
  const uint32_t u = static_cast<uint32_t>(value);
  b[0] = static_cast<uint8_t>(u >> 16);
  b[1] = static_cast<uint8_t>(u >> 24);
  b[2] = static_cast<uint8_t>(u);
  b[3] = static_cast<uint8_t>(u >> 8);
}

void PutWord(uint8_t* b, int value) {
  b[0] = static_cast<uint8_t>(value);
  b[1] = static_cast<uint8_t>(value >> 8);
}

void PutVax(uint8_t* b, double value) {
  std::memcpy(b, &value, 8);
  IEEE2VaxDouble(b);
}

// All changes to an open file must go through here. Blocks count from 1, so a firstBlock of 0
// matches none and the next Seek reads afresh. A short write raises an error.
void Write(DGNFileInfo* f, int64_t offset, const void* bytes, int64_t count) {
  f->firstBlock = 0;  // the window no longer holds what the file holds
  if (DKWrite(f->handle, bytes, offset, count) != count) IMPError(IMPErrno(), IMP_ERROR, "%s", IMPErrString());
}

// The seed of a new file: its header, digitiser setup, level symbology, a
// second header, group data with the colour tables, an application element
// and the end of data.
std::vector<uint8_t> Seed() {
  std::vector<uint8_t> s(7168, 0);
  // Size is the whole element in bytes: 1536 is stored as 766 words, the length that Probe asks of
  // the first element.
  const auto element = [&](int64_t at, int level, int type, int size) {
    s[at] = static_cast<uint8_t>(level);
    s[at + 1] = static_cast<uint8_t>(type);
    PutWord(&s[at + 2], (size - 4) / 2);
  };
  // The elements must join without gaps, as the walk goes by their lengths: 1536 + 356 = 1892, and
  // so on to 5556 + 1200 = 6756, where the end marker is put. The first three also satisfy Probe.
  element(0, 8, 9, 1536);
  element(1536, 0, 8, 356);
  element(1892, 0, 10, 156);
  element(2048, 1, 9, 1536);
  element(3584, 2, 5, 228);
  element(3812, 1, 5, 872);
  element(4684, 1, 5, 872);
  element(5556, 9, 66, 1200);
  // Byte 41 of a level 1 group element is where Scan looks for the colours.
  for (int64_t table : {3812, 4684}) std::memcpy(&s[table + 41], kDefaultColours, 768);
  PutMiddle(&s[1112], 1000);
  PutMiddle(&s[1116], 1000);
  std::memcpy(&s[1120], "KMM ", 4);
  PutWord(&s[6756], 0xFFFF);
  return s;
}

// Sets the units in the file and in the record. Only the first call with a flag other than 0 is
// final, because stored coordinates change their meaning with the scale and origin. The record is
// updated after the writes, so a failed write leaves it as it was.
void WriteUnits(DGNFileInfo* f, int subPerMaster, int uorPerSub, double originX, double originY, int flag) {
  if (f->unitsWritten) return;
  uint8_t b[8];
  PutMiddle(b, subPerMaster);
  PutMiddle(b + 4, uorPerSub);
  Write(f, 1112, b, 8);
  uint8_t origin[24];
  PutVax(origin, originX);
  PutVax(origin + 8, originY);
  PutVax(origin + 16, 0);
  Write(f, 1240, origin, 24);
  f->originX = originX;
  f->originY = originY;
  f->scale = UnitsScale(subPerMaster, uorPerSub);
  f->unitsWritten = flag;
}

// Master 3 at scale 0.5 and origin 10 is stored as 3 / 0.5 + 10 = 16; fractions are cut off
// towards 0. The range test is written as a negation so that a value that is not a number fails it
// too.
int32_t ToUor(double master, double scale, double origin) {
  const double v = std::trunc(master / scale + origin);
  // A coordinate outside the file's integer grid cannot be stored.
  if (!(v >= -2147483648.0 && v <= 2147483647.0))
    IMPError(11, IMP_ERROR,
             NLSLookup("@DGNCoordinateOutOfRange_NUM_:Coordinate %g lies outside the design file's range.\n"), master);
  return static_cast<int32_t>(v);
}

struct Uor {
  int32_t x, y, z;
};

Uor ToUor(const DGNFileInfo* f, const GDBVertex& v) {
  return {ToUor(v.x, f->scale, f->originX), ToUor(v.y, f->scale, f->originY),
          f->threeD ? ToUor(v.z, f->scale, f->originZ) : 0};
}

// Writes 24 bytes, the low corner and then the high one, with the sign bits flipped: a low of -1
// is stored as 0x7FFFFFFF.
void PutRange(uint8_t* b, const int32_t low[3], const int32_t high[3]) {
  for (int i = 0; i < 3; ++i) {
    PutMiddle(b + 4 * i, static_cast<int32_t>(static_cast<uint32_t>(low[i]) ^ 0x80000000u));
    PutMiddle(b + 12 + 4 * i, static_cast<int32_t>(static_cast<uint32_t>(high[i]) ^ 0x80000000u));
  }
}

// Appends an element in front of a new end marker; its offset.
int64_t Append(DGNFileInfo* f, std::vector<uint8_t>& e) {
  // The element overwrites the old end marker and a new one is written behind it. fileSize must
  // grow along, because the walks over components stop at it.
  const int64_t at = f->endOfData;
  Write(f, at, e.data(), static_cast<int64_t>(e.size()));
  f->endOfData = at + static_cast<int64_t>(e.size());
  const uint8_t end[4] = {0xFF, 0xFF, 0xFF, 0xFF};
  Write(f, f->endOfData, end, 4);
  f->lastElement = at;
  f->fileSize = std::max(f->fileSize, f->endOfData + 4);
  return at;
}

// The size must be even, since the length is stored in words. The properties stay 0, so a new
// element has no linkages and is of class 0.
std::vector<uint8_t> NewElement(int level, int type, size_t size) {
  std::vector<uint8_t> e(size, 0);
  e[0] = static_cast<uint8_t>(level);
  e[1] = static_cast<uint8_t>(type);
  PutWord(&e[2], static_cast<int>((size - 4) / 2));
  return e;
}

// Two equal ends are allowed and are how a point is stored. The range is taken from the converted
// integers, so it encloses exactly what is written.
int64_t AppendLine(DGNFileInfo* f, int level, const GDBVertex& a, const GDBVertex& b) {
  const Uor p = ToUor(f, a), q = ToUor(f, b);
  const int width = f->threeD ? 12 : 8;
  std::vector<uint8_t> e = NewElement(level, 3, 36 + 2 * width + 2);
  const int32_t low[3] = {std::min(p.x, q.x), std::min(p.y, q.y), std::min(p.z, q.z)};
  const int32_t high[3] = {std::max(p.x, q.x), std::max(p.y, q.y), std::max(p.z, q.z)};
  PutRange(&e[4], low, high);
  const Uor ends[2] = {p, q};
  for (int k = 0; k < 2; ++k) {
    const Uor& u = ends[k];
    const size_t at = 36 + static_cast<size_t>(k * width);
    PutMiddle(&e[at], u.x);
    PutMiddle(&e[at + 4], u.y);
    if (f->threeD) PutMiddle(&e[at + 8], u.z);
  }
  return Append(f, e);
}

// Needs at least one vertex, or the range would keep its inverted starting values. The count goes
// to byte 36 and the vertices from byte 38, as Decode reads them.
int64_t AppendLineString(DGNFileInfo* f, int level, const GDBVertex* v, int n) {
  const int width = f->threeD ? 12 : 8;
  std::vector<uint8_t> e = NewElement(level, 4, 38 + static_cast<size_t>(width) * n);
  int32_t low[3] = {INT32_MAX, INT32_MAX, INT32_MAX}, high[3] = {INT32_MIN, INT32_MIN, INT32_MIN};
  PutWord(&e[36], n);
  for (int i = 0; i < n; ++i) {
    const Uor u = ToUor(f, v[i]);
    const int32_t c[3] = {u.x, u.y, u.z};
    for (int k = 0; k < 3; ++k) {
      low[k] = std::min(low[k], c[k]);
      high[k] = std::max(high[k], c[k]);
    }
    const size_t at = 38 + static_cast<size_t>(width) * i;
    PutMiddle(&e[at], u.x);
    PutMiddle(&e[at + 4], u.y);
    if (f->threeD) PutMiddle(&e[at + 8], u.z);
  }
  PutRange(&e[4], low, high);
  // In a 2D file the stored z range is opened fully: raw 0 decodes to -2147483648 and raw -1 to
  // 2147483647.
  if (!f->threeD) {
    PutMiddle(&e[12], 0);
    PutMiddle(&e[24], -1);
  }
  return Append(f, e);
}

int64_t AppendText(DGNFileInfo* f, int level, const GDBVertex& origin, const std::string& text, double radians) {
  // The length has only one byte in the element, so longer texts are cut at 255.
  const size_t n = std::min<size_t>(text.size(), 255);
  const size_t head = f->threeD ? 76 : 60;
  // One zero byte follows the text and the size is then made even: a text of 4 characters in 2D
  // gives 60 + 4 + 1 = 65 and so 66 bytes.
  size_t size = head + n + 1;
  size += size & 1;
  std::vector<uint8_t> e = NewElement(level, 17, size);
  const Uor u = ToUor(f, origin);
  const int32_t at[3] = {u.x, u.y, 0};
  PutRange(&e[4], at, at);
  e[36] = 1;
  e[37] = 1;
  PutMiddle(&e[38], 1);
  PutMiddle(&e[42], 1);
  if (f->threeD) {
    // A rotation about z as the reader takes it: angle 2 arccos(w), negated
    // for a positive z part.
    const double a = std::fmod(radians, 2 * M_PI);
    PutMiddle(&e[46], static_cast<int32_t>(std::cos(a / 2) * 2147483647.0));
    PutMiddle(&e[58], static_cast<int32_t>(-std::sin(a / 2) * 2147483647.0));
    PutMiddle(&e[62], u.x);
    PutMiddle(&e[66], u.y);
    PutMiddle(&e[70], u.z);
  } else {
    // The clamp comes before the cast, since converting a double that does not fit an int32_t is
    // undefined.
    const double units = std::trunc(radians / kAngleUnit);
    PutMiddle(&e[46], static_cast<int32_t>(std::clamp(units, -2147483647.0, 2147483647.0)));
    PutMiddle(&e[50], u.x);
    PutMiddle(&e[54], u.y);
  }
  e[head - 2] = static_cast<uint8_t>(n);
  std::memcpy(&e[head], text.data(), n);
  return Append(f, e);
}

// The element stays where it is with the top bit of its type byte set. Its length still leads to
// the next element, so no other offset changes.
void DeleteElement(DGNFileInfo* f, int64_t offset) {
  uint8_t b[28];
  if (DKRead(f->handle, b, offset, 28) != 28) IMPError(IMPErrno(), IMP_ERROR, "%s", IMPErrString());
  b[1] |= 0x80;
  Write(f, offset, b, 28);
}

int DeleteShape(GDBLayer_t* layer, int id) {
  DGNFileInfo* f = OwnerOf(layer);
  if (!f) return 0;
  return IMPTrapValue(0, [&]() -> int {
    DGNLevelInfo* l = LevelOf(f, layer);
    if (!l || id < 0 || static_cast<size_t>(id) >= l->entries.size() || l->entries[static_cast<size_t>(id)] < 0)
      IllegalId(id);
    // The file is changed before the entry: if the write fails, the entry still points at the
    // element.
    DeleteElement(f, l->entries[static_cast<size_t>(id)]);
    l->entries[static_cast<size_t>(id)] = kDeleted;
    return 1;
  });
}

// Only a slot is reserved and nothing is written. Until SetShape fills it, GetNextShapeId skips
// the shape and GetShape refuses it.
int CreateShape(GDBLayer_t* layer, int) {
  DGNFileInfo* f = OwnerOf(layer);
  DGNLevelInfo* l = f ? LevelOf(f, layer) : nullptr;
  if (!l) return -1;
  l->entries.push_back(kReserved);
  // The id under which the shape is then set and read.
  return static_cast<int>(l->entries.size()) - 1;
}

int SetShape(GDBLayer_t* layer, int id, const GDBShape* shape) {
  DGNFileInfo* f = OwnerOf(layer);
  if (!f || !shape) return 0;
  return IMPTrapValue(0, [&]() -> int {
    DGNLevelInfo* l = LevelOf(f, layer);
    // An id equal to the number of entries is allowed and adds a new shape at the end.
    if (!l || id < 0 || static_cast<size_t>(id) > l->entries.size()) IllegalId(id);
    if (static_cast<size_t>(id) == l->entries.size()) l->entries.push_back(kReserved);
    const int rings = GDBGetRingCount(layer, shape, nullptr);
    // A shape without rings counts as done. Nothing is written, and a slot reserved for it stays
    // reserved.
    if (rings <= 0) return 1;
    // The level comes from the place in levels, because nSegment may have been renumbered. A
    // segment number outside 1 to 63 writes to level 1.
    const int level = layer->nSegment >= 1 && layer->nSegment <= kLevels ? static_cast<int>(l - f->levels) + 1 : 1;
    size_t entry = static_cast<size_t>(id);
    // Each element written takes the next entry: the id's first, then new
    // ones; an element recorded there before is deleted.
    bool first = true;
    // The reference is good only until the next call, which may grow entries and move them. The
    // slot is marked reserved as soon as the old element is deleted, so a failed append does not
    // leave it pointing at a deleted one.
    const auto take = [&]() -> int32_t& {
      if (!first) {
        l->entries.push_back(kReserved);
        entry = l->entries.size() - 1;
      }
      first = false;
      int32_t& e = l->entries[entry];
      if (e >= 0) {
        DeleteElement(f, e);
        e = kReserved;
      }
      return e;
    };
    // A shape with a non-empty string in field 0 is written as a text at its first vertex, and the
    // rest of its geometry is not stored. The angle in field 1 may be a double, float or integer;
    // other types count as 0.
    if (layer->nFields > 0 && GDBGetFieldType(layer, 0) == GDB_FIELD_STRING && shape->pasRecord &&
        shape->pasRecord[0].s && *shape->pasRecord[0].s && shape->nVertices > 0) {
      double radians = 0;
      if (layer->nFields > 1) {
        const int type = GDBGetFieldType(layer, 1);
        radians = type == GDB_FIELD_DOUBLE    ? shape->pasRecord[1].d
                  : type == GDB_FIELD_FLOAT   ? shape->pasRecord[1].f
                  : type == GDB_FIELD_INTEGER ? shape->pasRecord[1].i
                                              : 0;
      }
      int32_t& e = take();
      e = static_cast<int32_t>(AppendText(f, level, shape->pasVertices[0], shape->pasRecord[0].s, radians));
      return 1;
    }
    for (int r = 0; r < rings; ++r) {
      int firstVertex = 0, last = -1;
      if (!GDBGetRingInfo(layer, shape, r, &firstVertex, &last, nullptr)) continue;
      const int n = last - firstVertex + 1;
      const GDBVertex* v = shape->pasVertices + firstVertex;
      // Two vertices, or the single vertex of a point shape, become a line element; with n = 1
      // both ends are the same vertex. A ring of one vertex in a larger shape is not written.
      if (n == 2 || (n == 1 && shape->nVertices == 1)) {
        int32_t& e = take();
        e = static_cast<int32_t>(AppendLine(f, level, v[0], v[n - 1]));
      } else if (n >= 3) {
        // A line string holds at most 101 vertices here: a ring of 250 becomes elements of 101,
        // 101 and 48. Each takes an entry of its own, so one shape can occupy several ids.
        for (int done = 0; done < n; done += 101) {
          int32_t& e = take();
          e = static_cast<int32_t>(AppendLineString(f, level, v + done, std::min(101, n - done)));
        }
      }
    }
    return 1;
  });
}

// Takes the lowest level without a layer; the names passed in are not used. Once all 63 levels
// have layers the result is null.
GDBLayer_t* CreateLayer(FILE* fp, const char*, const char*, const char*) {
  DGNFileInfo* f = Find(fp);
  if (!f) return nullptr;
  for (int level = 1; level <= kLevels; ++level)
    if (!f->levels[level - 1].layer) {
      GDBLayer_t* layer = NewLayer(f, level);
      _GDBSetNumShapes(layer, 0);
      layer->nFlags |= GDB_LAYER_MODIFIED;
      return layer;
    }
  return nullptr;
}

int ClearLayer(GDBLayer_t* layer) {
  if (!OwnerOf(layer)) return 0;
  // Going on from a deleted id works because DeleteShape only marks the slot and the later ids
  // stay in place.
  for (int id = GetNextShapeId(layer, -1); id >= 0; id = GetNextShapeId(layer, id))
    if (!DeleteShape(layer, id)) break;
  return 1;
}

int DeleteLayer(FILE* fp, int segment) {
  DGNFileInfo* f = Find(fp);
  if (!f) return 0;
  // Clears the layer but does not take it out of the record here, so its level is not given to a
  // new layer.
  for (GDBLayer_t* l : f->layers)
    if (l->nSegment == segment) return GDBClearLayer(l);
  return 0;
}

int SetProjectionInfo(GDBLayer_t* layer, const ProjInfo_t* projection) {
  DGNFileInfo* f = OwnerOf(layer);
  if (!f || !projection) return 0;
  return IMPTrapValue(0, [&]() -> int {
    char geosys[32] = {};
    const bool geographic = DecodeGeosys(projection->geosys, geosys) == 3;
    // Degrees get steps of 1 / (1000 * 1000) = 0.000001, other systems whole units, with the upper
    // left corner as origin. When the units are already fixed WriteUnits changes nothing, and the
    // call still returns 1.
    WriteUnits(f, geographic ? 1000 : 1, geographic ? 1000 : 1, projection->ul_x, projection->ul_y, 1);
    return 1;
  });
}

void IllegalOption(const std::string& token) {
  IMPError(11, IMP_ERROR, NLSLookup("@IllegalFileCreation_OPT_:Illegal file creation option: %s."), token.c_str());
}

// Writes the seed to disk, closes it and opens it again through DGNOpen, so a new file passes the
// same probe and scan as an existing one. The options are applied to the open file afterwards.
FILE* Create(const char* path, int, int, int channels, int, const char* options) {
  return IMPTrapValue<FILE*>(nullptr, [&]() -> FILE* {
    if (!path || DKCheck(path)) IMPErrChar(2, IMP_ERROR, "filename", path ? path : "");
    if (channels != 0)
      IMPError(20, IMP_ERROR, "%s",
               NLSLookup("@CanNotWriteChanToDGNfile:You can not write image channels to DGN file\n"));
    const std::string text = options ? options : "";
    {
      std::vector<uint8_t> seed = Seed();
      // The dimension must be in the seed before it is written, since DGNOpen reads it from the
      // file.
      if (text.find("3D") != std::string::npos) seed[1214] |= 0x40;
      FILE* out = DKOpen(path, DGN_FORMAT, "w");
      if (!out) return nullptr;
      const int64_t written = DKWrite(out, seed.data(), 0, static_cast<int64_t>(seed.size()));
      DKClose(out);
      if (written != static_cast<int64_t>(seed.size())) IMPError(IMPErrno(), IMP_ERROR, "%s", IMPErrString());
    }
    // A create that fails takes its seed away again, so that the name is
    // free for the next try.
    struct Unwind {
      std::string path;
      FILE* fp = nullptr;
      bool made = false;
      // Runs on each way out, errors included. The file is closed before it is deleted, and only
      // if it had been opened; made is set as the last step.
      ~Unwind() {
        if (made) return;
        if (fp) DGNClose(fp);
        IMPTrapHere([&] { DKDelete(path.c_str()); });
      }
    } unwind{path};
    FILE* fp = DGNOpen(path, "w");
    if (!fp) return nullptr;
    unwind.fp = fp;
    std::vector<std::string> tokens;
    // Options are split at slashes if there is one anywhere, else at spaces: 3D Xoff=100 gives the
    // tokens 3D and Xoff=100. Empty tokens are dropped.
    const char separator = text.find('/') != std::string::npos ? '/' : ' ';
    for (size_t at = 0; at <= text.size();) {
      size_t end = text.find(separator, at);
      if (end == std::string::npos) end = text.size();
      if (end > at) tokens.push_back(text.substr(at, end - at));
      at = end + 1;
    }
    double originX = 0, originY = 0;
    int subPerMaster = 1, uorPerSub = 1;
    for (const std::string& t : tokens) {
      const size_t equals = t.find('=');
      // A token without exactly one equals sign can only be 2D or 3D, in capitals; anything else
      // is refused.
      if (equals == std::string::npos || t.find('=', equals + 1) != std::string::npos) {
        if (t != "2D" && t != "3D") IllegalOption(t);
        continue;
      }
      const std::string key = t.substr(0, equals);
      const char* value = t.c_str() + equals + 1;
      char* end = nullptr;
      if (strcasecmp(key.c_str(), "Xoff") == 0) {
        originX = std::strtod(value, &end);
      } else if (strcasecmp(key.c_str(), "Yoff") == 0) {
        originY = std::strtod(value, &end);
      } else if (strcasecmp(key.c_str(), "SubPerMaster") == 0) {
        subPerMaster = static_cast<int>(std::strtol(value, &end, 10));
      } else if (strcasecmp(key.c_str(), "UORPerSub") == 0) {
        uorPerSub = static_cast<int>(std::strtol(value, &end, 10));
      } else {
        IllegalOption(t);
      }
      // A value that is no number would silently become 0.
      if (end == value || (end && *end)) IllegalOption(t);
    }
    DGNFileInfo* f = Find(fp);
    // Without options the flag is 0, so a later SetProjectionInfo may still set the units. With
    // any option they are final.
    WriteUnits(f, subPerMaster, uorPerSub, originX, originY, tokens.empty() ? 0 : 1);
    unwind.made = true;
    return fp;
  });
}

StringList OptionKeywords() {
  StringList list = nullptr;
  for (const char* k : {"Dimension", "Xoff", "Yoff", "SubPerMaster", "UORPerSub"}) list = AddStringToList(list, k);
  return list;
}

StringList OptionValues(const char* keyword) {
  if (!keyword || strcasecmp(keyword, "Dimension") != 0) return nullptr;
  return AddStringToList(AddStringToList(nullptr, "2D"), "3D");
}

// These defaults are the values Create uses when an option is not given.
const char* OptionDefault(const char* keyword) {
  if (!keyword) return nullptr;
  if (strcasecmp(keyword, "Dimension") == 0) return "2D";
  if (strcasecmp(keyword, "Xoff") == 0 || strcasecmp(keyword, "Yoff") == 0) return "0.0";
  if (strcasecmp(keyword, "SubPerMaster") == 0 || strcasecmp(keyword, "UORPerSub") == 0) return "1";
  return nullptr;
}

}  // namespace

FILE* DGNOpen(const char* path, const char* mode) {
  return IMPTrapValue<FILE*>(nullptr, [&]() -> FILE* {
    // "r+" is the data access layer's update mode.
    const bool update = mode && (strcasecmp(mode, "w") == 0 || strcasecmp(mode, "r+") == 0);
    if (!mode || (!update && strcasecmp(mode, "r") != 0)) IMPErrChar(43, IMP_ERROR, "access", mode ? mode : "");
    // Mode w updates an existing file and does not empty it; making a new file is the work of
    // Create.
    FILE* fp = DKOpen(path, DGN_FORMAT, update ? "r+" : "r");
    if (!fp) return nullptr;
    {
      // The extra byte stays 0, so the header is terminated even when the read fills it.
      std::vector<char> header(GDB_PROBE_HEADER_SIZE + 1, 0);
      GDBTestInfo probe{};
      probe.kind = GDB_PROBE_FILE;
      probe.path = path;
      probe.header = header.data();
      probe.headerLength = static_cast<int32_t>(DKRead(fp, header.data(), 0, GDB_PROBE_HEADER_SIZE));
      probe.fp = fp;
      // A file of another format is no error: the handle is closed and null returned.
      if (!Probe(&probe)) {
        DKClose(fp);
        return nullptr;
      }
    }
    auto* f = new DGNFileInfo;
    f->handle = fp;
    f->path = path;
    f->writable = update;
    // Until Keep is called, leaving this scope by an error unlinks the record and releases it with
    // its handle.
    LinkedRecord<DGNFileInfo> pending(&gFiles, f, Release);
    // The order matters. Scan converts ranges, so the units come first; it may replace the default
    // colours, so these are copied before; and it is bounded by fileSize. The rasters and layers
    // are then made from what it found.
    ReadUnits(f);
    std::memcpy(f->colours, kDefaultColours, sizeof f->colours);
    f->fileSize = DKSize(path);
    Scan(f);
    DescribeRaster(f);
    MakeLayers(f);
    pending.Keep();
    DGNRegister();
    return fp;
  });
}

int DGNClose(FILE* fp) {
  return IMPTrapValue(-1, [&]() -> int {
    DGNFileInfo* f = Find(fp);
    if (!f) IMPErrChar(29, IMP_ERROR, "fp", "invalid file pointer");
    // Unlinked first, because Release deletes the record and gFiles must not keep a pointer to it.
    UnlinkRecord(&gFiles, f);
    Release(f);
    return 0;
  });
}

// Start with 0 and pass back each answer. With layers on levels 3 and 10 the answers are 3, 10 and
// then -1. Only vector segments are known, and an unknown handle is reported and gives -1.
int DGNSegNext(FILE* fp, int layerType, int previous) {
  DGNFileInfo* f = Find(fp);
  if (!f) {
    IMPTrapHere([] { IMPErrChar(12, IMP_ERROR, "fp", "non valid"); });
    return -1;
  }
  if (previous < 0 || previous > 62 || layerType != GDB_SEG_VECTOR) return -1;
  for (int level = previous + 1; level <= kLevels; ++level)
    if (f->levels[level - 1].layer) return level;
  return -1;
}

int DGNSegDescIO(FILE* fp, int mode, int, int segment, char* text) {
  DGNFileInfo* f = Find(fp);
  if (!f) {
    IMPTrapHere([] { IMPErrChar(12, IMP_ERROR, "fp", "non valid"); });
    return -1;
  }
  // Only reading is done; for a mode other than 0 or a segment out of range the text is left
  // untouched and 0 returned.
  if (segment < 0 || segment > kLevels || mode != 0 || !text) return 0;
  for (int level = 1; level <= kLevels; ++level) {
    const DGNLevelInfo& l = f->levels[level - 1];
    if (!l.layer || l.layer->nSegment != segment) continue;
    char line[512];
    if (l.named)
      std::snprintf(line, sizeof line, "Layer %2d:%s:%s", level, l.name.c_str(), l.description.c_str());
    else if (l.textCount > 0)
      std::snprintf(line, sizeof line, "Layer %2d: %d Elements (%d Text)", level, static_cast<int>(l.entries.size()),
                    l.textCount);
    else
      std::snprintf(line, sizeof line, "Layer %2d: %d Elements", level, static_cast<int>(l.entries.size()));
    // The longest line, 9 + 34 + 1 + 68 = 112 characters, is cut to 80, so the caller's buffer
    // needs 81 bytes.
    line[80] = '\0';
    std::strcpy(text, line);
    return 0;
  }
  return 0;
}

// Enters the driver's functions in the format table. DGNOpen calls it on each success, so it must
// bear being run again for a format already registered.
GDBInfo_s* DGNRegister() {
  GDBInfo_s* info = GDBRegister(DGN_FORMAT);
  if (!info) return nullptr;
  info->Open = DGNOpen;
  info->Test = Probe;
  info->Close = DGNClose;
  info->Create = Create;
  // Channels go straight to the raw engine, which works from the definition DescribeRaster gave
  // it.
  info->SizeInfo = RawSizeInfo;
  info->ChanType = RawChanType;
  info->ByteChanIO = RawByteChanIO;
  info->Hint = RawHint;
  info->GetChanInfo = RawGetChanInfo;
  info->MetaDataIO = RawMetaDataIO;
  info->SegNext = DGNSegNext;
  info->SegDescIO = DGNSegDescIO;
  info->GetLayer = GetLayer;
  info->AddField = AddField;
  info->GetProjectionInfo = GetProjectionInfo;
  info->GetNextShapeId = GetNextShapeId;
  info->GetShape = GetShape;
  info->GetRst = GetRst;
  info->CreateShape = CreateShape;
  info->SetShape = SetShape;
  info->DeleteShape = DeleteShape;
  info->ClearLayer = ClearLayer;
  info->CreateLayer = CreateLayer;
  info->DeleteLayer = DeleteLayer;
  info->SetProjectionInfo = SetProjectionInfo;
  info->GetOptionKeywords = OptionKeywords;
  info->GetOptionKeywordValues = OptionValues;
  info->GetOptionKeywordDefault = OptionDefault;
  std::strcpy(info->ShortName, "DGN");
  info->Description = "MicroStation Design";
  // Words counted from 1: 1, 3, 5, 7 to 11, 14, 15, 17 to 20, 23, 27, 35
  // and 42 set; 6, 16, 22 and 28 cleared; 63 layers at most.
  GDBCaps_t& c = info->Caps;
  c.HasGeometry = c.HasAttributes = c.CapWord4 = c.CapWord6 = c.CanModifyShapes = c.UpdateModeDefault = 1;
  c.CanModifyAttributes = c.NoImageCreate = c.CanModifyOverlayOutput = c.CapWord14 = 1;
  c.CapWord16 = c.CapWord17 = c.CapWord18 = c.CapWord19 = c.ShapesHandedOver = c.CapWord26 = 1;
  c.NoImageChannels = c.MetadataWhenReadOnly = 1;
  c.CapWord5 = c.CapWord15 = c.CapWord21 = c.CapWord27 = 0;
  c.MaxLayers = 63;
  return info;
}
