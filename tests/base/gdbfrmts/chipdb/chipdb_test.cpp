/*
 * Checks the chip database against the bytes it leaves on the disk as well as through its own
 * calls. Most tests insert chips with known pixels, then compare block numbers, counts and
 * fixed-width text fields through RawDatabase, which reads the file by path. The layout they rely
 * on is one block of 512 bytes for the file header, 2,796 blocks for the pointer table, and then
 * for each chip two header blocks followed by its pixels. Several tests save the file's bytes
 * before a call that must be refused and compare them afterwards, so a refusal has to leave the
 * file untouched.
 */
#include "base/gdbfrmts/chipdb/chipdb.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "base/low/environment.h"
#include "base/low/imperror.h"
#include "base/low/impinfo.h"
#include "base/low/imptime.h"
#include "base/low/prmfile.h"
#include "chipdb_testutil.h"
#include "testsupport.h"

namespace chipdb_test {

using namespace chiptest;

namespace {

// The database is created as "chips" and looked for as "chips.cdb", so each test also depends on
// the extension being added. fp_ has to be null whenever the test has closed it, as TearDown
// closes what is left.
class ChipDatabaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    IMPFatal(0);
    path_ = dir_.file("chips.cdb");
    fp_ = CDBCreate(dir_.file("chips").c_str());
    ASSERT_NE(fp_, nullptr) << imp_errstring;
  }
  void TearDown() override {
    if (fp_) CDBClose(fp_);
  }
  // The file as it stands on the disk.
  RawDatabase Raw() const {
    // Writes may still sit in the stream's buffer, and the file is read by path, so without the
    // flush the test could see old bytes.
    if (fp_) std::fflush(fp_);
    return RawDatabase(path_);
  }
  // The old stream is closed here, so a copy of fp_ taken earlier must be fetched again.
  void Reopen(const char* access) {
    if (fp_) CDBClose(fp_);
    fp_ = CDBOpen(path_.c_str(), access);
    ASSERT_NE(fp_, nullptr) << imp_errstring;
  }

  TempDir dir_;
  std::string path_;
  FILE* fp_ = nullptr;
};

// Calls that must each fail under a trap with the error number, the error
// text holding `text`.
struct Failure {
  const char* what;
  std::function<int()> call;
  int error;
  const char* text;
};
// A call may fail in either of two ways: by raising an error that ends the trap, or by returning a
// negative number. Both count here. An empty text is found in any message, so such a case checks
// the error number alone.
void ExpectFailures(const std::vector<Failure>& cases) {
  for (const Failure& c : cases) {
    int result = 0;
    EXPECT_FALSE(IMPTrap([&] { result = c.call(); }) && result >= 0) << c.what;
    EXPECT_EQ(imp_errno, c.error) << c.what;
    EXPECT_NE(std::string(imp_errstring ? imp_errstring : "").find(c.text), std::string::npos)
        << c.what << ": " << imp_errstring;
  }
}

TEST_F(ChipDatabaseTest, NewDatabaseIsOneBlockNamingItsPointerTable) {
  RawDatabase raw = Raw();
  // The pointer table is announced but not yet written: the file is a single block until the first
  // chip comes.
  ASSERT_EQ(raw.bytes.size(), 512u);
  EXPECT_EQ(raw.Text(0, 16), "CHIPDB  TOLVV6.0");
  EXPECT_EQ(raw.LastBlock(), 1);
  EXPECT_EQ(raw.Text(32, 16), std::string(16, ' '));
  // The name is stored as it was given, without the extension, padded with blanks or cut to 64
  // characters.
  EXPECT_EQ(raw.Text(48, 64), (dir_.file("chips") + std::string(64, ' ')).substr(0, 64));
  EXPECT_NE(raw.bytes[112], ' ');
  EXPECT_EQ(raw.Text(144, 128), std::string(128, ' '));
  EXPECT_EQ(raw.Text(288, 2), "  ");
  EXPECT_EQ(raw.Text(306, 2), "  ");
  EXPECT_EQ(raw.Num(308, 16), 2);
  // A pointer takes 699 bytes and there is room for 2,048: 699 * 2048 = 1,431,552 bytes, which is
  // exactly 2,796 blocks of 512.
  EXPECT_EQ(raw.Num(324, 16), 2796);
  EXPECT_EQ(raw.ChipCount(), 0);
  EXPECT_EQ(raw.Text(356, 156), std::string(156, ' '));

  // The date of creation is the runtime's date text.
  char today[24];
  IMPTime(today, 8);
  EXPECT_EQ(raw.Text(272, 16), std::string(today, 16));

  // A name with an extension keeps it; an existing file is not touched.
  FILE* other = CDBCreate(dir_.file("other.db").c_str());
  ASSERT_NE(other, nullptr);
  CDBClose(other);
  EXPECT_EQ(ReadFile(dir_.file("other.db")).size(), 512u);
  // The name is completed before the check for an existing file, so "chips" collides with
  // chips.cdb.
  EXPECT_EQ(CDBCreate(dir_.file("chips").c_str()), nullptr);
  EXPECT_EQ(imp_errno, 2);
  EXPECT_TRUE(Raw().bytes == raw.bytes);
}

TEST_F(ChipDatabaseTest, FileHeaderIsReadAndWrittenWithinWhatTheFileHolds) {
  ASSERT_EQ(InsertBytes(fp_, "1", 4, 4, 1), 0);
  CDBFileHeader h{};
  ASSERT_TRUE(IMPTrap([&] { CDBFileHeaderIO(fp_, 0, &h); }));
  EXPECT_STREQ(h.magic, "CHIPDB  ");
  EXPECT_STREQ(h.version, "TOLVV6.0");
  // One header block, 2,796 of pointers, two for the chip's header and one for its 16 bytes of
  // pixels make 2,800.
  EXPECT_EQ(h.lastBlock, 2800);
  EXPECT_EQ(h.firstPointerBlock, 2);
  EXPECT_EQ(h.pointerBlocks, 2796);
  EXPECT_EQ(h.chipCount, 1);
  EXPECT_GT(std::strlen(h.producer), 0u);

  std::strcpy(h.text1, "survey of 2021");
  // The header just read goes back with one text changed, so the counts in it agree with the file
  // and are accepted.
  ASSERT_TRUE(IMPTrap([&] { CDBFileHeaderIO(fp_, 1, &h); })) << imp_errstring;
  EXPECT_EQ(Raw().Text(144, 14), "survey of 2021");
  // Counts the file cannot hold never reach it.
  const std::string before = Raw().bytes;
  CDBFileHeader bad = h;
  // More than the 2,048 chips that the pointer table can hold.
  bad.chipCount = 5000;
  EXPECT_FALSE(IMPTrap([&] { CDBFileHeaderIO(fp_, 1, &bad); }));
  bad = h;
  bad.lastBlock = 100000;
  EXPECT_FALSE(IMPTrap([&] { CDBFileHeaderIO(fp_, 1, &bad); }));
  EXPECT_TRUE(Raw().bytes == before);
  // The refused values must not linger in memory either: the next insertion still gets number 1.
  EXPECT_EQ(InsertBytes(fp_, "2", 4, 4, 2), 1) << imp_errstring;
}

TEST_F(ChipDatabaseTest, OpenCompletesTheNameAndRefusesWhatIsNoDatabase) {
  FILE* byBareName = CDBOpen(dir_.file("chips").c_str(), "r");
  ASSERT_NE(byBareName, nullptr) << imp_errstring;
  EXPECT_EQ(CDBClose(byBareName), 0);

  // Two full blocks, so the file is long enough for a header and is refused for its content.
  WriteFile(dir_.file("plain.cdb"), std::string(1024, 'x'));
  EXPECT_EQ(CDBOpen(dir_.file("plain.cdb").c_str(), "r"), nullptr);
  EXPECT_EQ(imp_errno, 177);
  EXPECT_EQ(CDBOpen(path_.c_str(), "w"), nullptr);
  EXPECT_EQ(imp_errno, 43);

  // The magic is compared without regard to case.
  std::string lower = ReadFile(path_);
  // Six letters replace six, which keeps every later field at its offset.
  lower.replace(0, 6, "chipdb");
  WriteFile(dir_.file("lower.cdb"), lower);
  FILE* fp = CDBOpen(dir_.file("lower.cdb").c_str(), "r");
  EXPECT_NE(fp, nullptr) << imp_errstring;
  if (fp) CDBClose(fp);
}

// A parameter file of the test's own, in its working folder, that names
// the database folder.
class DatabaseFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(IMPDefParm("DBDISK", "Database folder", 'C', 0, 0, 0, ""), 1);
    // A parameter holds 64 characters: the folder is named from the
    // working folder, which is the test's own.
    ASSERT_EQ(mkdir(dir_.file("db").c_str(), 0700), 0);
    IMPPutChar("DBDISK", "db");
  }

  TempDir dir_;
  // Must stay below dir_: members are built in the order of declaration, and this one is given the
  // folder's path.
  OwnParameterFile parameters_{dir_.path()};
};

TEST_F(DatabaseFolderTest, BareNamesLiveInTheDatabaseFolder) {
  FILE* fp = CDBCreate("bare");
  ASSERT_NE(fp, nullptr) << imp_errstring;
  EXPECT_EQ(CDBClose(fp), 0);
  EXPECT_EQ(ReadFile(dir_.file("db/bare.cdb")).size(), 512u);
  fp = CDBOpen("bare", "r");
  EXPECT_NE(fp, nullptr) << imp_errstring;
  if (fp) CDBClose(fp);
  // A name with a folder stays where it says.
  fp = CDBCreate(dir_.file("here").c_str());
  // dir_.file() gives a path with a folder in it, so DBDISK plays no part.
  ASSERT_NE(fp, nullptr) << imp_errstring;
  CDBClose(fp);
  EXPECT_EQ(ReadFile(dir_.file("here.cdb")).size(), 512u);
}

TEST_F(ChipDatabaseTest, SixtyFifthOpenDatabaseIsRefused) {
  // The fixture's database is the first of the 64, so the loop starts at 1. Opening the same file
  // again takes a place of its own each time.
  std::vector<FILE*> open{fp_};
  for (int i = 1; i < CDB_MAX_FILES; ++i) {
    FILE* fp = CDBOpen(path_.c_str(), "r");
    ASSERT_NE(fp, nullptr) << i << ": " << imp_errstring;
    open.push_back(fp);
  }
  EXPECT_EQ(CDBOpen(path_.c_str(), "r"), nullptr);
  EXPECT_EQ(imp_errno, 13);
  EXPECT_NE(std::string(imp_errstring).find("CDBLUNSI"), std::string::npos) << imp_errstring;
  // Starts at 1 because TearDown closes the fixture's own handle.
  for (size_t i = 1; i < open.size(); ++i) EXPECT_EQ(CDBClose(open[i]), 0);
  // Closing has to free the places, or no database could be opened from here on.
  FILE* again = CDBOpen(path_.c_str(), "r");
  EXPECT_NE(again, nullptr);
  CDBClose(again);
}

TEST_F(ChipDatabaseTest, ChipsFollowOneAnotherWithPixelsInterleavedByPixel) {
  CDBChipPointer p = Pointer("101");
  CDBChipHeader h = Header(3, 1, 5, 4);
  std::vector<uint8_t> pixels = Bytes(3 * 5 * 4, 1);
  ASSERT_EQ(CDBInsertChip(fp_, &p, &h, pixels.data(), nullptr), 0) << imp_errstring;
  ASSERT_EQ(InsertBytes(fp_, "102", 30, 30, 2), 1) << imp_errstring;

  RawDatabase raw = Raw();
  EXPECT_EQ(raw.ChipCount(), 2);
  EXPECT_EQ(raw.State(0), 'A');
  // Block 1 is the file header and blocks 2 to 2797 hold the pointers, so the first chip starts at
  // 2798.
  EXPECT_EQ(raw.HeaderBlock(0), 2798);
  // 60 bytes of pixels take one block after the two header blocks.
  EXPECT_EQ(raw.HeaderBlock(1), 2801);
  // 900 bytes: two blocks.
  EXPECT_EQ(raw.LastBlock(), 2801 + 2 + 2 - 1);
  EXPECT_EQ(raw.Id(0), "101");
  EXPECT_EQ(raw.HeaderNum(0, 192, 8), 3);
  EXPECT_EQ(raw.Text(RawDatabase::Block(2798) + 200, 8), "8U      ");
  EXPECT_EQ(raw.HeaderNum(0, 208, 8), 5);
  EXPECT_EQ(raw.HeaderNum(0, 216, 8), 4);
  // Offset 336 of the chip header holds the first pixel block, and 352 the number of pixel blocks.
  EXPECT_EQ(raw.HeaderNum(0, 336, 16), 2800);
  EXPECT_EQ(raw.HeaderNum(0, 352, 16), 1);
  EXPECT_EQ(raw.HeaderNum(1, 352, 16), 2);
  EXPECT_EQ(raw.Text(RawDatabase::Block(2800), 60), std::string(pixels.begin(), pixels.end()));
  // Only a lower limit: the file has to reach the end of its last block.
  EXPECT_GE(raw.bytes.size(), static_cast<size_t>(raw.LastBlock()) * 512);

  // One channel of a window, read back through the chip window I/O.
  std::vector<uint8_t> window(2 * 2);
  const int second[] = {2};
  ASSERT_EQ(CDBByteChanIO(fp_, 0, 0, 0, 1, 1, 2, 2, window.data(), 2, 2, 1, second), 0);
  // The window starts at column 1, row 1 of a chip 5 pixels wide with 3 channels. Its first sample
  // is therefore byte (1 * 5 + 1) * 3 + 1 = 19, the 1 at the end choosing the second channel.
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) EXPECT_EQ(window[y * 2 + x], pixels[((1 + y) * 5 + 1 + x) * 3 + 1]);
}

TEST_F(ChipDatabaseTest, SamplesOfEveryTypeAreStoredLeastSignificantByteFirst) {
  struct Case {
    int type;
    std::vector<double> values;
    std::string stored;
  } cases[] = {
      {1, {7, 200}, std::string("\x07\xc8", 2)},
      {2, {-2, 300}, std::string("\xfe\xff\x2c\x01", 4)},
      {3, {65535, 258}, std::string("\xff\xff\x02\x01", 4)},
      {4, {1.5, -2}, std::string("\x00\x00\xc0\x3f\x00\x00\x00\xc0", 8)},
  };
  // Each chip is a single pixel with two channels, so the two values lie side by side in the file.
  // For example 300 is 0x012C and is stored as 2C 01. The expected strings give their length
  // because they contain zero bytes.
  const int channels[] = {1, 2};
  for (const Case& c : cases) {
    CDBChipPointer p = Pointer("7");
    CDBChipHeader h = Header(2, c.type, 1, 1);
    std::vector<uint8_t> bytes = {static_cast<uint8_t>(c.values[0]), static_cast<uint8_t>(c.values[1])};
    std::vector<int32_t> ints = {static_cast<int32_t>(c.values[0]), static_cast<int32_t>(c.values[1])};
    std::vector<float> reals = {static_cast<float>(c.values[0]), static_cast<float>(c.values[1])};
    // The buffer's element type follows the sample type: bytes for 1, floats for 4, and 32-bit
    // integers for 2 and 3, although those two are stored in 16 bits.
    const void* pixels = c.type == 1   ? static_cast<const void*>(bytes.data())
                         : c.type == 4 ? static_cast<const void*>(reals.data())
                                       : static_cast<const void*>(ints.data());
    const int chip = CDBInsertChip(fp_, &p, &h, pixels, nullptr);
    ASSERT_GE(chip, 0) << c.type << ": " << imp_errstring;
    RawDatabase raw = Raw();
    EXPECT_EQ(raw.Text(RawDatabase::Block(raw.HeaderBlock(chip) + 2), c.stored.size()), c.stored) << c.type;
    EXPECT_EQ(CDBChanType(fp_, chip), c.type);

    float back[2] = {};
    ASSERT_EQ(CDBRealChanIO(fp_, 0, chip, 0, 0, 0, 1, 1, back, 1, 1, 2, channels), 0) << imp_errstring;
    // Exact comparison is right here, as all these values can be held by a float without rounding.
    EXPECT_EQ(back[0], static_cast<float>(c.values[0])) << c.type;
    EXPECT_EQ(back[1], static_cast<float>(c.values[1])) << c.type;
  }
}

TEST_F(ChipDatabaseTest, PointerListWrittenAgainChangesOnlyTheUpdateDate) {
  ASSERT_EQ(InsertBytes(fp_, "1", 4, 4, 1), 0);
  ASSERT_EQ(InsertBytes(fp_, "2", 4, 4, 2), 1);
  const std::string before = Raw().bytes;
  CDBChipPointer** list = nullptr;
  // The list handed out is the database's own, ended by a null entry. The test does not free it,
  // unlike the copies made below.
  ASSERT_EQ(CDBChipPointerIO(fp_, 0, nullptr, &list), 0);
  ASSERT_NE(list, nullptr);
  ASSERT_NE(list[1], nullptr);
  EXPECT_EQ(list[2], nullptr);
  EXPECT_STREQ(list[1]->id, "2");
  // The cache itself, and a copy of it.
  ASSERT_EQ(CDBChipPointerIO(fp_, 1, list, nullptr), 0) << imp_errstring;
  CDBChipPointer* copy[] = {CopyICPointer(list[0]), CopyICPointer(list[1]), nullptr};
  ASSERT_EQ(CDBChipPointerIO(fp_, 1, copy, nullptr), 0) << imp_errstring;
  const std::string after = Raw().bytes;
  ASSERT_EQ(after.size(), before.size());
  // Bytes 290 to 305 hold the date of the update and may differ; everything before and after has
  // to be identical.
  EXPECT_TRUE(after.substr(0, 290) == before.substr(0, 290));
  EXPECT_TRUE(after.substr(308) == before.substr(308));
  EXPECT_EQ(after.substr(306, 2), "  ");

  // A list that does not hold one pointer per chip would lose chips.
  CDBChipPointer* shorter[] = {copy[0], nullptr};
  EXPECT_EQ(CDBChipPointerIO(fp_, 1, shorter, nullptr), -1);
  EXPECT_EQ(imp_errno, 187);
  std::free(copy[0]);
  std::free(copy[1]);
  // The refused list must not have reached the pointer table, which would drop chip 1.
  EXPECT_TRUE(Raw().bytes.substr(308) == before.substr(308));
}

TEST_F(ChipDatabaseTest, RealsAreReadWithEitherExponentLetter) {
  ASSERT_EQ(InsertBytes(fp_, "1", 4, 4, 1), 0);
  CDBClose(fp_);
  // Set to null so that Reopen does not close the stream again.
  fp_ = nullptr;
  std::string bytes = ReadFile(path_);
  // The first pointer starts at byte 512, after the header block, with x at 33, y at 51 and the
  // elevation at 85. Each replacement is 18 characters, the width of the field, or all later
  // fields would shift.
  bytes.replace(512 + 33, 18, "      1.500000D+02");
  bytes.replace(512 + 51, 18, "     -2.500000e-01");
  bytes.replace(512 + 85, 18, "+7                ");
  WriteFile(path_, bytes);
  Reopen("r");
  CDBChipPointer** list = nullptr;
  ASSERT_EQ(CDBChipPointerIO(fp_, 0, nullptr, &list), 0);
  EXPECT_EQ(list[0]->x, 150.0);
  EXPECT_EQ(list[0]->y, -0.25);
  // A number without point or exponent, placed at the left of its field, is read as well.
  EXPECT_EQ(list[0]->elevation, 7.0);
}

TEST_F(ChipDatabaseTest, DeletedChipIsReusedByAChipThatFits) {
  // Each chip has 1,600 bytes of pixels and so owns four blocks for them.
  for (int i = 0; i < 5; ++i) ASSERT_EQ(InsertBytes(fp_, "1", 40, 40, i), i) << imp_errstring;
  const int64_t block3 = Raw().HeaderBlock(3);
  const int64_t last = Raw().LastBlock();
  ASSERT_EQ(CDBDeleteChip(fp_, 3), 0);
  EXPECT_EQ(Raw().State(3), 'D');
  // A chip already deleted cannot be deleted again.
  EXPECT_EQ(CDBDeleteChip(fp_, 3), -1);
  EXPECT_EQ(imp_errno, 187);

  // A larger chip does not fit and goes to the end.
  ASSERT_EQ(InsertBytes(fp_, "big", 60, 60, 9), 5);
  // 3,600 bytes need eight blocks, more than the four that chip 3 left behind.
  EXPECT_EQ(Raw().HeaderBlock(5), last + 1);
  // A smaller one takes number 3 and its blocks.
  ASSERT_EQ(InsertBytes(fp_, "small", 30, 30, 8), 3);
  // 900 bytes need only two of the four blocks. The chip takes over the number as well as the
  // space, so the count stays at 6.
  RawDatabase raw = Raw();
  EXPECT_EQ(raw.ChipCount(), 6);
  EXPECT_EQ(raw.State(3), 'A');
  EXPECT_EQ(raw.HeaderBlock(3), block3);
  EXPECT_EQ(raw.Id(3), "small");
  std::vector<uint8_t> back(30 * 30);
  const int one[] = {1};
  ASSERT_EQ(CDBByteChanIO(fp_, 0, 3, 0, 0, 0, 30, 30, back.data(), 30, 30, 1, one), 0);
  EXPECT_EQ(back, Bytes(30 * 30, 8));

  // Starting from -1 shows that both results are really written, even when they are 0. The two
  // blocks that the small chip leaves unused do not count as a saving; only deleted chips do.
  double megabytes = -1, percent = -1;
  EXPECT_EQ(CDBSavingAfterPack(fp_, &megabytes, &percent), 0);
  EXPECT_EQ(megabytes, 0.0);
  EXPECT_EQ(percent, 0.0);
  ASSERT_EQ(CDBDeleteChip(fp_, 5), 0);
  EXPECT_EQ(CDBSavingAfterPack(fp_, &megabytes, &percent), 0);
  // 3,600 bytes: 8 blocks of pixels and 2 of header.
  EXPECT_DOUBLE_EQ(megabytes, 10.0 / 2048);
  EXPECT_DOUBLE_EQ(percent, 10.0 / Raw().LastBlock() * 100);
}

TEST_F(ChipDatabaseTest, LargerPixelsMoveTheChipToTheEndWithItsSecondImage) {
  CDBChipPointer p = Pointer("1", 'Y');
  CDBChipHeader h = Header(1, 1, 10, 10, 6, 5);
  // The two images are 10 by 10 and 6 by 5, with different seeds, so a mix-up would show when they
  // are read back.
  std::vector<uint8_t> main = Bytes(100, 1), second = Bytes(30, 2);
  ASSERT_EQ(CDBInsertChip(fp_, &p, &h, main.data(), second.data()), 0) << imp_errstring;
  ASSERT_EQ(InsertBytes(fp_, "2", 10, 10, 3), 1);
  const int64_t oldBlock = Raw().HeaderBlock(0);
  const int64_t last = Raw().LastBlock();

  // The same size stays in place.
  std::vector<uint8_t> same = Bytes(100, 4);
  ASSERT_EQ(CDBUpdateChip(fp_, 0, &p, &h, same.data()), 0) << imp_errstring;
  EXPECT_EQ(Raw().HeaderBlock(0), oldBlock);
  EXPECT_EQ(Raw().ChipCount(), 2);

  // This header gives no size for a second image and the update takes no pixels for one, yet the
  // stored second image has to move along with the chip.
  CDBChipHeader larger = Header(1, 1, 40, 40);
  std::vector<uint8_t> big = Bytes(1600, 5);
  ASSERT_EQ(CDBUpdateChip(fp_, 0, &p, &larger, big.data()), 0) << imp_errstring;
  RawDatabase raw = Raw();
  // The moved chip keeps its number 0, so callers can go on using it. Its old blocks pass to a new
  // entry, number 2, which is marked deleted so that the space can be found again.
  EXPECT_EQ(raw.ChipCount(), 3);
  EXPECT_EQ(raw.State(2), 'D');
  EXPECT_EQ(raw.HeaderBlock(2), oldBlock);
  EXPECT_EQ(raw.HeaderBlock(0), last + 1);
  // 1,600 bytes of pixels (4 blocks), then the second image (1 block).
  EXPECT_EQ(raw.LastBlock(), last + 1 + 2 + 4 + 1 - 1);

  const int one[] = {1};
  std::vector<uint8_t> back(1600);
  ASSERT_EQ(CDBByteChanIO(fp_, 0, 0, 0, 0, 0, 40, 40, back.data(), 40, 40, 1, one), 0) << imp_errstring;
  EXPECT_EQ(back, big);
  std::vector<uint8_t> back2(30);
  ASSERT_EQ(CDBByteChanIO(fp_, 0, 0, 1, 0, 0, 6, 5, back2.data(), 6, 5, 1, one), 0) << imp_errstring;
  EXPECT_EQ(back2, second);

  // The space left behind is reused by the next chip that fits in it.
  ASSERT_EQ(InsertBytes(fp_, "3", 10, 10, 6), 2);
  EXPECT_EQ(Raw().HeaderBlock(2), oldBlock);
}

TEST_F(ChipDatabaseTest, UseOfAChipAddsToItsStatistics) {
  ASSERT_EQ(InsertBytes(fp_, "1", 4, 4, 1), 0);
  // The third argument tells whether the use succeeded; the last three are the measures to be
  // added up.
  ASSERT_EQ(CDBUpdateChipStatistic(fp_, 0, 1, 2, 3, 4), 0) << imp_errstring;
  ASSERT_EQ(CDBUpdateChipStatistic(fp_, 0, 0, 5, 1, 1), 0) << imp_errstring;
  CDBChipHeader h;
  ASSERT_EQ(CDBChipHeaderIO(fp_, 0, 0, &h), 0) << imp_errstring;
  EXPECT_EQ(h.uses, 2);
  EXPECT_EQ(h.successes, 1);
  // The first measure counts only for successful uses, so its total is 2 and its square 4, without
  // the 5 of the second call. The other two count for both calls: 3 + 1 = 4 and 4 + 1 = 5, with
  // squares 9 + 1 = 10 and 16 + 1 = 17.
  const double sums[] = {2, 4, 4, 5, 10, 17};
  for (int k = 0; k < 6; ++k) EXPECT_DOUBLE_EQ(h.sums[k], sums[k]) << k;
  char today[24];
  IMPTime(today, 9);
  RawDatabase raw = Raw();
  EXPECT_EQ(raw.Text(raw.Pointer(0) + 219, 9), std::string(today, 9));
  EXPECT_EQ(raw.Text(raw.Pointer(0) + 235, 9), std::string(today, 9));
}

TEST_F(ChipDatabaseTest, WindowsChannelsAndArgumentsAreChecked) {
  ASSERT_EQ(InsertBytes(fp_, "1", 64, 32, 1), 0);
  // Sizes of 0 mean the rest of the image from the offset: 64 - 10 = 54 columns and all 32 rows.
  int window[] = {10, 0, 0, 0};
  ASSERT_EQ(CDBCheckWin(fp_, 0, "win", window), 0);
  EXPECT_EQ(window[2], 54);
  EXPECT_EQ(window[3], 32);

  FILE* fp = fp_;
  uint8_t buffer[64 * 32];
  const int one[] = {1}, two[] = {2}, twice[] = {1, 1};
  double x = 0, y = 0;
  char feet[] = "FEET";
  CDBChipPointer p = Pointer("1");
  CDBChipHeader none = Header(0, 1, 4, 4);
  // Each case spoils one argument for a one-channel chip of 64 by 32 pixels, and the message has
  // to name that argument. The last one passes the address of a plain byte buffer as the database:
  // it must be reported as an unknown handle and not used as a stream.
  ExpectFailures({
      {"x offset",
       [&] {
         int w[] = {65, 0, 1, 1};
         return CDBCheckWin(fp, 0, "win", w);
       },
       62, "win"},
      {"height",
       [&] {
         // Rows 30 to 32 are asked for, but the last row is 31.
         int w[] = {0, 30, 1, 3};
         return CDBCheckWin(fp, 0, "win", w);
       },
       62, "win"},
      {"channel", [&] { return CDBCheckChan(fp, 0, "chan", two, 1); }, 102, "chan"},
      {"repeat", [&] { return CDBCheckChan(fp, 0, "chan", twice, -2); }, 102, "chan"},
      {"read x", [&] { return CDBByteChanIO(fp, 0, 0, 0, -1, 0, 1, 1, buffer, 1, 1, 1, one); }, 62, "nXOff"},
      {"read width", [&] { return CDBByteChanIO(fp, 0, 0, 0, 60, 0, 5, 1, buffer, 5, 1, 1, one); }, 133, "nXSz"},
      {"read y", [&] { return CDBByteChanIO(fp, 0, 0, 0, 0, 32, 1, 1, buffer, 1, 1, 1, one); }, 62, "nYOff"},
      {"read height", [&] { return CDBByteChanIO(fp, 0, 0, 0, 0, 0, 1, 0, buffer, 1, 1, 1, one); }, 133, "nYSz"},
      {"count", [&] { return CDBByteChanIO(fp, 0, 0, 0, 0, 0, 1, 1, buffer, 1, 1, 2, twice); }, 49, "nChn"},
      {"list", [&] { return CDBByteChanIO(fp, 0, 0, 0, 0, 0, 1, 1, buffer, 1, 1, 1, two); }, 21, "anChnMap"},
      {"second image", [&] { return CDBByteChanIO(fp, 0, 0, 1, 0, 0, 1, 1, buffer, 1, 1, 1, one); }, 62, "nXOff"},
      {"func", [&] { return CDBByteChanIO(fp, 2, 0, 0, 0, 0, 1, 1, buffer, 1, 1, 1, one); }, 43, "nFunc"},
      {"chip", [&] { return CDBChanType(fp, 1); }, 187, "nChip_no"},
      {"header of chip count", [&] { return CDBChipHeaderIO(fp, 0, 1, &none); }, 187, "nChip_no"},
      {"unit", [&] { return CDBPixelSize(fp, 1, 0, &x, &y, feet); }, 187, "pszPxUni"},
      {"no channels", [&] { return CDBInsertChip(fp, &p, &none, buffer, nullptr); }, 187, ""},
      {"unknown handle", [&] { return CDBChanType(reinterpret_cast<FILE*>(buffer), 0); }, 29, "fpCDB"},
  });

  // The unit is written into the caller's array on reading, so it needs room for the text and its
  // end. It comes back in capitals whatever case was stored.
  char unit[8] = {};
  x = 2.5;
  y = 3.5;
  char metre[] = "metre";
  ASSERT_EQ(CDBPixelSize(fp, 1, 0, &x, &y, metre), 0);
  x = y = 0;
  ASSERT_EQ(CDBPixelSize(fp, 0, 0, &x, &y, unit), 0);
  EXPECT_EQ(x, 2.5);
  EXPECT_EQ(y, 3.5);
  EXPECT_STREQ(unit, "METRE");

  Reopen("r");
  // Reopen has closed the stream that fp pointed to, and the calls below use fp.
  fp = fp_;
  const std::string before = Raw().bytes;
  // Every one of these would be accepted with "r+"; error 46 comes from the read-only access.
  ExpectFailures({
      {"insert", [&] { return InsertBytes(fp, "2", 4, 4, 1); }, 46, ""},
      {"delete", [&] { return CDBDeleteChip(fp, 0); }, 46, ""},
      {"write pixels", [&] { return CDBByteChanIO(fp, 1, 0, 0, 0, 0, 1, 1, buffer, 1, 1, 1, one); }, 46, ""},
      {"pixel size", [&] { return CDBPixelSize(fp, 1, 0, &x, &y, metre); }, 46, ""},
  });
  EXPECT_TRUE(Raw().bytes == before);
}

// Stored counts, sizes and blocks that the file cannot hold are refused
// before anything is read or allocated through them.
TEST_F(ChipDatabaseTest, DamagedDatabasesAreRefused) {
  ASSERT_EQ(InsertBytes(fp_, "1", 8, 8, 1), 0);
  ASSERT_EQ(InsertBytes(fp_, "2", 8, 8, 2), 1);
  CDBClose(fp_);
  fp_ = nullptr;
  const std::string good = ReadFile(path_);
  // The damage is done to chip 1, whose header starts at this byte; chip 0 stays intact.
  const size_t header1 = RawDatabase::Block(RawDatabase(path_).HeaderBlock(1));
  // Returns a changed copy, so `good` serves every case and two fields can be damaged by nesting
  // the calls. The value is set to the right of its field: "2049" in a width of 16 follows 12
  // blanks. It must not be longer than the field.
  auto field = [](std::string bytes, size_t at, size_t width, const char* value) {
    std::string text(width, ' ');
    text.replace(width - std::strlen(value), std::strlen(value), value);
    return bytes.replace(at, width, text);
  };
  struct Case {
    const char* what;
    std::string bytes;
    // Faults in the file header are found on opening. Those in a chip's pointer or header come to
    // light only when that chip is used, so there the open succeeds.
    bool atOpen;
  } cases[] = {
      {"chip count above 2,048", field(good, 340, 16, "2049"), true},
      {"negative chip count", field(good, 340, 16, "-1"), true},
      {"last block past the file", field(good, 16, 16, "99999"), true},
      {"pointer table over block 1", field(good, 308, 16, "1"), true},
      {"pointer table too small", field(good, 324, 16, "1"), true},
      {"header block in the pointer table", field(good, 512 + 699 + 103, 16, "5"), false},
      {"header block past the last", field(good, 512 + 699 + 103, 16, "999999"), false},
      {"state", field(good, 512 + 699, 1, "X"), false},
      {"no channels", field(good, header1 + 192, 8, "0"), false},
      {"pixels larger than their blocks", field(good, header1 + 208, 8, "4000"), false},
      {"pixel blocks past the last", field(good, header1 + 352, 16, "100000"), false},
      {"second image without blocks", field(field(good, header1 + 441, 8, "5"), header1 + 449, 8, "5"), false},
  };
  for (const Case& c : cases) {
    const std::string path = dir_.file("damaged.cdb");
    WriteFile(path, c.bytes);
    FILE* fp = CDBOpen(path.c_str(), "r+");
    if (c.atOpen) {
      EXPECT_EQ(fp, nullptr) << c.what;
      EXPECT_EQ(imp_errno, 177) << c.what;
      if (fp) CDBClose(fp);
      continue;
    }
    ASSERT_NE(fp, nullptr) << c.what << ": " << imp_errstring;
    CDBChipHeader h;
    EXPECT_EQ(CDBChipHeaderIO(fp, 0, 1, &h), -1) << c.what;
    EXPECT_EQ(imp_errno, 177) << c.what;
    // Room for the 8 by 8 pixels the chip really has. The read must be refused before it follows a
    // damaged size or block number.
    uint8_t pixels[64];
    const int one[] = {1};
    // Pixel reading raises its error through the trap, whereas CDBChipHeaderIO above returns -1
    // for the same damage.
    EXPECT_FALSE(IMPTrap([&] { CDBByteChanIO(fp, 0, 1, 0, 0, 0, 8, 8, pixels, 8, 8, 1, one); })) << c.what;
    EXPECT_EQ(imp_errno, 177) << c.what;
    CDBClose(fp);
  }
}

}  // namespace

}  // namespace chipdb_test
