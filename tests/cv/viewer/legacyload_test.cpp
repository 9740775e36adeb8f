// Load requests into a context's planes: the read mode each plane and
// channel type ask for, the sampled scaling range, vertical resampling, the
// no-data value, the 16-bit clamp, georeferencing of the planes and vector
// segments loaded as memory vector data or as vector objects.

#include "cv/viewer/legacyload.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/raster/bitmapio.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/debug.h"
#include "base/low/fptable.h"
#include "base/low/vocabulary.h"
#include "base/xom/dispatcher.h"
#include "cv/viewer/imagewindow.h"
#include "cv/viewer/legacycontext.h"
#include "cv/viewer/legacyvecdata.h"
#include "gearkit/legacygeoref.h"
#include "gearkit/wuutil.h"
#include "testsupport.h"

namespace legacyload_test {

namespace {

void Pump() {
  while (XOMGetDispatcher()->Dispatch(EvAllButLowest)) {
  }
}

class LoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WUEnsureDispatcher();
    IDBRegister();
  }
  void TearDown() override { Pump(); }
  // A native file of one channel of the type holding the values, row by
  // row; reopened for reading.
  FILE* File(int type, int width, int height, const std::vector<float>& values, const char* layout = "BAND") {
    const std::string path = dir_.file("f" + std::to_string(files_++) + ".zyq");
    FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), width, height, 1, type, layout);
    EXPECT_NE(fp, nullptr);
    std::vector<float> copy = values;
    int channel = 1;
    GDBRealChanIOLow(fp, 1, 0, 0, width, height, copy.data(), width, height, 1, &channel);
    GDBClose(fp);
    return GDBOpen(path.c_str(), "r");
  }
  // Loads channel 1 into plane 1 of a new context whose plane has the type;
  // the plane starts filled with 99.
  Context_t* Load(FILE* fp, int planeType, int width, int height, double noData = 1e50, int averaged = 0,
                  XOMRect* source = nullptr) {
    Context_t* context = CreateNamedContext("Load", width, height, 0);
    context->planes.push_back(CreateImageData(width, height, planeType, 1));
    context->planeCount = 1;
    ImageData_t* plane = context->planes[0];
    const int64_t count = int64_t{width} * height;
    for (int64_t k = 0; k < count; k++) Set(plane, k, 99);
    LoadPanel_t* request = CreateLoadPanel(context, LOAD_IMAGE_CHANNELS, 0);
    request->file = fp;
    request->entries[0] = 1;
    request->noData = noData;
    request->averaged = averaged;
    request->sourceWindow = source;
    request->load(request);
    return context;
  }
  static void Set(ImageData_t* plane, int64_t k, double v) {
    if (plane->dataType == 1)
      plane->pixels[k] = static_cast<uint8_t>(v);
    else if (plane->dataType == 4)
      reinterpret_cast<float*>(plane->pixels)[k] = static_cast<float>(v);
    else
      reinterpret_cast<uint16_t*>(plane->pixels)[k] = static_cast<uint16_t>(v);
  }
  static double Get(const ImageData_t* plane, int64_t k) {
    if (plane->dataType == 1) return plane->pixels[k];
    if (plane->dataType == 4) return reinterpret_cast<const float*>(plane->pixels)[k];
    if (plane->dataType == 2) return reinterpret_cast<const int16_t*>(plane->pixels)[k];
    return reinterpret_cast<const uint16_t*>(plane->pixels)[k];
  }
  TempDir dir_;
  int files_ = 0;
};

TEST_F(LoadTest, ChannelsReachPlanesThroughEachReadMode) {
  std::string trace;
  struct Case {
    const char* name;
    int channelType, planeType;
    std::vector<float> values;
    double noData;
    int averaged;
    const char* layout;
    const char* mode;
    std::vector<double> expected;
  } cases[] = {
      // A constant 16-bit channel: its range becomes c - 1 .. c + 1.
      {"constant", 3, 1, {500, 500, 500, 500}, 1e50, 0, "BAND", " <Scaled Read> ", {128, 128, 128, 128}},
      // Sampled range 10 .. 20: 20 is 255 and 15 is 128, averaged too.
      {"scaled", 3, 1, {10, 20, 15, 12}, 1e50, 0, "BAND", " <Scaled Read> ", {0, 255, 128, 51}},
      {"averaged", 3, 1, {10, 20, 15, 12}, 1e50, 1, "BAND", " <Averaged Real Read> ", {0, 255, 128, 51}},
      // No-data 0 leaves the plane's zeros alone where it is honoured ...
      {"byte", 1, 1, {0, 7, 0, 9}, 0, 0, "BAND", " <Bandwise Byte Read> ", {99, 7, 99, 9}},
      {"interleaved", 1, 1, {0, 7, 0, 9}, 0, 0, "PIXEL", " <Interleaved Read> ", {99, 7, 99, 9}},
      {"integer", 3, 3, {0, 7, 0, 40000}, 0, 0, "BAND", " <Direct Integer Read> ", {99, 7, 99, 32767}},
      {"real", 4, 4, {0, 7.5f, 0, 9}, 0, 0, "BAND", " <Direct Real Read> ", {99, 7.5, 99, 9}},
      // ... and not in the scaled read.
      {"scaled zero", 3, 1, {0, 10, 5, 0}, 0, 0, "BAND", " <Scaled Read> ", {0, 255, 128, 0}},
      // The default no-data value matches nothing.
      {"default", 1, 1, {0, 7, 0, 9}, 1e50, 0, "BAND", " <Bandwise Byte Read> ", {0, 7, 0, 9}},
  };
  for (const Case& c : cases) {
    FILE* fp = File(c.channelType, 2, 2, c.values, c.layout);
    ASSERT_NE(fp, nullptr) << c.name;
    if (std::strcmp(c.layout, "PIXEL") == 0) EXPECT_EQ(GDBHint(fp), 0);
    static std::string* sink;
    sink = &trace;
    trace.clear();
    DebugON();
    InstallDebugHandler([](const char* text) { *sink += text; });
    Context_t* context = Load(fp, c.planeType, 2, 2, c.noData, c.averaged);
    InstallDebugHandler(nullptr);
    DebugRESTORE();
    EXPECT_NE(trace.find(c.mode), std::string::npos) << c.name << ": " << trace;
    for (int k = 0; k < 4; k++)
      EXPECT_EQ(Get(context->planes[0], k), c.expected[static_cast<size_t>(k)]) << c.name << " " << k;
    EXPECT_EQ(context->planes[0]->source.kind, 2) << c.name;
    SendDestroy(context);
    Pump();
    GDBClose(fp);
  }
}

TEST_F(LoadTest, ATwiceAsHighSourceWindowReadsEveryOtherLineFromTheSecond) {
  std::vector<float> lines;
  for (int y = 0; y < 8; y++) lines.insert(lines.end(), {float(y), float(y)});
  FILE* fp = File(1, 2, 8, lines);
  XOMRect source(0, 0, 2, 8);
  Context_t* context = Load(fp, 1, 2, 4, 1e50, 0, &source);
  for (int k = 0; k < 4; k++) EXPECT_EQ(Get(context->planes[0], 2 * k), 1 + 2 * k) << k;
  // The plane's georeferencing takes two file lines per plane line.
  EXPECT_DOUBLE_EQ(
      context->planes[0]->georef->transform[Georef_t::E] / context->planes[0]->georef->transform[Georef_t::A], 2.0);
  EXPECT_EQ(context->planes[0]->source.source.height, 8);
  EXPECT_EQ(context->planes[0]->source.destination.height, 4);
  SendDestroy(context);
  Pump();
  GDBClose(fp);
}

TEST_F(LoadTest, AnEmptyWindowLoadsNothing) {
  FILE* fp = File(1, 2, 2, {1, 2, 3, 4});
  XOMRect empty(0, 0, 0, 2);
  Context_t* context = Load(fp, 1, 2, 2, 1e50, 0, &empty);
  EXPECT_EQ(Get(context->planes[0], 0), 99);
  EXPECT_EQ(context->planes[0]->source.kind, 0);
  SendDestroy(context);
  Pump();
  GDBClose(fp);
}

TEST_F(LoadTest, AVectorSegmentBecomesMemoryVectorDataOrAVectorObject) {
  const std::string path = dir_.file("v.zyq");
  FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), 8, 8, 1, 1, "BAND");
  GDBLayer_t* layer = GDBCreateLayer(fp, "Lines", "Lines", "");
  const GDBVertex line[2] = {{1, 1, 0}, {5, 6, 0}};
  GDBSetVertices(layer, GDBCreateShape(layer, -1), 2, line);
  const int segment = layer->nSegment;
  GDBClose(fp);
  fp = GDBOpen(path.c_str(), "r");
  Context_t* context = CreateNamedContext("Vectors", 8, 8, 1);
  LoadPanel_t* request = CreateLoadPanel(context, LOAD_VECTOR_SEGMENT, 0);
  EXPECT_EQ(context->loadPanels[LOAD_VECTOR_SEGMENT - LOAD_IMAGE_CHANNELS], request);
  request->file = fp;
  request->entries[0] = segment;
  request->load(request);
  ASSERT_EQ(context->vecData.size(), 1u);
  GDBVecData* data = context->vecData[0];
  EXPECT_EQ(data->GetNumShapes(), 1);
  EXPECT_EQ(fp2type(data->layer->fp), GDB_FORMAT_MEMORY);
  // "CompactVectors" from the environment: "on" in any case picks the
  // compressed memory format, "OFF" the plain one.
  struct Case {
    const char* value;
    int format;
  } cases[] = {{"on", GDB_FORMAT_COMPRESSED_MEMORY}, {"OfF", GDB_FORMAT_MEMORY}};
  for (const Case& c : cases) {
    setenv("CompactVectors", c.value, 1);
    request->load(request);
    unsetenv("CompactVectors");
    ASSERT_EQ(context->vecData.size(), 2u) << c.value;
    GDBVecData* more = context->vecData[1];
    EXPECT_EQ(fp2type(more->layer->fp), c.format) << c.value;
    EXPECT_EQ(more->GetNumShapes(), 1) << c.value;
    SendDestroy(more);
    Pump();
  }
  request->flags = LOAD_FLAG_DIRECT_VECTORS;
  request->load(request);
  ASSERT_EQ(context->vectorSegments.size(), 1u);
  EXPECT_EQ(context->vectorSegments[0]->count, 1);
  SendDestroy(request);
  Pump();
  EXPECT_EQ(context->loadPanels[LOAD_VECTOR_SEGMENT - LOAD_IMAGE_CHANNELS], nullptr);
  SendDestroy(data);
  SendDestroy(context);
  Pump();
  GDBClose(fp);
}

TEST_F(LoadTest, BitmapSegmentsSetAndClearTheirBitPlaneAndColourTablesReachTheWindow) {
  const std::string path = dir_.file("bits.zyq");
  FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), 4, 4, 1, 1, "BAND");
  ASSERT_NE(fp, nullptr);
  const int bitmap = GDBSegCreate(fp, "Bitmap", "", GDB_SEG_BITMAP);
  uint8_t packed[2] = {0xCC, 0x00};  // rows 1100, 1100, 0000, 0000
  GDBBitmapIO(fp, 1, bitmap, 0, 0, 4, 4, packed, 4, 4);
  const int pctSegment = GDBSegCreate(fp, "Colours", "", GDB_SEG_PCT);
  uint8_t table[768];
  for (int i = 0; i < 768; i++) table[i] = static_cast<uint8_t>(i * 7);
  GDBPctIO(fp, 1, pctSegment, table);
  GDBClose(fp);
  fp = GDBOpen(path.c_str(), "r");
  Context_t* context = CreateNamedContext("Bits", 4, 4, 1);
  context->graphicData = CreateGraphicData(2, 4, 4);
  // Bit 2 set everywhere beforehand, bit 1 as a neighbour left alone.
  for (int k = 0; k < 16; k++) context->graphicData->mask8[k] = 0x3;
  LoadPanel_t* request = CreateLoadPanel(context, LOAD_BITMAP_SEGMENTS, 0);
  EXPECT_EQ(request->entryCount, 2);
  request->file = fp;
  request->entries[1] = bitmap;
  request->load(request);
  const uint8_t expected[16] = {3, 3, 1, 1, 3, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  for (int k = 0; k < 16; k++) EXPECT_EQ(context->graphicData->mask8[k], expected[k]) << k;
  EXPECT_EQ(context->graphicData->sources[1].channel, bitmap);
  EXPECT_EQ(context->graphicData->sources[1].kind, 2);
  // A colour table needs the context's window.
  LoadPanel_t* colours = CreateLoadPanel(context, LOAD_PCT_SEGMENT, 0);
  colours->file = fp;
  colours->entries[0] = pctSegment;
  colours->load(colours);
  ImageWindow_t window;
  ImageWindowInit(&window, "Colours", 4, 4);
  context->imageWindow = &window;
  colours->load(colours);
  EXPECT_EQ(std::memcmp(window.pct, table, 768), 0);
  context->imageWindow = nullptr;
  SendDestroy(context);
  Pump();
  GDBClose(fp);
}

}  // namespace

}  // namespace legacyload_test
