// The record view reached as a person reaches it on the X server: Tools >
// Record Viewer... over three selected squares of a shapefile shows the
// "Information Report"; a click on "Selected shapes" lists them, the next
// and last buttons step to records 2 and 3 and grey out at the end, and
// Close takes the window away.
#include <gtest/gtest.h>
#include <strings.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layerselection.h"
#include "cv/app/mapevents.h"
#include "cv/attrtables/yxtgdbrecview.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/shell/splash.h"
#include "cv/viewer/viewercommands.h"
#include "cv/viewer/viewwindow.h"
#include "programstart.h"
#include "testsupport.h"
#include "wux/button.h"
#include "wux/window.h"
#include "wux/yxt/yxttable.h"

// Last: Xlib's macros would clash with the names above.
#include "panels/onscreen.h"
#include "screenmenus.h"
#include "screenperson.h"

namespace recviewonx_test {
namespace {

using screenperson::OnProgram;
using screenperson::OnProgramOr;
using screenperson::Person;

const char kSquares[] = R"({"type":"FeatureCollection","features":[
{"type":"Feature","properties":{"NAME":"first"},
 "geometry":{"type":"Polygon","coordinates":[[[0,0],[2,0],[2,2],[0,2],[0,0]]]}},
{"type":"Feature","properties":{"NAME":"second"},
 "geometry":{"type":"Polygon","coordinates":[[[3,0],[5,0],[5,2],[3,2],[3,0]]]}},
{"type":"Feature","properties":{"NAME":"third"},
 "geometry":{"type":"Polygon","coordinates":[[[6,0],[8,0],[8,2],[6,2],[6,0]]]}}]})";

TYRNMapVectorLayer* Squares() {
  TYRNMap* map = ViewerCurrentMap();
  std::unique_ptr<XOMArray> layers(map ? map->GetVectorLayers() : nullptr);
  return layers && layers->GetCount() ? dynamic_cast<TYRNMapVectorLayer*>((*layers)[0]) : nullptr;
}

YXTGDBRecView* View() {
  return OnProgramOr([] { return YXTGDBRecView::Find(ViewerWindow()); }, static_cast<YXTGDBRecView*>(nullptr));
}

// Clicks the middle of the view's element of that name (an action button
// when none of its elements has it); false when it is not on the screen.
bool ClickElement(const Person& p, const char* name) {
  NWPoint at{};
  const bool shown = OnProgramOr(
      [&] {
        YXTGDBRecView* view = YXTGDBRecView::Find(ViewerWindow());
        WUXWindow* w = view ? view->GetWindow() : nullptr;
        WUXElement* e = w ? w->FindElement(name) : nullptr;
        for (int i = 0; w && !e && i < w->GetActionElements().GetCount(); ++i)
          if (!strcasecmp(w->GetActionElements()[i]->GetName(), name)) e = w->GetActionElements()[i];
        return e && onscreen::Middle(e, &at);
      },
      false);
  if (shown) {
    programstart::Pause();
    p.Click(at.x, at.y);
  }
  return shown;
}

std::string Shown(const char* name) {
  return OnProgramOr(
      [&] {
        YXTGDBRecView* view = YXTGDBRecView::Find(ViewerWindow());
        WUXElement* e = view ? view->GetWindow()->FindElement(name) : nullptr;
        return std::string(e && e->GetText() ? e->GetText() : "");
      },
      std::string());
}

bool Sensitive(const char* name) {
  return OnProgramOr(
      [&] {
        YXTGDBRecView* view = YXTGDBRecView::Find(ViewerWindow());
        WUXElement* e = view ? view->GetWindow()->FindElement(name) : nullptr;
        return e && e->IsSensitive() != 0;
      },
      false);
}

TEST(RecordViewOnX, ChosenFromTheToolsMenuItStepsThroughTheSelectedSquares) {
  if (!screenperson::OnXServer()) GTEST_SKIP() << "runs on an X server only";
  if (std::system("command -v ogr2ogr >/dev/null 2>&1") != 0) GTEST_SKIP() << "needs ogr2ogr (gdal-bin)";
  IN_FRESH_PROCESS([] {
    SetSplashImageLoader([](const char*) -> WUXImage* { return nullptr; });
    auto* dir = new TempDir();  // the program keeps its files for the process
    WriteFile(dir->file("squares.geojson"), kSquares);
    const std::string shapes = dir->file("squares.shp");
    ASSERT_EQ(
        std::system(("ogr2ogr -q -f 'ESRI Shapefile' '" + shapes + "' '" + dir->file("squares.geojson") + "'").c_str()),
        0);
    ASSERT_TRUE(programstart::StartLikeTheProgram(*dir, "", shapes));
    ASSERT_TRUE(programstart::PumpUntil([] { return Squares() != nullptr && ViewerWindow() != nullptr; }));
    ASSERT_TRUE(programstart::UntilViewerShown());

    screenperson::WithPerson([&](const Person& p) {
      OnProgram([] {
        TYRNMapVectorLayer* layer = Squares();
        layer->SetSelectable(1);
        const int ids[] = {0, 1, 2};
        GDBSetLayerSelection(layer->GetGDBLayer(), ids, 3);
        layer->GetMap()->SendEvent(new MAPSelectionChangedEvent(layer->GetMap()));
        return true;
      });
      const auto window = [] { return ViewerWindow() ? ViewerWindow()->GetToolkitWindow() : nullptr; };
      ASSERT_TRUE(screenmenus::ChooseFromMenuBar(p, window, "ToolsMI", {"Record Viewer..."}));
      ASSERT_NE(p.WaitForWindow("Information Report").xid, 0u) << "the record view did not show";
      ASSERT_NE(View(), nullptr);

      // "Selected shapes" lists the three squares from the first.
      NWPoint at{};
      ASSERT_TRUE(OnProgramOr(
          [&] {
            auto* radio = dynamic_cast<WUXRadioManager*>(
                YXTGDBRecView::Find(ViewerWindow())->GetWindow()->FindElement("AADReporton|AADReportonRM"));
            return radio && radio->GetRadioButtons().GetCount() == 2 &&
                   onscreen::Middle(radio->GetRadioButtons()[1], &at);
          },
          false));
      programstart::Pause();
      p.Click(at.x, at.y);
      ASSERT_TRUE(Person::WaitUntil([] { return Shown("SRVNumRecLabel") == "3"; }, std::chrono::seconds(10)))
          << Shown("SRVNumRecLabel");
      EXPECT_EQ(Shown("SRVCurrRecTF"), "1");
      EXPECT_FALSE(Sensitive("GotoFirstRecordBBD"));
      EXPECT_TRUE(Sensitive("GotoNextRecordBBD"));

      // Next, then last: the number follows, and the end greys out.
      ASSERT_TRUE(ClickElement(p, "GotoNextRecordBBD"));
      EXPECT_TRUE(Person::WaitUntil([] { return Shown("SRVCurrRecTF") == "2"; }, std::chrono::seconds(10)));
      EXPECT_EQ(OnProgram([] {
                  return std::string(static_cast<const char*>(
                      YXTGDBRecView::Find(ViewerWindow())->GetTable()->GetCellValue(0, 1, wuxText)));
                }),
                "second");
      ASSERT_TRUE(ClickElement(p, "GotoLastRecordBBD"));
      EXPECT_TRUE(Person::WaitUntil([] { return Shown("SRVCurrRecTF") == "3"; }, std::chrono::seconds(10)));
      EXPECT_FALSE(Sensitive("GotoNextRecordBBD"));
      EXPECT_FALSE(Sensitive("GotoLastRecordBBD"));
      EXPECT_TRUE(Sensitive("GotoPreviousRecordBBD"));

      // Close: the window goes.
      ASSERT_TRUE(ClickElement(p, "CloseB"));
      EXPECT_TRUE(Person::WaitUntil([] { return View() == nullptr; }, std::chrono::seconds(10)));
      EXPECT_TRUE(Person::WaitUntil([&] { return !p.Showing("Information Report"); }, std::chrono::seconds(10)));
    });
  });
}

}  // namespace
}  // namespace recviewonx_test
