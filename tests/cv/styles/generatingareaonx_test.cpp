// The generating area driven by a person at the X server over the counties
// of North Carolina shown in the viewer: "Ranged Values", Equal Interval
// with five classes and "Update Styles" give the counties five colours on
// the view and the style table five styles in its file.
#include <gtest/gtest.h>

#include <strings.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/gdb/topo/topowhole.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/specialfields.h"
#include "base/low/heap.h"
#include "base/low/nls.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/rst.h"
#include "cv/mapmodel/rstmgr.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/styles/thmpanels.h"
#include "cv/viewer/viewercommands.h"
#include "cv/viewer/viewwindow.h"
#include "cv/viewer/wuxview.h"
#include "programstart.h"
#include "testsupport.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/pixmap.h"
#include "wux/window.h"

// Last: it brings Xlib, whose macros clash with names of the program.
#include "screenperson.h"

namespace generatingareaonx_test {

namespace {

using screenperson::Person;

NWHWND Hwnd(const WUXElement* element) { return element ? static_cast<NWHWND>(element->GetNTVElement()) : nullptr; }

bool Middle(WUXElement* element, NWPoint* at, int dx = 0) {
  NWHWND hwnd = Hwnd(element);
  if (!hwnd) return false;
  NWPoint p{element->GetXSize() / 2 + dx, element->GetYSize() / 2};
  if (!NWClientToScreen(hwnd, &p)) return false;
  *at = p;
  return true;
}

// Where the map point (x, y) of the layer shows on the viewer's view.
bool OnView(TYRNMapVectorLayer* layer, double x, double y, NWPoint* at) {
  TYRNWUXView* view = ViewerWindow() ? ViewerWindow()->GetView() : nullptr;
  if (!view || !view->GetPixmap() || !layer->GetArea()) return false;
  double px = 0, py = 0, vx = 0, vy = 0;
  layer->GetArea()->GeorefToPaper(x, y, &px, &py);
  view->MapToRaster(px, py, &vx, &vy);
  NWPoint p{static_cast<int>(vx), static_cast<int>(vy)};
  if (!NWClientToScreen(Hwnd(view->GetPixmap()), &p)) return false;
  *at = p;
  return true;
}

// The colour most of the 5 x 5 pixels around the point show, outlines
// (black) and paper (white) aside: a thin county's outline or the sea may
// lie right by its inside point.
uint32_t ColourAround(const Person& p, NWPoint at) {
  const std::vector<uint32_t> box = p.Pixels(at.x - 2, at.y - 2, 5, 5);
  std::map<uint32_t, int> counts;
  for (uint32_t c : box) ++counts[c];
  uint32_t best = 0xFFFFFFFFu;
  int most = 0;
  for (const auto& [c, n] : counts)
    if (n > most && c != 0 && c != 0xFFFFFFu) best = c, most = n;
  return most ? best : box.empty() ? 0xFFFFFFFFu : box[box.size() / 2];
}

}  // namespace

TEST(GeneratingAreaOnX, FiveEqualIntervalsGiveTheCountiesFiveColours) {
  if (!screenperson::OnXServer()) GTEST_SKIP() << "runs on an X server only";
  const std::string sf = ZYQ_SF_DIR;
  if (!std::ifstream(sf + "/nc.shp").good()) GTEST_SKIP() << "no nc.shp (tools/install-deps.sh test fetches it)";
  IN_FRESH_PROCESS([&] {
    TempDir dir;
    for (const char* ext : {".shp", ".shx", ".dbf", ".prj"}) {
      std::ifstream in(sf + "/nc" + ext, std::ios::binary);
      std::ofstream out(dir.file(std::string("nc") + ext), std::ios::binary);
      out << in.rdbuf();
    }
    ASSERT_TRUE(programstart::StartLikeTheProgram(dir, "", dir.file("nc.shp")));
    TYRNMapVectorLayer* layer = nullptr;
    ASSERT_TRUE(programstart::PumpUntil([&] {
      TYRNMap* map = ViewerWindow() ? ViewerCurrentMap() : nullptr;
      layer = map ? dynamic_cast<TYRNMapVectorLayer*>(map->GetCurrentLayer("TYRNMapVectorLayer")) : nullptr;
      return layer && NWTestNativeWindow(static_cast<NWHWND>(ViewerWindow()->GetToolkitWindow()->GetNTVElement()));
    }));
    programstart::Settle();
    gpoDispatcher->InstallGUIDispatcher(WUXProcessEvent);
    GDBLayer_t* gdb = layer->GetGDBLayer();
    ASSERT_NE(gdb, nullptr);

    // The layer's representation panel as it stands once BIR74 is picked:
    // the layer drawn by a style table keyed by the field, and the area in
    // a window of its own.
    RSTIndirect* table = RSTMgr::GetIndirectRST(1, "Counties", 0);
    ASSERT_NE(table, nullptr);
    layer->SetRST(table);
    GDBSetRepCodeField(gdb, "BIR74");
    auto* window = new WUXWindow(WUXDisplay::GetDefaultDisplay(), "GeneratingW", wuxTitle, "Generating", wuxXOff, 700,
                                 wuxYOff, 20, wuxWindowStyle, 1, wuxMargin, 4, wuxEnd);
    auto* area = new CREGeneratingArea(window, "GeneratingA", layer, gdb, table);
    area->SetField("BIR74");
    window->Popup(0, static_cast<const WUXArray*>(nullptr));
    programstart::Settle();

    // A point inside each county, and the class it falls in.
    std::vector<std::pair<double, double>> inside;
    std::vector<double> births;
    const int field = GDBGetFieldIndex(gdb, "BIR74");
    for (int id = GDBGetFirst(gdb); id != -1; id = GDBGetNext(gdb, id)) {
      int error = 0;
      GDBVertex* v = GDBGetInteriorPoint(gdb, id, 0, 0, &error);
      if (!v) continue;
      inside.emplace_back(v->x, v->y);
      births.push_back(GDBGetValue(gdb, id, field));
      std::free(v);
    }
    ASSERT_EQ(inside.size(), 100u);

    screenperson::WithPerson([&](const Person& p) {
      ASSERT_NE(p.WaitForWindow("Generating").xid, 0u);
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      // "Method": the menu opened with a click, one step down to "Ranged
      // Values" and Return.
      NWPoint at{};
      ASSERT_TRUE(screenperson::OnProgramOr([&] { return Middle(area->GetMethodMenu(), &at); }, false));
      const auto dropped = [&] {
        return screenperson::OnProgramOr(
            [&] { return NWSendMessage(Hwnd(area->GetMethodMenu()), NW_CB_GETDROPPEDSTATE, 0, 0) != 0; }, false);
      };
      const auto ranged = [&] {
        return screenperson::OnProgramOr(
            [&] { return area->GetCurrentMode() && area->GetCurrentMode()->IsRanged() != 0; }, false);
      };
      // On a busy server a click or a key may come before the window takes
      // it: a person looks and tries again.
      for (int attempt = 0; attempt < 3 && !ranged(); ++attempt) {
        for (int click = 0; click < 3 && !dropped(); ++click) {
          p.Click(at.x, at.y);
          Person::WaitUntil(dropped, std::chrono::seconds(3));
        }
        ASSERT_TRUE(dropped()) << "the menu did not open at " << at.x << "," << at.y;
        p.Key(XK_Down);
        p.Key(XK_Return);
        Person::WaitUntil(ranged, std::chrono::seconds(3));
      }
      ASSERT_TRUE(ranged()) << "Ranged Values was not chosen";
      // Five classes typed over the field's text.
      WUXElement* classes = nullptr;
      ASSERT_TRUE(screenperson::OnProgramOr(
          [&] {
            auto* method = area->GetRangeDefinition()->GetCurrent();
            classes = method ? method->FindElement("CREEqualIntervalTF") : nullptr;
            return classes && Middle(classes, &at);
          },
          false));
      // The keys go where the server puts the focus, which follows the
      // click a little later: a person looks and types again.
      const auto typed = [&] {
        return screenperson::OnProgramOr(
            [&] {
              HeapText native(static_cast<WUXTextField*>(classes)->GetNTVText());
              return native && std::string(native.get()) == "5";
            },
            false);
      };
      for (int attempt = 0; attempt < 3 && !typed(); ++attempt) {
        p.Click(at.x, at.y);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        p.Key(XK_End);
        for (int i = 0; i < 6; ++i) p.Key(XK_BackSpace);
        p.Type("5");
        Person::WaitUntil(typed, std::chrono::seconds(2));
      }
      ASSERT_TRUE(typed()) << "the field did not take the keys";
      ASSERT_TRUE(screenperson::OnProgramOr([&] { return Middle(area->FindElement("UpdateRSTB"), &at); }, false));
      p.Click(at.x, at.y);
      ASSERT_TRUE(
          Person::WaitUntil([&] { return screenperson::OnProgramOr([&] { return table->GetNumREPStyles(); }, 0) == 5; },
                            std::chrono::seconds(10)))
          << "Update Styles made no five styles";
      // The press took the focus from the field, which keeps what was typed.
      EXPECT_EQ(screenperson::OnProgramOr([&] { return std::string(classes->GetText() ? classes->GetText() : ""); },
                                          std::string()),
                "5");

      // Each county shows the colour of its class: five colours in all,
      // one per class.
      std::vector<NWPoint> points(inside.size());
      ASSERT_TRUE(screenperson::OnProgramOr(
          [&] {
            for (size_t i = 0; i < inside.size(); ++i)
              if (!OnView(layer, inside[i].first, inside[i].second, &points[i])) return false;
            return true;
          },
          false));
      const double low = 248, step = (21588.0 - 248.0) / 5;
      auto classOf = [&](double v) { return std::min(4, static_cast<int>((v - low) / step)); };
      std::set<uint32_t> colours;
      std::vector<std::set<uint32_t>> byClass(5);
      EXPECT_TRUE(Person::WaitUntil(
          [&] {
            colours.clear();
            for (auto& s : byClass) s.clear();
            for (size_t i = 0; i < points.size(); ++i) {
              const uint32_t c = ColourAround(p, points[i]);
              colours.insert(c);
              byClass[static_cast<size_t>(classOf(births[i]))].insert(c);
            }
            // The view draws in tiles: the test looks until it is done.
            for (const auto& s : byClass)
              if (s.size() != 1) return false;
            return colours.size() == 5;
          },
          std::chrono::seconds(15)))
          << colours.size() << " colours";
      for (size_t k = 0; k < byClass.size(); ++k) {
        std::ostringstream shown;
        for (uint32_t c : byClass[k]) shown << std::hex << c << " ";
        EXPECT_EQ(byClass[k].size(), 1u) << "class " << k << ": " << shown.str();
      }
    });

    // The table written to its file holds the five styles, as another
    // reader of the file counts them.
    const std::string file = dir.file("counties.rst");
    ASSERT_EQ(table->Save(file.c_str()), 1);
    int status = 0;
    const std::string codes =
        CommandOutput("awk -F, '/^[0-9]+ *,/ {print $1 + 0}' " + ShellWord(file) + " | sort -u | wc -l", &status);
    EXPECT_EQ(std::atoi(codes.c_str()), 5) << CommandOutput("cat " + ShellWord(file));
  });
}

}  // namespace generatingareaonx_test
