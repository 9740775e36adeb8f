// Binary, array and airphoto-model segments through a fake driver that
// keeps its segments in memory: the checks made before the driver is
// asked, and the airphoto model's fixed layout read back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/sensor/segdata.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/proj/apinfo.h"

namespace segdata_test {

namespace {

// The first format gets a full set of segment slots, the second just a segment search, so its
// other requests end at a missing slot.
enum { kSegments = 141, kNoSlots = 142 };

struct Segment {
  int type;
  std::string name;
  std::vector<uint8_t> bytes;
};
// The map keeps segments in order of number, which the search and the numbering below both rely
// on. It is static because driver slots carry no context.
std::map<int, Segment>& Segments() {
  static std::map<int, Segment> segments;
  return segments;
}

int SegNext(FILE*, int type, int previous) {
  // The first match in number order is the lowest number above the previous one, so repeated calls
  // visit the segments of a type in turn.
  for (auto& s : Segments())
    if (s.first > previous && s.second.type == type) return s.first;
  return -1;
}

int SegCreate(FILE*, const char* name, const char*, int type) {
  // One more than the highest number in use, starting at 1; the airphoto test depends on its first
  // segment being 1.
  const int number = Segments().empty() ? 1 : Segments().rbegin()->first + 1;
  Segments()[number] = {type, name, {}};
  return number;
}

int BinaryIO(FILE*, int mode, int segment, int64_t offset, int64_t length, void* buffer) {
  auto found = Segments().find(segment);
  // This has to unwind rather than return, because the next line uses the segment that was looked
  // for.
  if (found == Segments().end()) IMPErrInt(23, IMP_ERROR, "segment", segment, -1);
  std::vector<uint8_t>& bytes = found->second.bytes;
  if (mode == 1) {
    // A write past the end grows the segment and fills any gap with zeros: four bytes at offset 2
    // make a new segment six bytes long.
    if (bytes.size() < static_cast<size_t>(offset + length)) bytes.resize(static_cast<size_t>(offset + length));
    std::memcpy(bytes.data() + offset, buffer, static_cast<size_t>(length));
  } else {
    std::memcpy(buffer, bytes.data() + offset, static_cast<size_t>(length));
  }
  return 0;
}

int64_t BinaryLength(FILE*, int segment) { return static_cast<int64_t>(Segments().at(segment).bytes.size()); }

int ArrayIO(FILE*, int mode, int segment, int* count, int*, double**) {
  *count = 3;
  // The answer is built from segment and mode, so a test can tell that both arrived unchanged:
  // mode -1 on segment 2 gives 209.
  return 100 * segment + mode + 10;
}

class SegDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (GDBInfo_s* r = GDBRegister(kSegments)) {
      std::strcpy(r->ShortName, "SGD");
      r->SegNext = SegNext;
      r->SegCreate = SegCreate;
      r->BinaryIO = BinaryIO;
      r->GetBinaryLength = BinaryLength;
      r->ArrayIO = ArrayIO;
    }
    if (GDBInfo_s* r = GDBRegister(kNoSlots)) {
      std::strcpy(r->ShortName, "NSL");
      // The search slot is needed here too: the array entry first looks for the segment, and
      // without it would stop there instead of at the missing array slot.
      r->SegNext = SegNext;
    }
    // The segments outlive a test, so each one starts from an empty store and numbering begins at
    // 1 again.
    Segments().clear();
  }
  void TearDown() override {
    for (FILE* fp : opened) fpDealloc(fp);
  }
  FILE* Handle(int format, bool writable) {
    FILE* fp = static_cast<FILE*>(fpAlloc("segment file", format, nullptr));
    if (writable) fpSETflag(fp, FPF_WRITE);
    opened.push_back(fp);
    return fp;
  }
  std::vector<FILE*> opened;
};

std::string ErrText() { return imp_errstring ? imp_errstring : ""; }

TEST_F(SegDataTest, BinaryAndArrayRequestsAreCheckedBeforeTheDriver) {
  FILE* fp = Handle(kSegments, true);
  FILE* readOnly = Handle(kSegments, false);
  FILE* bare = Handle(kNoSlots, true);
  int unknown = 0;
  FILE* stranger = reinterpret_cast<FILE*>(&unknown);
  // Calls the fake driver directly, so the segment exists without any check of the library having
  // run.
  const int s = SegCreate(fp, "BIN", "", 140);
  char data[4] = {'a', 'b', 'c', 'd'};
  ASSERT_EQ(GDBBinaryIO(fp, 1, s, 2, 4, data), 0) << ErrText();
  EXPECT_EQ(GDBGetBinaryLength(fp, s), 6);
  char back[4] = {};
  EXPECT_EQ(GDBBinaryIO(readOnly, 0, s, 2, 4, back), 0);
  EXPECT_EQ(std::string(back, 4), "abcd");

  struct Case {
    const char* what;
    // The binary call returns an int and the length call a 64-bit number; widening lets one table
    // hold both. Failure is 1 for the first and -1 for the second.
    std::function<int64_t()> call;
    int64_t answer;
    int error;
    const char* text;
  } cases[] = {
      {"mode 2", [&] { return int64_t{GDBBinaryIO(fp, 2, s, 0, 1, back)}; }, 1, 11, "func"},
      {"read-only write", [&] { return int64_t{GDBBinaryIO(readOnly, 1, s, 0, 1, back)}; }, 1, 46, "segment file"},
      {"no slot", [&] { return int64_t{GDBBinaryIO(bare, 0, s, 0, 1, back)}; }, 1, 338, "GDBBinar"},
      {"unknown handle", [&] { return int64_t{GDBBinaryIO(stranger, 0, s, 0, 1, back)}; }, 1, 46, "fp"},
      {"no length slot", [&] { return GDBGetBinaryLength(bare, s); }, -1, 338, "GDBGetBi"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.call(), c.answer) << c.what;
    EXPECT_EQ(imp_errno, c.error) << c.what;
    EXPECT_NE(ErrText().find(c.text), std::string::npos) << c.what << ": " << ErrText();
  }
  // The buffer still holds the earlier read, so no refused call wrote into it.
  EXPECT_EQ(std::string(back, 4), "abcd");

  // Array segments: the slot's answer passes through; the checks unwind.
  const int array = SegCreate(fp, "ARR", "", GDB_SEG_ARRAY);
  int count = 0, dims[4] = {};
  double* values = nullptr;
  int answer = 0;
  // The array entry raises its errors instead of returning them, hence the trap. Mode -1 is
  // accepted and handed to the driver as it is.
  ASSERT_TRUE(IMPTrap([&] { answer = GDBArrayIO(fp, -1, array, &count, dims, &values); })) << ErrText();
  EXPECT_EQ(answer, 100 * array + 9);
  EXPECT_EQ(count, 3);
  // Segment s exists but is of type 140, so as an array segment it counts as missing.
  EXPECT_FALSE(IMPTrap([&] { GDBArrayIO(fp, 0, s, &count, dims, &values); }));
  EXPECT_EQ(imp_errno, 23);
  EXPECT_NE(
      ErrText().find(std::string("Array segment ") + std::to_string(s) + " does not exist on\nfile `segment file'"),
      std::string::npos)
      << ErrText();
  EXPECT_FALSE(IMPTrap([&] { GDBArrayIO(fp, 2, array, &count, dims, &values); }));
  // A wrong mode is error 43 here, where the binary entry gives 11.
  EXPECT_EQ(imp_errno, 43);
  SegCreate(fp, "ARR", "", GDB_SEG_ARRAY);
  EXPECT_FALSE(IMPTrap([&] { GDBArrayIO(bare, 0, array, &count, dims, &values); }));
  EXPECT_EQ(imp_errno, 338);
  EXPECT_NE(ErrText().find("GDBArray"), std::string::npos) << ErrText();
}

APInfo* SampleModel() {
  APInfo* r = APAllocate(nullptr);
  r->ints[0] = 7;
  r->ints[1] = -42;
  r->ints[2] = 3;
  // Signs alternate and the powers of ten run from -4 to 4, while the division by 3 gives endless
  // decimals, so lost digits or shifted fields would show.
  for (int i = 0; i < 50; ++i) r->params[i] = (i % 2 ? -1 : 1) * std::pow(10.0, i % 9 - 4) * (1 + i / 7.0) / 3.0;
  r->params[19] = 1.0 / 30000;
  r->params[49] = 6371007.181;
  for (int i = 0; i < 4; ++i) r->switches[i] = i * 11 - 1;
  // Fifteen characters and the NUL fill the sixteen-byte text field exactly.
  std::strcpy(r->text, "Wild RC10 153mm");
  std::strcpy(r->geosys, "METRE");
  return r;
}

// Takes bytes by count, so NULs inside a field take part in the comparison.
std::string Field(const std::vector<uint8_t>& bytes, size_t offset, size_t length) {
  return std::string(reinterpret_cast<const char*>(bytes.data()) + offset, length);
}

TEST_F(SegDataTest, AirphotoModelKeepsItsLayoutAndEveryNumber) {
  FILE* fp = Handle(kSegments, true);
  APInfo* model = SampleModel();
  // Segment -1 on a write asks for a new segment.
  ASSERT_EQ(GDBAPModelIO(fp, 1, -1, model), model) << ErrText();
  ASSERT_EQ(Segments().size(), 1u);
  const Segment& made = Segments().begin()->second;
  EXPECT_EQ(made.type, GDB_SEG_APMODEL);
  EXPECT_EQ(made.name, "APMODEL ");

  // The fields as an outside reader finds them.
  const std::vector<uint8_t>& b = made.bytes;
  ASSERT_EQ(b.size(), 3584u);
  EXPECT_EQ(Field(b, 0, 9), std::string("APMODEL \0", 9));
  // The third integer is kept here in the header, while the first two stand at 512.
  EXPECT_EQ(Field(b, 22, 6), std::string("DS  3\0", 6));
  EXPECT_EQ(Field(b, 512, 44), std::string(21, ' ') + "7" + std::string(19, ' ') + "-42");
  // The fifty doubles are split 20, 22 and 8 over three blocks. The first group starts at 556,
  // after two integers of 22 characters, so its last number starts at 974 and the NUL follows it.
  EXPECT_EQ(Field(b, 556 + 19 * 22, 23), std::string("  3.33333333333333e-05\0", 23))
      << "the twentieth double ends its block";
  // The second group starts at 1024 and its 22 numbers take 484 bytes, which puts the closing NUL
  // at 1508.
  EXPECT_EQ(b[1508], 0);
  // The third group begins with index 42, so params[49] is its eighth number. The four switches
  // follow at 1536 + 8 * 22 = 1712.
  EXPECT_EQ(Field(b, 1536 + 7 * 22, 22), "  6.37100718100000e+06");
  EXPECT_EQ(Field(b, 1712 + 3 * 22, 22), std::string(20, ' ') + "32");
  EXPECT_EQ(b[1800], 0);
  EXPECT_EQ(Field(b, 2048, 16), std::string("METRE") + std::string(11, '\0'));
  EXPECT_EQ(Field(b, 2064, 16), std::string("Wild RC10 153mm\0", 16));
  EXPECT_EQ(Field(b, 2560, 1024), std::string(1024, ' '));

  APInfo* back = GDBAPModelIO(fp, 0, 1, nullptr);
  ASSERT_NE(back, nullptr) << ErrText();
  // The layout has no place for the fourth integer, so it reads back as zero.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(back->ints[i], i == 3 ? 0 : model->ints[i]) << i;
  // Numbers are written with fifteen significant digits, so the relative error stays within 5e-15,
  // below the tolerance used here.
  for (int i = 0; i < 50; ++i) EXPECT_NEAR(back->params[i], model->params[i], std::fabs(model->params[i]) * 1e-14) << i;
  for (int i = 0; i < 4; ++i) EXPECT_EQ(back->switches[i], model->switches[i]) << i;
  EXPECT_STREQ(back->text, "Wild RC10 153mm");
  EXPECT_STREQ(back->geosys, "METRE");

  // Into a caller's record: the same record comes back, filled.
  APInfo* mine = APAllocate(nullptr);
  EXPECT_EQ(GDBAPModelIO(fp, 0, 1, mine), mine);
  EXPECT_EQ(mine->ints[1], -42);
  EXPECT_STREQ(mine->text, "Wild RC10 153mm");
  GDBFreeAPInfo(mine);
  GDBFreeAPInfo(back);
  GDBFreeAPInfo(model);
}

TEST_F(SegDataTest, AirphotoModelRefusesForeignAndReadsShortSegments) {
  FILE* fp = Handle(kSegments, true);
  FILE* readOnly = Handle(kSegments, false);
  APInfo* model = SampleModel();
  int length = 0;
  uint8_t* bytes = GDBAPInfoToBinary(model, &length);
  ASSERT_EQ(length, 3584);

  // A binary segment of another type, even holding a model, is refused.
  const int foreign = SegCreate(fp, "OTHER", "", 140);
  Segments()[foreign].bytes.assign(bytes, bytes + length);
  EXPECT_EQ(GDBAPModelIO(fp, 0, foreign, nullptr), nullptr);
  EXPECT_EQ(imp_errno, 20);
  EXPECT_NE(ErrText().find("Invalid APMODEL segment " + std::to_string(foreign)), std::string::npos) << ErrText();

  // A model segment cut short keeps what its bytes hold; the rest is zero.
  const int shortSeg = SegCreate(fp, "APMODEL ", "", GDB_SEG_APMODEL);
  // The cut at 600 leaves both integers and the first two doubles, which end at 556 + 44 = 600.
  Segments()[shortSeg].bytes.assign(bytes, bytes + 600);
  APInfo* part = GDBAPModelIO(fp, 0, shortSeg, nullptr);
  ASSERT_NE(part, nullptr) << ErrText();
  EXPECT_EQ(part->ints[1], -42);
  EXPECT_NEAR(part->params[0], model->params[0], 1e-18);
  EXPECT_EQ(part->params[3], 0.0) << "the fourth double lies past the end";
  EXPECT_EQ(part->switches[0], 0);
  GDBFreeAPInfo(part);

  // Contents that are not a model, and writes that may not happen.
  EXPECT_FALSE(IMPTrap([&] { GDBBinaryToAPInfo(length - 1, bytes + 1); }));
  EXPECT_EQ(imp_errno, 20);
  EXPECT_EQ(GDBAPModelIO(readOnly, 1, shortSeg, model), nullptr);
  EXPECT_EQ(imp_errno, 46);
  EXPECT_EQ(GDBAPModelIO(fp, 3, shortSeg, model), nullptr);
  EXPECT_EQ(imp_errno, 11);
  // The encoder's buffer comes from malloc and belongs to the caller; the segments above took
  // copies of it.
  std::free(bytes);
  GDBFreeAPInfo(model);
}

}  // namespace

}  // namespace segdata_test
