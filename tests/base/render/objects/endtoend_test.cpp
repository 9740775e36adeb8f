// A native file from creation to edited pixels read back after a reopen:
// created with IDBCreate, opened with GDBOpen, edited through the raster
// layers of its file object, committed, closed and opened again.
//
// Each test runs in a child process: the native driver initialises the
// runtime and stays registered, which the other tests of this program must
// not inherit.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk_format.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnmemory.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/render/objects/tyrntilelayer.h"
#include "base/render/objects/tyrntilemanager.h"
#include "filechild_testutil.h"
#include "testsupport.h"
#include "tile_testutil.h"

namespace endtoend_test {

namespace {

void InChild(std::function<void()> body) { filechild::InChild("end-to-end", body); }

class EndToEnd : public ::testing::Test {
 protected:
  // 300 x 200 with one 8U, one 16S and one 32R channel, all zero.
  std::string Create() {
    const std::string path = dir.file("edit.zyq");
    FILE* fp = IDBCreate(path.c_str(), 300, 200, 1, 1, 0, 1, "BAND");
    EXPECT_NE(fp, nullptr) << imp_errstring;
    if (fp) IDBClose(fp);
    return path;
  }

  static TYRNRasterLayer* Channel(FILE* fp, int channel) {
    TYRNLayer* layer = fp2TYRNFile(fp)->GetLayerRef(2, channel);
    EXPECT_TRUE(layer && layer->IsA("TYRNImageLayer"));
    return static_cast<TYRNRasterLayer*>(layer);
  }

  // Byte 200 of a channel's image header, read from the file's bytes.
  std::string LockByte(const std::string& path, int channel) {
    const std::string bytes = ReadFile(path);
    const int64_t headerStart = std::stoll(bytes.substr(IDBH_HEADER_START, 16));
    return bytes.substr(static_cast<size_t>((headerStart - 1 + 2 * (channel - 1)) * 512 + 200), 1);
  }

  void EditsComeBack();
  void LockedEditsWait();
  void StripReadsSeeTheFileAndTheEdits();

  TempDir dir;
};

TEST_F(EndToEnd, EditsReachTheFileAndComeBackAfterAReopen) {
  InChild([this] { EditsComeBack(); });
}

TEST_F(EndToEnd, LockedChannelsKeepTheirEditsUntilUnlocked) {
  InChild([this] { LockedEditsWait(); });
}

TEST_F(EndToEnd, StripReadsThroughRecycledTilesSeeTheFileAndTheEdits) {
  InChild([this] { StripReadsSeeTheFileAndTheEdits(); });
}

// Strips of an edited channel are served by its tiles, here under a limit
// of a few tile rows so that tiles are given up and reused on the way; every
// byte is the file's, but for the edits.
void EndToEnd::StripReadsSeeTheFileAndTheEdits() {
  const int width = 300, height = 260;
  const std::string path = dir.file("strips.zyq");
  FILE* fp = IDBCreate(path.c_str(), width, height, 1, 0, 0, 0, "BAND");
  ASSERT_NE(fp, nullptr) << imp_errstring;
  std::vector<uint8_t> file(static_cast<size_t>(width) * height);
  for (size_t i = 0; i < file.size(); ++i) file[i] = static_cast<uint8_t>(i * 7 + i / 251);
  const int first[] = {1};
  IDBByteChanIO(fp, 1, 0, 0, width, height, file.data(), width, height, 1, first);
  IDBClose(fp);

  fp = GDBOpen(path.c_str(), "r+");
  ASSERT_NE(fp, nullptr) << imp_errstring;
  TYRNTileLayer* tiles = Channel(fp, 1)->GetTileLayerRef();
  tiles->SetValue(0, 0, 201);
  tiles->SetValue(width - 1, height - 1, 202);
  std::vector<uint8_t> expected = file;
  expected.front() = 201;
  expected.back() = 202;
  const int64_t limit = TYRNMemoryManager::GetTotalMemLimit();
  TYRNMemoryManager::SetTotalMemLimit(int64_t{8} * tiles->GetTileMemSize(), 1);
  struct Strips {
    int x, w, h, top;
  };
  const Strips reads[] = {{127, width - 127, 60, 50},
                          {0, width, 100, 0},
                          {0, width, 1, 0},
                          {127, width - 127, 37, 0},
                          {0, width, height, 0}};
  for (const Strips& r : reads) {
    for (int y = r.top; y < height; y += r.h) {
      const int h = std::min(r.h, height - y);
      std::vector<uint8_t> strip(static_cast<size_t>(r.w) * h);
      GDBByteChanIO(fp, 0, r.x, y, r.w, h, strip.data(), r.w, h, 1, first);
      for (int j = 0; j < h; ++j)
        ASSERT_TRUE(std::equal(strip.begin() + int64_t{j} * r.w, strip.begin() + int64_t{j + 1} * r.w,
                               expected.begin() + int64_t{y + j} * width + r.x))
            << "strips of " << r.h << " lines from column " << r.x << ", line " << y + j;
    }
  }
  EXPECT_LE(tiles->GetTileManagerRef()->GetMemUsed(), int64_t{8} * tiles->GetTileMemSize());
  TYRNMemoryManager::SetTotalMemLimit(limit, 1);
  fp2TYRNFile(fp)->DiscardChanges();
  GDBClose(fp);
}

void EndToEnd::EditsComeBack() {
  const std::string path = Create();
  FILE* fp = GDBOpen(path.c_str(), "r+");
  ASSERT_NE(fp, nullptr) << imp_errstring;
  TYRNFile* file = fp2TYRNFile(fp);
  ASSERT_NE(file, nullptr);
  file->SetHoldTillCommit(1);

  TYRNTileLayer* bytes = Channel(fp, 1)->GetTileLayerRef();
  EXPECT_EQ(bytes->GetTileXSize(), 127);
  bytes->SetValue(10, 20, 77);
  bytes->SetValue(299, 199, 88);
  Channel(fp, 2)->GetTileLayerRef()->SetValue(150, 100, -1234);
  // A transfer through the data access layer sees and edits the same data.
  const int third[] = {3};
  const float reals[2] = {1.5f, -2.25f};
  GDBRealChanIO(fp, 1, 0, 0, 2, 1, const_cast<float*>(reals), 2, 1, 1, third);  // no edits there yet: direct
  Channel(fp, 3)->GetTileLayerRef()->SetValue(5, 5, 3.75);
  GDBRealChanIO(fp, 1, 6, 5, 1, 1, const_cast<float*>(reals), 1, 1, 1, third);  // edited tile: through it
  uint8_t seen = 0;
  const int first[] = {1};
  GDBByteChanIO(fp, 0, 10, 20, 1, 1, &seen, 1, 1, 1, first);
  EXPECT_EQ(seen, 77);

  file->Commit();
  EXPECT_FALSE(file->GetModified());
  GDBClose(fp);

  FILE* again = GDBOpen(path.c_str(), "r");
  ASSERT_NE(again, nullptr) << imp_errstring;
  uint8_t b[2] = {};
  GDBByteChanIO(again, 0, 10, 20, 1, 1, b, 1, 1, 1, first);
  GDBByteChanIO(again, 0, 299, 199, 1, 1, b + 1, 1, 1, 1, first);
  EXPECT_EQ(b[0], 77);
  EXPECT_EQ(b[1], 88);
  int32_t i = 0;
  const int second[] = {2};
  GDBIntChanIO(again, 0, 150, 100, 1, 1, &i, 1, 1, 1, second);
  EXPECT_EQ(i, -1234);
  float r[7] = {};
  GDBRealChanIO(again, 0, 0, 5, 7, 1, r, 7, 1, 1, third);
  EXPECT_EQ(r[5], 3.75f);
  EXPECT_EQ(r[6], 1.5f);
  GDBRealChanIO(again, 0, 0, 0, 2, 1, r, 2, 1, 1, third);
  EXPECT_EQ(r[0], 1.5f);
  EXPECT_EQ(r[1], -2.25f);
  // The read-only handle's layers are locked.
  EXPECT_TRUE(Channel(again, 1)->IsLocked());
  GDBClose(again);
}

void EndToEnd::LockedEditsWait() {
  const std::string path = Create();
  FILE* fp = GDBOpen(path.c_str(), "r+");
  ASSERT_NE(fp, nullptr) << imp_errstring;
  TYRNRasterLayer* layer = Channel(fp, 1);
  EXPECT_FALSE(layer->IsLocked());
  tiletest::Codes events(layer);
  layer->SetLocked(1);
  EXPECT_EQ(events.Count(JMiscChangedEvent::Code), 1);
  GDBSync(fp);
  EXPECT_EQ(LockByte(path, 1), "W");
  EXPECT_EQ(LockByte(path, 2), " ");

  layer->GetTileLayerRef()->SetValue(1, 1, 55);
  layer->Commit();  // warns, writes nothing
  EXPECT_TRUE(layer->GetModified());
  uint8_t b = 0;
  const int first[] = {1};
  GDBByteChanIOLow(fp, 0, 1, 1, 1, 1, &b, 1, 1, 1, first);
  EXPECT_EQ(b, 0);

  layer->SetLocked(0);
  GDBSync(fp);
  EXPECT_EQ(LockByte(path, 1), " ");
  layer->Commit();
  GDBByteChanIOLow(fp, 0, 1, 1, 1, 1, &b, 1, 1, 1, first);
  EXPECT_EQ(b, 55);
  GDBClose(fp);

  // A header marked "W" locks the channel of a file opened for writing.
  FILE* w = IDBOpen(path.c_str(), "r+");
  ASSERT_NE(w, nullptr);
  {
    char header[IDB_HEADER_SIZE];
    IDBFileInfo* info = IDBGetInfo(w);
    idbReadImageHeader(info, 1, header);
    header[IDBI_LOCK] = 'W';
    idbWriteImageHeader(info, 1, header);
  }
  IDBClose(w);
  FILE* locked = GDBOpen(path.c_str(), "r+");
  ASSERT_NE(locked, nullptr);
  EXPECT_TRUE(Channel(locked, 1)->IsLocked());
  EXPECT_FALSE(Channel(locked, 2)->IsLocked());
  GDBClose(locked);
}

}  // namespace

}  // namespace endtoend_test
