// The training-site editor's Tools menu chosen by a person at the X
// server, on a session of a three-channel image: the separability,
// statistics, histogram and scatter-plot entries open their windows, whose
// titles the server shows; choosing Histogram again brings back the one
// window of the session instead of a second.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "base/gdbfrmts/common/sigrecord.h"
#include "cv/classification/classhist.h"
#include "cv/classification/classinfo.h"
#include "cv/classification/classlist.h"
#include "cv/classification/classlisttable.h"
#include "cv/classification/sigobject.h"
#include "cv/classification/sigstats.h"
#include "cv/classification/trainp.h"
#include "testsupport.h"
#include "trainingeditor.h"
#include "wux/window.h"

// Last: they bring Xlib, whose macros clash with names of the program.
#include "screenperson.h"

#include "../panels/onscreen.h"

namespace sigwindowsonx_test {

namespace {

using screenperson::Person;
using trainingeditor::Editor;

Editor* gEditor = nullptr;

// A computed-looking signature over the three bands.
SigRecord* Signature(double mean) {
  SigRecord* r = SigCreate();
  r->Samples = 20;
  r->Channels = 3;
  int k = 0;
  for (int i = 0; i < 3; ++i) {
    r->ChannelList[i] = i + 1;
    r->Mean[i] = mean + i;
    r->StdDev[i] = 2;
    for (int j = i; j < 3; ++j, ++k) {
      r->Covariance[k] = i == j ? 4 : 0;
      r->ICovariance[k] = i == j ? 0.5 : 0;
    }
  }
  r->Determinant = 64;
  return r;
}

int Titled(const Person& p, const std::string& title) {
  int count = 0;
  for (const screenperson::Shown& s : p.Windows()) count += s.title == title;
  return count;
}

TEST(SignatureWindowsOnX, TheToolsMenuOpensTheAnalysisWindows) {
  if (!screenperson::OnXServer()) GTEST_SKIP() << "runs on an X server only";
  IN_FRESH_PROCESS([] {
    auto* dir = new TempDir();  // the program keeps its files for the process
    gEditor = new Editor();
    ASSERT_TRUE(gEditor->Start(*dir));
    Editor& e = *gEditor;
    TYRNInstallSignatureWindowOpeners();
    TYRNClassInfo* forest = e.AddClass(1, XOMColor(0, 128, 0));
    TYRNClassInfo* water = e.AddClass(2, XOMColor(0, 0, 255));
    ASSERT_TRUE(forest && water);
    forest->GetSigObject()->SetSignature(Signature(40));
    forest->GetSigObject()->SetCustom(1);
    water->GetSigObject()->SetSignature(Signature(200));
    water->GetSigObject()->SetCustom(1);
    e.panel->GetTable()->HighlightClass(forest, 1, 1);
    e.Pump();
    e.panel->UpdateSensitivity();
    programstart::Settle();
    gpoDispatcher->InstallGUIDispatcher(WUXProcessEvent);
    screenperson::WithPerson([&](const Person& p) {
      struct Case {
        const char* entry;
        const char* title;
      } cases[] = {{"Signature Separability", "Signature Separability"},
                   {"Signature Statistics", "Signature Statistics"},
                   {"Histogram", "Class Histogram Display"},
                   {"Scatter Plot", "Scatter Plot"}};
      for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        const auto before = p.Windows();
        ASSERT_TRUE(onscreen::ChooseFromWindowMenu(
            p, [] { return gEditor->panel->GetWindow(); }, "Tools", c.entry));
        // A window with the title, not there before (a progress monitor
        // may come and go on the way).
        const screenperson::Shown opened = p.WaitForWindow(c.title);
        bool fresh = opened.xid != 0;
        for (const screenperson::Shown& b : before) fresh = fresh && b.xid != opened.xid;
        EXPECT_TRUE(fresh) << c.title;
        if (std::string(c.entry) == "Histogram") {
          // Dragged aside, the window of the session comes back when the
          // entry is chosen again, and no second one opens.
          const screenperson::Shown first = p.WaitForWindow(c.title);
          screenperson::OnProgram([] {
            auto* panel =
                dynamic_cast<TYRNClassMultiHistPanel*>(gEditor->session->GetNamedChild("TYRNClassMultiHistPanel"));
            if (panel) panel->GetWindow()->Move(900, 700);
          });
          std::this_thread::sleep_for(std::chrono::seconds(1));
          ASSERT_TRUE(onscreen::ChooseFromWindowMenu(
              p, [] { return gEditor->panel->GetWindow(); }, "Tools", c.entry));
          std::this_thread::sleep_for(std::chrono::seconds(2));
          EXPECT_EQ(Titled(p, c.title), 1);
          EXPECT_EQ(p.WaitForWindow(c.title).xid, first.xid);
          EXPECT_EQ(screenperson::OnProgram(
                        [] { return gEditor->session->GetChildCount("TYRNClassMultiHistPanel", nullptr); }),
                    1);
        }
        screenmenus::TakeDown(p, before);
      }
    });
  });
}

}  // namespace

}  // namespace sigwindowsonx_test
