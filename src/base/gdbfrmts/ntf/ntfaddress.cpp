// The NTF Address-Point driver: one point per postal address, the parts of
// the address taken from the coded entries of its attribute record.
#include <cstdlib>
#include <cstring>

#include "base/gdb/vector/fieldprops.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdbfrmts/ntf/ntfproduct.h"

namespace {

// Turns each address of a volume into a point shape whose attributes are strings, apart from the
// integer ID. Open refuses a volume marked as empty, works out the extent, adds the single layer
// and indexes the records that begin with 15; Read then takes one such record, its geometry line
// and its attribute record. For the attributes, NTFReadEntries works with Lookup, which gives the
// width and field of a code, and Take, which stores a value. Take also widens the layer's display
// formats, so Open has to set their starting widths first, and reading shapes changes the layer.
const NTFFieldDef kFields[] = {{"ID", GDB_FIELD_INTEGER, "Point Number"},
                               {"OSAPR", GDB_FIELD_STRING, "OSAPR"},
                               {"DepName", GDB_FIELD_STRING, "Department Name"},
                               {"PoBoxNum", GDB_FIELD_STRING, "PO Box Number"},
                               {"OrgName", GDB_FIELD_STRING, "RM Organisation Name"},
                               {"BuildNum", GDB_FIELD_STRING, "RM Building  Number"},
                               {"SubBuildName", GDB_FIELD_STRING, "RM Sub Building Name"},
                               {"BuildName", GDB_FIELD_STRING, "RM Building Name"},
                               {"ThFareName", GDB_FIELD_STRING, "RM Thoroughfare Name"},
                               {"DThFareName", GDB_FIELD_STRING, "RM Dependent Thoroughfare Name"},
                               {"PostTown", GDB_FIELD_STRING, "Post Town Name"},
                               {"DLName", GDB_FIELD_STRING, "Depentent Locality Name"},
                               {"DDLName", GDB_FIELD_STRING, "Double Depentent Locality Name"},
                               {"CountryName", GDB_FIELD_STRING, "Country Name"},
                               {"PostCode", GDB_FIELD_STRING, "Postcode"},
                               {"SourceFlag", GDB_FIELD_STRING, "Source Flag"},
                               {"VersionDate", GDB_FIELD_STRING, "RM Version Date"}};
const int kFieldCount = static_cast<int>(sizeof kFields / sizeof kFields[0]);

struct Code {
  const char* code;
  int width;
  int field;
};
// Field numbers are positions in kFields, so reordering that table means renumbering this one.
// Fields 1 to 16 have one code each; field 0, the ID, comes from fixed columns in Read.
const Code kCodes[] = {{"OA", 18, 1},
                       {"PB", 6, 3},
                       {"BN", 4, 5},
                       {"PC", 7, 14},
                       {"SF", 4, 15},
                       {"RV", 8, 16},
                       {"DP", NTFEntry::kText, 2},
                       {"ON", NTFEntry::kText, 4},
                       {"SB", NTFEntry::kText, 6},
                       {"BD", NTFEntry::kText, 7},
                       {"TN", NTFEntry::kText, 8},
                       {"DR", NTFEntry::kText, 9},
                       {"PT", NTFEntry::kText, 10},
                       {"DL", NTFEntry::kText, 11},
                       {"DD", NTFEntry::kText, 12},
                       {"CN", NTFEntry::kText, 13}};

NTFEntry Lookup(const char* code, const void*) {
  // Just two characters are compared, so the code need not be terminated after them.
  for (const Code& c : kCodes)
    if (std::strncmp(code, c.code, 2) == 0) return {c.width, c.field, false};
  return {NTFEntry::kUnknown, -1, false};
}

// The width a display format "%<n>s" shows.
int FormatWidth(const GDBLayer_t* layer, int field) {
  const char* format = layer->pasFieldDefn[field].pszFormat;
  // atoi stops at the s, so "%12s" gives 12. A missing format or one without a leading % counts as
  // 0, which makes Take widen it for any non-empty text value.
  return format && format[0] == '%' ? std::atoi(format + 1) : 0;
}

void SetFormatWidth(GDBLayer_t* layer, int field, int width) {
  char format[16];
  std::snprintf(format, sizeof format, "%%%ds", width);
  GDBSetFieldFormat(layer, field, format);
}

struct Target {
  GDBShape* shape;
  GDBLayer_t* layer;
};

void Take(int field, const std::string& value, void* target) {
  Target* t = static_cast<Target*>(target);
  NTFSetShapeString(t->shape, field, value);
  bool text = false;
  // Only fields of free-text codes may grow; the fixed-width ones keep the format Open gave them.
  for (const Code& c : kCodes) text = text || (c.field == field && c.width == NTFEntry::kText);
  const int shown = FormatWidth(t->layer, field);
  // DepName starts at "%8s": a value of 8 characters leaves it alone, one of 10 makes it "%12s",
  // and a later one of 11 changes nothing. Field 7, BuildName, gets one more column of slack.
  if (text && static_cast<int>(value.size()) > shown)
    SetFormatWidth(t->layer, field, static_cast<int>(value.size()) + (field == 7 ? 3 : 2));
}

int LayerOf(const std::string& line) { return NTFBegins(line, "15") ? 0 : -1; }

bool Open(NTFProductInfo_t* file, NTFLines* lines, const char* base) {
  std::string line;
  // The whole volume is searched for the empty-tile note before any layer is added, so a refusal
  // leaves no layer behind. The Rewind below lets the section be read from the start again.
  while (lines->Next(&line))
    if (NTFBegins(line, "90") && line.compare(2, 21, "NO DATA FOR THIS TILE") == 0) return false;
  lines->Rewind();
  if (!NTFReadSection(file, lines, &line)) return false;
  file->multiplier = file->rawMultiplier * 0.001;
  std::string extent;
  lines->Next(&extent);
  const int xMin = NTFColumnInt(extent, 3, 10), yMin = NTFColumnInt(extent, 13, 10);
  const int xMax = NTFColumnInt(extent, 23, 10), yMax = NTFColumnInt(extent, 33, 10);
  // The origin is added unscaled. With a raw multiplier of 10 the multiplier is 0.01, so a column
  // value of 250000 lies 2500 units from the origin.
  file->minX = xMin * file->multiplier + file->xOrigin;
  file->minY = yMin * file->multiplier + file->yOrigin;
  file->maxX = xMax * file->multiplier + file->xOrigin;
  file->maxY = yMax * file->multiplier + file->yOrigin;
  GDBLayer_t* layer = NTFAddLayer(file, base, "-Point");
  // Four zero columns count as no extent given, and NTFSetExtent is then left out.
  if (xMin || yMin || xMax || yMax) NTFSetExtent(file);
  NTFAddFields(layer, kFields, kFieldCount);
  // Starting widths are the name's length plus one, "%9s" for PostCode. ID and OSAPR are left as
  // NTFAddFields made them.
  for (int i = 2; i < kFieldCount; ++i) SetFormatWidth(layer, i, static_cast<int>(std::strlen(kFields[i].name)) + 1);
  NTFIndexFeatures(file, lines, LayerOf);
  return true;
}

void Read(NTFProductInfo_t* file, int index, NTFLayerKind, int, NTFLines* lines, GDBShape* shape) {
  std::string record, line;
  // The three parts are read strictly in order, and an early return keeps what was stored so far:
  // without a geometry line the shape still has its ID.
  if (!lines->Next(&record) || !NTFBegins(record, "15")) return;
  shape->pasRecord[0].i = NTFColumnInt(record, 3, 6);
  if (!lines->Next(&line)) return;
  NTFSetShapePoint(shape, file->xOrigin + NTFColumnInt(line, 14, 8) * file->multiplier,
                   file->yOrigin + NTFColumnInt(line, 22, 8) * file->multiplier);
  if (!lines->Next(&line)) return;
  Target target{shape, file->layers[index]};
  NTFReadEntries(NTFJoinRecord(line, lines), Lookup, nullptr, Take, &target);
}

const NTFProduct kAddressPoint = {
    138, "NTF Address Point", '2', {"ADDRESS_POINT", nullptr, nullptr}, 3, 0.9996, false, Open, Read};

}  // namespace

NTF_PRODUCT_SLOTS(AP, kAddressPoint)
