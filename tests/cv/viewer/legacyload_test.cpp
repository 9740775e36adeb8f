// Load requests into a context's planes: the read mode each plane and
// channel type ask for, the sampled scaling range, vertical resampling, the
// no-data value, the 16-bit clamp, georeferencing of the planes and vector
// segments loaded as memory vector data or as vector objects; the planes of
// an HDF container from its children, against GDAL's reading of them.

#include "cv/viewer/legacyload.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/raster/bitmapio.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/hdf/hdf4.h"
#include "base/gdbfrmts/hdf/hdfbind.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/debug.h"
#include "base/low/fptable.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/stringlist.h"
#include "base/low/vocabulary.h"
#include "base/xom/dispatcher.h"
#include "browserprogram.h"
#include "cv/viewer/fileselect.h"
#include "cv/viewer/imagewindow.h"
#include "cv/viewer/legacycontext.h"
#include "cv/viewer/legacyvecdata.h"
#include "gearkit/legacygeoref.h"
#include "gearkit/wuutil.h"
#include "testsupport.h"
#include "wux/fileselector.h"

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

// Two unsigned 16-bit data sets of 100 x 100, "Band0" holding k * 3 + 7
// and "Band1" 30000 - k * 3, written by GDAL's HDF4 writer; empty when
// GDAL cannot write HDF4. (Without an 8-bit image the raster image
// driver leaves the file to the data set driver.)
constexpr int kSide = 100;

std::string TwoChildHdf(const TempDir& dir, const std::string& name) {
  const std::string raw = dir.file(name + ".raw");
  std::string bytes;
  auto put = [&](int v) {
    bytes += static_cast<char>(v & 0xFF);
    bytes += static_cast<char>(v >> 8);
  };
  for (int k = 0; k < kSide * kSide; k++) put(k * 3 + 7);
  for (int k = 0; k < kSide * kSide; k++) put(30000 - k * 3);
  WriteFile(raw, bytes);
  WriteFile(dir.file(name + ".hdr"),
            "ENVI\nsamples = 100\nlines = 100\nbands = 2\nheader offset = 0\ndata type = 12\ninterleave = bsq\n"
            "byte order = 0\n");
  const std::string path = dir.file(name);
  int status = 0;
  CommandOutput("gdal_translate -q -of HDF4Image -co RANK=2 " + ShellWord(raw) + " " + ShellWord(path) + " 2>&1",
                &status);
  return status == 0 ? path : "";
}

// Entry `name` of the HDF4 multifile library, which the driver binds too.
template <class F>
F SDEntry(const char* name) {
  static void* base = dlopen("/usr/lib/libdfalt.so.0", RTLD_NOW | RTLD_GLOBAL);
  static void* sd = base ? dlopen("/usr/lib/libmfhdfalt.so.0", RTLD_NOW | RTLD_GLOBAL) : nullptr;
  return reinterpret_cast<F>(sd ? dlsym(sd, name) : nullptr);
}

// Three data sets of 100 x 100 written through the library: "first" and
// "last" of unsigned 16-bit values (k * 3 + 1 and 20000 - k), "wide" of
// 64-bit reals, which no channel holds; empty when the library is not
// there.
std::string ThreeChildHdf(const TempDir& dir) {
  typedef int32_t (*Start)(const char*, int32_t);
  typedef int32_t (*Create)(int32_t, const char*, int32_t, int32_t, int32_t*);
  typedef int (*Write)(int32_t, int32_t*, int32_t*, int32_t*, void*);
  typedef int (*End)(int32_t);
  const auto start = SDEntry<Start>("SDstart");
  const auto create = SDEntry<Create>("SDcreate");
  const auto write = SDEntry<Write>("SDwritedata");
  const auto endAccess = SDEntry<End>("SDendaccess"), end = SDEntry<End>("SDend");
  if (!start || !create || !write || !endAccess || !end) return "";
  const std::string path = dir.file("three.hdf");
  const int32_t file = start(path.c_str(), 4);  // create
  if (file == -1) return "";
  std::vector<uint16_t> first(kSide * kSide), last(kSide * kSide);
  std::vector<double> wide(kSide * kSide, 0.5);
  for (int k = 0; k < kSide * kSide; k++) {
    first[static_cast<size_t>(k)] = static_cast<uint16_t>(k * 3 + 1);
    last[static_cast<size_t>(k)] = static_cast<uint16_t>(20000 - k);
  }
  struct Set {
    const char* name;
    int32_t type;
    void* data;
  } sets[] = {{"first", 23, first.data()}, {"wide", 6, wide.data()}, {"last", 23, last.data()}};
  for (const Set& set : sets) {
    int32_t sizes[2] = {kSide, kSide}, origin[2] = {0, 0};
    const int32_t id = create(file, set.name, set.type, 2, sizes);
    if (id != -1) write(id, origin, nullptr, sizes, set.data);
    endAccess(id);
  }
  end(file);
  return path;
}

// Two 100 x 100 unsigned 16-bit data sets written through the library,
// "plain" (k * 3 + 1) and "packed" (20000 - k, deflated), then the packed
// one's stream damaged on disk; empty when the library is not there or
// the stream was not found.
std::string DamagedChildHdf(const TempDir& dir) {
  typedef int32_t (*Start)(const char*, int32_t);
  typedef int32_t (*Create)(int32_t, const char*, int32_t, int32_t, int32_t*);
  typedef int (*Write)(int32_t, int32_t*, int32_t*, int32_t*, void*);
  typedef int (*Compress)(int32_t, int32_t, void*);
  typedef int (*End)(int32_t);
  const auto start = SDEntry<Start>("SDstart");
  const auto create = SDEntry<Create>("SDcreate");
  const auto write = SDEntry<Write>("SDwritedata");
  const auto compress = SDEntry<Compress>("SDsetcompress");
  const auto endAccess = SDEntry<End>("SDendaccess"), end = SDEntry<End>("SDend");
  if (!start || !create || !write || !compress || !endAccess || !end) return "";
  const std::string path = dir.file("damaged.hdf");
  const int32_t file = start(path.c_str(), 4);
  if (file == -1) return "";
  std::vector<uint16_t> plain(kSide * kSide), packed(kSide * kSide);
  for (int k = 0; k < kSide * kSide; k++) {
    plain[static_cast<size_t>(k)] = static_cast<uint16_t>(k * 3 + 1);
    packed[static_cast<size_t>(k)] = static_cast<uint16_t>(20000 - k);
  }
  int32_t sizes[2] = {kSide, kSide}, origin[2] = {0, 0};
  int32_t id = create(file, "plain", 23, 2, sizes);
  write(id, origin, nullptr, sizes, plain.data());
  endAccess(id);
  id = create(file, "packed", 23, 2, sizes);
  int32_t level[8] = {6};
  compress(id, 4, level);  // deflate
  write(id, origin, nullptr, sizes, packed.data());
  endAccess(id);
  end(file);
  // The deflated stream starts with the zlib header of level 6; bytes
  // inside it are overwritten, so that inflating fails.
  std::string bytes = ReadFile(path);
  const size_t at = bytes.find("\x78\x9c");
  if (at == std::string::npos || at + 40 > bytes.size()) return "";
  for (size_t k = at + 2; k < at + 40; k++) bytes[k] = '\xff';
  WriteFile(path, bytes);
  return path;
}

// Data set `index` of the file as GDAL reads it.
std::string GdalPixels(const TempDir& dir, const std::string& path, int index) {
  const std::string out = dir.file("gdal" + std::to_string(index) + ".raw");
  CommandOutput("gdal_translate -q -of ENVI " +
                ShellWord("HDF4_SDS:GDAL_HDF4:\"" + path + "\":" + std::to_string(index)) + " " + ShellWord(out) +
                " 2>&1");
  return ReadFile(out);
}

std::string PlaneBytes(const ImageData_t* plane) {
  return std::string(reinterpret_cast<const char*>(plane->pixels),
                     static_cast<size_t>(plane->BytesPerPixel()) * plane->width * plane->height);
}

// Equal bytes, or where they first differ.
::testing::AssertionResult SameBytes(const std::string& got, const std::string& wanted) {
  if (got == wanted) return ::testing::AssertionSuccess();
  size_t at = 0;
  while (at < got.size() && at < wanted.size() && got[at] == wanted[at]) ++at;
  return ::testing::AssertionFailure() << got.size() << " bytes against " << wanted.size() << ", first difference at "
                                       << at;
}

// A context of unsigned 16-bit planes of the data sets' size filled with bytes 99.
Context_t* Planes(const char* name, int count) {
  Context_t* context = CreateNamedContext(name, kSide, kSide, 0);
  for (int p = 0; p < count; p++) {
    context->planes.push_back(CreateImageData(kSide, kSide, 3, 1));
    std::memset(context->planes.back()->pixels, 99, 2 * kSide * kSide);
  }
  context->planeCount = count;
  return context;
}

class HDFChildLoadTest : public LoadTest {
 protected:
  void SetUp() override {
    LoadTest::SetUp();
    if (std::system("command -v gdal_translate > /dev/null 2>&1") != 0) GTEST_SKIP() << "needs gdal_translate";
    {
      Warnings quiet;
      HDF4Register();
    }
    if (!GDBGetFormatInfo(HDF4_FORMAT)) GTEST_SKIP() << "the HDF4 libraries are not installed";
    path_ = TwoChildHdf(dir_, "two children.hdf");
    if (path_.empty()) GTEST_SKIP() << "GDAL cannot write HDF4";
    gdal_[0] = GdalPixels(dir_, path_, 0);
    gdal_[1] = GdalPixels(dir_, path_, 1);
    ASSERT_EQ(gdal_[0].size(), 2u * kSide * kSide);
    ASSERT_EQ(gdal_[1].size(), 2u * kSide * kSide);
  }
  // With the container as its file.
  Context_t* Context(const char* name, int planes = 2) {
    Context_t* context = Planes(name, planes);
    FILE* container = GDBOpen(path_.c_str(), "r");
    EXPECT_NE(container, nullptr) << IMPErrno() << " " << (IMPErrString() ? IMPErrString() : "");
    EXPECT_EQ(fp2type(container), HDF4_FORMAT);
    context->AttachFile(container, 1);
    return context;
  }
  std::string path_;
  std::string gdal_[2];
  IMPFatalScope trappable_;
};

// Each plane gets the child its entry names, at the child's size and with
// GDAL's pixel values, also through a source window as large as the
// container; the request's file is the last child read.
TEST_F(HDFChildLoadTest, EachPlaneIsReadFromItsChild) {
  {
    Context_t* named = Context("names");
    HeapText first(HDFChildDataSetName(named->file, 1)), second(HDFChildDataSetName(named->file, 2));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(std::string(first.get()), path_ + ":hdf4:Band0");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(std::string(second.get()), path_ + ":hdf4:Band1");
    EXPECT_EQ(HDFChildDataSetName(named->file, 3), nullptr);
    // The file selector lists the same names.
    StringList listed = ListHDFChannels(named->file);
    ASSERT_NE(listed, nullptr);
    EXPECT_STREQ(listed[0], first.get());
    EXPECT_STREQ(listed[1], second.get());
    EXPECT_EQ(listed[2], nullptr);
    DestroyStringList(listed);
    SendDestroy(named);
  }
  XOMRect wholeContainer(0, 0, 512, 512);
  struct Case {
    const char* name;
    int entries[2];
    XOMRect* source;
    int children[2];  // the child each plane shows; -1 untouched
    const char* last;
  } cases[] = {
      {"in order", {1, 2}, nullptr, {0, 1}, "Band1"},
      {"swapped", {2, 1}, nullptr, {1, 0}, "Band0"},
      {"container's window", {1, 2}, &wholeContainer, {0, 1}, "Band1"},
      {"second only", {0, 2}, nullptr, {-1, 1}, "Band1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Warnings shown;
    Context_t* context = Context("hdf");
    LoadPanel_t* request = CreateLoadPanel(context, LOAD_IMAGE_CHANNELS, 0);
    request->entries[0] = c.entries[0];
    request->entries[1] = c.entries[1];
    request->sourceWindow = c.source;
    request->load(request);
    EXPECT_TRUE(shown.seen.empty()) << shown.seen[0];
    for (int p = 0; p < 2; p++) {
      const ImageData_t* plane = context->planes[static_cast<size_t>(p)];
      if (c.children[p] < 0) {
        EXPECT_TRUE(SameBytes(PlaneBytes(plane), std::string(2 * kSide * kSide, 99)));
        continue;
      }
      EXPECT_TRUE(SameBytes(PlaneBytes(plane), gdal_[c.children[p]])) << "plane " << p + 1;
      const std::string child = path_ + ":hdf4:Band" + std::to_string(c.children[p]);
      EXPECT_STREQ(plane->source.fileName, child.c_str());
      EXPECT_EQ(plane->source.channel, 1);
      EXPECT_EQ(plane->source.source.width, kSide);
      EXPECT_EQ(plane->source.source.height, kSide);
    }
    ASSERT_TRUE(IMPHandleValid(request->file));
    EXPECT_EQ(std::string(fp2filename(request->file)), path_ + ":hdf4:" + c.last);
    EXPECT_EQ(context->file, request->file);
    SendDestroy(request);
    SendDestroy(context);
    Pump();
  }
}

// A person picks the file in the context's database selector of the
// started program; the context's channel load then fills the planes from
// the children. A child that does not open (its values fit no channel) and
// one the container does not list are each shown as a warning, and the
// other planes still load.
TEST(HDFChildLoadProgram, AContainerChosenForAContextLoadsItsChildren) {
  if (std::system("command -v gdal_translate > /dev/null 2>&1") != 0) GTEST_SKIP() << "needs gdal_translate";
  IN_FRESH_PROCESS([] {
    browserprogram::Ops o;
    if (!GDBGetFormatInfo(HDF4_FORMAT)) return;
    const std::string path = ThreeChildHdf(o.dir);
    ASSERT_FALSE(path.empty());
    Context_t* context = Planes("Chosen", 4);
    browserprogram::gShown.clear();
    WUXFileSelector::PushResponse(path.c_str());
    OpenContextDatabaseSelector(context, 0);
    programstart::Settle();
    EXPECT_TRUE(browserprogram::gShown.empty());
    ASSERT_NE(context->file, nullptr);
    EXPECT_EQ(fp2type(context->file), HDF4_FORMAT);
    EXPECT_STREQ(fp2filename(context->file), path.c_str()) << "several children keep the container";
    LoadPanel_t* request = CreateLoadPanel(context, LOAD_IMAGE_CHANNELS, 0);
    const int entries[4] = {3, 2, 7, 1};
    for (int p = 0; p < 4; p++) request->entries[static_cast<size_t>(p)] = entries[p];
    request->load(request);
    const std::vector<std::string> warned = {"Unable to open HDF file channel:  " + path + ":hdf4:wide",
                                             "Unable to open HDF file channel:  " + path + ":hdf4:"};
    EXPECT_EQ(browserprogram::gShown, warned);
    EXPECT_TRUE(SameBytes(PlaneBytes(context->planes[0]), GdalPixels(o.dir, path, 2)));
    EXPECT_TRUE(SameBytes(PlaneBytes(context->planes[1]), std::string(2 * kSide * kSide, 99)));
    EXPECT_TRUE(SameBytes(PlaneBytes(context->planes[2]), std::string(2 * kSide * kSide, 99)));
    EXPECT_TRUE(SameBytes(PlaneBytes(context->planes[3]), GdalPixels(o.dir, path, 0)));
    ASSERT_NE(context->file, nullptr);
    EXPECT_EQ(std::string(fp2filename(context->file)), path + ":hdf4:first");
    SendDestroy(request);
    programstart::Settle();
  });
}

// A child whose data is damaged on disk, loaded in the started program:
// the failed read is shown once, naming the child, its plane keeps what it
// held, and the other plane still loads.
TEST(HDFChildLoadProgram, ADamagedChildIsShownAndTheOthersStillLoad) {
  IN_FRESH_PROCESS([] {
    browserprogram::Ops o;
    if (!GDBGetFormatInfo(HDF4_FORMAT)) return;
    const std::string path = DamagedChildHdf(o.dir);
    ASSERT_FALSE(path.empty());
    Context_t* context = Planes("Damaged", 2);
    FILE* container = GDBOpen(path.c_str(), "r");
    ASSERT_NE(container, nullptr);
    context->AttachFile(container, 1);
    browserprogram::gShown.clear();
    LoadPanel_t* request = CreateLoadPanel(context, LOAD_IMAGE_CHANNELS, 0);
    request->entries[0] = 2;
    request->entries[1] = 1;
    request->load(request);
    ASSERT_EQ(browserprogram::gShown.size(), 1u);
    EXPECT_NE(browserprogram::gShown[0].find(path + ":hdf4:packed"), std::string::npos) << browserprogram::gShown[0];
    EXPECT_TRUE(SameBytes(PlaneBytes(context->planes[0]), std::string(2 * kSide * kSide, 99)));
    std::string plain;
    for (int k = 0; k < kSide * kSide; k++) {
      const int v = k * 3 + 1;
      plain += static_cast<char>(v & 0xFF);
      plain += static_cast<char>(v >> 8);
    }
    EXPECT_TRUE(SameBytes(PlaneBytes(context->planes[1]), plain));
    SendDestroy(request);
    programstart::Settle();
  });
}

}  // namespace

}  // namespace legacyload_test
