/*
 * Exercises a single class of a classification: where its name and colour come from, which values
 * it accepts and how it is tied to other classes. Classes are built by hand from a value, an
 * optional list, an optional file and an optional metadata list, and Owned destroys those that
 * belong to no list. Where events matter, Record appends their codes to the shared gCodes, which a
 * case clears before it registers the callback. The codes and the aggregate texts are compared in
 * order, not just by content.
 */
#include "cv/classification/classinfo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdbfrmts/common/sigrecord.h"
#include "base/gdbfrmts/registration.h"
#include "base/low/sidefile.h"
#include "base/low/stringlist.h"
#include "base/low/vocabulary.h"
#include "classfixture.h"
#include "cv/classification/classlist.h"
#include "cv/classification/sessionevents.h"
#include "cv/classification/sigobject.h"
#include "guitestsupport.h"
#include "testsupport.h"

namespace classinfo_test {

using classfixture::FakeSession;
using classfixture::SessionScope;

// Ends a class with DestroyNow when the scope is left, also when an ASSERT returns early. It must
// not be copied, since two holders would destroy the same class.
struct Owned {
  explicit Owned(TYRNClassInfo* c) : cls(c) {}
  ~Owned() { cls->DestroyNow(); }
  TYRNClassInfo* operator->() { return cls; }
  TYRNClassInfo* cls;
};

std::vector<int> gCodes;
void Record(XOMEvent* e) { gCodes.push_back(e->GetCode()); }

// A new class is named after its value and takes the built-in colour of
// that value; the reserved values are flagged.
TEST(ClassInfoTest, DefaultsAndStoredColours) {
  struct Case {
    int value;
    const char* name;
    int r, g, b, reserved;
  };
  // Names pad the value to at least two digits, so 5 gives Class-05 while 128 keeps its three. Of
  // these four, just 0 and 255 count as reserved.
  const Case cases[] = {{5, "Class-05", 255, 218, 185, 0},
                        {0, "Class-00", 0, 0, 0, 1},
                        {255, "Class-255", 255, 10, 10, 1},
                        {128, "Class-128", 205, 201, 201, 0}};
  for (const Case& c : cases) {
    Owned cls(new TYRNClassInfo(nullptr, c.value, nullptr, nullptr));
    EXPECT_STREQ(cls->GetName(), c.name);
    EXPECT_STREQ(cls->GetDescription(), "");
    EXPECT_EQ(cls->GetColor(), XOMColor(c.r, c.g, c.b)) << c.value;
    EXPECT_EQ(cls->IsReserved(), c.reserved);
    EXPECT_EQ(cls->GetTrainingExtent().width, 0);
    EXPECT_NE(cls->GetTrainingAreas(), nullptr);
    EXPECT_NE(cls->GetSigObject(), nullptr);
  }
  StringList md = SetAuxEntry(nullptr, "Class_9_Name", "Water");
  md = SetAuxEntry(md, "Class_9_Desc", "Open water");
  md = SetAuxEntry(md, "Class_9_Color", "(RGB:10 20 30)");
  Owned water(new TYRNClassInfo(nullptr, 9, nullptr, md));
  // Destroyed before the checks, so the class must have taken its texts and colour out of the list
  // by now.
  DestroyStringList(md);
  EXPECT_STREQ(water->GetName(), "Water");
  EXPECT_STREQ(water->GetDescription(), "Open water");
  EXPECT_EQ(water->GetColor(), XOMColor(10, 20, 30));
  StringList entries = water->GetMetadataEntries();
  EXPECT_STREQ(FetchAuxEntry(entries, "Class_9_Color"), "(RGB:10 20 30)");
  // A class without aggregate sources leaves the key out instead of writing an empty one.
  EXPECT_EQ(FetchAuxEntry(entries, "Class_9_AggregSource"), nullptr);
  EXPECT_STREQ(entries[0], "Class_9_Name: Water");
  DestroyStringList(entries);
}

// Without a stored colour the session's training channel's default colour
// table gives it.
TEST(ClassInfoTest, ColourFromTheTrainingChannelsTable) {
  TempDir dir;
  ALLRegister();
  FakeSession session;
  SessionScope scope(&session);
  session.fp = GDBCreate(GDB_FORMAT_NATIVE, dir.file("train.zyq").c_str(), 8, 8, 1, 1, "BAND");
  ASSERT_NE(session.fp, nullptr);
  int pct = GDBSegCreate(session.fp, "Classes", "class colours", GDB_SEG_PCT);
  // The table holds 256 reds, then 256 greens, then 256 blues, so value 12 has its parts at 12,
  // 268 and 524.
  uint8_t table[768] = {};
  table[12] = 7;
  table[256 + 12] = 77;
  table[512 + 12] = 177;
  ASSERT_EQ(GDBPctIO(session.fp, 1, pct, table), 1);
  TYRNClassInfoList* list = new TYRNClassInfoList(&session, nullptr);
  StringList md = SetAuxEntry(nullptr, "Class_12_Name", "Sand");
  auto* sand = new TYRNClassInfo(list, 12, session.fp, md);
  EXPECT_EQ(sand->GetColor(), XOMColor(7, 77, 177));
  // The colour table is still in the file, so the next class shows that a stored colour is
  // preferred to it.
  md = SetAuxEntry(md, "Class_12_Color", "(RGB:1 2 3)");
  auto* stored = new TYRNClassInfo(list, 12, session.fp, md);
  EXPECT_EQ(stored->GetColor(), XOMColor(1, 2, 3));
  DestroyStringList(md);
  list->DestroyNow();
  GDBClose(session.fp);
}

// The reserved values are refused with the warning and change nothing; a
// real move announces the change, then the value change with the old value.
TEST(ClassInfoTest, SetValueRefusesReservedValues) {
  Owned cls(new TYRNClassInfo(nullptr, 4, nullptr, nullptr));
  gCodes.clear();
  cls->AddCallback(-1, Record, EvImmediate, nullptr, nullptr);
  for (int reserved : {0, 255}) {
    testing::internal::CaptureStderr();
    cls->SetValue(reserved);
    std::string shown = testing::internal::GetCapturedStderr();
    EXPECT_NE(shown.find("This value is reserved for internal use."), std::string::npos) << shown;
    EXPECT_EQ(cls->GetValue(), 4);
  }
  // Values outside the byte range are ignored too, and no event goes out for them or for the
  // reserved ones.
  cls->SetValue(300);
  cls->SetValue(-2);
  EXPECT_EQ(cls->GetValue(), 4);
  EXPECT_TRUE(gCodes.empty());
  // Static because the callback is a lambda without captures, which cannot reach an ordinary local
  // variable.
  static int oldValue = -1;
  cls->AddCallback(
      JClassValueChangeEvent::Code, [](XOMEvent* e) { oldValue = static_cast<JClassValueChangeEvent*>(e)->oldValue; },
      EvImmediate, nullptr, nullptr);
  cls->SetValue(17);
  EXPECT_EQ(cls->GetValue(), 17);
  EXPECT_EQ(gCodes, (std::vector<int>{3728, 3726}));
  EXPECT_EQ(oldValue, 4);
  // The signature carries the class value as its Encoding, so a move has to update both.
  EXPECT_EQ(cls->GetSigObject()->GetSignature()->Encoding, 17);
  cls->RemoveCallback(-1, nullptr, EvAny, nullptr, nullptr);
}

// Associations go both ways and keep the texts in value order; a second
// association of the same class does nothing.
TEST(ClassInfoTest, AssociationsAndTheirTexts) {
  OwnDispatcher dispatcher;
  TYRNClassInfoList* sources = new TYRNClassInfoList(static_cast<FILE*>(nullptr), 0, nullptr);
  TYRNClassInfo* three = sources->AddClass(3, 1);
  TYRNClassInfo* seven = sources->AddClass(7, 1);
  Owned twenty(new TYRNClassInfo(nullptr, 20, nullptr, nullptr));
  EXPECT_EQ(twenty->AssociateClass(seven), 1);
  EXPECT_EQ(twenty->AssociateClass(three), 1);
  EXPECT_STREQ(twenty->GetAggregateSourceText(), "3, 7");
  EXPECT_STREQ(three->GetAggregateSourceText(), "20");
  EXPECT_STREQ(seven->GetAggregateSourceText(), "20");
  gCodes.clear();
  twenty->AddCallback(-1, Record, EvImmediate, nullptr, nullptr);
  EXPECT_EQ(twenty->AssociateClass(three), 0);
  EXPECT_TRUE(gCodes.empty());
  // This class now holds 9, so it moves behind 7 in the text of twenty without a new association.
  three->SetValue(9);
  EXPECT_STREQ(twenty->GetAggregateSourceText(), "7, 9");
  EXPECT_EQ(twenty->DisassociateClass(seven), 1);
  EXPECT_EQ(twenty->DisassociateClass(seven), 0);
  EXPECT_STREQ(twenty->GetAggregateSourceText(), "9");
  EXPECT_STREQ(seven->GetAggregateSourceText(), "");
  twenty->RemoveCallback(-1, nullptr, EvAny, nullptr, nullptr);

  // A text is resolved against a source list, or kept until one comes.
  Owned aggregate(new TYRNClassInfo(nullptr, 30, nullptr, nullptr));
  // With no list to look in, the text is kept as given, unsorted, and no association is made.
  aggregate->SetAggregateSources(nullptr, "7, 3");
  EXPECT_STREQ(aggregate->GetAggregateSourceText(), "7, 3");
  EXPECT_EQ(aggregate->GetAssociatedClasses().GetCount(), 0);
  // 9 is found because three was renumbered above; 44 has no class in the list and is dropped.
  aggregate->SetAggregateSources(sources, "7, 44, 9");
  EXPECT_STREQ(aggregate->GetAggregateSourceText(), "7, 9");
  // An empty text leaves the associations as they were; DisassociateAll is what clears them.
  aggregate->SetAggregateSources(sources, "");
  EXPECT_STREQ(aggregate->GetAggregateSourceText(), "7, 9");
  // Both classes outlive sources, so their ties to its classes are cut before that list is
  // destroyed.
  aggregate->DisassociateAll();
  twenty->DisassociateAll();
  sources->DestroyNow();
}

}  // namespace classinfo_test
