/*
 * Checks the calls that describe an image and its channels: georeferencing, control points,
 * layout, tiles, histories, descriptions and flushes. Most of them are answered by hooks that read
 * and write a FileObject, which the fixture builds afresh and publishes through gObject before it
 * installs the hooks. Layout, tile and hint queries go to a fake driver instead, with a second
 * format that lacks those slots to show the fallbacks. The hooks append to events, so a test can
 * check both the arguments passed down and the order of the calls.
 */
#include "base/gdb/raster/chaninfo.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbseams.h"
#include "base/gdb/core/infoseams.h"
#include "base/gdb/core/segments.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/proj/geosys.h"
#include "base/proj/projinfo.h"
#include "chanfakes.h"

namespace chaninfo_test {

using namespace chanfakes;

namespace {

// A format whose driver tells channel layout, tiles and interleaving.
enum { kInfo = 176 };

// The offset lies beyond 32 bits and includes the channel number, so channel 3 gives 5000000003. A
// narrowed offset or a wrong channel would change the result.
int InfoChanInfo(FILE*, int channel, char* name, int nameSize, int64_t* offset, int64_t* pixelStride,
                 int64_t* lineStride, int* byteSwapped) {
  std::snprintf(name, nameSize, "raw.dat");
  *offset = 5000000000LL + channel;
  *pixelStride = 3;
  *lineStride = 3 * 4;
  *byteSwapped = 1;
  return 1;
}

void RegisterInfoFormat() {
  GDBInfo_s* r = GDBRegister(kInfo);
  if (!r) return;
  std::strcpy(r->ShortName, "INF");
  r->SizeInfo = SizeInfo;
  r->Close = Release;
  r->GetChanInfo = InfoChanInfo;
  // The tile size differs from the 640 x 480 image of the test, so a driver answer cannot be
  // mistaken for the whole-image fallback.
  r->GetTileInfo = [](FILE*, int, int* w, int* h) {
    *w = 256;
    *h = 128;
    return 1;
  };
  r->Hint = [](FILE*) { return 2; };
}

// The file object of the tests: which layers exist and what they hold.
struct FileObject {
  bool exists = true;
  std::vector<std::pair<int, int>> layers;  // (type, number)
  ProjInfo_t georef = {};
  // Texts are kept oldest first, while the hook below counts records from the newest.
  std::map<std::pair<int, int>, std::vector<std::string>> histories;
  std::string description = "first channel";
  // GetLayerDescription hands this out beside the text, and the test expects it back as the answer
  // of GDBChanDescIO when reading.
  int status = 1;
  std::vector<std::string> events;
};
// The hooks capture nothing, so they find the current test's object through this pointer.
FileObject* gObject = nullptr;

bool Has(int type, int number) {
  for (auto& l : gObject->layers)
    if (l == std::make_pair(type, number)) return true;
  return false;
}

void InstallHooks() {
  GDBFileObjectHooks objects = {};
  objects.HasLayer = [](FILE*, int type, int number) { return Has(type, number) ? 1 : 0; };
  GDBSetFileObjectHooks(&objects);
  GDBFileServiceHooks s = {};
  s.HasFileObject = [](FILE*) { return gObject->exists ? 1 : 0; };
  s.GetGeoref = [](FILE*, ProjInfo_t* georef) {
    *georef = gObject->georef;
    return 1;
  };
  s.SetGeoref = [](FILE*, const ProjInfo_t* georef) { gObject->georef = *georef; };
  // The entry logs *count as the caller passed it, before it is replaced by 1. Text and number
  // outputs are then filled for a single point, so one element per array is enough.
  s.ClassicGCPs = [](FILE*, int segment, int mode, int selection, int* count, char* a, char* b, char* c, char* d,
                     int* ids, double* p, double* l, double* e, double* x, double* y, double* z) {
    gObject->events.push_back("gcp " + std::to_string(segment) + " " + std::to_string(mode) + " " +
                              std::to_string(selection) + " " + std::to_string(*count));
    *count = 1;
    std::strcpy(a, "PIXEL");
    std::strcpy(b, "UTM 11");
    std::strcpy(c, "METRE");
    std::strcpy(d, "FOOT");
    ids[0] = 7;
    for (double* v : {p, l, e, x, y, z}) v[0] = 1.5;
  };
  s.GetHistory = [](FILE*, int type, int number, int record) -> const char* {
    if (!Has(type, number)) return nullptr;
    auto& list = gObject->histories[{type, number}];
    // Record 1 is the newest: with "first" and "second" stored, 1 reads index 2 - 1 and 2 reads
    // index 0. A record out of range gives an empty text, whereas a layer that does not exist
    // gives null.
    return record >= 1 && record <= static_cast<int>(list.size()) ? list[list.size() - record].c_str() : "";
  };
  s.AddHistory = [](FILE*, int type, int number, const char* text) {
    if (Has(type, number)) gObject->histories[{type, number}].push_back(text);
  };
  s.GetLayerDescription = [](FILE*, int, int, int* status) {
    *status = gObject->status;
    return gObject->description.c_str();
  };
  s.SetLayerDescription = [](FILE*, int, int number, const char* text) {
    gObject->description = text;
    // Success depends on the layer number, so a description write reports 1 for channel 1 and 0
    // for any other.
    return number == 1 ? 1 : 0;
  };
  s.CommitLayer = [](FILE*, int type, int number) {
    gObject->events.push_back("commit " + std::to_string(type) + "/" + std::to_string(number));
  };
  s.FlushLayerReadCache = [](FILE*, int type, int number) {
    gObject->events.push_back("flush " + std::to_string(type) + "/" + std::to_string(number));
    // The 5 is there to be recognised: GDBChanFlush must return the result of this hook.
    return 5;
  };
  GDBSetFileServiceHooks(&s);
}

class ChanInfoTest : public ChanTest {
 protected:
  void SetUp() override {
    ChanTest::SetUp();
    RegisterInfoFormat();
    gObject = &object_;
    // The two layers of type 2 match the two channels of the test images, and (214, 3) is the
    // segment the control point test names. Number 3 of type 2 is absent, which the error checks
    // depend on.
    object_.layers = {{2, 1}, {2, 2}, {214, 3}};
    InstallHooks();
  }
  void TearDown() override {
    // The hooks go through a pointer to object_, a member of this fixture, so they are removed
    // before it is destroyed.
    GDBSetFileServiceHooks(nullptr);
    GDBSetFileObjectHooks(nullptr);
    ChanTest::TearDown();
  }
  FileObject object_;
};

TEST_F(ChanInfoTest, GeorefGoesThroughTheFileObject) {
  FILE* fp = Open(kBytes, 4, 4, 2);
  double x = 500000, w = 30, y = 4200000, h = -30, r1 = 0.5, r2 = -0.25;
  char text[20] = "UTM 11 S E000";
  // The expected code is computed from the text rather than written down. It must not be 0,
  // because 0 is also what a failed georeferencing call answers.
  const int code = DecodeGeosys(text, nullptr);
  ASSERT_NE(code, 0);
  EXPECT_EQ(GDBGeorefIO2(fp, 1, text, &x, &w, &y, &h, &r1, &r2), code);
  EXPECT_EQ(object_.georef.pixel_y, -30);
  EXPECT_EQ(object_.georef.rot_x, 0.5);

  char back[20];
  // With every byte set to 'x' there is no terminator to find by luck, so the string comparison
  // also proves that one was written.
  std::memset(back, 'x', sizeof back);
  double bx = 0, bw = 0, by = 0, bh = 0, b1 = 0, b2 = 0;
  EXPECT_EQ(GDBGeorefIO2(fp, 0, back, &bx, &bw, &by, &bh, &b1, &b2), code);
  EXPECT_STREQ(back, object_.georef.geosys);
  EXPECT_EQ(std::make_tuple(bx, bw, by, bh, b1, b2), std::make_tuple(x, w, y, h, r1, r2));
  // The plain form writes no rotation and reads only what is asked for.
  EXPECT_EQ(GDBGeorefIO(fp, 1, text, &x, &w, &y, &h), code);
  EXPECT_EQ(object_.georef.rot_x, 0.0);
  // Null outputs are allowed and skipped: this call asks for the pixel width alone.
  EXPECT_EQ(GDBGeorefIO(fp, 0, back, nullptr, &bw, nullptr, nullptr), code);
  EXPECT_EQ(bw, 30);

  object_.exists = false;
  EXPECT_EQ(GDBGeorefIO(fp, 0, back, &bx, &bw, &by, &bh), 0);
  EXPECT_EQ(imp_errno, 12);
}

TEST_F(ChanInfoTest, GcpsPassEveryArgumentToTheGcpLayer) {
  FILE* fp = Open(kBytes, 4, 4, 2);
  int count = 4, ids[1] = {};
  char a[20], b[20], c[20], d[20];
  double p[1], l[1], e[1], x[1], y[1], z[1];
  // The selection, 2, comes before the segment, 3, in this call, while the hook logs segment,
  // mode, selection, count. That turns the arguments into "gcp 3 0 2 4".
  GDBGcpIO(fp, 0, 2, 3, &count, a, b, c, d, ids, p, l, e, x, y, z);
  EXPECT_EQ(object_.events, (std::vector<std::string>{"gcp 3 0 2 4"}));
  EXPECT_EQ(count, 1);
  EXPECT_STREQ(d, "FOOT");
  EXPECT_EQ(ids[0], 7);
  EXPECT_EQ(z[0], 1.5);
  // Mode 1 ends in error 46 without reaching the hook, so events keeps its single entry.
  GDBGcpIO(fp, 1, 0, 4, &count, a, b, c, d, ids, p, l, e, x, y, z);
  EXPECT_EQ(imp_errno, 46);
  EXPECT_EQ(object_.events.size(), 1u);
}

TEST_F(ChanInfoTest, ChannelLayoutTilesAndHintsComeFromTheDriver) {
  FILE* info = Open(kInfo, 640, 480, 3);
  FILE* plain = Open(kNone, 640, 480, 3);
  char name[32] = {};
  int64_t offset = 0, pixelStride = 0, lineStride = 0;
  int swapped = 0;
  EXPECT_EQ(GDBGetChanInfo(info, 3, name, sizeof name, &offset, &pixelStride, &lineStride, &swapped), 1);
  EXPECT_STREQ(name, "raw.dat");
  EXPECT_EQ(offset, 5000000003LL);
  // A driver without the slot is no error: the answer is 0 and imp_errno stays clear. A channel
  // beyond the last, as in the next call, also answers 0 but sets 21.
  EXPECT_EQ(GDBGetChanInfo(plain, 3, name, sizeof name, &offset, &pixelStride, &lineStride, &swapped), 0);
  EXPECT_EQ(imp_errno, 0);
  EXPECT_EQ(GDBGetChanInfo(info, 4, name, sizeof name, &offset, &pixelStride, &lineStride, &swapped), 0);
  EXPECT_EQ(imp_errno, 21);

  int w = 0, h = 0;
  EXPECT_EQ(GDBGetTileInfo(info, 1, &w, &h), 1);
  EXPECT_EQ(std::make_pair(w, h), std::make_pair(256, 128));
  // The answer 0 still comes with usable sizes: the whole image counts as one tile.
  EXPECT_EQ(GDBGetTileInfo(plain, 1, &w, &h), 0);
  EXPECT_EQ(std::make_pair(w, h), std::make_pair(640, 480));
  // A file of the raw engine answers through the engine.
  GDBFileServiceHooks hooks = GDBGetFileServiceHooks();
  // Starting from the installed hooks keeps the others working; only the tile query is replaced,
  // and it now decides for a format that has no tile slot.
  hooks.RawTileInfo = [](FILE*, int, int* tw, int* th) {
    *tw = *th = 64;
    return 1;
  };
  GDBSetFileServiceHooks(&hooks);
  EXPECT_EQ(GDBGetTileInfo(plain, 1, &w, &h), 1);
  EXPECT_EQ(std::make_pair(w, h), std::make_pair(64, 64));

  EXPECT_EQ(GDBHint(info), 2);
  EXPECT_EQ(GDBHint(plain), 0);
  EXPECT_EQ(GDBHint(reinterpret_cast<FILE*>(&fatal_)), 0);
  EXPECT_EQ(imp_errno, 11);
}

TEST_F(ChanInfoTest, HistoriesOfExistingLayers) {
  FILE* fp = Open(kBytes, 4, 4, 2);
  GDBWriteHistory(fp, 2, 1, "first");
  GDBWriteHistory(fp, 2, 1, "second");
  // Layer 9 does not exist, so the text is dropped without an error and the later read gives null.
  GDBWriteHistory(fp, 2, 9, "lost");
  EXPECT_STREQ(GDBReadHistory(fp, 2, 1, 1), "second");
  EXPECT_STREQ(GDBReadHistory(fp, 2, 1, 2), "first");
  EXPECT_EQ(GDBReadHistory(fp, 2, 9, 1), nullptr);
  EXPECT_EQ(GDBReadHistory(reinterpret_cast<FILE*>(&fatal_), 2, 1, 1), nullptr);
}

TEST_F(ChanInfoTest, ChannelDescriptionsAndFlushes) {
  FILE* fp = Open(kBytes, 4, 4, 2);
  char text[GDB_DESCRIPTION_SIZE + 8];
  // A status of 0 is returned as the answer, yet the text is delivered all the same.
  object_.status = 0;
  EXPECT_EQ(GDBChanDescIO(fp, 0, 2, text), 0);
  EXPECT_STREQ(text, "first channel");
  object_.status = 1;
  // A description longer than the buffer size is cut to GDB_DESCRIPTION_SIZE - 1 characters, which
  // leaves room for the terminator.
  object_.description = std::string(100, 'd');
  EXPECT_EQ(GDBChanDescIO(fp, 0, 2, text), 1);
  EXPECT_EQ(std::strlen(text), static_cast<size_t>(GDB_DESCRIPTION_SIZE - 1));
  char written[] = "new text";
  EXPECT_EQ(GDBChanDescIO(fp, 1, 1, written), 1);
  EXPECT_EQ(object_.description, "new text");
  // Mode 2 is neither a read nor a write and is answered with 0.
  EXPECT_EQ(GDBChanDescIO(fp, 2, 1, written), 0);

  EXPECT_EQ(GDBChanDescIO(fp, 0, 3, text), 0);
  EXPECT_EQ(imp_errno, 11);
  EXPECT_NE(std::string(imp_errstring).find("channel = 3"), std::string::npos) << imp_errstring;

  // The commit has to come before the flush, and events keeps that order. The 5 is the flush
  // hook's own result.
  EXPECT_EQ(GDBChanFlush(fp, 2), 5);
  EXPECT_EQ(object_.events, (std::vector<std::string>{"commit 2/2", "flush 2/2"}));
  // The flush lets its errors unwind to the caller's trap.
  EXPECT_FALSE(IMPTrap([&] { GDBChanFlush(fp, 3); }));
  // IMPTrap answered false, which means the error left GDBChanFlush instead of being handled
  // inside it, unlike in GDBChanDescIO above.
  EXPECT_EQ(imp_errno, 11);
  object_.exists = false;
  EXPECT_FALSE(IMPTrap([&] { GDBChanFlush(fp, 2); }));
  EXPECT_NE(std::string(imp_errstring).find("fp"), std::string::npos);
}

}  // namespace

}  // namespace chaninfo_test
