/*
 * Runs the wizard and its merge variant on a headless screen with the native layer, checking page
 * movement, button states, end events and the picture column. WITH_SCENE gives every case a fresh
 * process and a Scene; pages attach themselves to the wizard in their constructors and appear with
 * ShowCurrentPanel. Press sends a select event straight to an element, while Click goes through
 * native mouse messages. Finishing or cancelling only hides the window and sends an event, so the
 * wizard can be shown again until somebody destroys it.
 */
#include "cv/panels/wizard.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/gdbfrmts/registration.h"
#include "base/low/environment.h"
#include "base/low/vocabulary.h"
#include "cv/app/appevents.h"
#include "guitestsupport.h"
#include "platform/nw/nw.h"
#include "platform/nw/nwtest.h"
#include "testsupport.h"
#include "wux/display.h"
#include "wux/element.h"
#include "wux/events.h"
#include "wux/pixmap.h"
#include "wux/win/winmain.h"
#include "wux/window.h"
#include "wux/yxt/yxthelp.h"

namespace wizard_test {

namespace {

// A page that can be told to refuse leaving.
class TestPage : public WizardPanel {
 public:
  TestPage(Wizard* wizard, const char* name) : WizardPanel(wizard, name) {}
  int CanLeave() override { return leave; }
  int leave = 1;
};

// The switch can be flipped between two presses, so a refused and an accepted finish are seen on
// the same wizard.
class FinishCheckWizard : public Wizard {
 public:
  explicit FinishCheckWizard(WUXParent* parent, const char* picture = nullptr)
      : Wizard(parent, "Test wizard", picture, nullptr) {}
  int CanFinish() override { return finish; }
  int finish = 1;
};

// The end events a wizard sent, by code.
struct EndEvents {
  std::vector<int> codes;
  // A static function has no object, so it gets its own back from the event's user data. The
  // EndEvents must therefore outlive the wizard it watches. With EvImmediate the code is already
  // recorded when Press returns, and no queue has to be drained.
  static void CB(XOMEvent* event) { static_cast<EndEvents*>(event->GetUserData())->codes.push_back(event->GetCode()); }
  void Watch(XOMEvObject* wizard) {
    wizard->AddCallback(WIZTerminateEvent::Code, CB, EvImmediate, nullptr, this);
    wizard->AddCallback(WIZCancelEvent::Code, CB, EvImmediate, nullptr, this);
  }
};

void Press(WUXElement* button) {
  ASSERT_NE(button, nullptr);
  // Sent directly to the element, so it needs neither a pointer position nor a window that is up.
  button->SendEvent(new WUXSelectEvent(button));
}

// A click of the left button in the middle of the button on the screen,
// and the messages it causes handled, as when a person clicks it.
void Click(WUXElement* button) {
  ASSERT_NE(button, nullptr);
  auto* hwnd = static_cast<NWHWND>(button->GetNTVElement());
  ASSERT_NE(hwnd, nullptr);
  NWRect r{};
  ASSERT_TRUE(NWGetWindowRect(hwnd, &r));
  // Pending messages are handled first, so the click meets a settled screen; the pump after it
  // lets the button's reaction finish before Click returns.
  NWTestPumpUntilIdle(1000);
  NWTestClick((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  NWTestPumpUntilIdle(1000);
}

// Stands for the close box by sending the window a close request, without a click on the frame.
void CloseBox(WUXWindow* window) { window->SendEvent(new WUXCloseRequestEvent(window)); }

// The headless screen with the native layer, so that windows really pop
// up and down and pixmaps hold pixels; each case runs in a process of its
// own, as the native layer is installed for the whole process.
struct Scene {
  Scene() {
    // The order matters: the screen is reset and the native layer installed before the display is
    // made, because the display is built on top of them. At 24 bits per pixel the picture's
    // colours can be compared exactly.
    NWTestReset(1280, 1024, 24);
    WINInstallNativeLayer();
    WINGetStartup()->hInstance = NWGetModuleHandle();
    display = new WUXDisplay("Screen", wuxEnd);
  }
  ~Scene() {
    // Queued events may still refer to widgets below the display, so they are run before it is
    // deleted.
    OwnDispatcher::Drain();
    delete display;
  }
  // Declared first, so it is built before the widgets and destroyed after them. Both members still
  // exist while the destructor's body drains the queue and deletes the display.
  OwnDispatcher dispatcher;
  ProgramWidgets widgets;
  WUXDisplay* display = nullptr;
};

// The body is taken as variable arguments because braces don't shield commas from the
// preprocessor. A failed ASSERT in it returns from the lambda only, and the Scene is still torn
// down.
#define WITH_SCENE(...)                  \
  IN_FRESH_PROCESS([&] {                 \
    Scene scene;                         \
    WUXDisplay* display = scene.display; \
    __VA_ARGS__                          \
  })

TEST(WizardTest, WithOnePageOnlyFinishIsSensitive) {
  // A lone page is both first and last, hence no Next, no Back, but Finish. The index stays -1
  // until the first ShowCurrentPanel, although GetFirstPanel already knows the page.
  WITH_SCENE({
    auto* wizard = new FinishCheckWizard(display);
    auto* page = new TestPage(wizard, "Only");
    EXPECT_EQ(wizard->GetFirstPanel(), page);
    EXPECT_EQ(wizard->GetNextPanel(page), nullptr);
    EXPECT_EQ(wizard->GetIndex(), -1);
    EXPECT_FALSE(page->GetArea()->IsVisible()) << "a page is hidden until shown";
    wizard->ShowCurrentPanel();
    EXPECT_EQ(wizard->GetIndex(), 0);
    EXPECT_TRUE(page->GetArea()->IsVisible());
    EXPECT_TRUE(wizard->GetWindow()->IsShowing());
    EXPECT_FALSE(wizard->GetNextButton()->IsSensitive());
    EXPECT_FALSE(wizard->GetBackButton()->IsSensitive());
    EXPECT_TRUE(wizard->GetFinishButton()->IsSensitive());
    EXPECT_STREQ(wizard->GetWindow()->GetName(), "wizardW");
    EXPECT_STREQ(page->GetArea()->GetName(), "OnlyA");
    EXPECT_EQ(page->GetWindow(), wizard->GetWindow());
    wizard->DestroyNow();
  });
}

// Next and Back move between the pages and stop at the ends; a page that
// refuses to be left keeps the wizard where it is in both directions.
TEST(WizardTest, NextAndBackStopAtTheEndsAndAtAPageThatRefusesToBeLeft) {
  // The index goes 0, stays 0 on Back, then 1, stays 1 while leave is 0, then 2 and stays 2. The
  // last step calls Next directly, so the wizard itself must stop at the end, whatever state the
  // button is in.
  WITH_SCENE({
    auto* wizard = new FinishCheckWizard(display);
    auto* first = new TestPage(wizard, "First");
    auto* second = new TestPage(wizard, "Second");
    auto* third = new TestPage(wizard, "Third");
    wizard->ShowCurrentPanel();
    Press(wizard->GetBackButton());
    EXPECT_EQ(wizard->GetIndex(), 0) << "Back on the first page";
    Press(wizard->GetNextButton());
    EXPECT_EQ(wizard->GetCurrentPanel(), second);
    EXPECT_FALSE(first->GetArea()->IsVisible());
    EXPECT_TRUE(second->GetArea()->IsVisible());
    EXPECT_TRUE(wizard->GetBackButton()->IsSensitive());
    EXPECT_TRUE(wizard->GetNextButton()->IsSensitive());
    EXPECT_FALSE(wizard->GetFinishButton()->IsSensitive());

    second->leave = 0;
    Press(wizard->GetNextButton());
    EXPECT_EQ(wizard->GetCurrentPanel(), second) << "Next refused";
    Press(wizard->GetBackButton());
    EXPECT_EQ(wizard->GetCurrentPanel(), second) << "Back refused";
    EXPECT_TRUE(second->GetArea()->IsVisible());

    second->leave = 1;
    Press(wizard->GetNextButton());
    EXPECT_EQ(wizard->GetCurrentPanel(), third);
    EXPECT_TRUE(wizard->GetFinishButton()->IsSensitive());
    EXPECT_FALSE(wizard->GetNextButton()->IsSensitive());
    wizard->Next();
    EXPECT_EQ(wizard->GetIndex(), 2) << "Next on the last page";
    wizard->DestroyNow();
  });
}

// Cancel and the close box both cancel; Finish asks CanFinish first.
TEST(WizardTest, TheCloseBoxCancelsLikeCancelAndFinishAsksCanFinish) {
  // Finish sends 1401, and both Cancel and the close box send 1402. The codes pile up over three
  // endings of one wizard, so the last comparison also shows that nothing was sent twice.
  WITH_SCENE({
    auto* wizard = new FinishCheckWizard(display);
    new TestPage(wizard, "Only");
    EndEvents seen;
    seen.Watch(wizard);
    wizard->ShowCurrentPanel();

    wizard->finish = 0;
    Press(wizard->GetFinishButton());
    EXPECT_TRUE(seen.codes.empty()) << "a refused finish sends nothing";
    EXPECT_TRUE(wizard->GetWindow()->IsShowing()) << "and keeps the wizard open";

    wizard->finish = 1;
    Press(wizard->GetFinishButton());
    EXPECT_EQ(seen.codes, std::vector<int>{1401});
    EXPECT_FALSE(wizard->GetWindow()->IsShowing());

    wizard->ShowCurrentPanel();
    CloseBox(wizard->GetWindow());
    wizard->ShowCurrentPanel();
    Press(wizard->GetCancelButton());
    EXPECT_EQ(seen.codes, (std::vector<int>{1401, 1402, 1402}));
    wizard->DestroyNow();
  });
}

// The owner ends the wizard inside its end event, immediately or from the
// queue, from each of the ending buttons and the close box: the wizard's
// window and buttons stay valid until the callbacks have returned.
TEST(WizardTest, AnOwnerDestroyingTheWizardOnItsEndEventTouchesNothingFreed) {
  WITH_SCENE({
    struct Case {
      const char* how;
      // Decides whether the callback runs inside the sending of the event or later from the queue.
      EvPriority priority;
    };
    for (const Case& c : {Case{"Finish", EvImmediate}, Case{"Cancel", EvImmediate}, Case{"Close", EvImmediate},
                          Case{"Finish", EvLow}, Case{"Cancel", EvNormal}}) {
      SCOPED_TRACE(std::string(c.how) + " " + std::to_string(c.priority));
      auto* wizard = new FinishCheckWizard(display);
      new TestPage(wizard, "One");
      new TestPage(wizard, "Two");
      int ended = 0;
      // Captures nothing, so it converts to a plain function pointer; the counter travels as user
      // data. It destroys the very object that sent the event.
      auto destroy = [](XOMEvent* event) {
        ++*static_cast<int*>(event->GetUserData());
        static_cast<Wizard*>(event->GetSource())->DestroyNow();
      };
      wizard->AddCallback(WIZTerminateEvent::Code, destroy, c.priority, nullptr, &ended);
      wizard->AddCallback(WIZCancelEvent::Code, destroy, c.priority, nullptr, &ended);
      wizard->ShowCurrentPanel();
      // Finish is sensitive only on the last page, so the wizard moves to its second page before
      // the click.
      wizard->Next();
      WUXWindow* window = wizard->GetWindow();
      NWTestPumpUntilIdle(1000);
      if (std::string(c.how) == "Finish") Click(wizard->GetFinishButton());
      if (std::string(c.how) == "Cancel") Click(wizard->GetCancelButton());
      if (std::string(c.how) == "Close") CloseBox(window);
      // Runs the callbacks of the queued cases. It has to happen before the check and before
      // ended, to which they hold a pointer, goes out of scope. A count of 1 means that one ending
      // sent one event.
      OwnDispatcher::Drain();
      EXPECT_EQ(ended, 1);
    }
  });
}

// A 24-bit BMP of the size whose upper half is one colour and lower half
// another.
std::string TwoColourBmp(int w, int h, uint32_t upper, uint32_t lower) {
  // BMP rows are padded to a multiple of 4 bytes: a width of 100 gives 300 and needs no padding, a
  // width of 1 gives 3 and is rounded up to 4.
  const int row = (w * 3 + 3) / 4 * 4;
  // The pixels follow a 14-byte file header and a 40-byte info header. For 100 by 300 the size is
  // 54 + 300 * 300 = 90054.
  const uint32_t size = 54 + static_cast<uint32_t>(row) * h;
  // Filling with zeros leaves the padding and the header fields not set below at 0, among them the
  // compression, where 0 means uncompressed.
  std::string b(size, '\0');
  auto put32 = [&](int at, uint32_t v) {
    // Lowest byte first, as the format requires: 90054 is 0x15FC6 and is written as C6 5F 01 00.
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  b[0] = 'B';
  b[1] = 'M';
  put32(2, size);
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<uint32_t>(w));
  put32(22, static_cast<uint32_t>(h));
  b[26] = 1;
  b[28] = 24;
  for (int y = 0; y < h; ++y) {
    // With a height of 300, stored row 0 is screen row 299 and gets the lower colour; stored row
    // 299 is screen row 0 and gets the upper one. The change falls between screen rows 149 and
    // 150.
    const uint32_t c = (h - 1 - y) < h / 2 ? upper : lower;  // rows are stored bottom up
    for (int x = 0; x < w; ++x) {
      const int at = 54 + y * row + x * 3;
      // The bytes go blue, green, red, so 0xC81E1E is stored as 1E 1E C8.
      b[at] = static_cast<char>(c & 0xFF);
      b[at + 1] = static_cast<char>((c >> 8) & 0xFF);
      b[at + 2] = static_cast<char>((c >> 16) & 0xFF);
    }
  }
  return b;
}

// The file finder is a plain function pointer and can't capture the directory, so it reads it from
// here. It points to a local of the test and is valid only while that runs.
TempDir* gPictures = nullptr;

TEST(WizardTest, ThePictureColumnShowsThePicture) {
  // The override is in place only while the wizard is constructed, so that is when the picture
  // must be found. Sampling at heights 40 and 260 hits both halves of the 300 rows, and the two
  // colours have red and blue exchanged, so a picture upside down or with swapped channels fails.
  // The mask drops the byte above the colour.
  WITH_SCENE({
    ALLRegister();
    TempDir dir;
    gPictures = &dir;
    WriteFile(dir.file("wizpic.bmp"), TwoColourBmp(100, 300, 0xC81E1E, 0x1E1EC8));
    IMPFindFileFunc saved = IMPOverrideFindFileFunc([](const char*, const char* name) -> char* {
      const std::string path = gPictures->file(name);
      FILE* f = std::fopen(path.c_str(), "rb");
      if (!f) return nullptr;
      std::fclose(f);
      // The path is a local string, so a copy is returned and not a pointer into it.
      return IMPCopyText(path.c_str());
    });
    auto* wizard = new FinishCheckWizard(display, "wizpic.bmp");
    IMPOverrideFindFileFunc(saved);
    new TestPage(wizard, "Only");
    WUXPixmap* pixmap = wizard->GetPixmap();
    ASSERT_NE(pixmap, nullptr);
    EXPECT_STREQ(pixmap->GetName(), "PixmapP");
    ASSERT_NE(wizard->GetImage(), nullptr);
    wizard->ShowCurrentPanel();
    NWTestPumpUntilIdle(1000);
    EXPECT_EQ(pixmap->GetXSize(), 100);
    EXPECT_EQ(pixmap->GetYSize(), 300);
    auto* hwnd = static_cast<NWHWND>(pixmap->GetNTVElement());
    ASSERT_NE(hwnd, nullptr);
    EXPECT_EQ(NWTestWindowPixel(hwnd, 50, 40) & 0xFFFFFF, 0xC81E1Eu);
    EXPECT_EQ(NWTestWindowPixel(hwnd, 50, 260) & 0xFFFFFF, 0x1E1EC8u);
    wizard->DestroyNow();

    auto* plain = new FinishCheckWizard(display);
    EXPECT_EQ(plain->GetPixmap(), nullptr) << "no picture, no pixmap";
    plain->DestroyNow();
  });
}

// Global for the same reason as gPictures: the help shower captures nothing.
std::vector<std::string> gHelp;

TEST(WizardTest, MergeWizardFinishesAtOnceAndItsHelpShowsTheMergeTopic) {
  // With two pages Finish is insensitive at first and gets pressed only after Next. The help
  // shower is swapped for a single press and put back at once, so gHelp holds just the topic of
  // that press. The end codes are those of the plain wizard: 1401 for Finish, then 1402 for the
  // close box after the window is shown again.
  WITH_SCENE({
    auto* merge = new Mergewiz(display, "Merge");
    auto* first = new MergewizPanel(merge, "First");
    new MergewizPanel(merge, "Second");
    EXPECT_STREQ(merge->GetWindow()->GetName(), "MergeWizW");
    EXPECT_STREQ(first->GetArea()->GetName(), "FirstA");
    EndEvents seen;
    seen.Watch(merge);
    merge->ShowCurrentPanel();
    EXPECT_TRUE(first->GetArea()->IsVisible());
    EXPECT_FALSE(merge->GetFinishButton()->IsSensitive());
    gHelp.clear();
    YXTHelpShower former = YXTSetHelpShower([](const char* topic) { gHelp.push_back(topic); });
    Press(merge->GetHelpButton());
    YXTSetHelpShower(former);
    EXPECT_EQ(gHelp, std::vector<std::string>{"Vezide_Rozezi|Tools_File_Merge_Wizard"});
    EXPECT_STREQ(merge->GetCancelButton()->GetHintText(), "Cancel File Merge Wizard");
    merge->Next();
    EXPECT_EQ(merge->GetIndex(), 1);
    Press(merge->GetFinishButton());
    EXPECT_EQ(seen.codes, std::vector<int>{1401});
    merge->ShowCurrentPanel();
    CloseBox(merge->GetWindow());
    EXPECT_EQ(seen.codes, (std::vector<int>{1401, 1402}));
    merge->DestroyNow();
  });
}

}  // namespace

}  // namespace wizard_test
