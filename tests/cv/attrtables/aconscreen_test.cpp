// The field calculator as a person uses it on the screen: Compute from
// the spreadsheet window's menu, the expression clicked on the keypad
// (through the X server when the program runs on one), Run; the new field
// is read back from the shapefile by ogrinfo.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "attrtablefixture.h"
#include "base/gdb/core/gdbclose.h"
#include "base/gdbfrmts/shp/shp.h"
#include "cv/attrtables/acdialog.h"
#include "cv/attrtables/yxtsswindow.h"
#include "gearkit/wpref.h"
#include "platform/nw/nw.h"
#include "platform/nw/nwtest.h"
#include "wux/button.h"
#include "wux/events.h"
#include "wux/list.h"

#include "xtestclick.h"

namespace aconscreen_test {
namespace {

WUXElement* FindIn(WUXParent* parent, const char* name) {
  const WUXArray& children = parent->GetChildren();
  for (int i = 0; i < children.GetCount(); ++i) {
    auto* e = static_cast<WUXElement*>(children[i]);
    if (e->GetName() && std::string(e->GetName()) == name) return e;
    if (auto* p = dynamic_cast<WUXParent*>(e))
      if (WUXElement* found = FindIn(p, name)) return found;
  }
  return nullptr;
}

// The clicks of a person: through the X server on one, else through the
// headless screen's input.
struct Person {
  Display* peer = nullptr;
  Person() {
    if (NWTestNativeDisplay()) peer = XOpenDisplay(nullptr);
  }
  ~Person() {
    if (peer) XCloseDisplay(peer);
  }
  static void PumpFor(int milliseconds, const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    do {
      NWTestPumpUntilIdle(1000);
      if (XOMDispatcher* d = XOMGetDispatcher())
        for (int i = 0; i < 100 && d->Dispatch(EvLow); ++i) {
        }
      if (done && done()) return;
      usleep(5000);
    } while (std::chrono::steady_clock::now() < end);
  }
  void Click(WUXElement* element) {
    auto* hwnd = static_cast<NWHWND>(element->GetNTVElement());
    ASSERT_NE(hwnd, nullptr) << element->GetName();
    NWPoint at{element->GetXSize() / 2, element->GetYSize() / 2};
    NWClientToScreen(hwnd, &at);
    if (peer)
      ClickThroughServer(peer, at.x, at.y);
    else
      NWTestClick(at.x, at.y);
  }
};

class CalculatorOnScreen : public PixmapTest {};

}  // namespace

TEST_F(CalculatorOnScreen, AnExpressionClickedOnTheKeypadIsWrittenIntoTheShapefile) {
  if (CommandOutput("command -v ogrinfo").empty()) GTEST_SKIP() << "ogrinfo (gdal-bin) is not installed";
  TempDir dir;
  IMPSetZYQHome(dir.path().c_str());
  WPrefFree();
  TYRNInstallVectorLayerHooks();
  SHPRegister();
  const std::string path = dir.file("lots.shp");
  FILE* fp = GDBCreate(SHP_FORMAT, path.c_str(), 512, 512, 0, 1, "POINT");
  ASSERT_NE(fp, nullptr);
  GDBLayer_t* gdb = GDBCreateLayer(fp, "lots", "lots", "");
  GDBAddField(gdb, "area", GDB_FIELD_DOUBLE, nullptr);
  const double areas[] = {3.5, 10.0, 0.25};
  for (int i = 0; i < 3; ++i) {
    const int id = GDBCreateShape(gdb, -1);
    GDBShape* shape = GDBShapeAlloc(gdb);
    shape->nVertices = 1;
    shape->pasVertices = static_cast<GDBVertex*>(std::calloc(2, sizeof(GDBVertex)));
    shape->pasRecord[0].d = areas[i];
    GDBSetShape(gdb, id, shape);
    GDBShapeFree(gdb, shape);
  }
  auto* holder = new TYRNObject(nullptr, "Holder");
  auto* layer = new attrtabletest::TableLayer(gdb);
  layer->ChangeParent(holder);
  OpenDisplay();
  Person person;
  const char* backEnd = std::getenv("ZYQ_NW_BACKEND");
  if (backEnd && std::string(backEnd) == "x11") {
    ASSERT_NE(person.peer, nullptr) << "clicks through the X server";
  }
  {
    OpenSSWindow(display_, layer, 1, -1, nullptr);
    Person::PumpFor(500, nullptr);
    YXTSSWindow* window = YXTSSWindow::FindForLayer(gdb);
    ASSERT_NE(window, nullptr);
    FindIn(window, "ComputeMI")->SendEvent(new WUXSelectEvent);
    ACDialog* dialog = nullptr;
    Person::PumpFor(3000, [&] {
      dialog = CurrentFieldCalculator();
      return dialog && (!person.peer || NWTestNativeWindow(static_cast<NWHWND>(dialog->GetWindow()->GetNTVElement())));
    });
    ASSERT_NE(dialog, nullptr);
    Person::PumpFor(300, nullptr);
    // area, as a double click on the field list puts it.
    auto* fields = dynamic_cast<WUXList*>(dialog->Find("FieldNamesL"));
    ASSERT_NE(fields, nullptr);
    fields->SetSelection(0, 0, 0);
    fields->SendEvent(new WUXDoubleButtonPressEvent);
    // * 2 . 5 on the keypad.
    for (const char* key : {"MultiplyB", "TwoB", "DecimalB", "FiveB"}) {
      const std::string before = dialog->ExpressionText();
      person.Click(dialog->Find(key));
      Person::PumpFor(3000, [&] { return dialog->ExpressionText() != before; });
    }
    EXPECT_EQ(dialog->ExpressionText(), "area * 2.5");
    if (const char* shot = std::getenv("AC_SHOT"))
      NWTestWritePNG(static_cast<NWHWND>(dialog->GetWindow()->GetNTVElement()), shot);
    dialog->Find("NameC")->SetText("scaled", 0);
    dialog->Find("TypeOM")->SetSelection(3, 0, 0);
    person.Click(dialog->Find("RunB"));
    Person::PumpFor(5000, [&] { return GDBGetFieldIndex(gdb, "scaled") >= 0; });
    ASSERT_GE(GDBGetFieldIndex(gdb, "scaled"), 0);
    dialog->Close();
    Person::PumpFor(200, nullptr);
    window->DestroyNow();
    Person::PumpFor(200, nullptr);
  }
  holder->DestroyNow();
  GDBClose(fp);
  const std::string listed = CommandOutput("ogrinfo -ro -q -al " + ShellWord(path) + " 2>&1");
  for (double area : areas) {
    char line[64];
    std::snprintf(line, sizeof line, "scaled (Real) = %g", 2.5 * area);
    EXPECT_NE(listed.find(line), std::string::npos) << line << "\n" << listed;
  }
  WPrefFree();
}

}  // namespace aconscreen_test
