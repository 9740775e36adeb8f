// The calculators as a person uses them on the screen: the field
// calculator from the spreadsheet window's Compute, the raster calculator
// from the viewer's band calculation slot; the expression clicked on the
// keypad (through the X server when the program runs on one), Run; the new
// field is read back from the shapefile by ogrinfo, the computed channel
// from the file.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "attrtablefixture.h"
#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdbfrmts/shp/shp.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "cv/attrtables/acdialog.h"
#include "cv/attrtables/yxtsswindow.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/panels/layerchooser.h"
#include "cv/shell/widgetfactories.h"
#include "cv/viewer/analysiscommands.h"
#include "gearkit/wpref.h"
#include "mapmodel/styletablefixture.h"
#include "platform/nw/nw.h"
#include "platform/nw/nwtest.h"
#include "wux/button.h"
#include "wux/events.h"
#include "wux/list.h"
#include "wux/window.h"

#include "xtestclick.h"

namespace aconscreen_test {
namespace {

// Searches the tree depth first, testing a child before going into its own children, and returns
// the first element with the name, or null when there is none. Elements without a name are passed
// over, since a std::string cannot be made from a null pointer.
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
  // Null means that clicks go through the headless input; Click decides by this pointer alone.
  Display* peer = nullptr;
  Person() {
    if (NWTestNativeDisplay()) peer = XOpenDisplay(nullptr);
  }
  ~Person() {
    if (peer) XCloseDisplay(peer);
  }
  // Runs the event loops until done returns true or the time is up. It returns nothing, so the
  // caller has to check afterwards whether the condition was met. With a null done it goes on for
  // the whole time, which serves as a plain wait.
  static void PumpFor(int milliseconds, const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    // The body runs at least once, so events are handled and done is asked even with a very short
    // time.
    do {
      NWTestPumpUntilIdle(1000);
      // The second queue has to be emptied by hand as well. At most 100 events are taken in one
      // round, so that events which keep sending new ones cannot hold the loop past its time
      // limit.
      if (XOMDispatcher* d = XOMGetDispatcher())
        for (int i = 0; i < 100 && d->Dispatch(EvLow); ++i) {
        }
      if (done && done()) return;
      usleep(5000);
    } while (std::chrono::steady_clock::now() < end);
  }
  // Clicks the middle of the element. The point is first taken in the element's own coordinates
  // and then turned into screen coordinates, so the window has to be in its place already. A
  // failed assertion leaves this method only, not the test that called it.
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
  // Times 2.5 these give 8.75, 25 and 0.625, which %g prints in full for the search in the
  // listing.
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
  // The holder becomes the parent of the layer, so destroying the holder at the end takes the
  // layer with it.
  layer->ChangeParent(holder);
  OpenDisplay();
  Person person;
  const char* backEnd = std::getenv("ZYQ_NW_BACKEND");
  if (backEnd && std::string(backEnd) == "x11") {
    // Without this a failed connection would go unnoticed, as Click would turn to the headless
    // input.
    ASSERT_NE(person.peer, nullptr) << "clicks through the X server";
  }
  {
    OpenSSWindow(display_, layer, 1, -1, nullptr);
    Person::PumpFor(500, nullptr);
    YXTSSWindow* window = YXTSSWindow::FindForLayer(gdb);
    ASSERT_NE(window, nullptr);
    // The menu entry gets its select event directly; real clicks are kept for the calculator's own
    // buttons.
    FindIn(window, "ComputeMI")->SendEvent(new WUXSelectEvent);
    ACDialog* dialog = nullptr;
    // The calculator may appear some time after the event. With an X server its native window has
    // to exist too, because the clicks are aimed at positions on the screen.
    Person::PumpFor(3000, [&] {
      dialog = CurrentFieldCalculator();
      return dialog && (!person.peer || NWTestNativeWindow(static_cast<NWHWND>(dialog->GetWindow()->GetNTVElement())));
    });
    ASSERT_NE(dialog, nullptr);
    Person::PumpFor(300, nullptr);
    // area, as a double click on the field list puts it.
    auto* fields = dynamic_cast<WUXList*>(dialog->Find("FieldNamesL"));
    ASSERT_NE(fields, nullptr);
    // The selection says which field is meant and the double click puts it into the expression, so
    // both are needed in this order.
    fields->SetSelection(0, 0, 0);
    fields->SendEvent(new WUXDoubleButtonPressEvent);
    // * 2 . 5 on the keypad.
    for (const char* key : {"MultiplyB", "TwoB", "DecimalB", "FiveB"}) {
      // The text is remembered before the click and the loop waits until it differs. A click takes
      // effect only once its events are handled, and this keeps each key's effect apart from the
      // next.
      const std::string before = dialog->ExpressionText();
      person.Click(dialog->Find(key));
      Person::PumpFor(3000, [&] { return dialog->ExpressionText() != before; });
    }
    // The multiply key brings its own spaces, while the digits and the point are added without
    // any.
    EXPECT_EQ(dialog->ExpressionText(), "area * 2.5");
    if (const char* shot = std::getenv("AC_SHOT"))
      NWTestWritePNG(static_cast<NWHWND>(dialog->GetWindow()->GetNTVElement()), shot);
    dialog->Find("NameC")->SetText("scaled", 0);
    // Entry 3 of the type menu; the field it makes is listed by ogrinfo as Real.
    dialog->Find("TypeOM")->SetSelection(3, 0, 0);
    person.Click(dialog->Find("RunB"));
    // The field turning up in the layer is the sign that Run has been handled; the values are
    // checked later from the file.
    Person::PumpFor(5000, [&] { return GDBGetFieldIndex(gdb, "scaled") >= 0; });
    ASSERT_GE(GDBGetFieldIndex(gdb, "scaled"), 0);
    // Taken down from the inside out: the calculator, the spreadsheet window, the holder with the
    // layer, and last the file they work on. The pumping in between lets the events of each
    // closing run while the rest still exists.
    dialog->Close();
    Person::PumpFor(200, nullptr);
    window->DestroyNow();
    Person::PumpFor(200, nullptr);
  }
  holder->DestroyNow();
  GDBClose(fp);
  // Read after GDBClose, so ogrinfo sees the finished shapefile.
  const std::string listed = CommandOutput("ogrinfo -ro -q -al " + ShellWord(path) + " 2>&1");
  for (double area : areas) {
    char line[64];
    std::snprintf(line, sizeof line, "scaled (Real) = %g", 2.5 * area);
    EXPECT_NE(listed.find(line), std::string::npos) << line << "\n" << listed;
  }
  WPrefFree();
}

// "%1 * 2 + %2" built from the channel list and keypad clicks into the
// third channel of the file the calculator was opened on.
TEST_F(CalculatorOnScreen, ARasterExpressionClickedOnTheKeypadIsWrittenIntoTheChannel) {
  TempDir dir;
  IMPSetZYQHome(dir.path().c_str());
  WPrefFree();
  IDBRegister();
  const int w = 12, h = 9;
  const std::string path = dir.file("scene.zyq");
  FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), w, h, 3, 2, "BAND");
  ASSERT_NE(fp, nullptr);
  std::vector<int32_t> a(w * h), b(w * h);
  for (size_t i = 0; i < a.size(); ++i) {
    // The values run from -50 to 57, and b goes up to 6000 in steps of 1000, so the sums need
    // signed values wider than a byte; this is why the channels are read and written as int32_t.
    a[i] = static_cast<int32_t>(i) - 50;
    b[i] = static_cast<int32_t>(i % 7) * 1000;
  }
  int channel = 1;
  GDBIntChanIO(fp, 1, 0, 0, w, h, a.data(), w, h, 1, &channel);
  channel = 2;
  GDBIntChanIO(fp, 1, 0, 0, w, h, b.data(), w, h, 1, &channel);
  GDBClose(fp);
  // The program's widgets (the output chooser's labels among them) and
  // the project whose files the output chooser offers.
  InstallWidgetFactories();
  TYRNSetProjectAppHooks(&styletabletest::kAppLinks);
  // The former application is kept so that it can be put back at the end.
  TKVApp* formerApp = SetTKVApp(new TKVApp("Test", 1, styletabletest::gArgv));
  TYRNProject* project = styletabletest::gCurrent = new TYRNProject(GetTKVApp(), "<unnamed project>");
  // Opened for update, since the result goes into channel 3 of this same file.
  const int id = project->GetFileManager()->OpenFile(path.c_str(), "r+");
  ASSERT_GE(id, 0);
  OpenDisplay();
  Person person;
  const char* backEnd = std::getenv("ZYQ_NW_BACKEND");
  if (backEnd && std::string(backEnd) == "x11") {
    ASSERT_NE(person.peer, nullptr) << "clicks through the X server";
  }
  {
    ACInstallCalculatorPanels();
    // The request carries what the viewer would hand over: the command, the file object and the
    // element it came from. The panel is then fetched by its name and called with it.
    TYRNPanelRequest request{};
    request.command = "BandCalculate";
    request.object = project->GetFileManager()->FindById(id);
    request.element = display_;
    ASSERT_EQ(TYRNGetCommandPanel("BandCalculationPanel")(&request), 1);
    WUXWindow* window = nullptr;
    // The panel call gives back no window, so it is looked for by name among the open ones, and
    // with an X server its native window is waited for as well.
    Person::PumpFor(3000, [&] {
      if (const WUXArray* z = WUXWindow::GetZOrder())
        for (int i = 0; i < z->GetCount(); ++i)
          if (std::string(static_cast<WUXWindow*>((*z)[i])->GetName()) == "ACDialog")
            window = static_cast<WUXWindow*>((*z)[i]);
      return window && (!person.peer || NWTestNativeWindow(static_cast<NWHWND>(window->GetNTVElement())));
    });
    ASSERT_NE(window, nullptr);
    Person::PumpFor(300, nullptr);
    // The output: channel 3 of the same file, saved.
    auto* chooser = dynamic_cast<LayerChooser*>(FindIn(window, "OutputSLS"));
    ASSERT_NE(chooser, nullptr);
    // The type of output is chosen first, then the file, and the layer last, because the list of
    // layers read below depends on the file.
    chooser->GetOutputTypeMenu()->SetSelection(1, 1, 0);
    chooser->SetFileName(path.c_str());
    std::string third;
    if (char** entries = chooser->GetLayerBox()->GetList())
      for (char** e = entries; *e; ++e)
        if (std::atoi(*e) == 3) third = *e;
    ASSERT_FALSE(third.empty());
    chooser->SetLayerText(third.c_str(), 1);
    Person::PumpFor(200, nullptr);
    auto* channels = dynamic_cast<WUXList*>(FindIn(window, "LayersL"));
    auto* expression = FindIn(window, "ExpressionTF");
    ASSERT_NE(channels, nullptr);
    ASSERT_NE(expression, nullptr);
    // An empty field may give a null pointer, from which no std::string can be made.
    auto text = [&] { return std::string(expression->GetText() ? expression->GetText() : ""); };
    // Index 0 in the list puts %1 into the expression and index 1 puts %2.
    auto pickChannel = [&](int index) {
      channels->SetSelection(index, 0, 0);
      channels->SendEvent(new WUXDoubleButtonPressEvent);
      Person::PumpFor(200, nullptr);
    };
    pickChannel(0);
    for (const char* key : {"MultiplyB", "TwoB", "PlusB"}) {
      // As with the field calculator, each click is waited for by the change it makes, so that the
      // keys arrive in order.
      const std::string before = text();
      person.Click(FindIn(window, key));
      Person::PumpFor(3000, [&] { return text() != before; });
    }
    pickChannel(1);
    EXPECT_EQ(text(), "%1 * 2 + %2");
    if (const char* shot = std::getenv("AC_SHOT")) NWTestWritePNG(static_cast<NWHWND>(window->GetNTVElement()), shot);
    person.Click(FindIn(window, "RunB"));
    // Nothing on the screen is watched for the end of the run, so the full three seconds are spent
    // before the window is closed.
    Person::PumpFor(3000, nullptr);
    window->SendEvent(new WUXCloseRequestEvent);
    Person::PumpFor(300, nullptr);
  }
  // The project goes before the application it was made with, and the shared pointer to it is
  // cleared so that nothing reaches the destroyed object.
  project->DestroyNow();
  styletabletest::gCurrent = nullptr;
  Person::PumpFor(100, nullptr);
  TKVApp* app = GetTKVApp();
  // The former application is put back before this one is destroyed, so the global pointer does
  // not refer to a dead object in between.
  SetTKVApp(formerApp);
  app->DestroyNow();
  TYRNSetProjectAppHooks(nullptr);
  // Opened afresh, so the values compared are those in the file and not those held by the project.
  fp = GDBOpen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr);
  std::vector<int32_t> written(a.size());
  channel = 3;
  GDBIntChanIO(fp, 0, 0, 0, w, h, written.data(), w, h, 1, &channel);
  GDBClose(fp);
  int wrong = 0;
  // Pixel 0 expects -50 * 2 + 0 = -100 and pixel 8 expects -42 * 2 + 1000 = 916.
  for (size_t i = 0; i < a.size(); ++i) wrong += written[i] != a[i] * 2 + b[i];
  EXPECT_EQ(wrong, 0) << "first " << written[0] << " want " << a[0] * 2 + b[0];
  WPrefFree();
}

}  // namespace aconscreen_test
