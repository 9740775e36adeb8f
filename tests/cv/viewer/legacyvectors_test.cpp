// Vector segments read into contexts: extents, the overlapping tree and
// its depth, the preset colours, shapes drawn over an image window, the
// window's cursor boxes and the panning that follows the cursor; and the
// views through which legacy vector data is drawn in image windows.

#include "cv/viewer/legacyvectors.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "../../wux/win/pixfixture.h"
#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/vocabulary.h"
#include "base/xom/dispatcher.h"
#include "cv/viewer/imagewindow.h"
#include "cv/viewer/legacycontext.h"
#include "cv/viewer/legacyvecdata.h"
#include "cv/viewer/legacyvecview.h"
#include "gearkit/legacygeoref.h"
#include "gearkit/wuevents.h"
#include "gearkit/wuutil.h"
#include "testsupport.h"
#include "wux/win/winmain.h"

namespace legacyvectors_test {

namespace {

using Line = std::vector<GDBVertex>;

class VectorsTest : public PixmapTest {
 protected:
  void SetUp() override {
    PixmapTest::SetUp();
    WUEnsureDispatcher();
    IDBRegister();
  }
  void Pump() { PumpAll(); }
  // A native file of 20 x 20 pixels with one vector segment of the lines.
  FILE* File(const char* name, const std::vector<Line>& lines, int* segment) {
    const std::string path = dir_.file(name);
    FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), 20, 20, 1, 1, "BAND");
    EXPECT_NE(fp, nullptr);
    GDBLayer_t* layer = GDBCreateLayer(fp, "Lines", "Some lines", "");
    for (const Line& line : lines)
      GDBSetVertices(layer, GDBCreateShape(layer, -1), static_cast<int>(line.size()), line.data());
    *segment = layer->nSegment;
    GDBClose(fp);
    return GDBOpen(path.c_str(), "r");
  }
  // Pops the window up, repaints the image window whole and answers a
  // reader of its pixels.
  auto ShowAndRepaint(ImageWindow_t* image) {
    window_->Popup(0, static_cast<const WUXArray*>(nullptr));
    Pump();
    const XOMRect whole(-1, -1, -1, -1);
    RepaintImageWindow(image, &whole);
    Pump();
    return
        [image](int x, int y) { return NWTestWindowPixel(static_cast<NWHWND>(image->pixmap->GetNTVElement()), x, y); };
  }
  TempDir dir_;
};

TEST_F(VectorsTest, ASegmentIsReadIntoTheContextWithItsExtentsNamesAndTree) {
  int segment = 0;
  FILE* fp = File("lines.zyq", {{{1, 1, 0}, {9, 15, 0}}, {{3, 3, 0}}, {{12, 2, 0}, {18, 2, 0}, {18, 19, 0}}}, &segment);
  ASSERT_NE(fp, nullptr);
  Context_t* context = CreateNamedContext("Vectors", 20, 20, 1);
  VectorData_t* data = ReadVectorSegment(fp, segment, context, nullptr);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->count, 3);
  EXPECT_EQ(data->vertexCounts[2], 3);
  EXPECT_EQ(data->vertices[2][4], 18);
  EXPECT_EQ(data->vertices[2][5], 19);
  EXPECT_EQ(data->bufferUsed, 6 * 16);
  EXPECT_STREQ(data->description, "Some lines");
  EXPECT_EQ(data->source.kind, 2);
  EXPECT_EQ(data->source.channel, segment);
  EXPECT_EQ(data->source.source.width, 20);
  ASSERT_EQ(context->vectorSegments.size(), 1u);
  EXPECT_NE(data->tree, nullptr);
  EXPECT_EQ(data->treeDepth, 2);
  EXPECT_EQ(data->bounds[0], 1);
  EXPECT_EQ(data->bounds[3], 18);
  // An invalid handle gives nothing.
  EXPECT_EQ(ReadVectorSegment(nullptr, segment, context, nullptr), nullptr);
  SendDestroy(context);
  Pump();
  GDBClose(fp);
}

TEST_F(VectorsTest, EqualXExtentsGetAWidthAndShapesOnOnePointBuildNoTree) {
  int segment = 0;
  FILE* fp = File("upright.zyq", {{{5, 1, 0}, {5, 9, 0}}}, &segment);
  VectorData_t* upright = ReadVectorSegment(fp, segment, nullptr, nullptr);
  ASSERT_NE(upright, nullptr);
  EXPECT_NEAR(upright->bounds[2], 0.01, 1e-9);
  EXPECT_NEAR(upright->bounds[3], 8, 1e-9);
  SendDestroy(upright);
  GDBClose(fp);
  // Shapes all on one point: bounds computed from them are empty.
  VectorData_t* points = CreateVectorData(2, 2);
  ASSERT_NE(points, nullptr);
  points->count = 2;
  points->buffer[0] = points->buffer[1] = 4;
  for (int k = 0; k < 2; k++) {
    points->vertexCounts[k] = 1;
    points->vertices[k] = points->buffer;
  }
  BuildVectorTree(points);
  EXPECT_EQ(points->tree, nullptr);
  EXPECT_EQ(points->bounds[0], 4);
  EXPECT_EQ(points->bounds[2], 0);
  SendDestroy(points);
  Pump();
}

TEST_F(VectorsTest, TheTreeTakesBoxesOnItsBoundsAndCentralThirdsGoToAChild) {
  VectorTreeNode_t root;
  root.xmax = root.ymax = 90;
  // Exactly on the bounds: this node, not below.
  EXPECT_EQ(VectorTreeInsert(&root, 0, 0, 90, 0, 90, 3), 1);
  EXPECT_EQ(root.shapes, std::vector<int>{0});
  // Across the middle, inside the central third: child 0 covers 0..60.
  EXPECT_EQ(VectorTreeInsert(&root, 1, 40, 50, 40, 50, 2), 1);
  ASSERT_NE(root.children[0], nullptr);
  EXPECT_EQ(root.children[0]->shapes, std::vector<int>{1});
  EXPECT_EQ(root.children[0]->xmax, 60);
  // Right bottom corner: child 3 from 30 to 90.
  EXPECT_EQ(VectorTreeInsert(&root, 2, 70, 80, 70, 80, 2), 1);
  ASSERT_NE(root.children[3], nullptr);
  EXPECT_EQ(root.children[3]->xmin, 30);
  EXPECT_EQ(root.children[3]->shapes, std::vector<int>{2});
  EXPECT_EQ(VectorTreeInsert(&root, 3, -1, 5, 0, 5, 2), 0);
  for (VectorTreeNode_t*& child : root.children) {
    DestroyVectorTree(child);
    child = nullptr;
  }
  struct Case {
    int shapes, depth;
  } cases[] = {{0, 2}, {1, 2}, {500, 2}, {1700, 3}, {6500, 4}, {10000000, 6}};
  for (const Case& c : cases) EXPECT_EQ(VectorTreeDepth(c.shapes), c.depth) << c.shapes;
}

TEST_F(VectorsTest, TheSeventeenthVectorDataGetsTheFirstPresetColourAgain) {
  std::vector<VectorData_t*> made;
  for (int i = 0; i < 16; i++) {
    made.push_back(CreateVectorData(1, 1));
    AssignVectorDataColour(made.back());
    if (made.back()->colour == XOMColor(255, 0, 0)) break;
  }
  ASSERT_TRUE(made.back()->colour == XOMColor(255, 0, 0));
  const XOMColor second(0, 255, 0), last(255, 255, 100);
  for (int i = 1; i <= 16; i++) {
    made.push_back(CreateVectorData(1, 1));
    AssignVectorDataColour(made.back());
    if (i == 1) EXPECT_TRUE(made.back()->colour == second);
    if (i == 15) EXPECT_TRUE(made.back()->colour == last);
  }
  EXPECT_TRUE(made.back()->colour == XOMColor(255, 0, 0));
  for (VectorData_t* data : made) SendDestroy(data);
  Pump();
}

TEST_F(VectorsTest, CompactingDropsShapesWithoutVertices) {
  double a[2] = {1, 1}, c[4] = {2, 2, 3, 3};
  double* vertices[3] = {a, nullptr, c};
  int counts[3] = {1, 2, 2}, types[3] = {2, 1, 1}, groups[3] = {7, 8, 9}, attributes[3] = {0, 0, 5};
  int count = 3;
  EXPECT_EQ(CompactVectorShapes(&count, vertices, counts, types, groups, attributes), 1);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(vertices[1], c);
  EXPECT_EQ(groups[1], 9);
  EXPECT_EQ(attributes[1], 5);
  EXPECT_EQ(CompactVectorShapes(&count, vertices, counts, types, groups, attributes), 0);
}

TEST_F(VectorsTest, CursorBoxesStopAtTheWindowEdges) {
  ImageWindow_t window;
  ImageWindowInit(&window, "Cursors", 100, 50);
  window.width = 100;
  window.height = 50;
  struct Case {
    double x, y;
    int bx, bw, by, bh;
  } cases[] = {{3, 20, 0, 11, 13, 15}, {50, 0, 43, 15, 0, 8}, {97, 49, 90, 10, 42, 8}, {-20, 20, 0, 0, 13, 15}};
  for (const Case& c : cases) {
    window.cursor[0] = c.x;
    window.cursor[1] = c.y;
    XOMRect box;
    ImageWindowCursorBox(&window, 0, &box);
    EXPECT_EQ(box.x, c.bx) << c.x;
    EXPECT_EQ(box.width, c.bw) << c.x;
    EXPECT_EQ(box.y, c.by) << c.y;
    EXPECT_EQ(box.height, c.bh) << c.y;
  }
}

TEST_F(VectorsTest, TheOuterThirtySecondOfAZoomedWindowRecentresWithoutPassingTheEdge) {
  ImageWindow_t window;
  ImageWindowInit(&window, "Pan", 64, 64);
  // No planes to repaint under the cursor.
  window.drawingHeld = 1;
  window.width = window.height = 100;
  window.view = XOMRect(40, 40, 32, 32);
  int views = 0;
  window.AddCallback(
      WViewChangeEvent::Code, [](XOMEvent* e) { ++*static_cast<int*>(e->GetUserData()); }, EvImmediate, nullptr,
      &views);
  // Inside the band: stays.
  SetImageWindowCursor(&window, 0, 50, 50);
  EXPECT_EQ(window.view.x, 40);
  EXPECT_EQ(views, 0);
  // Window x 63 is past 64 - 64 / 32: the view centres on (71.5, 50) ...
  SetImageWindowCursor(&window, 0, 71.5, 50);
  EXPECT_EQ(window.view.x, 55);
  EXPECT_EQ(window.view.y, 34);
  EXPECT_EQ(views, 1);
  // ... but never past the image's right edge.
  SetImageWindowCursor(&window, 0, 86.9, 50);
  EXPECT_EQ(window.view.x, 68);
  SetImageWindowCursor(&window, 0, 99.9, 50);
  EXPECT_EQ(window.view.x, 68);
  EXPECT_EQ(views, 2);
  EXPECT_EQ(window.cursor[0], 99.9);
  // Creation flag 8 keeps the view still.
  window.flags |= 8;
  SetImageWindowCursor(&window, 0, 68, 50);
  EXPECT_EQ(window.view.x, 68);
  // Neither cursor shown: the position is not taken.
  window.cursorVisible[0] = 0;
  SetImageWindowCursor(&window, 0, 10, 10);
  EXPECT_EQ(window.cursor[0], 68);
  window.RemoveCallback(-1, nullptr, EvAny, nullptr, nullptr);
}

TEST_F(VectorsTest, SegmentShapesAreDrawnOverTheWindowInTheirColour) {
  int segment = 0;
  // A horizontal line on row 5, a point at (14, 14) and a vertical line.
  FILE* fp = File("drawn.zyq", {{{2, 5, 0}, {12, 5, 0}}, {{14, 14, 0}}, {{17, 1, 0}, {17, 18, 0}}}, &segment);
  OpenDisplay();
  window_ = new WUXWindow(display_, "W", wuxXOff, 0, wuxYOff, 0, wuxWindowStyle, 1, wuxMargin, 0, wuxEnd);
  Context_t* context = CreateNamedContext("Drawn", 20, 20, 1);
  SetGeorefUnits(context->georef, "PIXEL", nullptr);
  ImageWindow_t* image = CreateImageWindow(window_, 0, "Drawn", 20, 20, 0, 0);
  image->width = image->height = 20;
  image->cursorVisible[0] = 0;
  context->imageWindow = image;
  TieImageToGun(image, context->planes[0], nullptr, 4);
  VectorData_t* data = ReadVectorSegment(fp, segment, context, nullptr);
  ASSERT_NE(data, nullptr);
  data->colour = XOMColor(0, 255, 0);
  image->vectorSets.push_back(data);
  const auto at = ShowAndRepaint(image);
  // File and context are both PIXEL: the identity maps one onto the other.
  EXPECT_EQ(at(7, 5), 0x00FF00u);
  EXPECT_EQ(at(7, 7), 0u);
  EXPECT_EQ(at(17, 10), 0x00FF00u);
  // The single point is a 7-pixel cross.
  for (int d = -3; d <= 3; d++) {
    EXPECT_EQ(at(14 + d, 14), 0x00FF00u) << d;
    EXPECT_EQ(at(14, 14 + d), 0x00FF00u) << d;
  }
  EXPECT_EQ(at(13, 13), 0u);
  image->vectorSets.clear();
  SendDestroy(context);
  Pump();
  GDBClose(fp);
}

TEST_F(VectorsTest, AVectorViewDrawsPixelDataClippedAndCrossesAndOutlivesItsWindow) {
  int segment = 0;
  // A line from far left of the window along row 10, and a single point.
  FILE* fp = File("view.zyq", {{{-5000, 10, 0}, {30, 10, 0}}, {{20, 30, 0}}}, &segment);
  OpenDisplay();
  window_ = new WUXWindow(display_, "W", wuxXOff, 0, wuxYOff, 0, wuxWindowStyle, 1, wuxMargin, 0, wuxEnd);
  Context_t* context = CreateNamedContext("Viewed", 40, 40, 1);
  ImageWindow_t* image = CreateImageWindow(window_, 0, "Viewed", 40, 40, 0, 0);
  image->width = image->height = 40;
  image->cursorVisible[0] = 0;
  TieImageToGun(image, context->planes[0], nullptr, 4);
  SetGeorefUnits(image->georef, "UTM 11 D000", nullptr);
  GeorefSetTransform(image->georef, 500000, 30, 4000000, -30, 0, 0, 0);
  context->imageWindow = image;
  GDBVecData* data = CreateGDBVecData(GDBGetLayer(fp, segment));
  ASSERT_NE(data, nullptr);
  const XOMColor green(0, 255, 0);
  data->SetColours(&green, nullptr);
  data->AddWindow(image);
  GDBVecView* view = data->ViewFor(image);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(GDBVecData::EditedWindow() != nullptr, true);
  Pump();
  // PIXEL data over a UTM window: the identity.
  const double* t = view->viewGeoref->transform;
  EXPECT_EQ(view->viewGeoref->kind, 5);
  EXPECT_EQ(t[Georef_t::X0], 0);
  EXPECT_EQ(t[Georef_t::A], 1);
  EXPECT_EQ(t[Georef_t::Y0], 0);
  EXPECT_EQ(t[Georef_t::E], 1);
  const auto at = ShowAndRepaint(image);
  // The far line is clipped to the window: row 10 from the left edge to
  // x 30, nothing beyond it and nothing on other rows.
  for (int x = 0; x <= 30; x++) EXPECT_EQ(at(x, 10), 0x00FF00u) << x;
  EXPECT_EQ(at(32, 10), 0u);
  for (int x = 0; x < 40; x++) {
    EXPECT_EQ(at(x, 9), 0u) << x;
    EXPECT_EQ(at(x, 11), 0u) << x;
  }
  // The point: a cross of 7 pixels each way, nothing on its diagonal.
  for (int d = -3; d <= 3; d++) {
    EXPECT_EQ(at(20 + d, 30), 0x00FF00u) << d;
    EXPECT_EQ(at(20, 30 + d), 0x00FF00u) << d;
  }
  EXPECT_EQ(at(21, 31), 0u);
  // Coordinates: window pixel (20, 30) is centred on the point's place.
  GDBVertex p{20, 30, 0};
  view->WindowToGeoref(&p, 1, 0);
  EXPECT_EQ(p.x, 20.5);
  EXPECT_EQ(p.y, 30.5);
  // Without its window the view draws nothing and still converts.
  const XOMRect whole(-1, -1, -1, -1);
  context->imageWindow = nullptr;
  SendDestroy(image);
  Pump();
  EXPECT_EQ(view->window, nullptr);
  view->Repaint(&whole, nullptr);
  GDBVertex q{7, 8, 0};
  GDBVertex* copied = view->GeorefToWindow(&q, 1, 1);
  EXPECT_EQ(copied->x, 7);
  EXPECT_EQ(copied->y, 8);
  std::free(copied);
  SendDestroy(data);
  SendDestroy(context);
  Pump();
}

}  // namespace

}  // namespace legacyvectors_test
