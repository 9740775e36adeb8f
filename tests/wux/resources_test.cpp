/*
 * Checks the key and value lists that configure elements: parsing from variable arguments, lookup
 * through an attached fallback list, copying, and the callbacks and positions set up from the
 * entries. Each key's registered type decides how the argument after it is read, and wuxEnd closes
 * the list, so a key without a type ends the parse. Registered keys are shared by the whole
 * program, so the test that adds some frees them before and after. Arrays handed out by a list
 * belong to the caller, who releases them with free.
 */
#include "wux/resources.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "recording.h"
#include "testsupport.h"
#include "wux/parent.h"

namespace resources_test {

namespace {

TEST(WUXResList, VariadicListsTakeEachValueByTheKeysType) {
  // wuxKeyFromList adds no entry of its own, so the list stays empty.
  WUXResList empty(wuxKeyFromList, wuxEnd);
  EXPECT_TRUE(empty.IsEmpty());

  int a, b, c;
  // The addresses of plain ints serve as elements here; they are stored and compared but must not
  // be used as elements.
  WUXResList elements(wuxElement, &a, wuxElement, &b, wuxElement, &c, wuxEnd);
  EXPECT_EQ(elements.Count(wuxElement), 3);
  WUXElement** got = elements.GetElements();
  EXPECT_EQ(static_cast<void*>(got[0]), &a);
  EXPECT_EQ(static_cast<void*>(got[1]), &b);
  EXPECT_EQ(static_cast<void*>(got[2]), &c);
  std::free(got);

  const char* text = "OK";
  // Ints given for a double key and for pointer keys that carry flags,
  // and a float for an int key.
  WUXResList mixed(wuxClickInc, 2.5, wuxText, text, wuxMin, 3, wuxRightFlush, 1, wuxMargin, 4.0f, wuxMargin, 9, wuxEnd);
  EXPECT_DOUBLE_EQ(mixed.GetDouble(wuxClickInc, 0), 2.5);
  EXPECT_EQ(mixed.GetPtr(wuxText, nullptr), text);
  EXPECT_DOUBLE_EQ(mixed.GetDouble(wuxMin, 0), 3.0);
  EXPECT_EQ(mixed.GetInt(wuxRightFlush, 0), 1);
  EXPECT_EQ(mixed.GetInt(wuxMargin, 0), 4);  // the first of a repeated key

  // A nested list brings its own entries, not its fallback's.
  WUXResList fallback(wuxFrame, 1, wuxEnd);
  WUXResList nested(wuxMargin, 7, wuxEnd);
  nested.AttachResList(&fallback);
  WUXResList outer(wuxKeyFromList, wuxXSize, 10, wuxResources, &nested, wuxYSize, 20, wuxEnd);
  EXPECT_EQ(outer.GetInt(wuxMargin, 0), 7);
  EXPECT_EQ(outer.GetInt(wuxYSize, 0), 20);
  EXPECT_FALSE(outer.Exist(wuxFrame));
}

TEST(WUXResList, LookupsFollowTheFallback) {
  WUXResList defaults(wuxResizable, 3, wuxMargin, 5, wuxEnd);
  WUXResList own(wuxMargin, 2, wuxEnd);
  // Lookup tries the list's own entries first, then the fallback, then the default passed in.
  // Margin is 2 from own, resizable 3 from defaults, and the x size in neither, hence -8. Count
  // runs through both lists and finds two margins.
  own.AttachResList(&defaults);
  EXPECT_EQ(own.GetInt(wuxResizable, 0), 3);
  EXPECT_EQ(own.GetInt(wuxMargin, 0), 2);
  EXPECT_EQ(own.GetInt(wuxXSize, -8), -8);
  EXPECT_EQ(own.Count(wuxMargin), 2);

  // The array holds own values before the fallback's and ends with -1. A key found nowhere gives
  // the default passed in, here null, and not an empty array.
  int* values = own.GetIntArray(wuxMargin, nullptr);
  ASSERT_NE(values, nullptr);
  EXPECT_EQ(values[0], 2);
  EXPECT_EQ(values[1], 5);
  EXPECT_EQ(values[2], -1);
  std::free(values);
  EXPECT_EQ(own.GetIntArray(wuxXSize, nullptr), nullptr);
}

TEST(WUXResList, GetListSplitsTokensOrCopiesTheStringList) {
  EXPECT_EQ(TakeList(WUXResList(wuxTokenString, "Yes|No", wuxEnd).GetList()), (std::vector<std::string>{"Yes", "No"}));
  char one[] = "One", two[] = "Two";
  char* strings[] = {one, two, nullptr};
  // When both are present the string list wins and the token string "X" is ignored.
  EXPECT_EQ(TakeList(WUXResList(wuxStringList, strings, wuxTokenString, "X", wuxEnd).GetList()),
            (std::vector<std::string>{"One", "Two"}));
  // Without any list entry the result is still an allocated array holding just the closing null,
  // so callers can loop over it and must free it.
  char** none = WUXResList(wuxKeyFromList, wuxEnd).GetList();
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none[0], nullptr);
  std::free(none);
}

TEST(WUXResList, CapacityGrowsToTwiceItselfPlusFour) {
  WUXResList list;
  std::vector<int> seen;
  for (int i = 0; i < 12; ++i) {
    list.AddInt(wuxMargin, i);
    // Notes each new capacity once: 2 * 0 + 4 = 4, 2 * 4 + 4 = 12, 2 * 12 + 4 = 28. Twelve entries
    // already bring the 28, so a list grows before its last slot is left occupied.
    if (seen.empty() || seen.back() != list.GetCapacity()) seen.push_back(list.GetCapacity());
  }
  EXPECT_EQ(seen, (std::vector<int>{4, 12, 28}));

  // Copies own their entries: changing one leaves the other alone.
  WUXResList copy;
  copy = list;
  copy.AddInt(wuxXSize, 1);
  EXPECT_FALSE(list.Exist(wuxXSize));
  EXPECT_EQ(copy.GetInt(wuxMargin, -1), 0);
}

TEST(WUXResList, UnknownKeysEndTheParseAndRegisteredKeysAreRead) {
  // Forgets keys registered earlier, so that 1234 is certain to be unknown below.
  WUXResList::FreeResources();
  TraceCapture trace(1);
  // The size of the value after an unknown key cannot be known, so parsing cannot step over it.
  // The margin read before it stays, and the x size after it is not reached.
  WUXResList list(wuxMargin, 4, 1234, 5, wuxXSize, 10, wuxEnd);
  EXPECT_EQ(trace.text(), "\n\nWUXResList::AddVarArgs()\n       Resource 2 not recognised (1234). Is it registered?\n");
  EXPECT_EQ(list.GetInt(wuxMargin, 0), 4);
  EXPECT_FALSE(list.Exist(wuxXSize));

  // With a type on record the parse reads the right kind of argument: the int 5 given for 1234 is
  // stored as 5.0, and the keys after it are reached.
  WUXResList::RegisterResource(1234, WUXResDouble);
  WUXResList::RegisterResource(86, WUXResInt);
  WUXResList known(1234, 5, 86, 1, wuxXSize, 10, wuxEnd);
  EXPECT_DOUBLE_EQ(known.GetDouble(1234, 0), 5.0);
  EXPECT_EQ(known.GetInt(86, 0), 1);
  EXPECT_EQ(known.GetInt(wuxXSize, 0), 10);
  WUXResList::FreeResources();
}

TEST(WUXResList, SaveGeometryKeepsOwnSettings) {
  WUXResList own(wuxRightFlush, 0, wuxEnd);
  // The bottom stretch is taken over because own lacks it. The right flush is already set and
  // keeps its 0 without a second entry, and the x size is not among the keys this call copies.
  own.SaveGeometry(WUXResList(wuxRightFlush, 1, wuxBottomStretch, 1, wuxXSize, 5, wuxEnd));
  EXPECT_EQ(own.Count(wuxRightFlush), 1);
  EXPECT_EQ(own.GetInt(wuxRightFlush, -1), 0);
  EXPECT_EQ(own.GetInt(wuxBottomStretch, 0), 1);
  EXPECT_FALSE(own.Exist(wuxXSize));
}

TEST(WUXResList, CallbackEntriesRegisterImmediateCallbacks) {
  RecArea area(nullptr, "Panel", wuxEnd);
  EventLog log;
  EventLog early;
  // The function before the first code is without effect; the second
  // entry closes the first.
  WUXResList list(wuxCallbackFunction, EventLog::Keep, wuxCallbackData, &early, wuxCallbackCode, WUXGeometryEvent::Code,
                  wuxCallbackFunction, EventLog::Keep, wuxCallbackData, &log, wuxCallbackCode, WUXPopupEvent::Code,
                  wuxCallbackFunction, EventLog::Keep, wuxCallbackData, &log, wuxEnd);
  // A callback code opens an entry, and the function and data after it belong to that entry until
  // the next code or the end of the list. The pair with early stands before any code and is
  // dropped.
  list.SetupCallbacks(&area);
  area.SendEvent(new WUXGeometryEvent);
  area.SendEvent(new WUXPopupEvent);
  EXPECT_EQ(log.codes, (std::vector<int>{212, 211}));
  EXPECT_TRUE(early.codes.empty());
  // The logs did not register through Watch, so their destructors remove nothing, and the area
  // outlives them. The callbacks must therefore be taken off here, before the logs go.
  area.RemoveCallback(-1, nullptr, EvAny, nullptr, nullptr);
}

TEST(WUXResList, AttachmentToAnElementOfAnotherParentIsConverted) {
  RecArea top(nullptr, "Top", wuxMargin, 0, wuxEnd);
  RecArea left(&top, "Left", wuxMargin, 2, wuxXOff, 10, wuxYOff, 5, wuxEnd);
  RecArea right(&top, "Right", wuxMargin, 4, wuxXOff, 100, wuxYOff, 50, wuxEnd);
  RecElement button(&left, "OkB");
  button._Move(3, 4);
  button._Resize(20, 8);
  RecElement e(&right, "E");
  e._Resize(5, 5);
  // x and y are pure results and need no starting value, while w and h go in as the element's
  // current size.
  int x, y, w = 5, h = 5;
  WUXResList(wuxLeftAttach, &button, wuxTopAlign, &button, wuxEnd).SetupGeometry(&e, &x, &y, &w, &h);
  // OkB ends at 10 + 2 + 3 + 20 = 35 of Top's client area, which is
  // 35 - 100 - 4 = -69 in Right's; its top is 5 + 2 + 4 - 50 - 4 = -43.
  EXPECT_EQ(x, -69);
  EXPECT_EQ(y, -43);
}

}  // namespace

}  // namespace resources_test
