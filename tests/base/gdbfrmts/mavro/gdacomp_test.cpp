// Tests of component files (names, kinds, byte order, the header block at
// open and close) and of the byte-order cursor.
#include "base/gdbfrmts/mavro/gdacomp.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "mavrofixture.h"
#include "testsupport.h"

// The extension is sought only after the last separator, slash or backslash, so the dot in
// "maps.v1" survives. An extension already there is replaced, a bare trailing dot is completed,
// and kind 5 gets ".zer".
TEST(MavroFileTest, NamesTakeTheKindsExtension) {
  struct Case {
    const char* base;
    int kind;
    const char* name;
  } cases[] = {{"maps/city.vfl", gdaCompDatabase, "maps/city.dfl"},
               {"maps.v1/city", gdaCompHeader, "maps.v1/city.hdr"},
               {"maps.v1\\city", gdaCompRaster, "maps.v1\\city.rfl"},
               {"city.", gdaCompFont, "city.tbl"},
               {"city", 5, "city.zer"}};
  for (const Case& c : cases) {
    char name[260];
    MavroFileName(c.base, c.kind, name, sizeof name);
    EXPECT_STREQ(name, c.name) << c.base;
  }
}

TEST(MavroFileTest, ByteOrderComesFromTheMagicWord) {
  GdaErrorScope scope;
  TempDir dir;
  for (const char* order : {"little", "big"}) {
    const std::string base = dir.file(order);
    ASSERT_EQ(WriteMavroFixture(base, order), "");
    const std::string bytes = ReadFile(base + ".hdr");
    const bool big = std::string(order) == "big";
    // Both literals hold a zero byte, so the length is passed as well; built from the pointer
    // alone, the string would end at that byte.
    EXPECT_EQ(bytes.substr(0, 2), big ? std::string("\0\1", 2) : std::string("\1\0", 2));
    MavroFile* f = nullptr;
    // A ".vfl" name opened as kind 4 opens the ".dfl" beside it.
    ASSERT_EQ(MavroFileOpen((base + ".vfl").c_str(), gdaCompDatabase, GDA_FILE_READ, &f), 0) << LastGdaError();
    EXPECT_EQ(f->swap, big ? 1 : 0);
    EXPECT_EQ(f->kind, gdaCompDatabase);
    EXPECT_EQ(f->writeCount, 5);
    EXPECT_STREQ(f->created, "01-Jan-2026");
    EXPECT_STREQ(f->lastWritten, "02-Jan-2026");
    EXPECT_NE(std::string(f->file->path).find(".dfl"), std::string::npos);
    // The cursor takes the file's own swap flag, so one set of expected numbers serves both byte
    // orders.
    GdaCursor c = gdaCursor(MavroFileKindHeader(f), f->swap);
    EXPECT_EQ(gdaGetShort(&c), 3);
    EXPECT_EQ(gdaGetLong(&c), 257);  // the first table index segment
    MavroFileClose(f);
  }
}

TEST(MavroFileTest, KindAndMagicMismatchesAreRefused) {
  GdaErrorScope scope;
  TempDir dir;
  const std::string base = dir.file("m");
  ASSERT_EQ(WriteMavroFixture(base, "little"), "");
  std::string bytes = ReadFile(base + ".vfl");
  // Words are numbered from 1 and take two bytes each, so byte 18, which is 2 * (10 - 1), is the
  // low byte of word 10 in a little-endian file. The magic word stays as it was, so it is the kind
  // index that gets the file refused.
  bytes[18] = 3;  // the kind index says raster
  WriteFile(base + ".vfl", bytes);
  MavroFile* f = nullptr;
  EXPECT_EQ(MavroFileOpen(base.c_str(), gdaCompVector, GDA_FILE_READ, &f), gdaInconsistentErr);
  EXPECT_NE(LastGdaError().find("m.vfl"), std::string::npos);
  EXPECT_EQ(f, nullptr);
  // A header file opened as a raster file: its magic 1 is neither 2001 nor
  // 2001 swapped.
  ASSERT_EQ(std::remove((base + ".rfl").c_str()), 0);
  EXPECT_EQ(MavroFileOpen(base.c_str(), gdaCompRaster, GDA_FILE_READ, &f), gdaFileNotExistErr);
  WriteFile(base + ".rfl", ReadFile(base + ".hdr"));
  EXPECT_EQ(MavroFileOpen(base.c_str(), gdaCompRaster, GDA_FILE_READ, &f), gdaSegTypeErr);
  // The last two arguments are the magic word read both ways: 0x0001 with its bytes exchanged is
  // 0x0100, or 256.
  EXPECT_EQ(LastGdaError(), " { 7, gdaSegTypeErr, 256, 1 }");
  // A header shorter than its block.
  WriteFile(base + ".rfl", std::string(100, '\0'));
  EXPECT_EQ(MavroFileOpen(base.c_str(), gdaCompRaster, GDA_FILE_READ, &f), gdaReadPastEndErr);
}

TEST(MavroFileTest, WriteOpenAndCloseLeaveTheCleanMarks) {
  GdaErrorScope scope;
  TempDir dir;
  for (const char* order : {"little", "big"}) {
    const bool big = std::string(order) == "big";
    const std::string base = dir.file(order);
    ASSERT_EQ(WriteMavroFixture(base, order), "");
    MavroFile* f = nullptr;
    ASSERT_EQ(MavroFileOpen(base.c_str(), gdaCompVector, GDA_FILE_READ | GDA_FILE_WRITE, &f), 0);
    EXPECT_EQ(f->openState, 0);
    int32_t at = 0;
    // Space is reserved in 16-bit words, so 4 words hold the 8 data bytes and the next free
    // address is at + 4.
    ASSERT_EQ(MavroFileReserve(f, 4, &at), 0);
    const int32_t end = at + 4;
    const uint8_t data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    ASSERT_EQ(MavroFileWrite(f, at, 4, data), 0);
    ASSERT_EQ(MavroFileClose(f), 0);
    const std::string bytes = ReadFile(base + ".vfl");
    EXPECT_EQ(RawWord(bytes, 11, big), -1);  // open state
    EXPECT_EQ(RawLong(bytes, 12, big), end);
    // The fixture starts with a count of 5, and one open for writing with its close adds 1.
    EXPECT_EQ(RawWord(bytes, 26, big), 6);  // write count
    EXPECT_EQ(RawWord(bytes, end, big), -1);
    // An address counts words from 1, so its byte offset is 2 * (at - 1); address 257 lies at byte
    // 512. The same bytes are expected in both orders because MavroFileWrite stores them as given
    // and leaves the byte order to its caller.
    EXPECT_EQ(bytes.substr(2 * (at - 1), 8), std::string(reinterpret_cast<const char*>(data), 8));
    // The kind's own header came back as it was.
    EXPECT_EQ(RawLong(bytes, 28, big), 257);
  }
  MavroFile* f = nullptr;
  EXPECT_EQ(MavroFileOpen(dir.file("little").c_str(), gdaCompVector, GDA_FILE_READ, &f), 0);
  EXPECT_EQ(f->openState, -1);
  EXPECT_EQ(MavroFileWrite(f, 300, 1, "ab"), gdaNotOpenForWriteErr);
  MavroFileClose(f);
}

TEST(MavroFileTest, CreateRenameAndDelete) {
  GdaErrorScope scope;
  TempDir dir;
  const std::string base = dir.file("new");
  MavroFile* f = nullptr;
  ASSERT_EQ(MavroFileCreate(base.c_str(), gdaCompFont, 1, &f), 0);
  ASSERT_EQ(MavroFileClose(f), 0);
  const std::string bytes = ReadFile(base + ".tbl");
  // The 256 words of the header block and the end mark in word 257 make 514 bytes.
  ASSERT_EQ(bytes.size(), 2u * 257);
  EXPECT_EQ(RawWord(bytes, 1, true), 5001);
  EXPECT_EQ(RawWord(bytes, 10, true), gdaCompFont);
  EXPECT_EQ(RawLong(bytes, 12, true), 257);
  EXPECT_EQ(RawWord(bytes, 257, true), -1);
  EXPECT_EQ(MavroFileCreate(base.c_str(), gdaCompFont, 1, &f), gdaFileAlreadyExistsErr);
  EXPECT_EQ(MavroFileRename(base.c_str(), dir.file("other").c_str(), gdaCompFont), 0);
  // The first rename took the source name away and put a file under the target name, so the same
  // call cannot succeed twice.
  EXPECT_EQ(MavroFileRename(base.c_str(), dir.file("other").c_str(), gdaCompFont), gdaGeneralErr);
  EXPECT_EQ(MavroFileDelete(dir.file("other").c_str(), gdaCompFont), 0);
  EXPECT_FALSE(DKCheck((dir.file("other") + ".tbl").c_str()));
  // Deleting a component that is already gone counts as success.
  EXPECT_EQ(MavroFileDelete(dir.file("other").c_str(), gdaCompFont), 0);
}

TEST(GdaCursorTest, NumbersAndTextsInEitherOrder) {
  uint8_t buffer[32] = {};
  for (int swap : {0, 1}) {
    GdaCursor c = gdaCursor(buffer, swap);
    gdaPutLong(&c, 0x01020304);
    gdaPutShort(&c, -2);
    gdaPutText(&c, "AB", 8);
    gdaPutZeros(&c, 1);
    gdaPutByte(&c, 9);
    gdaPutBytes(&c, "xy", 2);
    // The parts add up as 4 + 2 + 8 + 2 + 1 + 2 = 19 bytes: gdaPutZeros counts words, while
    // gdaPutBytes counts bytes.
    EXPECT_EQ(c.at - buffer, 19);
    const uint8_t little[6] = {4, 3, 2, 1, 0xFE, 0xFF};
    const uint8_t big[6] = {1, 2, 3, 4, 0xFF, 0xFE};
    EXPECT_EQ(std::memcmp(buffer, swap ? big : little, 6), 0) << swap;
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer) + 6, 8), "AB      ");
    c = gdaCursor(buffer, swap);
    EXPECT_EQ(gdaGetLong(&c), 0x01020304);
    EXPECT_EQ(gdaGetShort(&c), -2);
    // Room for the 8 characters of the field and a terminating zero; the padding blanks are
    // dropped on reading.
    char text[9];
    gdaGetText(&c, 8, text);
    EXPECT_STREQ(text, "AB");
    gdaSkipWords(&c, 1);
    EXPECT_EQ(*c.at, 9);
  }
  GdaCursor c = gdaCursor(buffer, 0);
  // A text longer than its field is cut to the field's width, with no terminator written.
  gdaPutText(&c, "ABCDEFGHIJ", 4);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 4), "ABCD");
  EXPECT_EQ(c.at - buffer, 4);
  c = gdaCursor(buffer, 0);
  gdaPutShort(&c, 5);
  gdaPutShort(&c, 1);
  gdaPutShort(&c, 7);
  c = gdaCursor(buffer, 0);
  int32_t combined = 0;
  int16_t third = 0;
  // The first two words form one number with the low word first, 5 + 1 * 65536, and the third word
  // stands alone.
  gdaGetWordTriple(&c, &combined, &third);
  EXPECT_EQ(combined, 65536 + 5);
  EXPECT_EQ(third, 7);
}
