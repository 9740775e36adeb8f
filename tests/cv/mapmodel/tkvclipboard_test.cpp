#include "cv/mapmodel/tkvclipboard.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/xom/events.h"
#include "cv/app/appevents.h"

namespace tkvclipboard_test {
namespace {

std::vector<std::string> gDestroyed;

// An entry that is a part of no object: deleted by the clipboard.
class PlainEntry : public TKVClipBoardEntry {
 public:
  PlainEntry(int kind, const char* name) : TKVClipBoardEntry(kind), name(name) {}
  ~PlainEntry() override { gDestroyed.push_back(name + " deleted"); }
  std::string name;
};

// An entry that is an object of its own: it goes through its destruction.
class ObjectEntry : public XOMEvObject, public TKVClipBoardEntry {
 public:
  ObjectEntry(int kind, const char* name) : TKVClipBoardEntry(kind), name(name) {}
  const char* GetClassName() const override { return "ObjectEntry"; }
  void DestroyNow() override {
    gDestroyed.push_back(name + " destroyed");
    XOMEvObject::DestroyNow();
  }
  std::string name;
};

char* Text(const char* text) { return strdup(text); }

class TKVClipBoardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gDestroyed.clear();
    clipboard = TKVClipBoard::CreateClipBoard();
    clipboard->AddCallback(
        CLPModifyEvent::Code, [](XOMEvent* event) { ++*static_cast<int*>(event->GetUserData()); }, EvImmediate, nullptr,
        &modified);
  }
  void TearDown() override { delete TKVClipBoard::Get(); }
  TKVClipBoard* clipboard = nullptr;
  int modified = 0;
};

// Texts of kinds 0, 10 and 0: the scan by kind 0 gives the first and the
// third, then nothing; a kind that is absent stops every scan until the
// next search that finds its kind.
TEST_F(TKVClipBoardTest, ScansByKind) {
  EXPECT_EQ(clipboard->HasKind(0), 0) << "an empty clipboard";
  EXPECT_EQ(clipboard->NextOfKind(0), nullptr);
  clipboard->AddText(Text("first"), 0);
  clipboard->AddText(Text("symbols.sym"), 10);
  clipboard->AddText(Text("third"), 0);
  ASSERT_EQ(clipboard->HasKind(0), 1);
  EXPECT_STREQ(clipboard->NextText(0), "first");
  EXPECT_STREQ(clipboard->NextText(0), "third");
  EXPECT_EQ(clipboard->NextText(0), nullptr);

  EXPECT_EQ(clipboard->HasKind(4), 0);
  EXPECT_EQ(clipboard->NextOfKind(0), nullptr) << "the failed search stops the scan";
  EXPECT_EQ(clipboard->NextOfKind(10), nullptr);
  ASSERT_EQ(clipboard->HasKind(10), 1);
  EXPECT_STREQ(clipboard->NextText(10), "symbols.sym");

  // A non-text entry has no text to give.
  clipboard->Add(new PlainEntry(8, "cells"));
  ASSERT_EQ(clipboard->HasKind(8), 1);
  EXPECT_EQ(clipboard->NextText(8), nullptr);
}

// Reset tells of its change once, each addition once more, and emptying
// destroys each entry the way its kind is owned.
TEST_F(TKVClipBoardTest, ChangesAreAnnouncedAndEntriesDestroyedByKind) {
  clipboard->Add(new PlainEntry(8, "cells"));
  clipboard->Add(new ObjectEntry(1, "style"));
  clipboard->Add(nullptr);
  EXPECT_EQ(modified, 2) << "a null entry is ignored";
  modified = 0;
  EXPECT_EQ(clipboard->Reset(), 1);
  EXPECT_EQ(modified, 1);
  EXPECT_EQ(gDestroyed, (std::vector<std::string>{"cells deleted", "style destroyed"}));
  EXPECT_EQ(clipboard->GetCount(), 0);
  clipboard->AddText(Text("a"), 0);
  clipboard->AddText(Text("b"), 0);
  EXPECT_EQ(modified, 3);
}

// The editors reach the clipboard through its hooks: a new copy replaces
// what was there.
TEST_F(TKVClipBoardTest, TheEditorsFillItThroughTheHooks) {
  clipboard->Add(new PlainEntry(0, "old"));
  TKVFillClipBoard(new PlainEntry(5, "new"));
  ASSERT_EQ(clipboard->GetCount(), 1);
  EXPECT_EQ(gDestroyed, std::vector<std::string>{"old deleted"});
  const TKVClipBoardHooks& hooks = TKVGetClipBoardHooks();
  ASSERT_NE(hooks.hasKind, nullptr);
  EXPECT_EQ(hooks.hasKind(5), 1);
  EXPECT_EQ(static_cast<PlainEntry*>(hooks.nextOfKind(5))->name, "new");
  EXPECT_EQ(hooks.nextOfKind(5), nullptr);
  hooks.clear();
  EXPECT_NE(hooks.nextOfKind(5), nullptr) << "clearing puts the scan back at the start";
}

}  // namespace
}  // namespace tkvclipboard_test
