// The raw imagery definition from the user's side: the program started on
// the X server, a file no reader knows opened for display, Yes to defining
// it, and the definition typed into the panel's fields and accepted through
// the server (XTEST). The viewer then shows the image, read back from the
// server, and the next open needs no panel.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/raster/chansize.h"
#include "base/xom/dispatcher.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/actionregistry.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/scriptvalues.h"
#include "cv/mapmodel/tyrnaction.h"
#include "cv/shell/splash.h"
#include "cv/viewer/rawfilepanel.h"
#include "cv/viewer/viewwindow.h"
#include "cv/viewer/wuxview.h"
#include "gearkit/wuevents.h"
#include "platform/nw/nw.h"
#include "platform/nw/nwtest.h"
#include "programstart.h"
#include "testsupport.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/pixmap.h"
#include "wux/window.h"

// Last: Xlib's macros would clash with the names above.
#include <X11/Xutil.h>

#include "xtestclick.h"

namespace rawfilepanelonx_test {
namespace {

bool OnXServer() {
  const char* backend = getenv("ZYQ_NW_BACKEND");
  const char* display = getenv("DISPLAY");
  return backend && strcmp(backend, "x11") == 0 && display && *display;
}

NWHWND Hwnd(const WUXElement* element) { return static_cast<NWHWND>(element->GetNTVElement()); }

TYRNViewWindow* Viewer() {
  TKVApp* app = GetTKVApp();
  TYRNProject* project = app ? app->GetProject(0) : nullptr;
  return project ? dynamic_cast<TYRNViewWindow*>(project->GetViewWindow()) : nullptr;
}

// The person at the server, who fills the panel while the program waits
// for it: one step each time the program comes round to it, so that what
// was typed is read between the steps.
struct Person : XOMEvObject {
  const char* GetClassName() const override { return "Person"; }
  Display* peer = XOpenDisplay(nullptr);
  int step = 0;
  int ticks = 0;
  ~Person() override {
    if (peer) XCloseDisplay(peer);
  }
  void Again() { SendDelayedEvent(new WRecomputeEvent(this), 0.3); }
  static void Step(XOMEvent* event) {
    auto* self = static_cast<Person*>(event->GetUserData());
    auto* panel = dynamic_cast<TYRNRawFilePanel*>(GetTKVApp()->GetNamedChild("RawFilePanel"));
    WUXWindow* window = panel ? panel->GetWindow() : nullptr;
    // A person gives up after half a minute: the program must not wait
    // for ever on a panel the case could not fill.
    if (++self->ticks > 100) {
      if (panel) panel->Cancel();
      return;
    }
    if (!window || !window->IsShowing() || !NWTestNativeWindow(Hwnd(window))) {
      self->Again();
      return;
    }
    static const struct {
      const char* field;
      const char* text;
    } kEntries[] = {{"HeaderTF", "0"}, {"PixelsTF", "64"}, {"LinesTF", "48"}, {"ChannelsTF", "1"}};
    const int count = static_cast<int>(sizeof kEntries / sizeof kEntries[0]);
    // Even steps click into a field; odd ones type, once the program has
    // taken the click and given the field the keys.
    if (self->step < 2 * count) {
      WUXElement* field = panel->GetControl(kEntries[self->step / 2].field);
      NWRect r{};
      if (field && NWGetWindowRect(Hwnd(field), &r)) {
        if (self->step % 2 == 0) {
          programstart::Pause();
          ClickThroughServer(self->peer, r.right - 3, (r.top + r.bottom) / 2);
        } else {
          KeyThroughServer(self->peer, XK_End);
          for (int i = 0; i < 8; ++i) KeyThroughServer(self->peer, XK_BackSpace);
          TypeThroughServer(self->peer, kEntries[self->step / 2].text);
        }
      }
      ++self->step;
      self->Again();
      return;
    }
    // A round for the last keys to arrive.
    if (self->step == 2 * count) {
      ++self->step;
      self->Again();
      return;
    }
    auto* accept = window->FindElement("AcceptB");
    NWRect r{};
    if (accept && NWGetWindowRect(Hwnd(accept), &r)) {
      programstart::Pause();
      ClickThroughServer(self->peer, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    // Should the click not have reached the button, the next round looks again.
    self->Again();
  }
};

// Every question is answered Yes; the warnings are kept.
std::vector<std::string> gBoxes;
int AnswerYes(WUXDisplay*, WUXDialogType type, const char*, char** lines, char**, int) {
  std::string text;
  for (char** line = lines; line && *line; ++line) text += std::string(text.empty() ? "" : "\n") + *line;
  gBoxes.push_back(text);
  (void)type;
  return 1;
}

// A scan of 64 x 48 bytes: dark on the left half, light on the right.
void WriteScan(const std::string& path) {
  std::string bytes;
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) bytes += static_cast<char>(x < 32 ? 20 : 230);
  WriteFile(path, bytes);
}

}  // namespace

TEST(RawFilePanelOnX, TheDefinitionTypedIntoThePanelShowsTheImageAndIsNotAskedForAgain) {
  if (!OnXServer()) GTEST_SKIP() << "runs with the X11 back end on an X server only";
  IN_FRESH_PROCESS([] {
    TempDir dir;
    SetSplashImageLoader([](const char*) -> WUXImage* { return nullptr; });
    ASSERT_TRUE(programstart::StartLikeTheProgramOn(dir, "DefaultEnhancement: 1\nResampleMethod: Nearest\n", {},
                                                    [] { WUXSetDialogShower(AnswerYes); }));
    ASSERT_TRUE(programstart::PumpUntil([] { return GetTKVApp() && GetTKVApp()->GetProject(0); }));
    programstart::Settle();
    const std::string path = dir.file("scan.raw");
    WriteScan(path);

    Person person;
    ASSERT_NE(person.peer, nullptr);
    person.AddCallback(WRecomputeEvent::Code, Person::Step, EvNormal, &person, &person);
    person.Again();
    // The viewer's Open with the file's name, as the file selector ends.
    FMFileManager* files = GetTKVApp()->GetProject(0)->GetFileManager();
    VORNNode* name = NewStringValue(path.c_str());
    FindAction("OpenFile")->Invoke(nullptr, 1, &name);
    FreeValueNode(name);
    const int id = files->FindFileIdByName(path.c_str());
    ASSERT_GE(id, 0) << "the typed definition did not open the file";
    ASSERT_FALSE(gBoxes.empty());
    EXPECT_NE(gBoxes[0].find("Define it as raw imagery?"), std::string::npos) << gBoxes[0];
    // As typed: 64 pixels, 48 lines, one channel.
    int pixels = 0, lines = 0, channels = 0;
    GDBSizeInfo(files->GetFileHandle(id), &pixels, &lines, &channels);
    EXPECT_EQ(std::vector<int>({pixels, lines, channels}), std::vector<int>({64, 48, 1}));

    // The viewer shows the scan: its left half dark, its right half light.
    ASSERT_TRUE(programstart::PumpUntil([] {
      TYRNWUXView* view = Viewer() ? Viewer()->GetView() : nullptr;
      WUXWindow* window = Viewer() ? Viewer()->GetToolkitWindow() : nullptr;
      return view && window && NWTestNativeWindow(Hwnd(window)) && !view->IsRasterSizePending();
    }));
    programstart::Settle();
    WUXPixmap* pixmap = Viewer()->GetPixmap();
    ASSERT_NE(pixmap, nullptr);
    NWRect r{};
    ASSERT_TRUE(NWGetWindowRect(Hwnd(pixmap), &r));
    const int width = r.right - r.left, height = r.bottom - r.top;
    XImage* shot = XGetImage(person.peer, DefaultRootWindow(person.peer), r.left, r.top, static_cast<unsigned>(width),
                             static_cast<unsigned>(height), AllPlanes, ZPixmap);
    ASSERT_NE(shot, nullptr);
    int dark = 0, light = 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const unsigned long p = XGetPixel(shot, x, y) & 0xFFFFFF;
        const int grey = static_cast<int>((p >> 16) & 0xFF);
        const bool isGrey = grey == static_cast<int>((p >> 8) & 0xFF) && grey == static_cast<int>(p & 0xFF);
        if (isGrey && grey < 60) ++dark;
        if (isGrey && grey > 200) ++light;
      }
    XDestroyImage(shot);
    // Each half is 32 x 48 file pixels, shown at least one to one.
    EXPECT_GE(dark, 32 * 48) << "no dark half on the screen";
    EXPECT_GE(light, 32 * 48) << "no light half on the screen";

    // The definition was kept beside the file: no question and no panel
    // the next time.
    files->CloseFile(id, 1);
    programstart::Settle();
    gBoxes.clear();
    EXPECT_GE(files->OpenForDisplay(path.c_str()), 0);
    EXPECT_TRUE(gBoxes.empty());
    EXPECT_EQ(GetTKVApp()->GetNamedChild("RawFilePanel"), nullptr);
  });
}

}  // namespace rawfilepanelonx_test
