// The developers' windows in the started program on the X server: the
// debug commands open the event sniffer, the clipboard viewer and the
// undo viewer, the web-server monitor shows its log, and a person's click
// on "Clear History" empties the sniffer's list.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "base/low/debug.h"
#include "base/low/heap.h"
#include "cv/mapmodel/actionregistry.h"
#include "cv/mapmodel/messagecentre.h"
#include "cv/mapmodel/scriptvalues.h"
#include "cv/mapmodel/tyrnaction.h"
#include "cv/shell/debugwindows.h"
#include "cv/shell/webserverpanel.h"
#include "programstart.h"
#include "testsupport.h"
#include "wux/events.h"
#include "wux/list.h"
#include "wux/textblock.h"
#include "wux/window.h"

// Last: Xlib's macros would clash with the names above.
#include "screenperson.h"

namespace debugwindowsend_test {
namespace {

using screenperson::Person;

class Noisy : public XOMEvObject {
 public:
  const char* GetClassName() const override { return "Noisy"; }
};

void RunAction(const char* action) {
  TYRNAction* found = FindAction(action);
  ASSERT_NE(found, nullptr) << action;
  FreeValueNode(found->Invoke(nullptr, 0, nullptr));
}

WUXElement* Inside(const WUXParent* parent, const char* name) {
  for (int i = 0; parent && i < parent->GetChildren().GetCount(); ++i) {
    WUXElement* child = parent->GetChildren()[i];
    if (child->GetName() && std::string(child->GetName()) == name) return child;
    if (WUXElement* found = Inside(dynamic_cast<const WUXParent*>(child), name)) return found;
  }
  return nullptr;
}

TEST(DebugWindowsOnX, TheDebugCommandsOpenTheirWindowsAndClearHistoryEmptiesTheList) {
  if (!screenperson::OnXServer()) GTEST_SKIP() << "runs on an X server only";
  IN_FRESH_PROCESS([] {
    TempDir dir;
    ASSERT_NE(programstart::StartOnNewImage(dir, 16, 16, 3), nullptr);
    ASSERT_TRUE(programstart::UntilViewerShown());

    RunAction("LaunchSniffer");
    RunAction("OpenUndoViewer");
    // The clipboard viewer is a tracing developer's window.
    DebugON();
    RunAction("LaunchClpbdViewer");
    DebugRESTORE();
    Sniffer* sniffer = Sniffer::GetActive();
    ASSERT_NE(sniffer, nullptr);
    ASSERT_NE(GetUndoViewer(), nullptr);
    // The sniffer keeps the value changes only; three are sent.
    auto* events = dynamic_cast<WUXOptionMenu*>(Inside(sniffer->GetWindow(), "EventTypeOM"));
    ASSERT_NE(events, nullptr);
    events->SetSelection(3, 1, 0);
    WUXElement* clear = Inside(sniffer->GetWindow(), "ClearB");
    ASSERT_NE(clear, nullptr);
    clear->SendEvent(new WUXSelectEvent(clear));
    Noisy noisy;
    for (int i = 0; i < 3; ++i) noisy.SendEvent(new WUXValueChangedEvent);
    ASSERT_EQ(sniffer->GetRecordCount(), 3);
    programstart::Settle();

    screenperson::WithPerson([&](const Person& p) {
      for (const char* title : {"XOM Event Sniffer", "Undo Manager Viewer", "Clipboard Viewer"})
        EXPECT_NE(p.WaitForWindow(title).xid, 0u) << title;
      EXPECT_EQ(screenperson::OnProgramOr(
                    [&] {
                      auto* list = dynamic_cast<WUXList*>(Inside(sniffer->GetWindow(), "HistoryLST"));
                      int rows = 0;
                      for (char** s = list ? list->GetList() : nullptr; s && *s; ++s) ++rows;
                      return rows;
                    },
                    -1),
                3);
      // The sniffer comes to the front, where the person clicks its button.
      screenperson::OnProgram([&] { sniffer->GetWindow()->Popup(0, static_cast<const WUXArray*>(nullptr)); });
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      NWPoint at{};
      ASSERT_TRUE(screenperson::OnProgramOr([&] { return screenperson::ElementOnScreen(clear, 6, 6, &at); }, false));
      p.Click(at.x, at.y);
      EXPECT_TRUE(Person::WaitUntil(
          [&] { return screenperson::OnProgramOr([&] { return sniffer->GetRecordCount() == 0; }, false); },
          std::chrono::seconds(20)))
          << "the history was not cleared: " << screenperson::OnProgramOr([&] { return sniffer->GetRecordCount(); }, -1)
          << " records at " << at.x << "," << at.y;

      // The monitor of web-server mode shows the message centre.
      screenperson::OnProgram([] {
        PostMessageF("served a map");
        ShowWebServerPanel();
      });
      EXPECT_NE(p.WaitForWindow("Terravane Web Server monitor").xid, 0u);
      EXPECT_TRUE(Person::WaitUntil(
          [&] {
            return screenperson::OnProgramOr(
                [&] {
                  TYRNWebServerPanel* panel = GetWebServerPanel();
                  const char* text = panel ? panel->GetLog()->GetText() : nullptr;
                  return text && std::string(text).find("served a map\n") != std::string::npos;
                },
                false);
          },
          std::chrono::seconds(20)));
    });
  });
}

}  // namespace
}  // namespace debugwindowsend_test
