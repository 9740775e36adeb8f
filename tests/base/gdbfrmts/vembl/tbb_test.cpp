// VEMBL internal tables made here, with their table and column records in a
// study-area store: values by column code, missing texts, Morton positions,
// refusals, deletions packed at close, columns added and removed, and
// tables created and deleted.
#include "base/gdbfrmts/vembl/tbb.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/vector/fieldprops.h"
#include "base/gdb/vector/fieldvalues.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/vembl/vemblstore.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/sidefile.h"
#include "base/low/stringlist.h"
#include "testsupport.h"
#include "vembltestsupport.h"

namespace tbb_test {

namespace {

bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// The data file's header and the column record in the store each carry a type code, so a column
// gives both; the tables here use the same one twice. A negative width stands for left-aligned
// text.
struct Col {
  const char* name;
  int code;        // in the data file
  int recordCode;  // in the column record
  float width;     // print width w.d
  const char* description;
};

// Bytes of a record, little-endian as the tables store them.
struct Bytes {
  // put appends the raw bytes of its argument, so the argument's type sets the size: 7.0f adds 4
  // bytes, 3.25 adds 8. Fields follow each other without padding. The byte order is the host's,
  // which therefore has to be little-endian.
  std::string s;
  template <class T>
  Bytes& put(T v) {
    s.append(reinterpret_cast<const char*>(&v), sizeof v);
    return *this;
  }
  Bytes& text(const char* t, size_t width) {
    // One byte more than the width, left at zero, so that a text cut at the full width still ends.
    std::string field(width + 1, '\0');
    std::memcpy(&field[0], t, std::min(width, std::strlen(t)));
    s += field;
    return *this;
  }
};

// Registers a table and its columns in the study-area store of the folder.
void Register(const TempDir& dir, const char* table, const char* description, const std::vector<Col>& cols) {
  // The store is created with the first table; later tables of the same folder are added to it.
  if (!Exists(dir.file("vembl.dat"))) ASSERT_EQ(VDB_OK, VDBCreate(dir.path().c_str()));
  ASSERT_EQ(VDB_OK, VDBOpen(dir.path().c_str(), "vembl", "o"));
  std::string record(80, '\0');
  std::memcpy(&record[0], table, std::strlen(table));
  std::memcpy(&record[9], description, std::strlen(description));
  record[78] = 4;
  ASSERT_EQ(VDB_OK, VDBFillNew(9, record.data(), record.size()));
  // Makes the table record just stored the owner of the set, so that each VDBConnect below ties a
  // new column to this table. It has to follow the VDBFillNew of the table and come before the
  // loop.
  ASSERT_EQ(VDB_OK, VDBSetOwner(20006));
  int16_t number = 0;
  for (const Col& c : cols) {
    std::string r(88, '\0');
    std::memcpy(&r[0], c.name, std::strlen(c.name));
    std::memcpy(&r[9], c.description, std::strlen(c.description));
    ++number;
    const int16_t code = static_cast<int16_t>(c.recordCode);
    // Number, code and width sit at bytes 50, 52 and 54. They are copied bytewise because a float
    // at 54 is not aligned.
    std::memcpy(&r[50], &number, 2);
    std::memcpy(&r[52], &code, 2);
    std::memcpy(&r[54], &c.width, 4);
    ASSERT_EQ(VDB_OK, VDBFillNew(10, r.data(), r.size()));
    ASSERT_EQ(VDB_OK, VDBConnect(20006));
  }
  VDBClose();
}

std::string DataFile(const std::vector<Col>& cols, uint16_t recordSize, const std::vector<Bytes>& records) {
  Bytes b;
  // The header is 4 + 2 + 2 = 8 bytes, then 2 bytes for each column code; the records follow
  // without separators, and no record count is stored. The record size is taken from the caller,
  // so a test can make it disagree with the columns.
  b.put(uint32_t{0x789AFEDC}).put(recordSize).put(static_cast<uint16_t>(cols.size()));
  for (const Col& c : cols) b.put(static_cast<uint16_t>(c.code));
  for (const Bytes& r : records) b.s += r.s;
  return b.s;
}

// The column records of a table: name, number, code and print width.
std::vector<std::string> ColumnRecords(const TempDir& dir, const char* table) {
  std::vector<std::string> out;
  if (VDBOpen(dir.path().c_str(), "vembl", "o") != VDB_OK) return {"(no store)"};
  // Eight characters and a closing zero: a longer name is looked up by its first eight.
  char key[9] = {};
  std::strncpy(key, table, 8);
  // The key lookup makes the table current, and VDBSetOwner then selects its set of columns. A
  // missing table gives a marker, which tells it from a table without columns, whose list is
  // empty.
  if (VDBKeyFind(9000, key) == VDB_OK && VDBSetOwner(20006) == VDB_OK) {
    char r[88];
    for (int s = VDBFirstMember(20006); s == VDB_OK; s = VDBNextMember(20006)) {
      std::memset(r, 0, sizeof r);
      VDBRecRead(r, sizeof r, nullptr);
      int16_t number, code;
      float width;
      std::memcpy(&number, r + 50, 2);
      std::memcpy(&code, r + 52, 2);
      std::memcpy(&width, r + 54, 4);
      char line[80];
      std::snprintf(line, sizeof line, "%.8s %d %d %g", r, number, code, width);
      out.push_back(line);
    }
  } else {
    out.push_back("(no table)");
  }
  VDBClose();
  return out;
}

// Every live record as text, values separated by '|', "-" for no value.
std::string Rows(GDBLayer_t* layer) {
  std::string out;
  for (int id = GDBGetFirst(layer); id > 0; id = GDBGetNext(layer, id)) {
    // The shape is a reference into the layer, so nothing is freed here.
    const GDBShape* shape = GDBGetShapeRef(layer, id);
    if (!shape) return out + "(no shape " + std::to_string(id) + ")";
    for (int k = 0; k < layer->nFields; ++k) {
      const GDBField& v = shape->pasRecord[k];
      char text[64];
      switch (layer->pasFieldDefn[k].nType) {
        case GDB_FIELD_FLOAT:
          std::snprintf(text, sizeof text, "%g", static_cast<double>(v.f));
          break;
        case GDB_FIELD_DOUBLE:
          std::snprintf(text, sizeof text, "%g", v.d);
          break;
        case GDB_FIELD_INTEGER:
          std::snprintf(text, sizeof text, "%d", v.i);
          break;
        default:
          std::snprintf(text, sizeof text, "%s", v.s ? v.s : "-");
          break;
      }
      out += std::string(k ? "|" : "") + text;
    }
    out += "\n";
  }
  return out;
}

class TBBDriver : public ::testing::Test {
 protected:
  void SetUp() override { TBBRegister(); }
  // Registers the table as well as writing the file, because a file that the store does not list
  // is refused on opening.
  std::string Table(const char* name, const char* description, const std::vector<Col>& cols, uint16_t recordSize,
                    const std::vector<Bytes>& records) {
    Register(dir_, name, description, cols);
    const std::string path = dir_.file(std::string(name) + ".tbb");
    WriteFile(path, DataFile(cols, recordSize, records));
    return path;
  }
  TempDir dir_;
  IMPFatalScope trappable_;
};

// A text column takes its code less 20, plus 1, bytes: code 30 is ten characters and a zero. Codes
// 3 and 2 are integers of 4 and 2 bytes, 8 is one unsigned byte, 0 a float and 1 a double. Code 10
// takes 4 bytes and reads as 0.
const std::vector<Col> kParcels = {{"id", 3, 3, 6.0f, "Parcel number"}, {"area", 0, 0, 10.3f, "Area"},
                                   {"name", 30, 30, -10.0f, "Owner"},   {"small", 2, 2, 4.0f, "Short"},
                                   {"flag", 8, 8, 3.0f, "Flag"},        {"keep", 10, 10, 8.0f, "Unread"},
                                   {"value", 1, 1, 12.4f, "Value"}};
// The fields start at bytes 0, 4, 8, 19, 21, 22 and 26, and a record is 34 bytes long.
constexpr uint16_t kParcelSize = 4 + 4 + 11 + 2 + 1 + 4 + 8;

Bytes Parcel(int32_t id, float area, const char* name, int16_t small, uint8_t flag, double value) {
  Bytes b;
  // The order has to match kParcels. 0xDEADBEEF fills the column that is not read: if it leaked it
  // would show in the rows, and if its 4 bytes were not skipped the value after it would be wrong.
  b.put(id).put(area).text(name, 10).put(small).put(flag).put(uint32_t{0xDEADBEEF}).put(value);
  return b;
}

TEST_F(TBBDriver, RecordsReadByTheirColumnCodes) {
  // Of the extreme values in record 2, just the text __**MISSIN reads as no value; 32767 and -1e10
  // come through as they are. Flag 200 shows that the byte is read as unsigned.
  const std::string path = Table("parcels", "Land parcels", kParcels, kParcelSize,
                                 {Parcel(1, 2.5f, "North", -7, 200, 3.25),
                                  Parcel(2, 0.5f, "__**MISSIN", 32767, 0, -1e10), Parcel(3, 0, "Elm", 0, 1, 0)});
  FILE* fp = GDBOpen(path.c_str(), "r");
  ASSERT_NE(nullptr, fp) << IMPErrString();
  EXPECT_EQ(TBB_FORMAT, fp2type(fp));
  GDBLayer_t* layer = GDBGetLayer(fp, 1);
  ASSERT_NE(nullptr, layer);
  EXPECT_STREQ("parcels", layer->pszName);
  EXPECT_STREQ("Land parcels", layer->pszDescription);
  ASSERT_EQ(7, layer->nFields);
  const int types[] = {GDB_FIELD_INTEGER, GDB_FIELD_FLOAT,  GDB_FIELD_STRING, GDB_FIELD_INTEGER,
                       GDB_FIELD_INTEGER, GDB_FIELD_DOUBLE, GDB_FIELD_DOUBLE};
  for (int k = 0; k < 7; ++k) EXPECT_EQ(types[k], layer->pasFieldDefn[k].nType) << k;
  EXPECT_STREQ("Owner", layer->pasFieldDefn[2].pszDescription);
  // 10.3 is ten wide with three decimals; the string's width is its code
  // less 20.
  EXPECT_EQ(10, GDBGetFieldWidth(layer, 1, nullptr, nullptr));
  EXPECT_EQ(10, GDBGetFieldWidth(layer, 2, nullptr, nullptr));
  EXPECT_EQ(3, GDBGetNumShapes(layer));
  EXPECT_EQ(
      "1|2.5|North|-7|200|0|3.25\n"
      "2|0.5|-|32767|0|0|-1e+10\n"
      "3|0|Elm|0|1|0|0\n",
      Rows(layer));
  GDBVertex low, high;
  // Without coordinates the extents are those of the unit square.
  GDBGetExtents(layer, &low, &high);
  EXPECT_EQ(0, low.x);
  EXPECT_EQ(1, high.y);
  StringList meta = GDBMetaDataIO(fp, 0, GDB_SEG_VECTOR, 1, nullptr);
  EXPECT_STREQ("TABLE", FetchAuxEntry(meta, "LAYER_TYPE"));
  DestroyStringList(meta);
  GDBClose(fp);

  // A file of only its header has no records.
  const std::string empty = Table("empty", "", kParcels, kParcelSize, {});
  fp = GDBOpen(empty.c_str(), "r");
  ASSERT_NE(nullptr, fp) << IMPErrString();
  EXPECT_EQ(0, GDBGetNumShapes(GDBGetLayer(fp, 1)));
  // An empty description is replaced by the table's name.
  EXPECT_STREQ("empty", GDBGetLayer(fp, 1)->pszDescription);
  GDBClose(fp);
}

TEST_F(TBBDriver, TablesTheLibraryDoesNotDescribeAreRefused) {
  const Col one[] = {{"id", 3, 3, 6.0f, ""}};
  // Registering this table also creates the store for the cases below; opening it at the end shows
  // that the refusals left the store usable.
  Table("known", "", {one[0]}, 4, {Bytes().put(int32_t{5})});
  // Registered without columns; on disk but not registered; columns wider
  // than the records.
  Register(dir_, "nocols", "", {});
  WriteFile(dir_.file("nocols.tbb"), DataFile({one[0]}, 4, {}));
  WriteFile(dir_.file("stray.tbb"), DataFile({one[0]}, 4, {}));
  Table("wide", "", {{"id", 1, 1, 8.0f, ""}}, 4, {});
  // This folder has no vembl.dat at all, unlike that of stray.tbb, whose store merely does not
  // list it.
  TempDir elsewhere;
  WriteFile(elsewhere.file("alone.tbb"), DataFile({one[0]}, 4, {}));
  struct Case {
    std::string path;
    const char* message;
  } cases[] = {{dir_.file("nocols.tbb"), "No columns in table"},
               {dir_.file("stray.tbb"), "Tbb file not found in library"},
               {dir_.file("wide.tbb"), "Error reading tbb file."},
               {elsewhere.file("alone.tbb"), "Can not open vembl library (vembl.dat)"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(nullptr, GDBOpen(c.path.c_str(), "r"));
    EXPECT_EQ(2, IMPErrno());
    EXPECT_NE(std::string::npos, std::string(IMPErrString()).find(c.message)) << IMPErrString();
  }
  FILE* fp = GDBOpen(dir_.file("known.tbb").c_str(), "r");
  ASSERT_NE(nullptr, fp) << IMPErrString();
  EXPECT_EQ(1, GDBGetNumShapes(GDBGetLayer(fp, 1)));
  GDBClose(fp);
}

TEST_F(TBBDriver, MortonCodesGivePointsOnlyWithoutCoordinateColumns) {
  StandInScope standIn;
  // Without a parameter file the universe is the unit square: quad
  // (16384, 8192) is the point (0.5, 0.25).
  int32_t code = 0;
  // Bit k of x goes to bit 2k and bit k of y to bit 2k + 1: 16384 is bit 14 and lands on 28, 8192
  // is bit 13 and lands on 27. With 32768 quads a side, 16384 / 32768 = 0.5 and 8192 / 32768 =
  // 0.25.
  for (int k = 0; k < 16; ++k) code |= ((16384 >> k) & 1) << (2 * k) | ((8192 >> k) & 1) << (2 * k + 1);
  const std::string path = Table("wells", "", {{"morton", 5, 5, 8.0f, "Quad"}}, 4, {Bytes().put(code)});
  FILE* fp = GDBOpen(path.c_str(), "r");
  ASSERT_NE(nullptr, fp) << IMPErrString();
  GDBLayer_t* layer = GDBGetLayer(fp, 1);
  EXPECT_STREQ("%08lx", layer->pasFieldDefn[0].pszFormat);
  int count = 0;
  GDBVertex* v = GDBGetVerticesRef(layer, 1, &count);
  ASSERT_EQ(1, count);
  EXPECT_DOUBLE_EQ(0.5, v[0].x);
  EXPECT_DOUBLE_EQ(0.25, v[0].y);
  GDBClose(fp);

  // The same code as before, so a point at (0.5, 0.25) would mean that the Morton column had won.
  const std::string both =
      Table("sites", "", {{"morton", 5, 5, 8.0f, ""}, {"x", 0, 0, 8.0f, ""}, {"y", 0, 0, 8.0f, ""}}, 12,
            {Bytes().put(code).put(7.0f).put(9.0f)});
  fp = GDBOpen(both.c_str(), "r");
  ASSERT_NE(nullptr, fp) << IMPErrString();
  layer = GDBGetLayer(fp, 1);
  // The point is the coordinate columns' (the layer places it), never the
  // Morton code's.
  v = GDBGetVerticesRef(layer, 1, &count);
  ASSERT_EQ(1, count);
  EXPECT_EQ(7, v[0].x);
  EXPECT_EQ(9, v[0].y);
  GDBVertex low, high;
  GDBGetExtents(layer, &low, &high);
  EXPECT_EQ(7, low.x);
  EXPECT_EQ(9, high.y);
  GDBClose(fp);
}

TEST_F(TBBDriver, DeletedRecordsGoAtCloseAndColumnsComeAndGo) {
  const std::vector<Col> cols = {{"id", 3, 3, 6.0f, "Lot"}, {"size", 0, 0, 8.2f, "Size"}};
  std::vector<Bytes> records;
  // The second column is 1.5 times the id, so a row still tells which record it was after the ids
  // have shifted.
  for (int i = 1; i <= 5; ++i) records.push_back(Bytes().put(int32_t{i}).put(i * 1.5f));
  const std::string path = Table("lots", "", cols, 8, records);
  FILE* fp = GDBOpen(path.c_str(), "r+");
  ASSERT_NE(nullptr, fp) << IMPErrString();
  GDBLayer_t* layer = GDBGetLayer(fp, 1);
  EXPECT_EQ(1, GDBDeleteShape(layer, 2));
  EXPECT_EQ(1, GDBDeleteShape(layer, 3));
  EXPECT_EQ(0, GDBDeleteShape(layer, 9));
  EXPECT_NE(std::string::npos, std::string(IMPErrString()).find("Shape Id 9 not in range")) << IMPErrString();
  GDBClose(fp);
  // Header 8 + 2 * 2, then three of the five records of 8 bytes: 36 bytes.
  EXPECT_EQ(8u + 4 + 3 * 8, ReadFile(path).size());

  fp = GDBOpen(path.c_str(), "r+");
  ASSERT_NE(nullptr, fp) << IMPErrString();
  layer = GDBGetLayer(fp, 1);
  EXPECT_EQ("1|1.5\n4|6\n5|7.5\n", Rows(layer));
  // A new field comes into the file when a record is next read: one more
  // 4-byte column of zeros, registered after the others.
  ASSERT_EQ(2, GDBAddField(layer, "price", GDB_FIELD_FLOAT, nullptr, "%8.2f"));
  EXPECT_EQ("1|1.5|0\n4|6|0\n5|7.5|0\n", Rows(layer));
  // Has to come after Rows, whose reading brings the column into the file: a header of 8 + 3 * 2
  // and three records of 12 bytes make 50.
  EXPECT_EQ(8u + 6 + 3 * 12, ReadFile(path).size());
  EXPECT_EQ((std::vector<std::string>{"id 1 3 6", "size 2 0 8.2", "price 3 0 8.2"}), ColumnRecords(dir_, "lots"));
  // Packed at the close, the records are 1 to 3 now.
  GDBSetValue(layer, 2, 2, 9.5);
  // The first column goes: its record, the later numbers lowered, and its
  // bytes from the file.
  ASSERT_EQ(1, GDBDeleteField(layer, "id"));
  // Checked with the table still open: the column records change at once, not at the close.
  EXPECT_EQ((std::vector<std::string>{"size 1 0 8.2", "price 2 0 8.2"}), ColumnRecords(dir_, "lots"));
  GDBClose(fp);
  EXPECT_EQ(8u + 4 + 3 * 8, ReadFile(path).size());
  fp = GDBOpen(path.c_str(), "r");
  ASSERT_NE(nullptr, fp) << IMPErrString();
  // Record 2 was number 4 before the packing, hence 4 * 1.5 = 6, and its 9.5 moved along when the
  // id bytes were taken out.
  EXPECT_EQ("1.5|0\n6|9.5\n7.5|0\n", Rows(GDBGetLayer(fp, 1)));
  GDBClose(fp);
}

TEST_F(TBBDriver, NewTablesAreRegisteredWrittenAndDeleted) {
  // Creating a table needs a store in the folder. This entry provides one and has to come through
  // everything below unchanged.
  Register(dir_, "other", "", {{"id", 3, 3, 6.0f, ""}});
  const std::string path = dir_.file("roads.tbb");
  FILE* fp = GDBCreate(TBB_FORMAT, path.c_str(), 512, 512, 0, 1, "");
  ASSERT_NE(nullptr, fp) << IMPErrString();
  GDBLayer_t* layer = GDBCreateLayer(fp, "roads", "Road segments", "");
  ASSERT_NE(nullptr, layer);
  ASSERT_EQ(0, GDBAddField(layer, "lanes", GDB_FIELD_INTEGER, nullptr, "%4d"));
  ASSERT_EQ(1, GDBAddField(layer, "name", GDB_FIELD_STRING, nullptr, "%-12s"));
  const char* names[] = {"Main", "High"};
  for (int i = 0; i < 2; ++i) {
    const int id = GDBCreateShape(layer, -1);
    ASSERT_EQ(i + 1, id);
    GDBShape* shape = GDBShapeAlloc(layer);
    shape->pasRecord[0].i = 2 + i;
    std::free(shape->pasRecord[1].s);
    shape->pasRecord[1].s = strdup(names[i]);
    GDBSetShape(layer, id, shape);
    GDBShapeFree(layer, shape);
  }
  GDBClose(fp);
  // Integer and text columns: 4 + 81 bytes a record.
  EXPECT_EQ(8u + 4 + 2 * 85, ReadFile(path).size());
  // The text column gets code 100, that is 80 characters and a zero, although its format asks for
  // 12; the format sets just the print width.
  EXPECT_EQ((std::vector<std::string>{"lanes 1 3 4", "name 2 100 -12"}), ColumnRecords(dir_, "roads"));
  fp = GDBOpen(path.c_str(), "r");
  ASSERT_NE(nullptr, fp) << IMPErrString();
  EXPECT_STREQ("Road segments", GDBGetLayer(fp, 1)->pszDescription);
  EXPECT_EQ("2|Main\n3|High\n", Rows(GDBGetLayer(fp, 1)));
  GDBClose(fp);

  // Refused, each without a trace in the folder or the library: the path
  // exists, a table id longer than 8 characters, a table the library has,
  // and a folder without a study area.
  const std::string before = ReadFile(path);
  TempDir plain;
  // longnames has nine characters. other has an entry in the store but no file, so its refusal
  // cannot come from the disk.
  for (const std::string& refused : {path, dir_.file("longnames.tbb"), dir_.file("other.tbb"), plain.file("t.tbb")}) {
    SCOPED_TRACE(refused);
    EXPECT_EQ(nullptr, GDBCreate(TBB_FORMAT, refused.c_str(), 512, 512, 0, 1, ""));
    if (refused != path) EXPECT_FALSE(Exists(refused));
  }
  EXPECT_EQ(before, ReadFile(path));
  // The lookup uses the first eight characters, so it would also find an entry made under the cut
  // name longname.
  EXPECT_EQ((std::vector<std::string>{"(no table)"}), ColumnRecords(dir_, "longnames"));
  EXPECT_EQ((std::vector<std::string>{"id 1 3 6"}), ColumnRecords(dir_, "other"));

  // Takes away the file and the table's entry in the store, while its neighbour there stays.
  GDBDelete(TBB_FORMAT, path.c_str());
  EXPECT_FALSE(Exists(path));
  EXPECT_EQ((std::vector<std::string>{"(no table)"}), ColumnRecords(dir_, "roads"));
  EXPECT_EQ((std::vector<std::string>{"id 1 3 6"}), ColumnRecords(dir_, "other"));
}

}  // namespace

}  // namespace tbb_test
