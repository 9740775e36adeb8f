// The NTF OSCAR driver: junctions and settlements as points and road links
// as lines, the layers named after the volume's database, coordinates of
// the section header's width.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "base/gdb/vector/gdblayer.h"
#include "base/gdbfrmts/ntf/ntfproduct.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"

namespace {

// Positions are the indices used by kCodes, and field 0 is set by Read from the feature's first
// record.
const NTFFieldDef kPointFields[] = {{"POINT_ID", GDB_FIELD_INTEGER, "Point ID"},
                                    {"FC", GDB_FIELD_INTEGER, "Feature Code"},
                                    {"RT", GDB_FIELD_INTEGER, "Roundabout Indicator"},
                                    {"JN", GDB_FIELD_STRING, "Name Of Road Junction"},
                                    {"SN", GDB_FIELD_STRING, "Settlement Name"}};
// The TR field at index 5 is filled by the code SR, not by a code of its own name. LL is the one
// float, converted by NTFTakeTyped.
const NTFFieldDef kLineFields[] = {{"ARC_ID", GDB_FIELD_INTEGER, "Line Id"},
                                   {"FC", GDB_FIELD_INTEGER, "Feature Code"},
                                   {"SC", GDB_FIELD_STRING, "Source Scale Of Data"},
                                   {"SY", GDB_FIELD_STRING, "Date of Survey Or Conversion(YYMMDD)"},
                                   {"LL", GDB_FIELD_FLOAT, "Length of Line Feature(in metres)"},
                                   {"TR", GDB_FIELD_INTEGER, "Trunk Road Indicator"},
                                   {"FW", GDB_FIELD_STRING, "Form Of Way Descriptor"},
                                   {"PN", GDB_FIELD_STRING, "Street Name"},
                                   {"RN", GDB_FIELD_STRING, "DoT Route Number"}};

struct Code {
  const char* code;
  // The table itself holds 0 for names, and Lookup puts kText in its place.
  int width;     // NTFEntry::kText for the names
  int field[2];  // in the point and the line layer
};
// NP and PO fill no field but must stay listed: their widths let the reader step over the values,
// whereas a code not found here ends the record.
const Code kCodes[] = {{"FC", 4, {1, 1}},   {"RT", 1, {2, -1}},   {"JN", 0, {3, -1}}, {"SN", 0, {4, -1}},
                       {"NP", 2, {-1, -1}}, {"PO", 13, {-1, -1}}, {"SC", 1, {-1, 2}}, {"SR", 1, {-1, 5}},
                       {"SY", 6, {-1, 3}},  {"LL", 5, {-1, 4}},   {"FW", 1, {-1, 6}}, {"PN", 0, {-1, 7}},
                       {"RN", 0, {-1, 8}}};

struct Context {
  int layer;
  bool named;  // one of the four named databases
};

// An unlisted code returns kEnd, so reading stops quietly and the fields already taken remain.
NTFEntry Lookup(const char* code, const void* context) {
  const Context* c = static_cast<const Context*>(context);
  for (const Code& k : kCodes)
    if (std::strncmp(code, k.code, 2) == 0) {
      int width = k.width > 0 ? k.width : NTFEntry::kText;
      // A plain OSCAR volume ends its street names and route numbers at the
      // record's mark.
      if (!c->named && (std::strncmp(code, "PN", 2) == 0 || std::strncmp(code, "RN", 2) == 0))
        width = NTFEntry::kToMark;
      return {width, k.field[c->layer], false};
    }
  return {NTFEntry::kEnd, -1, false};
}

int LayerOf(const std::string& line) {
  if (NTFBegins(line, "15")) return 0;
  if (NTFBegins(line, "23")) return 1;
  return -1;
}

// Only the prefix is compared, so whatever follows it in the 20-column name does not matter. An
// empty result means none of the four databases matched.
const char* BaseOf(const std::string& database) {
  struct Name {
    const char* prefix;
    const char* base;
  } names[] = {{"OSCAR_ASSET", "ASSET-MANAGER"},
               {"OSCAR_TRAFFIC", "TRAFFIC-MANAGER"},
               {"OSCAR_ROUTE", "ROUTE-MANAGER"},
               {"OSCAR_NETWORK", "NETWORK-MANAGER"}};
  for (const Name& n : names)
    if (database.compare(0, std::strlen(n.prefix), n.prefix) == 0) return n.base;
  return "";
}

bool Open(NTFProductInfo_t* file, NTFLines* lines, const char* fileBase) {
  std::string line;
  while (lines->Next(&line))
    if (NTFBegins(line, "02")) {
      file->database = NTFColumns(line, 3, 20);
      break;
    }
  // A volume without an OSCAR database header is named after its file.
  const bool oscar = file->database.compare(0, 5, "OSCAR") == 0;
  // An OSCAR volume outside the four named databases gets an empty base, so its layers are called
  // just "-Point" and "-Line".
  const char* base = oscar ? BaseOf(file->database) : fileBase;
  // Read turns this flag into Context::named, which decides both the first attribute column and
  // how names end.
  file->release = oscar && *base ? 1 : 0;
  if (!lines->FindSection(&line)) return false;
  // Remembers the place just after the section header. The scan below runs over the whole volume,
  // and the extent must afterwards be read from the very next line.
  const int64_t section = lines->Tell();
  std::string text;
  lines->Rewind();
  // The comparison covers 26 characters, so it matches without the final letter of the last word.
  while (lines->Next(&text))
    if (NTFBegins(text, "90") && text.compare(2, 26, "NO OSCAR DATA FOR THIS TIL") == 0)
      IMPError(176, IMP_ERROR, NLSLookup("@NoOSCARdataFor_FLN_:NO OSCAR DATA FOR THIS TILE (%s).\n"),
               fp2filename(file->handle));
  lines->Seek(section);
  file->xyLen = NTFColumnInt(line, 15, 5);
  // Read slices coordinates by this width, so a missing or non-positive value falls back to 10.
  if (file->xyLen <= 0) file->xyLen = 10;
  file->rawMultiplier = NTFColumnInt(line, 21, 10);
  file->xOrigin = NTFColumnInt(line, 47, 10);
  file->yOrigin = NTFColumnInt(line, 57, 10);
  std::string extent;
  lines->Next(&extent);
  file->minX = file->xOrigin;
  file->minY = file->yOrigin;
  // The maximum is given relative to the origin: 5000 in columns 23 to 32 with an origin of 400000
  // yields 405000.
  file->maxX = file->xOrigin + NTFColumnInt(extent, 23, 10);
  file->maxY = file->yOrigin + NTFColumnInt(extent, 33, 10);
  NTFAddFields(NTFAddLayer(file, base, "-Point"), kPointFields, 5);
  NTFAddFields(NTFAddLayer(file, base, "-Line"), kLineFields, 9);
  NTFSetExtent(file);
  // Indexing goes on from the line after the extent, without a rewind. The layers were added as
  // point, then line, to match LayerOf.
  NTFIndexFeatures(file, lines, LayerOf);
  return true;
}

void Read(NTFProductInfo_t* file, int layer, NTFLayerKind, int, NTFLines* lines, GDBShape* shape) {
  std::string record, line;
  if (!lines->Next(&record)) return;
  const int width = file->xyLen;
  if (NTFBegins(record, layer == 0 ? "15" : "23")) shape->pasRecord[0].i = NTFColumnInt(record, 3, 6);
  if (!lines->Next(&line)) return;
  if (layer == 0) {
    // Northing follows easting directly: with a width of 10 they occupy columns 14 to 23 and 24 to
    // 33.
    NTFSetShapePoint(shape, file->xOrigin + NTFColumnInt(line, 14, width),
                     file->yOrigin + NTFColumnInt(line, 14 + width, width));
  } else {
    // The digits of all pairs, blanks left out, over the continuation lines.
    const int count = std::max(NTFColumnInt(line, 10, 4), 0);
    std::string digits;
    // Digits start at index 13 on the geometry line but at index 2 on continuation lines, which
    // carry only a two-character descriptor before them. A '1' before the percent sign says
    // another line follows.
    for (size_t from = 13;; from = 2) {
      const size_t mark = NTFMarkIndex(line);
      for (size_t i = from; i < mark && i < line.size(); ++i)
        if (line[i] != ' ') digits += line[i];
      if (mark >= line.size() || line[mark] != '1' || !lines->Next(&line)) break;
    }
    std::vector<std::pair<int, int>> pairs;
    for (int i = 0; i < count; ++i) {
      // With blanks gone, a pair takes exactly twice the width. At width 5, "0123405678" is the
      // pair 1234, 5678. This relies on values being padded with zeros, since a dropped blank
      // would shift all later digits.
      const size_t at = 2 * static_cast<size_t>(i) * static_cast<size_t>(width);
      // A count larger than the digits allow is cut short: three pairs of width 10 need 60 digits,
      // so 50 digits yield two.
      if (at + 2 * static_cast<size_t>(width) > digits.size()) break;
      pairs.emplace_back(std::atoi(digits.substr(at, static_cast<size_t>(width)).c_str()),
                         std::atoi(digits.substr(at + static_cast<size_t>(width), static_cast<size_t>(width)).c_str()));
    }
    NTFSetShapeVertices(shape, file, pairs, 1.0);
  }
  if (!lines->Next(&line)) return;
  const Context context{layer, file->release == 1};
  NTFEntryTarget target{shape, file->layers[layer]};
  // Entries begin at column 24 in the named databases and at column 9 otherwise.
  NTFReadEntries(NTFJoinRecord(line, lines), Lookup, &context, NTFTakeTyped, &target, context.named ? 24 : 9);
}

// Unlike Meridian, this product is placed by its frame, so NTFProductGetProjectionInfo uses the
// extent that Open read.
const NTFProduct kOscar = {131, "NTF Oscar", '3', {"OSCAR", nullptr, nullptr}, 3, 0.9996012717, true, Open, Read};

}  // namespace

NTF_PRODUCT_SLOTS(OS, kOscar)
