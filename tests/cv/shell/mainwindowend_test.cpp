// The main window used as a person uses it in the started program on the X
// server: its Help menu and the update check it asks for, the menu a
// preference greys, the bar between the project view and the map, the
// view's right-button menu with the maps and the named regions, and the
// script command panel from the Tools menu.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdbfrmts/registration.h"
#include "base/render/objects/tyrnregistry.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/shell/commandpanel.h"
#include "cv/shell/splash.h"
#include "cv/shell/updatecheck.h"
#include "cv/viewer/mainview.h"
#include "cv/viewer/namedregion.h"
#include "cv/viewer/viewercommands.h"
#include "cv/viewer/wuxview.h"
#include "programstart.h"
#include "testsupport.h"
#include "wux/menu.h"
#include "wux/pixmap.h"
#include "wux/window.h"
#include "wux/yxt/yxtsplitter.h"

// Last: Xlib's macros would clash with the names above.
#include "screenmenus.h"
#include "screenperson.h"

namespace mainwindowend_test {
namespace {

using screenperson::OnProgramOr;
using screenperson::Person;
using screenperson::Shown;

NWHWND Hwnd(const WUXElement* element) { return static_cast<NWHWND>(element->GetNTVElement()); }

// A named region of the area (or of the map without one), as the menu
// lists it.
TYRNNamedRegion* Region(TYRNObject* holder, const char* description) {
  TYRNNamedRegion* region = nullptr;
  if (dynamic_cast<TYRNMapArea*>(holder))
    region = new TYRNAreaNR(holder);
  else
    region = new TYRNMapNR(holder);
  region->SetDescription(description);
  return region;
}

TYRNMainView* Main() { return dynamic_cast<TYRNMainView*>(ViewerWindow()); }

// The texts of the menu's entries as the screen shows them, "-" for a
// separator.
std::vector<std::string> Texts(const WUXParent* menu) {
  std::vector<std::string> texts;
  for (int i = 0; menu && i < menu->GetChildren().GetCount(); ++i) {
    const WUXElement* e = menu->GetChildren()[i];
    if (!screenmenus::ShownAsEntry(menu, e)) continue;
    texts.push_back(screenmenus::IsSeparator(e) ? "-" : screenmenus::EntryText(e));
  }
  return texts;
}

WUXParent* Title(const char* name) {
  TYRNMainView* window = Main();
  return window ? dynamic_cast<WUXParent*>(window->GetToolkitWindow()->FindElement(name)) : nullptr;
}

// Opens the menu bar's title as a person does; false when it is not shown.
bool OpenTitle(const Person& person, const char* name) {
  NWRect at{};
  const bool placed = OnProgramOr(
      [&] {
        WUXWindow* window = Main()->GetToolkitWindow();
        int index = 0;
        for (int i = 0; i < window->GetChildren().GetCount(); ++i) {
          WUXElement* e = window->GetChildren()[i];
          if (e->GetClassIndex() != 7 || !e->IsVisible()) continue;
          if (e->GetName() && !strcmp(e->GetName(), name)) return NWTestMenuItemRect(Hwnd(window), -1, index, &at) != 0;
          ++index;
        }
        return false;
      },
      false);
  if (!placed) return false;
  person.Click((at.left + at.right) / 2, (at.top + at.bottom) / 2);
  return screenmenus::WaitForMenuDepth(1);
}

bool ChooseFrom(const Person& person, const char* title, const std::vector<std::string>& path) {
  return OpenTitle(person, title) && screenmenus::Choose(
                                         person, [&] { return static_cast<const WUXParent*>(Title(title)); }, path);
}

NWRect ScreenRect(const WUXElement* element) {
  NWRect r{};
  NWGetWindowRect(Hwnd(element), &r);
  return r;
}

// A press, a drag and a release of the first button.
void Drag(int fromX, int fromY, int toX, int toY) {
  Display* x = XOpenDisplay(nullptr);
  if (!x) return;
  XTestFakeMotionEvent(x, DefaultScreen(x), fromX, fromY, 0);
  XSync(x, False);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  XTestFakeButtonEvent(x, 1, True, 0);
  XSync(x, False);
  for (int step = 1; step <= 10; ++step) {
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    XTestFakeMotionEvent(x, DefaultScreen(x), fromX + (toX - fromX) * step / 10, fromY + (toY - fromY) * step / 10, 0);
    XSync(x, False);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  XTestFakeButtonEvent(x, 1, False, 0);
  XSync(x, False);
  XCloseDisplay(x);
}

TEST(MainWindowOnX, HelpUpdatesGreyedMenuSplitterViewPopupAndScriptPanel) {
  if (!screenperson::OnXServer()) GTEST_SKIP() << "runs on an X server only";
  IN_FRESH_PROCESS([] {
    SetSplashImageLoader([](const char*) -> WUXImage* { return nullptr; });
    TempDir dir;
    // The settings and the list an earlier start downloaded, where the
    // program looks first: an update is listed for this product.
    WriteFile(dir.file("update.cfg"), "CHECK_FOR_UPDATE=NO\nNOTIFY=NO\nLAST_CHECK=0\n");
    const std::string image = dir.file("scene.zyq");
    ALLRegister();
    FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, image.c_str(), 400, 400, 3, 1, "BAND");
    ASSERT_NE(fp, nullptr);
    GDBClose(fp);
    WriteFile(dir.file("update.dat"), "");
    unsetenv("ZYQ_AUTOUPDATE");
    // The product's name is the application's; it is known once started,
    // and the list is read only when asked.
    ASSERT_TRUE(programstart::StartLikeTheProgram(dir, "DefaultEnhancement: 1\ndisable-menu: LayoutMI\n", image));
    ASSERT_TRUE(programstart::PumpUntil([] {
      return Main() && NWTestNativeWindow(Hwnd(Main()->GetToolkitWindow())) != 0 &&
             !Main()->GetView()->IsRasterSizePending();
    }));
    WriteFile(dir.file("update.dat"), std::string("PRODUCT_NAME=") + GetTKVApp()->GetInstallName() +
                                          " V9.1.0\nUPDATE=Release 9.2 is out\nPAGE=https://example.org/9.2\n");
    TYRNMap* map = ViewerCurrentMap();
    ASSERT_NE(map, nullptr);
    TYRNObject* holder = Main()->GetArea() ? static_cast<TYRNObject*>(Main()->GetArea()) : map;
    Region(holder, "Harbour");
    Region(holder, "Old Town");
    programstart::Settle();

    std::atomic<bool> done{false};
    std::thread person([&] {
      // However the steps end, the program's loop ends with them.
      struct Finished {
        std::atomic<bool>& done;
        ~Finished() { done = true; }
      } finished{done};
      Person p;
      EXPECT_TRUE(p.Ready());
      const std::vector<Shown> start = p.Windows();

      // Help reads its entries; the update check finds the listed update.
      ASSERT_TRUE(OpenTitle(p, "HelpMI"));
      EXPECT_EQ(
          OnProgramOr([] { return Texts(Title("HelpMI")); }, std::vector<std::string>{}),
          (std::vector<std::string>{"General...", "Check For Updates", "On the Web", "-", "About Terravane Centrix"}));
      const bool updateSensitive =
          OnProgramOr([] { return Title("HelpMI")->FindElement("UpdateMI")->IsSensitive() != 0; }, false);
      EXPECT_TRUE(updateSensitive) << "the files were there when the menu was built";
      screenmenus::TakeDown(p, start);
      if (updateSensitive) {
        ASSERT_TRUE(ChooseFrom(p, "HelpMI", {"Check For Updates"}));
        const Shown shown = p.WaitForWindow("Update Available");
        EXPECT_NE(shown.xid, 0u) << "no update window";
        EXPECT_TRUE(OnProgramOr(
            [] {
              UpdatePanel* panel = UpdatePanel::Shown();
              WUXElement* text = panel ? panel->GetWindow()->FindElement("seUpdateA|UpdateL") : nullptr;
              return text && std::string(text->GetText()) == "Release 9.2 is out";
            },
            false));
        screenmenus::TakeDown(p, start);
      }
      // General help opens a window of its own.
      ASSERT_TRUE(ChooseFrom(p, "HelpMI", {"General..."}));
      const std::string help = screenmenus::NewWindowTitle(p, start);
      std::printf("General... opened \"%s\"\n", help.c_str());
      EXPECT_FALSE(help.empty()) << "General... showed nothing";
      screenmenus::TakeDown(p, start);

      // The preference greys the Layout menu.
      EXPECT_FALSE(OnProgramOr([] { return Title("LayoutMI") && Title("LayoutMI")->IsSensitive() != 0; }, true));

      // The bar dragged far to the left keeps the left pane 40 pixels wide.
      int barX = 0, barY = 0;
      ASSERT_TRUE(OnProgramOr(
          [&] {
            YXTSplitter* splitter = Main()->GetSplitter();
            WUXArea* left = splitter ? splitter->GetLeftArea() : nullptr;
            if (!left) return false;
            // The bar is the strip just right of the left pane.
            NWPoint origin{0, 0};
            NWClientToScreen(Hwnd(Main()->GetToolkitWindow()), &origin);
            barX = origin.x + left->GetWinXOff() + left->GetXSize() + 3;
            barY = origin.y + left->GetWinYOff() + left->GetYSize() / 2;
            return left->GetXSize() > 40;
          },
          false));
      Drag(barX, barY, barX - 400 > 0 ? barX - 400 : 0, barY);
      std::this_thread::sleep_for(std::chrono::milliseconds(800));
      const int narrowest = OnProgramOr([] { return Main()->GetSplitter()->GetLeftArea()->GetXSize(); }, -1);
      EXPECT_GE(narrowest, 40);
      EXPECT_LT(narrowest, 250) << "the drag did not move the bar";
      std::printf("left pane after the drag: %d pixels\n", narrowest);

      // A right click in the view opens its menu with the map and the
      // area's regions.
      const NWRect view = OnProgramOr([] { return ScreenRect(Main()->GetPixmap()); }, NWRect{});
      p.Click((view.left + view.right) / 2, (view.top + view.bottom) / 2, 3);
      EXPECT_TRUE(screenmenus::WaitForMenuDepth(1));
      const std::vector<std::string> maps = OnProgramOr(
          [] {
            std::vector<std::string> names;
            WUXPopupItem* popup = Main()->GetViewPopup();
            auto* list = popup ? dynamic_cast<WUXParent*>(popup->FindElement("ViewMapPI")) : nullptr;
            for (int i = 0; list && i < list->GetChildren().GetCount(); ++i)
              names.push_back(list->GetChildren()[i]->GetName());
            return names;
          },
          std::vector<std::string>{});
      EXPECT_EQ(maps, std::vector<std::string>{"Map_1PI"});
      ASSERT_TRUE(screenmenus::Choose(p, [] { return static_cast<const WUXParent*>(Main()->GetViewPopup()); },
                                      {"Zoom To", "Named Region"}));
      EXPECT_TRUE(screenmenus::WaitForMenuDepth(3));
      EXPECT_EQ(OnProgramOr(
                    [] {
                      return Texts(static_cast<WUXParent*>(
                          Main()->GetViewPopup()->FindElement("ZoomViewToPI|ZoomToNamedRegionsPI")));
                    },
                    std::vector<std::string>{}),
                (std::vector<std::string>{"Harbour", "Old Town"}));
      EXPECT_TRUE(OnProgramOr(
          [] { return Main()->GetViewPopup()->FindElement("ZoomViewToPI|ZoomToNamedRegionsPI")->IsSensitive() != 0; },
          false));
      screenmenus::TakeDown(p, start);

      // The script command panel from the Tools menu.
      ASSERT_TRUE(ChooseFrom(p, "ToolsMI", {"Script Command Line"}));
      EXPECT_NE(p.WaitForWindow("VORN Modelling").xid, 0u) << "no script panel";
      EXPECT_TRUE(OnProgramOr([] { return GetCommandPanel() && GetCommandPanel()->GetInputSelector(); }, false));
      screenmenus::TakeDown(p, start);
    });
    screenperson::RunProgramUntil(done);
    person.join();
  });
}

}  // namespace
}  // namespace mainwindowend_test
