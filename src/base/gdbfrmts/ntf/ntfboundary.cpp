// The NTF Boundary-Line driver: boundary lines, the areas they enclose
// (polygons built from chains of lines in the area release, seed points in
// the older seed release) and the collections of areas that form
// administrative units.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/ntf/ntfproduct.h"

namespace {

// Reads boundary lines, areas and collections from two releases of the product whose records
// differ. Open tells the releases apart by a name near the top of the volume and stores the result
// in file->release, which Index and the reading functions consult, so it must be set before they
// run. Index notes where each feature starts, in one list per layer: 0 lines, 1 areas, 2
// collections. Read picks the function for the layer's kind; coded attributes pass through Lookup
// and Take, while ReadPolygon fetches the shapes of layer 0 and joins them into rings.
enum { kSeedRelease = 0, kAreaRelease = 1 };
const double kTenth = 0.1;

// Codes are known by the product of their two character codes.
int CodeOf(const char* code) { return static_cast<unsigned char>(code[0]) * static_cast<unsigned char>(code[1]); }
// Lets Lookup spell its codes as letters and still use the same arithmetic as for codes in the
// data: F and C give 70 * 67 = 4690. Order is lost, so CF would match too; a new code needs a
// product different from the others in its table.
int CodeOf(const char a, const char b) {
  const char code[2] = {a, b};
  return CodeOf(code);
}

// ---- fields ----

const NTFFieldDef kSeedLine[] = {{"LINE_ID", GDB_FIELD_INTEGER, "Line Id"},
                                 {"FEATCODE", GDB_FIELD_INTEGER, "Feature Code"},
                                 {"LINK_ID", GDB_FIELD_INTEGER, "Link ID"},
                                 {"MHW", GDB_FIELD_STRING, "MHW Flag"},
                                 {"CHANGETYPE", GDB_FIELD_STRING, "Change Type"},
                                 {"LEVEL", GDB_FIELD_STRING, "Level"},
                                 {"SUPERSEDEDATE", GDB_FIELD_STRING, "Superseded Date"}};
// The positions are the field numbers in Lookup's seed branches. POINT_NUM is the exception, as
// ReadSeed takes it from the geometry record.
const NTFFieldDef kSeed[] = {{"POINT_NUM", GDB_FIELD_INTEGER, "Point Number"},
                             {"FEATCODE", GDB_FIELD_INTEGER, "Feature Code"},
                             {"POLY_ID", GDB_FIELD_INTEGER, "Polygon Id"},
                             {"AREA", GDB_FIELD_DOUBLE, "Polygon Area(Hectares)"},
                             {"ADMIN", GDB_FIELD_INTEGER, "Admin Area Id"},
                             {"OPCS", GDB_FIELD_STRING, "OPCS Code"},
                             {"NAME", GDB_FIELD_STRING, "Name"}};
// RingStart is a counted array: its first element is the number of starts that follow. The first
// ring begins at vertex 0 and is not listed.
const NTFFieldDef kPolygon[] = {{"GPI", GDB_FIELD_INTEGER, nullptr},
                                {"HA", GDB_FIELD_INTEGER, nullptr},
                                {"RingStart", GDB_FIELD_COUNTED_INT, nullptr}};
// The seed release uses just the first four columns, the area release all eight, so fields 4 to 7
// may be named only by the area release's entries.
const NTFFieldDef kCollect[] = {{"COLLECT_ID", GDB_FIELD_INTEGER, "Collect Number"},
                                {"ADMIN_ID", GDB_FIELD_INTEGER, "Admin Area Id"},
                                {"OPCS", GDB_FIELD_STRING, "OPCS Code"},
                                {"NAME", GDB_FIELD_STRING, "Name"},
                                {"AC", GDB_FIELD_STRING, nullptr},
                                {"NB", GDB_FIELD_STRING, nullptr},
                                {"NA", GDB_FIELD_STRING, nullptr},
                                {"TY", GDB_FIELD_STRING, nullptr}};

// ---- attribute entries ----

enum EntryTable { kSeedLineEntries, kSeedEntries, kSeedCollectEntries, kAreaCollectEntries };

NTFEntry Lookup(const char* code, const void* context) {
  const EntryTable table = *static_cast<const EntryTable*>(context);
  const int c = CodeOf(code);
  const bool line = table == kSeedLineEntries, seed = table == kSeedEntries, collect = table == kSeedCollectEntries;
  // The area release's collections have a table of their own; the other three tables share the
  // tests after this block.
  if (table == kAreaCollectEntries) {
    if (c == CodeOf('A', 'C')) return {3, 4, false};
    if (c == CodeOf('A', 'I')) return {6, 1, false};
    if (c == CodeOf('N', 'B')) return {3, 5, false};
    if (c == CodeOf('O', 'P')) return {6, 2, false};
    if (c == CodeOf('T', 'Y')) return {2, 7, false};
    if (c == CodeOf('N', 'M')) return {NTFEntry::kText, 3, false};
    if (c == CodeOf('N', 'A')) return {NTFEntry::kToMark, 6, true};
    return {NTFEntry::kEnd, -1, false};
  }
  // A code known to the shared tests keeps its width even where the table has no column for it,
  // and the field is then -1. AI, for example, is 6 wide everywhere, but goes to field 4 for
  // seeds, field 1 for collections and nowhere for lines.
  if (c == CodeOf('F', 'C')) return {4, line || seed ? 1 : -1, false};
  if (c == CodeOf('L', 'K')) return {10, line ? 2 : -1, false};
  if (c == CodeOf('H', 'W')) return {1, line ? 3 : -1, false};
  if (c == CodeOf('L', 'V')) return {2, line ? 5 : -1, false};
  if (c == CodeOf('S', 'D')) return {8, line ? 6 : -1, false};
  if (c == CodeOf('P', 'I')) return {6, seed ? 2 : -1, false};
  if (c == CodeOf('A', 'I')) return {6, seed ? 4 : collect ? 1 : -1, false};
  if (c == CodeOf('H', 'A')) return {8, seed ? 3 : -1, false};
  if (c == CodeOf('O', 'P')) return {6, seed ? 5 : collect ? 2 : -1, false};
  if (c == CodeOf('N', 'M')) return {NTFEntry::kText, seed ? 6 : collect ? 3 : -1, false};
  return {NTFEntry::kEnd, -1, false};
}

// The area is written in thousandths of a hectare.
void Take(int field, const std::string& value, void* target) {
  NTFEntryTarget* t = static_cast<NTFEntryTarget*>(target);
  // AREA is the one double column in these tables, so the type is enough to recognise it: 00012345
  // becomes 12.345. Other values go to NTFTakeTyped.
  if (t->layer->pasFieldDefn[field].nType == GDB_FIELD_DOUBLE)
    t->shape->pasRecord[field].d = std::atof(value.c_str()) * 0.001;
  else
    NTFTakeTyped(field, value, target);
}

void ReadEntries(const std::string& record, NTFLines* lines, EntryTable table, GDBShape* shape,
                 const GDBLayer_t* layer) {
  NTFEntryTarget target{shape, layer};
  NTFReadEntries(NTFJoinRecord(record, lines), Lookup, &table, Take, &target);
}

bool Continues(const std::string& line) {
  const size_t mark = NTFMarkIndex(line);
  // The character at the mark is '1' when the record goes on in the next line. The size test
  // covers a line without a mark.
  return mark < line.size() && line[mark] == '1';
}

// ---- open ----

// The feature index: lines, polygons (the lines of each read over) and
// collections.
void Index(NTFProductInfo_t* file, NTFLines* lines) {
  lines->Rewind();
  std::string line;
  for (;;) {
    // Taken before the line is read, so that it points at the feature's first record, which is the
    // one the reading functions expect to see first.
    const int64_t position = lines->Tell();
    if (!lines->Next(&line) || NTFBegins(line, "99")) break;
    // In the seed release a line starts directly with its 21 record. In the area release 21 is the
    // geometry belonging to a 23 record and must not count as a feature.
    if (NTFBegins(line, "23") || (file->release == kSeedRelease && NTFBegins(line, "21"))) {
      file->positions[0].push_back(position);
    } else if (NTFBegins(line, "31")) {
      file->positions[1].push_back(position);
      const int64_t after = lines->Tell();
      if (!lines->Next(&line)) break;
      if (file->release == kAreaRelease) {
        if (NTFBegins(line, "24"))
          while (!NTFBegins(line, "33") && lines->Next(&line)) {
          }
        else
          lines->Seek(after);
      } else {
        // A seed has a 21 record of its own for its point. Reading past it here keeps it from
        // being listed as a boundary line.
        while (!NTFBegins(line, "21") && lines->Next(&line)) {
        }
      }
    } else if (NTFBegins(line, "34")) {
      file->positions[2].push_back(position);
    }
  }
}

bool Open(NTFProductInfo_t* file, NTFLines* lines, const char* base) {
  std::string line;
  // Leaves the third line of the volume in line; the fourth is tried only if the name is not found
  // there.
  for (int i = 0; i < 3; ++i) lines->Next(&line);
  bool area = line.find("ADMIN_AREA_ID") != std::string::npos;
  if (!area && lines->Next(&line)) area = line.find("ADMIN_AREA_ID") != std::string::npos;
  file->release = area ? kAreaRelease : kSeedRelease;
  if (!NTFReadSection(file, lines, &line)) return false;
  file->multiplier = kTenth;
  lines->Next(&line);
  GDBLayer_t* lineLayer = NTFAddLayer(file, base, "-Line");
  GDBLayer_t* areas = NTFAddLayer(file, base, area ? "-Polygon" : "-PolygonSeed");
  GDBLayer_t* collect = NTFAddLayer(file, base, "-Collect");
  // Only the seed release gets an extent here, a fixed square of 25000 units from the origin.
  if (!area) {
    file->minX = file->xOrigin;
    file->minY = file->yOrigin;
    file->maxX = file->xOrigin + 25000;
    file->maxY = file->yOrigin + 25000;
    NTFSetExtent(file);
  }
  // The area release uses the first three columns of the table, the seed release all seven.
  NTFAddFields(lineLayer, kSeedLine, area ? 3 : 7);
  if (area)
    NTFAddFields(areas, kPolygon, 3);
  else
    NTFAddFields(areas, kSeed, 7);
  NTFAddFields(collect, kCollect, area ? 8 : 4);
  Index(file, lines);
  return true;
}

// ---- shapes ----

void ReadLine(NTFProductInfo_t* file, NTFLines* lines, GDBShape* shape, const GDBLayer_t* layer) {
  std::string record, last, line;
  if (!lines->Next(&record)) return;
  GDBField* f = shape->pasRecord;
  if (file->release == kSeedRelease) {
    if (!NTFBegins(record, "21")) return;
    f[0].i = NTFColumnInt(record, 3, 6);
    // Coordinates are whole tenths of a unit, so 12345 lies 1234.5 units from the origin. This
    // release writes them with 6 digits, the area release with 8.
    NTFSetShapeVertices(shape, file, NTFReadPairs(record, 6, lines, &last), kTenth);
    if (lines->Next(&line)) ReadEntries(line, lines, kSeedLineEntries, shape, layer);
    return;
  }
  if (!NTFBegins(record, "23")) return;
  f[0].i = NTFColumnInt(record, 3, 6);
  if (!lines->Next(&line) || !NTFBegins(line, "21")) return;
  NTFSetShapeVertices(shape, file, NTFReadPairs(line, 8, lines, &last), kTenth);
  if (lines->Next(&line) && NTFBegins(line, "14")) {
    // This attribute record is read by fixed columns, not by codes: LINK_ID from 11 to 20 and
    // FEATCODE from 23 to 26.
    f[2].i = NTFColumnInt(line, 11, 10);
    f[1].i = NTFColumnInt(line, 23, 4);
  }
}

// The parts of a chain record: line identifier and direction.
std::vector<std::pair<int, int>> ChainParts(std::string line, NTFLines* lines) {
  std::vector<std::pair<int, int>> parts;
  // A negative count is treated as 0 and gives an empty chain.
  const int count = std::max(NTFColumnInt(line, 9, 4), 0);
  size_t at = 12;
  for (int k = 0; k < count; ++k) {
    const size_t mark = NTFMarkIndex(line);
    // A part takes seven characters, six for the identifier and one for the direction, and is not
    // split between lines. With the mark at index 75, nine parts fit from index 12 on; the tenth
    // is read from index 2 of the next line, just behind the descriptor. If that line is missing,
    // the parts found so far are returned.
    if (mark < at + 7) {
      if (!lines->Next(&line)) break;
      at = 2;
    }
    parts.emplace_back(NTFColumnInt(line, static_cast<int>(at) + 1, 6),
                       NTFColumnInt(line, static_cast<int>(at) + 7, 1));
    at += 7;
  }
  return parts;
}

void ReadPolygon(NTFProductInfo_t* file, NTFLines* lines, GDBShape* shape) {
  std::string record, line;
  if (!lines->Next(&record) || !NTFBegins(record, "31") || !lines->Next(&line)) return;
  GDBField* f = shape->pasRecord;
  std::vector<std::vector<std::pair<int, int>>> rings;
  // Attributes directly after the header mean a polygon with a single chain. Otherwise the chains
  // come first, one per ring, and the attributes follow the 33 record.
  if (NTFBegins(line, "14")) {
    f[0].i = NTFColumnInt(line, 11, 6);
    f[1].i = NTFColumnInt(line, 19, 12);
    if (lines->Next(&line)) rings.push_back(ChainParts(line, lines));
  } else {
    for (;;) {
      rings.push_back(ChainParts(line, lines));
      if (!lines->Next(&line)) break;
      if (NTFBegins(line, "33")) {
        // A 33 record may run over several lines, which must be used up before the attribute
        // record can be read.
        while (Continues(line) && lines->Next(&line)) {
        }
        if (lines->Next(&line) && NTFBegins(line, "14")) {
          f[0].i = NTFColumnInt(line, 11, 6);
          f[1].i = NTFColumnInt(line, 19, 12);
        }
        break;
      }
      // One more record stands between two chains; it is skipped so that the next round starts on
      // a chain.
      if (!lines->Next(&line)) break;
    }
  }
  // Each part's line shape, reversed for direction 2; a ring's later parts
  // leave out the node they share with the part before.
  GDBLayer_t* lineLayer = file->layers[0];
  std::vector<GDBVertex> vertices;
  std::vector<int32_t> starts;
  for (size_t r = 0; r < rings.size(); ++r) {
    // Noted before the ring's vertices are added. Rings of 5 and 4 vertices give the single start
    // 5, stored below as the array 1, 5.
    if (r > 0) starts.push_back(static_cast<int32_t>(vertices.size()));
    bool first = true;
    for (const auto& part : rings[r]) {
      // Line identifiers count from 1 and shape indexes from 0. A line that yields no shape is
      // left out of the ring.
      GDBShape* piece = NTFBLGetShape(lineLayer, part.first - 1);
      if (!piece) continue;
      // The vertices are copied because the shape is freed on the next line.
      std::vector<GDBVertex> v(piece->pasVertices, piece->pasVertices + std::max(piece->nVertices, 0));
      GDBShapeFree(lineLayer, piece);
      if (part.second == 2) std::reverse(v.begin(), v.end());
      // An empty part must be skipped before the insertion, where begin() + 1 would be invalid. It
      // also leaves first set, so the next part keeps its first node.
      if (v.empty()) continue;
      // Two lines of 10 and 6 vertices that share a node give 15 vertices.
      vertices.insert(vertices.end(), v.begin() + (first ? 0 : 1), v.end());
      first = false;
    }
  }
  std::free(shape->pasVertices);
  // At least one element is requested, since calloc may return null for a size of 0. The count
  // stored below is still the true number.
  shape->pasVertices = static_cast<GDBVertex*>(std::calloc(std::max<size_t>(vertices.size(), 1), sizeof(GDBVertex)));
  std::copy(vertices.begin(), vertices.end(), shape->pasVertices);
  shape->nVertices = static_cast<int32_t>(vertices.size());
  std::free(f[2].l);
  f[2].l = static_cast<int32_t*>(std::calloc(starts.size() + 1, sizeof(int32_t)));
  f[2].l[0] = static_cast<int32_t>(starts.size());
  std::copy(starts.begin(), starts.end(), f[2].l + 1);
}

void ReadSeed(NTFProductInfo_t* file, NTFLines* lines, GDBShape* shape, const GDBLayer_t* layer) {
  std::string record, line;
  if (!lines->Next(&record) || !NTFBegins(record, "31")) return;
  while (lines->Next(&line) && !NTFBegins(line, "14")) {
  }
  if (!NTFBegins(line, "14")) return;
  ReadEntries(line, lines, kSeedEntries, shape, layer);
  while (lines->Next(&line) && !NTFBegins(line, "21")) {
  }
  if (!NTFBegins(line, "21")) return;
  // The number comes from the geometry record, not from the 31 record that starts the seed.
  shape->pasRecord[0].i = NTFColumnInt(line, 3, 6);
  NTFSetShapePoint(shape, file->xOrigin + NTFColumnInt(line, 14, 6) * kTenth,
                   file->yOrigin + NTFColumnInt(line, 20, 6) * kTenth);
}

void ReadCollection(NTFProductInfo_t* file, NTFLines* lines, GDBShape* shape, const GDBLayer_t* layer) {
  std::string record, line;
  if (!lines->Next(&record) || !NTFBegins(record, "34")) return;
  while (lines->Next(&line) && !NTFBegins(line, "14")) {
  }
  if (NTFBegins(line, "14"))
    ReadEntries(line, lines, file->release == kAreaRelease ? kAreaCollectEntries : kSeedCollectEntries, shape, layer);
  // Stands outside the test, so a collection without an attribute record still gets its number
  // from the 34 record.
  shape->pasRecord[0].i = NTFColumnInt(record, 3, 6);
}

void Read(NTFProductInfo_t* file, int index, NTFLayerKind kind, int, NTFLines* lines, GDBShape* shape) {
  const GDBLayer_t* layer = file->layers[index];
  switch (kind) {
    case NTF_LINE:
      ReadLine(file, lines, shape, layer);
      break;
    case NTF_POLYGON:
      ReadPolygon(file, lines, shape);
      break;
    case NTF_POLYGON_SEED:
      ReadSeed(file, lines, shape, layer);
      break;
    case NTF_COLLECT:
      ReadCollection(file, lines, shape, layer);
      break;
    default:
      break;
  }
}

const NTFProduct kBoundaryLine = {
    136, "NTF Boundary Line", '3', {"Boundary-Line", nullptr, nullptr}, 3, 0.9996, false, Open, Read};

}  // namespace

NTF_PRODUCT_SLOTS(BL, kBoundaryLine)
