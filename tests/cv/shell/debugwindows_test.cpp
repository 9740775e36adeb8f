#include "cv/shell/debugwindows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/low/debug.h"
#include "base/render/objects/clipboard.h"
#include "base/render/objects/tyrnundo.h"
#include "base/xom/events.h"
#include "cv/viewer/launchcommands.h"
#include "panels/elementsearch.h"
#include "projectfixture.h"
#include "wux/button.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/textblock.h"
#include "wux/window.h"

namespace debugwindows_test {
namespace {

class TestSource : public XOMEvObject {
 public:
  const char* GetClassName() const override { return "TestSource"; }
};
class TestTarget : public XOMEvObject {
 public:
  const char* GetClassName() const override { return "TestTarget"; }
};

void Ignore(XOMEvent*) {}

std::vector<std::string> Lines(const WUXList* list) {
  std::vector<std::string> lines;
  for (char** s = list ? list->GetList() : nullptr; s && *s; ++s) lines.emplace_back(*s);
  return lines;
}

std::string Text(const WUXElement* element) {
  const char* text = element ? element->GetText() : nullptr;
  return text ? text : "";
}

void Press(WUXElement* element) {
  ASSERT_NE(element, nullptr);
  element->SendEvent(new WUXSelectEvent(element));
}

// The debug commands open the windows through this table.
const TYRNDebugWindowHooks& Windows() {
  const TYRNDebugWindowHooks* hooks = TYRNSetDebugWindowHooks(nullptr);
  TYRNSetDebugWindowHooks(hooks);
  return *hooks;
}

class DebugWindowsTest : public projectfixture::ProjectFixture {
 protected:
  void SetUp() override {
    ProjectFixture::SetUp();
    formerWindows = TYRNSetDebugWindowHooks(nullptr);
    TYRNSetDebugWindowHooks(formerWindows);
    TKVInstallDebugWindows();
  }
  void TearDown() override {
    for (Sniffer* sniffer : sniffers) delete sniffer;
    delete GetUndoViewer();
    delete CLPBDViewer::GetClipboardViewer(nullptr);
    TYRNSetDebugWindowHooks(formerWindows);
    ProjectFixture::TearDown();
  }
  Sniffer* NewSniffer() {
    sniffers.push_back(LaunchSniffer());
    return sniffers.back();
  }
  // The records of the test's own source, newest first.
  static std::vector<std::string> Ours(const Sniffer* sniffer) {
    std::vector<std::string> texts;
    for (int i = 0; i < sniffer->GetRecordCount(); ++i)
      if (std::string text = sniffer->GetRecordText(i); text.find("TestSource") != std::string::npos)
        texts.push_back(text);
    return texts;
  }
  const TYRNDebugWindowHooks* formerWindows = nullptr;
  std::vector<Sniffer*> sniffers;
};

// The clipboard viewer shows the base clipboard's text, an empty text
// without contents, and after a close by the close box the next pop-up
// builds a fresh window.
TEST_F(DebugWindowsTest, TheClipboardViewerShowsTheClipboardsText) {
  EXPECT_EQ(CLPBDViewer::GetClipboardViewer(nullptr), nullptr);
  CLPBDClipboard::InitializeClass(GetTKVApp(), "Clipboard");
  CLPBDFlavourRegistry::InitializeClass(GetTKVApp());
  CLPBDNativeFlavour::InitializeClass();

  CLPBDViewer* viewer = CLPBDViewer::GetClipboardViewer(display.get());
  ASSERT_NE(viewer, nullptr);
  EXPECT_EQ(CLPBDViewer::GetClipboardViewer(display.get()), viewer) << "one viewer";
  viewer->Popup();
  WUXWindow* first = viewer->GetWindow();
  ASSERT_NE(first, nullptr);
  EXPECT_STREQ(first->GetName(), "CLPBDViewerW");
  EXPECT_EQ(Text(first), "Clipboard Viewer");
  EXPECT_EQ(Text(viewer->GetTextBlock()), "");

  auto* filler = new CLPBDFiller;
  filler->SetTextDataFlavour("copied\ttext");
  CLPBDClipboard::Instance()->SetContents(filler);
  Press(FindBelow(first, "UpdateB"));
  EXPECT_EQ(Text(viewer->GetTextBlock()), "copied\ttext");

  first->SendEvent(new WUXCloseRequestEvent(first));
  projectfixture::Deliver();
  EXPECT_EQ(viewer->GetWindow(), nullptr);
  viewer->Popup();
  ASSERT_NE(viewer->GetWindow(), nullptr);
  EXPECT_TRUE(viewer->GetWindow()->IsShowing());
  EXPECT_EQ(Text(viewer->GetTextBlock()), "copied\ttext");

  // The debug command's window is the same viewer.
  viewer->GetWindow()->Popdown();
  ASSERT_NE(Windows().clipboardViewer, nullptr);
  Windows().clipboardViewer();
  EXPECT_EQ(CLPBDViewer::GetClipboardViewer(nullptr), viewer);
  EXPECT_TRUE(viewer->GetWindow()->IsShowing());
}

// With nothing to undo or redo both lists and the object list are empty
// and both buttons insensitive; a quota typed in kilobytes is set in bytes.
TEST_F(DebugWindowsTest, TheUndoViewerShowsTheManager) {
  TYRNUndoManager* manager = TYRNUndoManager::Get();
  ASSERT_NE(manager, nullptr);
  manager->RemoveRedoSteps();
  while (manager->CanUndo()) manager->RemoveUndoStep();
  const int64_t formerQuota = manager->GetMemQuota();

  ASSERT_NE(Windows().undoViewer, nullptr);
  Windows().undoViewer();
  UndoViewer* viewer = GetUndoViewer();
  ASSERT_NE(viewer, nullptr);
  WUXWindow* window = viewer->GetWindow();
  EXPECT_STREQ(window->GetName(), "UndoViewerW");
  EXPECT_EQ(Text(window), "Undo Manager Viewer");
  EXPECT_TRUE(window->IsShowing());
  for (const char* list : {"UndoListL", "RedoListL", "UndoObjL"})
    EXPECT_TRUE(Lines(dynamic_cast<WUXList*>(FindBelow(window, list))).empty()) << list;
  for (const char* button : {"UndoB", "RedoB"}) EXPECT_FALSE(FindBelow(window, button)->IsSensitive()) << button;

  auto* quota = dynamic_cast<WUXTextField*>(FindBelow(window, "MemQuotaTF"));
  ASSERT_NE(quota, nullptr);
  quota->SetText("2048", 1);
  EXPECT_EQ(manager->GetMemQuota(), 2097152);
  EXPECT_EQ(Text(quota), "2048");
  manager->SetMemQuota(formerQuota);

  // A second open shows the same viewer again.
  window->Popdown();
  OpenUndoViewer();
  projectfixture::Deliver();
  EXPECT_EQ(GetUndoViewer(), viewer);
  EXPECT_TRUE(window->IsShowing());
}

// At priority High only copies queued at priority 1 are kept; events to
// the sniffer itself never are; a record reads "%s (%s -> %s)".
TEST_F(DebugWindowsTest, TheSnifferKeepsWhatItsCriteriaAsk) {
  ASSERT_NE(Windows().sniffer, nullptr);
  Windows().sniffer("*", "*", "*");
  Sniffer* sniffer = Sniffer::GetActive();
  ASSERT_NE(sniffer, nullptr);
  sniffers.push_back(sniffer);
  WUXWindow* window = sniffer->GetWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->IsShowing());
  EXPECT_STREQ(window->GetName(), "Sniffer");
  TestSource source;
  TestTarget urgent, normal;
  source.AddCallback(XOMMessageEvent::Code, Ignore, EvUrgent, &urgent, nullptr);
  source.AddCallback(XOMMessageEvent::Code, Ignore, EvNormal, &normal, nullptr);
  source.AddCallback(XOMMessageEvent::Code, Ignore, EvImmediate, sniffer, nullptr);
  source.SendEvent(new XOMMessageEvent);
  EXPECT_EQ(Ours(sniffer), (std::vector<std::string>{"XOMMessageEvent (TestSource -> TestTarget)",
                                                     "XOMMessageEvent (TestSource -> TestTarget)"}));

  auto* priority = dynamic_cast<WUXOptionMenu*>(FindBelow(window, "PriorityOM"));
  ASSERT_NE(priority, nullptr);
  priority->SetSelection(2, 1, 0);  // High
  Press(FindBelow(window, "ClearB"));
  EXPECT_EQ(sniffer->GetRecordCount(), 0);
  source.SendEvent(new XOMMessageEvent);
  ASSERT_EQ(Ours(sniffer).size(), 1u);
  priority->SetSelection(0, 1, 0);

  // Nobody listens: the requestor is "NoCallbacks", and not delivered.
  TestSource lonely;
  lonely.SendEvent(new XOMMessageEvent);
  EXPECT_EQ(sniffer->GetRecordText(0), std::string("XOMMessageEvent (TestSource -> NoCallbacks)"));
  auto* history = dynamic_cast<WUXList*>(FindBelow(window, "HistoryLST"));
  ASSERT_NE(history, nullptr);
  EXPECT_EQ(Lines(history).front(), "XOMMessageEvent (TestSource -> NoCallbacks)");
  history->SetSelection(0, 1, 0);
  // The list's own notice may come in above the chosen line.
  ASSERT_STREQ(sniffer->GetRecordText(sniffer->GetSelectedIndex()), "XOMMessageEvent (TestSource -> NoCallbacks)");
  std::vector<std::string> labels;
  for (int i = 0; i < window->GetChildren().GetCount(); ++i)
    if (auto* label = dynamic_cast<WUXLabel*>(window->GetChildren()[i]);
        label && !std::strcmp(label->GetName(), "EventL"))
      labels.push_back(Text(label));
  ASSERT_EQ(labels.size(), 3u);
  EXPECT_EQ(labels[0], "Event: XOMMessageEvent");
  EXPECT_EQ(labels[1].rfind("Object: TestSource (0x", 0), 0u) << labels[1];
  EXPECT_EQ(labels[2], "Requestor: <not delivered>");

  // The window's pop-down silences it.
  // (The fixture's screen realises no window, so the window's notice is
  // sent as its pop-down sends it.)
  window->SendEvent(new WUXPopdownEvent(window));
  projectfixture::Deliver();
  EXPECT_EQ(Sniffer::GetActive(), nullptr);
  const int kept = sniffer->GetRecordCount();
  source.SendEvent(new XOMMessageEvent);
  EXPECT_EQ(sniffer->GetRecordCount(), kept);
}

// A selected line stays on its record when a new one arrives above it;
// Clear History frees every record.
TEST_F(DebugWindowsTest, TheSelectionFollowsItsRecord) {
  Sniffer* sniffer = NewSniffer();
  TestSource source;
  TestTarget target;
  source.AddCallback(-1, Ignore, EvImmediate, &target, nullptr);
  source.SendEvent(new XOMGoodbyeEvent);
  for (int i = 0; i < 2; ++i) source.SendEvent(new XOMMessageEvent);
  auto* history = dynamic_cast<WUXList*>(FindBelow(sniffer->GetWindow(), "HistoryLST"));
  ASSERT_NE(history, nullptr);
  // The person picks the goodbye line, the third of the test's own.
  int line = -1;
  for (int i = 0; i < sniffer->GetRecordCount() && line < 0; ++i)
    if (std::string(sniffer->GetRecordText(i)) == "XOMGoodbyeEvent (TestSource -> TestTarget)") line = i;
  ASSERT_GE(line, 2);
  history->SetSelection(line, 1, 0);
  const int selected = sniffer->GetSelectedIndex();
  ASSERT_GE(selected, line) << "the window's own events may come in above it";
  ASSERT_STREQ(sniffer->GetRecordText(selected), "XOMGoodbyeEvent (TestSource -> TestTarget)");
  source.SendEvent(new XOMMessageEvent);
  EXPECT_GT(sniffer->GetSelectedIndex(), selected);
  EXPECT_STREQ(sniffer->GetRecordText(sniffer->GetSelectedIndex()), "XOMGoodbyeEvent (TestSource -> TestTarget)");
  EXPECT_EQ(history->GetSelection(), sniffer->GetSelectedIndex());

  Press(FindBelow(sniffer->GetWindow(), "ClearB"));
  EXPECT_EQ(sniffer->GetRecordCount(), 0);
  EXPECT_EQ(sniffer->GetSelectedIndex(), -1);
  EXPECT_TRUE(Lines(history).empty());
}

// A pattern added through the menu's "Add" window takes "*", "?" and
// brackets in any case.
TEST_F(DebugWindowsTest, PatternsAreFileNamePatternsInAnyCase) {
  Sniffer* sniffer = NewSniffer();
  auto* events = dynamic_cast<WUXOptionMenu*>(FindBelow(sniffer->GetWindow(), "EventTypeOM"));
  ASSERT_NE(events, nullptr);
  const struct {
    const char* pattern;
    bool kept;
  } cases[] = {{"xommessageevent", true}, {"XOM?essage*", true}, {"[wx]om*", true}, {"WUX*", false}};
  TestSource source;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern);
    events->SetSelection(1, 1, 0);  // Add
    WUXElement* entry = display->FindElement("EntryTF");
    if (!entry) entry = FindBelow(sniffer->GetWindow(), "EntryTF");
    ASSERT_NE(entry, nullptr);
    entry->SetText(c.pattern, 0);
    Press(entry);
    EXPECT_EQ(Text(events), c.pattern) << "the new entry is chosen";
    Press(FindBelow(sniffer->GetWindow(), "ClearB"));
    source.SendEvent(new XOMMessageEvent);
    EXPECT_EQ(Ours(sniffer).size(), c.kept ? 1u : 0u);
  }
  events->SetSelection(0, 1, 0);  // Any
  Press(FindBelow(sniffer->GetWindow(), "ClearB"));
  source.SendEvent(new XOMGoodbyeEvent);
  EXPECT_EQ(Ours(sniffer).size(), 1u);
}

}  // namespace
}  // namespace debugwindows_test
