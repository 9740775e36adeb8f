#include "wux/events.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>

#include "recording.h"

namespace events_test {

namespace {

TEST(WUXEvents, EveryClassHasItsOwnCodeAndName) {
  std::unique_ptr<XOMEvent> events[] = {std::make_unique<WUXButtonMotionEvent>(),
                                        std::make_unique<WUXButtonPressEvent>(),
                                        std::make_unique<WUXButtonReleaseEvent>(),
                                        std::make_unique<WUXClickDownEvent>(),
                                        std::make_unique<WUXClickUpEvent>(),
                                        std::make_unique<WUXEnterEvent>(),
                                        std::make_unique<WUXExposeEvent>(),
                                        std::make_unique<WUXHelpEvent>(),
                                        std::make_unique<WUXKeyPressEvent>(),
                                        std::make_unique<WUXLeaveEvent>(),
                                        std::make_unique<WUXPopdownEvent>(),
                                        std::make_unique<WUXPopupEvent>(),
                                        std::make_unique<WUXGeometryEvent>(),
                                        std::make_unique<WUXSelectEvent>(),
                                        std::make_unique<WUXValueChangedEvent>(),
                                        std::make_unique<WUXCloseRequestEvent>(),
                                        std::make_unique<WUXMouseWheelMotionEvent>(),
                                        std::make_unique<WUXFakeInvokeEvent>(),
                                        std::make_unique<WUXChildListChangeEvent>(),
                                        std::make_unique<WUXRealizeEvent>(),
                                        std::make_unique<WUXDestroyEvent>(),
                                        std::make_unique<WUXWindowMotionEvent>(),
                                        std::make_unique<WUXTimedEvent>(),
                                        std::make_unique<WUXDoubleButtonPressEvent>(),
                                        std::make_unique<WUXGainFocusEvent>(),
                                        std::make_unique<WUXLoseFocusEvent>(),
                                        std::make_unique<WUXVisibilityChangeEvent>(),
                                        std::make_unique<WUXComboPressEvent>(),
                                        std::make_unique<WUXComboReleaseEvent>(),
                                        std::make_unique<WUXSplitterBarReleaseEvent>(),
                                        std::make_unique<WUXTextElementKeyPressEvent>()};
  const char* names[] = {"WUXButtonMotionEvent",
                         "WUXButtonPressEvent",
                         "WUXButtonReleaseEvent",
                         "WUXClickDownEvent",
                         "WUXClickUpEvent",
                         "WUXEnterEvent",
                         "WUXExposeEvent",
                         "WUXHelpEvent",
                         "WUXKeyPressEvent",
                         "WUXLeaveEvent",
                         "WUXPopdownEvent",
                         "WUXPopupEvent",
                         "WUXGeometryEvent",
                         "WUXSelectEvent",
                         "WUXValueChangedEvent",
                         "WUXCloseRequestEvent",
                         "WUXMouseWheelMotionEvent",
                         "WUXFakeInvokeEvent",
                         "WUXChildListChangeEvent",
                         "WUXRealizeEvent",
                         "WUXDestroyEvent",
                         "WUXWindowMotionEvent",
                         "WUXTimedEvent",
                         "WUXDoubleButtonPressEvent",
                         "WUXGainFocusEvent",
                         "WUXLoseFocusEvent",
                         "WUXVisibilityChangeEvent",
                         "WUXComboPressEvent",
                         "WUXComboReleaseEvent",
                         "WUXSplitterBarReleaseEvent",
                         "WUXTextElementKeyPressEvent"};
  std::set<int> codes;
  for (int i = 0; i <= 30; ++i) {
    EXPECT_EQ(events[i]->GetCode(), 200 + i);
    EXPECT_STREQ(events[i]->GetClassName(), names[i]);
    std::unique_ptr<XOMEvent> copy(events[i]->Duplicate());
    EXPECT_STREQ(copy->GetClassName(), names[i]);
    codes.insert(events[i]->GetCode());
  }
  EXPECT_EQ(codes.size(), 31u);
}

TEST(WUXEvents, DuplicatesAreIndependentCopies) {
  WUXButtonPressEvent press;
  press.button = 3;
  press.modifier = 0;
  press.x = 10;
  press.y = 20;
  press.SetPriority(EvNormal);
  std::unique_ptr<XOMEvent> copy(press.Duplicate());
  auto* same = static_cast<WUXButtonPressEvent*>(copy.get());
  press.x = 99;
  EXPECT_EQ(same->GetCode(), 201);
  EXPECT_EQ(same->GetButton(), 3);
  EXPECT_EQ(same->GetModifier(), 0);
  EXPECT_EQ(same->GetXPos(), 10);
  EXPECT_EQ(same->GetYPos(), 20);
  EXPECT_EQ(same->GetPriority(), EvNormal);

  auto* original = new WUXTextElementKeyPressEvent("typed", nullptr);
  XOMEvent* duplicate = original->Duplicate();
  delete duplicate;
  EXPECT_STREQ(original->GetText(), "typed");
  WUXTextElementKeyPressEvent assigned;
  assigned = *original;
  delete original;
  EXPECT_STREQ(assigned.GetText(), "typed");
}

TEST(WUXEvents, ACallbackForEveryCodeSeesEveryEvent) {
  RecElement element(nullptr, "Field");
  element.realized = 1;
  EventLog log;
  log.Watch(&element);
  element.Move(4, 5);
  element.SetText("changed", 1);
  element.SetVisible(0);
  EXPECT_EQ(log.codes, (std::vector<int>{212, 214, 226}));
  EXPECT_EQ(log.names[0], "WUXGeometryEvent");
}

TEST(WUXEvents, ReasonNamesMapTheirCodesBothWays) {
  const struct {
    int code;
    const char* name;
  } table[] = {
      {200, "WUXRButtonMotion"}, {201, "WUXRButtonPress"}, {202, "WUXRButtonRelease"}, {203, "WUXRClickDown"},
      {204, "WUXRClickUp"},      {205, "WUXREnter"},       {206, "WUXRExpose"},        {207, "WUXRHelp"},
      {208, "WUXRKeyPress"},     {209, "WUXRLeave"},       {210, "WUXRPopdown"},       {211, "WUXRPopup"},
      {212, "WUXRGeometry"},     {213, "WUXRSelect"},      {214, "WUXRValueChanged"},  {215, "WUXRCloseRequest"}};
  for (const auto& row : table) {
    EXPECT_STREQ(WUXReasonName(row.code), row.name) << row.code;
    EXPECT_EQ(WUXReasonCode(row.name), row.code) << row.name;
  }
  EXPECT_EQ(WUXRValueChanged, 214);
  // Codes past the table have no name, and a name that is none no code.
  for (int code : {199, 216, 230, -1}) EXPECT_EQ(WUXReasonName(code), nullptr) << code;
  for (const char* name : {"WUXRNothing", "wuxrbuttonpress", "", static_cast<const char*>(nullptr)})
    EXPECT_EQ(WUXReasonCode(name), 0) << (name ? name : "null");
  // The modifier mask is a type of its own.
  const WUXModifier held[] = {WUXModShift, WUXModAlt, WUXModControl};
  EXPECT_EQ(held[0] | held[1] | held[2], 7);
}

}  // namespace

}  // namespace events_test
