/*
 * Checks how messages are posted and read back, and how the message panel displays them.
 * PostMessageF and PostMessageText add to the centre that GetMessageCentre answers, so the base
 * fixture empties it before a test begins. The panel fixture adds a display and puts recording
 * elements in place of the text block and buttons; the former factories are kept and put back
 * afterwards. In the panel tests the text is brought up to date by RefreshPanel, by opening the
 * centre again or by clearing it.
 */
#include "cv/mapmodel/messagecentre.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../wux/recording.h"
#include "base/low/stringlist.h"
#include "testsupport.h"

namespace messagecentre_test {

namespace {

class MessageCentreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    centre = GetMessageCentre();
    centre->ClearMessages();
  }
  TYRNMessageCentre* centre = nullptr;
};

// Turns the message's lines into a vector, so that a whole message can be compared in one
// expectation.
std::vector<std::string> LinesOf(const TYRNMessage* message) { return TakeList(message->GetAllLines()); }

TEST_F(MessageCentreTest, PostedTextsAreLookedUpAndFormattedOnlyWhenTheyHoldAConversion) {
  // The key up to the colon does not show in the result; the rest is the format, so 3 gives "3
  // files opened".
  EXPECT_EQ(LinesOf(PostMessageF("@TestOpened:%d files opened", 3)), std::vector<std::string>{"3 files opened"});
  EXPECT_EQ(LinesOf(PostMessageF("@TestPlain:Nothing to fill")), std::vector<std::string>{"Nothing to fill"});
  EXPECT_EQ(LinesOf(PostMessageF("first\nsecond")), (std::vector<std::string>{"first", "second"}));
  // A null text still answers a message object, an empty one, so the result can be used without a
  // null check.
  EXPECT_TRUE(PostMessageF(nullptr)->IsEmpty());

  const std::string longText(2000, 'x');
  // Formatted text is cut at 1023 characters, as many as 1024 bytes hold beside the closing zero;
  // the 2000 given here lose their last 977.
  const std::vector<std::string> cut = LinesOf(PostMessageF("%s", longText.c_str()));
  ASSERT_EQ(cut.size(), 1u);
  EXPECT_EQ(cut[0], std::string(1023, 'x'));

  // The warning output posts the text as it is: no conversion is run.
  PostMessageText("cannot open /data/%s%n%d.tif");
  // New messages are added as the last child of the centre, so this is the one just posted.
  const auto* last = static_cast<TYRNMessage*>(centre->GetChild(centre->GetChildCount() - 1));
  EXPECT_EQ(LinesOf(last), std::vector<std::string>{"cannot open /data/%s%n%d.tif"});

  // Appended lines and a detail, which comes first.
  TYRNMessage* message = PostMessageF("@TestHead:Head");
  message->AppendF("@TestMore:%s and %d", "more", 2);
  // A carriage return splits lines just as a newline does, which makes two lines of this detail.
  message->SetDetailF("detail %d\ron two lines", 1);
  EXPECT_EQ(LinesOf(message), (std::vector<std::string>{"detail 1", "on two lines", "Head", "more and 2"}));
  message->ClearLines();
  message->ClearDetail();
  EXPECT_TRUE(message->IsEmpty());
  // A message with no lines and no detail answers null here, not an empty list.
  EXPECT_EQ(message->GetAllLines(), nullptr);
}

// "old" is marked seen before the other two are posted, so the unseen count is 2 and not 3.
// Clearing resets that count together with the messages.
TEST_F(MessageCentreTest, UnseenCounts) {
  PostMessageF("old");
  EXPECT_EQ(centre->MarkAllSeen(), 1);
  PostMessageF("one");
  PostMessageF("two");
  EXPECT_EQ(centre->GetUnseenCount(), 2);
  EXPECT_EQ(centre->ClearMessages(), 0);
  EXPECT_EQ(centre->GetUnseenCount(), 0);
  EXPECT_EQ(centre->GetMessageCount(), 0);
}

// The toolkit's text block and action buttons, standing in.
WUXElement* MakeTextBlock(WUXParent* parent, const char* name, const WUXResList&) {
  return new RecElement(parent, name);
}
WUXElement* MakeButton(WUXWindow* window, const char* name, const WUXResList& resources) {
  auto* button = new RecElement(window, name);
  resources.SetupCallbacks(button);
  return button;
}

class MessageCentrePanelTest : public MessageCentreTest {
 protected:
  void SetUp() override {
    MessageCentreTest::SetUp();
    display = MakeDisplay("Screen", 800, 600);
    formerBlock = TYRNSetTextBlockFactory(MakeTextBlock);
    formerButton = WUXSetActionButtonFactory(MakeButton);
  }
  void TearDown() override {
    // The panel goes while its display still exists. A test that already destroyed its panel
    // leaves null here, because the centre forgets it.
    if (centre->GetPanel()) centre->GetPanel()->DestroyNow();
    TYRNSetTextBlockFactory(formerBlock);
    WUXSetActionButtonFactory(formerButton);
    display->DestroyNow();
    WUXWindow::CleanupDefaults();
  }
  WUXDisplay* display = nullptr;
  TYRNTextBlockFactory formerBlock = nullptr;
  WUXActionButtonFactory formerButton = nullptr;
};

TEST_F(MessageCentrePanelTest, ThePanelShowsEveryMessageAndClears) {
  PostMessageF("one line\nand another");
  PostMessageF("@TestSecond:second");
  PostMessageF(nullptr);  // empty: shows nothing
  auto* panel = new TYRNMessageCentrePanel(display, "Messages", centre);
  EXPECT_EQ(centre->GetPanel(), panel);
  ASSERT_NE(panel->GetTextBlock(), nullptr);
  ASSERT_NE(panel->GetClearButton(), nullptr);
  // Each message that has text is followed by a line holding one space. The null message adds
  // neither text nor such a line, so the result ends after the separator of "second".
  EXPECT_STREQ(panel->GetTextBlock()->GetText(), "one line\nand another\n \nsecond\n ");
  EXPECT_EQ(panel->GetClearButton()->IsSensitive(), 1);

  PostMessageF("third");
  centre->RefreshPanel();
  EXPECT_STREQ(panel->GetTextBlock()->GetText(), "one line\nand another\n \nsecond\n \nthird\n ");

  panel->GetClearButton()->SendEvent(new WUXSelectEvent);
  EXPECT_EQ(centre->GetMessageCount(), 0);
  // The click runs through the button's callback, empties the centre and redraws the panel. With
  // nothing left to clear, the button is made insensitive.
  EXPECT_STREQ(panel->GetTextBlock()->GetText(), "No Messages");
  EXPECT_EQ(panel->GetClearButton()->IsSensitive(), 0);

  // Clearing from elsewhere empties an open panel too.
  PostMessageF("again");
  centre->RefreshPanel();
  centre->ClearMessages();
  EXPECT_STREQ(panel->GetTextBlock()->GetText(), "No Messages");

  // A window that goes is forgotten, and so is a panel that goes.
  panel->GetWindow()->DestroyNow();
  // The panel object outlives its window, so it can still be asked for its state and has to be
  // destroyed by itself below.
  EXPECT_EQ(panel->GetWindow(), nullptr);
  EXPECT_EQ(centre->IsPanelUp(), 0);
  panel->DestroyNow();
  EXPECT_EQ(centre->GetPanel(), nullptr);
}

TEST_F(MessageCentrePanelTest, OpeningShowsTheWindowOnceAndRefreshesIt) {
  PostMessageF("first");
  OpenMessageCentre(display);
  TYRNMessageCentrePanel* panel = centre->GetPanel();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(centre->IsPanelUp(), 1);
  EXPECT_STREQ(panel->GetWindow()->GetText(), "Message Center");

  PostMessageF("second");
  OpenMessageCentre(display);
  // A second opening reuses the panel and refreshes its text instead of making another.
  EXPECT_EQ(centre->GetPanel(), panel);
  EXPECT_STREQ(panel->GetTextBlock()->GetText(), "first\n \nsecond\n ");

  // Closing tells the panel it went down, which the opener answers by
  // destroying it.
  EventLog log;
  log.Watch(panel, WUXPopdownEvent::Code);
  panel->ClosePanel();
  // After the close just the log is read, since the panel pointer may no longer be valid.
  EXPECT_EQ(log.codes, std::vector<int>{WUXPopdownEvent::Code});
}

}  // namespace

}  // namespace messagecentre_test
