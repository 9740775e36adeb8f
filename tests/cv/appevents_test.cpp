/*
 * Checks the event classes for their numeric codes, their class names and the copies they make of
 * themselves. Duplicate is called through the XOMEvent base, so each class has to override it, or
 * a copy would lose its type or payload. The last test hands the application's event codes to a
 * fake script interpreter, whose symbols live in file-level state because its callbacks capture
 * nothing.
 */
#include "cv/appevents.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "gearkit/wuevents.h"
#include "wux/yxt/yxtevents.h"

namespace {

// Every event class of the program's vocabularies, by code and name: the
// application's, the legacy image windows' and the composite widgets'.
TEST(EventVocabulary, CodesAndClassNames) {
  struct Case {
    int code;
    const char* name;
    std::function<XOMEvent*()> make;
  };
// The name is used twice, as the class to construct and as the text that GetClassName must return,
// so the two cannot drift apart in a row. The cast gives the lambdas a common return type.
// JCREFileModifiedEvent takes constructor arguments and is therefore written out by hand.
#define EV(Code, Name) {Code, #Name, [] { return static_cast<XOMEvent*>(new Name); }}
  const Case cases[] = {
      EV(2810, JCurrentViewChangedEvent), EV(2811, JCurrentProjectChangedEvent), EV(2812, JPriorityChangedEvent),
      EV(2814, JImpendingRefreshEvent), EV(2815, JCompletedRefreshEvent), EV(2816, JActiveObjectChangedEvent),
      EV(2817, JActiveChildChangedEvent), EV(2818, JPedModeChangedEvent), EV(2819, JActionRequestEvent),
      EV(2820, FMFileAddedEvent), EV(2821, FMFileRemovedEvent), EV(2825, JCursorPositionChangedEvent),
      EV(2826, UIConditionChangedEvent), EV(2827, JInitFunctionCompleteEvent), EV(2828, JCurrentMapChangedEvent),
      EV(2830, JFullRefreshRequestEvent), EV(2832, JNamedRegionExtentChangedEvent),
      EV(2833, JClassProcessStartEvent), EV(2834, JClassProcessEndEvent), EV(2836, JGOVisibilityChangedEvent),
      EV(2837, JGOModifiedEvent), EV(2838, JGOListChangedEvent), EV(2843, JSelectionPreferenceChangeEvent),
      EV(2844, JWysiwygModifiedEvent),
      {2845, "JCREFileModifiedEvent", [] { return static_cast<XOMEvent*>(new JCREFileModifiedEvent(static_cast<TYRNCREFileEntry*>(nullptr), 1, 2)); }},
      EV(1, WCursorMoveEvent), EV(2, WButtonDownEvent), EV(3, WButtonUpEvent), EV(4, WRecomputeEvent),
      EV(5, WDataChangeEvent), EV(7, WResizeEvent), EV(8, WMiscChangeEvent), EV(9, WLUTChangeEvent),
      EV(10, WPCTChangeEvent), EV(11, WViewChangeEvent), EV(12, WRepaintEvent), EV(13, WModeChangeEvent),
      EV(14, WDataMappingEvent), EV(15, WRoamEvent), EV(16, WColorChangeEvent), EV(18, WFileChangeEvent),
      EV(19, WCursorConfigEvent), EV(20, WGeorefChangeEvent), EV(21, WPopdownEvent), EV(22, WPopupEvent),
      EV(24, WKeyEvent), EV(32, WLayerChangeEvent), EV(33, WDBChangeEvent), EV(34, WAttrChangeEvent),
      EV(36, WAEntChangeEvent), EV(37, WVertexChangeEvent), EV(39, WVecDataChangeEvent),
      EV(42, WValueChangeEvent),
      EV(600, YXTUpdateEvent), EV(601, YXTOriginChangeEvent), EV(602, YXTTableDataFetchEvent),
      EV(603, YXTTableDrawBorderEvent), EV(604, YXTCellChangeEvent), EV(605, YXTGraphExposeEvent),
      EV(606, YXTGraphDrawLegendEvent), EV(614, YXTButconSelectEvent), EV(615, YXTConfigChangeEvent),
      EV(616, YXTTabSelectEvent), EV(618, YXTRowColMoveEvent), EV(619, YXTFocusRectChangeEvent),
      EV(620, YXTNewTextEnteredEvent), EV(621, YXTSelectEvent), EV(622, YXTButconDefnUpdateEvent),
  };
#undef EV
  int legacy = 0;
  for (const Case& c : cases) {
    std::unique_ptr<XOMEvent> event(c.make());
    // The copy is checked as well as the original, since a class that inherited its parent's
    // Duplicate would return an event with the wrong code or name.
    std::unique_ptr<XOMEvent> copy(event->Duplicate());
    EXPECT_EQ(event->GetCode(), c.code) << c.name;
    EXPECT_STREQ(event->GetClassName(), c.name);
    EXPECT_EQ(copy->GetCode(), c.code) << c.name;
    EXPECT_STREQ(copy->GetClassName(), c.name);
    legacy += c.code < 100;
  }
  // Codes below 100 are the legacy image windows' events. The fixed count catches a row lost from
  // the table, and has to grow when such an event is added.
  EXPECT_EQ(legacy, 28);
}

TEST(ApplicationEvents, DuplicatesKeepTheirPayload) {
  JCompletedRefreshEvent refresh;
  refresh.rect.Set(1, 2, 30, 40);
  std::unique_ptr<XOMEvent> r(refresh.Duplicate());
  EXPECT_EQ(static_cast<JCompletedRefreshEvent*>(r.get())->rect.width, 30);
  EXPECT_EQ(static_cast<JCompletedRefreshEvent*>(r.get())->rect.y, 2);

  // The address is made up and only compared, so the event may copy the pointer but must not read
  // through it or free it. The same holds for the 0x50 below.
  auto* entry = reinterpret_cast<FMGDBFile*>(0x40);
  FMFileRemovedEvent removed(entry);
  EXPECT_EQ(removed.GetSource(), nullptr);
  std::unique_ptr<XOMEvent> f(removed.Duplicate());
  EXPECT_EQ(static_cast<FMFileRemovedEvent*>(f.get())->file, entry);

  JCREFileModifiedEvent modified(reinterpret_cast<TYRNCREFileEntry*>(0x50), 7, 8);
  std::unique_ptr<XOMEvent> m(modified.Duplicate());
  auto* mc = static_cast<JCREFileModifiedEvent*>(m.get());
  EXPECT_EQ(mc->entry, modified.entry);
  EXPECT_EQ(mc->first, 7);
  EXPECT_EQ(mc->second, 8);
}

// Two receivers each get a copy with an argument of their own, so each may
// take and free its own.
TEST(ApplicationEvents, ActionRequestCopiesOwnTheirArgument) {
  JActionRequestEvent request;
  request.request = "LoadProject";
  request.SetArgument("/data/a b.gpr");
  request.words[2] = 5;
  std::unique_ptr<XOMEvent> first(request.Duplicate());
  std::unique_ptr<XOMEvent> second(request.Duplicate());
  auto* a = static_cast<JActionRequestEvent*>(first.get());
  auto* b = static_cast<JActionRequestEvent*>(second.get());
  EXPECT_STREQ(a->request, "LoadProject");
  EXPECT_EQ(a->words[2], 5);
  // Taking the argument passes ownership to the caller, who releases it with free. The event's own
  // pointer must then be null, or its destructor would free the same memory again.
  char* taken = a->TakeArgument();
  EXPECT_STREQ(taken, "/data/a b.gpr");
  free(taken);
  EXPECT_EQ(a->GetArgument(), nullptr);
  EXPECT_STREQ(b->GetArgument(), "/data/a b.gpr");
  // The texts are equal but the addresses must differ; a shared buffer would be freed by more than
  // one event.
  EXPECT_NE(b->GetArgument(), request.GetArgument());
}

std::map<std::string, double>& Symbols() {
  static std::map<std::string, double> symbols;
  return symbols;
}
int declarations = 0;

TEST(ApplicationEvents, ScriptConstantsAreDeclaredOnce) {
  // The first callback answers 1 for a known name and -1 for an unknown one, and the second stores
  // the value and counts the call.
  const JScriptSymbols fake = {
      [](const char* name) { return Symbols().count(name) ? 1 : -1; },
      [](const char* name, double value) {
        ++declarations;
        Symbols()[name] = value;
      }};
  // This early call returns 0 and must not mark the work as done, since the same call has to
  // declare the constants once an interpreter is set.
  EXPECT_EQ(RegisterApplicationEventConstants(), 0);  // no interpreter yet
  Symbols()["JRGOModified"] = -7;  // a name the interpreter knows already
  JSetScriptSymbols(&fake);
  // The result counts new declarations only. JRGOModified is known already, so it is skipped and
  // keeps its -7: 23 declared and one present make the 24 symbols checked below.
  EXPECT_EQ(RegisterApplicationEventConstants(), 23);
  EXPECT_EQ(RegisterApplicationEventConstants(), 0);
  // The fake is a local of this test, so its pointer has to be withdrawn before the test returns.
  JSetScriptSymbols(nullptr);
  EXPECT_EQ(declarations, 23);
  EXPECT_EQ(Symbols().size(), 24u);
  EXPECT_EQ(Symbols()["JRCurrentViewChanged"], 2810);
  // Code 2813 is declared to scripts although the class table above has no event for it.
  EXPECT_EQ(Symbols()["JRVisualChanged"], 2813);
  EXPECT_EQ(Symbols()["JRWysiwygModified"], 2844);
  EXPECT_EQ(Symbols()["JRGOModified"], -7);
}

}  // namespace
