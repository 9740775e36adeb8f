// The data-source panel and the help from the user's side in the started
// program on the X server: the dialog of the Open action, its "Choose
// Other ..." button, the panel's Help button opening the help viewer, a
// name typed into the panel and OK, then a jump through the viewer's list
// of subtopics and Back, all through XTEST.
#include <gtest/gtest.h>
#include <strings.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdbfrmts/registration.h"
#include "base/low/environment.h"
#include "base/low/heap.h"
#include "base/low/utilities.h"
#include "base/xom/dispatcher.h"
#include "cv/mapmodel/actionregistry.h"
#include "cv/mapmodel/scriptvalues.h"
#include "cv/mapmodel/tyrnaction.h"
#include "cv/shell/splash.h"
#include "gearkit/sfselector.h"
#include "platform/nw/nw.h"
#include "platform/nw/nwtest.h"
#include "programstart.h"
#include "testsupport.h"
#include "wux/display.h"
#include "wux/help.h"
#include "wux/htmlhelp.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/titlebar.h"
#include "wux/win/winmain.h"
#include "wux/window.h"

// Last: Xlib's macros would clash with the names above.
#include "screenperson.h"

namespace chooseotherend_test {
namespace {

using screenperson::Person;

// The panel's help topic, a help document of its own with two subtopics.
const char kPanelTopic[] = "COMMONUTILS_FILESELECTION_CHOOSEOTHER";
std::string gHelpFolder;
IMPFindFileFunc gFormerFind = nullptr;
char* FindWithHelp(const char* subdirectory, const char* name) {
  if (std::string(subdirectory) == "hlp") {
    const std::string path = gHelpFolder + "/" + name + ".HLP";
    if (DKCheck(path.c_str())) return _HString(path.c_str());
  }
  return gFormerFind ? gFormerFind(subdirectory, name) : nullptr;
}

// The panel holds the program in its own loop, which waits in short
// sleeps: the person's questions are answered there as well.
void SleepAnswering(int micros) {
  screenperson::Mailbox::Get().Serve();
  DefaultUSleepHook(micros);
}

NWHWND Hwnd(const WUXElement* e) { return e ? static_cast<NWHWND>(e->GetNTVElement()) : nullptr; }

NWPoint Centre(NWHWND h) {
  NWRect r{};
  if (h) NWGetWindowRect(h, &r);
  return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

WUXWindow* TopWindow(const char* name) {
  WUXDisplay* display = WUXGetFirstDisplay();
  for (int i = 0; display && i < display->GetNumChildren(); ++i)
    if (strcasecmp(display->GetChildren()[i]->GetName(), name) == 0)
      return static_cast<WUXWindow*>(display->GetChildren()[i]);
  return nullptr;
}

WUXElement* ActionOf(WUXWindow* window, const char* name) {
  for (int i = 0; window && i < window->GetActionElements().GetCount(); ++i)
    if (strcasecmp(window->GetActionElements()[i]->GetName(), name) == 0) return window->GetActionElements()[i];
  return nullptr;
}

// The name the panel builds of a table typed under the driver its menu
// starts with: the first database driver the program has, else "Other".
std::string Built(const std::string& table) {
  if (GDBGetFormatInfo(70)) {
    std::string upper = table;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return "ORA: " + upper;
  }
  if (GDBGetFormatInfo(160)) return "ODBC: " + table;
  if (GDBGetFormatInfo(118)) return "OGDI:" + table;
  if (GDBGetFormatInfo(154)) return "SDE: " + table;
  return table;
}

std::string ViewerTitle() {
  WUXHelp* viewer = WUXGetHelpViewer();
  return viewer && viewer->GetTitleBar()->GetText() ? viewer->GetTitleBar()->GetText() : "";
}

}  // namespace

TEST(ChooseOtherOnX, TheOpenDialogsChooseOtherNamesTheDataSetAndThePanelsHelpOpensTheViewer) {
  if (!screenperson::OnXServer()) GTEST_SKIP() << "runs on an X server only";
  IN_FRESH_PROCESS([] {
    SetSplashImageLoader([](const char*) -> WUXImage* { return nullptr; });
    TempDir dir;
    gHelpFolder = dir.path();
    WriteFile(dir.file(std::string(kPanelTopic) + ".HLP"),
              "@title{x}{The panel}\nHow to name a data set.\n1 Tables\nDatabase tables.\n1 Layers\nServer layers.\n");
    gFormerFind = IMPOverrideFindFileFunc(FindWithHelp);
    // A second image, the one named in the panel, as the working folder
    // (the program's) names it.
    ALLRegister();
    const std::string other = "other scene.zyq";
    FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, dir.file(other).c_str(), 32, 32, 1, 1, "BAND");
    ASSERT_NE(fp, nullptr);
    GDBClose(fp);
    ASSERT_NE(programstart::StartOnNewImage(dir, 64, 64, 3), nullptr);
    gpoDispatcher->InstallGUIDispatcher(WUXProcessEvent);
    programstart::Settle();
    const USleepHook formerSleep = InstallUSleepHook(SleepAnswering);

    std::atomic<bool> done{false};
    std::thread person([&] {
      Person p;
      EXPECT_TRUE(p.Ready());
      // The Open action waits for its dialog: asked from a thread of its
      // own; the person then presses "Choose Other ..." in the dialog.
      const auto openPanel = [&p] {
        std::thread opener([] {
          screenperson::OnProgram([] {
            if (TYRNAction* open = FindAction("Open")) FreeValueNode(open->Invoke(nullptr, 0, nullptr));
          });
        });
        EXPECT_NE(p.WaitForWindow("File Selection").xid, 0u);
        const NWPoint chooseOther = screenperson::OnProgramOr(
            [] { return Centre(NWTestFindWindow("button", "Choose Other ...", -1, nullptr)); }, NWPoint{0, 0});
        EXPECT_NE(chooseOther.x, 0);
        p.Click(chooseOther.x, chooseOther.y);
        EXPECT_NE(p.WaitForWindow("Choose Other").xid, 0u);
        return opener;
      };

      // The data set's name typed into the panel, and OK: the dialog
      // answers it.
      std::thread opener = openPanel();
      const NWPoint field = screenperson::OnProgramOr(
          [] {
            WUXWindow* w = TopWindow("ChooseOtherWindow");
            return Centre(Hwnd(w ? w->FindElement("ChooseOtherArea_TableViewA|COTF") : nullptr));
          },
          NWPoint{0, 0});
      const NWPoint ok = screenperson::OnProgramOr(
          [] { return Centre(Hwnd(ActionOf(TopWindow("ChooseOtherWindow"), "OkB"))); }, NWPoint{0, 0});
      EXPECT_NE(field.x, 0);
      p.Click(field.x, field.y);
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      p.Type(other);
      p.Click(ok.x, ok.y);
      opener.join();
      EXPECT_EQ(screenperson::OnProgramOr(
                    [] { return SFSelector::GetLastPath() ? std::string(SFSelector::GetLastPath()) : std::string(); },
                    std::string()),
                screenperson::OnProgram([&] { return Built(other); }));

      // Again, and the panel's Help button: the viewer shows the panel's
      // topic. The viewer covers the panel, which is closed from its title
      // bar's box then.
      opener = openPanel();
      const NWPoint help = screenperson::OnProgramOr(
          [] { return Centre(Hwnd(ActionOf(TopWindow("ChooseOtherWindow"), "GHelpB"))); }, NWPoint{0, 0});
      EXPECT_NE(help.x, 0);
      p.Click(help.x, help.y);
      EXPECT_NE(p.WaitForWindow("Helper").xid, 0u);
      EXPECT_EQ(screenperson::OnProgramOr(
                    [] { return WUXGetHelpViewer() ? std::string(WUXGetHelpViewer()->GetName()) : std::string(); },
                    std::string()),
                "MainHLP");
      EXPECT_EQ(screenperson::OnProgramOr(ViewerTitle, std::string()),
                std::string("File: ") + kPanelTopic + "  Topic: ");
      p.Close(p.WaitForWindow("Choose Other"));
      opener.join();

      // A click on the viewer's first subtopic jumps there; Back returns.
      const NWPoint entry = screenperson::OnProgramOr(
          [] {
            WUXHelp* viewer = WUXGetHelpViewer();
            NWHWND list = Hwnd(viewer ? viewer->GetHyperList() : nullptr);
            NWRect r{};
            if (list) NWGetWindowRect(list, &r);
            const int row = list ? static_cast<int>(NWSendMessage(list, NW_LB_GETITEMHEIGHT, 0, 0)) : 0;
            return NWPoint{r.left + 30, r.top + 2 + row / 2};
          },
          NWPoint{0, 0});
      EXPECT_NE(entry.x, 0);
      p.Click(entry.x, entry.y);
      const std::string top = std::string("File: ") + kPanelTopic + "  Topic: ";
      EXPECT_TRUE(
          Person::WaitUntil([&] { return screenperson::OnProgramOr(ViewerTitle, std::string()) == top + "Tables"; },
                            std::chrono::seconds(10)))
          << screenperson::OnProgramOr(ViewerTitle, std::string());
      const NWPoint back = screenperson::OnProgramOr(
          [] { return Centre(Hwnd(WUXGetHelpViewer() ? WUXGetHelpViewer()->FindElement("BackB") : nullptr)); },
          NWPoint{0, 0});
      p.Click(back.x, back.y);
      EXPECT_TRUE(Person::WaitUntil([&] { return screenperson::OnProgramOr(ViewerTitle, std::string()) == top; },
                                    std::chrono::seconds(10)))
          << screenperson::OnProgramOr(ViewerTitle, std::string());
      done = true;
    });
    screenperson::RunProgramUntil(done);
    person.join();
    InstallUSleepHook(formerSleep);
    IMPOverrideFindFileFunc(gFormerFind);
  });
}

}  // namespace chooseotherend_test
