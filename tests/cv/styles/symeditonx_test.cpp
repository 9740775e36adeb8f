// The symbol editor driven by a person at the X server: opened from the
// symbol file's pop-up in the project tree, a new symbol drawn as a square
// with the polygon tool and saved is in the symbol file read again, and the
// map's point drawn with that symbol shows the square.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/specialfields.h"
#include "base/gdbfrmts/registration.h"
#include "base/omxrst/artstyle.h"
#include "base/omxrst/artsymbols.h"
#include "base/omxrst/repbuilders.h"
#include "base/omxrst/rsttable.h"
#include "base/omxrst/tkvlut.h"
#include "base/xom/dispatcher.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/actionregistry.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/rst.h"
#include "cv/mapmodel/rstmgr.h"
#include "cv/mapmodel/tyrnaction.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/styles/symedit.h"
#include "cv/styles/symeditactions.h"
#include "cv/styles/symview.h"
#include "cv/viewer/messagebar.h"
#include "cv/viewer/projectview.h"
#include "cv/viewer/viewercommands.h"
#include "cv/viewer/viewwindow.h"
#include "cv/viewer/wuxview.h"
#include "panels/onscreen.h"
#include "programstart.h"
#include "screenperson.h"
#include "shapefilefixture.h"
#include "testsupport.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/menu.h"
#include "wux/window.h"

namespace symeditonx_test {

namespace {

using screenperson::OnProgram;
using screenperson::OnProgramOr;
using screenperson::Person;

// A symbol file holding one square, symbol 12.
void WriteSymbolFile(const std::string& path) {
  ARTStyleList_t* list = ARTAllocStyleList();
  // ASSERT returns only from this helper, so the calling test goes on after a failure here.
  ASSERT_TRUE(ARTCreateSymbolDataSet(list, path.c_str(), GDB_FORMAT_NATIVE)) << path;
  GDBLayer_t* layer = ARTGetSymbolDataSet(list, 0)->layer;
  // The first corner is repeated as the fifth vertex, which closes the ring. The polygon read back
  // at the end of the test is expected in the same form.
  const GDBVertex square[] = {{-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}, {1, -1, 0}, {-1, -1, 0}};
  const int id = GDBCreateShape(layer, -1);
  GDBSetVertices(layer, id, 5, square);
  int32_t ids[] = {id};
  EXPECT_TRUE(ARTSetSymbol(list, 12, "Square", ids, 1));
  ARTCloseSymbolDataSet(list);
  ARTDestroyStyleList(list);
}

// Searches the tree depth first for the symbol file node of the given table. A node of another
// table is passed over, though its children are still searched. A null item gives null, so a tree
// without a root is simply a miss.
SymbolFileItem* FindSymbolFileItem(GenericItem* item, const RSTAbstract* rst) {
  if (!item) return nullptr;
  if (auto* file = dynamic_cast<SymbolFileItem*>(item))
    if (file->GetRST() == rst) return file;
  for (int i = 0; i < item->GetCount(); ++i)
    if (SymbolFileItem* found = FindSymbolFileItem(static_cast<GenericItem*>(item->GetItem(i)), rst)) return found;
  return nullptr;
}

// Looked up afresh on each call; null while no symbol view is active or its editor is of another
// class. The test waits once for a non-null result and relies on it from then on.
SYMEdit* Editor() {
  auto* view = dynamic_cast<TYRNSYMView*>(GetActiveSymbolView());
  return view ? dynamic_cast<SYMEdit*>(view->GetEditor()) : nullptr;
}

// A name without a registered action does nothing and reports nothing, so a misspelt command shows
// up only in a later check of its effect.
void Invoke(const char* name) {
  if (TYRNAction* action = FindAction(name)) action->Invoke(nullptr, 0, nullptr);
}

// The red pixels of the screen around a point, and their box.
struct RedSpot {
  int count = 0;
  // The box starts inside out, so the first red pixel sets all four sides. Without red pixels
  // right - left is -1 - 2^30, a negative number that still fits an int and counts as narrower
  // than any real spot.
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
};
// Grabs a square of 2 * half pixels a side with the point at its middle. The box is in the grab's
// own coordinates, not the screen's: with half 40 the point itself is at 40, 40.
RedSpot RedAround(const Person& p, NWPoint at, int half) {
  RedSpot spot;
  const std::vector<uint32_t> pixels = p.Pixels(at.x - half, at.y - half, 2 * half, 2 * half);
  for (size_t i = 0; i < pixels.size(); ++i) {
    const uint32_t r = (pixels[i] >> 16) & 0xFF, g = (pixels[i] >> 8) & 0xFF, b = pixels[i] & 0xFF;
    if (r < 200 || g > 60 || b > 60) continue;
    const int x = static_cast<int>(i) % (2 * half), y = static_cast<int>(i) / (2 * half);
    ++spot.count;
    spot.left = std::min(spot.left, x), spot.right = std::max(spot.right, x);
    spot.top = std::min(spot.top, y), spot.bottom = std::max(spot.bottom, y);
  }
  return spot;
}

// Each symbol id of the file with the vertices of its shapes, as a reader
// that never saw the editor finds them.
std::vector<std::pair<int, std::vector<GDBVertex>>> ReadBack(const std::string& path, int segment) {
  // Gives one entry per shape, so a symbol made of two shapes appears twice under its id. A file
  // or layer that cannot be had gives an empty list, which the caller sees as missing symbols.
  std::vector<std::pair<int, std::vector<GDBVertex>>> found;
  FILE* fp = GDBOpen(path.c_str(), "r");
  GDBLayer_t* layer = fp ? GDBGetLayer(fp, segment) : nullptr;
  for (int id = layer ? GDBGetNext(layer, -1) : -1; id != -1; id = GDBGetNext(layer, id)) {
    int count = 0;
    GDBVertex* v = GDBGetVerticesRef(layer, id, &count);
    found.push_back({GDBGetGroupId(layer, id), v ? std::vector<GDBVertex>(v, v + count) : std::vector<GDBVertex>()});
  }
  if (fp) GDBClose(fp);
  return found;
}

// The body first sets up the project, then hands over to the person. From there the viewer's and
// editor's objects are touched only inside OnProgram and OnProgramOr; between those calls the
// person sends input, looks at the screen, waits or reads the file.
TEST(SymbolEditorOnX, TheNodesPopupOpensTheEditorAndASquareDrawnAndSavedIsInTheFileAndOnTheMap) {
  if (!screenperson::OnXServer()) GTEST_SKIP() << "runs on an X server only";
  IN_FRESH_PROCESS([] {
    TempDir dir;
    ALLRegister();
    const std::string image = dir.file("image.zyq");
    FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, image.c_str(), 8, 8, 1, 1, "BAND");
    ASSERT_NE(fp, nullptr);
    GDBClose(fp);
    const std::string symbols = dir.file("shapes.sym");
    WriteSymbolFile(symbols);
    ASSERT_TRUE(programstart::StartLikeTheProgram(dir, "", image));
    ASSERT_TRUE(programstart::PumpUntil([] {
      return ViewerWindow() && ViewerCurrentMap() &&
             NWTestNativeWindow(static_cast<NWHWND>(ViewerWindow()->GetToolkitWindow()->GetNTVElement())) != 0;
    }));
    programstart::Settle();
    gpoDispatcher->InstallGUIDispatcher(WUXProcessEvent);
    TYRNMap* map = ViewerCurrentMap();
    RSTAbstract* rst = map->FindRSTById(map->NewRST(1, 0, 1));
    ASSERT_NE(rst, nullptr);
    ASSERT_TRUE(rst->LinkSymbolDataSet(symbols.c_str()));
    TYRNViewWindow* mainWindow = ViewerWindow();
    // A point of the map drawn in red with symbol 50, which the file does
    // not have yet.
    std::vector<int> segments;
    const std::string points = shapefilefixture::WriteShapeFile(dir, "points.zyq", {{{{4, 4, 0}}}}, &segments);
    TYRNMapVectorLayer* pointLayer =
        shapefilefixture::ShowLayer(ViewerProject(), map, map->GetCurrentArea(), points, segments[0]);
    ASSERT_NE(pointLayer, nullptr);
    GDBLayer_t* pointData = pointLayer->GetGDBLayer();
    ASSERT_GE(GDBAddField(pointData, "REPCode", 3, nullptr), 0);
    LUTSetRepCodeField(pointData, "REPCode");
    // The point finds its style by this text: it has to equal the key "S" under which the style is
    // added to the table below.
    LUTSetRepCode(pointData, GDBGetNext(pointData, -1), "S");
    OMXColor2_t red{};
    red.c.byte[0] = 255;
    red.space = OMX_RGB;
    ARTSymbolStruct_t drawnWith{50, const_cast<char*>(symbols.c_str())};
    ARTPart_t* part = REPCreatePointSymbolPart(8, &red, 20.0, &drawnWith, 0);
    rst->CreateGroup("Points", 1, 0);
    ASSERT_GE(rst->AddStyle(ARTBuildStyle("S", 1, 1, 1, &part), "S", 0), 0);
    pointLayer->SetRST(dynamic_cast<RST*>(rst));
    programstart::Settle();
    NWPoint point{};
    // The map position is turned into whole view pixels and then into screen coordinates. The wait
    // goes on while the raster size is pending, because a position worked out before that is
    // settled need not be where the point ends up.
    ASSERT_TRUE(programstart::PumpUntil([&] {
      TYRNWUXView* view = mainWindow->GetView();
      if (!view || view->IsRasterSizePending()) return false;
      const auto v = shapefilefixture::ViewPosition(pointLayer, view, 4, 4);
      point = {static_cast<int>(std::lround(v.first)), static_cast<int>(std::lround(v.second))};
      return NWClientToScreen(static_cast<NWHWND>(view->GetPixmap()->GetNTVElement()), &point) != 0;
    }));
    ASSERT_TRUE(programstart::PumpUntil([&] {
      TYRNProjectView* tree = TYRNGetProjectView(mainWindow);
      return tree && FindSymbolFileItem(static_cast<GenericItem*>(tree->GetTree(0)->GetRoot()), rst);
    })) << "the symbol file has no node in the project tree";
    const std::string title = "Symbol Editor [" + symbols + "]";

    screenperson::WithPerson([&](const Person& p) {
      // Without its symbol the point shows as a small marker.
      const RedSpot before = RedAround(p, point, 40);
      // The bounds here and after the save leave a gap: a difference under 6 is the marker, one
      // over 10 the square, so neither can pass for the other.
      EXPECT_LT(before.right - before.left, 6) << "drawn before the symbol exists";
      // The node's pop-up entry, as a person picks it.
      const bool picked = OnProgram([&] {
        TYRNProjectView* tree = TYRNGetProjectView(mainWindow);
        SymbolFileItem* node = FindSymbolFileItem(static_cast<GenericItem*>(tree->GetTree(0)->GetRoot()), rst);
        if (!node) return false;
        node->BuildPopupMenu();
        WUXPopupItem* popup = node->GetPopupMenu();
        WUXElement* entry = popup ? popup->GetChildren().Find("EditSymbolDatasetByIndexPI") : nullptr;
        if (entry) entry->SendEvent(new WUXSelectEvent(entry));
        return entry != nullptr;
      });
      ASSERT_TRUE(picked) << "no entry to edit the symbol set";
      ASSERT_NE(p.WaitForWindow(title).xid, 0u) << title;
      // The window showing does not yet mean that the editor can be reached through the active
      // view, so that is awaited separately.
      ASSERT_TRUE(Person::WaitUntil([] { return OnProgramOr([] { return Editor() != nullptr; }, false); },
                                    std::chrono::seconds(10)));
      EXPECT_EQ(OnProgramOr(
                    [] {
                      MessageBarPane* pane = Editor()->GetView()->GetMessageBar()->FindPane("Symbol Id");
                      return std::string(pane && pane->GetShownText() ? pane->GetShownText() : "");
                    },
                    std::string()),
                "Symbol: None");

      // A new symbol 50, its id typed into the dialog and OK pressed.
      OnProgram([] { Invoke("SymbolEditorCreate"); });
      ASSERT_NE(p.WaitForWindow("Attributes").xid, 0u);
      NWPoint ok{};
      ASSERT_TRUE(OnProgramOr(
          [&] {
            SYMIdDialog* dialog = Editor()->GetNewSymbolDialog();
            if (!dialog) return false;
            dialog->GetIdField()->SetText("50", 1);
            dialog->GetDescriptionField()->SetText("Box", 1);
            return onscreen::Middle(dialog->GetWindow()->FindElement("OkB"), &ok);
          },
          false));
      p.Click(ok.x, ok.y);
      ASSERT_TRUE(
          Person::WaitUntil([] { return OnProgramOr([] { return Editor()->GetCurrentSymbol() == 50; }, false); },
                            std::chrono::seconds(10)));

      // The square's corners on the screen, in the working layer's units.
      const std::vector<std::pair<double, double>> corners = {{-0.5, -0.5}, {0.5, -0.5}, {0.5, 0.5}, {-0.5, 0.5}};
      std::vector<NWPoint> at;
      ASSERT_TRUE(OnProgramOr(
          [&] {
            TYRNMapVectorLayer* layer = Editor()->GetWorkingLayer();
            TYRNWUXView* view = Editor()->GetView()->GetView();
            if (!layer || !view || view->IsRasterSizePending()) return false;
            auto* hwnd = static_cast<NWHWND>(view->GetPixmap()->GetNTVElement());
            at.clear();
            for (const auto& c : corners) {
              double px = 0, py = 0, vx = 0, vy = 0;
              // Three steps lead from the layer's units to the screen: to paper, to the view's
              // raster, and from its rounded pixels to screen coordinates.
              layer->GetArea()->LayerGeorefToPaper(layer, c.first, c.second, &px, &py);
              view->MapToRaster(px, py, &vx, &vy);
              NWPoint point{static_cast<int>(std::lround(vx)), static_cast<int>(std::lround(vy))};
              NWClientToScreen(hwnd, &point);
              at.push_back(point);
            }
            return true;
          },
          false));
      // The first two corners are one layer unit apart, so this is the number of pixels per unit.
      // Rounding shifts a corner by up to half a pixel, which is 0.02 units at 25 pixels per unit
      // and less on a larger view.
      ASSERT_GT(std::abs(at[1].x - at[0].x), 20) << "the square is too small to draw";

      OnProgram([] { Invoke("NewPolygon"); });
      // Stops one corner short: three single clicks, then the fourth corner gets the double click.
      // The pause after the loop keeps the third click from being counted into that double click.
      for (size_t i = 0; i + 1 < at.size(); ++i) p.Click(at[i].x, at[i].y);
      // The last corner double-clicked, which closes the polygon.
      std::this_thread::sleep_for(std::chrono::milliseconds(600));
      Display* server = XOpenDisplay(nullptr);
      ASSERT_NE(server, nullptr);
      // A faked button press happens wherever the pointer is, so the move goes first, and XSync
      // makes sure the server has handled it before a press is sent.
      XTestFakeMotionEvent(server, DefaultScreen(server), at.back().x, at.back().y, 0);
      XSync(server, False);
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      for (int i = 0; i < 2; ++i) {
        XTestFakeButtonEvent(server, 1, True, 0);
        XTestFakeButtonEvent(server, 1, False, 0);
      }
      XSync(server, False);
      XCloseDisplay(server);
      ASSERT_TRUE(Person::WaitUntil(
          [] {
            return OnProgramOr(
                [] {
                  GDBLayer_t* work = Editor()->GetWorkingLayer()->GetGDBLayer();
                  return GDBGetNext(work, -1) != -1;
                },
                false);
          },
          std::chrono::seconds(10)))
          << "no polygon drawn";

      const int segment = OnProgramOr([] { return Editor()->GetSymbolLayer()->nSegment; }, -1);
      OnProgram([] { Invoke("SymbolEditorSave"); });
      // There is no wait here: the file is read as soon as OnProgram returns, which relies on the
      // save having finished by then.
      const auto saved = ReadBack(symbols, segment);
      // Stays empty when symbol 50 was not saved, so the size check fails. Five vertices are the
      // four corners and the first one again.
      std::vector<GDBVertex> box;
      for (const auto& symbol : saved)
        if (symbol.first == 50) box = symbol.second;
      ASSERT_EQ(box.size(), 5u) << "the saved symbol 50 is not one closed polygon";
      // The vertices are compared in the order of the clicks, so a polygon saved from another
      // corner or the other way round fails too.
      for (size_t i = 0; i < corners.size(); ++i) {
        SCOPED_TRACE(i);
        // Within a pixel of where the person clicked.
        EXPECT_NEAR(box[i].x, corners[i].first, 0.02);
        EXPECT_NEAR(box[i].y, corners[i].second, 0.02);
      }
      EXPECT_NEAR(box[4].x, box[0].x, 1e-12);
      EXPECT_NEAR(box[4].y, box[0].y, 1e-12);
      // Each match adds 1, so a symbol 12 that was lost gives 0 and one written twice gives 2.
      int twelve = 0;
      for (const auto& symbol : saved) twelve += symbol.first == 12;
      EXPECT_EQ(twelve, 1) << "the other symbol stays";

      // Closed, the editor uncovers the map, whose point now shows the
      // square.
      OnProgram([] { Invoke("SymbolEditorClose"); });
      EXPECT_TRUE(Person::WaitUntil([&] { return !p.Showing(title); }, std::chrono::seconds(10)));
      // The map redraws after the editor goes, perhaps more than once: the
      // spot is read once it is drawn and has stayed the same for three
      // looks, not in the middle of a redraw.
      RedSpot spot;
      // Counts looks equal to the one before: of three equal looks the second gives 1 and the
      // third 2, which ends the wait. Equal empty looks count as well, but the width condition
      // keeps them from ending it.
      int steady = 0;
      Person::WaitUntil(
          [&] {
            const RedSpot last = spot;
            spot = RedAround(p, point, 40);
            const bool same = spot.left == last.left && spot.right == last.right && spot.top == last.top &&
                              spot.bottom == last.bottom && spot.count == last.count;
            steady = same ? steady + 1 : 0;
            return spot.right - spot.left > 10 && steady >= 2;
          },
          std::chrono::seconds(10));
      // Both edge columns belong to the box, hence the 1: from 30 to 49 is 20 wide. An outline one
      // pixel thick of 20 by 20 has 76 pixels, well under the 200 allowed below, while a filled
      // square has 400.
      const int width = spot.right - spot.left + 1, height = spot.bottom - spot.top + 1;
      ASSERT_GT(width, 10) << "the point is not drawn with the new symbol";
      EXPECT_NEAR(width, height, 2) << "a square";
      // An outline: the middle of the square is not painted.
      EXPECT_LT(spot.count, width * height / 2);
    });
  });
}

}  // namespace

}  // namespace symeditonx_test
