// The tablet registration window on the X server: a person chooses
// "Register Tablet..." in the viewer's Tools menu, the server shows the
// window, and a click on its add button gives the table a fifth row.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "../panels/elementsearch.h"
#include "base/low/digtablet.h"
#include "cv/shell/tabletdigitizer.h"
#include "cv/shell/tiedownpanel.h"
#include "cv/viewer/viewercommands.h"
#include "cv/viewer/viewwindow.h"
#include "programstart.h"
#include "testsupport.h"
#include "wux/window.h"

// Last: Xlib's macros would clash with the names above.
#include "screenmenus.h"
#include "screenperson.h"

namespace tiedownpanelonx_test {
namespace {

using screenperson::Person;

class QueuedTablet : public DIGTablet {
 public:
  int IsOpened() override { return open; }
  int Open() override { return open = 1; }
  int Close() override {
    open = 0;
    return 1;
  }
  int Read(DIGPacket*) override { return 0; }
  void FlushQueue() override {}
  const char* GetName() override { return "Queued Pad"; }
  DIGTabletType GetType() override { return DIG_SERIAL_TABLET; }
  int open = 0;
};

std::string TextOf(const char* name) {
  return screenperson::OnProgramOr(
      [&] {
        WUXElement* element = DIGTieDownPanel::IsShown() ? FindBelow(DIGTieDownPanel::Instance(), name) : nullptr;
        return std::string(element && element->GetText() ? element->GetText() : "");
      },
      std::string());
}

TEST(TieDownPanelOnX, TheToolsMenuOpensItAndAClickAddsARow) {
  if (!screenperson::OnXServer()) GTEST_SKIP() << "runs on an X server only";
  IN_FRESH_PROCESS([] {
    TempDir dir;
    ASSERT_NE(programstart::StartOnNewImage(dir, 16, 16, 3), nullptr);
    ASSERT_TRUE(programstart::UntilViewerShown());
    // The window opens the tablet as it shows: one the test queues for.
    SetTabletDevice(new QueuedTablet);
    screenperson::WithPerson([&](const Person& p) {
      // The menu-bar title that shows "Tools".
      const std::string tools = screenperson::OnProgramOr(
          [] {
            WUXWindow* window = ViewerWindow()->GetToolkitWindow();
            for (int i = 0; i < window->GetChildren().GetCount(); ++i) {
              WUXElement* e = window->GetChildren()[i];
              if (e->GetClassIndex() == 7 && e->IsVisible() && screenmenus::EntryText(e) == "Tools")
                return std::string(e->GetName());
            }
            return std::string();
          },
          std::string());
      ASSERT_FALSE(tools.empty());
      ASSERT_TRUE(screenmenus::ChooseFromMenuBar(p, [] { return ViewerWindow()->GetToolkitWindow(); }, tools.c_str(),
                                                 {"Register Tablet..."}));
      EXPECT_NE(p.WaitForWindow("Register Tablet").xid, 0u);
      ASSERT_TRUE(
          Person::WaitUntil([] { return screenperson::OnProgramOr([] { return DIGTieDownPanel::IsShown(); }, 0); },
                            std::chrono::seconds(20)));
      EXPECT_EQ(TextOf("ErrorL"), "Error Estimate: 0.00% (0.00) Worst Point: 0 (0.00)");
      // Shown, it has opened the tablet and names it.
      EXPECT_TRUE(Person::WaitUntil([] { return TextOf("TabletL") == "Queued Pad"; }, std::chrono::seconds(20)))
          << TextOf("TabletL");
      NWPoint at{};
      ASSERT_TRUE(screenperson::OnProgramOr(
          [&] { return screenperson::ElementOnScreen(FindBelow(DIGTieDownPanel::Instance(), "AddB"), 6, 6, &at); },
          false));
      p.Click(at.x, at.y);
      EXPECT_TRUE(Person::WaitUntil(
          [] {
            return screenperson::OnProgramOr(
                [] { return DIGTieDownPanel::IsShown() && DIGTieDownPanel::Instance()->GetRowCount() == 5; }, false);
          },
          std::chrono::seconds(20)))
          << "the click at " << at.x << "," << at.y << " added no row";
    });
  });
}

}  // namespace
}  // namespace tiedownpanelonx_test
