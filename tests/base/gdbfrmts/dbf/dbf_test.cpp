// xBase tables: tables that GDAL writes read as it shows them, tables we
// write read back by shapelib's dbfdump and by ogrinfo, and the header's
// cases built byte by byte.
#include "base/gdbfrmts/dbf/dbf.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "testsupport.h"

namespace dbf_test {

namespace {

// One column of a table that the test builds by hand. The pad character matters because blanks and
// zeros after a name are read differently.
struct Field {
  std::string name;  // padded to 11 bytes with `pad`
  char type;
  int width;
  int decimals = 0;
  char pad = '\0';
};

// A table as another program would write it.
std::string Table(const std::vector<Field>& fields, const std::vector<std::string>& records, int count = -1,
                  int recordLength = -1) {
  // A record starts with one byte for the deletion mark, so its length is 1 plus the widths.
  int length = 1;
  for (const Field& f : fields) length += f.width;
  // A length or count passed by the caller goes into the header as it is, even when it contradicts
  // the records; the broken tables are made this way.
  if (recordLength < 0) recordLength = length;
  // The header takes 32 bytes, each field another 32, and the closing 0x0D one more: 65 bytes for
  // one field.
  std::string s(32 + 32 * fields.size() + 1, '\0');
  s[0] = 3;
  // Bytes 1 to 3 hold the date of the last change as years since 1900, month and day.
  s[1] = 126;
  s[2] = 5;
  s[3] = 17;
  const uint32_t n = count < 0 ? static_cast<uint32_t>(records.size()) : static_cast<uint32_t>(count);
  // The count is stored low byte first: 1000 becomes E8 03 00 00.
  for (int i = 0; i < 4; ++i) s[4 + i] = static_cast<char>(n >> (8 * i));
  s[8] = static_cast<char>(s.size());
  s[9] = static_cast<char>(s.size() >> 8);
  s[10] = static_cast<char>(recordLength);
  s[11] = static_cast<char>(recordLength >> 8);
  for (size_t i = 0; i < fields.size(); ++i) {
    char* d = &s[32 + 32 * i];
    // The padding is laid down first and the name copied over its start. The copy is not bounded,
    // so a name must not exceed 11 characters.
    std::memset(d, fields[i].pad, 11);
    std::memcpy(d, fields[i].name.data(), fields[i].name.size());
    d[11] = fields[i].type;
    d[16] = static_cast<char>(fields[i].width);
    // Numbers keep their decimals in this byte, other types the high byte of the width. A text
    // field of 300 thus has 44 in byte 16 and 1 here.
    d[17] =
        static_cast<char>(fields[i].type == 'N' || fields[i].type == 'F' ? fields[i].decimals : fields[i].width >> 8);
  }
  s.back() = 0x0D;
  // The records are appended unchecked, so the caller has to supply the mark and the exact widths.
  for (const std::string& r : records) s += r;
  return s + "\x1a";
}

// A null message must not reach the std::string constructor, hence the empty text.
std::string ErrText() { return imp_errstring ? imp_errstring : ""; }

class DbfDriver : public ::testing::Test {
 protected:
  void SetUp() override { DBFRegister(); }
  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = dir_.file(name);
    WriteFile(path, bytes);
    return path;
  }
  // The text values of every record that the table gives, "-" for none.
  static std::vector<std::string> Rows(GDBLayer_t* layer) {
    std::vector<std::string> rows;
    // Starting from -1 gives the first record, whose id is 0 in this format, and -1 again means
    // the end.
    for (int id = GDBGetNext(layer, -1); id != -1; id = GDBGetNext(layer, id)) {
      GDBShape* shape = GDBGetShape(layer, id);
      // A record marked as deleted is still visited but has no shape, which gives the "-". The
      // text member is read without looking at the type, so the first field must be a text field.
      rows.push_back(shape && shape->pasRecord && layer->nFields > 0 ? shape->pasRecord[0].s : "-");
      // GDBGetShape hands over a shape that the caller has to free, on every pass of the loop.
      GDBShapeFree(layer, shape);
    }
    return rows;
  }
  TempDir dir_;
  IMPFatalScope trappable_;
};

TEST_F(DbfDriver, TablesThatGdalWritesReadAsOgrinfoShowsThem) {
  // The values cover the conversions: text with blanks at its end, a whole number, a negative
  // fraction, a date and a boolean.
  const std::string json =
      Write("t.json",
            "{\"type\":\"FeatureCollection\",\"features\":[{\"type\":\"Feature\",\"geometry\":null,"
            "\"properties\":{\"name\":\"Bow River  \",\"n\":42,\"x\":-3.25,\"day\":\"2024-01-15\","
            "\"ok\":true}}]}");
  const std::string path = dir_.file("t.dbf");
  int status = 0;
  // The test needs ogr2ogr and ogrinfo on the search path; a failed conversion stops it here
  // instead of as a confusing open error.
  CommandOutput("ogr2ogr -f 'ESRI Shapefile' '" + path + "' '" + json + "' 2>&1", &status);
  ASSERT_EQ(status, 0);
  const std::string bytes = ReadFile(path);
  ASSERT_GT(bytes.size(), 32u);
  // Written this century: the year byte is past 110.
  EXPECT_GT(static_cast<uint8_t>(bytes[1]), 110);
  const std::string shown = CommandOutput("ogrinfo -q -al '" + path + "'");
  EXPECT_NE(shown.find("day (Date) = 2024/01/15"), std::string::npos) << shown;

  FILE* fp = GDBOpen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr) << ErrText();
  EXPECT_EQ(fp2type(fp), DBF_FORMAT);
  GDBLayer_t* layer = GDBGetLayer(fp, 1);
  ASSERT_NE(layer, nullptr);
  ASSERT_EQ(layer->nFields, 5);
  // The date is expected as one integer, 2024/01/15 giving 20240115, and the boolean as the
  // integer 1. An 'L' column, by contrast, reads as text in the next test.
  const int types[] = {GDB_FIELD_STRING, GDB_FIELD_INTEGER, GDB_FIELD_DOUBLE, GDB_FIELD_INTEGER, GDB_FIELD_INTEGER};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(layer->pasFieldDefn[i].nType, types[i]) << layer->pasFieldDefn[i].pszName;
  GDBShape* shape = GDBGetShape(layer, 0);
  ASSERT_NE(shape, nullptr);
  EXPECT_STREQ(shape->pasRecord[0].s, "Bow River");
  EXPECT_EQ(shape->pasRecord[1].i, 42);
  EXPECT_DOUBLE_EQ(shape->pasRecord[2].d, -3.25);
  EXPECT_EQ(shape->pasRecord[3].i, 20240115);
  EXPECT_EQ(shape->pasRecord[4].i, 1);
  GDBShapeFree(layer, shape);
  GDBClose(fp);
}

TEST_F(DbfDriver, WidthsAndNamesAreReadAsStored) {
  // 300 does not fit into one width byte; a reader that took only the low byte would see 44
  // characters and misplace the fields behind it.
  const std::string wide(300, 'w');
  // The record is the blank mark, 300 letters, " 2.5" in 4 bytes, "T" in 1 and " -1.50" in 6,
  // together 312 bytes.
  const std::string path =
      Write("w.dbf", Table({{"LONG", 'C', 300, 0, ' '}, {"AB  ", 'N', 4, 1, '\0'}, {"OK", 'L', 1}, {"F", 'F', 6, 2}},
                           {" " + wide + " 2.5T -1.50"}));
  FILE* fp = GDBOpen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr) << ErrText();
  GDBLayer_t* layer = GDBGetLayer(fp, 1);
  ASSERT_EQ(layer->nFields, 4);
  // Blank padding goes, zero padding keeps what precedes the first zero.
  EXPECT_STREQ(layer->pasFieldDefn[0].pszName, "LONG");
  EXPECT_STREQ(layer->pasFieldDefn[1].pszName, "AB  ");
  GDBShape* shape = GDBGetShape(layer, 0);
  ASSERT_NE(shape, nullptr);
  EXPECT_EQ(std::string(shape->pasRecord[0].s), wide);
  EXPECT_DOUBLE_EQ(shape->pasRecord[1].d, 2.5);
  EXPECT_STREQ(shape->pasRecord[2].s, "T");
  EXPECT_DOUBLE_EQ(shape->pasRecord[3].d, -1.5);
  GDBShapeFree(layer, shape);
  GDBClose(fp);
}

// A field of width 0 holds nothing, wherever it stands: it reads as 0,
// never as the digits of the field or the record after it.
TEST_F(DbfDriver, AFieldOfNoWidthReadsNoneOfItsNeighbours) {
  // In the first case the empty field starts right at the digits 1234. In the second, the bytes
  // after record 0 are " 5678" of record 1, which a number conversion that skips blanks would take
  // for the value.
  struct Case {
    const char* what;
    std::vector<Field> fields;
    std::vector<double> first, second;  // the values of the two records
  } cases[] = {
      {"before a number", {{"Z", 'N', 0}, {"N", 'N', 4}}, {0, 1234}, {0, 5678}},
      {"last in the record", {{"N", 'N', 4}, {"Z", 'N', 0}}, {1234, 0}, {5678, 0}},
      {"with decimals", {{"F", 'F', 0, 2}, {"N", 'N', 4}}, {0, 1234}, {0, 5678}},
      {"a date, last", {{"N", 'N', 4}, {"D", 'D', 0}}, {1234, 0}, {5678, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The bytes are the same in each case: one mark and four digits per record, so only the place
    // and type of the empty field vary.
    const std::string path = Write("zero.dbf", Table(c.fields, {" 1234", " 5678"}));
    FILE* fp = GDBOpen(path.c_str(), "r");
    ASSERT_NE(fp, nullptr) << ErrText();
    GDBLayer_t* layer = GDBGetLayer(fp, 1);
    ASSERT_EQ(layer->nFields, 2);
    for (int id = 0; id < 2; ++id) {
      GDBShape* shape = GDBGetShape(layer, id);
      ASSERT_NE(shape, nullptr) << id;
      // The field's type tells which member holds the value; the column with decimals is a double,
      // while dates and whole numbers sit in the integer.
      for (int i = 0; i < 2; ++i) {
        const double got =
            layer->pasFieldDefn[i].nType == GDB_FIELD_DOUBLE ? shape->pasRecord[i].d : shape->pasRecord[i].i;
        EXPECT_EQ(got, (id == 0 ? c.first : c.second)[static_cast<size_t>(i)]) << id << " field " << i;
      }
      GDBShapeFree(layer, shape);
    }
    GDBClose(fp);
  }
}

// Each table breaks one thing: a type letter that is not known, a field of 30 in a record said to
// be 10 long, 1000 records promised with one present, and 4 bytes where the header needs 32. The
// first gives error 11, the others 19.
TEST_F(DbfDriver, BadTablesFailToOpenWithWhatIsWrong) {
  struct Case {
    const char* what;
    std::string bytes;
    int error;
    const char* text;
  } cases[] = {
      {"unknown type", Table({{"A", 'X', 3}}, {" abc"}), 11, "Illegal xBase field type `X'"},
      {"fields wider than the record", Table({{"A", 'C', 30}}, {}, 0, 10), 19, "reaches past the record length"},
      {"more records than the file", Table({{"A", 'C', 3}}, {" abc"}, 1000), 19, "promises 1000 records"},
      {"header cut short", std::string("\x03\x7e\x05\x11", 4), 19, "cut short"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = Write("bad.dbf", c.bytes);
    FILE* fp = GDBOpen(path.c_str(), "r");
    EXPECT_EQ(fp, nullptr);
    if (fp) GDBClose(fp);
    EXPECT_EQ(imp_errno, c.error);
    EXPECT_NE(ErrText().find(c.text), std::string::npos) << ErrText();
  }
}

TEST_F(DbfDriver, DeletedRecordsAreMarkedAtOnceAndPackedAtClose) {
  std::vector<std::string> records;
  for (const char* v : {"r0", "r1", "r2", "r3", "r4"}) records.push_back(std::string(" ") + v);
  // Another program's mark: record 1 stays unless something is deleted
  // here.
  records[1][0] = '*';
  const std::string table = Table({{"V", 'C', 2}}, records);
  for (bool deleteHere : {false, true}) {
    SCOPED_TRACE(deleteHere ? "record 3 deleted" : "nothing deleted");
    const std::string path = Write("d.dbf", table);
    FILE* fp = GDBOpen(path.c_str(), "r+");
    ASSERT_NE(fp, nullptr) << ErrText();
    GDBLayer_t* layer = GDBGetLayer(fp, 1);
    EXPECT_EQ(Rows(layer), (std::vector<std::string>{"r0", "-", "r2", "r3", "r4"}));
    // The header is 32 + 32 + 1 = 65 bytes and each record 3, mark included, so record 3 starts at
    // byte 74 with its mark.
    const size_t at = 32 + 32 + 1 + 3 * 3;
    if (deleteHere) {
      EXPECT_EQ(GDBDeleteShape(layer, 3), 1);
      // The file is read while the table is still open, so the mark must already be on disk and
      // not wait for the close.
      EXPECT_EQ(ReadFile(path)[at], '*');
      EXPECT_EQ(GDBGetShape(layer, 3), nullptr);
    }
    GDBClose(fp);
    fp = GDBOpen(path.c_str(), "r");
    ASSERT_NE(fp, nullptr) << ErrText();
    layer = GDBGetLayer(fp, 1);
    // Packing drops whatever bears a mark, so deleting record 3 takes the other program's record 1
    // along with it. Without a deletion here the close leaves the table unpacked.
    const std::vector<std::string> packed{"r0", "r2", "r4"}, kept{"r0", "-", "r2", "r3", "r4"};
    EXPECT_EQ(Rows(layer), deleteHere ? packed : kept);
    GDBClose(fp);
  }

  // A row deleted before it was ever written has no mark in the file, and
  // goes all the same: the rows after it keep their places in step with
  // whatever numbers them (a shapefile's shapes).
  const std::string path = dir_.file("new.dbf");
  FILE* fp = GDBCreate(DBF_FORMAT, path.c_str(), 512, 512, 0, 1, "");
  ASSERT_NE(fp, nullptr) << ErrText();
  GDBLayer_t* layer = GDBCreateLayer(fp, "new", "new", "");
  GDBAddField(layer, "V", GDB_FIELD_STRING, nullptr);
  // The null entry stands for the row that is created and deleted without ever being set.
  for (const char* v : std::vector<const char*>{"n0", nullptr, "n2"}) {
    const int id = GDBCreateShape(layer, -1);
    if (!v) {
      EXPECT_EQ(GDBDeleteShape(layer, id), 1);
      continue;
    }
    GDBShape* shape = GDBShapeAlloc(layer);
    // The shape owns its text and releases it in GDBShapeFree, so the old string is freed and the
    // new one must come from malloc, as strdup's does.
    std::free(shape->pasRecord[0].s);
    shape->pasRecord[0].s = strdup(v);
    GDBSetShape(layer, id, shape);
    GDBShapeFree(layer, shape);
  }
  GDBClose(fp);
  fp = GDBOpen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr) << ErrText();
  // Two rows must remain, not three with a blank one in the middle.
  EXPECT_EQ(Rows(GDBGetLayer(fp, 1)), (std::vector<std::string>{"n0", "n2"}));
  GDBClose(fp);
}

// A new table of one DOUBLE field N(width, 2) holding the value; the
// field's bytes as written, "" when the write was refused.
std::string Written(const TempDir& dir, int width, int decimals, double value) {
  // Only the width goes into the name, and the dbfdump check in the next test relies on that to
  // find n12.dbf.
  const std::string path = dir.file("n" + std::to_string(width) + ".dbf");
  // Two cases have width 5, so the file of the earlier one has to go first.
  std::remove(path.c_str());
  FILE* fp = GDBCreate(DBF_FORMAT, path.c_str(), 512, 512, 0, 1, "");
  EXPECT_NE(fp, nullptr) << ErrText();
  if (!fp) return "";
  GDBLayer_t* layer = GDBCreateLayer(fp, "n", "n", "");
  GDBAddField(layer, "V", decimals ? GDB_FIELD_DOUBLE : GDB_FIELD_INTEGER, nullptr);
  // The format string sets the stored width and decimals: "%8.2f" gives a field of 8 with 2
  // decimals. It is replaced before any row exists, and with heap memory because the layer owns
  // it.
  std::free(layer->pasFieldDefn[0].pszFormat);
  layer->pasFieldDefn[0].pszFormat =
      strdup(("%" + std::to_string(width) + "." + std::to_string(decimals) + "f").c_str());
  const int id = GDBCreateShape(layer, -1);
  GDBShape* shape = GDBShapeAlloc(layer);
  if (decimals)
    shape->pasRecord[0].d = value;
  else
    shape->pasRecord[0].i = static_cast<int32_t>(value);
  // Setting the shape and flushing share one trap, so a refusal is caught whether it comes at once
  // or only when the row goes to disk.
  const bool ok = IMPTrap([&] {
    GDBSetShape(layer, id, shape);
    GDBFlushCache(layer);
  });
  GDBShapeFree(layer, shape);
  GDBClose(fp);
  const std::string bytes = ReadFile(path);
  // 65 bytes of header, one mark and the field itself must be there. A shorter file holds no
  // complete value and counts as refused.
  if (!ok || bytes.size() < 65u + 1 + width) return "";
  // The value of the first record starts at 65 + 1 = 66, right after its mark.
  return bytes.substr(66, static_cast<size_t>(width));
}

// With two decimals 12345678.5 needs 11 characters. A width of 12 leaves one blank, a width of 10
// costs one decimal, and a width of 8 leads to the exponent form. The integer 1234567 has 7 digits
// for 5 places and must be refused.
TEST_F(DbfDriver, NumbersAreWrittenInTheirWidthOrRefused) {
  struct Case {
    int width, decimals;
    double value;
    const char* bytes;
  } cases[] = {
      {8, 2, 12345678.5, " 1.2e+07"},       // too large for its digits: the "g" form
      {12, 2, 12345678.5, " 12345678.50"},  // the "f" form
      {10, 2, 12345678.5, "12345678.5"},    // the "f" form with the decimals that fit
      {5, 0, 12345, "12345"},
      {5, 0, 1234567, ""},  // cutting its digits would store another number
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " " + std::to_string(c.value));
    EXPECT_EQ(Written(dir_, c.width, c.decimals, c.value), c.bytes);
  }
  // This is the file left behind by the case of width 12, checked with a reader that is not ours.
  const std::string path = dir_.file("n12.dbf");
  const std::string dump = CommandOutput("dbfdump '" + path + "'");
  EXPECT_NE(dump.find("12345678.50"), std::string::npos) << dump;
}

TEST_F(DbfDriver, AddedAndDeletedFieldsRewriteTheTableForOtherReaders) {
  // Each record is 21 bytes: the mark, then 5, 8, 3 and 4. The columns touch, so a wrong offset
  // after the deletion would garble the neighbours.
  const std::string path = Write("f.dbf", Table({{"NAME", 'C', 5}, {"DAY", 'D', 8}, {"GONE", 'C', 3}, {"N", 'N', 4}},
                                                {" alpha20240115xyz  12", " beta 20231231abc   7"}));
  FILE* fp = GDBOpen(path.c_str(), "r+");
  ASSERT_NE(fp, nullptr) << ErrText();
  GDBLayer_t* layer = GDBGetLayer(fp, 1);
  EXPECT_EQ(GDBDeleteField(layer, "GONE"), 1);
  // The fill value goes into the records that already exist, which is why ogrinfo must show EXTRA
  // as 5.
  GDBField fill;
  fill.i = 5;
  // Once GONE is deleted, NAME, DAY and N hold the places 0 to 2, so the new field gets 3.
  EXPECT_EQ(GDBAddField(layer, "EXTRA", GDB_FIELD_INTEGER, &fill), 3);
  GDBClose(fp);

  const std::string dump = CommandOutput("dbfdump '" + path + "'");
  EXPECT_NE(dump.find("alpha"), std::string::npos) << dump;
  EXPECT_EQ(dump.find("xyz"), std::string::npos) << dump;
  const std::string shown = CommandOutput("ogrinfo -q -al '" + path + "'");
  for (const char* line : {"NAME (String) = alpha", "DAY (Date) = 2024/01/15", "N (Integer) = 12",
                           "EXTRA (Integer) = 5", "NAME (String) = beta", "N (Integer) = 7"})
    EXPECT_NE(shown.find(line), std::string::npos) << line << "\n" << shown;
  EXPECT_EQ(shown.find("GONE"), std::string::npos) << shown;
}

TEST_F(DbfDriver, SyncStampsTodayAndTheCount) {
  const std::string path = Write("s.dbf", Table({{"V", 'C', 2}}, {" aa"}));
  FILE* fp = GDBOpen(path.c_str(), "r+");
  ASSERT_NE(fp, nullptr) << ErrText();
  GDBLayer_t* layer = GDBGetLayer(fp, 1);
  GDBShape* shape = GDBShapeAlloc(layer);
  std::free(shape->pasRecord[0].s);
  shape->pasRecord[0].s = strdup("bb");
  GDBSetShape(layer, GDBCreateShape(layer, -1), shape);
  GDBShapeFree(layer, shape);
  // The file is read before the close, so the sync alone has to bring the date and the count to
  // disk.
  GDBSync(fp);
  const std::string bytes = ReadFile(path);
  std::time_t now = std::time(nullptr);
  std::tm today{};
  localtime_r(&now, &today);
  EXPECT_EQ(static_cast<uint8_t>(bytes[1]), today.tm_year);
  // tm_mon counts from 0 and the header from 1; the year needs no change because both count from
  // 1900.
  EXPECT_EQ(bytes[2], today.tm_mon + 1);
  EXPECT_EQ(bytes[3], today.tm_mday);
  // This is the low byte of the count: the one record of the file and the one added here.
  EXPECT_EQ(bytes[4], 2);
  GDBClose(fp);
  EXPECT_NE(CommandOutput("dbfdump '" + path + "'").find("bb"), std::string::npos);
}

// A table shared with a group stays shared after an edit rewrote it (a
// field added, a record deleted and packed away), and another user's
// table stays theirs where we may give it back.
TEST_F(DbfDriver, ARewrittenTableKeepsItsModeAndOwner) {
  // Under this mask a newly created file loses the group's write bit, 0664 turning into 0644, so
  // the mode survives a rewrite only if it is put back. The old mask is restored below because it
  // belongs to the whole process.
  const mode_t mask = umask(022);
  const std::string path = Write("shared.dbf", Table({{"V", 'C', 2}}, {" aa", " bb", " cc"}));
  // Giving a file to another user takes root, so the owner is set and checked only then.
  const bool root = geteuid() == 0;
  ASSERT_EQ(chmod(path.c_str(), 0664), 0);
  if (root) ASSERT_EQ(chown(path.c_str(), 1234, 1235), 0);
  FILE* fp = GDBOpen(path.c_str(), "r+");
  ASSERT_NE(fp, nullptr) << ErrText();
  GDBLayer_t* layer = GDBGetLayer(fp, 1);
  EXPECT_EQ(GDBAddField(layer, "EXTRA", GDB_FIELD_INTEGER, nullptr), 1);
  // The sync rewrites the table for the new field, and the close after the deletion packs it, so
  // mode and owner have to survive both.
  GDBSync(fp);
  EXPECT_EQ(GDBDeleteShape(layer, 1), 1);
  GDBClose(fp);
  umask(mask);
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  // The mask drops the file type bits and keeps the permissions.
  EXPECT_EQ(st.st_mode & 07777, 0664u);
  if (root) EXPECT_EQ(st.st_uid, 1234u);
  if (root) EXPECT_EQ(st.st_gid, 1235u);
  EXPECT_TRUE(LeftReplacements(dir_.path()).empty());
  const std::string dump = CommandOutput("dbfdump " + ShellWord(path));
  EXPECT_NE(dump.find("EXTRA"), std::string::npos) << dump;
  EXPECT_EQ(dump.find("bb"), std::string::npos) << dump;
}

// A rewrite that cannot be made (no room for the replacement beside the
// table, or the disk full halfway through it) leaves the table as it was,
// byte for byte, and the caller learns the error and the table's name;
// once the fault is gone the close writes the new field.
TEST_F(DbfDriver, AFailedRewriteLeavesTheTableAsItWasAndNamesIt) {
  // Two hundred records make the old table 65 + 200 * 3 + 1 = 666 bytes long, and the numbering
  // lets ogrinfo name the last one.
  std::vector<std::string> records;
  for (int i = 0; i < 200; ++i) records.push_back(" r" + std::to_string(i % 10));
  for (const WriteFault& c : kWriteFaults) {
    SCOPED_TRACE(c.what);
    TempDir folder;
    const std::string path = folder.file("t.dbf");
    WriteFile(path, Table({{"V", 'C', 2}}, records));
    const std::string before = ReadFile(path);
    FILE* fp = GDBOpen(path.c_str(), "r+");
    ASSERT_NE(fp, nullptr) << ErrText();
    GDBLayer_t* layer = GDBGetLayer(fp, 1);
    GDBField five;
    five.i = 5;
    EXPECT_EQ(GDBAddField(layer, "EXTRA", GDB_FIELD_INTEGER, &five), 1);
    bool saved = true;
    // The size passed is the old one plus 100 bytes. The new table needs 32 more for its field
    // descriptor and at least one more per record, 232 in all, so it cannot fit.
    WithWriteFault(c, folder.path(), before.size() + 100, [&] { saved = IMPTrapHere([&] { GDBSync(fp); }); });
    EXPECT_FALSE(saved);
    EXPECT_EQ(imp_errno, c.error);
    EXPECT_NE(ErrText().find(path), std::string::npos) << ErrText();
    // The comparison comes before the close, because the close changes the table again.
    EXPECT_EQ(ReadFile(path), before);
    EXPECT_TRUE(LeftReplacements(folder.path()).empty());
    // The field is still pending after the failed sync, and with the fault lifted the close
    // carries out the rewrite.
    GDBClose(fp);
    const std::string shown = CommandOutput("ogrinfo -q -al " + ShellWord(path) + " 2>&1");
    // Features count from 0, so number 199 shows that the last of the 200 records came through.
    EXPECT_NE(shown.find("OGRFeature(t):199"), std::string::npos) << shown;
    EXPECT_NE(shown.find("EXTRA (Integer) = 5"), std::string::npos) << shown;
  }
}

}  // namespace

}  // namespace dbf_test
