/*
 * Tests WUXFileSelector on the headless native layer, from splitting its file mask to the events
 * it sends on closing. A fake data set driver claims paths ending in .fsl and lists whatever
 * gNames holds. AnswerChooser, installed as the sleep hook, presses a button in the "Select File"
 * window and leaves what it saw in gVisit, so a test fills gNames and gVisit.press before it sets
 * the text that opens the chooser. Make builds the selector under test together with an EventLog
 * on it. The last test swaps the native dialog for a StandInPanel and feeds events through that.
 */
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbinfo.h"
#include "base/low/stringlist.h"
#include "base/low/utilities.h"
#include "platform/nw/nwdialogs.h"
#include "widgetfixture.h"
#include "wux/button.h"
#include "wux/fileselector.h"
#include "wux/list.h"
#include "wux/win/winwindow.h"

namespace winfileselector_test {

namespace {

// A data set whose listing answers the names the test gives.
std::vector<std::string> gNames;
// Only kind 2 is answered; another kind, like an empty gNames, gives a null list.
StringList FakeListNames(const char*, int kind) {
  StringList list = nullptr;
  if (kind == 2)
    for (const std::string& n : gNames) list = AddStringToList(list, n.c_str());
  return list;
}
// SetUp calls this for each test, but the driver must enter the registry once per process, hence
// the static flag. The ASSERT leaves only this function, so SetUp carries on after a failure here.
void RegisterFakeDriver() {
  static bool done = false;
  if (done) return;
  done = true;
  GDBInfo_s* r = GDBRegister(198);
  ASSERT_NE(r, nullptr);
  std::snprintf(r->ShortName, sizeof r->ShortName, "%s", "FSL");
  r->Description = "File selector test data set";
  // A name is needed in front of the suffix: "a.fsl" has 5 characters and is claimed, ".fsl" has 4
  // and is not. A null path counts as length 0, and the comparison minds case.
  r->Test = [](const GDBTestInfo* p) {
    const size_t n = p->path ? std::strlen(p->path) : 0;
    return n > 4 && std::strcmp(p->path + n - 4, ".fsl") == 0 ? 1 : 0;
  };
  r->ListNames = FakeListNames;
}

WUXElement* MakeButton(WUXWindow* window, const char* name, const WUXResList& resources) {
  return new WUXButton(window, name, resources);
}

// What the user does in the "Select File" chooser: how many rows it
// showed, and the button pressed (0 OK, 1 Cancel).
struct ChooserVisit {
  int press = 0;
  // Stays -1 when no chooser opened, and is also -1 when the list reports no usable item height.
  int rows = -1;
  std::string title;
  int visits = 0;
};
ChooserVisit gVisit;
// Called while the code under test waits, so it may run with some other window active; those are
// ignored. Title and rows are recorded first and the button event is sent last, so the window is
// not touched after it has been answered.
void AnswerChooser(int) {
  WUXWindow* window = WINFindWindow(NWGetActiveWindow());
  if (!window || std::strcmp(window->GetName(), "Select File") != 0) return;
  ++gVisit.visits;
  char title[200] = "";
  NWGetWindowText(static_cast<NWHWND>(window->GetNTVElement()), title, sizeof title);
  gVisit.title = title;
  for (int i = 0; i < window->GetChildren().GetCount(); ++i)
    if (!std::strcmp(window->GetChildren()[i]->GetName(), "ExtendedList")) {
      // The rows the list box has room for.
      auto list = static_cast<NWHWND>(window->GetChildren()[i]->GetNTVElement());
      NWRect r{};
      NWGetClientRect(list, &r);
      // Whole rows only, since the division drops a partly visible one: a client height of 165
      // with items of 16 gives 10. The check below keeps a height of 0 from dividing.
      const int row = static_cast<int>(NWSendMessage(list, NW_LB_GETITEMHEIGHT, 0, 0));
      gVisit.rows = row > 0 ? (r.bottom - r.top) / row : -1;
    }
  window->GetActionElements()[gVisit.press]->SendEvent(new WUXSelectEvent);
}

class FileSelectorTest : public WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    // A skip raised in the base SetUp leaves only that function, so this one has to stop by itself
    // before it installs hooks.
    if (IsSkipped()) return;
    RegisterFakeDriver();
    formerButtons_ = WUXSetActionButtonFactory(MakeButton);
    formerSleep_ = InstallUSleepHook(AnswerChooser);
    gVisit = ChooserVisit();
    // The last directory and the used-other flag are static, shared by all selectors, and would
    // otherwise carry over from the test before.
    WUXFileSelector::FreeLastDirectory();
    WUXFileSelector::SetUsedOther(0);
  }
  void TearDown() override {
    if (IsSkipped()) return;
    // The log goes before the selector it watches, so that it never refers to a destroyed element.
    // Make keeps the same order.
    log_.reset();
    if (selector_) selector_->DestroyNow();
    InstallUSleepHook(formerSleep_);
    WUXSetActionButtonFactory(formerButtons_);
    unsetenv("WUX_USE_YXTFILESELECTOR");
    WidgetTest::TearDown();
  }
  // Destroys the selector of an earlier call, so a pointer returned before is dead after the next
  // Make. The closing wuxEnd is added here. The log is attached after construction, so events sent
  // by the constructor are not in it.
  template <class... A>
  WUXFileSelector* Make(A... args) {
    log_.reset();
    if (selector_) selector_->DestroyNow();
    selector_ = new WUXFileSelector(window_, "FS", args..., wuxEnd);
    log_ = std::make_unique<EventLog>();
    log_->Watch(selector_);
    return selector_;
  }
  // Copies a list that ends in a null pointer; a null list gives an empty vector. The list itself
  // is not freed here.
  static std::vector<std::string> Names(StringList list) {
    std::vector<std::string> out;
    for (char** p = list; p && *p; ++p) out.push_back(*p);
    return out;
  }
  void Touch(const std::string& name) { WriteFile(scratch_.file(name), "x"); }

  WUXFileSelector* selector_ = nullptr;
  std::unique_ptr<EventLog> log_;
  WUXActionButtonFactory formerButtons_ = nullptr;
  USleepHook formerSleep_ = nullptr;
};

TEST_F(FileSelectorTest, ConstructionSplitsTheMaskAndKeepsOnlyKnownTypesAndStyles) {
  // Type 7 and style 2 are values the selector does not know, and both fall back to 0. The offsets
  // passed are not reported back either: each reads -1000.
  WUXFileSelector* s = Make(wuxFileMask, "Raster files *.zyq|*.*", wuxFileSelectorType, 7, wuxFileSelectorStyle, 2,
                            wuxXOff, 40, wuxYOff, 50);
  EXPECT_STREQ(s->GetFileMask(), "*.zyq|*.*");
  EXPECT_STREQ(s->GetMaskDescriptions(), "Raster files |*.*");
  EXPECT_EQ(s->GetType(), 0);
  EXPECT_EQ(s->GetStyle(), 0);
  EXPECT_EQ(s->GetXOff(), -1000);
  EXPECT_EQ(s->GetYOff(), -1000);
  EXPECT_EQ(s->HasHelp(), 0);
  EXPECT_EQ(s->GetClassIndex(), 4);
  // Registering a callback for the help event is what turns HasHelp on. Without a mask the pattern
  // is "*".
  s = Make(wuxFileSelectorType, 2, wuxFileSelectorStyle, 1, wuxCallbackCode, WUXHelpEvent::Code, wuxCallbackFunction,
           EventLog::Keep, wuxEnd);
  EXPECT_EQ(s->GetType(), 2);
  EXPECT_EQ(s->GetStyle(), 1);
  EXPECT_EQ(s->HasHelp(), 1);
  EXPECT_STREQ(s->GetFileMask(), "*");

  // Each part between bars is cut after its last blank, so "All Files (*.*) *.*" gives the pattern
  // "*.*" and the description "All Files (*.*) " with its blank kept. A part without a blank
  // serves as both. Bars alone leave both results null.
  struct Case {
    const char* mask;
    const char* patterns;
    const char* descriptions;
  } cases[] = {{"Image files *.zyq|All Files (*.*) *.*", "*.zyq|*.*", "Image files |All Files (*.*) "},
               {"||", nullptr, nullptr},
               {"*.tif", "*.tif", "*.tif"}};
  for (const Case& c : cases) {
    char *patterns = nullptr, *descriptions = nullptr;
    WUXSplitFileMask(c.mask, &patterns, &descriptions);
    // Null is turned into a word first, because a std::string must not be built from a null
    // pointer.
    EXPECT_EQ(patterns ? std::string(patterns) : "(null)", c.patterns ? c.patterns : "(null)") << c.mask;
    EXPECT_EQ(descriptions ? std::string(descriptions) : "(null)", c.descriptions ? c.descriptions : "(null)");
    std::free(patterns);
    std::free(descriptions);
  }
}

// One response is held at a time: the second push replaces the first, and Popup then plays it back
// as if the user had chosen it. A pattern is expanded to the files it matches.
TEST_F(FileSelectorTest, APushedResponseIsReplayedWithoutADialog) {
  ASSERT_EQ(mkdir(scratch_.file("dir").c_str(), 0755), 0);
  for (const char* n : {"dir/a.tif", "dir/B.TIF", "dir/c.png"}) Touch(n);
  WUXFileSelector* s = Make(wuxFileSelectorStyle, 1, wuxFileSelectorOption, 1);
  DebugMode = 3;
  WUXFileSelector::PushResponse("first");
  WUXFileSelector::PushResponse("dir/*.tif");
  EXPECT_NE(Traced().find("WUXFileSelector::PushResponse(dir/*.tif) replaces saved first.\n"), std::string::npos)
      << Traced();
  s->Popup(1, static_cast<const WUXArray*>(nullptr));
  // The files' own names come last and set the text; the pattern was first.
  std::vector<std::string> files = Names(s->GetFilesPtr());
  // The order of the folder listing is not relied on. Sorting goes by byte value, which puts
  // "B.TIF" before "a.tif".
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"dir/B.TIF", "dir/a.tif"}));
  EXPECT_EQ(log_->codes.back(), WUXPopdownEvent::Code);
  std::vector<int> shown;
  // Value changes are left out because their number depends on how many texts are set on the way;
  // the order of the other events is what counts.
  for (int c : log_->codes)
    if (c != WUXValueChangedEvent::Code) shown.push_back(c);
  EXPECT_EQ(shown, (std::vector<int>{211, 213, 210}));
  EXPECT_EQ(NWTestOpenDialog(), nullptr);

  log_->codes.clear();
  // The cancel word is recognised in any case. The selector then sends 215 and the popdown, 210,
  // but no select, 213.
  WUXFileSelector::PushResponse("<CanCel>");
  s->Popup(1, static_cast<const WUXArray*>(nullptr));
  shown.clear();
  for (int c : log_->codes)
    if (c != WUXValueChangedEvent::Code) shown.push_back(c);
  EXPECT_EQ(shown, (std::vector<int>{215, 210}));
}

TEST_F(FileSelectorTest, WildCardsMatchInTheirFolderIgnoringCase) {
  ASSERT_EQ(mkdir(scratch_.file("w").c_str(), 0755), 0);
  for (const char* n : {"w/x.TIF", "w/y.tif", "w/z.png", "top.tif"}) Touch(n);
  EXPECT_EQ(GetFilesViaWildCardFilter(""), nullptr);
  EXPECT_EQ(GetFilesViaWildCardFilter(nullptr), nullptr);
  EXPECT_EQ(GetFilesViaWildCardFilter("w/*.jpg"), nullptr);
  // The search stays in the pattern's own folder, so "*.tif" finds top.tif and nothing in w. A
  // backslash separates folders too, but the results are spelled with a slash. A leading "!"
  // inverts the match: of x.TIF, y.tif and z.png only z.png remains.
  struct Case {
    const char* pattern;
    std::vector<std::string> found;
  } cases[] = {{"*.tif", {"top.tif"}},
               {"w/*.tif", {"w/x.TIF", "w/y.tif"}},
               {"w\\*.tif", {"w/x.TIF", "w/y.tif"}},
               {"w/!*.tif", {"w/z.png"}}};
  for (const Case& c : cases) {
    HeapList list(GetFilesViaWildCardFilter(c.pattern));
    std::vector<std::string> found = Names(list.get());
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, c.found) << c.pattern;
  }
  WUXFileSelector* s = Make();
  // A null list clears the files but must leave the text alone.
  s->SetText("kept", 0);
  s->SetFiles(nullptr);
  EXPECT_EQ(s->GetFilesPtr(), nullptr);
  EXPECT_STREQ(s->GetText(), "kept");
}

TEST_F(FileSelectorTest, ADataSetOfSeveralTablesIsNarrowedToTheOneChosen) {
  // A single name is taken without asking. Several open the chooser, with at most 10 rows for the
  // 12 names; cancelling it empties the text. Of ":a:b:c:d" only three parts are appended. For
  // "db::Matrix7" what stands before the double colon is dropped, and the ADRG entry shrinks to
  // "/TILE1".
  struct Case {
    std::vector<std::string> names;
    const char* text;
    int press;
    int rows;  // -1: no chooser
    const char* result;
    int other;
  } cases[] = {
      {{":t1:f2"}, "/in/data.fsl", 0, -1, "/in/data.fsl:t1:f2", 1},
      {{":a:b:c:d", "x", "y"}, "/in/data.fsl", 0, 3, "/in/data.fsl:a:b:c", 1},
      {{"s1", "s2", "s3", "s4", "s5", "s6", "s7", "s8", "s9", "s10", "s11", "s12"}, "/in/data.fsl", 1, 10, "", 0},
      {{"db::Matrix7"}, "/in/m.fsl", 0, -1, "/in/m.fsl::Matrix7", 1},
      {{"srv::t"}, "gltp:/in/g.fsl", 0, -1, "gltp:/in/g.fsl::t", 1},
      {{" ADRG:x:Image TILE1:more", " ADRG:x:Image TILE2:more"}, "/in/a.fsl", 0, 2, "/in/a.fsl/TILE1", 1},
  };
  for (const Case& c : cases) {
    gNames = c.names;
    gVisit = ChooserVisit();
    gVisit.press = c.press;
    WUXFileSelector::SetUsedOther(0);
    // The first popup arms the check; type 3 shows nothing.
    WUXFileSelector* s = Make(wuxFileSelectorType, 3);
    s->Popup(0, static_cast<const WUXArray*>(nullptr));
    // The chooser is answered from the sleep hook inside this call, so gVisit is complete when it
    // returns.
    s->_SetText(c.text, 1);
    EXPECT_EQ(gVisit.rows, c.rows) << c.text;
    if (c.rows >= 0) EXPECT_EQ(gVisit.title, std::string("Select: ") + c.text);
    EXPECT_STREQ(s->GetText(), c.result);
    EXPECT_EQ(WUXFileSelector::UsedOther(), c.other) << c.result;
  }
  // Skipped with option bit 0 and for saving; the folder is remembered.
  gNames = {"a", "b"};
  for (int option : {0, 1}) {
    WUXFileSelector* s = option ? Make(wuxFileSelectorOption, 1, wuxFileSelectorType, 3) : Make(wuxFileSelectorType, 1);
    s->Popup(0, static_cast<const WUXArray*>(nullptr));
    // Two names would normally open the chooser, so zero visits shows that the check was skipped
    // and not that there was nothing to ask.
    gVisit = ChooserVisit();
    s->_SetText("/in/sub/two.fsl", 1);
    EXPECT_EQ(gVisit.visits, 0);
    EXPECT_STREQ(s->GetText(), "/in/sub/two.fsl");
    EXPECT_STREQ(WUXFileSelector::GetLastDirectory(), "/in/sub/");
  }
}

// The composite panel of non-native mode: it records what it was given
// and sends its events as the real one would.
class StandInPanel : public RecElement {
 public:
  StandInPanel(WUXParent* parent, const char* name, const WUXResList& resources) : RecElement(parent, name) {
    // Connects the callbacks carried by the resources to this element, so that events sent on the
    // panel can reach the selector.
    resources.SetupCallbacks(this);
    // The default of -1 tells a resource that was not passed from one passed as 0.
    type = resources.GetInt(wuxFileSelectorType, -1);
    style = resources.GetInt(wuxFileSelectorStyle, -1);
    showDir = resources.GetInt(wuxShowDir, -1);
    // Copied into a string, so the resource's pointer need not outlive the constructor.
    mask = static_cast<const char*>(resources.GetPtr(wuxFileMask, const_cast<char*>("")));
  }
  int type, style, showDir;
  std::string mask;
  // Differs from the empty name that Popup hands over, so the test can tell that the panel's
  // function was called at all.
  std::string fileName = "unset";
};

TEST_F(FileSelectorTest, WithoutNativeDialogsThePanelStandsInAWindowOfItsOwn) {
  // Registered by address, so it is static: the address stays valid even if an ASSERT leaves the
  // test early.
  static const WUXFileSelectorPanel panel = {
      [](WUXParent* p, const char* n, const WUXResList& r) -> WUXElement* { return new StandInPanel(p, n, r); },
      [](WUXElement* e, const char* t, int, int) { static_cast<StandInPanel*>(e)->fileName = t; }, nullptr, nullptr,
      nullptr};
  const WUXFileSelectorPanel* former = WUXSetFileSelectorPanel(&panel);
  // Must be set before Make, because the constructor already chooses the mode and creates the
  // window and panel.
  setenv("WUX_USE_YXTFILESELECTOR", "", 1);
  WUXFileSelector* s =
      Make(wuxFileMask, "Raster *.zyq", wuxFileSelectorType, 2, wuxFileSelectorStyle, 1, wuxShowDir, 1);
  EXPECT_EQ(s->GetUseNativeFileSelector(), 0);
  ASSERT_NE(s->GetNonNativeWindow(), nullptr);
  EXPECT_STREQ(s->GetNonNativeWindow()->GetName(), "NonNativeFileSelW");
  auto* p = static_cast<StandInPanel*>(s->GetNonNativePanel());
  ASSERT_NE(p, nullptr);
  EXPECT_STREQ(p->GetName(), "NonNativeFileSelA");
  EXPECT_EQ(p->GetParent(), s->GetNonNativeWindow());
  EXPECT_EQ(p->type, 2);
  EXPECT_EQ(p->style, 1);
  EXPECT_EQ(p->showDir, 1);
  EXPECT_EQ(p->mask, "Raster *.zyq");

  s->Popup(0, static_cast<const WUXArray*>(nullptr));
  EXPECT_EQ(p->fileName, "");
  EXPECT_TRUE(s->IsShowing());
  EXPECT_TRUE(s->GetNonNativeWindow()->IsShowing());
  p->SetText("/chosen/one.zyq", 0);
  // What the selector passes on for each event of the panel. Select also closes it, so 213 is
  // followed by 210; popup and enter are swallowed.
  struct Case {
    int code;
    std::vector<int> sent;
  } cases[] = {{WUXValueChangedEvent::Code, {214}}, {WUXHelpEvent::Code, {207}},    {WUXSelectEvent::Code, {213, 210}},
               {WUXPopupEvent::Code, {}},           {WUXPopdownEvent::Code, {210}}, {WUXEnterEvent::Code, {}}};
  for (const Case& c : cases) {
    log_->codes.clear();
    // The casts give the branches one common type, which the conditional operator needs.
    XOMEvent* event = c.code == WUXValueChangedEvent::Code ? static_cast<XOMEvent*>(new WUXValueChangedEvent)
                      : c.code == WUXHelpEvent::Code       ? static_cast<XOMEvent*>(new WUXHelpEvent)
                      : c.code == WUXSelectEvent::Code     ? static_cast<XOMEvent*>(new WUXSelectEvent)
                      : c.code == WUXPopupEvent::Code      ? static_cast<XOMEvent*>(new WUXPopupEvent)
                      : c.code == WUXPopdownEvent::Code    ? static_cast<XOMEvent*>(new WUXPopdownEvent)
                                                           : static_cast<XOMEvent*>(new WUXEnterEvent);
    p->SendEvent(event);
    EXPECT_EQ(log_->codes, c.sent) << c.code;
  }
  EXPECT_STREQ(s->GetText(), "/chosen/one.zyq");
  EXPECT_FALSE(s->GetNonNativeWindow()->IsShowing());
  // The window going first leaves the selector without it.
  s->GetNonNativeWindow()->DestroyNow();
  EXPECT_EQ(s->GetNonNativeWindow(), nullptr);
  WUXSetFileSelectorPanel(former);
}

}  // namespace

}  // namespace winfileselector_test
