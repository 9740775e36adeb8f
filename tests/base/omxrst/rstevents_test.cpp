// The change events of style tables: codes, names, and what a listener
// receives of their values.
#include "base/omxrst/rstevents.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace rstevents_test {

namespace {

// Pins the numeric code and class name of each event class built here. The codes run from 3000 to
// 3027 without 3002.
TEST(RSTEvents, CodesAndNames) {
  struct Case {
    // Owning the event makes a Case movable but not copyable, which is why the loop below takes it
    // by reference.
    std::unique_ptr<XOMEvent> event;
    int code;
    const char* name;
  };
  Case cases[] = {
      {std::make_unique<RSTModifiedEvent>(), 3000, "RSTModifiedEvent"},
      {std::make_unique<RSTModifiedStyleEvent>(), 3001, "RSTModifiedStyleEvent"},
      {std::make_unique<RSTAddColorEvent>(), 3003, "RSTAddColorEvent"},
      {std::make_unique<RSTAddGroupEvent>(), 3004, "RSTAddGroupEvent"},
      {std::make_unique<RSTAddREPCodeEvent>(), 3005, "RSTAddREPCodeEvent"},
      {std::make_unique<RSTAddREPCodePartEvent>(), 3006, "RSTAddREPCodePartEvent"},
      {std::make_unique<RSTDeleteGroupEvent>(), 3007, "RSTDeleteGroupEvent"},
      {std::make_unique<RSTDeleteREPCodeEvent>(), 3008, "RSTDeleteREPCodeEvent"},
      {std::make_unique<RSTDeleteREPCodePartEvent>(), 3009, "RSTDeleteREPCodePartEvent"},
      {std::make_unique<RSTModifiedGroupIdEvent>(), 3010, "RSTModifiedGroupIdEvent"},
      {std::make_unique<RSTModifiedGroupDescEvent>(), 3011, "RSTModifiedGroupDescEvent"},
      {std::make_unique<RSTModifiedREPCodeKeyEvent>(), 3012, "RSTModifiedREPCodeKeyEvent"},
      {std::make_unique<RSTModifiedREPCodeDescEvent>(), 3013, "RSTModifiedREPCodeDescEvent"},
      {std::make_unique<RSTModifiedREPCodePrioEvent>(), 3014, "RSTModifiedREPCodePrioEvent"},
      {std::make_unique<RSTSymbolFilesModifiedEvent>(), 3015, "RSTSymbolFilesModifiedEvent"},
      {std::make_unique<RSTNameChangedEvent>(), 3016, "RSTNameChangedEvent"},
      {std::make_unique<RSTUnitsChangedEvent>(), 3017, "RSTUnitsChangedEvent"},
      {std::make_unique<RSTRegeneratedEvent>(), 3018, "RSTRegeneratedEvent"},
      {std::make_unique<REPModifiedEvent>(), 3019, "REPModifiedEvent"},
      {std::make_unique<REPModifiedGroupEvent>(), 3020, "REPModifiedGroupEvent"},
      {std::make_unique<REPModifiedREPCodeEvent>(), 3021, "REPModifiedREPCodeEvent"},
      {std::make_unique<RSTVisibilityChangedEvent>(), 3022, "RSTVisibilityChangedEvent"},
      {std::make_unique<RSTStyleListModifiedEvent>(), 3023, "RSTStyleListModifiedEvent"},
      {std::make_unique<RSTCloneStyleEvent>(), 3024, "RSTCloneStyleEvent"},
      {std::make_unique<RSTStartCloneStyleEvent>(), 3025, "RSTStartCloneStyleEvent"},
      {std::make_unique<RSTEndCloneStyleEvent>(), 3026, "RSTEndCloneStyleEvent"},
      {std::make_unique<RSTFileIdChangeEvent>(), 3027, "RSTFileIdChangeEvent"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.event->GetCode(), c.code);
    EXPECT_STREQ(c.event->GetClassName(), c.name);
    // Duplicate answers a new object that the caller owns. Checking code and name on the copy
    // catches a class that inherits its parent's Duplicate and so turns into the parent when
    // copied.
    std::unique_ptr<XOMEvent> copy(c.event->Duplicate());
    EXPECT_EQ(copy->GetCode(), c.code);
    EXPECT_STREQ(copy->GetClassName(), c.name);
  }
}

// What listeners receive: the copy that the sending object hands them.
std::vector<std::unique_ptr<XOMEvent>> gReceived;
// Runs inside SendEvent. It stores a duplicate so that the test can look at the values after
// sending has ended.
void Keep(XOMEvent* e) { gReceived.emplace_back(e->Duplicate()); }

// Registers Keep in its constructor, so a Sender listens to itself. With -1 as the code the
// callback gets events of differing codes: the test below sends four classes and expects all four.
struct Sender : XOMEvObject {
  Sender() { AddCallback(-1, Keep, EvImmediate, nullptr, nullptr); }
  const char* GetClassName() const override { return "Sender"; }
};

TEST(RSTEvents, ListenersReceiveOwnCopiesOfTheValues) {
  // The list is global, so leftovers would shift the indexes used below.
  gReceived.clear();
  Sender sender;
  sender.SendEvent(new RSTAddGroupEvent(3, nullptr, -1, -1, nullptr));
  std::string key = "Roads";
  // The event gets a pointer into key, whose text is changed right after sending. An event that
  // kept only the pointer would no longer read Roads in the check below.
  sender.SendEvent(new RSTDeleteREPCodePartEvent(7, key.c_str(), 1, 40, nullptr));
  key = "changed";
  // The addresses of two ints serve as table pointers. They are only compared, never followed, so
  // no real tables are needed.
  int table1 = 0, table2 = 0;
  auto* source = reinterpret_cast<RSTAbstract*>(&table1);
  auto* target = reinterpret_cast<RSTAbstract*>(&table2);
  sender.SendEvent(new RSTCloneStyleEvent("a", "b", source, target, nullptr));
  sender.SendEvent(new RSTModifiedREPCodeKeyEvent("old", "new", nullptr, nullptr));
  // Stops the test here if an event is absent, as the lines below index the list directly.
  ASSERT_EQ(gReceived.size(), 4u);

  // The casts rely on the events being stored in the order they were sent: group, part, clone,
  // renamed key.
  auto* group = static_cast<RSTAddGroupEvent*>(gReceived[0].get());
  EXPECT_EQ(group->repCode, 3);
  ASSERT_NE(group->key, nullptr) << "a missing key arrives empty";
  EXPECT_STREQ(group->key, "");
  auto* part = static_cast<RSTDeleteREPCodePartEvent*>(gReceived[1].get());
  EXPECT_STREQ(part->key, "Roads");
  EXPECT_EQ(part->partIndex, 1);
  EXPECT_EQ(part->partPriority, 40);
  auto* clone = static_cast<RSTCloneStyleEvent*>(gReceived[2].get());
  EXPECT_STREQ(clone->sourceKey, "a");
  EXPECT_STREQ(clone->targetKey, "b");
  EXPECT_EQ(clone->sourceTable, source);
  EXPECT_EQ(clone->targetTable, target);
  EXPECT_EQ(clone->GetSource(), nullptr) << "the copy of a clone event has no source";
  auto* renamed = static_cast<RSTModifiedREPCodeKeyEvent*>(gReceived[3].get());
  EXPECT_STREQ(renamed->oldKey, "old");
  // The description was passed as null and arrives as an empty text, like the null key of the
  // group event.
  EXPECT_STREQ(renamed->description, "");
  // The event was built with a null source, so the sender filled itself in while sending. The
  // clone event went the same way, yet its copy answers null.
  EXPECT_EQ(renamed->GetSource(), &sender);
  // The stored copies hold a pointer to sender, which ends with this test, so they are dropped
  // first.
  gReceived.clear();
}

}  // namespace

}  // namespace rstevents_test
