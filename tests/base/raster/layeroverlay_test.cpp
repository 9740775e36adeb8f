// The overlay base: the order its stages run in and where a failing one
// stops, the configuration setters, and whether two layers lie on one
// grid.
#include "base/raster/layeroverlay.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/gdb/raster/chanframe.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/imperror.h"
#include "base/proj/projinfo.h"
#include "testsupport.h"

namespace layeroverlay_test {

namespace {

// An operation whose stages answer as told and write down that they ran.
class Recorder : public LayerOverlay {
 public:
  std::string answers = "1111";  // InitializeLayers, InitializeOperations, Execute, Terminate
  std::string calls;
  using LayerOverlay::OutputDef;

 protected:
  int Stage(int k, char name) {
    calls += name;
    return answers[k] == '1';
  }
  int InitializeLayers() override { return Stage(0, 'L'); }
  int InitializeOperations() override { return Stage(1, 'O'); }
  int Execute() override { return Stage(2, 'E'); }
  int Terminate() override { return Stage(3, 'T'); }
  int OutputLayerSubType() override { return 0; }
};

}  // namespace

TEST(LayerOverlayTest, RunStopsAtTheFirstFailingStage) {
  struct Case {
    const char* answers;
    int result;
    const char* calls;
  } cases[] = {
      {"1111", 1, "LOET"}, {"0111", 0, "L"}, {"1011", 0, "LO"}, {"1101", 0, "LOE"}, {"1110", 0, "LOET"},
  };
  for (const Case& c : cases) {
    Recorder op;
    op.answers = c.answers;
    EXPECT_EQ(op.Run(), c.result) << c.answers;
    EXPECT_EQ(op.calls, c.calls) << c.answers;
  }
}

TEST(LayerOverlayTest, OutputAndLayerLists) {
  Recorder op;
  LayerDef out(nullptr, LAYERDEF_VECTOR, 2, 1);
  out.SetAttDef(0, AGGR_SUM, -1, "SUM(POP)", GDBField{});
  op.SetOutput(out);
  EXPECT_EQ(op.GetOutput().GetSelection(), 1);
  ASSERT_EQ(op.GetOutput().GetAttDefs().size(), 1u);
  op.SetOutput(nullptr, LAYERDEF_BITMAP, 3);
  EXPECT_EQ(op.GetOutput().GetType(), 101);
  EXPECT_EQ(op.GetOutput().GetIndex(), 3);
  EXPECT_EQ(op.GetOutput().GetSelection(), 0);
  EXPECT_EQ(op.GetOutput().GetAttDefs().size(), 1u);  // the definitions stay

  op.SetLayer(nullptr, LAYERDEF_IMAGE, 1, 0);
  op.SetLayer(nullptr, LAYERDEF_IMAGE, 2, 0);
  op.SetLayer(nullptr, LAYERDEF_VECTOR, 5, 1);
  op.SetLayers(op.GetLayers());
  ASSERT_EQ(op.GetLayers().size(), 3u);
  EXPECT_EQ(op.GetLayers()[2].GetIndex(), 5);

  std::vector<LayerDef> shorter = {LayerDef(nullptr, LAYERDEF_THEMATIC, 7, 0)};
  shorter[0].SetAttDef(1, AGGR_MAX, -1, nullptr, GDBField{});
  op.SetLayers(shorter);
  ASSERT_EQ(op.GetLayers().size(), 1u);
  EXPECT_EQ(op.GetLayers()[0].GetType(), 65654);
  EXPECT_EQ(op.GetLayers()[0].GetAttDefs().size(), 1u);
  shorter[0].GetAttDefs().clear();
  EXPECT_EQ(op.GetLayers()[0].GetAttDefs().size(), 1u);  // a copy, not a share

  std::vector<LayerDef> longer(4, LayerDef(nullptr, LAYERDEF_IMAGE, 9, 0));
  op.SetLayers(longer);
  EXPECT_EQ(op.GetLayers().size(), 4u);
}

namespace {

// A native raster of one 8-bit channel, w x h pixels of 1 unit, its upper
// left corner at (x, y).
FILE* Raster(const TempDir& dir, const char* name, int w, int h, double x, double y, const char* geosys = "METRE") {
  FILE* fp = IDBCreate(dir.file(name).c_str(), w, h, 2, 0, 0, 0, "BAND");
  EXPECT_NE(fp, nullptr) << IMPErrString();
  ProjInfo_t p;
  InitProjInfo(&p, 0);
  std::strcpy(p.geosys, geosys);
  p.ul_x = x;
  p.ul_y = y;
  p.pixel_x = 1.0;
  p.pixel_y = -1.0;
  GDBProjectionIO(fp, 1, &p);
  return fp;
}

}  // namespace

TEST(LayerOverlayTest, CompatibleLayersShareOneGrid) {
  IDBRegister();
  TempDir dir;
  FILE* a = Raster(dir, "a.zyq", 20, 10, 100, 500);
  FILE* same = Raster(dir, "same.zyq", 20, 10, 100, 500);
  FILE* wider = Raster(dir, "wider.zyq", 21, 10, 100, 500);
  FILE* left = Raster(dir, "left.zyq", 20, 10, 90, 500);
  FILE* right = Raster(dir, "right.zyq", 20, 10, 110, 500);
  FILE* lower = Raster(dir, "lower.zyq", 20, 10, 100, 490);
  FILE* degrees = Raster(dir, "long.zyq", 20, 10, 100, 500, "LONG");
  const int segment = IDBSegCreate(a, "V", "", 116, 0);
  ASSERT_GT(segment, 0);
  struct Case {
    LayerDef first, second;
    int expected;
    const char* what;
  } cases[] = {
      {{a, 2, 1, 0}, {a, 2, 2, 0}, 1, "two channels of one file"},
      {{a, 2, 1, 0}, {same, 2, 1, 0}, 1, "two files on one grid"},
      {{a, 2, 1, 0}, {wider, 2, 1, 0}, 0, "other pixel counts"},
      {{left, 2, 1, 0}, {a, 2, 1, 0}, 0, "first 10 units left"},
      {{right, 2, 1, 0}, {a, 2, 1, 0}, 0, "first 10 units right"},
      {{lower, 2, 1, 0}, {a, 2, 1, 0}, 0, "first 10 units below"},
      {{a, 2, 1, 0}, {degrees, 2, 1, 0}, 0, "other coordinate systems"},
      {{a, 2, 1, 0}, {a, 116, segment, 0}, 1, "a raster and its file's vector layer"},
      {{left, 2, 1, 0}, {a, 65654, 1, 0}, 1, "kinds differ: the coordinate system only"},
      {{a, 2, 1, 0}, {}, 0, "no layer"},
      {{a, 116, segment + 5, 0}, {a, 2, 1, 0}, 0, "no such vector layer"},
  };
  for (const Case& c : cases) EXPECT_EQ(LayerOverlay::IsCompataible(c.first, c.second), c.expected) << c.what;
  for (FILE* fp : {a, same, wider, left, right, lower, degrees}) IDBClose(fp);
}

}  // namespace layeroverlay_test
