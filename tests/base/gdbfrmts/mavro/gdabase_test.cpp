// Tests of the map-file library's floor: status names, the last-error
// record's limits, tracked blocks and word-addressed files.
#include "base/gdbfrmts/mavro/gdabase.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <regex>
#include <string>

#include "base/gdbfrmts/mavro/gdamap.h"
#include "mavrofixture.h"
#include "testsupport.h"

// Code 41 is the first past the table and -1 lies below it; both give the same placeholder text.
// gdaKindName differs, since 18 gives nullptr, so its callers must test the result before printing
// it.
TEST(GdaFoundationTest, StatusNamesCoverZeroToFortyOnly) {
  struct Case {
    int code;
    const char* name;
  } cases[] = {{0, "gdaNoErr"},      {6, "gdaReadPastEndErr"}, {28, "gdaMemCorruptErr"},
               {40, "gdaLastError"}, {41, "#illegal!"},        {-1, "#illegal!"}};
  for (const Case& c : cases) EXPECT_STREQ(gdaErrorName(c.code), c.name) << c.code;
  EXPECT_STREQ(gdaKindName(8), "VecLevel");
  EXPECT_EQ(gdaKindName(18), nullptr);
}

TEST(GdaFoundationTest, ErrorRecordKeepsSixteenArgumentsAndCutsTexts) {
  GdaErrorScope scope;
  gdaSetError(gdaReadPastEndErr);
  // Values 0 to 16 are offered. The record takes 0 to 15 and drops the last without failing, so
  // args[15] holds 15.
  for (int i = 0; i < 17; ++i) gdaAddErrorArg(gdaArgLong, i);
  EXPECT_EQ(gdaErrorState()->argCount, 16);
  EXPECT_EQ(gdaErrorState()->args[15].value, 15);

  // 150 bytes, then a text of 80 that finds 50 left: it is cut to 49 and
  // its offset points at the cut text.
  gdaSetError(gdaOpenErr);
  gdaAddErrorArg(gdaArgText, std::string(149, 'a').c_str());
  gdaAddErrorArg(gdaArgText, std::string(80, 'b').c_str());
  // r points at the live record and is no snapshot, which is why the later check of argCount still
  // sees what the next call did.
  const GdaErrorRecord* r = gdaErrorState();
  ASSERT_EQ(r->argCount, 2);
  EXPECT_EQ(r->args[1].value, 150);
  EXPECT_EQ(std::string(r->text + r->args[1].value), std::string(49, 'b'));
  // 149 characters and a terminator take 150 bytes, then 49 and a terminator take 50, which fills
  // the area at 200.
  EXPECT_EQ(r->textUsed, 200);
  // Nothing is left for a third text; the record stays within its area.
  gdaAddErrorArg(gdaArgText, "more");
  EXPECT_EQ(r->argCount, 2);

  gdaRaiseShortLong(gdaSegTypeErr, 4, 300);
  EXPECT_EQ(LastGdaError(), " { 7, gdaSegTypeErr, 4, 300 }");
  // The kind argument is printed as its bare name, while a text argument is put in quotes.
  gdaRaiseKindText(gdaDuplicateNameErr, gdaKindCLUT, "ROADS");
  EXPECT_EQ(LastGdaError(), " { 29, gdaDuplicateNameErr, CLUT, \"ROADS\" }");
  // Setting a new code drops the arguments of the error before it, so only the real number shows
  // up in the text below.
  gdaSetError(gdaBadPixelValueErr);
  gdaAddErrorArg(gdaArgReal, 1.5);
  EXPECT_EQ(LastGdaError(), " { 34, gdaBadPixelValueErr, \"1.500000\" }");
  char small[8];
  // Eight bytes hold seven characters and the terminator, so the text is cut after " { 34, " and
  // still ends properly.
  gdaFormatError(small, sizeof small);
  EXPECT_EQ(std::string(small), " { 34, ");
  EXPECT_EQ(gdaClearError(), 0);
  EXPECT_EQ(gdaErrorState()->code, 0);
}

TEST(GdaFoundationTest, WithoutARecordRaisersOnlyAnswerTheirCode) {
  // With the state freed there is nowhere to store arguments, yet a raiser must still return its
  // code, because callers pass that value on.
  gdaErrorStateFree();
  EXPECT_EQ(gdaRaiseText(gdaOpenErr, "x"), gdaOpenErr);
  EXPECT_EQ(LastGdaError(), "");
}

TEST(GdaFoundationTest, TrackedBlockWithDamagedTagIsRefusedAndStaysListed) {
  GdaErrorScope scope;
  MapRecord map{};
  ASSERT_EQ(gdaTrackInit(&map.blocks), 0);
  EXPECT_EQ(map.blocks->tag, 0x73656E74);
  void* a = nullptr;
  void* b = nullptr;
  ASSERT_EQ(gdaTrackAlloc(&map, 5, &a), 0);
  ASSERT_EQ(gdaTrackAlloc(&map, 12, &b), 0);
  // The length reported is the 5 bytes asked for, not the 8 reserved.
  EXPECT_EQ(gdaTrackLength(a), 5);
  EXPECT_EQ(static_cast<uint8_t*>(a)[7], 0);  // rounded to 8, zeroed
  auto count = [&] {
    int n = 0;
    // The list is a ring through its head, map.blocks. The walk starts behind the head and stops
    // on reaching it again, so the head is not counted.
    for (TrackdBlkHeader* h = map.blocks->next; h != map.blocks; h = h->next) ++n;
    return n;
  };
  // The header lies directly in front of the bytes handed out, so one header back from the pointer
  // reaches it.
  TrackdBlkHeader* header = static_cast<TrackdBlkHeader*>(a) - 1;
  const int32_t tag = header->tag;
  EXPECT_EQ(tag, 0x74626C6B);
  header->tag = 0x41414141;
  // gdaTrackFree takes the address of a pointer and sets it to null on success. A copy is passed
  // so that a survives whatever happens, and the check below shows that a refusal leaves the
  // pointer alone.
  void* damaged = a;
  EXPECT_EQ(gdaTrackFree(&damaged), gdaMemCorruptErr);
  EXPECT_EQ(damaged, a);
  EXPECT_EQ(count(), 2);
  // Without the old tag the later gdaTrackFree of a would be refused as well.
  header->tag = tag;
  // The address of b is passed because the block may move. The count stays at 2, so the resized
  // block takes the place of the old one in the ring.
  ASSERT_EQ(gdaTrackResize(&map, 40, &b), 0);
  EXPECT_EQ(gdaTrackLength(b), 40);
  EXPECT_EQ(count(), 2);
  EXPECT_EQ(gdaTrackFree(&a), 0);
  EXPECT_EQ(a, nullptr);
  EXPECT_EQ(count(), 1);
  // Block b is still listed here; it goes together with the head, and the list pointer becomes
  // null.
  gdaTrackFreeAll(&map.blocks);
  EXPECT_EQ(map.blocks, nullptr);
}

TEST(GdaFoundationTest, WordFilesCheckLengthBoundsAndWriteAccess) {
  GdaErrorScope scope;
  TempDir dir;
  GdaFile* f = nullptr;
  WriteFile(dir.file("odd.bin"), "abc");
  // Files are addressed in words of two bytes, so a length of 3 is refused. The length becomes the
  // error's argument and f stays null.
  EXPECT_EQ(gdaFileOpen(dir.file("odd.bin").c_str(), GDA_FILE_READ, &f), gdaBadFileLengthErr);
  EXPECT_EQ(LastGdaError(), " { 15, gdaBadFileLengthErr, 3 }");
  EXPECT_EQ(f, nullptr);
  EXPECT_EQ(gdaFileOpen(dir.file("none.bin").c_str(), GDA_FILE_READ, &f), gdaFileNotExistErr);
  EXPECT_NE(LastGdaError().find("none.bin"), std::string::npos);

  WriteFile(dir.file("empty.bin"), "");
  ASSERT_EQ(gdaFileOpen(dir.file("empty.bin").c_str(), GDA_FILE_READ, &f), 0);
  EXPECT_EQ(gdaFileSize(f), 0);
  uint16_t word = 0;
  // Word 1 is the first word of a file, and with a size of 0 even that lies past the end.
  EXPECT_EQ(gdaFileRead(f, 1, 1, &word), gdaReadPastEndErr);
  EXPECT_EQ(LastGdaError(), " { 6, gdaReadPastEndErr, 1, 1 }");
  EXPECT_EQ(gdaFileWrite(f, 1, 1, &word), gdaNotOpenForWriteErr);
  // Addresses start at 1, so 0 is reported as a bad address and not as a read past the end.
  EXPECT_EQ(gdaFileRead(f, 0, 1, &word), gdaCantSeekToAddressErr);
  gdaFileClose(f);
  EXPECT_EQ(ReadFile(dir.file("empty.bin")), "");

  EXPECT_EQ(gdaFileCreate(dir.file("empty.bin").c_str()), gdaFileAlreadyExistsErr);
  ASSERT_EQ(gdaFileCreate(dir.file("new.bin").c_str()), 0);
  ASSERT_EQ(gdaFileOpen(dir.file("new.bin").c_str(), GDA_FILE_READ | GDA_FILE_WRITE, &f), 0);
  const char two[4] = {'A', 'B', 'C', 'D'};
  // Words 3 and 4 are written into an empty file, which makes its size 4. The skipped words 1 and
  // 2 read as zeros, as the byte check at the end shows.
  ASSERT_EQ(gdaFileWrite(f, 3, 2, two), 0);
  EXPECT_EQ(gdaFileSize(f), 4);
  // The argument is the final size in words, not an amount to add: the file goes from 4 to 300
  // words, which is 600 bytes.
  ASSERT_EQ(gdaFilePad(f, 300), 0);
  EXPECT_EQ(gdaFileSize(f), 300);
  char back[4] = {};
  ASSERT_EQ(gdaFileRead(f, 3, 2, back), 0);
  EXPECT_EQ(std::string(back, 4), "ABCD");
  // Word 300 exists but 301 does not; a read that fits only in part fails as a whole.
  EXPECT_EQ(gdaFileRead(f, 300, 2, back), gdaReadPastEndErr);
  gdaFileSync(f);
  gdaFileClose(f);
  const std::string bytes = ReadFile(dir.file("new.bin"));
  ASSERT_EQ(bytes.size(), 600u);
  // Word 3 starts at byte (3 - 1) * 2 = 4.
  EXPECT_EQ(bytes.substr(4, 4), "ABCD");
  EXPECT_EQ(bytes.substr(0, 4), std::string(4, '\0'));
  EXPECT_EQ(gdaFileDelete(dir.file("new.bin").c_str()), 0);
  // Deleting a file that is already gone counts as success.
  EXPECT_EQ(gdaFileDelete(dir.file("new.bin").c_str()), 0);
  EXPECT_FALSE(DKCheck(dir.file("new.bin").c_str()));
}

TEST(GdaFoundationTest, TemporaryFileGoesAtCloseAndPathsAreMadeAbsolute) {
  GdaErrorScope scope;
  TempDir dir;
  InFolder in(dir.path());
  GdaFile* f = nullptr;
  // gdaOpenTemp does not create the file. It expects tempfile.tmp to exist in the current folder,
  // hence the change of folder above.
  EXPECT_EQ(gdaOpenTemp(&f), gdaFileNotExistErr);
  WriteFile(dir.file("tempfile.tmp"), "");
  ASSERT_EQ(gdaOpenTemp(&f), 0);
  EXPECT_EQ(std::string(f->path), dir.file("tempfile.tmp"));
  gdaFileClose(f);
  EXPECT_FALSE(DKCheck(dir.file("tempfile.tmp").c_str()));
  EXPECT_EQ(std::string(gdaFullPath("sub\\map.hdr")), dir.path() + "/sub/map.hdr");
  // A path that is too long gives null, so the result needs a check before use.
  EXPECT_EQ(gdaFullPath(std::string(300, 'a').c_str()), nullptr);
}

TEST(GdaFoundationTest, SmallHelpers) {
  uint32_t flags = 0;
  gdaFlagSet(&flags, 3);
  EXPECT_TRUE(gdaFlagTest(flags, 3));
  EXPECT_FALSE(gdaFlagTest(flags, 2));
  gdaFlagClear(&flags, 3);
  EXPECT_EQ(flags, 0u);
  EXPECT_EQ(gdaTypeAbs(-3), 3);
  EXPECT_EQ(gdaTypeAbs(3601), 3601);
  EXPECT_EQ(gdaTag("vlev"), 0x766C6576);
  EXPECT_EQ(gdaWordsForBytes(5), 3);
  // Both reads start at the odd offset 1, so they must not depend on alignment. The low byte comes
  // first: 34 12 gives 0x1234. The outer bytes would show a read at the wrong offset.
  const unsigned char bytes[6] = {0xFF, 0x34, 0x12, 0x78, 0x56, 0x34};
  EXPECT_EQ(gdaPeekInt16(bytes + 1), 0x1234);
  EXPECT_EQ(gdaPeekInt32(bytes + 1), 0x56781234);
  char date[16];
  gdaDateText(date, sizeof date);
  EXPECT_TRUE(std::regex_match(date, std::regex("[0-9]{2}-[A-Z][a-z]{2}-[0-9]{4}"))) << date;
  int first = 0;
  // Zero does not count as an error, so 16 is the first one kept and 18 can no longer replace it.
  gdaKeepFirst(0, &first);
  gdaKeepFirst(16, &first);
  gdaKeepFirst(18, &first);
  EXPECT_EQ(first, 16);
}

TEST(GdaFoundationTest, ReadabilityOfMemory) {
  const long page = sysconf(_SC_PAGESIZE);
  void* area = mmap(nullptr, static_cast<size_t>(2 * page), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(area, MAP_FAILED);
  // The second page loses all access, so a range one byte longer than the first page must be
  // reported as unreadable instead of faulting.
  ASSERT_EQ(mprotect(static_cast<char*>(area) + page, static_cast<size_t>(page), PROT_NONE), 0);
  EXPECT_TRUE(gdaIsReadable(area, static_cast<size_t>(page)));
  EXPECT_FALSE(gdaIsReadable(area, static_cast<size_t>(page) + 1));
  EXPECT_FALSE(gdaIsReadable(nullptr, 4));
  munmap(area, static_cast<size_t>(2 * page));
}
