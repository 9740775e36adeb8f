/*
 * Drives a WUXPixmapEditor on a fake pixmap and checks its text, caret, highlight, buffer size,
 * events and drawing. SetUp replaces the string measurer, the drawing back end and the clock, so
 * text widths, draw calls and press timing are under the test's control. TearDown puts the
 * measurer and the clock back. Tests hand events straight to the editor through Key, Type and
 * Press, or send them through the pixmap.
 */
#include "wux/pixmapeditor.h"

#include <memory>
#include <string>

#include "../drawrecorder.h"
#include "../recording.h"
#include "base/low/imptime.h"
#include "base/xom/dispatcher.h"
#include "platform/clock/clock.h"
#include "winfixture.h"

namespace pixmapeditor_test {

namespace {

// The time the installed clock returns. It moves only when a test changes it, and SetUp sets it
// anew for each test.
int64_t gMonotonicMicros = 0;
int64_t Monotonic() { return gMonotonicMicros; }

class EditorTest : public WinTest {
 protected:
  void SetUp() override {
    WinTest::SetUp();
    // After the native layer, which installs the drawing back end.
    recorder_ = std::make_unique<ScopedDrawRecorder>();
    former_ = WUXSetStringMeasurer(MeasureTwoByTen);
    formerClock_ = PLTInstallMonotonicSource(Monotonic);
    // The press timing reads microseconds since the process started:
    // set the clock ten seconds past that.
    gMonotonicMicros = 0;
    // With the clock at 0, GetMicroSeconds returns minus the process start. Subtracting that from
    // 10e6 gives start plus ten seconds, so the next reading is 10e6.
    gMonotonicMicros = static_cast<int64_t>(10e6 - GetMicroSeconds());
    display_ = MakeDisplay("Screen", 800, 600);
    area_ = new RecArea(display_, "Area", wuxEnd);
    pixmap_ = new FakePixmap(area_, "P", wuxXSize, 300, wuxYSize, 100, wuxEnd);
    pixmap_->Realize();
    const XOMRect edit(10, 10, 100, 20);
    editor_ = new WUXPixmapEditor(pixmap_, wuxClipRect, &edit, wuxEnd);
  }
  void TearDown() override {
    // The editor goes first, while the pixmap it was built on still exists. The area and the
    // display follow, and the clock and measurer are restored after the objects that may use them.
    delete editor_;
    area_->DestroyNow();
    delete display_;
    PLTInstallMonotonicSource(formerClock_);
    WUXSetStringMeasurer(former_);
    recorder_.reset();
    WinTest::TearDown();
  }
  void Key(int key, int modifier = 0) {
    WUXKeyPressEvent event;
    event.key = key;
    event.modifier = modifier;
    editor_->ProcessMouseOrKeyEvent(&event);
  }
  void Type(const char* text) {
    // The cast keeps bytes above 0x7F from becoming negative key codes where char is signed.
    for (const char* p = text; *p; ++p) Key(static_cast<unsigned char>(*p));
  }
  void Press(int x, int y) {
    WUXButtonPressEvent event;
    event.x = x;
    event.y = y;
    event.button = 1;
    editor_->ProcessMouseOrKeyEvent(&event);
  }
  static std::string Clipboard() {
    NWOpenClipboard(nullptr);
    const char* text = NWGetClipboardData(NW_CF_TEXT);
    // Copied before closing, because the text belongs to the clipboard. Without any text the
    // result is an empty string.
    std::string copy = text ? text : "";
    NWCloseClipboard();
    return copy;
  }
  void SetClipboard(const std::string& text) { display_->SetClipboardText(text.c_str()); }

  XOMDispatcher dispatcher_;
  std::unique_ptr<ScopedDrawRecorder> recorder_;
  WUXStringMeasurer former_ = nullptr;
  PLTMicrosSource formerClock_ = nullptr;
  WUXDisplay* display_ = nullptr;
  RecArea* area_ = nullptr;
  FakePixmap* pixmap_ = nullptr;
  WUXPixmapEditor* editor_ = nullptr;
};

// The first press of a young process is a single press too: the timing of
// double presses counts from the last press, not from the process start.
TEST_F(EditorTest, AFirstPressSoonAfterStartPlacesTheCaret) {
  // Moves the clock back until GetMicroSeconds reads 100000. That is less than the quarter second
  // of a double press, so an editor that took 0 as the time of a last press would select all here.
  gMonotonicMicros -= static_cast<int64_t>(GetMicroSeconds() - 100000);
  editor_->SetText("abcdef", 0);
  editor_->Enable(1);
  Press(58, 15);
  EXPECT_EQ(editor_->GetCaret(), 2);
  EXPECT_EQ(editor_->GetHighlight(), 0);
}

TEST_F(EditorTest, TypingInsertsAtTheCaret) {
  editor_->Enable(1);
  Type("ab");
  // Steps the caret back from 2 to 1, so the x lands between a and b.
  Key(0x10002);
  Type("x");
  EXPECT_STREQ(editor_->GetText(), "axb");
  EXPECT_EQ(editor_->GetCaret(), 2);
  // The caret stands between x and b. The two keys together remove both neighbours and leave the
  // a.
  Key(0x1002C);
  Key(0x10008);
  EXPECT_STREQ(editor_->GetText(), "a");
}

TEST_F(EditorTest, ShiftHomeHighlightsBackToTheStartAndTypingReplacesIt) {
  editor_->SetText("abcd", 0);
  editor_->Enable(1);
  // Enabling left the caret at the end, 4, and this key moves it to 3, where the highlight is then
  // anchored.
  Key(0x10002);
  Key(0x10019, 1);
  EXPECT_EQ(editor_->GetAnchor(), 3);
  // The highlight is a signed length from the anchor: 3 - 3 = 0 is the caret. Typing then replaces
  // the three characters before the d.
  EXPECT_EQ(editor_->GetHighlight(), -3);
  EXPECT_EQ(editor_->GetCaret(), 0);
  Type("z");
  EXPECT_STREQ(editor_->GetText(), "zd");
  EXPECT_EQ(editor_->GetCaret(), 1);
  EXPECT_EQ(editor_->GetHighlight(), 0);
}

TEST_F(EditorTest, TwoQuickPressesSelectAll) {
  editor_->SetText("abcdef", 0);
  editor_->Enable(1);
  // The text starts at 10 + (100 - 12) / 2 = 54; boundary 2 lies at 58.
  Press(58, 15);
  EXPECT_EQ(editor_->GetCaret(), 2);
  EXPECT_EQ(editor_->GetHighlight(), 0);
  // One microsecond under the limit makes a double press. The next press comes a full 250000 later
  // and is single again; x 60 is 54 + 3 * 2, boundary 3.
  gMonotonicMicros += 249999;
  Press(58, 15);
  EXPECT_EQ(editor_->GetHighlight(), 6);
  gMonotonicMicros += 250000;
  Press(60, 15);
  EXPECT_EQ(editor_->GetHighlight(), 0);
  EXPECT_EQ(editor_->GetCaret(), 3);
}

TEST_F(EditorTest, EscapeAbandonsAndReturnCommits) {
  struct Case {
    int key;
    const char* text;
    std::vector<int> events;
  } cases[] = {
      {0x10001, "start", {WUXExposeEvent::Code, WUXLoseFocusEvent::Code}},
      {0x10000, "start!", {WUXValueChangedEvent::Code, WUXLoseFocusEvent::Code, WUXSelectEvent::Code}},
  };
  for (const Case& c : cases) {
    editor_->SetText("start", 0);
    editor_->Enable(1);
    Type("!");
    EventLog log;
    // Watched only after the typing, so the list holds the events of the closing key alone, in
    // their order.
    log.Watch(editor_);
    Key(c.key);
    EXPECT_STREQ(editor_->GetText(), c.text);
    EXPECT_EQ(log.codes, c.events) << c.key;
    EXPECT_FALSE(editor_->IsEnabled());
  }
}

TEST_F(EditorTest, ControlKeysUseTheDisplaysClipboard) {
  editor_->SetText("hello", 0);
  editor_->Enable(1);
  SetClipboard("other");
  // The clipboard is filled beforehand to show that this key copies nothing.
  Key('C', 5);  // Ctrl+Shift+C
  EXPECT_EQ(Clipboard(), "other");
  DrawCalls().clear();
  // Redraws but leaves the highlight at 0. Ctrl+C then finds nothing highlighted, takes the whole
  // text and highlights it, which is what Ctrl+X cuts next.
  Key('A', 4);
  EXPECT_FALSE(DrawCalls().empty());
  EXPECT_EQ(editor_->GetHighlight(), 0);
  Key('C', 4);
  EXPECT_EQ(Clipboard(), "hello");
  EXPECT_EQ(editor_->GetHighlight(), 5);
  Key('X', 4);
  EXPECT_STREQ(editor_->GetText(), "");
  Key('V', 4);
  Key('V', 4);
  EXPECT_STREQ(editor_->GetText(), "hellohello");
}

TEST_F(EditorTest, TheBufferGrowsForLongTextsAndPastes) {
  editor_->SetText(std::string(1999, 'q').c_str(), 0);
  editor_->Enable(1);
  // 1999 characters and the terminator fill the 2000 exactly, so one more character forces the
  // buffer to grow.
  EXPECT_EQ(editor_->GetCapacity(), 2000);
  Type("r");
  EXPECT_EQ(editor_->GetCapacity(), 2020);
  EXPECT_EQ(std::string(editor_->GetText()), std::string(1999, 'q') + "r");

  editor_->SetText("abc", 0);
  Key(0x1000B);  // F2: all
  SetClipboard(std::string(5000, 'p'));
  Key('V', 4);
  EXPECT_EQ(std::string(editor_->GetText()), std::string(5000, 'p'));
  // 5000 characters need at least 5001 bytes with the terminator.
  EXPECT_GT(editor_->GetCapacity(), 5000);
}

TEST_F(EditorTest, LongTextsWithHighBytesAreMeasuredPerCharacter) {
  std::string text;
  // Every second byte is 0xE9, which is negative where char is signed. At two pixels each the 150
  // characters take 300, three times the width of the edit rectangle.
  for (int i = 0; i < 150; ++i) text += static_cast<char>(i % 2 ? 0xE9 : 'a' + i % 26);
  editor_->SetText(text.c_str(), 0);
  editor_->Enable(1);
  EXPECT_FALSE(DrawCalls().empty());
  // The caret at the end is kept inside the edit rectangle.
  const DrawCall* caretLine = nullptr;
  for (const DrawCall& call : DrawCalls())
    if (call.op == "Line" && !caretLine) caretLine = &call;
  ASSERT_NE(caretLine, nullptr);
  // This is 106, just inside the rectangle's right edge at 110. The first line drawn is taken as
  // the caret.
  EXPECT_EQ(caretLine->args[0], 10 + 100 - 3 - 1);
}

TEST_F(EditorTest, MovingPastTheEndsClearsTheHighlight) {
  editor_->SetText("abc", 0);
  editor_->Enable(1);
  Key(0x10019, 1);  // Shift+Home: caret 0, highlight -3
  DrawCalls().clear();
  // The caret is already at 0 and cannot move. The highlight is dropped without any drawing,
  // whereas at the other end, below, dropping it does repaint.
  Key(0x10002);
  EXPECT_EQ(editor_->GetHighlight(), 0);
  EXPECT_TRUE(DrawCalls().empty());
  Key(0x1000B);  // F2: all, caret at the end
  DrawCalls().clear();
  Key(0x10003);
  EXPECT_EQ(editor_->GetHighlight(), 0);
  EXPECT_FALSE(DrawCalls().empty());
}

TEST_F(EditorTest, AHighlightLeftFromALongerTextStaysInsideTheNewOne) {
  editor_->SetText("abcdefgh", 0);
  editor_->Enable(1);
  Key(0x1000B);
  editor_->SetText("ab", 0);
  // SetText leaves the highlight at 8 although the text now has two characters, so both painting
  // and deleting have to limit it themselves.
  EXPECT_EQ(editor_->GetHighlight(), 8);
  editor_->Repaint();
  Key(0x10008);  // the highlight, cut to the text, goes
  EXPECT_STREQ(editor_->GetText(), "");
}

TEST_F(EditorTest, DirectEventingTakesThePixmapsEventsWhileEnabled) {
  editor_->Enable(1);
  WUXKeyPressEvent* key = new WUXKeyPressEvent;
  key->key = 'k';
  pixmap_->SendEvent(key);
  EXPECT_STREQ(editor_->GetText(), "k");
  EventLog log;
  log.Watch(editor_);
  // Losing the focus commits the text and disables the editor, after which a key sent to the
  // pixmap no longer reaches it.
  pixmap_->SendEvent(new WUXLoseFocusEvent);
  EXPECT_FALSE(editor_->IsEnabled());
  EXPECT_EQ(log.Count(WUXValueChangedEvent::Code), 1);
  key = new WUXKeyPressEvent;
  key->key = 'z';
  pixmap_->SendEvent(key);
  EXPECT_STREQ(editor_->GetText(), "k");
}

}  // namespace

}  // namespace pixmapeditor_test
