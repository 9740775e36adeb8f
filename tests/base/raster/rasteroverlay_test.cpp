// The raster overlay framework through a counting operation: the stages
// and their failures, the reference grid, vector inputs burnt onto it and
// their temporary files, the overlay methods, masks, regions, progress,
// the two walks against each other, cancelling, and the conversion of
// selected classes into a bitmap.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "../render/objects/raster_testutil.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/raster/bitmapio.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/rasterattr.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layerselection.h"
#include "base/gdb/vector/rings.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/proj/gctpconv.h"
#include "base/proj/projinfo.h"
#include "base/raster/rasteroverlay.h"
#include "base/render/objects/tyrnvectorlayer.h"
#include "testsupport.h"

namespace rasteroverlay_test {

namespace {

// Sums its inputs (no-data counting 0 is left to the caller's values),
// counting stages, calls and pixels.
class CountingOverlay : public RasterOverlay {
 public:
  // The names of the overridden steps in the order Run reached them; a failed run is recognised by
  // what is absent at the end.
  std::vector<std::string> stages;
  // Calls of Evaluate, which depend on the walk, whereas the pixels they cover do not. Comparing
  // the two counters shows how well runs were merged.
  int evaluations = 0;
  int64_t pixels = 0;
  // Returned by InitializeOperations; 0 makes Run fail before anything is executed.
  int operations = 1;
  // Handed to the framework as the output's no-data value, but counted as present only while
  // hasNoData is set.
  float noData = 0;
  int hasNoData = 0;
  // Channel types of the inputs as they stand when the operation is initialized. By then a vector
  // input has been replaced by its burnt raster, so this shows the type chosen for it.
  std::vector<int> inputTypes;
  std::vector<std::string> inputNames;
  // Stays -1 unless Terminate runs and finds perimeters, so a test can tell a missing result from
  // a measured one.
  double perimeterOf1 = -1;
  int OutputLayerSubType() override { return 4; }
  const ProjInfo_t& Grid() const { return Georef; }

 protected:
  int InitializeOperations() override {
    stages.push_back("operations");
    for (const LayerDef& def : GetLayers()) {
      inputTypes.push_back(GDBChanType(def.GetFILEPtr(), def.GetIndex()));
      inputNames.push_back(fp2filename(def.GetFILEPtr()));
    }
    return operations;
  }
  // Only records the stage; the walk over the pixels is the base class's, and its result must be
  // passed on because 0 keeps Terminate from running.
  int Execute() override {
    stages.push_back("execute");
    return RasterOverlay::Execute();
  }
  int Terminate() override {
    stages.push_back("terminate");
    // The pointer is tested first because perimeters are something a caller asks for with
    // SetGeneratePerimeter.
    if (Perimeter) perimeterOf1 = Perimeter->GetPerimeter(1.0f);
    return 1;
  }
  // One call stands for count neighbouring pixels with the same input values: values holds one
  // number per input, and the returned sum applies to the whole run.
  float Evaluate(int count, float* values) override {
    ++evaluations;
    pixels += count;
    float sum = 0;
    // An input that is no-data adds 0. With a union of no-data and 2 the result is therefore 2,
    // whatever number marks no-data.
    for (size_t k = 0; k < GetLayers().size(); ++k) sum += values[k] == LayerNoData[k] ? 0 : values[k];
    return sum;
  }
  int GetOutLayerNoData(float& value) override {
    value = noData;
    return hasNoData;
  }
};

// A native file with an 8-bit, a 16-bit signed and two 32-bit real
// channels and a bitmap, pixels of 1 map unit from (0, height).
class Raster {
 public:
  // The corner (0, height) and pixels of 1 x -1 make map y equal to height minus the line number,
  // which the region and polygon tests below rely on.
  Raster(const TempDir& dir, const std::string& name, int width, int height) : width_(width), height_(height) {
    IDBRegister();
    fp_ = IDBCreate(dir.file(name).c_str(), width, height, 1, 1, 0, 2, "BAND");
    EXPECT_NE(fp_, nullptr) << IMPErrString();
    ProjInfo_t p{};
    Geosys2ProjInfo2(&p, "METRE", 0, height, 1, -1, 0, 0);
    GDBProjectionIO(fp_, 1, &p);
    // Bitmaps are addressed by segment number, so the number is kept for SetMask, SetOutput and
    // GDBBitmapIO.
    bitmap_ = GDBSegCreate(fp_, "Bitmap", "", 101);
  }
  // A failed creation is only recorded by EXPECT_NE and the object lives on, hence the test for
  // null.
  ~Raster() {
    if (fp_) IDBClose(fp_);
  }
  Raster(const Raster&) = delete;
  Raster& operator=(const Raster&) = delete;
  // Writes a whole channel; values must hold width * height entries, line by line. The copy
  // supplies the writable buffer that the call, which serves reading as well, is given.
  void Put(int channel, const std::vector<float>& values) {
    std::vector<float> v = values;
    GDBRealChanIO(fp_, 1, 0, 0, width_, height_, v.data(), width_, height_, 1, &channel);
  }
  std::vector<float> Get(int channel) const {
    std::vector<float> v(static_cast<size_t>(width_) * height_);
    GDBRealChanIO(fp_, 0, 0, 0, width_, height_, v.data(), width_, height_, 1, &channel);
    return v;
  }
  void NoData(int channel, const char* value) { GDBSetMetaDataEntry(fp_, 2, channel, "NO_DATA_VALUE", value); }
  void Mask(const std::vector<int>& set) {
    // The additional byte leaves room for a last byte that is only partly used, as when width *
    // height is not a multiple of 8.
    std::vector<uint8_t> bits(static_cast<size_t>(width_) * height_ / 8 + 1, 0);
    for (size_t k = 0; k < set.size(); ++k)
      if (set[k]) bits[k / 8] |= static_cast<uint8_t>(0x80 >> (k % 8));
    GDBBitmapIO(fp_, 1, bitmap_, 0, 0, width_, height_, bits.data(), width_, height_);
  }
  std::vector<int> Bits() const {
    std::vector<uint8_t> bits(static_cast<size_t>(width_) * height_ / 8 + 1);
    GDBBitmapIO(fp_, 0, bitmap_, 0, 0, width_, height_, bits.data(), width_, height_);
    std::vector<int> out(static_cast<size_t>(width_) * height_);
    // Undoes the packing of Mask: for k = 10 the bit is in byte 1 and shifted down by 7 - 2 = 5.
    for (size_t k = 0; k < out.size(); ++k) out[k] = (bits[k / 8] >> (7 - k % 8)) & 1;
    return out;
  }
  FILE* fp() const { return fp_; }
  int bitmap() const { return bitmap_; }

 private:
  int width_, height_;
  FILE* fp_ = nullptr;
  int bitmap_ = 0;
};

// Channel numbers, counted from 1 in the order in which the Raster constructor has the file laid
// out. They are not the type codes that inputTypes records.
enum { kByte = 1, kSigned = 2, kReal = 3, kReal2 = 4 };

bool Exists(const std::string& name) {
  struct stat st {};
  return stat(name.c_str(), &st) == 0;
}

}  // namespace

TEST(RasterOverlayTest, StagesRunInOrderAndStopAtTheFirstFailure) {
  TempDir dir;
  Raster r(dir, "r.zyq", 4, 3);
  {
    // Neither an input nor an output channel.
    CountingOverlay op;
    // With no input and -1 for the output channel, Run refuses before the first stage, so stages
    // stays empty.
    op.SetOutput(r.fp(), LAYERDEF_IMAGE, -1);
    EXPECT_EQ(op.Run(), 0);
    EXPECT_TRUE(op.stages.empty());
    EXPECT_NE(std::string(IMPErrString()).find("Must specifiy at least 1 raster input layers"), std::string::npos)
        << IMPErrString();
  }
  // Each row gives a setting and the exact stages it must reach. A failure in one stage skips the
  // later ones, Terminate included; method 2 is neither walk and is noticed only inside Execute.
  struct Case {
    int operations;
    ExecuteMethod method;
    int result;
    std::vector<std::string> stages;
  } cases[] = {
      {1, EXECUTE_PIXEL_BY_PIXEL, 1, {"operations", "execute", "terminate"}},
      {1, EXECUTE_RLE, 1, {"operations", "execute", "terminate"}},
      {0, EXECUTE_PIXEL_BY_PIXEL, 0, {"operations"}},
      {1, 2, 0, {"operations", "execute"}},
  };
  for (const Case& c : cases) {
    // Each case needs a fresh object, since stages and the added inputs pile up over an object's
    // life.
    CountingOverlay op;
    op.SetLayer(r.fp(), LAYERDEF_IMAGE, kByte, 0);
    op.SetOutput(r.fp(), LAYERDEF_IMAGE, kReal);
    op.operations = c.operations;
    op.SetExecuteMethod(c.method);
    EXPECT_EQ(op.Run(), c.result) << c.method;
    EXPECT_EQ(op.stages, c.stages) << c.method;
  }
}

TEST(RasterOverlayTest, TheOutputNoDataMustFitTheChannel) {
  TempDir dir;
  Raster r(dir, "r.zyq", 4, 3);
  // An 8-bit channel takes 0 to 255, so 300 and -1 fail there, while the signed channel accepts
  // -1. An accepted value is stored in the metadata as text, right-aligned in 24 characters with
  // 15 decimals.
  struct Case {
    int channel;
    float noData;
    int result;
    const char* entry;
  } cases[] = {
      {kByte, 300, 0, nullptr},
      {kByte, -1, 0, nullptr},
      {kSigned, -1, 1, "  -1.000000000000000E+00"},
      {kByte, 7, 1, "   7.000000000000000E+00"},
  };
  for (const Case& c : cases) {
    CountingOverlay op;
    op.SetLayer(r.fp(), LAYERDEF_IMAGE, kReal2, 0);
    op.SetOutput(r.fp(), LAYERDEF_IMAGE, c.channel);
    op.hasNoData = 1;
    op.noData = c.noData;
    EXPECT_EQ(op.Run(), c.result) << c.noData;
    const char* entry = GDBFetchMetaDataEntry(r.fp(), 2, c.channel, "NO_DATA_VALUE");
    if (c.entry) {
      ASSERT_NE(entry, nullptr);
      EXPECT_STREQ(entry, c.entry);
    } else {
      EXPECT_NE(std::string(IMPErrString()).find("No data value not in range."), std::string::npos);
    }
  }
}

// The first raster input is the candidate, and a later one replaces it only if both its width and
// its height are strictly smaller. Against 10 x 10, the 5 x 12 grid fails on height and the equal
// grid on both; against 5 x 12, the 5 x 5 grid fails on its equal width.
TEST(RasterOverlayTest, TheSmallestGridWinsOnlyWhenSmallerBothWays) {
  TempDir dir;
  Raster a(dir, "a.zyq", 10, 10), b(dir, "b.zyq", 5, 12), c(dir, "c.zyq", 5, 5), d(dir, "d.zyq", 10, 10);
  struct Case {
    std::vector<FILE*> files;
    FILE* chosen;
  } cases[] = {
      {{a.fp(), b.fp()}, a.fp()},
      {{a.fp(), c.fp()}, c.fp()},
      {{a.fp(), d.fp()}, a.fp()},
      {{b.fp(), a.fp(), c.fp()}, b.fp()},
      {{}, nullptr},
  };
  for (const Case& k : cases) {
    std::vector<LayerDef> layers;
    // A vector layer comes first in each list and must be passed over, as it has no grid of its
    // own. In the last case it is alone, so the result is an empty definition with index -1.
    layers.emplace_back(a.fp(), LAYERDEF_VECTOR, 1, 0);
    for (FILE* fp : k.files) layers.emplace_back(fp, LAYERDEF_IMAGE, 1, 0);
    const LayerDef chosen = RasterOverlay::GetMinSizeLayer(layers);
    EXPECT_EQ(chosen.GetFILEPtr(), k.chosen) << k.files.size();
    EXPECT_EQ(chosen.GetIndex(), k.chosen ? 1 : -1);
  }
}

TEST(RasterOverlayTest, VectorInputsBurnTheirIdsIntoTemporaryRasters) {
  // The ids to burn and the channel type expected for them. Without id 0, type 1 reaches up to
  // 255, type 3 takes 256 and type 4 takes 65536. With id 0 in use the choice differs: small ids
  // get type 2, and 32767 already needs type 4.
  struct Case {
    std::vector<int> ids;
    int type;
  } cases[] = {
      {{0, 1, 2}, 2}, {{0, 32767}, 4}, {{1, 2, 255}, 1}, {{3, 256}, 3}, {{1, 65536}, 4},
  };
  for (const Case& c : cases) {
    TempDir dir;
    Raster r(dir, "r.zyq", 8, 8);
    // With ones everywhere in the raster input, an output pixel minus 1 is the burnt id.
    r.Put(kReal2, std::vector<float>(64, 1.0f));
    GDBLayer_t* layer = GDBCreateLayer(r.fp(), "Areas", "", nullptr);
    GDBAddField(layer, "RingStart", GDB_FIELD_COUNTED_INT, nullptr);
    GDBAddField(layer, "Name", GDB_FIELD_INTEGER, nullptr);
    ProjInfo_t p{};
    // Reads the raster's georeferencing back so that the layer gets the same one and its map
    // coordinates fall on the same grid.
    GDBProjectionIO(r.fp(), 0, &p);
    GDBSetProjectionInfo(layer, &p);
    // The first id's square covers the grid's upper-left 4 x 4 pixels, the
    // others lie beside it.
    for (size_t k = 0; k < c.ids.size(); ++k) {
      const double x0 = k == 0 ? 0 : 4, y0 = k == 0 ? 4 : 8 - k;
      const GDBVertex ring[] = {{x0, y0, 0},
                                {x0 + 4, y0, 0},
                                {x0 + 4, y0 + (k == 0 ? 4 : 1), 0},
                                {x0, y0 + (k == 0 ? 4 : 1), 0},
                                {x0, y0, 0}};
      GDBShape* shape = GDBShapeAlloc(layer);
      GDBAddRingToShape(layer, shape, ring, 5);
      // Asks for a particular id, where -1 elsewhere lets the library choose; the assertion
      // matters because the id is the value that gets burnt.
      const int id = GDBCreateShape(layer, c.ids[k]);
      ASSERT_EQ(id, c.ids[k]);
      GDBSetShape(layer, id, shape);
      GDBShapeFree(layer, shape);
    }
    GDBSetLayerType(layer, GDB_LTYPE_WHOLE_POLYGONS);
    std::string temporary;
    {
      // The braces end the operation's life before the last check: its temporary raster must exist
      // after Run and be gone once the object is destroyed.
      CountingOverlay op;
      op.SetLayer(r.fp(), LAYERDEF_IMAGE, kReal2, 0);
      op.SetLayer(r.fp(), LAYERDEF_VECTOR, GDBLayer2Segment(layer), 0);
      op.SetOutput(r.fp(), LAYERDEF_IMAGE, kReal);
      // Under a union, pixels outside all shapes are still evaluated from the raster input alone,
      // which the background check below depends on.
      op.SetOverlayMethod(OVERLAY_UNION);
      ASSERT_EQ(op.Run(), 1) << IMPErrString();
      ASSERT_EQ(op.inputTypes.size(), 2u);
      EXPECT_EQ(op.inputTypes[1], c.type) << c.ids.back();
      temporary = op.inputNames[1];
      EXPECT_TRUE(Exists(temporary));
      // The input's records travel with the burnt ids.
      EXPECT_NE(GDBRasterGetJoinLayer(op.GetLayers()[1].GetFILEPtr(), 1, nullptr), nullptr);
      const std::vector<float> out = r.Get(kReal);
      // Pixel 0 lies in the first shape's square. For an id of 0 this expects exactly 1, the same
      // as the background.
      EXPECT_EQ(out[0], 1.0f + c.ids[0]) << c.ids.back();
      // Outside every shape the burnt raster holds its no-data background.
      EXPECT_EQ(out[4 * 8 + 3], 1.0f) << c.ids.back();
    }
    EXPECT_FALSE(Exists(temporary)) << temporary;
  }
}

TEST(RasterOverlayTest, OverlayMethodsDecideOnNoData) {
  TempDir dir;
  Raster r(dir, "r.zyq", 4, 1);
  r.Put(kByte, {1, 0, 1, 0});
  r.Put(kSigned, {2, 2, 0, 0});
  r.NoData(kByte, "0");
  r.NoData(kSigned, "0");
  // The four pixels run through the combinations: both inputs valid, only the second, only the
  // first, neither. An intersection needs both and yields just 1 + 2 = 3; a union needs one and
  // also keeps 2 and 1.
  struct Case {
    OverlayMethod method;
    std::vector<float> out;
  } cases[] = {{OVERLAY_INTERSECTION, {3, -9, -9, -9}}, {OVERLAY_UNION, {3, 2, 1, -9}}};
  for (const Case& c : cases) {
    // Both walks apply the no-data rule, so each must give the same result.
    for (ExecuteMethod walk : {EXECUTE_PIXEL_BY_PIXEL, EXECUTE_RLE}) {
      CountingOverlay op;
      op.SetLayer(r.fp(), LAYERDEF_IMAGE, kByte, 0);
      op.SetLayer(r.fp(), LAYERDEF_IMAGE, kSigned, 0);
      op.SetOutput(r.fp(), LAYERDEF_IMAGE, kReal);
      op.SetOverlayMethod(c.method);
      op.SetExecuteMethod(walk);
      op.hasNoData = 1;
      op.noData = -9;
      ASSERT_EQ(op.Run(), 1);
      EXPECT_EQ(r.Get(kReal), c.out) << c.method << " " << walk;
    }
  }
}

TEST(RasterOverlayTest, MasksAndRegionsLeaveTheRestNoData) {
  TempDir dir;
  Raster r(dir, "r.zyq", 6, 4);
  std::vector<float> ones(24, 1.0f);
  r.Put(kByte, ones);
  // Only pixels 1 ... 3 of line 1 are under the mask.
  std::vector<int> mask(24, 0);
  for (int x = 1; x <= 3; ++x) mask[6 + x] = 1;
  r.Mask(mask);
  for (ExecuteMethod walk : {EXECUTE_PIXEL_BY_PIXEL, EXECUTE_RLE}) {
    CountingOverlay op;
    op.SetLayer(r.fp(), LAYERDEF_IMAGE, kByte, 0);
    op.SetOutput(r.fp(), LAYERDEF_IMAGE, kReal);
    op.SetMask(r.fp(), LAYERDEF_BITMAP, r.bitmap(), 0);
    op.SetExecuteMethod(walk);
    op.hasNoData = 1;
    op.noData = -1;
    ASSERT_EQ(op.Run(), 1);
    std::vector<float> expected(24, -1.0f);
    for (int x = 1; x <= 3; ++x) expected[6 + x] = 1;
    EXPECT_EQ(r.Get(kReal), expected) << walk;
    // Masked-out pixels are filled with no-data without ever reaching Evaluate.
    EXPECT_EQ(op.pixels, 3) << walk;
  }
  for (ExecuteMethod walk : {EXECUTE_PIXEL_BY_PIXEL, EXECUTE_RLE}) {
    // Map x 3.5 ... 9 and y 0.5 ... 2.5: pixels 3 ... 5 of lines 1 ... 3,
    // cut at the grid's right edge.
    CountingOverlay op;
    op.SetLayer(r.fp(), LAYERDEF_IMAGE, kByte, 0);
    op.SetOutput(r.fp(), LAYERDEF_IMAGE, kReal);
    op.SetRegion(3.5, 0.5, 5.5, 2.0);
    op.SetExecuteMethod(walk);
    op.hasNoData = 1;
    op.noData = -1;
    ASSERT_EQ(op.Run(), 1);
    std::vector<float> expected(24, -1.0f);
    for (int y = 1; y <= 3; ++y)
      for (int x = 3; x <= 5; ++x) expected[y * 6 + x] = 1;
    // The channel still holds an earlier output, so this also shows that pixels outside the window
    // are overwritten with no-data and not skipped.
    EXPECT_EQ(r.Get(kReal), expected) << walk;
    // One run per line, ending at the window's edge.
    EXPECT_EQ(op.evaluations, walk == EXECUTE_RLE ? 3 : 9);
  }
}

TEST(RasterOverlayTest, ProgressGoesFromZeroByPercentsToOneAndACancelStops) {
  TempDir dir;
  // With 250 lines there are more lines than percents, so calls must be thinned to one per
  // percent: 0, then 0.01 to 0.99, then 1, which is 101.
  Raster r(dir, "r.zyq", 3, 250);
  // Collects the reported fractions and asks for a stop at stopAt. Fractions end at 1, so the
  // initial 2 never cancels.
  struct Recorder {
    std::vector<double> calls;
    double stopAt = 2;
  } recorder;
  // Captures nothing, so that it can serve as a plain callback; the recorder arrives through the
  // data pointer. Returning 0 cancels the run.
  auto record = [](double fraction, const char*, void* data) {
    auto* rec = static_cast<Recorder*>(data);
    rec->calls.push_back(fraction);
    return fraction >= rec->stopAt ? 0 : 1;
  };
  {
    CountingOverlay op;
    op.SetLayer(r.fp(), LAYERDEF_IMAGE, kByte, 0);
    op.SetOutput(r.fp(), LAYERDEF_IMAGE, kReal);
    op.SetProgress(record, &recorder);
    ASSERT_EQ(op.Run(), 1);
    ASSERT_EQ(recorder.calls.size(), 101u);
    EXPECT_EQ(recorder.calls.front(), 0.0);
    EXPECT_EQ(recorder.calls.back(), 1.0);
    for (int k = 1; k < 100; ++k) EXPECT_NEAR(recorder.calls[k], k * 0.01, 1e-12);
  }
  // The recorder is shared with the first run, whose 101 calls must be dropped before the next is
  // judged.
  recorder.calls.clear();
  recorder.stopAt = 0.5;
  CountingOverlay op;
  op.SetLayer(r.fp(), LAYERDEF_IMAGE, kByte, 0);
  op.SetOutput(r.fp(), LAYERDEF_IMAGE, kReal);
  op.SetProgress(record, &recorder);
  op.SetExecuteMethod(EXECUTE_RLE);
  EXPECT_EQ(op.Run(), 0);
  EXPECT_EQ(op.stages, (std::vector<std::string>{"operations", "execute"}));
  // The call that answered 0 is the last one: nothing is reported after a cancel, not even a final
  // 1.
  EXPECT_NEAR(recorder.calls.back(), 0.5, 1e-12);
}

TEST(RasterOverlayTest, RunsAndPixelsGiveTheSameOutput) {
  TempDir dir;
  const int w = 40, h = 30;
  Raster r(dir, "r.zyq", w, h);
  // The fixed seed gives the same pixels each time the test runs, so a failure can be repeated.
  std::mt19937 random(247);
  // Blocks give long runs that the run walk can merge; random pixels give mostly short ones and
  // put its run boundaries to the test.
  for (bool blocky : {true, false}) {
    std::vector<float> a(w * h), b(w * h);
    for (int k = 0; k < w * h; ++k) {
      const int x = k % w, y = k / w;
      a[k] = blocky ? static_cast<float>((x / 7 + y / 5) % 3) : static_cast<float>(random() % 4);
      b[k] = blocky ? static_cast<float>(x / 13) : static_cast<float>(random() % 3);
    }
    r.Put(kByte, a);
    r.Put(kSigned, b);
    r.NoData(kByte, "0");
    std::vector<std::vector<float>> outputs;
    std::vector<int64_t> pixels;
    std::vector<int> calls;
    for (ExecuteMethod walk : {EXECUTE_PIXEL_BY_PIXEL, EXECUTE_RLE}) {
      CountingOverlay op;
      op.SetLayer(r.fp(), LAYERDEF_IMAGE, kByte, 0);
      op.SetLayer(r.fp(), LAYERDEF_IMAGE, kSigned, 0);
      op.SetOutput(r.fp(), LAYERDEF_IMAGE, kReal);
      op.SetExecuteMethod(walk);
      op.SetGeneratePerimeter(1);
      op.hasNoData = 1;
      op.noData = -5;
      ASSERT_EQ(op.Run(), 1);
      outputs.push_back(r.Get(kReal));
      pixels.push_back(op.pixels);
      calls.push_back(op.evaluations);
      EXPECT_GT(op.perimeterOf1, 0) << blocky;
    }
    // The walk may change how often Evaluate is called, but neither the output nor the number of
    // pixels evaluated.
    EXPECT_EQ(outputs[0], outputs[1]) << blocky;
    EXPECT_EQ(pixels[0], pixels[1]) << blocky;
    // Per line the blocks change at five places in one input and three in the other, which makes
    // at most nine runs against 40 pixels, so a factor of four holds.
    if (blocky) EXPECT_LT(calls[1] * 4, calls[0]);
  }
}

TEST(RasterOverlayTest, SelectedClassesBecomeABitmap) {
  TempDir dir;
  const int w = 10, h = 4;
  Raster r(dir, "r.zyq", w, h);
  std::vector<float> classes(w * h);
  // Spreads the values 1 to 5 so that neighbours differ and each class turns up on every line.
  for (int k = 0; k < w * h; ++k) classes[k] = static_cast<float>(1 + (k * 7 + k / w) % 5);
  r.Put(kByte, classes);
  GDBLayer_t* table = GDBRasterCreateJoin(r.fp(), kByte, "Class", "Classes", "");
  ASSERT_NE(table, nullptr);
  const int key = GDBGetFieldIndex(table, "Class");
  // Shape ids in class order: the record of class v is ids[v - 1]. Selections are made by shape
  // id, not by class value.
  std::vector<int> ids;
  for (int v = 1; v <= 5; ++v) {
    const int id = GDBCreateShape(table, -1);
    GDBField f{};
    f.i = v;
    GDBSetFieldValue(table, id, key, f);
    ids.push_back(id);
  }
  // The flag goes in as the last argument of SetLayer. With 1 only pixels whose class record is
  // selected set their bit; with 0 the selection plays no part and every pixel does.
  struct Case {
    std::vector<int> selected;  // class values, none: no selection flag
    int flag;
  } cases[] = {{{2, 4}, 1}, {{}, 0}, {{1, 2, 3, 4, 5}, 1}};
  for (const Case& c : cases) {
    std::vector<int> chosen;
    for (int v : c.selected) chosen.push_back(ids[v - 1]);
    GDBSetLayerSelection(table, chosen.data(), static_cast<int>(chosen.size()));
    // Cleared before each case, so that bits set by the previous one cannot pass for a result.
    r.Mask(std::vector<int>(w * h, 0));
    ConvertRastertoBitmap op;
    op.SetLayer(r.fp(), LAYERDEF_IMAGE, kByte, c.flag);
    op.SetOutput(r.fp(), LAYERDEF_BITMAP, r.bitmap());
    ASSERT_EQ(op.Run(), 1);
    const std::vector<int> bits = r.Bits();
    for (int k = 0; k < w * h; ++k) {
      bool in = c.selected.empty();
      for (int v : c.selected) in = in || classes[k] == v;
      EXPECT_EQ(bits[k], in ? 1 : 0) << k << " class " << classes[k];
    }
  }
}

namespace {

// Takes over the fixture whose Open makes an image from a function of the pixel and whose images
// log the windows read from them.
class MaskReadTest : public rastertest::RasterTest {};

}  // namespace

// The input comes from a driver that logs every window read from it and
// fails a read of line 2: lines with no pixel under the mask are written
// as no-data without reading the input.
TEST_F(MaskReadTest, ALineOutsideTheMaskIsNotRead) {
  TempDir dir;
  Raster r(dir, "out.zyq", 6, 4);
  std::vector<int> mask(24, 0);
  mask[6 + 2] = mask[6 + 3] = 1;
  r.Mask(mask);
  FILE* input = Open(6, 4, {1}, false, [](int, int, int) { return 7.0; });
  rastertest::FakeImage& image = *rastertest::ImageOf(input);
  image.failLine = 2;
  for (ExecuteMethod walk : {EXECUTE_PIXEL_BY_PIXEL, EXECUTE_RLE}) {
    image.reads.clear();
    CountingOverlay op;
    op.SetLayer(input, LAYERDEF_IMAGE, 1, 0);
    op.SetOutput(r.fp(), LAYERDEF_IMAGE, kReal);
    op.SetMask(r.fp(), LAYERDEF_BITMAP, r.bitmap(), 0);
    op.SetExecuteMethod(walk);
    op.hasNoData = 1;
    op.noData = -1;
    ASSERT_EQ(op.Run(), 1) << IMPErrString();
    std::vector<int> lines;
    for (const rastertest::Window& w : image.reads) lines.push_back(w.y);
    EXPECT_EQ(lines, std::vector<int>{1}) << walk;
    std::vector<float> expected(24, -1.0f);
    expected[6 + 2] = expected[6 + 3] = 7;
    EXPECT_EQ(r.Get(kReal), expected) << walk;
  }
}

}  // namespace rasteroverlay_test
