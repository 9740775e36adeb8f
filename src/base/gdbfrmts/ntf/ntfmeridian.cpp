// The NTF Meridian driver: roads, railways and boundaries as lines, named
// places as points and independent text, their attributes the coded
// entries of attribute records.
#include <cstring>

#include "base/gdb/vector/gdblayer.h"
#include "base/gdbfrmts/ntf/ntfproduct.h"

namespace {

// These values are layer indices and must agree with three other places: the order of the
// NTFAddLayer calls in Open, the columns of Code::field and the results of LayerOf.
enum { kLine = 0, kPoint = 1, kText = 2 };

// A field's position here is its index in the shape record, so kCodes and the literal indices in
// Read depend on this order. Field 0 has no code; Read takes it from the feature's first record. A
// null description leaves the field without one.
const NTFFieldDef kLineFields[] = {{"LineId", GDB_FIELD_INTEGER, "Line Id"},
                                   {"FeatCode", GDB_FIELD_INTEGER, "Feature Code"},
                                   {"MeridianId", GDB_FIELD_STRING, "OS Meridian Database Reference"},
                                   {"RoadNum", GDB_FIELD_STRING, "Road Number"},
                                   {"TrunkRoad", GDB_FIELD_STRING, "Trunk Road"},
                                   {"RailwayId", GDB_FIELD_STRING, "Railway Identifier"},
                                   {"L_Country", GDB_FIELD_STRING, "Left Country"},
                                   {"R_Country", GDB_FIELD_STRING, "Right Country"},
                                   {"L_District", GDB_FIELD_STRING, nullptr},
                                   {"R_District", GDB_FIELD_STRING, nullptr}};
const NTFFieldDef kPointFields[] = {{"PointId", GDB_FIELD_INTEGER, "Point Number"},
                                    {"FeatCode", GDB_FIELD_INTEGER, "Feature Code"},
                                    {"MeridianId", GDB_FIELD_STRING, "OS Meridian Database Reference"},
                                    {"JunctName", GDB_FIELD_STRING, "Junction Name"},
                                    {"RoundAbout", GDB_FIELD_STRING, "Round About"},
                                    {"StationId", GDB_FIELD_STRING, "Station Identifier"},
                                    {"ProperName", GDB_FIELD_STRING, "Proper Name"},
                                    {"GlobalId", GDB_FIELD_STRING, "Global Identifier"},
                                    {"AdminName", GDB_FIELD_STRING, "Administrative Area Name"},
                                    {"DevelopId", GDB_FIELD_STRING, "Developed Land Use Area"},
                                    {"IndependText", GDB_FIELD_STRING, "Independent Text"}};
// Only fields 1 and 6 come from attribute codes here; Read cuts the others from fixed columns.
const NTFFieldDef kTextFields[] = {
    {"TextId", GDB_FIELD_INTEGER, "Text Number"},         {"FeatCode", GDB_FIELD_INTEGER, "Feature Code"},
    {"TextFont", GDB_FIELD_STRING, "Text Font"},          {"TextHeight", GDB_FIELD_STRING, "Text Height"},
    {"Digposn", GDB_FIELD_STRING, "Digitising Position"}, {"Orient", GDB_FIELD_STRING, "Orientation(degrees)"},
    {"Text", GDB_FIELD_STRING, "Independent Text"}};

// Each code's value width and the field it fills in the point, line and
// text layers (-1: read over there).
struct Code {
  const char* code;
  // 0 marks a value of varying length, which Lookup turns into NTFEntry::kText so that it runs to
  // a backslash.
  int width;
  int field[3];  // by kLine, kPoint, kText
};
// TX shows the three columns at work: it fills field 10 of a point, field 6 of a text, and is read
// over on a line.
const Code kCodes[] = {{"FC", 4, {1, 1, 1}},   {"OM", 13, {2, 2, -1}}, {"DA", 13, {-1, 9, -1}}, {"SI", 13, {-1, 5, -1}},
                       {"PI", 6, {-1, 7, -1}}, {"RT", 1, {-1, 4, -1}}, {"JN", 0, {-1, 3, -1}},  {"PN", 0, {-1, 6, -1}},
                       {"NM", 0, {-1, 8, -1}}, {"TX", 0, {-1, 10, 6}}, {"RI", 13, {5, -1, -1}}, {"TR", 1, {4, -1, -1}},
                       {"LC", 6, {6, -1, -1}}, {"RC", 6, {7, -1, -1}}, {"LD", 6, {8, -1, -1}},  {"RD", 6, {9, -1, -1}},
                       {"RN", 0, {3, -1, -1}}};

// Only two characters are compared because the code points into the rest of the record and does
// not end after them. A code outside the table gives kUnknown, on which NTFReadEntries reports it
// and drops the remaining entries.
NTFEntry Lookup(const char* code, const void* context) {
  const int layer = *static_cast<const int*>(context);
  for (const Code& c : kCodes)
    if (std::strncmp(code, c.code, 2) == 0) return {c.width > 0 ? c.width : NTFEntry::kText, c.field[layer], false};
  return {NTFEntry::kUnknown, -1, false};
}

// Records giving -1 are passed over by NTFIndexFeatures, so geometry and attribute records are
// reached only through their feature.
int LayerOf(const std::string& line) {
  if (NTFBegins(line, "23")) return kLine;
  if (NTFBegins(line, "15")) return kPoint;
  if (NTFBegins(line, "43")) return kText;
  return -1;
}

bool Open(NTFProductInfo_t* file, NTFLines* lines, const char* base) {
  std::string line;
  if (!NTFReadSection(file, lines, &line)) return false;
  lines->Next(&line);
  NTFAddFields(NTFAddLayer(file, base, "-Line"), kLineFields, 10);
  NTFAddFields(NTFAddLayer(file, base, "-Point"), kPointFields, 11);
  NTFAddFields(NTFAddLayer(file, base, "-Text"), kTextFields, 7);
  // The extent is a fixed square from the section origin, not measured from the data: an origin of
  // 400000 gives a maximum of 420000. It must be set before NTFSetExtent, which copies it to the
  // layers added above.
  file->minX = file->xOrigin;
  file->minY = file->yOrigin;
  file->maxX = file->xOrigin + 20000;
  file->maxY = file->yOrigin + 20000;
  NTFSetExtent(file);
  // Indexing starts again at the top of the volume, and needs the layers to exist because each one
  // brings its own position list.
  lines->Rewind();
  NTFIndexFeatures(file, lines, LayerOf);
  return true;
}

// Expects the stream at the attribute record. If no line is left, the shape keeps the defaults
// that Read gave it.
void Attributes(NTFProductInfo_t* file, int layer, NTFLines* lines, GDBShape* shape) {
  std::string line;
  if (!lines->Next(&line)) return;
  NTFEntryTarget target{shape, file->layers[layer]};
  NTFReadEntries(NTFJoinRecord(line, lines), Lookup, &layer, NTFTakeTyped, &target);
}

// The stream stands at the feature's own record, and the records are taken strictly in file order:
// descriptor, for texts two more, geometry, attributes. When the lines run out, the shape stays as
// far as it was filled.
void Read(NTFProductInfo_t* file, int layer, NTFLayerKind, int, NTFLines* lines, GDBShape* shape) {
  std::string record, line;
  if (!lines->Next(&record)) return;
  GDBField* f = shape->pasRecord;
  if (layer == kPoint) {
    // Defaults go in before the attributes, whose entries replace them where present. The padded
    // zero has the six characters of a PI, LC, RC, LD or RD value.
    NTFSetShapeString(shape, 4, "N");
    NTFSetShapeString(shape, 7, "     0");
  } else if (layer == kLine) {
    NTFSetShapeString(shape, 4, "N");
    for (int i = 6; i <= 9; ++i) NTFSetShapeString(shape, i, "     0");
  }
  const char* descriptor = layer == kLine ? "23" : layer == kPoint ? "15" : "43";
  if (NTFBegins(record, descriptor)) f[0].i = NTFColumnInt(record, 3, 6);
  if (layer == kLine) {
    if (!lines->Next(&line)) return;
    // NTFReadPairs also consumes the continuation lines, which leaves the stream at the attribute
    // record. The last argument lets a continuation line start its pairs one column later when
    // column 3 is blank.
    NTFSetShapeVertices(shape, file, NTFReadPairs(line, 5, lines, nullptr, true), 1.0);
  } else {
    if (layer == kText) {
      // This line is read only to step over it; the columns below belong to the one after.
      lines->Next(&line);
      if (!lines->Next(&line)) return;
      NTFSetShapeString(shape, 2, NTFColumns(line, 9, 4));
      NTFSetShapeString(shape, 3, NTFColumns(line, 13, 3));
      NTFSetShapeString(shape, 4, NTFColumns(line, 16, 1));
      NTFSetShapeString(shape, 5, NTFColumns(line, 17, 4));
    }
    if (!lines->Next(&line)) return;
    // Coordinates are offsets from the section origin: with an origin of 400000, "01234" in
    // columns 14 to 18 gives 401234.
    NTFSetShapePoint(shape, file->xOrigin + NTFColumnInt(line, 14, 5), file->yOrigin + NTFColumnInt(line, 19, 5));
  }
  Attributes(file, layer, lines, shape);
}

// The level '3' and the text "Meridian" are what NTFProductTestOpen looks for in the volume
// header.
const NTFProduct kMeridian = {139, "NTF Meridian", '3', {"Meridian", nullptr, nullptr}, 3, 0.9996, false, Open, Read};

}  // namespace

NTF_PRODUCT_SLOTS(MD, kMeridian)
