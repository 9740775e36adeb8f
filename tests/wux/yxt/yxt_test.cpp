/*
 * Checks the resource keys and the events of the yxt widgets without opening a display. The
 * resource cases build WUXResList objects from variadic lists and look at which keys were taken
 * in; they depend on YXTRegisterResources having run, which is process-wide state, so they run in
 * fresh processes. The event cases fill an event, copy it and compare the copy field by field.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "testsupport.h"
#include "wux/resources.h"
#include "wux/yxt/yxtevents.h"
#include "wux/yxt/yxtresources.h"

namespace yxt_test {

namespace {

// The registration is once per process: each case starts in a fresh one.
TEST(YXTResources, KeysParseInVariadicListsOnlyOnceRegisteredAndOnlyOnce) {
  IN_FRESH_PROCESS([] {
    // Before: key 86 is unknown and ends the parsing, so the key after it
    // is lost too.
    WUXResList before(YXTResOptions, 0x823, wuxText, "after", wuxEnd);
    EXPECT_FALSE(before.Exist(YXTResOptions));
    EXPECT_FALSE(before.Exist(wuxText));

    YXTRegisterResources();
    // The list mixes int, text and double values. Each must be read with the type registered for
    // its key, since one wrong read would upset everything after it.
    WUXResList after(YXTResOptions, 0x823, wuxText, "after", YXTResCellWidth, 40, YXTResLightColor, "c", 1046, 2.5,
                     wuxEnd);
    EXPECT_EQ(after.GetInt(YXTResOptions, 0), 0x823);
    EXPECT_STREQ(static_cast<const char*>(after.GetPtr(wuxText, nullptr)), "after");
    EXPECT_EQ(after.GetInt(YXTResCellWidth, 0), 40);
    EXPECT_STREQ(static_cast<const char*>(after.GetPtr(YXTResLightColor, nullptr)), "c");
    EXPECT_DOUBLE_EQ(after.GetDouble(1046, 0), 2.5);

    // A second call registers nothing: with the core's registry emptied the
    // keys stay unknown.
    WUXResList::FreeResources();
    // Registering has to be remembered apart from the registry itself, or this call would fill the
    // emptied registry again.
    YXTRegisterResources();
    WUXResList again(YXTResColumns, 3, wuxEnd);
    EXPECT_FALSE(again.Exist(YXTResColumns));
  });
}

TEST(YXTResources, RepeatedGroupsCountAndTableSizesOnlyEntryByEntry) {
  IN_FRESH_PROCESS([] {
    YXTRegisterResources();
    WUXResList groups(YXTResGroup, "a", YXTResGroup, "b", YXTResGroup, "c", wuxEnd);
    // Entries with the same key are kept side by side; a later one doesn't replace an earlier one.
    EXPECT_EQ(groups.Count(YXTResGroup), 3);

    for (int key : {YXTResColumnWidth, YXTResRowHeight}) {
      // The size key ends the variadic parsing, so the column before it is kept and the size is
      // lost. AddInt takes the same key without trouble.
      WUXResList variadic(YXTResColumn, 2, key, 55, wuxEnd);
      EXPECT_EQ(variadic.GetInt(YXTResColumn, -1), 2);
      EXPECT_FALSE(variadic.Exist(key)) << key;
      WUXResList built;
      built.AddInt(key, 55);
      EXPECT_EQ(built.GetInt(key, 0), 55) << key;
    }
  });
}

TEST(YXTEvents, DataFetchDescribesTheBlock) {
  YXTTableDataFetchEvent fetch;
  // The arguments are the first column, first row, number of columns and number of rows after the
  // pointer. The last ones are inclusive: row 10 + 2 - 1 = 11, column 4 + 3 - 1 = 6, with 3 x 2 =
  // 6 cells. Reading them from a duplicate checks the copying as well.
  fetch.SetBlock(nullptr, 4, 10, 3, 2);
  std::unique_ptr<XOMEvent> copy(fetch.Duplicate());
  auto* f = static_cast<YXTTableDataFetchEvent*>(copy.get());
  EXPECT_EQ(f->cellCount, 6);
  EXPECT_EQ(f->firstRow, 10);
  EXPECT_EQ(f->lastRow, 11);
  EXPECT_EQ(f->firstColumn, 4);
  EXPECT_EQ(f->lastColumn, 6);
  EXPECT_EQ(f->rect.x, 4);
  EXPECT_EQ(f->rect.y, 10);
  EXPECT_EQ(f->rect.width, 3);
  EXPECT_EQ(f->rect.height, 2);
  EXPECT_EQ(f->GetCode(), 602);
}

TEST(YXTEvents, DuplicatesKeepEveryPayloadField) {
  YXTUpdateEvent update;
  EXPECT_EQ(update.rect.x, -1);
  EXPECT_EQ(update.rect.height, -1);

  // Made-up addresses that are only compared here. They must not be dereferenced or deleted.
  auto* bar = reinterpret_cast<YXTButconBar*>(0x10);
  auto* butcon = reinterpret_cast<YXTButcon*>(0x20);
  YXTButconSelectEvent select;
  select.bar = bar;
  select.butcon = butcon;
  select.button = 3;
  select.modifier = 4;
  std::unique_ptr<XOMEvent> s(select.Duplicate());
  auto* sc = static_cast<YXTButconSelectEvent*>(s.get());
  EXPECT_EQ(sc->bar, bar);
  EXPECT_EQ(sc->butcon, butcon);
  EXPECT_EQ(sc->button, 3);
  EXPECT_EQ(sc->modifier, 4);

  YXTRowColMoveEvent move;
  move.isRow = 1;
  move.from = 5;
  move.to = 2;
  std::unique_ptr<XOMEvent> m(move.Duplicate());
  auto* mc = static_cast<YXTRowColMoveEvent*>(m.get());
  EXPECT_EQ(mc->isRow, 1);
  EXPECT_EQ(mc->from, 5);
  EXPECT_EQ(mc->to, 2);

  YXTButconDefnUpdateEvent defn;
  defn.bar = bar;
  defn.butcon = butcon;
  std::unique_ptr<XOMEvent> d(defn.Duplicate());
  EXPECT_EQ(static_cast<YXTButconDefnUpdateEvent*>(d.get())->butcon, butcon);
  EXPECT_EQ(static_cast<YXTButconDefnUpdateEvent*>(d.get())->bar, bar);
}

// Each copy owns a text of its own; the sanitizer catches a second free.
TEST(YXTEvents, NewTextEnteredCopiesOwnTheirText) {
  // On the heap, so that the source can be deleted while its copies live on. The three ways of
  // copying are covered: Duplicate, the copy constructor and assignment.
  auto* event = new YXTNewTextEnteredEvent;
  event->SetText("typed");
  auto* duplicate = static_cast<YXTNewTextEnteredEvent*>(event->Duplicate());
  YXTNewTextEnteredEvent copied(*event);
  YXTNewTextEnteredEvent assigned;
  assigned = *duplicate;
  EXPECT_NE(duplicate->GetText(), event->GetText());
  EXPECT_NE(copied.GetText(), event->GetText());
  // Deleting comes before reading on purpose: a copy that shared its source's text would now point
  // to freed memory. The assigned event is tested likewise once the duplicate it came from is
  // gone.
  delete event;
  EXPECT_STREQ(duplicate->GetText(), "typed");
  delete duplicate;
  EXPECT_STREQ(copied.GetText(), "typed");
  EXPECT_STREQ(assigned.GetText(), "typed");
}

}  // namespace

}  // namespace yxt_test
