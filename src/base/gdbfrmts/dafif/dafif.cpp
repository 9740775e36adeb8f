// The record reader: the field layout of each layer's records, angles and numbers from fixed-width fields, the three
// files opened and their entries counted, and a shape read by its position.
#include "base/gdbfrmts/dafif/dafif.h"

#include "base/low/diskfile.h"
#include "base/low/vocabulary.h"
#include "base/proj/gctpconv.h"
#include "base/proj/geosys.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Turns fixed-width text records into shapes with field texts and vertices, driven by one static
// table of layouts. An entry is one record, or two in a row where the layout names a second type.
// Opening a data set walks the records to settle where each layer starts and how many entries it
// has; reading a shape then computes its file offset from those two numbers, checks the record
// types again and cuts out the fields and angles.
struct Field {
  int offset;
  int length;
  int record;  // 0: the first record of the entry, 1: the one after it
};

// The places of one latitude: hemisphere letter, degrees, two digits of minutes and four of
// seconds in hundredths. The longitude's places are derived from it.
struct Position {
  int letter, degrees, degreeDigits, minutes, seconds;
  int record;
};

// names[i] labels the text cut out by fields[i], so the two lists must keep the same length and
// order.
struct LayerLayout {
  const char* description;
  const char* type;        // the first record's type
  const char* secondType;  // the following record's type, or null
  std::vector<const char*> names;
  std::vector<Field> fields;
  std::vector<Position> positions;  // the vertices in order
};

// Rows are picked by enum value, so their order must follow DAFIFLayerKind. The table is built
// once and lives until the program ends, which lets callers hold references into it.
const LayerLayout& Layout(DAFIFLayerKind kind) {
  static const LayerLayout layouts[DAFIF_LAYER_COUNT] = {
      {"Airport",
       "01",
       nullptr,
       {"ID", "ICAO", "NAME", "STATE", "COUNTRY", "ELEVA", "TYPE", "PRIM", "DATE"},
       {{7, 7, 0}, {3, 4, 0}, {14, 38, 0}, {52, 2, 0}, {54, 4, 0}, {102, 5, 0}, {107, 1, 0}, {126, 2, 0}, {136, 6, 0}},
       {{58, 59, 2, 61, 63, 0}}},
      {"Runway",
       "02",
       "03",
       {"AIR ID", "HL ID", "LENGTH", "WIDTH", "SURF", "LAND H", "TAKE H", "LAND L", "TAKE L", "DATE"},
       {{7, 7, 0},
        {14, 6, 0},
        {28, 5, 0},
        {33, 5, 0},
        {38, 3, 0},
        {108, 5, 1},
        {113, 5, 1},
        {118, 5, 1},
        {123, 5, 1},
        {136, 6, 1}},
       {{48, 49, 2, 51, 53, 0}, {20, 21, 2, 23, 25, 1}}},
      {"Heliport",
       "01",
       nullptr,
       {"ID", "ICAO", "NAME", "STATE", "COUNTRY", "ELEVA", "TYPE", "DATE"},
       {{7, 7, 0}, {3, 4, 0}, {14, 38, 0}, {52, 2, 0}, {54, 4, 0}, {102, 5, 0}, {107, 1, 0}, {136, 6, 0}},
       {{58, 59, 2, 61, 63, 0}}},
      {"Navaid",
       "01",
       "02",
       {"ID", "ICAO", "NAME", "FREQUENCY", "CHANNEL", "POWER", "RANGE", "DATE"},
       {{7, 4, 0}, {3, 4, 0}, {18, 38, 0}, {60, 8, 0}, {69, 4, 0}, {87, 4, 0}, {91, 3, 0}, {136, 6, 0}},
       {{94, 95, 2, 97, 99, 0}}},
  };
  return layouts[kind];
}

// The longitude fields sit one place after the latitude's and have three
// degree digits.
Position Longitude(const Position& latitude, int letter) {
  // With the letter at 67, the degrees are at 68 to 70, the minutes at 71 and 72 and the seconds
  // from 73 on.
  return {letter, letter + 1, 3, letter + 4, letter + 6, latitude.record};
}

// In each layout this is nine places past the latitude's letter: 58 gives 67, 48 gives 57, 20
// gives 29 and 94 gives 103. A change to the positions in the table must be matched here.
int LongitudeLetter(DAFIFLayerKind kind, int vertex) {
  switch (kind) {
    case DAFIF_AIRPORT:
    case DAFIF_HELIPORT:
      return 67;
    case DAFIF_RUNWAY:
      return vertex == 0 ? 57 : 29;
    default:
      return 103;
  }
}

// The number in a fixed-width digit field; reading stops at the first
// character that is no digit.
int FieldNumber(const char* record, int offset, int length) {
  // A field that starts with a blank therefore yields 0.
  int value = 0;
  for (int i = 0; i < length && record[offset + i] >= '0' && record[offset + i] <= '9'; i++)
    value = value * 10 + (record[offset + i] - '0');
  return value;
}

// One record of the entry starting at `offset`; false when it is short
// or of another type.
bool ReadRecord(FILE* fp, int64_t offset, const char* type, char* record) {
  if (DKRead(fp, record, offset, DAFIF_RECORD_SIZE) != DAFIF_RECORD_SIZE) return false;
  // The buffer must be one byte longer than a record to take this end mark.
  record[DAFIF_RECORD_SIZE] = '\0';
  return std::strncmp(record, type, 2) == 0;
}

int64_t EntrySize(DAFIFLayerKind kind) { return Layout(kind).secondType ? 2 * DAFIF_RECORD_SIZE : DAFIF_RECORD_SIZE; }

// records[1] is left unfilled for layers without a second type, so only a two-record layout may
// have a field or position with record 1.
bool ReadEntry(FILE* fp, DAFIFLayerKind kind, int64_t offset, char records[2][DAFIF_RECORD_SIZE + 1]) {
  const LayerLayout& layout = Layout(kind);
  if (!ReadRecord(fp, offset, layout.type, records[0])) return false;
  return !layout.secondType || ReadRecord(fp, offset + DAFIF_RECORD_SIZE, layout.secondType, records[1]);
}

// Complete entries of the layer from its first record on.
int CountEntries(FILE* fp, DAFIFLayerKind kind, int64_t first) {
  char records[2][DAFIF_RECORD_SIZE + 1];
  // The count stops at the first entry that fails to read or has another type; in the first file
  // the airports thus end at the first "02" record.
  int count = 0;
  while (ReadEntry(fp, kind, first + count * EntrySize(kind), records)) count++;
  return count;
}

const char* const kPartNames[3] = {"file0", "file1", "file2"};

// The directory with '/' separators and no trailing separator.
std::string Directory(const char* directory) {
  // "data\set\" becomes "data/set", while a lone "/" is kept.
  std::string base(directory);
  for (char& c : base)
    if (c == '\\') c = '/';
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  return base;
}

FILE* OpenPart(const std::string& directory, const char* name) {
  std::string path = directory + "/fullall/" + name;
  if (!DKCheck(path.c_str())) return nullptr;
  return DKOpen(path.c_str(), DAFIF_FORMAT, "ru");
}

}  // namespace

const char* DAFIFLayerDescription(DAFIFLayerKind kind) { return Layout(kind).description; }

const std::vector<const char*>& DAFIFFieldNames(DAFIFLayerKind kind) { return Layout(kind).names; }

int DAFIFLayerByDescription(const char* description) {
  for (int kind = 0; kind < DAFIF_LAYER_COUNT; kind++)
    if (IMPSameName(description, Layout(static_cast<DAFIFLayerKind>(kind)).description)) return kind;
  return -1;
}

double DAFIFReadAngle(const char* record, int letter, int degrees, int degreeDigits, int minutes, int seconds) {
  // Missing hundredths are written as "/"; only the last two places may be.
  char hundredths[4];
  // A copy is patched so that the record keeps its slashes: "12//" is read as 1200, which is 12.00
  // seconds.
  std::memcpy(hundredths, record + seconds, 4);
  for (int i = 2; i < 4; i++)
    if (hundredths[i] == '/') hundredths[i] = '0';
  // A degree has 360000 hundredths of a second: 45 degrees, 30 minutes and "1234" give 45 + 0.5 +
  // 0.00343 = 45.50343.
  double value = FieldNumber(record, degrees, degreeDigits) + FieldNumber(record, minutes, 2) / 60.0 +
                 FieldNumber(hundredths, 0, 4) / 360000.0;
  // Any letter but S and W, a blank included, leaves the angle positive.
  return record[letter] == 'S' || record[letter] == 'W' ? -value : value;
}

DAFIFDataSet* DAFIFOpenDataSet(const char* directory) {
  if (!directory) return nullptr;
  const std::string base = Directory(directory);

  auto* dataSet = new DAFIFDataSet;
  for (int i = 0; i < 3; i++) {
    dataSet->files[i] = OpenPart(base, kPartNames[i]);
    // One file that does not open fails the whole set, and the handles opened before it are
    // closed.
    if (!dataSet->files[i]) {
      DAFIFCloseDataSet(dataSet);
      return nullptr;
    }
  }
  // Airports and runways share the first handle, so the layers only borrow theirs and closing goes
  // by file, not by layer.
  FILE* const fileOf[DAFIF_LAYER_COUNT] = {dataSet->files[0], dataSet->files[0], dataSet->files[1], dataSet->files[2]};
  // Counted ahead of the loop because the runways start right after the airports: with 100
  // airports, at byte 100 * DAFIF_RECORD_SIZE.
  dataSet->airportCount = CountEntries(dataSet->files[0], DAFIF_AIRPORT, 0);
  for (int kind = 0; kind < DAFIF_LAYER_COUNT; kind++) {
    DAFIFLayer& layer = dataSet->layers[kind];
    layer.kind = static_cast<DAFIFLayerKind>(kind);
    layer.fp = fileOf[kind];
    layer.firstRecord = kind == DAFIF_RUNWAY ? int64_t{dataSet->airportCount} * DAFIF_RECORD_SIZE : 0;
    layer.count = kind == DAFIF_AIRPORT ? dataSet->airportCount : CountEntries(layer.fp, layer.kind, layer.firstRecord);
    layer.shape.values.assign(Layout(layer.kind).names.size(), std::string());
  }
  return dataSet;
}

// Tests only that all three files open; their records are not looked at.
bool DAFIFHasFiles(const char* directory) {
  if (!directory) return false;
  const std::string base = Directory(directory);
  for (const char* name : kPartNames) {
    FILE* fp = OpenPart(base, name);
    if (!fp) return false;
    DKClose(fp);
  }
  return true;
}

void DAFIFCloseDataSet(DAFIFDataSet* dataSet) {
  if (!dataSet) return;
  for (FILE* fp : dataSet->files)
    if (fp) DKClose(fp);
  delete dataSet;
}

// Ids start at 1, so id 1 is read at firstRecord itself. The result belongs to the layer and is
// overwritten by its next successful read; a failed read returns null and leaves the earlier shape
// as it was.
const DAFIFShape* DAFIFReadShape(DAFIFLayer* layer, int id) {
  if (!layer || !IMPHandleValid(layer->fp) || id < 1 || id > layer->count) return nullptr;
  char records[2][DAFIF_RECORD_SIZE + 1];
  if (!ReadEntry(layer->fp, layer->kind, layer->firstRecord + int64_t{id - 1} * EntrySize(layer->kind), records))
    return nullptr;
  const LayerLayout& layout = Layout(layer->kind);
  DAFIFShape& shape = layer->shape;
  shape.values.resize(layout.fields.size());
  for (size_t i = 0; i < layout.fields.size(); i++) {
    const Field& f = layout.fields[i];
    const char* start = records[f.record] + f.offset;
    // Padding blanks stay in the text; only a zero byte ends it before the field's full width.
    shape.values[i].assign(start, strnlen(start, f.length));
  }
  shape.vertexCount = static_cast<int>(layout.positions.size());
  for (int v = 0; v < shape.vertexCount; v++) {
    const Position& lat = layout.positions[v];
    const Position lon = Longitude(lat, LongitudeLetter(layer->kind, v));
    const char* record = records[lat.record];
    shape.vertices[v].y = DAFIFReadAngle(record, lat.letter, lat.degrees, lat.degreeDigits, lat.minutes, lat.seconds);
    shape.vertices[v].x = DAFIFReadAngle(record, lon.letter, lon.degrees, lon.degreeDigits, lon.minutes, lon.seconds);
    shape.vertices[v].z = 0;
  }
  return &shape;
}

// The projection info and the returned code come from the same fixed text, so the two agree, and
// no file is consulted.
int DAFIFProjectionInfo(ProjInfo_t* info) {
  const char* geosys = "LONG E00";
  Geosys2ProjInfo(info, geosys, 0, 0, 1, 1);
  return DecodeGeosys(geosys, nullptr);
}
