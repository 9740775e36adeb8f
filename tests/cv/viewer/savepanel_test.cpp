// Save requests of the legacy image windows against real files: an image
// plane into a region of a native file and of an ENVI file (read back
// by GDAL), the refusals and their warnings, a new bitmap segment with its
// header and clear outside the region, vectors, and the two table saves.

#include "cv/viewer/savepanel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/raster/bitmapio.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdbfrmts/cml/cml.h"
#include "base/gdbfrmts/envi/envi.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/debug.h"
#include "base/low/fptable.h"
#include "base/low/vocabulary.h"
#include "cv/viewer/imagewindow.h"
#include "testsupport.h"

namespace savepanel_test {

namespace {

// The stand-in image-window machinery: the planes of each named window
// in memory, bitmap rows from packed bits, and what it was told.
struct StandIn {
  std::map<std::string, std::vector<std::vector<uint8_t>>> planes;  // by window name
  std::vector<std::vector<uint8_t>> bitmapRows;                     // of bitmap plane 1
  // Deferred appends each value it is given, so a test can check both the values and their order.
  std::vector<int> deferred;
  std::vector<double> counter;
  std::vector<std::string> events;
  // KeepTrace appends debug text here without separators, so a test that compares the whole string
  // clears it first.
  std::string trace;
};
// Most of the replacement functions get no pointer to the fixture, so they reach its records
// through this one. It is valid only between SetUp and TearDown.
StandIn* gStandIn = nullptr;

// Answers with an in-memory file over the planes kept under the window's name, or null when the
// name is unknown. The callbacks see the planes only in this way, so a test changes the picture by
// changing the map.
FILE* OpenContext(const char* name, const char*) {
  auto found = gStandIn->planes.find(name);
  if (found == gStandIn->planes.end()) return nullptr;
  const int count = static_cast<int>(found->second.size());
  // Every plane of the tests is 4 x 3 bytes.
  FILE* fp = CMLCreate(name, 4, 3, count, 1, nullptr);
  // Planes count from 0 and channels from 1, hence p + 1. The channel is given the address of the
  // plane's own bytes, so the vector must not be resized while the file is in use.
  for (int p = 0; p < count; ++p) CMLSetChanInfo(fp, p + 1, 1, found->second[p].data(), 1, 4, 0);
  return fp;
}
void BitmapRow(ImageWindow_t*, int, int row, int width, uint8_t* buffer) {
  // Rows hold eight pixels to a byte, rounded up: a width of 4 copies (4 + 7) / 8 = 1 byte. Each
  // row in bitmapRows must have at least that many.
  std::memcpy(buffer, gStandIn->bitmapRows[row].data(), static_cast<size_t>(width + 7) / 8);
}
void Deferred(int raised) { gStandIn->deferred.push_back(raised); }
void Counter(Counter_t*, double value) { gStandIn->counter.push_back(value); }
Counter_t* NewCounter(void*, const char* title) {
  gStandIn->events.push_back(std::string("counter ") + title);
  // Counter ignores its first argument, so any address that is not null serves as the handle.
  return reinterpret_cast<Counter_t*>(gStandIn);
}
// Drops vectors that have no vertices or no vertex array, in place and in order, moving all five
// parallel arrays together. The write index kept cannot pass the read index k, so no entry is
// overwritten before it is read. With counts {2, 0, 1} entry 0 stays, entry 1 is skipped, entry 2
// moves to slot 1, and the result is a count of 2 and a return of 1. Slots past the new count keep
// their old values.
int Compact(int* count, double** vertices, int* counts, int* types, int* groups, int* attributes) {
  int kept = 0;
  for (int k = 0; k < *count; ++k) {
    if (counts[k] <= 0 || !vertices[k]) continue;
    vertices[kept] = vertices[k];
    counts[kept] = counts[k];
    types[kept] = types[k];
    groups[kept] = groups[k];
    attributes[kept] = attributes[k];
    ++kept;
  }
  // The comparison has to come before the count is overwritten, or it would always find them
  // equal.
  const bool moved = kept != *count;
  *count = kept;
  return moved ? 1 : 0;
}
void FreeTree(void*) { gStandIn->events.push_back("free tree"); }
void RebuildTree(VectorData_t* set) {
  gStandIn->events.push_back("rebuild tree");
  // The set's own address marks the tree as present; nothing here looks inside it.
  set->tree = set;
}
void KeepTrace(const char* text) { gStandIn->trace += text; }

class SavePanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The formats are registered before anything else because MakeFile and OpenContext create
    // files through them.
    IDBRegister();
    NVIRegister();
    CMLRegister();
    gStandIn = &standIn_;
    // The initialisers are matched by position, so these functions must stay in the order of the
    // structure's members.
    const ImageWindowOps ops = {OpenContext, BitmapRow, Deferred, Counter, NewCounter, Compact, FreeTree, RebuildTree};
    // The table in force before is kept and put back by TearDown, so that later tests do not call
    // into a fixture that is gone.
    former_ = SetImageWindowOps(&ops);
    window_.name = "EditWindow";
    window_.width = 4;
    window_.height = 3;
    // With a single plane, item 1 is the only plane there is; the refusal cases use 0 and 2 as the
    // values on either side of it.
    window_.planes.resize(1);
    // Twelve values for 4 x 3 pixels, the size OpenContext assumes; pixel (x, y) holds y * 4 + x +
    // 1, which PlaneInRegion relies on.
    standIn_.planes["EditWindow"] = {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}};
    DebugON();
    formerTrace_ = InstallDebugHandler(KeepTrace);
  }
  void TearDown() override {
    // The trace handler and the window functions are taken out before gStandIn is cleared, since
    // both write through it.
    InstallDebugHandler(formerTrace_);
    DebugRESTORE();
    SetImageWindowOps(&former_);
    gStandIn = nullptr;
  }
  // A file of 8 x 6 bytes holding 200 everywhere, opened read-only: the
  // save must get write access of its own.
  FILE* MakeFile(int format, const std::string& path) {
    FILE* fp = GDBCreate(format, path.c_str(), 8, 6, 1, 1, "");
    EXPECT_NE(fp, nullptr);
    std::vector<uint8_t> fill(48, 200);
    const int channel = 1;
    GDBByteChanIO(fp, 1, 0, 0, 8, 6, fill.data(), 8, 6, 1, &channel);
    char text[] = "Original";
    GDBChanDescIO(fp, 1, 1, text);
    GDBClose(fp);
    fp = GDBOpen(path.c_str(), "r");
    EXPECT_NE(fp, nullptr);
    // The window only borrows the handle: the test that asked for the file closes it. A test that
    // opens the file again must set this field again, or the window keeps the closed handle.
    window_.file = fp;
    return fp;
  }
  static std::vector<uint8_t> Pixels(FILE* fp) {
    std::vector<uint8_t> out(48, 0);
    const int channel = 1;
    // The second argument chooses the direction: 0 reads here, while MakeFile passes 1 to write.
    GDBByteChanIO(fp, 0, 0, 0, 8, 6, out.data(), 8, 6, 1, &channel);
    return out;
  }
  // The 8 x 6 picture with the window's plane in the region (2, 1, 4, 3).
  static std::vector<uint8_t> PlaneInRegion() {
    // The region's offset is added to each window pixel: value 1 at (0, 0) lands at index 1 * 8 +
    // 2 = 10, and value 12 at (3, 2) lands at 3 * 8 + 5 = 29. The other 36 pixels keep 200.
    std::vector<uint8_t> want(48, 200);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 4; ++x) want[static_cast<size_t>((y + 1) * 8 + x + 2)] = static_cast<uint8_t>(y * 4 + x + 1);
    return want;
  }
  // Searches the first eight records for the text as a part of the line, so a date or padding
  // around it does not matter. A null record is passed over and does not end the search.
  static bool HistoryHolds(FILE* fp, int type, int number, const std::string& text) {
    for (int record = 1; record <= 8; ++record) {
      const char* line = GDBReadHistory(fp, type, number, record);
      if (line && std::string(line).find(text) != std::string::npos) return true;
    }
    return false;
  }
  static std::string Description(FILE* fp) {
    // One byte more than the longest description and zeroed, so the text is ended even when it
    // fills its field.
    char text[GDB_DESCRIPTION_SIZE + 1] = {};
    GDBChanDescIO(fp, 0, 1, text);
    return text;
  }

  StandIn standIn_;
  ImageWindowOps former_{};
  DebugHandler formerTrace_ = nullptr;
  ImageWindow_t window_;
  TempDir dir_;
};

}  // namespace

TEST_F(SavePanelTest, AnImagePlaneFillsItsRegionAndAnEmptyDescriptionOnlyRecordsHistory) {
  const std::string path = dir_.file("edit.zyq");
  FILE* fp = MakeFile(GDB_FORMAT_NATIVE, path);
  SavePanel_t r(SAVE_IMAGE_PLANE, &window_);
  EXPECT_STREQ(r.GetClassName(), "SavePanel_t");
  EXPECT_STREQ(r.name, "NONAME");
  r.hasRegion = true;
  const int region[4] = {2, 1, 4, 3};
  std::copy(region, region + 4, r.region);
  r.item = 1;
  r.target = 1;
  // Any address that is not null will do, as Counter does not look at it; having a monitor is what
  // makes the save report the progress checked below.
  r.monitor = reinterpret_cast<Counter_t*>(&r);
  r.Save();
  GDBClose(fp);

  // The file is closed and opened anew so that the checks read what was stored and not what a
  // handle still holds.
  fp = GDBOpen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr);
  EXPECT_EQ(Pixels(fp), PlaneInRegion());
  // With no description in the request the history gets a standard text, while the channel keeps
  // the description MakeFile gave it.
  EXPECT_TRUE(HistoryHolds(fp, GDB_LAYERTYPE_IMAGE, 1, "Saved image"));
  EXPECT_EQ(Description(fp), "Original");
  EXPECT_FALSE(standIn_.counter.empty());
  GDBClose(fp);

  // A description given is the history and the channel's description.
  fp = GDBOpen(path.c_str(), "r");
  // The first handle is closed by now, so the window has to be given the new one before the next
  // request uses it.
  window_.file = fp;
  SavePanel_t again(SAVE_IMAGE_PLANE, &window_);
  again.item = 1;
  again.target = 1;
  std::snprintf(again.description, sizeof(again.description), "Edited by hand");
  again.hasRegion = true;
  std::copy(region, region + 4, again.region);
  again.Save();
  GDBClose(fp);
  fp = GDBOpen(path.c_str(), "r");
  EXPECT_EQ(Description(fp), "Edited by hand");
  EXPECT_TRUE(HistoryHolds(fp, GDB_LAYERTYPE_IMAGE, 1, "Edited by hand"));
  GDBClose(fp);
}

TEST_F(SavePanelTest, AnImagePlaneSavedIntoAnEnviFileReadsBackThroughGdal) {
  // The header carries the .hdr name and the pixels lie in the file without an extension, which is
  // the one handed to GDAL below.
  const std::string path = dir_.file("edit.hdr");
  FILE* fp = MakeFile(NVI_FORMAT, path);
  SavePanel_t r(SAVE_IMAGE_PLANE, &window_);
  r.hasRegion = true;
  const int region[4] = {2, 1, 4, 3};
  std::copy(region, region + 4, r.region);
  r.item = 1;
  r.target = 1;
  r.Save();
  GDBClose(fp);
  // GDAL gives a file without georeferencing pixel-sized cells from the
  // origin: each line is a cell centre and its value.
  const std::string cells = CommandOutput("gdal_translate -q -of XYZ " + ShellWord(dir_.file("edit")) + " /vsistdout/");
  // No byte can be -1, so a cell that GDAL does not list shows up as a difference.
  std::vector<int> seen(48, -1);
  for (const std::string& line : TextLines(cells)) {
    double x = 0, y = 0;
    int value = 0;
    // Lines that do not hold three numbers are passed over; a cell lost in this way would still be
    // caught by its -1.
    if (std::sscanf(line.c_str(), "%lf %lf %d", &x, &y, &value) != 3) continue;
    // Dropping the fraction of a cell centre gives its index: (2.5, 1.5) becomes column 2, row 1,
    // which is element 10. The range is asserted before the index is used.
    const int column = static_cast<int>(x), row = static_cast<int>(y);
    ASSERT_TRUE(column >= 0 && column < 8 && row >= 0 && row < 6) << line;
    seen[static_cast<size_t>(row * 8 + column)] = value;
  }
  const std::vector<uint8_t> want = PlaneInRegion();
  EXPECT_EQ(seen, std::vector<int>(want.begin(), want.end())) << cells;
}

TEST_F(SavePanelTest, RefusedSavesLeaveTheFileAsItWas) {
  const std::string path = dir_.file("refuse.zyq");
  FILE* fp = MakeFile(GDB_FORMAT_NATIVE, path);
  const std::vector<uint8_t> before = Pixels(fp);
  struct Case {
    int item, target;
  } cases[] = {{0, 1}, {2, 1}, {1, 0}};
  for (const Case& c : cases) {
    // The label joins both numbers, giving 1, 21 and 10, so a failure tells which case it was.
    SCOPED_TRACE(c.item * 10 + c.target);
    standIn_.trace.clear();
    SavePanel_t r(SAVE_IMAGE_PLANE, &window_);
    r.item = c.item;
    r.target = c.target;
    r.Save();
    EXPECT_EQ(standIn_.trace, " NothingToSave ");
  }
  GDBClose(fp);

  // A write-locked channel: the warning, and nothing written.
  fp = GDBOpen(path.c_str(), "r+");
  // The lock is set through an update handle and the file is then opened read-only, so the save
  // meets a lock that is stored in the file.
  IDBSetChanLockByte(fp, 1, 'W');
  GDBClose(fp);
  fp = GDBOpen(path.c_str(), "r");
  window_.file = fp;
  SavePanel_t locked(SAVE_IMAGE_PLANE, &window_);
  locked.item = 1;
  locked.target = 1;
  // This refusal is a warning on the error stream, unlike the cases above, which only leave a
  // debug trace.
  testing::internal::CaptureStderr();
  locked.Save();
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Channel 1 of file " + std::string(fp2name(fp)) + "\nis write locked.  Save aborted.\n");
  EXPECT_EQ(Pixels(fp), before);
  GDBClose(fp);

  // No write access: the header went away under the open handle, so the
  // file cannot be opened again for update.
  const std::string header = dir_.file("lost.hdr");
  fp = MakeFile(NVI_FORMAT, header);
  ASSERT_EQ(std::rename(header.c_str(), dir_.file("moved.hdr").c_str()), 0);
  SavePanel_t lost(SAVE_IMAGE_PLANE, &window_);
  lost.item = 1;
  lost.target = 1;
  testing::internal::CaptureStderr();
  lost.Save();
  const std::string warning = testing::internal::GetCapturedStderr();
  // Only a part of the output is looked for, so other messages from the failed opening do no harm.
  EXPECT_NE(warning.find("Unable to obtain write access to:" + std::string(fp2name(fp))), std::string::npos) << warning;
  GDBClose(fp);
  // With its header renamed the file cannot be opened as an image, so the raw bytes are read: all
  // 48 pixels must still be 200.
  EXPECT_EQ(ReadFile(dir_.file("lost")).substr(0, 48), std::string(48, static_cast<char>(200)));
}

TEST_F(SavePanelTest, ANewBitmapSegmentHasItsHeaderAndIsClearOutsideTheRegion) {
  const std::string path = dir_.file("mask.zyq");
  FILE* fp = MakeFile(GDB_FORMAT_NATIVE, path);
  // A window of 4 x 3 pixels, every pixel set, saved into a region only
  // two rows high: two window rows fall on one file row.
  window_.bitmapPlanes = 1;
  // The leftmost pixel is the highest bit, so 0xF0 sets all four pixels of a row and leaves the
  // four unused bits clear.
  standIn_.bitmapRows = {{0xF0}, {0xF0}, {0xF0}};
  SavePanel_t r(SAVE_BITMAP_PLANE, &window_);
  r.item = 1;
  r.hasRegion = true;
  const int region[4] = {3, 2, 4, 2};
  std::copy(region, region + 4, r.region);
  std::snprintf(r.name, sizeof(r.name), "MASK");
  r.monitor = reinterpret_cast<Counter_t*>(&r);
  r.Save();
  // Deferred must be called exactly twice, with 1 first and 0 at the end; a missing second call
  // would leave the state raised.
  EXPECT_EQ(standIn_.deferred, (std::vector<int>{1, 0}));
  ASSERT_FALSE(standIn_.counter.empty());
  EXPECT_EQ(standIn_.counter.front(), 0.0);
  EXPECT_EQ(standIn_.counter.back(), 100.1);
  GDBClose(fp);

  fp = GDBOpen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr);
  const int segment = IDBSegNext(fp, GDB_SEG_BITMAP, 0);
  ASSERT_GT(segment, 0);
  // Zeroed and one longer than eight characters, so the name is ended. Only four characters are
  // compared, which leaves room for padding.
  char name[9] = {};
  IDBSegInfoIO(fp, segment, 0, nullptr, nullptr, name, nullptr, nullptr);
  EXPECT_EQ(std::string(name).substr(0, 4), "MASK");
  char header[224];
  IDBSegDep(fp, segment, header, 0);
  // The numbers stand in the header as text, right-aligned in fields of 16 characters: the width 8
  // at byte 32 and the height 6 at byte 48. The spaces are part of what is checked.
  EXPECT_EQ(std::string(header + 32, 16), "               8");
  EXPECT_EQ(std::string(header + 48, 16), "               6");
  EXPECT_EQ(std::string(header + 64, 16), "              -1");
  EXPECT_EQ(header[80], '\0');
  EXPECT_EQ(std::string(header, 32), std::string(32, ' '));

  // A row of 8 pixels is exactly one byte, so each element is one row. In 0x1E, which is 00011110,
  // the highest bit is pixel 0, so pixels 3 to 6 are set.
  std::vector<uint8_t> bits(6, 0);  // 8 x 6 pixels
  GDBBitmapIO(fp, 0, segment, 0, 0, 8, 6, bits.data(), 8, 6);
  // Rows 2 and 3, pixels 3 to 6 set; everything else clear.
  EXPECT_EQ(bits, (std::vector<uint8_t>{0x00, 0x00, 0x1E, 0x1E, 0x00, 0x00}));
  GDBClose(fp);
}

TEST_F(SavePanelTest, TablesGoIntoNewSegmentsOnlyOnANativeFile) {
  const std::string path = dir_.file("tables.zyq");
  FILE* fp = MakeFile(GDB_FORMAT_NATIVE, path);
  // A falling table cannot be mistaken for one that maps each value to itself.
  for (int k = 0; k < 256; ++k) window_.planes[0].lut[k] = static_cast<uint8_t>(255 - k);
  // 251 does not divide 256, so the three runs of 256 bytes differ: they start with 0, 5 and 10.
  // Runs stored in the wrong order would not compare equal.
  for (int k = 0; k < 768; ++k) window_.pct[k] = static_cast<uint8_t>(k % 251);
  SavePanel_t lut(SAVE_LUT, &window_);
  // A lookup table belongs to a plane, so the request names one; the pseudocolour table belongs to
  // the window and its request leaves item alone.
  lut.item = 1;
  lut.Save();
  // An empty description is stored as one blank, in the request too.
  EXPECT_STREQ(lut.description, " ");
  SavePanel_t pct(SAVE_PCT, &window_);
  std::snprintf(pct.description, sizeof(pct.description), "Classes");
  pct.Save();
  GDBClose(fp);

  fp = GDBOpen(path.c_str(), "r");
  const int lutSegment = IDBSegNext(fp, GDB_SEG_LUT, 0);
  const int pctSegment = IDBSegNext(fp, GDB_SEG_PCT, 0);
  ASSERT_GT(lutSegment, 0);
  ASSERT_GT(pctSegment, 0);
  uint8_t table[768] = {};
  GDBLutIO(fp, 0, lutSegment, table);
  EXPECT_EQ(0, std::memcmp(table, window_.planes[0].lut, 256));
  GDBPctIO(fp, 0, pctSegment, table);
  EXPECT_EQ(0, std::memcmp(table, window_.pct, 768));
  char text[GDB_DESCRIPTION_SIZE + 1] = {};
  GDBSegDescIO(fp, 0, GDB_SEG_PCT, pctSegment, text);
  EXPECT_EQ(std::string(text).substr(0, 7), "Classes");
  EXPECT_EQ(DriverCanCreateLayers(fp), 1);
  GDBClose(fp);

  // An ENVI file gets no new segment: nothing is saved.
  fp = MakeFile(NVI_FORMAT, dir_.file("tables.hdr"));
  standIn_.trace.clear();
  SavePanel_t other(SAVE_PCT, &window_);
  other.Save();
  EXPECT_EQ(standIn_.trace, " <No PCT to Save> ");
  standIn_.trace.clear();
  SavePanel_t noPlane(SAVE_LUT, &window_);
  // The window has one plane, so this request is refused for its item, with a different trace from
  // the one above.
  noPlane.item = 2;
  noPlane.Save();
  EXPECT_EQ(standIn_.trace, " NothingToSave ");
  EXPECT_EQ(DriverCanCreateLayers(fp), 0);
  EXPECT_EQ(DriverCanCreateLayers(nullptr), 0);
  GDBClose(fp);
}

TEST(ScriptErrors, AParseErrorIsShownOnALineOfItsOwn) {
  // This needs no window or file, hence no fixture. The message is expected with two line feeds,
  // one to end it and one for an empty line.
  testing::internal::CaptureStderr();
  ShowScriptErrorMessage("Line 3: unexpected ')'");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Line 3: unexpected ')'\n\n");
}

namespace {

// Three vectors in window pixels, the middle one empty; one pixel is two
// metres, from (100, 500) down to the south.
struct VectorSet {
  // The set points into this object's own arrays, so the object must stay where it was built; a
  // copy would still point at the first one. The body runs after all member initialisers, so the
  // arrays are filled by then.
  VectorSet() {
    // Map x is 100 + 2 * pixel x and map y is 500 - 2 * pixel y: the vertex (1, 1) becomes (102,
    // 498) and (4, 5) becomes (108, 490).
    GeorefSetTransform(&set.georef, 100, 2, 500, -2, 0, 0, 0);
    std::strcpy(set.georef.units, "METRE");
    set.count = 3;
    set.vertexCounts = counts;
    set.types = types;
    set.groups = groups;
    set.attributes = attributes;
    set.vertices = vertices;
    // The tree only has to be present for the save to free and rebuild it; neither FreeTree nor
    // RebuildTree looks into it.
    set.tree = this;
  }
  double first[4] = {1, 1, 3, 2}, third[2] = {4, 5};
  double* vertices[3] = {first, nullptr, third};
  int counts[3] = {2, 0, 1}, types[3] = {5, 6, 7}, groups[3] = {1, 2, 3}, attributes[3] = {10, 20, 30};
  VectorData_t set;
};

// The records of a vector segment read back through the data access
// layer: their vertex counts and coordinates.
void ReadVectors(FILE* fp, int segment, std::vector<int>* counts, std::vector<double>* xy) {
  GDBVecInfo info{};
  // On failure the assertion leaves only this helper; the caller goes on with whatever its vectors
  // held before.
  ASSERT_EQ(GDBVectorInfo(fp, 0, segment, &info), 1);
  counts->assign(static_cast<size_t>(info.structureCount), 0);
  // Two numbers per vertex, x then y, in one run through all the vectors; the counts tell where
  // each one ends.
  xy->assign(static_cast<size_t>(2 * info.vertexCount), 0);
  std::vector<int> ids(counts->size());
  EXPECT_EQ(GDBVectorIO(&info, 0, 0, info.structureCount, counts->data(), ids.data(), nullptr, nullptr, nullptr,
                        xy->data(), static_cast<int>(xy->size())),
            info.structureCount);
}

}  // namespace

TEST_F(SavePanelTest, AVectorSetLosesItsEmptyVectorsAndItsFileGetsMapCoordinates) {
  const std::string path = dir_.file("vectors.zyq");
  FILE* fp = MakeFile(GDB_FORMAT_NATIVE, path);
  VectorSet v;
  window_.vectorSets = {&v.set};
  SavePanel_t r(SAVE_VECTORS, &window_);
  // The flag makes the save take the window's set in memory; without it, as further down, it
  // copies a layer listed in vectorRefs.
  r.flags = SAVE_FLAG_VECTOR_SET;
  r.Save();
  // The save compacts the window's own set and not a copy: vectors 0 and 2 remain, and slot 1 now
  // points at the third one's vertices.
  EXPECT_EQ(v.set.count, 2);
  EXPECT_EQ(std::vector<int>(v.counts, v.counts + 2), (std::vector<int>{2, 1}));
  EXPECT_EQ(std::vector<int>(v.types, v.types + 2), (std::vector<int>{5, 7}));
  EXPECT_EQ(v.vertices[1], v.third);
  // The set itself stays in window pixels; only the file gets map coordinates.
  EXPECT_EQ(std::vector<double>(v.first, v.first + 4), (std::vector<double>{1, 1, 3, 2}));
  // The arrays have been rearranged, so the old tree is freed and a new one built, in that order.
  EXPECT_EQ(standIn_.events, (std::vector<std::string>{"free tree", "rebuild tree"}));
  GDBClose(fp);

  fp = GDBOpen(path.c_str(), "r");
  const int segment = IDBSegNext(fp, GDB_SEG_VECTOR, 0);
  ASSERT_GT(segment, 0);
  std::vector<int> counts;
  std::vector<double> xy;
  ReadVectors(fp, segment, &counts, &xy);
  EXPECT_EQ(counts, (std::vector<int>{2, 1}));
  EXPECT_EQ(xy, (std::vector<double>{102, 498, 106, 496, 108, 490}));

  // The layer the window shows, item 0 taking the first, copied into a
  // new layer of another file.
  const std::string copyPath = dir_.file("copy.zyq");
  FILE* target = MakeFile(GDB_FORMAT_NATIVE, copyPath);
  // The source is named by handle and segment, so its file has to stay open until the copy is
  // done.
  window_.vectorRefs = {{fp, segment}};
  standIn_.events.clear();
  SavePanel_t copy(SAVE_VECTORS, &window_);
  copy.file = target;
  copy.Save();
  // The request has no monitor, so the save asks for a counter of its own. There are no tree
  // events, as no set in memory is touched.
  EXPECT_EQ(standIn_.events, (std::vector<std::string>{"counter Saving Vectors ..."}));
  ASSERT_FALSE(standIn_.counter.empty());
  EXPECT_EQ(standIn_.counter.back(), 1.01);
  GDBClose(target);
  GDBClose(fp);
  target = GDBOpen(copyPath.c_str(), "r");
  const int copied = IDBSegNext(target, GDB_SEG_VECTOR, 0);
  ASSERT_GT(copied, 0);
  ReadVectors(target, copied, &counts, &xy);
  EXPECT_EQ(counts, (std::vector<int>{2, 1}));
  EXPECT_EQ(xy, (std::vector<double>{102, 498, 106, 496, 108, 490}));

  // No layer to copy: nothing is made.
  standIn_.trace.clear();
  SavePanel_t none(SAVE_VECTORS, &window_);
  none.file = target;
  // The window lists a single layer, so item 2 finds none.
  none.item = 2;
  none.Save();
  EXPECT_EQ(standIn_.trace, "Zero vectors written, Nothing to save.\n");
  // The search starts after the copied layer; -1 means that no further vector segment was added.
  EXPECT_EQ(IDBSegNext(target, GDB_SEG_VECTOR, copied), -1);
  GDBClose(target);
}

TEST_F(SavePanelTest, AVectorSetTooBigForAHemmedInSegmentIsRefused) {
  const std::string path = dir_.file("small.zyq");
  FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), 8, 6, 1, 1, "");
  ASSERT_NE(fp, nullptr);
  window_.file = fp;
  const int small = IDBSegCreate(fp, "SMALL", "", GDB_SEG_VECTOR, 3);
  // A segment made directly behind the small one keeps it from growing in place; the assertion
  // checks that the two are neighbours.
  ASSERT_EQ(IDBSegCreate(fp, "AFTER", "", GDB_SEG_LUT, 4), small + 1);
  // 70 vertices take 584 bytes; the segment holds 512.
  std::vector<double> line(140, 1.0);
  double* vertices[1] = {line.data()};
  int counts[1] = {70}, types[1] = {1}, groups[1] = {0}, attributes[1] = {0};
  VectorData_t set;
  set.count = 1;
  set.vertexCounts = counts;
  set.types = types;
  set.groups = groups;
  set.attributes = attributes;
  set.vertices = vertices;
  window_.vectorSets = {&set};
  SavePanel_t r(SAVE_VECTORS, &window_);
  r.flags = SAVE_FLAG_VECTOR_SET;
  // Naming a target asks for that existing segment, so the save cannot turn to a new one of the
  // right size.
  r.target = small;
  testing::internal::CaptureStderr();
  r.Save();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "The vector layer is to big to fit in the selected segment\n");
  GDBVecInfo info{};
  // The segment can still be read and holds no vectors, so the refusal came before anything was
  // written.
  EXPECT_EQ(GDBVectorInfo(fp, 0, small, &info), 1);
  EXPECT_EQ(info.structureCount, 0);
  GDBClose(fp);
}

}  // namespace savepanel_test
