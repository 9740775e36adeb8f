// The NTF BaseData.GB and Strategi drivers: small-scale points, lines and
// text, whose attribute codes are known by the sum of their two letters
// and whose coordinates are whole ground units from the section origin.
#include <algorithm>
#include <cstring>

#include "base/gdb/vector/gdblayer.h"
#include "base/gdbfrmts/ntf/ntfproduct.h"

namespace {

// Reads two related products through one set of functions, with a Product value choosing field
// tables, coordinate widths and record order where they differ. The open functions add the three
// layers, settle the extent and index the features; BDRead and STRead both lead to ReadFeature,
// which takes identifier, geometry and then attributes from consecutive records. These constants
// serve as layer index, as the result of LayerOf and as the layer in Lookup's context, so they
// must match the order in which AddLayers adds the layers.
enum { kPoint = 0, kLine = 1, kText = 2 };
enum Product { kBaseData, kStrategi };

const NTFFieldDef kBDPoint[] = {{"POINT_NUM", GDB_FIELD_INTEGER, "Point Number"},
                                {"FEATCODE", GDB_FIELD_INTEGER, "Feature Code"},
                                {"ORIENT", GDB_FIELD_FLOAT, "Orientation(degrees)"},
                                {"PROPNAME", GDB_FIELD_STRING, "Proper Name"},
                                {"NUMEDFEAT", GDB_FIELD_STRING, "Numbered Feature"}};
const NTFFieldDef kBDLine[] = {{"LINE_ID", GDB_FIELD_INTEGER, "Line Id"},
                               {"FEATCODE", GDB_FIELD_INTEGER, "Feature Code"},
                               {"PROPNAME", GDB_FIELD_STRING, "Proper Name"},
                               {"NUMEDFEAT", GDB_FIELD_STRING, "Numbered Feature"}};
const NTFFieldDef kBDText[] = {{"TEXT_ID", GDB_FIELD_INTEGER, "Text Number"},
                               {"DIGPOSN", GDB_FIELD_INTEGER, "Digitising Position"},
                               {"ORIENT", GDB_FIELD_FLOAT, "Orientation"},
                               {"TEXT", GDB_FIELD_STRING, "Independent Text"}};
const NTFFieldDef kSTPoint[] = {{"POINT_NUM", GDB_FIELD_INTEGER, "Point Number"},
                                {"FEATCODE", GDB_FIELD_INTEGER, "Feature Code"},
                                {"ORIENT", GDB_FIELD_FLOAT, "Orientation( degrees)"},
                                {"PR_NAME", GDB_FIELD_STRING, "Proper Name"},
                                {"NUM_FEAT", GDB_FIELD_STRING, "Numbered Feature"}};
const NTFFieldDef kSTLine[] = {{"LINE_ID", GDB_FIELD_INTEGER, "Line Code"},
                               {"FEATCODE", GDB_FIELD_INTEGER, "Feature Code"},
                               {"PR_NAME", GDB_FIELD_STRING, "Proper Name"},
                               {"NUM_FEAT", GDB_FIELD_STRING, "Numbered Feature"}};
const NTFFieldDef kSTText[] = {{"TEXTID", GDB_FIELD_INTEGER, "Text Number"},
                               {"FEATCODE", GDB_FIELD_INTEGER, "Feature Code"},
                               {"DIGPOSN", GDB_FIELD_FLOAT, "Digitising Position"},
                               {"ANGLE", GDB_FIELD_FLOAT, "Orientation(degrees)"},
                               {"LABEL", GDB_FIELD_STRING, "Independent Text"}};

// Reaches Lookup through an untyped pointer. Both members are needed, because one code can lead to
// different fields, or end the reading, depending on product and layer.
struct Context {
  Product product;
  int layer;
};

NTFEntry Lookup(const char* code, const void* context) {
  const Context& c = *static_cast<const Context*>(context);
  // The sum ignores the order of the letters: FC gives 70 + 67 = 137, and so would CF or ED. A new
  // code must therefore have a sum that is not already a case below.
  const int sum = static_cast<unsigned char>(code[0]) + static_cast<unsigned char>(code[1]);
  const bool point = c.layer == kPoint, line = c.layer == kLine, text = c.layer == kText;
  const NTFEntry end = {NTFEntry::kEnd, -1, false};
  const bool bd = c.product == kBaseData;
  switch (sum) {
    case 137:
      // BaseData.GB texts have no FEATCODE column. Their field 1 is DIGPOSN, which ReadFeature
      // fills from the geometry records, so the value gets its width but no field.
      return {4, point || line || (text && !bd) ? 1 : -1, false};
    case 151:
      return bd && !line ? NTFEntry{4, -1, false} : end;
    case 148:
    case 167:
      return bd && line ? end : NTFEntry{1, -1, false};
    case 158:
      // Points and lines need no test of the product here, since both products keep these columns
      // in the same positions.
      return {NTFEntry::kText, point ? 3 : line ? 2 : -1, false};
    case 160:
      return bd && !line ? NTFEntry{2, -1, false} : end;
    case 161:
      if (bd && line) return end;
      // Only points take this value as their orientation; for texts ReadFeature has already read
      // it from fixed columns.
      return {4, point ? 2 : -1, false};
    case 163:
      return {NTFEntry::kText, point ? 4 : line ? 3 : -1, false};
    case 172:
      if (!text) return end;
      // The text column is the last one of either table: 3 for BaseData.GB and 4 for Strategi,
      // which has FEATCODE as an extra column.
      return {NTFEntry::kText, bd ? 3 : 4, true};
    default:
      return end;
  }
}

// A BaseData.GB text entry may run to the record's mark without a
// backslash.
void EnsureTextEnds(std::string* record, Product product, int layer) {
  if (product != kBaseData || layer != kText) return;
  const size_t mark = NTFMarkIndex(*record);
  // The search starts at index 8, behind the descriptor and six identifier columns, and one
  // backslash from there on is enough to leave the record alone. The size test matters because
  // insert throws for a position beyond the end.
  if (record->find('\\', 8) == std::string::npos && mark <= record->size()) record->insert(mark, "\\");
}

int LayerOf(const std::string& line) {
  if (NTFBegins(line, "15")) return kPoint;
  if (NTFBegins(line, "23")) return kLine;
  if (NTFBegins(line, "43")) return kText;
  return -1;
}

void AddLayers(NTFProductInfo_t* file, const char* base, Product product) {
  const bool bd = product == kBaseData;
  // The counts are written out because the conditional expression turns the arrays into pointers
  // and loses their lengths. They must follow the tables when a field is added.
  NTFAddFields(NTFAddLayer(file, base, "-Point"), bd ? kBDPoint : kSTPoint, 5);
  NTFAddFields(NTFAddLayer(file, base, "-Line"), bd ? kBDLine : kSTLine, 4);
  NTFAddFields(NTFAddLayer(file, base, "-Text"), bd ? kBDText : kSTText, bd ? 4 : 5);
}

bool BDOpen(NTFProductInfo_t* file, NTFLines* lines, const char* base) {
  std::string line;
  if (!NTFReadSection(file, lines, &line)) return false;
  lines->Next(&line);
  AddLayers(file, base, kBaseData);
  // The extent is not measured but taken as a square of 100000 units from the origin: an origin of
  // 300000, 200000 gives a far corner of 400000, 300000.
  file->minX = file->xOrigin;
  file->minY = file->yOrigin;
  file->maxX = file->xOrigin + 100000;
  file->maxY = file->yOrigin + 100000;
  NTFSetExtent(file);
  NTFIndexFeatures(file, lines, LayerOf);
  return true;
}

bool STOpen(NTFProductInfo_t* file, NTFLines* lines, const char* base) {
  std::string line;
  if (!NTFReadSection(file, lines, &line)) return false;
  lines->Next(&line);
  AddLayers(file, base, kStrategi);
  // The far corner: the largest point and vertex of the volume.
  lines->Rewind();
  // Both start at 0, so they stay 0 when the volume yields no coordinates. The origin is added
  // before comparing: x 51234 from an origin of 200000 counts as 251234.
  double maxX = 0, maxY = 0;
  auto widen = [&](int x, int y) {
    maxX = std::max(maxX, file->xOrigin + x);
    maxY = std::max(maxY, file->yOrigin + y);
  };
  while (lines->Next(&line) && !NTFBegins(line, "99")) {
    if (NTFBegins(line, "15") || NTFBegins(line, "43")) {
      if (!lines->Next(&line)) break;
      widen(NTFColumnInt(line, 14, 5), NTFColumnInt(line, 19, 5));
    } else if (NTFBegins(line, "23")) {
      // Records between the line's header and its geometry are passed over. Reaching 99 or the end
      // of the input leaves a line that is not 21, and the scan stops there.
      while (lines->Next(&line) && !NTFBegins(line, "21") && !NTFBegins(line, "99")) {
      }
      if (!NTFBegins(line, "21")) break;
      // Width and last argument have to be those ReadFeature uses for Strategi, or the extent
      // would not fit the shapes.
      for (const auto& p : NTFReadPairs(line, 5, lines, nullptr, true)) widen(p.first, p.second);
    }
  }
  file->minX = file->xOrigin;
  file->minY = file->yOrigin;
  file->maxX = maxX;
  file->maxY = maxY;
  NTFSetExtent(file);
  lines->Rewind();
  NTFIndexFeatures(file, lines, LayerOf);
  return true;
}

// The next line beginning with the descriptor (Strategi), or simply the
// next line (BaseData.GB).
bool NextRecord(NTFLines* lines, Product product, const char* descriptor, std::string* line) {
  // The descriptor is not checked for BaseData.GB, so ReadFeature relies on its records following
  // each other directly.
  if (product == kBaseData) return lines->Next(line);
  while (lines->Next(line))
    if (NTFBegins(*line, descriptor)) return true;
  return false;
}

void ReadFeature(Product product, NTFProductInfo_t* file, int layer, NTFLines* lines, GDBShape* shape) {
  // Digits per coordinate: x and y stand in columns 14-19 and 20-25 for BaseData.GB, 14-18 and
  // 19-23 for Strategi.
  const int width = product == kBaseData ? 6 : 5;
  std::string record, line;
  if (!lines->Next(&record) || LayerOf(record) != layer) return;
  GDBField* f = shape->pasRecord;
  f[0].i = NTFColumnInt(record, 3, 6);
  // Six zeros mean that a Strategi point or line has no attribute record. Without this test
  // NextRecord, which does not stop at the next feature, would run on and fetch the attributes of
  // a later one.
  bool attributes = product == kBaseData || layer == kText || NTFColumns(record, 17, 6) != "000000";
  if (layer == kText) {
    // The first record after a text's header is dropped; the second holds position and
    // orientation.
    lines->Next(&line);
    if (!lines->Next(&line)) return;
    if (product == kBaseData) {
      // The member written must suit the column's declared type: DIGPOSN is an integer here but a
      // float in the Strategi table, where it is also one position further on.
      f[1].i = NTFColumnInt(line, 16, 1);
      f[2].f = static_cast<float>(NTFColumnReal(line, 17, 4));
    } else {
      f[2].f = static_cast<float>(NTFColumnReal(line, 16, 1));
      f[3].f = static_cast<float>(NTFColumnReal(line, 17, 4));
    }
  }
  if (layer == kLine) {
    if (!NextRecord(lines, product, "21", &line)) return;
    NTFSetShapeVertices(shape, file, NTFReadPairs(line, width, lines, nullptr, product == kStrategi), 1.0);
  } else {
    if (!lines->Next(&line)) return;
    NTFSetShapePoint(shape, file->xOrigin + NTFColumnInt(line, 14, width),
                     file->yOrigin + NTFColumnInt(line, 14 + width, width));
  }
  if (!attributes || !NextRecord(lines, product, "14", &line)) return;
  std::string joined = NTFJoinRecord(line, lines);
  // Has to come after joining, when the mark of the whole record is known, and before the entries
  // are read.
  EnsureTextEnds(&joined, product, layer);
  const Context context{product, layer};
  NTFEntryTarget target{shape, file->layers[layer]};
  NTFReadEntries(joined, Lookup, &context, NTFTakeTyped, &target);
}

// The two read functions share the signature the product table expects, which has no room for the
// product, so each one fixes it for ReadFeature.
void BDRead(NTFProductInfo_t* file, int layer, NTFLayerKind, int, NTFLines* lines, GDBShape* shape) {
  ReadFeature(kBaseData, file, layer, lines, shape);
}

void STRead(NTFProductInfo_t* file, int layer, NTFLayerKind, int, NTFLines* lines, GDBShape* shape) {
  ReadFeature(kStrategi, file, layer, lines, shape);
}

const NTFProduct kBaseDataGB = {
    135, "NTF BaseData.GB", '3', {"BaseData.GB", nullptr, nullptr}, 3, 0.9996, false, BDOpen, BDRead};
const NTFProduct kStrategiProduct = {
    130,  "NTF Strategi", '3',   {"OS_LANDRANGER_CONT", "OS_TRAVELMASTER_DATA", "Strategi_"}, 3, 0.9996012717,
    true, STOpen,         STRead};

}  // namespace

NTF_PRODUCT_SLOTS(BD, kBaseDataGB)
NTF_PRODUCT_SLOTS(ST, kStrategiProduct)
