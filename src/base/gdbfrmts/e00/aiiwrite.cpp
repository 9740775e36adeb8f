// Writing E00 files: creation, the one layer and its shapes written in order (arcs split into records of at most 500
// vertices, labels, text), whole topologies (arcs, polygons with their centroids and labels, nodes) renumbered for the
// file, the INFO tables of their attributes, and the closing sections written on close.
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/topo/topology.h"
#include "base/gdb/topo/topowhole.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/measures.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/vectorcalls.h"
#include "base/gdbfrmts/e00/aii.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/paths.h"
#include "base/low/sidefile.h"
#include "base/low/stringlist.h"
#include "base/low/utilities.h"
#include "base/proj/arcinfoprj.h"
#include "base/proj/gctpconv.h"

namespace {

// The pieces of a long arc share their joint vertex, so a full piece advances by 499 vertices, not
// 500. The piece count and the piece bounds in WriteArc both use kPieceVertices - 1 and have to
// change together.
constexpr int kPieceVertices = 500;
constexpr size_t kFlushAt = 1 << 20;
// Seven columns of ten characters led by -1. It closes the arc, polygon, centroid and tolerance
// sections alike, so its column widths must stay those of the "%10d" records.
const char* const kEnd7 = "        -1         0         0         0         0         0         0\n";

// Null for a layer that has no state of this driver, such as the node layer built from the arcs.
// The public entry points test pDriverData before they use the result.
AIILayerInfo* Info(const GDBLayer_t* layer) { return static_cast<AIILayerInfo*>(layer->pDriverData); }

std::string Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// vasprintf allocates the text at whatever length it needs, so long names are not cut by a fixed
// buffer. A failed format yields an empty string.
std::string Printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  char* text = nullptr;
  const int n = vasprintf(&text, format, args);
  va_end(args);
  std::string out = n >= 0 && text ? text : "";
  std::free(text);
  return out;
}

// writeOffset is the file position of the first pending byte, so it advances by the same amount
// that is cleared from the buffer. Nothing here seeks back: what has been flushed is final.
void Flush(AIIFileInfo* f) {
  if (f->pending.empty()) return;
  const int64_t n = static_cast<int64_t>(f->pending.size());
  if (DKWrite(f->handle, f->pending.data(), f->writeOffset, n) != n) DKError(f->handle);
  f->writeOffset += n;
  f->pending.clear();
}

// All section text goes through here, so the order of the calls is the order in the file. Up to a
// megabyte can stay in memory afterwards, which is why AIIFinishFile ends with a Flush.
void Put(AIIFileInfo* f, const std::string& text) {
  f->pending += text;
  if (f->pending.size() >= kFlushAt) Flush(f);
}

// The precision digit printed after the section keywords; it has to agree with the number format
// that Coordinate picks.
int Digit(const AIIFileInfo* f) { return f->doublePrecision ? 3 : 2; }

// With a two-digit exponent a coordinate takes 21 characters in double precision (sign, 1, point,
// 14 decimals, E+00) and 14 in single. Coordinates are written side by side with no separator, so
// the fixed width is what keeps them apart.
std::string Coordinate(const AIIFileInfo* f, double v) {
  return _AIIFormatDouble(f->doublePrecision ? "%1.14E" : "%1.7E", v);
}

// Table values carry 17 decimals in double precision, 24 characters in all, against 14 for single.
// They are wider than the coordinates of the shape sections, so the two formats are not
// interchangeable.
std::string InfoFloat(const AIIFileInfo* f, double v) {
  return _AIIFormatDouble(f->doublePrecision ? "%1.17E" : "%1.7E", v);
}

// Raises the error with the file's name as the argument of the message. The abort keeps the
// noreturn promise should IMPError ever come back.
[[noreturn]] void WriteError(AIIFileInfo* f, const char* message) {
  IMPError(11, IMP_ERROR, NLSLookup(message), DKName(f->handle));
  std::abort();
}

// ---- the INFO table ----

// The width a field's display format gives, 0 when it names none.
int FormatWidth(const GDBDefn& d, int* decimals) {
  *decimals = -1;
  // Traced by example: "%-10.3f" skips the minus, gives width 10 and sets decimals to 3. "%.2f"
  // gives width 0 and decimals 2, and a missing format gives 0 and -1.
  const char* p = d.pszFormat ? std::strchr(d.pszFormat, '%') : nullptr;
  if (!p) return 0;
  ++p;
  while (*p == '-' || *p == '+' || *p == ' ' || *p == '0') ++p;
  const int width = std::atoi(p);
  while (*p >= '0' && *p <= '9') ++p;
  if (*p == '.') *decimals = std::atoi(p + 1);
  return width;
}

bool SameName(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

// A source of zero or more is the index of a field of the layer; a negative one is an AII_SOURCE_
// code for a value computed while writing. Output and decimals of -1 leave the display width to
// WriteTable, and a negative width marks a string whose length is still being measured.
void AddItem(AIILayerInfo* info, const std::string& name, int type, int width, int source, int output = -1,
             int decimals = -1) {
  AIIWriteItem item;
  item.name = name;
  item.type = type;
  item.width = width;
  item.source = source;
  item.output = output;
  item.decimals = decimals;
  info->writeItems.push_back(item);
}

// The items of the layer's table: the computed ones of its kind, the
// cover's number and id, then its own fields.
void DefineTable(AIIFileInfo* f, GDBLayer_t* layer) {
  AIILayerInfo* info = Info(layer);
  info->tableDefined = 1;
  // Without fields of its own a layer gets no table at all, not even the computed items. The empty
  // item list then makes WriteRecord return at once and AIIFinishFile pass the layer over.
  if (layer->nFields == 0 || info->kind == AII_KIND_TEXT) return;
  const int real = f->doublePrecision ? 8 : 4;
  if (info->kind == AII_KIND_ARCS) {
    AddItem(info, "FNODE#", 50, 4, AII_SOURCE_FROM_NODE);
    AddItem(info, "TNODE#", 50, 4, AII_SOURCE_TO_NODE);
    AddItem(info, "LPOLY#", 50, 4, AII_SOURCE_LEFT);
    AddItem(info, "RPOLY#", 50, 4, AII_SOURCE_RIGHT);
    AddItem(info, "LENGTH", 60, real, AII_SOURCE_LENGTH);
  } else if (info->kind == AII_KIND_LABELS || info->kind == AII_KIND_POLYGONS) {
    AddItem(info, "AREA", 60, real, AII_SOURCE_AREA);
    AddItem(info, "PERIMETER", 60, real, AII_SOURCE_PERIMETER);
  } else if (info->kind == AII_KIND_NODES) {
    AddItem(info, "ARC#", 50, 4, AII_SOURCE_NODE_ARC);
  }
  // A topology's own fields are written renumbered as the computed items.
  const GDBTopoLink* link = info->topology && info->source ? info->source->psTopo : nullptr;
  // These four fields hold the source's own ids. FNODE#, TNODE#, LPOLY# and RPOLY# already carry
  // the same links under the file's numbers, so writing the fields as well would put two
  // conflicting numberings in one table.
  auto linkField = [&](int i) {
    return link && info->kind == AII_KIND_ARCS &&
           (i == link->nStartNodeField || i == link->nEndNodeField || i == link->nLeftAreaField ||
            i == link->nRightAreaField);
  };
  // The cover name is cut to 13 characters so that the longer suffix, "-ID", still fits the 16
  // characters of an item name.
  const std::string number = Printf("%.13s#", f->cover.c_str());
  const std::string id = Printf("%.13s-ID", f->cover.c_str());
  AddItem(info, number, 50, 4, AII_SOURCE_COVER_NUMBER);
  AddItem(info, id, 50, 4, AII_SOURCE_USER_ID);
  for (int i = 0; i < layer->nFields; ++i) {
    const GDBDefn& d = layer->pasFieldDefn[i];
    const std::string name = d.pszName ? d.pszName : "";
    if (linkField(i)) continue;
    const bool floating = d.nType == GDB_FIELD_DOUBLE || d.nType == GDB_FIELD_FLOAT;
    // In a topology's polygon layer these two fields are kept out of the table. WritePolygon reads
    // them to place the polygon's label, so only their indexes are remembered.
    if (info->topology && info->kind == AII_KIND_POLYGONS && floating &&
        (SameName(name, "LabelX") || SameName(name, "LabelY"))) {
      (SameName(name, "LabelX") ? info->labelX : info->labelY) = i;
      continue;
    }
    // Another cover's number and id fields become this cover's.
    if (name.find("-ID") != std::string::npos && i > 0) {
      // Example: a field ROADS# directly followed by ROADS-ID. The cover's number item then reads
      // field i - 1 and its id item reads field i, so the values survive under the new cover's
      // names and no extra items are added.
      const std::string stem = name.substr(0, name.find("-ID"));
      const std::string before = layer->pasFieldDefn[i - 1].pszName ? layer->pasFieldDefn[i - 1].pszName : "";
      if (before == stem + "#") {
        for (AIIWriteItem& item : info->writeItems) {
          if (item.source == AII_SOURCE_COVER_NUMBER) item.source = i - 1;
          if (item.source == AII_SOURCE_USER_ID) item.source = i;
        }
        // UserId reads this field for the ARC and LAB records too, which keeps the id in the
        // geometry equal to the one in the table.
        if (d.nType == GDB_FIELD_INTEGER) info->userIdField = i;
        continue;
      }
    }
    // The "#" half of such a pair is left for the next pass of the loop, where the "-ID" field
    // settles both. Adding it here would write the number twice.
    if (i + 1 < layer->nFields && layer->pasFieldDefn[i + 1].pszName &&
        std::string(layer->pasFieldDefn[i + 1].pszName) == name.substr(0, name.size() - 1) + "-ID" && !name.empty() &&
        name.back() == '#')
      continue;
    // A field whose name, whatever its case, is already that of an item never becomes a second
    // item. Depending on type and kind it may replace the item's computed value; a polygon layer's
    // AREA, for instance, stays the computed one.
    bool computed = false;
    for (AIIWriteItem& item : info->writeItems) {
      if (!SameName(item.name, name.c_str())) continue;
      computed = true;
      // Only an integer field may supply the id, since the same value is printed as an integer in
      // the shape records.
      if (item.source == AII_SOURCE_USER_ID && d.nType == GDB_FIELD_INTEGER) {
        item.source = i;
        info->userIdField = i;
      } else if ((item.source == AII_SOURCE_AREA || item.source == AII_SOURCE_PERIMETER) && floating &&
                 info->kind != AII_KIND_POLYGONS) {
        item.source = i;
      } else if (((item.source >= AII_SOURCE_RIGHT && item.source <= AII_SOURCE_FROM_NODE) ||
                  item.source == AII_SOURCE_NODE_ARC) &&
                 d.nType == GDB_FIELD_INTEGER && !info->topology) {
        // The range test relies on the source codes from AII_SOURCE_RIGHT up to
        // AII_SOURCE_FROM_NODE being consecutive; a new code placed between them would be caught
        // here as well.
        item.source = i;  // not computed outside topology
      }
    }
    if (computed) continue;
    int decimals = -1;
    const int width = FormatWidth(d, &decimals);
    std::string item = name;
    switch (d.nType) {
      case GDB_FIELD_STRING:
        // With a width in its format the string is cut to that width. Otherwise the item starts at
        // -1 and WriteRecord lowers it to minus the longest string seen.
        AddItem(info, item, 20, width > 0 ? width : -1, i, width > 0 ? width : -1);
        break;
      case GDB_FIELD_INTEGER:
        // A display width of 1 to 3 is stored as that many digits, type 30; a wider or unstated
        // one takes a four-byte integer, type 50. So "%3d" gives type 30 with width 3, and "%8d"
        // gives type 50 with width 4 and output 8.
        if (width <= 0 || width > 3)
          AddItem(info, item, 50, 4, i, width > 0 ? width : -1);
        else
          AddItem(info, item, 30, width, i, width);
        break;
      case GDB_FIELD_DOUBLE:
      case GDB_FIELD_FLOAT:
        AddItem(info, item, 60, real, i, width > 0 ? width : -1, decimals);
        break;
      default:
        // Other field types, such as the counted integer lists that hold arc ids, have no item in
        // the table.
        break;
    }
  }
}

// The values that a negative item source can ask for. Each shape writer fills in what its kind
// knows and leaves the rest at zero.
struct Computed {
  int coverNumber = 0, userId = 0, from = 0, to = 0, left = 0, right = 0, nodeArc = 0;
  double length = 0, area = 0, perimeter = 0;
};

double FieldNumber(const GDBLayer_t* layer, const GDBShape* shape, int field) {
  // A missing record, an index of -1 and a field that holds no number all read as 0, so callers
  // can pass an unset field index without testing it.
  if (!shape->pasRecord || field < 0 || field >= layer->nFields) return 0;
  switch (layer->pasFieldDefn[field].nType) {
    case GDB_FIELD_INTEGER:
      return shape->pasRecord[field].i;
    case GDB_FIELD_DOUBLE:
      return shape->pasRecord[field].d;
    case GDB_FIELD_FLOAT:
      return shape->pasRecord[field].f;
    default:
      return 0;
  }
}

// One record's items, each as its E00 characters, joined by line ends.
void WriteRecord(AIIFileInfo* f, GDBLayer_t* layer, const GDBShape* shape, const Computed& c) {
  AIILayerInfo* info = Info(layer);
  if (info->writeItems.empty()) return;
  std::string record;
  // The items are taken by reference because measuring the strings changes their widths. Records
  // are kept in memory until close, as the table header needs both the record count and the final
  // widths.
  for (AIIWriteItem& item : info->writeItems) {
    std::string text;
    if (item.source >= 0) {
      const GDBDefn& d = layer->pasFieldDefn[item.source];
      const GDBField* v = shape->pasRecord ? &shape->pasRecord[item.source] : nullptr;
      if (item.type == 20) {
        const std::string s = v && d.nType == GDB_FIELD_STRING && v->s ? v->s : "";
        if (item.width > 0) {
          text = s.substr(0, static_cast<size_t>(item.width));
        } else {
          text = s;
          // Negative widths grow downwards: after "Oak" the width is -3, and an empty string that
          // follows counts as 1, so the minimum of -3 and -1 stays -3. The final width is
          // therefore at least 1.
          item.width = std::min(item.width, -static_cast<int>(std::max<size_t>(1, s.size())));
        }
      } else if (item.type == 60) {
        text = InfoFloat(f, FieldNumber(layer, shape, item.source));
      } else if (item.type == 30) {
        // Width and precision are both given, so the text takes exactly the item's width: 7 with
        // width 3 becomes two blanks and a 7.
        text = Printf("%*.*s", item.width, item.width,
                      std::to_string(static_cast<int>(FieldNumber(layer, shape, item.source))).c_str());
      } else {
        // A four-byte integer is always given 11 characters, whatever its display width. That is
        // room for the sign and ten digits of any 32-bit value.
        text = Printf("%11d", static_cast<int>(FieldNumber(layer, shape, item.source)));
      }
    } else {
      double value = 0;
      switch (item.source) {
        case AII_SOURCE_COVER_NUMBER:
          value = c.coverNumber;
          break;
        case AII_SOURCE_USER_ID:
          value = c.userId;
          break;
        case AII_SOURCE_FROM_NODE:
          value = c.from;
          break;
        case AII_SOURCE_TO_NODE:
          value = c.to;
          break;
        case AII_SOURCE_LEFT:
          value = c.left;
          break;
        case AII_SOURCE_RIGHT:
          value = c.right;
          break;
        case AII_SOURCE_LENGTH:
          value = c.length;
          break;
        case AII_SOURCE_AREA:
          value = c.area;
          break;
        case AII_SOURCE_PERIMETER:
          value = c.perimeter;
          break;
        case AII_SOURCE_NODE_ARC:
          value = c.nodeArc;
          break;
        default:
          break;
      }
      text = item.type == 60 ? InfoFloat(f, value) : Printf("%11d", static_cast<int>(value));
    }
    // The line end only separates the items inside the stored record. WriteTable splits at it
    // again and does not copy it to the file.
    record += text + "\n";
  }
  info->writeRecords.push_back(record);
}

// The table header, its item lines and its records packed into lines of
// 80 characters.
void WriteTable(AIIFileInfo* f, GDBLayer_t* layer, const char* suffix) {
  AIILayerInfo* info = Info(layer);
  int length = 0;
  // Every record has been seen by now, so the measured string widths become plain positive ones.
  // The loops below depend on this when they add up positions and pad the text.
  for (AIIWriteItem& item : info->writeItems) {
    if (item.width < 0) item.width = -item.width;
    length += item.width;
  }
  // The record length is rounded up to an even number: items of 4, 4 and 3 bytes add up to 11 and
  // are declared as 12.
  length += length % 2;
  // At most 28 characters of cover name, a point and three of suffix fill the 32 columns of the
  // name in the header exactly.
  const std::string name = Printf("%-.28s.%-3.3s", f->cover.c_str(), suffix);
  const int items = static_cast<int>(info->writeItems.size());
  Put(f, Printf("%-32.32sXX%4d%4d%4d%10d\n", name.c_str(), items, items, length,
                static_cast<int>(info->writeRecords.size())));
  // Byte positions count from 1 by the stored widths, not by the printed characters. They are
  // printed with a 4 appended: an item at byte 1 shows 14, and the next one after four bytes shows
  // 54.
  int position = 1;
  for (size_t k = 0; k < info->writeItems.size(); ++k) {
    const AIIWriteItem& item = info->writeItems[k];
    // Cut first, then tidied: "Road name " becomes "ROAD_NAME". Trailing blanks have to go before
    // the inner ones are replaced, or they would turn into underscores.
    std::string itemName = item.name.substr(0, 16);
    for (char& c : itemName) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    while (!itemName.empty() && itemName.back() == ' ') itemName.pop_back();
    for (char& c : itemName)
      if (c == ' ') c = '_';
    int output = item.output, decimals = item.decimals;
    // Fills in the display widths that no format gave. Only floating items show decimals, with 18
    // and 5 as the defaults in double precision and 12 and 3 in single; strings show their full
    // stored width.
    switch (item.type) {
      case 50:
        if (output < 0) output = 5;
        decimals = -1;
        break;
      case 30:
        if (output < 0) output = item.width;
        decimals = -1;
        break;
      case 60:
        if (output < 0) output = f->doublePrecision ? 18 : 12;
        if (decimals < 0) decimals = f->doublePrecision ? 5 : 3;
        break;
      default:
        output = item.width;
        decimals = -1;
        break;
    }
    Put(f, Printf("%-16.16s%3d-1%5d-1%4d%2d%3d-1  -1  -1-1%16.16s%4d-\n", itemName.c_str(), item.width,
                  position * 10 + 4, output, decimals, item.type, "", static_cast<int>(k + 1)));
    position += item.width;
  }
  for (const std::string& record : info->writeRecords) {
    // Each record starts on a fresh line and runs on without regard to item borders. A double
    // precision arc table without further items has five 11-digit integers among its items besides
    // the length; with six of them and 24 characters of length it makes 90, one line of 80 and one
    // of 10.
    std::string line;
    size_t at = 0;
    for (const AIIWriteItem& item : info->writeItems) {
      const size_t end = record.find('\n', at);
      if (end == std::string::npos)
        IMPError(11, IMP_ERROR,
                 NLSLookup("@TempAttrFileTruncatedWritingTo_FLN_:Temporary attribute file truncated while writing to "
                           "file %s\n"),
                 DKName(f->handle));
      std::string text = record.substr(at, end - at);
      at = end + 1;
      // Strings were stored without padding while their width was still open. They are filled with
      // blanks to the final width here, since a reader finds the next item by counting characters.
      if (item.type == 20) text.resize(static_cast<size_t>(item.width), ' ');
      for (char c : text) {
        line += c;
        if (line.size() == 80) {
          Put(f, line + "\n");
          line.clear();
        }
      }
    }
    // A record that ends exactly at a multiple of 80 has already been written out, so no empty
    // line may follow it.
    if (!line.empty()) Put(f, line + "\n");
  }
}

// ---- renumbering ----

// Numbers the layer's shapes from base in iteration order.
std::vector<AIIRenumber> AIIBuildRenumberMap(GDBLayer_t* layer, int base) {
  // Only ids where the offset changes are stored. With base 1, the ids 0, 1 and 3 get the numbers
  // 1, 2 and 3, and the map holds just {0, 1} and {3, 0}. The lookups are binary searches, so the
  // iteration has to hand out rising ids. A null layer gives an empty map.
  std::vector<AIIRenumber> map;
  int number = base;
  for (int id = layer ? GDBGetFirst(layer) : -1; id != -1; id = GDBGetNext(layer, id), ++number)
    if (map.empty() || map.back().offset != number - id) map.push_back({id, number - id});
  return map;
}

// The last entry that starts at or before the id holds its offset. An id before the first entry,
// or any id with an empty map, is returned unchanged.
int Renumbered(const std::vector<AIIRenumber>& map, int id) {
  auto after = std::upper_bound(map.begin(), map.end(), id, [](int v, const AIIRenumber& p) { return v < p.id; });
  return after == map.begin() ? id : id + std::prev(after)->offset;
}

// Moves the numbers of every id after the given one up by count.
void AIIShiftMap(std::vector<AIIRenumber>& map, int id, int count) {
  if (count == 0) return;
  // Example: with the single entry {0, 1}, an arc 4 written as three pieces calls this with count
  // 2. The map becomes {0, 1}, {5, 3}: arc 4 keeps number 5, its pieces take 5 to 7, and arc 5
  // moves to 8.
  const int offset = Renumbered(map, id) - id;
  auto next = std::upper_bound(map.begin(), map.end(), id, [](int v, const AIIRenumber& p) { return v < p.id; });
  for (auto p = next; p != map.end(); ++p) p->offset += count;
  // An entry that already starts at the next id was raised by the loop above, so a second one for
  // the same id must not be added.
  if (next == map.end() || next->id != id + 1) map.insert(next, AIIRenumber{id + 1, offset + count});
}

// Gives -1, the value for no link, when the field, the shape or its record is missing. NodeNumber
// and NoArea both take negative ids in that sense.
int TopoValue(const GDBShape* shape, int field) {
  return field >= 0 && shape && shape->pasRecord ? shape->pasRecord[field].i : -1;
}

// 0 stands for no node, which is free because the node map starts its numbers at 1.
int NodeNumber(const AIIFileInfo* f, int node) { return node < 0 ? 0 : Renumbered(f->nodeMap, node); }

// A side without an area of the topology faces the outside polygon, 1.
bool NoArea(const AIIFileInfo* f, int area) {
  // An id also counts as no area when the area layer no longer has a shape for it, so an arc next
  // to a removed area borders the outside.
  return area < 0 || (f->topoAreas && !GDBGetShapeRef(f->topoAreas, area));
}

int AreaNumber(const AIIFileInfo* f, int area) {
  // Number 1 belongs to the outside polygon only when areas are written along; the area map then
  // starts at 2. Without an area layer the side is plainly 0.
  if (NoArea(f, area)) return f->areaMapped ? 1 : 0;
  return Renumbered(f->areaMap, area);
}

// ---- shapes ----

std::string LabelRecord(const AIIFileInfo* f, int userId, int polygon, double px, double py) {
  // The position is written three times, once after the numbers and twice below. Single precision
  // puts the last two pairs on one line; double precision gives each a line of its own.
  const std::string x = Coordinate(f, px), y = Coordinate(f, py);
  return Printf("%10d%10d%s%s\n", userId, polygon, x.c_str(), y.c_str()) + x + y + (f->doublePrecision ? "\n" : "") +
         x + y + "\n";
}

std::string LabelEnd(const AIIFileInfo* f) {
  return Printf("        -1         0%s%s\n", Coordinate(f, 0).c_str(), Coordinate(f, 0).c_str());
}

// The id comes from the field that DefineTable chose, so the table has to be defined before the
// first shape is written. Without such a field the shape's own number is used.
int UserId(const GDBLayer_t* layer, const GDBShape* shape, int id) {
  const int field = Info(layer)->userIdField;
  return field >= 0 ? static_cast<int>(FieldNumber(layer, shape, field)) : id;
}

void WriteArc(AIIFileInfo* f, GDBLayer_t* layer, int id, const GDBShape* shape) {
  AIILayerInfo* info = Info(layer);
  const int n = shape->nVertices;
  // The arc is only counted here; AIIFinishLayer reports the total in one warning.
  if (n < 2) {
    ++info->notWritten;
    return;
  }
  const int userId = UserId(layer, shape, id);
  // 500 vertices give 1 + 498 / 499 = 1 piece, 501 give 2. Two full pieces share a vertex and so
  // cover 999, and 1000 vertices need a third.
  const int pieces = 1 + (n - 2) / (kPieceVertices - 1);
  int from = 0, to = 0, left = 0, right = 0;
  const GDBTopoLink* link = info->topology && info->source ? info->source->psTopo : nullptr;
  if (link) {
    from = NodeNumber(f, TopoValue(shape, link->nStartNodeField));
    to = NodeNumber(f, TopoValue(shape, link->nEndNodeField));
    left = AreaNumber(f, TopoValue(shape, link->nLeftAreaField));
    right = AreaNumber(f, TopoValue(shape, link->nRightAreaField));
  }
  // Taken before the loop because extraPieces grows inside it. It is the number of the first
  // piece, under which all pieces of this arc are later looked up.
  const int first = id + f->extraPieces;
  int pieceFrom = from;
  for (int k = 0; k < pieces; ++k) {
    // Each piece begins on the last vertex of the one before, so the line has no gap. With 501
    // vertices the pieces run from 0 to 499 and from 499 to 500.
    const int begin = k * (kPieceVertices - 1);
    const int last = std::min(begin + kPieceVertices - 1, n - 1);
    const int count = last - begin + 1;
    // Each inner joint needs a node number of its own. With 20 as the highest node and no earlier
    // splits, an arc of three pieces runs from its start node to 21, on to 22, and then to its end
    // node. As extraPieces never falls, no joint number is used twice.
    const int pieceTo = k + 1 < pieces ? f->highestNode + f->extraPieces + 1 : to;
    Computed c;
    c.coverNumber = id + f->extraPieces;
    c.userId = userId;
    c.from = pieceFrom;
    c.to = pieceTo;
    c.left = left;
    c.right = right;
    Put(f, Printf("%10d%10d%10d%10d%10d%10d%10d\n", c.coverNumber, userId, c.from, c.to, left, right, count));
    for (int v = begin; v <= last; ++v) {
      const GDBVertex& p = shape->pasVertices[v];
      Put(f, Coordinate(f, p.x) + Coordinate(f, p.y));
      // Double precision puts one vertex on a line, single precision two. The last vertex always
      // ends the line, or the next record would run on behind an odd vertex.
      if (f->doublePrecision || (v - begin) % 2 == 1 || v == last) Put(f, "\n");
    }
    // The length of this piece alone, so the records of a split arc add up to the whole arc.
    c.length = GDBCompute2DLength(shape->pasVertices + begin, count);
    WriteRecord(f, layer, shape, c);
    // The arcs are written in rising order, which keeps this list sorted by its first number as
    // AIIExpandArcList's search requires.
    if (link && pieces > 1) f->splitArcs.push_back({first, c.coverNumber, 1, c.from, c.to, left, right});
    pieceFrom = pieceTo;
    // Raised between pieces only, so an arc of three pieces adds 2. All later arcs then move up by
    // as much in their cover numbers.
    if (k + 1 < pieces) ++f->extraPieces;
  }
  // Brings the arc map in line with the numbers just written. Polygons and nodes refer to arcs
  // through this map, so they can only be written once the last arc is done.
  if (link && pieces > 1) AIIShiftMap(f->arcMap, info->sourceId, pieces - 1);
}

// One entry of a polygon's arc list: the arc (negative when run
// backwards, 0 between rings), the node it starts from, the polygon on
// its other side.
struct PolygonArc {
  int arc, node, other;
};

// The walked arcs as the file numbers them, the pieces of split arcs in
// the order the polygon runs along them.
std::vector<PolygonArc> AIIExpandArcList(const AIIFileInfo* f, const std::vector<TopoWalkEntry>& entries) {
  std::vector<PolygonArc> out;
  for (const TopoWalkEntry& e : entries) {
    // An arc id of -1 separates the rings of a polygon and becomes a record of three zeros.
    if (e.nArcId == -1) {
      out.push_back({0, 0, 0});
      continue;
    }
    const bool forward = e.nDirection != -1;
    const int number = Renumbered(f->arcMap, e.nArcId);
    // The comparison looks at the first piece's number alone, so the zeros in the search key play
    // no part.
    auto pieces = std::equal_range(f->splitArcs.begin(), f->splitArcs.end(), AIISplitArc{number, 0, 0, 0, 0, 0, 0},
                                   [](const AIISplitArc& a, const AIISplitArc& b) { return a.arc < b.arc; });
    if (pieces.first == pieces.second) {
      if (forward)
        out.push_back({number, NodeNumber(f, e.nStartNode), AreaNumber(f, e.nLeftArea)});
      else
        out.push_back({-number, NodeNumber(f, e.nEndNode), AreaNumber(f, e.nRightArea)});
    } else if (forward) {
      for (auto p = pieces.first; p != pieces.second; ++p) out.push_back({p->number, p->from, p->left});
    } else {
      // Run backwards, the pieces come last to first, each negated and entered at its end node. An
      // arc written as 7, 8 and 9 gives 7, 8, 9 forwards and -9, -8, -7 backwards.
      for (auto p = pieces.second; p != pieces.first;) {
        --p;
        out.push_back({-p->number, p->to, p->right});
      }
    }
  }
  return out;
}

// Holds what GDBTopoAreaArcList hands out and releases it when the scope ends: the shapes through
// the arc layer, the two arrays with free. It must not be copied, as both copies would release the
// same memory.
struct WalkOwner {
  GDBLayer_t* arcs;
  TopoWalkEntry* entries = nullptr;
  GDBShape** shapes = nullptr;
  int count = 0;
  explicit WalkOwner(GDBLayer_t* a) : arcs(a) {}
  ~WalkOwner() {
    for (int k = 0; shapes && k < count; ++k) GDBShapeFree(arcs, shapes[k]);
    std::free(shapes);
    std::free(entries);
  }
  WalkOwner(const WalkOwner&) = delete;
  WalkOwner& operator=(const WalkOwner&) = delete;
};

// Polygon a: its PAL record, its centroid, its label (all but the outside
// polygon, 1) and its INFO record.
void WritePolygon(AIIFileInfo* f, GDBLayer_t* layer, int a, const GDBShape* shape) {
  AIILayerInfo* info = Info(layer);
  GDBLayer_t* areas = info->source;
  const bool outside = a == 1;
  const int sourceId = outside ? -1 : info->sourceId;
  GDBLayer_t* arcs = areas && areas->psTopo ? areas->psTopo->psArcLayer : nullptr;
  WalkOwner walk(arcs);
  GDBVertex min = {0, 0, 0}, max = {0, 0, 0};
  double area = 0, perimeter = 0;
  // The outside polygon has no id in the source, so it passes -1 and a shape whose arc list was
  // put together by AIIWriteTopoLayer. A negative count means the arcs do not close up or there is
  // no arc layer; that is an error for a real area, while the outside may go on with an empty
  // list.
  walk.count = arcs ? GDBTopoAreaArcList(areas, sourceId, shape, arcs, &walk.entries, &walk.shapes, &min, &max, &area,
                                         &perimeter, outside ? 1 : 0)
                    : -1;
  if (walk.count < 0 && !outside)
    IMPError(11, IMP_ERROR,
             NLSLookup("@ErrWritingTo_FLN_LayerInconsistentTopoInPoly_NUM_:Error writing to file %s.\nArea layer has "
                       "inconsistent topology in polygon %d.\n"),
             DKName(f->handle), sourceId);
  if (walk.count < 0) walk.count = 0;
  // The marker is added to a copy, since the label point below and the owner's cleanup still go by
  // the walk's own arrays and count.
  std::vector<TopoWalkEntry> entries(walk.entries, walk.entries + walk.count);
  if (outside) {
    // The outside polygon has no outer ring: its rings all bound islands.
    if (entries.empty() || entries[0].nArcId != -1)
      entries.insert(entries.begin(), TopoWalkEntry{-1, 0, -1, -1, -1, -1});
    // The outside polygon's area is stored as negative in the table, whichever way its rings were
    // walked.
    area = -std::fabs(area);
  }
  const std::vector<PolygonArc> list = AIIExpandArcList(f, entries);
  // The count here is that of the expanded list, ring markers and arc pieces included, because a
  // reader takes exactly that many triples from the lines below.
  Put(f, Printf("%10d", static_cast<int>(list.size())) + Coordinate(f, min.x) + Coordinate(f, min.y) +
             (f->doublePrecision ? "\n" : "") + Coordinate(f, max.x) + Coordinate(f, max.y) + "\n");
  for (size_t k = 0; k < list.size(); ++k) {
    Put(f, Printf("%10d%10d%10d", list[k].arc, list[k].node, list[k].other));
    if (k % 2 == 1 || k + 1 == list.size()) Put(f, "\n");
  }
  // The middle of the bounds is the starting value handed to the label point search.
  double point[2] = {(min.x + max.x) / 2, (min.y + max.y) / 2};
  GDBTopoAreaLabelPoint(walk.count, walk.entries, walk.shapes, -1, point);
  const int labels = outside ? 0 : 1;
  // Centroids and labels form sections of their own that follow the polygon section. They are
  // collected as text while the polygons are written, and AIIFinishLayer puts them out.
  info->centroids += Printf("%10d", labels) + Coordinate(f, point[0]) + Coordinate(f, point[1]) + "\n";
  const int userId = UserId(layer, shape, a);
  if (labels) {
    // The outside polygon has no label, so the label numbers run one behind the polygon numbers:
    // polygon 2 has label 1.
    info->centroids += Printf("%10d\n", a - 1);
    // Stored label coordinates move only the label; the centroid line above keeps the computed
    // point.
    if (info->labelX >= 0 && info->labelY >= 0) {
      point[0] = FieldNumber(layer, shape, info->labelX);
      point[1] = FieldNumber(layer, shape, info->labelY);
    }
    info->labels += LabelRecord(f, userId, a, point[0], point[1]);
  }
  Computed c;
  c.coverNumber = a;
  c.userId = userId;
  c.area = area;
  c.perimeter = perimeter;
  WriteRecord(f, layer, shape, c);
}

// A node has only its INFO record, which names its first arc.
void WriteNode(AIIFileInfo* f, GDBLayer_t* layer, int id, const GDBShape* shape) {
  AIILayerInfo* info = Info(layer);
  const GDBTopoLink* link = info->source ? info->source->psTopo : nullptr;
  const int field = link ? link->nNodeArcListField : -1;
  // A counted list holds its length in element 0 and its values from element 1, so arcs[1] is the
  // first arc only when arcs[0] is above zero. A node without arcs gets 0.
  const int32_t* arcs = field >= 0 && shape->pasRecord ? shape->pasRecord[field].l : nullptr;
  Computed c;
  c.coverNumber = id;
  c.userId = UserId(layer, shape, id);
  c.nodeArc = arcs && arcs[0] > 0 ? Renumbered(f->arcMap, arcs[1]) : 0;
  WriteRecord(f, layer, shape, c);
}

void WriteLabel(AIIFileInfo* f, GDBLayer_t* layer, int id, const GDBShape* shape) {
  AIILayerInfo* info = Info(layer);
  if (shape->nVertices != 1) {
    ++info->notWritten;
    return;
  }
  const int userId = UserId(layer, shape, id);
  // Labels written outside a topology belong to no polygon, hence the 0.
  Put(f, LabelRecord(f, userId, 0, shape->pasVertices[0].x, shape->pasVertices[0].y));
  Computed c;
  c.coverNumber = id;
  c.userId = userId;
  WriteRecord(f, layer, shape, c);
}

void WriteText(AIIFileInfo* f, GDBLayer_t* layer, int id, const GDBShape* shape) {
  AIILayerInfo* info = Info(layer);
  if (shape->nVertices != 1) {
    ++info->notWritten;
    return;
  }
  auto seven = [&](int a, int b, int c, int d, int e, int g, int h) {
    Put(f, Printf("%10d%10d%10d%10d%10d%10d%10d\n", a, b, c, d, e, g, h));
  };
  // Of all these leading lines only the first depends on the shape, through its id. The others are
  // constant filling, but their number and column counts have to stay as they are because a reader
  // goes by position.
  seven(id, 1, 2, 1, 1, 1, 1);
  seven(1, 0, 0, 0, 0, 0, 0);
  seven(0, 0, 0, 0, 0, 0, 0);
  Put(f, Printf("%10d%10d%10d%10d%10d%10d\n", 0, 0, 0, 0, 0, 0));
  seven(0, 0, 0, 0, 0, 0, 0);
  seven(0, 0, 0, 0, 0, 0, 0);
  Put(f, Printf("%10d%10d%10d%10d%10d%10d\n", 0, 0, 0, 0, 0, 0));
  Put(f, _AIIFormatDouble("%1.7E", -1) + "\n");
  const double height = layer->nHeightField >= 0 ? FieldNumber(layer, shape, layer->nHeightField) : 0;
  // Text records use the 14-decimal format for height and position in either precision, unlike the
  // coordinates of the other sections.
  Put(f, _AIIFormatDouble("%1.14E", height) + _AIIFormatDouble("%1.14E", 0) + _AIIFormatDouble("%1.14E", 0) + "\n");
  for (int k = 0; k < 2; ++k)
    Put(f, _AIIFormatDouble("%1.14E", shape->pasVertices[0].x) + _AIIFormatDouble("%1.14E", shape->pasVertices[0].y) +
               "\n");
  const GDBField* text = layer->nTextField >= 0 && shape->pasRecord ? &shape->pasRecord[layer->nTextField] : nullptr;
  // The string gets a line to itself and is written at full length; a missing one leaves an empty
  // line so that the record keeps its number of lines.
  Put(f, std::string(text && text->s ? text->s : "") + "\n");
}

// Settles the kind of a layer before its first shape and writes its
// section header.
void BeginLayer(AIIFileInfo* f, GDBLayer_t* layer, const GDBShape* shape) {
  AIILayerInfo* info = Info(layer);
  // The kind is settled once for the whole layer. Text and height fields together make it text,
  // then a declared layer type decides, and failing that the first shape: one vertex means labels,
  // anything else arcs. Later shapes that do not fit are counted as not written.
  if (info->kind == AII_KIND_UNKNOWN) {
    if (layer->nTextField >= 0 && layer->nHeightField >= 0)
      info->kind = AII_KIND_TEXT;
    else if (!info->layerType.empty())
      info->kind = strcasecmp(info->layerType.c_str(), "POINTS") == 0 ? AII_KIND_LABELS : AII_KIND_ARCS;
    else
      info->kind = shape && shape->nVertices == 1 ? AII_KIND_LABELS : AII_KIND_ARCS;
  }
  switch (info->kind) {
    case AII_KIND_ARCS:
      Put(f, Printf("ARC  %d\n", Digit(f)));
      break;
    case AII_KIND_LABELS:
      Put(f, Printf("LAB  %d\n", Digit(f)));
      break;
    case AII_KIND_TEXT:
      Put(f, Printf("TX6  %d\nZYQ\n", Digit(f)));
      break;
    case AII_KIND_POLYGONS:
      Put(f, Printf("PAL  %d\n", Digit(f)));
      // Both buffers start with their section headers, so they can later be written out in one go
      // behind the polygon section.
      info->centroids = Printf("CNT  %d\n", Digit(f));
      info->labels = Printf("LAB  %d\n", Digit(f));
      break;
    default:
      break;
  }
  // Comes after the choice of kind because the computed items depend on it. Fields added later
  // would not be in the table, which is why AIIAddField refuses them once a shape number has been
  // handed out.
  DefineTable(f, layer);
}

FILE* CreateFile(const char* path, const char* options) {
  struct stat status;
  // An existing path is refused rather than overwritten, and a null path is reported the same way
  // with an empty name.
  if (!path || stat(path, &status) == 0) IMPErrChar(2, IMP_ERROR, "FILE", path ? path : "");
  FILE* fp = DKOpen(path, AII_FORMAT, "w");
  if (!fp) IMPErrChar(IMPErrno() ? IMPErrno() : 3, IMP_ERROR, "FILE", path);
  // Guards the half-made file while the steps below can still fail. It is disarmed at the end by
  // clearing its pointer.
  AIIFileUnwind undo(fp);
  AIIFileInfo* f = undo.f;
  f->writing = 1;
  f->scanned = 1;
  // Double precision is the default; only options that begin with SINGLEONLY, in any case, turn it
  // off.
  f->doublePrecision = options && strncasecmp(options, "SINGLEONLY", 10) == 0 ? 0 : 1;
  f->options = options ? options : "";
  Geosys2ProjInfo(&f->projection, "METER", 0, 0, 1, 1);
  // The cover name is the file name without directory and extension, in capitals: "roads.e00"
  // gives ROADS. A point in first place is not taken for the start of an extension, so the name
  // never ends up empty that way.
  std::string base = IMPExtractFilenameRef(path, 0);
  const size_t dot = base.rfind('.');
  if (dot != std::string::npos && dot > 0) base.resize(dot);
  for (char& c : base) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  f->cover = base;
  if (RawDefine(fp, 512, 512, 0, 1, RAW_INTERLEAVE_BAND, 0) != 0)
    IMPError(IMPErrno() ? IMPErrno() : 3, IMP_ERROR, "%s", IMPErrString());
  Put(f, "EXP  0 " + std::string(path) + "\n");
  undo.f = nullptr;
  return fp;
}

}  // namespace

std::string _AIIFormatDouble(const char* format, double value) {
  static int trim = -1;
  // Some C libraries print exponents with at least three digits. One probe on the first call finds
  // out which kind this is, and the answer is kept for all later calls.
  if (trim < 0) {
    char probe[32];
    std::snprintf(probe, sizeof probe, "%1.3E", 123.0);
    trim = std::strcmp(probe, "1.230E+002") == 0 ? 1 : 0;
    if (!trim && std::strcmp(probe, "1.230E+02") != 0)
      DebugOver(0, "_AIIFormatDouble(): Unexpected number of digits in exponent!\n");
  }
  char text[64];
  std::snprintf(text, sizeof text, format, std::fabs(value));
  // The sign always takes a column, blank for values that are not negative, so numbers of either
  // sign have the same width: 123 in "%1.3E" comes out as a blank and 1.230E+02.
  std::string out = std::string(value < 0 ? "-" : " ") + text;
  if (trim) {
    const size_t e = out.find_last_of("Ee");
    // Drops the first exponent digit, turning E+002 into E+02. The length test of five characters
    // limits this to exponents printed with three digits.
    if (e != std::string::npos && out.size() - e == 5) out.erase(e + 2, 1);
  }
  return out;
}

// The four numbers of the general creation call mean nothing to this format and are ignored.
// Errors raised inside are trapped and come back as a null file.
FILE* AIICreate(const char* path, int, int, int, int, const char* options) {
  FILE* fp = nullptr;
  if (!IMPTrapHere([&] { fp = CreateFile(path, options); })) return nullptr;
  return fp;
}

GDBLayer_t* AIICreateLayer(FILE* fp, const char* name, const char* description, const char* options) {
  return IMPTrapValue<GDBLayer_t*>(nullptr, [&]() -> GDBLayer_t* {
    AIIFileInfo* f = AIIFind(fp);
    // A file takes one layer by this way, and none after a topology has been written into it.
    if (!f || !f->writing || f->layerCount > 0) return nullptr;
    // Options given when the file was created take precedence over the layer's own, which are read
    // only when the file had none.
    const std::string all = !f->options.empty() ? f->options : options ? options : "";
    int kind = AII_KIND_UNKNOWN;
    StringList tokens = Tokenize(all.c_str());
    for (StringList t = tokens; t && *t; ++t) {
      if (strcasecmp(*t, "POINT") == 0) {
        kind = AII_KIND_LABELS;
      } else if (strcasecmp(*t, "ARC") == 0) {
        kind = AII_KIND_ARCS;
      } else if (strncasecmp(*t, "SINGLEONLY", 10) != 0) {
        // The tokens are released before the error is raised, since control is not expected to
        // come back here afterwards.
        DestroyStringList(tokens);
        IMPError(11, IMP_ERROR, NLSLookup("@IllegalFileCreationOpt_EXP_:Illegal file creation option: %s"),
                 all.c_str());
      }
    }
    DestroyStringList(tokens);
    // Without a POINT or ARC option the kind stays unknown, and BeginLayer decides it when the
    // first shape arrives.
    GDBLayer_t* layer = AIINewLayer(f, kind, description ? description : "");
    std::free(layer->pszName);
    layer->pszName = _HString(name ? name : "");
    _GDBSetNumShapes(layer, 0);
    return layer;
  });
}

int AIIAddField(GDBLayer_t* layer, const char* name, int type, const GDBField*) {
  AIIFileInfo* f = layer ? AIIFind(layer->fp) : nullptr;
  if (!f || !name) return 0;
  // A layer without driver state accepts just the arc list field that a node layer needs, and no
  // other.
  if (!layer->pDriverData) return strcasecmp(name, "ArcIdList") == 0 && type == GDB_FIELD_COUNTED_INT ? 1 : 0;
  const AIILayerInfo* info = Info(layer);
  // Fields are fixed as soon as a shape number has been handed out or the layer is finished.
  if (!f->writing || info->lastHanded > 0 || info->finished) return 0;
  return strcasecmp(name, "RingStart") == 0 && type == GDB_FIELD_COUNTED_INT ? 0 : 1;
}

int AIICreateShape(GDBLayer_t* layer, int previous) {
  AIIFileInfo* f = layer ? AIIFind(layer->fp) : nullptr;
  if (!f) return -1;
  // The node layer built from the arcs holds its shapes in its caches.
  if (!layer->pDriverData) return std::max(previous, GDBGetNumShapes(layer));
  AIILayerInfo* info = Info(layer);
  if (info->finished || !f->writing) return -1;
  // Numbers are handed out in rising order whatever previous says. AIISetShape accepts only
  // numbers up to this one, so a shape has to be created before it is set.
  return ++info->lastHanded;
}

int AIISetShape(GDBLayer_t* layer, int id, const GDBShape* shape) {
  AIIFileInfo* f = layer ? AIIFind(layer->fp) : nullptr;
  if (!f) return -1;
  if (!layer->pDriverData) return id;
  AIILayerInfo* info = Info(layer);
  if (info->finished)
    WriteError(f,
               "@ErrWritingTo_FLN_E00TopoCannotBeModified:Error writing to file %s.\nE00 format topological layers "
               "cannot be modified.\n");
  // The first shape may carry 0 or 1. After it each id must be higher than the last one written;
  // gaps are allowed, but going back is not, because earlier records may already be on disk.
  const bool first = info->lastWritten < 0;
  if (!f->writing || !shape || (first && id != 0 && id != 1) || id > info->lastHanded ||
      (!first && id <= info->lastWritten))
    WriteError(f,
               "@ErrWritingTo_FLN_AIIformatOnlySeqAccess:Error writing to file %s.\nThe AII format supports only "
               "sequential access.\n");
  if (first) BeginLayer(f, layer, shape);
  switch (info->kind) {
    case AII_KIND_ARCS:
      WriteArc(f, layer, id, shape);
      break;
    case AII_KIND_LABELS:
      WriteLabel(f, layer, id, shape);
      break;
    case AII_KIND_TEXT:
      WriteText(f, layer, id, shape);
      break;
    case AII_KIND_POLYGONS:
      WritePolygon(f, layer, id, shape);
      break;
    case AII_KIND_NODES:
      WriteNode(f, layer, id, shape);
      break;
    default:
      break;
  }
  for (int v = 0; v < shape->nVertices; ++v) {
    const GDBVertex& p = shape->pasVertices[v];
    // The first vertex sets both corners, so the bounds never include an origin that no shape
    // touches. They feed the tolerance, BND and TIC output on close.
    if (!f->boundsValid) {
      f->boundsMin = f->boundsMax = p;
      f->boundsValid = 1;
    }
    f->boundsMin.x = std::min(f->boundsMin.x, p.x);
    f->boundsMin.y = std::min(f->boundsMin.y, p.y);
    f->boundsMax.x = std::max(f->boundsMax.x, p.x);
    f->boundsMax.y = std::max(f->boundsMax.y, p.y);
  }
  info->lastWritten = id;
  return id;
}

void AIIFinishLayer(AIIFileInfo* f, GDBLayer_t* layer) {
  AIILayerInfo* info = Info(layer);
  // Finishing twice has no effect. Topology layers are finished right after writing, and
  // AIIFinishFile goes over all layers once more.
  if (!info || info->finished) return;
  info->finished = 1;
  if (info->notWritten > 0) {
    const char* message =
        info->kind == AII_KIND_TEXT
            ? "@_NUM_ShapesNotWrittenToTestBecause1Vertex:%d shapes not written to text layer, because they did\nnot "
              "have only 1 vertex - %s.\n"
        : info->kind == AII_KIND_LABELS
            ? "@_NUM_ShapeNotWrittenToPointBecause1Vertex:%d shapes not written to point layer, because they did\nnot "
              "have only 1 vertex - %s.\n"
            : "@_NUM_ShapesNotWrittenToArcCause2Vertices:%d shapes not written to arc layer, because they had\nless "
              "than 2 vertices - %s.\n";
    IMPError(-1, IMP_WARNING, NLSLookup(message), info->notWritten, DKName(f->handle));
  }
  // The section header is written with the first shape, so a layer that never got one needs no end
  // mark either.
  if (info->lastWritten < 0) return;
  switch (info->kind) {
    case AII_KIND_ARCS:
      Put(f, kEnd7);
      break;
    case AII_KIND_LABELS:
      Put(f, LabelEnd(f));
      break;
    case AII_KIND_TEXT:
      Put(f, Printf("%10d%10d%10d%10d%10d%10d%10d\n", -1, 0, 0, 0, 0, 0, 0));
      break;
    case AII_KIND_POLYGONS:
      // The polygon section is closed before the collected centroids and labels follow, each with
      // its own end. In double precision the end mark takes a second line for the coordinates, as
      // the polygon records do.
      Put(f, kEnd7);
      if (f->doublePrecision) Put(f, Coordinate(f, 0) + Coordinate(f, 0) + "\n");
      Put(f, info->centroids + kEnd7);
      Put(f, info->labels + LabelEnd(f));
      info->centroids.clear();
      info->labels.clear();
      break;
    default:
      break;
  }
}

void AIIFinishFile(AIIFileInfo* f) {
  // Open shape sections have to be closed first, since everything below starts new sections.
  for (int i = 0; i < f->layerCount; ++i) AIIFinishLayer(f, f->layers[i]);
  const int digit = Digit(f);
  if (f->boundsValid) {
    Put(f, Printf("TOL  %d\n", digit));
    const double w = f->boundsMax.x - f->boundsMin.x;
    for (int k = 1; k <= 10; ++k) {
      // For a width of 1000 the first tolerance is 0.1, the second to fifth are 0, the sixth is 10
      // and the rest are 1. Small values are raised to 0.002, but 0 stays 0.
      double tolerance = k == 1 ? w * 0.0001 : k <= 5 ? 0 : k == 6 ? w * 0.01 : w * 0.001;
      if (tolerance != 0 && tolerance < 0.002) tolerance = 0.002;
      Put(f, Printf("%10d%10d%s\n", k, 2, Coordinate(f, tolerance).c_str()));
    }
    Put(f, kEnd7);
  }
  Put(f, Printf("SIN  %d\nEOX\n", digit));
  if (f->projectionKnown) {
    Put(f, Printf("PRJ  %d\n", digit));
    StringList lines = WriteArcInfoProjectionFile(&f->projection);
    // Each projection line is followed by a line with a lone tilde.
    for (StringList l = lines; l && *l; ++l) Put(f, std::string(*l) + "\n~\n");
    DestroyStringList(lines);
    Put(f, "EOP\n");
  }
  bool info = false;
  // The INFO section header is written just before the first table, so a file without tables or
  // bounds has no such section and no EOI.
  auto openInfo = [&] {
    if (!info) Put(f, Printf("IFO  %d\n", digit));
    info = true;
  };
  for (int i = 0; i < f->layerCount; ++i) {
    GDBLayer_t* layer = f->layers[i];
    AIILayerInfo* li = Info(layer);
    if (!li || li->writeItems.empty()) continue;
    openInfo();
    // The suffix tells a reader which shapes the table belongs to; labels and polygons share PAT.
    const char* suffix = li->kind == AII_KIND_ARCS    ? "AAT"
                         : li->kind == AII_KIND_NODES ? "NAT"
                         : li->kind == AII_KIND_TABLE ? (layer->pszName ? layer->pszName : "")
                                                      : "PAT";
    WriteTable(f, layer, suffix);
  }
  if (f->boundsValid) {
    // The bounds and tics are INFO tables too: they open the section when
    // no layer did.
    openInfo();
    const std::string bnd = Printf("%-.28s.%-3.3s", f->cover.c_str(), "BND");
    // Four items of eight bytes make the record length of 32. The single record prints as 4 times
    // 24 = 96 characters and is split into lines of 80 and 16.
    Put(f, Printf("%-32.32sXX%4d%4d%4d%10d\n", bnd.c_str(), 4, 4, 32, 1));
    for (const char* line : {"XMIN              8-1   14-1  18 5 60-1  -1  -1-1                   1-",
                             "YMIN              8-1   94-1  18 5 60-1  -1  -1-1                   2-",
                             "XMAX              8-1  174-1  18 5 60-1  -1  -1-1                   3-",
                             "YMAX              8-1  254-1  18 5 60-1  -1  -1-1                   4-"})
      Put(f, std::string(line) + "\n");
    // The items are eight bytes wide: their values take 24 characters in
    // either precision.
    auto wide = [](double v) { return _AIIFormatDouble("%1.17E", v); };
    const std::string record =
        wide(f->boundsMin.x) + wide(f->boundsMin.y) + wide(f->boundsMax.x) + wide(f->boundsMax.y);
    for (size_t at = 0; at < record.size(); at += 80) Put(f, Printf("%.80s\n", record.c_str() + at));
    const std::string tic = Printf("%-.28s.%-3.3s", f->cover.c_str(), "TIC");
    Put(f, Printf("%-32.32sXX%4d%4d%4d%10d\n", tic.c_str(), 3, 3, 20, 4));
    for (const char* line : {"IDTIC             4-1   14-1   5-1 50-1  -1  -1-1                   1-",
                             "XTIC              8-1   54-1  18 5 60-1  -1  -1-1                   2-",
                             "YTIC              8-1  134-1  18 5 60-1  -1  -1-1                   3-"})
      Put(f, std::string(line) + "\n");
    // The tics are the corners of the bounds, from the lower left by way of the upper left round
    // to the lower right. A record of 11 + 24 + 24 = 59 characters fits on one line.
    const double tics[4][2] = {{f->boundsMin.x, f->boundsMin.y},
                               {f->boundsMin.x, f->boundsMax.y},
                               {f->boundsMax.x, f->boundsMax.y},
                               {f->boundsMax.x, f->boundsMin.y}};
    for (int k = 0; k < 4; ++k) Put(f, Printf("%11d", k + 1) + wide(tics[k][0]) + wide(tics[k][1]) + "\n");
  }
  if (info) Put(f, "EOI\n");
  Put(f, "EOS\n");
  // Whatever is still below the flush limit reaches the file here; without this call the end of
  // the file would be lost.
  Flush(f);
}

namespace {

// Writes a layer of a topology as a new layer of the file, sharing the
// source's topology through the layer's state: the areas' first polygon
// is the outside, bounded by the arcs open to it.
GDBLayer_t* AIIWriteTopoLayer(AIIFileInfo* f, GDBLayer_t* source, int kind, GDBProgressFunc progress, double start,
                              int step, const std::vector<int32_t>& open) {
  GDBLayer_t* layer = AIINewLayer(f, kind, "Topological Layer");
  std::free(layer->pszName);
  layer->pszName = _HString("Topo");
  _GDBSetNumShapes(layer, 0);
  AIILayerInfo* info = Info(layer);
  info->topology = 1;
  info->source = source;
  // The fields are copied in the same order, so the field indexes in the source's topology link
  // are also valid for the new layer's shapes. DefineTable and WriteArc rely on that.
  for (int i = 0; i < source->nFields; ++i) {
    const GDBDefn& d = source->pasFieldDefn[i];
    GDBDefineNewField(layer, d.pszName, d.pszDescription, d.nType, &d.uDefault, d.pszFormat);
  }
  const GDBTopoLink* link = source->psTopo;
  if (kind == AII_KIND_POLYGONS) {
    GDBShape* outside = GDBShapeAlloc(layer);
    const int field = link ? link->nAreaArcListField : -1;
    if (field >= 0 && field < layer->nFields) {
      // The outside polygon's arc list is made from the open arcs in the counted form, length
      // first. The allocated field value is released before the new list takes its place.
      GDBFieldFree(GDB_FIELD_COUNTED_INT, &outside->pasRecord[field]);
      int32_t* list = static_cast<int32_t*>(std::malloc(sizeof(int32_t) * (open.size() + 1)));
      list[0] = static_cast<int32_t>(open.size());
      std::copy(open.begin(), open.end(), list + 1);
      outside->pasRecord[field].l = list;
    }
    GDBOwnedShape owner(layer, outside);
    info->sourceId = -1;
    // Written first so that it receives number 1, which leaves 2 onwards for the real areas, as
    // the area map assumes.
    AIISetShape(layer, AIICreateShape(layer, -1), outside);
  }
  int done = 0;
  for (int id = GDBGetFirst(source); id != -1; id = GDBGetNext(source, id)) {
    GDBOwnedShape shape(source, GDBGetShape(source, id));
    if (!shape.shape) continue;
    // The shape is written under its new number, while the topology calls and the arc map need the
    // source's id, so that is passed along in the layer's state.
    info->sourceId = id;
    AIISetShape(layer, AIICreateShape(layer, -1), shape.shape);
    // The step is a fiftieth of all shapes, rounded up, so each report adds 0.02 to the share at
    // which this layer began.
    if (progress && ++done % step == 0) progress(start + 0.02 * (done / step), nullptr, nullptr);
  }
  // The section has to be closed now, before the next layer of the topology writes its own header
  // into the same file.
  AIIFinishLayer(f, layer);
  _GDBSetNumShapes(layer, info->lastHanded);
  return layer;
}

int WriteTopology(FILE* fp, GDBLayer_t* arcs, GDBLayer_t** newArcs, GDBLayer_t* areas, GDBLayer_t** newAreas,
                  GDBLayer_t* nodes, GDBLayer_t** newNodes, GDBProgressFunc progress) {
  AIIFileInfo* f = AIIFind(fp);
  // The numbering state belongs to the whole file, so a topology can only go into a file that has
  // no layer yet.
  if (!f || !f->writing || f->layerCount > 0) return 0;
  GDBLayer_t* any = arcs ? arcs : areas ? areas : nodes;
  if (any && !any->psTopo) GDBLinkTopoLayers(arcs, nodes, areas);
  f->arcTopology = 1;
  // The maps have to exist before the first arc is written, because arc records already name nodes
  // and polygons. Areas start at 2 since 1 is the outside polygon.
  f->nodeMap = AIIBuildRenumberMap(nodes, 1);
  f->areaMap = AIIBuildRenumberMap(areas, 2);
  f->areaMapped = areas ? 1 : 0;
  f->topoAreas = areas;
  f->arcMap = AIIBuildRenumberMap(arcs, 1);
  // The arcs open to the outside bound the outside polygon; the pieces of
  // split arcs take node numbers after the highest.
  std::vector<int32_t> open;
  const GDBTopoLink* link = arcs ? arcs->psTopo : nullptr;
  for (int id = arcs ? GDBGetFirst(arcs) : -1; id != -1; id = GDBGetNext(arcs, id)) {
    const GDBShape* arc = GDBGetShapeRef(arcs, id);
    if (!arc || !link) continue;
    f->highestNode = std::max({f->highestNode, NodeNumber(f, TopoValue(arc, link->nStartNodeField)),
                               NodeNumber(f, TopoValue(arc, link->nEndNodeField))});
    // An arc open on both sides is still listed once. Without an area layer there is no outside
    // polygon, and the list stays empty.
    if (areas && (NoArea(f, TopoValue(arc, link->nLeftAreaField)) || NoArea(f, TopoValue(arc, link->nRightAreaField))))
      open.push_back(id);
  }
  const int arcCount = arcs ? GDBGetNumShapes(arcs) : 0;
  const int areaCount = areas ? GDBGetNumShapes(areas) : 0;
  const int nodeCount = nodes ? GDBGetNumShapes(nodes) : 0;
  // The added 1 keeps the divisions below defined when all layers are empty.
  const double n = arcCount + areaCount + nodeCount + 1;
  const int step = static_cast<int>(n) / 50 + 1;
  GDBLayer_t* made[3] = {nullptr, nullptr, nullptr};
  // The order matters: splitting arcs changes the arc map and fills the list of pieces, and both
  // polygons and nodes read them.
  if (arcs) made[0] = AIIWriteTopoLayer(f, arcs, AII_KIND_ARCS, progress, 0, step, open);
  if (areas) made[1] = AIIWriteTopoLayer(f, areas, AII_KIND_POLYGONS, progress, arcCount / n, step, open);
  if (nodes) made[2] = AIIWriteTopoLayer(f, nodes, AII_KIND_NODES, progress, (arcCount + areaCount) / n, step, open);
  if (newArcs) *newArcs = made[0];
  if (newAreas) *newAreas = made[1];
  if (newNodes) *newNodes = made[2];
  // The first layer with a real projection decides, areas before arcs before nodes. Pixel
  // coordinates do not count as one, and when nothing is found the state set at creation stays.
  for (GDBLayer_t* layer : {areas, arcs, nodes}) {
    ProjInfo_t projection = {};
    if (!layer || GDBGetProjectionInfo(layer, &projection) <= 0 || strncasecmp(projection.geosys, "PIXEL", 5) == 0)
      continue;
    f->projection = projection;
    f->projectionKnown = 1;
    break;
  }
  return 1;
}

}  // namespace

// The three unnamed strings are not used. The result is 1 on success and 0 when the file cannot
// take a topology or an error was trapped.
int AIIWriteTopology(FILE* fp, GDBLayer_t* arcs, GDBLayer_t** newArcs, const char*, GDBLayer_t* areas,
                     GDBLayer_t** newAreas, const char*, GDBLayer_t* nodes, GDBLayer_t** newNodes, const char*,
                     GDBProgressFunc progress) {
  return IMPTrapValue(0, [&] { return WriteTopology(fp, arcs, newArcs, areas, newAreas, nodes, newNodes, progress); });
}
