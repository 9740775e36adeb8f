// The overlay base: the order its stages run in and where a failing one
// stops, the configuration setters, the mask and region clippers, and
// whether two layers lie on one grid.
#include "base/raster/layeroverlay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/raster/bitmapio.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/vector/gdbgeometry.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layerselection.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/proj/projinfo.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/render/objects/tyrnvectorlayer.h"
#include "base/render/renderers/clippingtoolkit.h"
#include "testsupport.h"

namespace layeroverlay_test {

namespace {

// An operation whose stages answer as told and write down that they ran.
class Recorder : public LayerOverlay {
 public:
  // One character per stage, read by position: '1' makes that stage succeed and anything else
  // makes it return 0. Stage indexes up to 3, so a string set here needs at least four characters.
  std::string answers = "1111";  // InitializeLayers, InitializeOperations, Execute, Terminate
  std::string calls;
  using LayerOverlay::GetMaskExtents;
  using LayerOverlay::GetUnderMaskVector;
  using LayerOverlay::MaskClip;
  using LayerOverlay::MaskGeometry;
  using LayerOverlay::MaskGeoref;
  using LayerOverlay::MaskRaster;
  using LayerOverlay::MaskTempFile;
  using LayerOverlay::MaskTempSegment;
  using LayerOverlay::MoveShapeGeometry;
  using LayerOverlay::OutputDef;
  using LayerOverlay::RegionClip;
  using LayerOverlay::RegionGeometry;

 protected:
  // The letter is written down before the answer is looked up, so a stage that fails still shows
  // in calls. With answers "1011" the log reads "LO": InitializeOperations ran, returned 0, and
  // nothing came after it.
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

// Each case after the first fails exactly one stage, so the last letter of the expected log is the
// stage that failed. "1101" ends in E: Terminate is not called once Execute has failed.
TEST(LayerOverlayTest, RunStopsAtTheFirstFailingStage) {
  struct Case {
    const char* answers;
    int result;
    const char* calls;
  } cases[] = {
      {"1111", 1, "LOET"}, {"0111", 0, "L"}, {"1011", 0, "LO"}, {"1101", 0, "LOE"}, {"1110", 0, "LOET"},
  };
  for (const Case& c : cases) {
    // A new Recorder for each case, because calls only grows and would otherwise carry the letters
    // of the case before.
    Recorder op;
    op.answers = c.answers;
    EXPECT_EQ(op.Run(), c.result) << c.answers;
    EXPECT_EQ(op.calls, c.calls) << c.answers;
  }
}

TEST(LayerOverlayTest, OutputAndLayerLists) {
  Recorder op;
  LayerDef out(nullptr, LAYERDEF_VECTOR, 2, 1);
  // One attribute definition is set up front so that the two ways of calling SetOutput can be told
  // apart by what happens to it.
  out.SetAttDef(0, AGGR_SUM, -1, "SUM(POP)", GDBField{});
  op.SetOutput(out);
  EXPECT_EQ(op.GetOutput().GetSelection(), 1);
  ASSERT_EQ(op.GetOutput().GetAttDefs().size(), 1u);
  // This form takes no attribute definitions. Type, index and selection are replaced, the
  // selection falling from 1 to 0 because it is not passed, while the definition set above
  // survives.
  op.SetOutput(nullptr, LAYERDEF_BITMAP, 3);
  EXPECT_EQ(op.GetOutput().GetType(), 101);
  EXPECT_EQ(op.GetOutput().GetIndex(), 3);
  EXPECT_EQ(op.GetOutput().GetSelection(), 0);
  EXPECT_EQ(op.GetOutput().GetAttDefs().size(), 1u);  // the definitions stay

  op.SetLayer(nullptr, LAYERDEF_IMAGE, 1, 0);
  op.SetLayer(nullptr, LAYERDEF_IMAGE, 2, 0);
  op.SetLayer(nullptr, LAYERDEF_VECTOR, 5, 1);
  // The overlay is handed a reference to its own list. All three layers must come through, which
  // would fail if the setter emptied its list before copying from the argument.
  op.SetLayers(op.GetLayers());
  ASSERT_EQ(op.GetLayers().size(), 3u);
  EXPECT_EQ(op.GetLayers()[2].GetIndex(), 5);

  // Going from three layers to one checks that the old tail is dropped and not left behind the new
  // entry.
  std::vector<LayerDef> shorter = {LayerDef(nullptr, LAYERDEF_THEMATIC, 7, 0)};
  shorter[0].SetAttDef(1, AGGR_MAX, -1, nullptr, GDBField{});
  op.SetLayers(shorter);
  ASSERT_EQ(op.GetLayers().size(), 1u);
  EXPECT_EQ(op.GetLayers()[0].GetType(), 65654);
  EXPECT_EQ(op.GetLayers()[0].GetAttDefs().size(), 1u);
  // Clearing the caller's definitions after the call shows whether the overlay still depends on
  // the caller's list.
  shorter[0].GetAttDefs().clear();
  EXPECT_EQ(op.GetLayers()[0].GetAttDefs().size(), 1u);  // a copy, not a share

  // The opposite direction: the list has to grow from one entry to four.
  std::vector<LayerDef> longer(4, LayerDef(nullptr, LAYERDEF_IMAGE, 9, 0));
  op.SetLayers(longer);
  EXPECT_EQ(op.GetLayers().size(), 4u);
}

namespace {

// A native raster of one 8-bit channel, w x h pixels of 1 unit, its upper
// left corner at (x, y).
FILE* Raster(const TempDir& dir, const char* name, int w, int h, double x, double y, const char* geosys = "METRE") {
  // The 2 gives the file two channels, so that one file can supply both layers of a pair in the
  // grid test.
  FILE* fp = IDBCreate(dir.file(name).c_str(), w, h, 2, 0, 0, 0, "BAND");
  EXPECT_NE(fp, nullptr) << IMPErrString();
  ProjInfo_t p;
  // The whole structure is initialised first, since only the coordinate system, the corner and the
  // pixel sizes are filled in below.
  InitProjInfo(&p, 0);
  std::strcpy(p.geosys, geosys);
  p.ul_x = x;
  p.ul_y = y;
  p.pixel_x = 1.0;
  // Negative because y falls as the line number rises: with y = 500 and 10 lines the raster
  // reaches from 500 down to 490.
  p.pixel_y = -1.0;
  // The 1 asks for writing. The file is returned open, and the caller has to close it with
  // IDBClose.
  GDBProjectionIO(fp, 1, &p);
  return fp;
}

}  // namespace

// Each of the other rasters differs from the first in one property at most, so a failing case
// points to the single comparison that went wrong.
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
  // An empty vector segment in the first file. Its number also serves to build one that does not
  // exist, segment + 5.
  const int segment = IDBSegCreate(a, "V", "", 116, 0);
  ASSERT_GT(segment, 0);
  // A layer is written as file, type, index and selection. The same two files, 10 units apart, are
  // refused when both layers have type 2 but accepted when the second has type 65654, because
  // origin and size are compared only between layers of like kind.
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
  // Closed only after the loop, since the layer definitions in the table hold these file pointers.
  for (FILE* fp : {a, same, wider, left, right, lower, degrees}) IDBClose(fp);
}

namespace {

// Counts by walking an iterator from First until IsDone. GetIterator hands over a new object,
// which the unique_ptr deletes.
int Parts(const GDBGeometryIF* geometry) {
  std::unique_ptr<GDBGeometryIterator> it(geometry->GetIterator());
  int n = 0;
  for (it->First(); !it->IsDone(); it->Next()) ++n;
  return n;
}

}  // namespace

TEST(LayerOverlayTest, TheRegionGetsItsRectangleAndClipper) {
  Recorder op;
  // The arguments are the lower left corner, then width and height: 100 + 50 gives the upper x of
  // 150 and 200 + 10 the upper y of 210.
  op.SetRegion(100, 200, 50, 10);
  ASSERT_NE(op.RegionGeometry, nullptr);
  // The rectangle is kept as two opposite corners, the lower one first, and not as a ring of four.
  const GDBVertex* corners = op.RegionGeometry->GetVertices();
  EXPECT_EQ(corners[0].x, 100);
  EXPECT_EQ(corners[0].y, 200);
  EXPECT_EQ(corners[1].x, 150);
  EXPECT_EQ(corners[1].y, 210);
  ASSERT_NE(op.RegionClip, nullptr);
  EXPECT_EQ(op.RegionClip->IsClippingFromBBox(), 1);
}

// Each kind of mask gets its geometry, the georeferencing of its layer and
// a clipper on them; a channel is made a bitmap of the cells it covers,
// in a temporary file that goes with the overlay.
TEST(LayerOverlayTest, EachMaskKindGetsItsClipper) {
  IDBRegister();
  TempDir dir;
  FILE* fp = Raster(dir, "m.zyq", 4, 2, 0, 2);
  // Channel 1: the cells of 0 are no-data.
  std::vector<float> values = {0, 3, 3, 0, 5, 0, 0, 5};
  const int channel = 1;
  GDBRealChanIO(fp, 1, 0, 0, 4, 2, values.data(), 4, 2, 1, &channel);
  // With 0 marked as no-data, the cells holding 3 or 5 are the covered ones: the second and third
  // of the first line, the first and last of the second.
  GDBSetMetaDataEntry(fp, LAYERDEF_IMAGE, 1, "NO_DATA_VALUE", "0");
  const int bitmap = GDBSegCreate(fp, "Bitmap", "", LAYERDEF_BITMAP);
  GDBLayer_t* areas = GDBCreateLayer(fp, "Areas", "", nullptr);
  // Two unit squares, from x 0 to 1 and from 2 to 3, leave a gap of one unit in which a strip can
  // lie without touching either.
  for (double x : {0.0, 2.0}) {
    // The ring is closed by repeating its first vertex, hence five vertices for four corners.
    const GDBVertex square[] = {{x, 0, 0}, {x, 1, 0}, {x + 1, 1, 0}, {x + 1, 0, 0}, {x, 0, 0}};
    GDBSetVertices(areas, GDBCreateShape(areas, -1), 5, square);
  }
  const int segment = GDBLayer2Segment(areas);

  {
    Recorder op;
    op.SetMask(fp, LAYERDEF_VECTOR, segment, 0);
    ASSERT_NE(op.MaskGeometry, nullptr);
    EXPECT_EQ(Parts(op.MaskGeometry), 2);
    auto* layer = dynamic_cast<TYRNVectorLayer*>(fp2TYRNFile(fp)->GetLayerRef(LAYERDEF_VECTOR, segment));
    ASSERT_NE(layer, nullptr);
    // The pointers are compared: the mask uses the layer's own georeferencing object, not an equal
    // copy.
    EXPECT_EQ(op.MaskGeoref, layer->GetGeorefRef());
    ASSERT_NE(op.MaskClip, nullptr);
    // The clipper cuts a strip over the first square to the square, and
    // finds nothing of one between the squares.
    struct Strip {
      // The strip from -1 to 1.5 overhangs the first square on both sides and must come back as 0
      // to 1. The one from 1.25 to 1.75 lies wholly in the gap.
      double from, to;
      int clipped;
    } strips[] = {{-1, 1.5, 1}, {1.25, 1.75, 0}};
    for (const Strip& c : strips) {
      const GDBVertex strip[] = {
          {c.from, 0.25, 0}, {c.from, 0.75, 0}, {c.to, 0.75, 0}, {c.to, 0.25, 0}, {c.from, 0.25, 0}};
      // The strip is stored in the mask's own layer for the call and deleted below, so that the
      // layer holds just the two squares again.
      const int id = GDBCreateShape(areas, -1);
      GDBSetVertices(areas, id, 5, strip);
      GDBShape* target = GDBShapeAlloc(areas);
      EXPECT_EQ(op.MaskClip->VectorClip(areas, GDBGetShapeRef(areas, id), areas, target, layer), c.clipped);
      // The limits start crossed, so the first vertex replaces both. An empty target leaves them
      // at 9 and -9, which is why they are checked only when something was clipped.
      double low = 9, high = -9;
      for (int k = 0; k < target->nVertices; ++k) {
        low = std::min(low, target->pasVertices[k].x);
        high = std::max(high, target->pasVertices[k].x);
      }
      if (c.clipped) {
        EXPECT_EQ(low, 0);
        EXPECT_EQ(high, 1);
      }
      GDBShapeFree(areas, target);
      GDBDeleteShape(areas, id);
    }
  }
  {
    // Nothing selected: an empty geometry, and still a clipper.
    GDBSetLayerSelection(areas, nullptr, 0);
    Recorder op;
    // The last argument is now 1, which restricts the mask to the selected shapes. The block above
    // passed 0 and got both squares although no selection had been made.
    op.SetMask(fp, LAYERDEF_VECTOR, segment, 1);
    ASSERT_NE(op.MaskGeometry, nullptr);
    EXPECT_EQ(Parts(op.MaskGeometry), 0);
    EXPECT_NE(op.MaskClip, nullptr);
  }
  {
    Recorder op;
    op.SetMask(fp, LAYERDEF_BITMAP, bitmap, 0);
    ASSERT_NE(op.MaskRaster, nullptr);
    auto* layer = dynamic_cast<TYRNRasterLayer*>(fp2TYRNFile(fp)->GetLayerRef(LAYERDEF_BITMAP, bitmap));
    EXPECT_EQ(op.MaskRaster->GetRaster(), layer);
    EXPECT_EQ(op.MaskRaster->GetCount(), 5);
    EXPECT_EQ(op.MaskGeoref, layer->GetFileGeorefRef());
    EXPECT_NE(op.MaskClip, nullptr);
    // A bitmap layer can serve as the mask directly, so no temporary file is made for it.
    EXPECT_EQ(op.MaskTempFile, nullptr);
  }
  // Declared outside the block so that the path is still at hand after the overlay has been
  // destroyed.
  std::string temporary;
  {
    Recorder op;
    op.SetMask(fp, LAYERDEF_IMAGE, 1, 0);
    ASSERT_NE(op.MaskTempFile, nullptr) << IMPErrString();
    temporary = fp2filename(op.MaskTempFile);
    // One line is four pixels of one bit each, so a single byte holds it.
    std::vector<uint8_t> bits(1);
    std::string covered;
    for (int y = 0; y < 2; ++y) {
      GDBBitmapIO(op.MaskTempFile, 0, op.MaskTempSegment, 0, y, 4, 1, bits.data(), 4, 1);
      // The leftmost pixel is the highest bit: x = 0 reads bit 7 and x = 3 reads bit 4. The two
      // lines are joined into one string of eight characters.
      for (int x = 0; x < 4; ++x) covered += (bits[0] >> (7 - x)) & 1 ? 'x' : '.';
    }
    EXPECT_EQ(covered, ".xx.x..x");
    ASSERT_NE(op.MaskRaster, nullptr);
    EXPECT_EQ(op.MaskRaster->GetRaster()->GetFilePointer(), op.MaskTempFile);
    // The georeferencing is the channel's own, not the bitmap's.
    auto* layer = dynamic_cast<TYRNRasterLayer*>(fp2TYRNFile(fp)->GetLayerRef(LAYERDEF_IMAGE, 1));
    EXPECT_EQ(op.MaskGeoref, layer->GetFileGeorefRef());
    EXPECT_NE(op.MaskClip, nullptr);
    EXPECT_TRUE(std::filesystem::exists(temporary));
    // A new mask replaces the old one and its file.
    op.SetMask(fp, LAYERDEF_IMAGE, 1, 0);
    // The old path has to be checked before the next line overwrites it with the path of the new
    // mask's file, which is then used to check the destructor.
    EXPECT_FALSE(std::filesystem::exists(temporary));
    temporary = fp2filename(op.MaskTempFile);
  }
  EXPECT_FALSE(std::filesystem::exists(temporary));
  {
    Recorder op;
    // A thematic layer is not a kind of mask the overlay handles, so no clipper, geometry or
    // raster is set up.
    op.SetMask(fp, LAYERDEF_THEMATIC, 1, 0);
    EXPECT_EQ(op.MaskClip, nullptr);
    EXPECT_EQ(op.MaskGeometry, nullptr);
    EXPECT_EQ(op.MaskRaster, nullptr);
  }
  IDBClose(fp);
}

TEST(LayerOverlayTest, MaskExtentsWidenTheRegionOnlyForAVectorMask) {
  IDBRegister();
  TempDir dir;
  FILE* fp = Raster(dir, "e.zyq", 4, 4, 0, 4);
  GDBLayer_t* areas = GDBCreateLayer(fp, "Areas", "", nullptr);
  const GDBVertex square[] = {{1, 1, 0}, {1, 3, 0}, {3, 3, 0}, {3, 1, 0}, {1, 1, 0}};
  GDBSetVertices(areas, GDBCreateShape(areas, -1), 5, square);
  const int bitmap = GDBSegCreate(fp, "Bitmap", "", LAYERDEF_BITMAP);
  GDBVertex lower, upper;
  {
    Recorder op;
    op.SetMask(fp, LAYERDEF_VECTOR, GDBLayer2Segment(areas), 0);
    op.GetMaskExtents(&lower, &upper);
    // Before a region is set the extents are practically unbounded, even though the mask itself
    // covers only 1 to 3.
    EXPECT_EQ(lower.x, -1e35);
    EXPECT_EQ(upper.y, 1e35);
    // The region spans x 2 to 6 and y 2 to 2.5. Joined with the square from 1 to 3 on both axes,
    // it gives 1, 1 as the lower corner and 6, 3 as the upper.
    op.SetRegion(2, 2, 4, 0.5);
    op.GetMaskExtents(&lower, &upper);
    EXPECT_EQ(lower.x, 1);
    EXPECT_EQ(lower.y, 1);
    EXPECT_EQ(upper.x, 6);
    EXPECT_EQ(upper.y, 3);
  }
  {
    Recorder op;
    op.SetMask(fp, LAYERDEF_BITMAP, bitmap, 0);
    // The same region as above, but with a bitmap mask it comes back unchanged, its upper y being
    // 2 + 0.5.
    op.SetRegion(2, 2, 4, 0.5);
    op.GetMaskExtents(&lower, &upper);
    EXPECT_EQ(lower.x, 2);
    EXPECT_EQ(upper.y, 2.5);
  }
  IDBClose(fp);
}

// Shapes cut to the region, then to the mask: areas and lines keep their
// part inside both, a shape outside the region is left empty.
TEST(LayerOverlayTest, ShapesAreCutToTheRegionAndTheMask) {
  IDBRegister();
  TempDir dir;
  FILE* fp = Raster(dir, "c.zyq", 4, 4, 0, 4);
  GDBLayer_t* areas = GDBCreateLayer(fp, "Areas", "", nullptr);
  GDBAddField(areas, "RingStart", GDB_FIELD_COUNTED_INT, nullptr);
  const GDBVertex square[] = {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}, {0, 0, 0}};
  GDBSetVertices(areas, GDBCreateShape(areas, -1), 5, square);
  GDBLayer_t* shapes = GDBCreateLayer(fp, "Shapes", "", nullptr);
  GDBAddField(shapes, "RingStart", GDB_FIELD_COUNTED_INT, nullptr);
  Recorder op;
  op.SetMask(fp, LAYERDEF_VECTOR, GDBLayer2Segment(areas), 0);
  // The mask covers x 0 to 1, so a shape from -1 to 5 keeps 0 to 0.75: its left end is set by the
  // mask and its right end by the region. Skipping either cut would move one of them.
  op.SetRegion(-0.5, -5, 1.25, 10);  // x -0.5 ... 0.75
  struct Case {
    std::vector<GDBVertex> vertices;
    double low, high;  // x extent of what is left; none when low > high
    const char* what;
  } cases[] = {
      {{{-1, 0.25, 0}, {-1, 0.75, 0}, {5, 0.75, 0}, {5, 0.25, 0}, {-1, 0.25, 0}}, 0, 0.75, "an area"},
      {{{-1, 0.5, 0}, {5, 0.5, 0}}, 0, 0.75, "a line"},
      {{{3, 0.25, 0}, {3, 0.75, 0}, {4, 0.75, 0}, {4, 0.25, 0}, {3, 0.25, 0}}, 1, 0, "outside the region"},
  };
  for (const Case& c : cases) {
    const int id = GDBCreateShape(shapes, -1);
    GDBSetVertices(shapes, id, static_cast<int>(c.vertices.size()), c.vertices.data());
    // GetUnderMaskVector changes the shape it is given, so it works on a copy and the stored shape
    // stays whole.
    GDBShape* shape = GDBShapeCopy(shapes, GDBGetShapeRef(shapes, id));
    op.GetUnderMaskVector(shapes, shape);
    if (c.low > c.high) {
      EXPECT_EQ(shape->nVertices, 0) << c.what;
    } else {
      ASSERT_GT(shape->nVertices, 0) << c.what;
      double low = 9, high = -9;
      for (int k = 0; k < shape->nVertices; ++k) {
        low = std::min(low, shape->pasVertices[k].x);
        high = std::max(high, shape->pasVertices[k].x);
      }
      EXPECT_NEAR(low, c.low, 1e-9) << c.what;
      EXPECT_NEAR(high, c.high, 1e-9) << c.what;
    }
    GDBShapeFree(shapes, shape);
  }
  // An empty source empties the target.
  GDBShape* target = GDBShapeCopy(shapes, GDBGetShapeRef(shapes, GDBGetFirst(shapes)));
  GDBShape* empty = GDBShapeAlloc(shapes);
  // The return value is 0 when nothing is left, yet the target is still changed: its old vertices
  // must not survive.
  EXPECT_EQ(op.MoveShapeGeometry(shapes, target, empty), 0);
  EXPECT_EQ(target->nVertices, 0);
  GDBShapeFree(shapes, target);
  GDBShapeFree(shapes, empty);
  IDBClose(fp);
}

}  // namespace layeroverlay_test
