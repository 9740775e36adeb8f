// Opening, sharing, syncing and closing ZYQDSK files, the probe, the
// pixel size, and what a damaged file does.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk_format.h"
#include "base/low/cipher.h"
#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/stringlist.h"
#include "testsupport.h"
#include "zyqdsk_reader.h"
#include "zyqdsk_testutil.h"

namespace zyqdsk_driver_test {

namespace {

using zyqtest::NoGeoref;

// Makes the small file that most tests here start from: 4 x 3 pixels, two 8U channels and one 32R.
// Without a georeferencing segment the first table entries stay free, so a later IDBSegCreate gets
// number 1. It uses EXPECT because ASSERT cannot return from a function that has a result.
std::string MakeFile(const TempDir& dir, const std::string& name, const char* options = "BAND") {
  NoGeoref noGeoref;
  std::string path = dir.file(name);
  FILE* fp = IDBCreate(path.c_str(), 4, 3, 2, 0, 0, 1, options);
  EXPECT_NE(fp, nullptr) << imp_errstring;
  if (fp) IDBClose(fp);
  return path;
}

// Overwrites bytes of a file in place.
void Patch(const std::string& path, size_t at, const std::string& bytes) {
  // Mode "r+b" keeps the rest of the file; a "w" mode would empty it first.
  FILE* f = std::fopen(path.c_str(), "r+b");
  ASSERT_NE(f, nullptr);
  std::fseek(f, static_cast<long>(at), SEEK_SET);
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

TEST(ZyqdskDriver, HandlesAreSharedByFileIdentity) {
  TempDir dir;
  std::string path = MakeFile(dir, "share.zyq");
  FILE* a = IDBOpen(path.c_str(), "r");
  ASSERT_NE(a, nullptr) << imp_errstring;
  // Another name of the same file (a hard link) is the same file.
  std::string other = dir.file("alias.zyq");
  // A hard link has a different path but the same inode, so comparing paths would not find the
  // open file.
  ASSERT_EQ(link(path.c_str(), other.c_str()), 0);
  FILE* b = IDBOpen(other.c_str(), "R");
  EXPECT_EQ(b, a);
  EXPECT_EQ(fpGetRefCount(a), 2);
  // Update after a read-only open needs a handle of its own; a read-only
  // open after that shares the writable one.
  FILE* w = IDBOpen(path.c_str(), "r+");
  ASSERT_NE(w, nullptr);
  EXPECT_NE(w, a);
  EXPECT_TRUE(fpTestFlag(w, FPF_WRITE));
  EXPECT_TRUE(fpTestFlag(w, FPF_GDB) && fpTestFlag(w, FPF_SHARE));
  FILE* r2 = IDBOpen(path.c_str(), "rb");
  // Either open handle serves a reader, so the test does not fix which one is returned.
  EXPECT_TRUE(r2 == a || r2 == w);
  // Each successful open needs its own close. The handle a was returned twice and is closed twice,
  // and r2 adds one more close to whichever handle it shares.
  for (FILE* fp : {a, a, w, r2}) EXPECT_EQ(IDBClose(fp), 0);
  EXPECT_EQ(IDBGetInfo(a), nullptr);
  EXPECT_EQ(IDBGetInfo(w), nullptr);
}

TEST(ZyqdskDriver, RefusedOpens) {
  TempDir dir;
  std::string path = MakeFile(dir, "x.zyq");
  EXPECT_EQ(IDBOpen(path.c_str(), "w"), nullptr);
  EXPECT_EQ(imp_errno, 43);
  // The file is two blocks long, so it is refused for its content and not for being short.
  WriteFile(dir.file("not.zyq"), std::string(1024, 'Q'));
  EXPECT_EQ(IDBOpen(dir.file("not.zyq").c_str(), "r"), nullptr);
  EXPECT_EQ(imp_errno, 177);
  EXPECT_EQ(IDBOpen(dir.file("missing.zyq").c_str(), "r"), nullptr);
  EXPECT_NE(imp_errno, 0);
  // A copy that stopped after the first block says so.
  WriteFile(dir.file("cut.zyq"), ReadFile(path).substr(0, 512));
  EXPECT_EQ(IDBOpen(dir.file("cut.zyq").c_str(), "r"), nullptr);
  EXPECT_EQ(imp_errno, kIDBDamaged);
  EXPECT_NE(std::string(imp_errstring).find("is damaged:\nit is cut short after 512 bytes."), std::string::npos)
      << imp_errstring;
  // A name without extension finds the ".zyq" file.
  FILE* fp = IDBOpen(dir.file("x").c_str(), "r");
  ASSERT_NE(fp, nullptr);
  IDBClose(fp);
}

TEST(ZyqdskDriver, ProbeAndGenericOpen) {
  TempDir dir;
  std::string path = MakeFile(dir, "probe.zyq");
  // The generic calls below find the format through its registration, so this must come before
  // them.
  IDBRegister();
  EXPECT_EQ(GDBTestOpen(path.c_str()), 3);
  FILE* fp = GDBOpen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr);
  EXPECT_EQ(fp2type(fp), 3);
  GDBInfo_s* info = GDBGetFormatInfo(3);
  ASSERT_NE(info, nullptr);
  EXPECT_STREQ(info->ShortName, "ZYQ");
  EXPECT_STREQ(info->Description, "ZYQDSK");
  int w = 0, h = 0, c = 0;
  info->SizeInfo(fp, &w, &h, &c);
  // Packs three one-digit values into one comparison: width 4, height 3 and 3 channels give 433.
  EXPECT_EQ(w * 100 + h * 10 + c, 433);
  GDBClose(fp);
  EXPECT_FALSE(fpValidate(fp));
  GDBTestInfo missing{};
  // The probe for a missing file gets the name without its extension and must answer that the
  // format can open it, since probe.zyq exists.
  missing.kind = GDB_PROBE_MISSING;
  std::string stem = dir.file("probe");
  missing.path = stem.c_str();
  EXPECT_EQ(IDBTest(&missing), 1);
}

TEST(ZyqdskDriver, CreatedThroughTheDataAccessLayerOpensAgain) {
  TempDir dir;
  std::string path = dir.file("made.zyq");
  IDBRegister();
  // The arguments after the size are the channel count, 2, and the type code, 3.
  FILE* fp = GDBCreate(IDB_FORMAT, path.c_str(), 40, 30, 2, 3, "PIXEL");
  ASSERT_NE(fp, nullptr) << (imp_errstring ? imp_errstring : "");
  EXPECT_TRUE(fpTestFlag(fp, FPF_GDB | FPF_SHARE | FPF_WRITE));
  GDBClose(fp);
  EXPECT_FALSE(fpValidate(fp));
  EXPECT_EQ(zyqtest::File(path).h.layout, "PIXEL");

  fp = GDBOpen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr);
  EXPECT_EQ(fp2type(fp), IDB_FORMAT);
  int w = 0, h = 0, c = 0;
  GDBGetFormatInfo(IDB_FORMAT)->SizeInfo(fp, &w, &h, &c);
  // The factors keep the values apart: 40 * 10000 + 30 * 10 + 2 = 400302.
  EXPECT_EQ(w * 10000 + h * 10 + c, 400302);
  EXPECT_EQ(GDBGetFormatInfo(IDB_FORMAT)->ChanType(fp, 2), 3);
  GDBClose(fp);

  GDBDelete(IDB_FORMAT, path.c_str());
  EXPECT_EQ(DKCheck(path.c_str()), 0);
}

TEST(ZyqdskDriver, OlderWritableFileIsUpgradedOnCloseReadOnlyNever) {
  TempDir dir;
  std::string path = MakeFile(dir, "old.zyq");
  // The version is the 8 characters after the 8-character magic, so this makes the file look older
  // without changing anything else.
  Patch(path, 8, "TOLVV8.0");
  FILE* fp = IDBOpen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr);
  IDBClose(fp);
  EXPECT_EQ(zyqtest::File(path).h.version, "TOLVV8.0");
  // Nothing is written between this open and the close, so the new version comes from closing a
  // writable handle alone.
  fp = IDBOpen(path.c_str(), "r+");
  ASSERT_NE(fp, nullptr);
  IDBClose(fp);
  EXPECT_EQ(zyqtest::File(path).h.version, "TOLVV9.1");
}

TEST(ZyqdskDriver, OldPixelFilesWithWideChannelsAreRefused) {
  TempDir dir;
  std::string path = MakeFile(dir, "v43.zyq", "PIXEL");
  // The file has a 32R channel next to 8U ones. With PIXEL layout and this old version that mix is
  // refused, even for reading.
  Patch(path, 8, "TOLVV4.3");
  EXPECT_EQ(IDBOpen(path.c_str(), "r"), nullptr);
  EXPECT_EQ(imp_errno, 200);
}

TEST(ZyqdskDriver, DamagedHeadersGiveErrorsNotCrashes) {
  TempDir dir;
  std::string good = MakeFile(dir, "good.zyq");
  const std::string original = zyqtest::Slurp(good);
  struct Case {
    const char* what;
    // Offsets count from the start of the file, and the numbers are text aligned right in fields
    // of fixed width. A patch must fill its field exactly, or digits of the old value would remain
    // or the next field would be changed.
    size_t at;
    std::string bytes;
  } cases[] = {
      {"channel count beyond the counts", 376, "    9999"},
      {"negative channel count", 376, "      -3"},
      {"table larger than the file", 456, "99999999"},
      {"table start beyond 32 bits", 440, "     99999999999"},
      {"file size beyond 32 bits", 16, "    999999999999"},
      {"segment entry beyond 32 bits", 68 * 512 + 12, "A"},  // patched below
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string path = dir.file("bad" + std::to_string(n++) + ".zyq");
    WriteFile(path, original);
    // This case finds its place from the header of the copy, since the position of the table
    // depends on the number of header blocks.
    if (std::strcmp(c.what, "segment entry beyond 32 bits") == 0) {
      zyqtest::File f(path);
      size_t at = f.Block(f.h.tableStart);
      // A table entry is 32 characters: state (1), type (3), name (8), start block (11) and size
      // in blocks (9). Here the start is 99,999,999,999, which does not fit in 32 bits, and the
      // size is 8.
      Patch(path, at, "A182METADATA99999999999        8");
    } else {
      Patch(path, c.at, c.bytes);
    }
    FILE* fp = IDBOpen(path.c_str(), "r");
    EXPECT_EQ(fp, nullptr);
    EXPECT_EQ(imp_errno, kIDBDamaged);
    if (fp) IDBClose(fp);
    zyqtest::ExpectRefusedAsDamaged(path, "r", "damaged");
  }
  // A metadata segment that claims more blocks than the file holds.
  std::string path = dir.file("meta.zyq");
  WriteFile(path, original);
  zyqtest::File f(path);
  // By the same fields this entry starts at block 70 and claims 999,999,999 blocks.
  Patch(path, f.Block(f.h.tableStart), "A182METADATA         70999999999");
  EXPECT_EQ(IDBOpen(path.c_str(), "r"), nullptr);
  EXPECT_EQ(imp_errno, kIDBDamaged);
  zyqtest::ExpectRefusedAsDamaged(path, "r", path.c_str());
}

// Filled by a captureless handler, which cannot reach a local variable; each pass of the loop that
// uses it clears it first.
std::vector<std::string> gWarnings;

// Positions that would send a write into another part of the file refuse
// the file, naming the field; a bad segment pointer leaves the images
// readable, so such a file opens read-only.
TEST(ZyqdskDriver, HeaderPositionsAreCheckedAtOpen) {
  TempDir dir;
  const std::string band = zyqtest::Slurp(MakeFile(dir, "band.zyq"));
  // The same image as a FILE file whose channels lie in its data area.
  std::string converted = MakeFile(dir, "file.zyq");
  {
    FILE* fp = IDBOpen(converted.c_str(), "r+");
    ASSERT_NE(fp, nullptr);
    // Turns the file into FILE layout, so that the position fields in its channel headers are in
    // use and can be damaged.
    IDBMakeFileInterleaved(fp);
    IDBClose(fp);
  }
  const std::string file = zyqtest::Slurp(converted);
  const zyqtest::File layout(converted);
  const size_t header1 = layout.Block(layout.h.headerStart);
  const std::string tableStart = std::to_string(layout.h.tableStart);
  struct Case {
    const char* what;
    // Points to one of the two strings above, which must outlive the array. Each case writes a
    // fresh copy of it, so damage does not add up.
    const std::string* base;
    size_t at;
    std::string bytes;
    const char* field;  // in the error text
  } cases[] = {
      {"data start on block 1", &band, 304, "               1", "image data start"},
      {"data start in the pointer table", &band, 304, std::string(16 - tableStart.size(), ' ') + tableStart,
       "image data start"},
      {"headers on block 1", &band, 336, "               1", "image header start"},
      {"table on block 1", &band, 440, "               1", "segment pointer table start"},
      {"data area too small for the channels", &band, 320, "               0", "image data size"},
      {"FILE channel with a blank offset", &file, header1 + 168, std::string(16, ' '), "channel 1 position"},
      {"FILE channel on block 1", &file, header1 + 168, "               0", "channel 1 position"},
      {"FILE channel running past the data area", &file, header1 + 192, "    9999", "channel 1 position"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string path = dir.file("pos" + std::to_string(n++) + ".zyq");
    WriteFile(path, *c.base);
    Patch(path, c.at, c.bytes);
    FILE* fp = IDBOpen(path.c_str(), "r+");
    EXPECT_EQ(fp, nullptr);
    EXPECT_EQ(imp_errno, kIDBDamaged);
    // A std::string must not be built from null, so a missing error text becomes an empty one and
    // the search simply fails.
    EXPECT_NE(std::string(imp_errstring ? imp_errstring : "").find(c.field), std::string::npos) << imp_errstring;
    if (fp) IDBClose(fp);
    for (const char* mode : {"r", "r+"}) zyqtest::ExpectRefusedAsDamaged(path, mode, c.field);
  }

  // Segment pointers into block 1, onto each other, without size or past
  // the end, and files shorter than their headers say (cut off by a
  // program that died, or by a disk that filled).
  std::string withSegments = MakeFile(dir, "seg.zyq");
  {
    FILE* fp = IDBOpen(withSegments.c_str(), "r+");
    ASSERT_NE(fp, nullptr);
    EXPECT_EQ(IDBSegCreate(fp, "ONE", "one", 180, 4), 1);
    EXPECT_EQ(IDBSegCreate(fp, "TWO", "two", 180, 4), 2);
    StringList lines = AddStringToList(nullptr, "Colour: red");
    // Storing metadata adds a segment of its own, which takes the last table entry, 1024, while
    // ONE and TWO take entries 1 and 2.
    IDBMetaDataIO(fp, 1, 0, 0, lines);
    DestroyStringList(lines);
    IDBClose(fp);
  }
  const std::string withSegmentsBytes = zyqtest::Slurp(withSegments);
  const zyqtest::File segments(withSegments);
  // Entry s begins at table + (s - 1) * 32, its start block lies 12 characters in and its size 23.
  // So table + 32 + 12 is the start of segment 2, and table + 1023 * 32 + 23 the size of segment
  // 1024.
  const size_t table = segments.Block(segments.h.tableStart);
  // Written into segment 2's pointer below, this start puts both segments on the same blocks.
  const std::string first = std::to_string(segments.entry(1).start);
  struct Pointer {
    const char* what;
    size_t at;  // of the patch, or the length to cut the file to
    // Empty bytes mean that the file is cut to the length in at; otherwise they are written there.
    // The last case raises the file size in the header to 1478 blocks, and 1478 * 512 is the
    // 756736 of the warning.
    std::string bytes;
    const char* warning;
  } pointers[] = {
      {"segment on block 1", table + 32 + 12, "          1", "its segment 2 pointer overlaps another part"},
      {"segment on another", table + 32 + 12, std::string(11 - first.size(), ' ') + first,
       "its segment 2 pointer overlaps another part"},
      {"metadata entry of blank size", table + 1023 * 32 + 23, std::string(9, ' '),
       "its segment 1024 pointer gives no place in the file"},
      {"segment past the end", table + 32 + 23, "      999", "its segment 2 lies beyond the end of the file"},
      {"last block missing", withSegmentsBytes.size() - 512, "", "but its header says"},
      {"36 KB of 1,478 blocks", 16, std::string(16 - 4, ' ') + "1478", "but its header says 756736"},
  };
  for (const Pointer& c : pointers) {
    SCOPED_TRACE(c.what);
    std::string path = dir.file("ptr" + std::to_string(n++) + ".zyq");
    WriteFile(path, c.bytes.empty() ? withSegmentsBytes.substr(0, c.at) : withSegmentsBytes);
    if (!c.bytes.empty()) Patch(path, c.at, c.bytes);
    // Taken after the damage is done, so that the comparison at the end covers what opening, the
    // refused writes and closing do to the file.
    const std::string before = zyqtest::Slurp(path);
    gWarnings.clear();
    InstallIMPWarningHandler([](const char* text) { gWarnings.push_back(text); });
    FILE* fp = IDBOpen(path.c_str(), "r+");
    PopIMPWarningHandler();
    ASSERT_NE(fp, nullptr) << imp_errstring;
    // Exactly one warning is expected, and the lines below index it, so this has to stop the test
    // when the list is empty.
    ASSERT_EQ(gWarnings.size(), 1u);
    EXPECT_NE(gWarnings[0].find("is damaged"), std::string::npos) << gWarnings[0];
    EXPECT_NE(gWarnings[0].find(c.warning), std::string::npos) << gWarnings[0];
    EXPECT_NE(gWarnings[0].find("opened read-only"), std::string::npos) << gWarnings[0];
    EXPECT_EQ(IDBGetInfo(fp)->access, 0);
    uint8_t pixels[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    const int channel = 1;
    // From here each kind of write is tried on the read-only handle: pixels, a new segment,
    // segment data and metadata. They report differently: the pixel write sets imp_errno,
    // IDBSegCreate returns 0, and IDBSegIO makes IMPTrap return false.
    IDBByteChanIO(fp, 1, 0, 0, 3, 3, pixels, 3, 3, 1, &channel);
    EXPECT_EQ(imp_errno, 46);
    EXPECT_EQ(IDBSegCreate(fp, "THREE", "three", 180, 4), 0);
    std::vector<char> data(512, 'x');
    EXPECT_FALSE(IMPTrap([&] { IDBSegIO(fp, 1, 1, 1, data.data(), 1); }));
    EXPECT_EQ(imp_errno, 46);
    StringList lines = AddStringToList(nullptr, "Colour: blue");
    IDBMetaDataIO(fp, 1, 0, 0, lines);
    DestroyStringList(lines);
    IDBClose(fp);
    // The file must be the same byte for byte, so closing may not write a header or metadata
    // either.
    EXPECT_EQ(zyqtest::Slurp(path), before);
  }
}

TEST(ZyqdskDriver, BlankCountsMeanAllByteChannelsAndDataStartZeroFollowsTable) {
  TempDir dir;
  NoGeoref noGeoref;
  std::string path = dir.file("blank.zyq");
  FILE* fp = IDBCreate(path.c_str(), 8, 2, 3, 0, 0, 0, "BAND");
  ASSERT_NE(fp, nullptr);
  IDBClose(fp);
  // Blanks the counts per type while the total channel count stays 3, so all three channels are
  // taken as 8U.
  Patch(path, 464, "                ");
  Patch(path, 304, "               0");
  fp = IDBOpen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr) << imp_errstring;
  IDBFileInfo* info = IDBGetInfo(fp);
  EXPECT_EQ(info->typeCounts[0], 3);
  // With three channels the table starts at block 8 and has 64 blocks, so a data start of 0 is
  // read as block 72.
  EXPECT_EQ(info->dataStart, info->tableStart + info->tableBlocks);
  for (int c = 1; c <= 3; ++c) EXPECT_EQ(IDBChanType(fp, c), 1);
  IDBClose(fp);
}

TEST(ZyqdskDriver, PixelSizeReadAndWritten) {
  TempDir dir;
  std::string path = MakeFile(dir, "px.zyq");
  FILE* fp = IDBOpen(path.c_str(), "r+");
  ASSERT_NE(fp, nullptr);
  double x = 30, y = 12.5;
  // The unit parameter is not const because reading fills it. When writing, a literal can be
  // passed only with the cast.
  IMPTrap([&] { IDBPixelSize(fp, 1, &x, &y, const_cast<char*>("METER")); });
  char unit[8];
  double rx = 0, ry = 0;
  IDBPixelSize(fp, 0, &rx, &ry, unit);
  // The unit fills all 8 characters and has no terminating zero, hence the explicit length. METER
  // is stored in the spelling METRE.
  EXPECT_EQ(std::string(unit, 8), "METRE   ");
  EXPECT_EQ(rx, 30);
  EXPECT_EQ(ry, 12.5);
  // Read from disk while the handle is still open, so the change must reach the file before the
  // close. Each number takes 16 characters.
  EXPECT_EQ(zyqtest::File(path).bytes.substr(408, 32), " 3.000000000E+01 1.250000000E+01");
  EXPECT_FALSE(IMPTrap([&] { IDBPixelSize(fp, 1, &x, &y, const_cast<char*>("FEET")); }));
  EXPECT_EQ(imp_errno, 17);
  IDBClose(fp);
}

// A file's line of the listing: its name in 40 columns, none for a
// temporary file, whatever folders the file lies in.
TEST(ZyqdskDriver, ListingLine) {
  TempDir dir;
  for (const char* name : {"list.zyq", "work.tmp"}) {
    SCOPED_TRACE(name);
    std::string path = MakeFile(dir, name);
    FILE* fp = IDBOpen(path.c_str(), "r");
    ASSERT_NE(fp, nullptr);
    std::string out = dir.file("report.txt");
    FILE* saved = Report;
    // Report is a global stream. It is pointed at a file for one call, and closing that file
    // flushes the line before it is read back.
    Report = std::fopen(out.c_str(), "w");
    IDBFileDesc(fp);
    std::fclose(Report);
    Report = saved;
    std::string line = zyqtest::Slurp(out);
    std::string expected = std::strstr(name, ".tmp") ? "" : path.substr(0, 40);
    // Pads a short or empty name to 40 columns, so the bracket starts in the same place for both
    // files.
    expected.resize(40, ' ');
    expected += "[S    3BIC       4P       3L] ";
    EXPECT_EQ(line.substr(0, expected.size()), expected);
    // Ten more characters follow the compared part; only their number is checked.
    EXPECT_EQ(line.size(), expected.size() + 9 + 1);
    IDBClose(fp);
  }
}

// The key the user gives when asked (the caller frees the copy).
std::string gGivenKey;
// Returns a heap copy, so changing gGivenKey later does not affect a key already handed over.
char* GiveKey(const void*, const char*, const char*) { return strdup(gGivenKey.c_str()); }

TEST(ZyqdskDriver, EncryptedFilesAreFingerprintedAndNeedTheirKey) {
  const IMPEncryptKeyPrompter formerPrompter = IMPGetEncryptKeyPrompter();
  std::string traces;
  {
    TraceCapture capture(5);
    TempDir dir;
    std::string path = MakeFile(dir, "secret.zyq", "BAND ENCRYPT=hunter2");
    // The fingerprint is a file-level entry of the metadata segment, which
    // takes the last pointer entry.
    zyqtest::File f(path);
    // With 1024 entries in the table, this is the last one.
    zyqtest::Entry meta = f.entry(1024);
    EXPECT_EQ(meta.type, 182);
    EXPECT_EQ(meta.name, "METADATA");
    // The segment's size includes two blocks of its own header, so its text is two blocks shorter.
    std::string text = f.segmentData(meta, 1, meta.size - 2);
    const std::string key = "METADATA_FIL_0__EncryptFingerprint: ";
    size_t at = text.find(key);
    ASSERT_NE(at, std::string::npos) << text.substr(0, 200);
    // Measures the value from the end of its key to the line end: 32 characters.
    EXPECT_EQ(text.find('\n', at) - at - key.size(), 32u);

    // The key the file was made with opens it, remembered since or given
    // by the user; another key does not.
    FILE* fp = IDBOpen(path.c_str(), "r");
    ASSERT_NE(fp, nullptr) << imp_errstring;
    EXPECT_EQ(IDBGetInfo(fp)->key, "hunter2");
    IDBClose(fp);
    // Creating the file left its key remembered. Forgetting it makes the next open ask the
    // prompter; the second call below does the same, or the right key would still be used instead
    // of the wrong one.
    IMPForgetEncryptKeys();
    gGivenKey = "hunter2";
    IMPSetEncryptKeyPrompter(GiveKey);
    fp = IDBOpen(path.c_str(), "r");
    ASSERT_NE(fp, nullptr) << imp_errstring;
    EXPECT_EQ(IDBGetInfo(fp)->key, "hunter2");
    IDBClose(fp);
    IMPForgetEncryptKeys();
    gGivenKey = "wrong";
    EXPECT_EQ(IDBOpen(path.c_str(), "r"), nullptr);
    EXPECT_EQ(imp_errno, kIDBDamaged);
    EXPECT_NE(std::string(imp_errstring).find("Cannot decrypt"), std::string::npos);
    // The user hears why, a wrong key or none at all.
    zyqtest::ExpectRefusedAsDamaged(path, "r", "Cannot decrypt file.");
    IMPSetEncryptKeyPrompter(nullptr);
    zyqtest::ExpectRefusedAsDamaged(path, "r", "Cannot decrypt file.");
    // Copies the text while the capture still exists; it ends with this block.
    traces = capture.text();
  }
  IMPForgetEncryptKeys();
  IMPSetEncryptKeyPrompter(formerPrompter);
  // An empty trace would pass the next check without proving anything, so there must be some
  // output first.
  EXPECT_FALSE(traces.empty());
  EXPECT_EQ(traces.find("hunter2"), std::string::npos);
}

// 5,000 files open at once fill the table; the next is refused.
TEST(ZyqdskDriver, TheFiveThousandAndFirstFileIsRefused) {
  struct rlimit limit;
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
  const rlimit saved = limit;
  // The margin above 5,000 leaves descriptors for what the process has open besides the test
  // files.
  if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < 5200) GTEST_SKIP() << "too few file descriptors";
  // Raises only the soft limit, to 8192 or to the hard limit if that is lower: a hard limit of
  // 6,000 gives 6,000. Leaving the hard limit alone needs no privilege and lets the saved value be
  // restored.
  limit.rlim_cur = limit.rlim_max == RLIM_INFINITY ? 8192 : std::min<rlim_t>(limit.rlim_max, 8192);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limit), 0);
  TempDir dir;
  // Sparse copies of one small file: each its own inode.
  std::string first = MakeFile(dir, "f0.zyq");
  // The files must be real copies. Handles are shared by file identity, so hard links to one file
  // would take a single place in the table.
  const std::string bytes = zyqtest::Slurp(first);
  std::vector<FILE*> open;
  for (int i = 0; i < 5001; ++i) {
    std::string path = dir.file("f" + std::to_string(i) + ".zyq");
    if (i > 0) WriteFile(path, bytes);
    FILE* fp = IDBOpen(path.c_str(), "r");
    // Indexes 0 to 4999 are the 5,000 files that fit. This counts on an empty table at the start,
    // so tests run earlier in the same process must have closed their files.
    if (i < 5000) {
      ASSERT_NE(fp, nullptr) << i << " " << imp_errstring;
      open.push_back(fp);
    } else {
      EXPECT_EQ(fp, nullptr);
      EXPECT_EQ(imp_errno, 13);
      EXPECT_NE(std::string(imp_errstring).find("LUNSIZ"), std::string::npos);
    }
  }
  for (FILE* fp : open) IDBClose(fp);
  setrlimit(RLIMIT_NOFILE, &saved);
}

}  // namespace

}  // namespace zyqdsk_driver_test
