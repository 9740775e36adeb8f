// The Edit Georeferencing panel from the user's side: the program started
// on the X server, the panel opened on a 512 by 512 UTM file as the script
// function opens it, a lower-right X typed into its field and Accept
// clicked through the server (XTEST). The file then holds the new pixel
// width, read back through the data layer and, where it reads the file,
// GDAL.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/low/vocabulary.h"
#include "base/xom/dispatcher.h"
#include "cv/app/tkvapp.h"
#include "cv/shell/splash.h"
#include "gearkit/geoedit.h"
#include "gearkit/geoeditpanel.h"
#include "gearkit/legacygeoref.h"
#include "gearkit/wuevents.h"
#include "platform/nw/nw.h"
#include "platform/nw/nwtest.h"
#include "programstart.h"
#include "testsupport.h"
#include "wux/display.h"
#include "wux/window.h"

// Last: Xlib's macros would clash with the names above.
#include <X11/Xutil.h>

#include "xtestclick.h"

namespace geoeditpanelonx_test {

namespace {

bool OnXServer() {
  const char* backend = getenv("ZYQ_NW_BACKEND");
  const char* display = getenv("DISPLAY");
  return backend && strcmp(backend, "x11") == 0 && display && *display;
}

NWHWND Hwnd(const WUXElement* element) { return static_cast<NWHWND>(element->GetNTVElement()); }

// The person at the server: clicks into the lower-right X field, types the
// corner, and clicks Accept, one step each time the program comes round.
struct Person : XOMEvObject {
  const char* GetClassName() const override { return "Person"; }
  Display* peer = XOpenDisplay(nullptr);
  GCNGeoEditPanel* panel = nullptr;
  bool gone = false;
  std::string typed;
  int step = 0;
  int ticks = 0;
  ~Person() override {
    if (peer) XCloseDisplay(peer);
  }
  void Again() { SendDelayedEvent(new WRecomputeEvent(this), 0.3); }
  static void Step(XOMEvent* event) {
    auto* self = static_cast<Person*>(event->GetUserData());
    if (self->gone) return;
    WUXWindow* window = self->panel->GetWindow();
    if (++self->ticks > 100) {
      self->panel->SendEvent(new WObjectDestroyEvent(self->panel));
      return;
    }
    if (!window || !window->IsShowing() || !NWTestNativeWindow(Hwnd(window))) {
      self->Again();
      return;
    }
    WUXElement* field = self->panel->GetEditor()->lrxField;
    NWRect r{};
    if (self->step == 0 && field && NWGetWindowRect(Hwnd(field), &r)) {
      programstart::Pause();
      ClickThroughServer(self->peer, r.right - 3, (r.top + r.bottom) / 2);
      ++self->step;
    } else if (self->step == 1) {
      KeyThroughServer(self->peer, XK_End);
      for (int i = 0; i < 24; ++i) KeyThroughServer(self->peer, XK_BackSpace);
      TypeThroughServer(self->peer, "520480");
      KeyThroughServer(self->peer, XK_Return);
      ++self->step;
    } else if (self->step == 2) {
      // What the person sees in the field before accepting.
      self->typed = field && field->GetText() ? field->GetText() : "";
      if (self->typed.rfind("520480", 0) != 0 && self->ticks < 60) {
        self->step = 0;
      } else {
        ++self->step;
      }
    } else if (WUXElement* accept = window->FindElement("AcceptB")) {
      if (NWGetWindowRect(Hwnd(accept), &r)) {
        programstart::Pause();
        ClickThroughServer(self->peer, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
      }
    }
    self->Again();
  }
  static void Gone(XOMEvent* event) { static_cast<Person*>(event->GetUserData())->gone = true; }
};

std::string Gdalinfo(const std::string& path) {
  const std::string command = "gdalinfo '" + path + "' 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return "";
  std::string out;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
  pclose(pipe);
  return out;
}

}  // namespace

TEST(GeoEditPanelOnX, ATypedLowerRightCornerIsWrittenToTheFileOnAccept) {
  if (!OnXServer()) GTEST_SKIP() << "runs with the X11 back end on an X server only";
  IN_FRESH_PROCESS([] {
    TempDir dir;
    SetSplashImageLoader([](const char*) -> WUXImage* { return nullptr; });
    ASSERT_TRUE(programstart::StartLikeTheProgramOn(dir, "", {}, [] {}));
    ASSERT_TRUE(programstart::PumpUntil([] { return GetTKVApp() && GetTKVApp()->GetProject(0); }));
    programstart::Settle();
    const std::string path = dir.file("utm.zyq");
    {
      FILE* made = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), 512, 512, 1, 1, "BAND");
      ASSERT_NE(made, nullptr);
      char geosys[20] = "UTM    11 S D000";
      double ulx = 500000, pw = 30, uly = 4000000, ph = -30;
      GDBGeorefIO(made, 1, geosys, &ulx, &pw, &uly, &ph);
      GDBClose(made);
    }
    Person person;
    ASSERT_NE(person.peer, nullptr);
    person.panel = CreateGeoEditPanel(path.c_str(), path.c_str(), 0, 0, -1, -1);
    ASSERT_NE(person.panel, nullptr);
    person.panel->AddCallback(WObjectDestroyEvent::Code, Person::Gone, EvImmediate, nullptr, &person);
    person.AddCallback(WRecomputeEvent::Code, Person::Step, EvNormal, &person, &person);
    person.Again();
    ASSERT_TRUE(programstart::PumpUntil([&] { return person.gone; }));
    programstart::Settle();
    EXPECT_EQ(person.typed.rfind("520480", 0), 0u) << person.typed;

    FILE* fp = GDBOpen(path.c_str(), "r");
    ASSERT_NE(fp, nullptr);
    char geosys[32] = {};
    double ulx = 0, pw = 0, uly = 0, ph = 0;
    GDBGeorefIO(fp, 0, geosys, &ulx, &pw, &uly, &ph);
    GDBClose(fp);
    EXPECT_DOUBLE_EQ(ulx, 500000);
    EXPECT_DOUBLE_EQ(pw, 40);
    EXPECT_DOUBLE_EQ(uly, 4000000);
    EXPECT_DOUBLE_EQ(ph, -30);
    // GDAL's reading of the same file, where it knows the format.
    const std::string info = Gdalinfo(path);
    if (info.find("Pixel Size") != std::string::npos)
      EXPECT_NE(info.find("Pixel Size = (40.000000000000000,-30.000000000000000)"), std::string::npos) << info;
  });
}

}  // namespace geoeditpanelonx_test
