/*
 * Checks that a selector's pop-down reaches its dialog only while that dialog is marked as shown.
 * The test installs a function that finds the mark, then sends the selector's event; the callback
 * under test consults the mark, clears it and sends the dialog a pop-down of its own, which the
 * test counts.
 */
#include "gearkit/fileselectmark.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "gearkit/wuevents.h"
#include "wux/events.h"

namespace fileselectmark_test {
namespace {

// A stand-in for the database file selection dialog object: its shown
// mark, and the pop-downs it is sent.
class Dialog : public XOMEvObject {
 public:
  const char* GetClassName() const override { return "FileSelect_t"; }
  int32_t shown = 0;
  int popdowns = 0;
};

class Selector : public XOMEvObject {
 public:
  const char* GetClassName() const override { return "WUXFileSelector"; }
};

TEST(FileSelectSelectorPopdown, OnlyAShownDialogIsTakenDownAndOnce) {
  const FileSelectShownMark former = FileSelectSetShownMark([](XOMEvObject* dialog) -> int32_t* {
    auto* d = dynamic_cast<Dialog*>(dialog);
    // Null tells the callback that the object has no mark; the second selector's case below
    // depends on it.
    return d ? &d->shown : nullptr;
  });
  Dialog dialog;
  Selector selector;
  dialog.AddCallback(
      WPopdownEvent::Code, [](XOMEvent* e) { ++static_cast<Dialog*>(e->GetTarget())->popdowns; }, EvImmediate, &dialog,
      nullptr);
  selector.AddCallback(WUXPopdownEvent::Code, FileSelectSelectorPopdownCB, EvImmediate, &dialog, nullptr);

  selector.SendEvent(new WUXPopdownEvent(&selector));
  EXPECT_EQ(dialog.popdowns, 0) << "not shown: nothing is sent";
  dialog.shown = 1;
  selector.SendEvent(new WUXPopdownEvent(&selector));
  EXPECT_EQ(dialog.popdowns, 1);
  EXPECT_EQ(dialog.shown, 0);
  selector.SendEvent(new WUXPopdownEvent(&selector));
  EXPECT_EQ(dialog.popdowns, 1) << "the mark was cleared";

  // An object that is no such dialog is left alone.
  Selector other;
  other.AddCallback(WUXPopdownEvent::Code, FileSelectSelectorPopdownCB, EvImmediate, &selector, nullptr);
  other.SendEvent(new WUXPopdownEvent(&other));
  // The objects are locals named in each other's callbacks, so the callbacks are taken off before
  // any of them is destroyed.
  selector.RemoveCallback(-1, nullptr, EvAny, &dialog, nullptr);
  other.RemoveCallback(-1, nullptr, EvAny, &selector, nullptr);
  dialog.RemoveCallback(-1, nullptr, EvAny, &dialog, nullptr);
  FileSelectSetShownMark(former);
}

}  // namespace
}  // namespace fileselectmark_test
