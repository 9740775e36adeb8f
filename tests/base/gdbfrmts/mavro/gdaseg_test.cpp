// Tests of segments (headers of both lengths, types, deletion, bounds) and
// of disk arrays (page sizes, paging, copying).
#include "base/gdbfrmts/mavro/gdaseg.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "mavrofixture.h"
#include "testsupport.h"

namespace {

// A fresh database component file open for writing.
struct SegFile {
  TempDir dir;
  MavroFile* f = nullptr;
  GdaErrorScope scope;
  explicit SegFile(int swap = 0) { EXPECT_EQ(MavroFileCreate(dir.file("s").c_str(), gdaCompDatabase, swap, &f), 0); }
  // The destructor body runs before the members are destroyed, so the file is closed while dir
  // still exists.
  ~SegFile() { MavroFileClose(f); }
  // Creates a segment, fills its data words with one value, writes it and returns its address for
  // later reads. The address is taken from the handle after gdaSegRelease, so a release must leave
  // that field intact.
  int32_t Append(int type, int32_t words, int16_t fill = 0) {
    SegHandle h;
    EXPECT_EQ(gdaSegCreate(f, type, words, &h), 0);
    GdaCursor c = gdaSegCursor(&h);
    for (int i = 0; i < words; ++i) gdaPutShort(&c, fill);
    EXPECT_EQ(gdaSegWrite(&h), 0);
    gdaSegRelease(&h);
    return h.address;
  }
};

}  // namespace

TEST(GdaSegmentTest, TypesAreCheckedAndDeletionIsTheSign) {
  SegFile s;
  const int32_t a = s.Append(3, 10, 7);
  const int32_t b = s.Append(4, 2);
  // Addresses count 16-bit words. The first segment takes 6 header words plus 10 data words, so
  // the next one starts 16 words further on.
  EXPECT_EQ(b, a + 16);
  SegHandle h;
  ASSERT_EQ(gdaSegDelete(s.f, a, 3), 0);
  // A deleted segment is still found when asked for by its positive type. The stored type is
  // negated to -3, while length and data stay as they were, which is why the 7 can still be read.
  ASSERT_EQ(gdaSegReadAll(s.f, a, 3, &h), 0);
  EXPECT_TRUE(h.deleted);
  EXPECT_EQ(h.type, -3);
  EXPECT_EQ(h.length, 16);
  EXPECT_EQ(h.dataWords, 10);
  GdaCursor c = gdaSegCursor(&h);
  EXPECT_EQ(gdaGetShort(&c), 7);
  gdaSegRelease(&h);
  // The segment at b has type 4, so asking for type 3 fails, and the error text carries the type
  // found and the address.
  EXPECT_EQ(gdaSegReadHeader(s.f, b, 3, &h), gdaSegTypeErr);
  EXPECT_EQ(LastGdaError(), " { 7, gdaSegTypeErr, 4, " + std::to_string(b) + " }");
  EXPECT_EQ(gdaElemReadHeader(s.f, b, &h), gdaSegTypeErr);
  // Zero and negative addresses are refused as pointers, with an error code distinct from a type
  // mismatch.
  for (int32_t address : {0, -5}) {
    EXPECT_EQ(gdaSegReadHeader(s.f, address, 3, &h), gdaSegPtrErr);
    EXPECT_EQ(LastGdaError(), " { 8, gdaSegPtrErr, " + std::to_string(address) + " }");
  }
}

TEST(GdaSegmentTest, LongLengthTypesHaveSevenHeaderWords) {
  for (int swap : {0, 1}) {
    SegFile s(swap);
    const int32_t at = s.Append(3601, 3, 0x1234);
    SegHandle h;
    ASSERT_EQ(gdaSegReadAll(s.f, at, 3601, &h), 0);
    // The total length includes the header: 7 header words plus 3 data words make 10.
    EXPECT_EQ(h.length, 10);
    EXPECT_EQ(h.dataWords, 3);
    gdaSegRelease(&h);
    EXPECT_EQ(gdaSegHeaderWords(3601), 7);
    EXPECT_EQ(gdaSegHeaderWords(3499), 6);
    // The next lines read the file by its path, outside the open handle, so buffered writes must
    // reach the disk first.
    ASSERT_EQ(MavroFileFlush(s.f), 0);
    const std::string bytes = ReadFile(s.f->file->path);
    // These offsets fix the long header's layout in words: type at 0, a two-word length at 2, the
    // stamp at 6 and the first data word at 7.
    EXPECT_EQ(RawWord(bytes, at, swap), 3601);
    EXPECT_EQ(RawLong(bytes, at + 2, swap), 10);
    EXPECT_EQ(RawWord(bytes, at + 6, swap), 1);  // the stamp: write count 1
    EXPECT_EQ(RawWord(bytes, at + 7, swap), 0x1234);
  }
}

TEST(GdaSegmentTest, FixedLengthTypesReadAsThirtyTwoWords) {
  SegFile s;
  // 26 data words and the 6-word header make exactly the 32 words this type is read as.
  const int32_t at = s.Append(2300, 26);
  s.Append(1, 4);
  uint8_t length[2];
  GdaCursor c = gdaCursor(length, 0);
  // The stored length is overwritten with 5000, yet the read below still gives 32, so for this
  // type the length word on disk is ignored.
  gdaPutShort(&c, 5000);
  ASSERT_EQ(MavroFileWrite(s.f, at + 2, 1, length), 0);
  SegHandle h;
  ASSERT_EQ(gdaSegReadAll(s.f, at, 2300, &h), 0);
  EXPECT_EQ(h.length, 32);
  EXPECT_EQ(h.dataWords, 26);
  gdaSegRelease(&h);
}

TEST(GdaSegmentTest, LengthsPastTheFileEndAreRefusedBeforeAllocating) {
  SegFile s;
  // Type 3700 has the long header, so its length is a two-word value at offset 2 and can be made
  // to claim INT32_MAX words.
  const int32_t at = s.Append(3700, 4);
  uint8_t length[4];
  GdaCursor c = gdaCursor(length, 0);
  gdaPutLong(&c, INT32_MAX);
  ASSERT_EQ(MavroFileWrite(s.f, at + 2, 2, length), 0);
  SegHandle h;
  EXPECT_EQ(gdaSegReadAll(s.f, at, 3700, &h), gdaReadPastEndErr);
  // The refused read leaves the data pointer null, so there is no buffer to release here.
  EXPECT_EQ(h.data, nullptr);
  // A header at the very end of the file.
  EXPECT_EQ(gdaSegReadHeader(s.f, static_cast<int32_t>(MavroFileSize(s.f)), 3700, &h), gdaReadPastEndErr);
}

TEST(GdaSegmentTest, RewritingDataInPlace) {
  SegFile s(1);
  const int32_t at = s.Append(20, 4);
  SegHandle h;
  // Reading just the header is enough: the handle then serves to write and read parts of the data.
  ASSERT_EQ(gdaSegReadHeader(s.f, at, 20, &h), 0);
  uint8_t data[2];
  // gdaSegWriteData takes bytes already in the file's order, so this cursor gets the same swap
  // value, 1, as the file.
  GdaCursor c = gdaCursor(data, 1);
  gdaPutShort(&c, 99);
  ASSERT_EQ(gdaSegWriteData(&h, 2, 1, data), 0);
  // Offset 2 and count 2 cover the changed word and its neighbour, which must still hold the 0
  // from Append.
  ASSERT_EQ(gdaSegReadData(&h, 2, 2), 0);
  c = gdaSegCursor(&h);
  EXPECT_EQ(gdaGetShort(&c), 99);
  EXPECT_EQ(gdaGetShort(&c), 0);
  gdaSegRelease(&h);
}

TEST(GdaDiskArrayTest, PagesAreBoundedAndTheLastIsShort) {
  SegFile s;
  DiskArray* a = nullptr;
  ASSERT_EQ(gdaDiskArrayOpen(&a, s.f, 257, 4, 10), 0);
  EXPECT_EQ(a->bufferBytes, 40);
  EXPECT_EQ(a->perPage, 10);
  // A first index above the last is the empty range: no page is loaded yet.
  EXPECT_EQ(a->first, 1);
  EXPECT_EQ(a->last, 0);
  gdaDiskArrayClose(&a);
  ASSERT_EQ(gdaDiskArrayOpen(&a, s.f, 257, 4, 10000), 0);
  // A page holds at most 8192 four-byte elements, which is 16384 words. The remaining 10000 - 8192
  // = 1808 elements fill 3616 words of the second page.
  EXPECT_EQ(a->perPage, 8192);
  EXPECT_EQ(gdaDiskArrayPageWords(a, 0), 16384);
  EXPECT_EQ(gdaDiskArrayPageWords(a, 1), 3616);
  // Write every element through the pages, then read them back from a
  // second array over the same words.
  ASSERT_EQ(gdaFilePad(s.f->file, 257 + 20000), 0);
  // Going up through the indexes moves to page 1 at element 8192, so the changed page 0 has to be
  // written out before its buffer is reused.
  for (int32_t i = 0; i < 10000; ++i) ASSERT_EQ(gdaDiskArrayPutInt(a, i, i * 3), 0);
  EXPECT_EQ(a->page, 1);
  // Page 1 is still in the buffer here. Closing writes it out, otherwise element 9999 could not be
  // read back below.
  ASSERT_EQ(gdaDiskArrayClose(&a), 0);
  ASSERT_EQ(gdaDiskArrayOpen(&a, s.f, 257, 4, 10000), 0);
  int32_t v = 0;
  ASSERT_EQ(gdaDiskArrayGetInt(a, 9, &v), 0);
  EXPECT_EQ(a->page, 0);
  EXPECT_EQ(v, 27);
  ASSERT_EQ(gdaDiskArrayGetInt(a, 9999, &v), 0);
  EXPECT_EQ(v, 29997);
  EXPECT_EQ(a->first, 8192);
  EXPECT_EQ(a->last, 9999);
  void* p = nullptr;
  // Indexes run from 0 to 9999, so 10000 is the first one refused.
  EXPECT_EQ(gdaDiskArrayElement(a, 10000, &p), gdaParamErr);

  DiskArray* copy = nullptr;
  ASSERT_EQ(gdaFilePad(s.f->file, 257 + 40000), 0);
  ASSERT_EQ(gdaDiskArrayOpen(&copy, s.f, 257 + 20000, 4, 10000), 0);
  // The source holds page 1 at this point, so the copy has to load page 0 as well. Elements 8191
  // and 9998 check the end of the full page and the short page.
  ASSERT_EQ(gdaDiskArrayCopy(a, copy), 0);
  ASSERT_EQ(gdaDiskArrayGetInt(copy, 8191, &v), 0);
  EXPECT_EQ(v, 8191 * 3);
  ASSERT_EQ(gdaDiskArrayGetInt(copy, 9998, &v), 0);
  EXPECT_EQ(v, 9998 * 3);
  gdaDiskArrayClose(&copy);
  gdaDiskArrayClose(&a);
}

TEST(GdaDiskArrayTest, AFailedPageLoadHoldsNothing) {
  SegFile s;
  DiskArray* a = nullptr;
  // 100 elements need 200 words from 257 on, and the file does not reach that far yet, so the
  // first load fails.
  ASSERT_EQ(gdaDiskArrayOpen(&a, s.f, 257, 4, 100), 0);
  int32_t v = 0;
  EXPECT_EQ(gdaDiskArrayGetInt(a, 0, &v), gdaReadPastEndErr);
  // After a failed load the range is empty again, so the next access loads the page instead of
  // using the buffer's contents. The same array then works once the file is padded.
  EXPECT_EQ(a->first, 1);
  EXPECT_EQ(a->last, 0);
  ASSERT_EQ(gdaFilePad(s.f->file, 257 + 200), 0);
  EXPECT_EQ(gdaDiskArrayGetInt(a, 0, &v), 0);
  gdaDiskArrayClose(&a);
}
