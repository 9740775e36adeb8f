/*
 * Checks the event classes that parts of the program use to tell each other about changes. Two
 * tables pair each class with its numeric code and its name, and one helper runs every row through
 * construction, duplication and comparison. The remaining tests look at what the events carry:
 * which fields a copy keeps, which pointers it merely refers to, which argument it owns, and what
 * a receiver sees after an event is sent through an object. The last test registers the codes as
 * script constants against a small table that plays the interpreter. Events are mostly handled
 * through XOMEvent pointers, so a wrong Duplicate or GetClassName in a derived class shows up
 * here.
 */
#include "cv/app/appevents.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/render/objects/tyrnobject.h"
#include "cv/classification/sessionevents.h"
#include "gearkit/wuevents.h"
#include "wux/yxt/yxtevents.h"

namespace appevents_test {

namespace {

// An event class of a vocabulary: its code, its class name and how to make
// one.
struct EventCase {
  // The code and name are the expected values. The function makes a new event on each call, and
  // the caller owns it. It is a plain function pointer, so the lambdas in the tables may not
  // capture anything.
  int code;
  const char* name;
  XOMEvent* (*make)();
};

// The event and its copy both carry the case's code and class name.
void ExpectCodeAndName(const EventCase& c) {
  // Both objects are deleted through the base class at the end of the helper.
  std::unique_ptr<XOMEvent> event(c.make());
  std::unique_ptr<XOMEvent> copy(event->Duplicate());
  EXPECT_EQ(event->GetCode(), c.code) << c.name;
  EXPECT_STREQ(event->GetClassName(), c.name);
  // This one is fatal because the next lines use the copy. It leaves only this helper, so the loop
  // in the calling test goes on with the next row.
  ASSERT_NE(copy, nullptr) << c.name;
  EXPECT_EQ(copy->GetCode(), c.code) << c.name;
  // Comparing the copy's class name catches a derived class that inherits Duplicate and so returns
  // an object of its base.
  EXPECT_STREQ(copy->GetClassName(), c.name);
}

// Every event class of the program's vocabularies, by code and name: the
// application's, the legacy image windows', the composite widgets' and
// the classification tools'.
TEST(EventVocabulary, CodesAndClassNames) {
// The class name is written once and used both for the new expression and, as text, for the
// expected name, so the two cannot drift apart. The cast fixes the lambda's return type: a lambda
// returning the derived pointer would not convert to the function type in EventCase. The macro
// needs a default constructor, and a class that takes arguments gets a row written out by hand.
#define EV(Code, Name)                                           \
  {                                                              \
    Code, #Name, [] { return static_cast<XOMEvent*>(new Name); } \
  }
  // A new event class needs a row here with its code. Receivers choose by that number, so a
  // changed code is a change for them as well, not just for this table.
  const EventCase cases[] = {
      EV(2810, JCurrentViewChangedEvent),
      EV(2811, JCurrentProjectChangedEvent),
      EV(2812, JPriorityChangedEvent),
      EV(2814, JImpendingRefreshEvent),
      EV(2815, JCompletedRefreshEvent),
      EV(2816, JActiveObjectChangedEvent),
      EV(2817, JActiveChildChangedEvent),
      EV(2818, JPedModeChangedEvent),
      EV(2819, JActionRequestEvent),
      EV(2820, FMFileAddedEvent),
      EV(2821, FMFileRemovedEvent),
      EV(2825, JCursorPositionChangedEvent),
      EV(2826, UIConditionChangedEvent),
      EV(2827, JInitFunctionCompleteEvent),
      EV(2828, JCurrentMapChangedEvent),
      EV(2830, JFullRefreshRequestEvent),
      EV(2832, JNamedRegionExtentChangedEvent),
      EV(2833, JClassProcessStartEvent),
      EV(2834, JClassProcessEndEvent),
      EV(2836, JGOVisibilityChangedEvent),
      EV(2837, JGOModifiedEvent),
      EV(2838, JGOListChangedEvent),
      EV(2843, JSelectionPreferenceChangeEvent),
      EV(2844, JWysiwygModifiedEvent),
      {2845, "JCREFileModifiedEvent",
       [] { return static_cast<XOMEvent*>(new JCREFileModifiedEvent(static_cast<TYRNCREFileEntry*>(nullptr), 1, 2)); }},
      EV(1, WCursorMoveEvent),
      EV(2, WButtonDownEvent),
      EV(3, WButtonUpEvent),
      EV(4, WRecomputeEvent),
      EV(5, WDataChangeEvent),
      EV(7, WResizeEvent),
      EV(8, WMiscChangeEvent),
      EV(9, WLUTChangeEvent),
      EV(10, WPCTChangeEvent),
      EV(11, WViewChangeEvent),
      EV(12, WRepaintEvent),
      EV(13, WModeChangeEvent),
      EV(14, WDataMappingEvent),
      EV(15, WRoamEvent),
      EV(16, WColorChangeEvent),
      EV(18, WFileChangeEvent),
      EV(19, WCursorConfigEvent),
      EV(20, WGeorefChangeEvent),
      EV(21, WPopdownEvent),
      EV(22, WPopupEvent),
      EV(24, WKeyEvent),
      EV(32, WLayerChangeEvent),
      EV(33, WDBChangeEvent),
      EV(34, WAttrChangeEvent),
      EV(36, WAEntChangeEvent),
      EV(37, WVertexChangeEvent),
      EV(39, WVecDataChangeEvent),
      EV(42, WValueChangeEvent),
      EV(600, YXTUpdateEvent),
      EV(601, YXTOriginChangeEvent),
      EV(602, YXTTableDataFetchEvent),
      EV(603, YXTTableDrawBorderEvent),
      EV(604, YXTCellChangeEvent),
      EV(605, YXTGraphExposeEvent),
      EV(606, YXTGraphDrawLegendEvent),
      EV(614, YXTButconSelectEvent),
      EV(615, YXTConfigChangeEvent),
      EV(616, YXTTabSelectEvent),
      EV(618, YXTRowColMoveEvent),
      EV(619, YXTFocusRectChangeEvent),
      EV(620, YXTNewTextEnteredEvent),
      EV(621, YXTSelectEvent),
      EV(622, YXTButconDefnUpdateEvent),
      EV(130000, WSigObjectChangeEvent),
      EV(130007, WMSLoadAreaEvent),
      EV(130008, WCurrentClassChangeEvent),
      EV(130011, WClassInfoListInitEvent),
      EV(130012, WSigInvalidEvent),
      EV(130014, WSessionSyncEvent),
      EV(130015, WSessionSyncRequestEvent),
      EV(130016, WAlgChangeEvent),
      EV(130017, WSigComputeEvent),
      EV(130018, WMSClassifyPanelUp),
      EV(3726, JClassValueChangeEvent),
      EV(3727, JClassCreationEvent),
      EV(3728, JClassChangeEvent),
      EV(3729, JClassDeletionEvent),
      EV(3730, JClassMergeEvent),
      EV(3731, JSigInvalidEvent),
      EV(3732, JSigValidChangeEvent),
  };
#undef EV
  // Counts the rows with a code under 100, the image windows' events numbered 1 to 42 with gaps.
  int legacy = 0;
  for (const EventCase& c : cases) {
    ExpectCodeAndName(c);
    legacy += c.code < 100;
  }
  // Adding or removing a row with a code below 100 means changing this number too.
  EXPECT_EQ(legacy, 28);
}

TEST(ApplicationEvents, DuplicatesKeepTheirPayload) {
  JCompletedRefreshEvent refresh;
  // The arguments are x, y, width and height. Checking the width and y in the copy is enough to
  // notice a rectangle that was left at its defaults.
  refresh.rect.Set(1, 2, 30, 40);
  std::unique_ptr<XOMEvent> r(refresh.Duplicate());
  EXPECT_EQ(static_cast<JCompletedRefreshEvent*>(r.get())->rect.width, 30);
  EXPECT_EQ(static_cast<JCompletedRefreshEvent*>(r.get())->rect.y, 2);

  // The address is made up and must never be followed. The event only carries the pointer, so
  // comparing its value is all the test may do. A Duplicate that looked into the file entry would
  // crash here.
  auto* entry = reinterpret_cast<FMGDBFile*>(0x40);
  FMFileRemovedEvent removed(entry);
  // An event that has not been sent has no source.
  EXPECT_EQ(removed.GetSource(), nullptr);
  std::unique_ptr<XOMEvent> f(removed.Duplicate());
  EXPECT_EQ(static_cast<FMFileRemovedEvent*>(f.get())->file, entry);

  // The entry is another made-up address. The two numbers differ, so a copy that swapped them
  // would fail.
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
  // The request has three kinds of content: a name, an argument that each event owns, and an array
  // of words. All three must reach the copies.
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
  // TakeArgument passes ownership to the caller, who releases the text with free. The event must
  // forget it at the same moment, as the null check below shows, or its destructor would free the
  // same memory again.
  char* taken = a->TakeArgument();
  EXPECT_STREQ(taken, "/data/a b.gpr");
  free(taken);
  EXPECT_EQ(a->GetArgument(), nullptr);
  // The second copy still has its text after the first one's was taken and freed.
  EXPECT_STREQ(b->GetArgument(), "/data/a b.gpr");
  // This compares addresses, not text. Equal text alone would also be found if the copy shared the
  // original's buffer, and then both would free it.
  EXPECT_NE(b->GetArgument(), request.GetArgument());
}

// The common vocabulary of codes 1000 to 1999, by code and name; a copy is
// of the same class.
TEST(EventVocabulary, CommonCodesAndClassNames) {
// The macro is defined again because the first table's definition was removed after use. Rows work
// the same way: code, class, and a maker that needs a default constructor.
#define EV(Code, Name)                                           \
  {                                                              \
    Code, #Name, [] { return static_cast<XOMEvent*>(new Name); } \
  }
  // The rows are not in order of code, so a clash is hard to see by eye. The map below looks for
  // it.
  const EventCase cases[] = {
      EV(1000, CURMouseButtonPressEvent),
      EV(1001, CURMouseButtonReleaseEvent),
      EV(1002, CURMouseButtonMotionEvent),
      EV(1005, CURMouseDoubleButtonPressEvent),
      EV(1026, MAPOpenedEvent),
      EV(1028, MAPClosedEvent),
      EV(1032, MAPImageLayerListChangedEvent),
      EV(1033, MAPDescriptionChangedEvent),
      EV(1034, MAPDefaultScaleChangedEvent),
      EV(1035, MAPPaperSizeChangedEvent),
      EV(1036, MAPVectorLayerAddedEvent),
      EV(1037, MAPImageLayerAddedEvent),
      EV(1038, MAPVectorLayerRemovedEvent),
      EV(1039, MAPImageLayerRemovedEvent),
      EV(1040, MAPAreaAddedEvent),
      EV(1041, MAPAreaRemovedEvent),
      EV(1042, MAPRSTAddedEvent),
      EV(1043, MAPRSTRemovedEvent),
      EV(1044, MAPDefaultRSTChangedEvent),
      EV(1049, MAPRSTLinkingChangedEvent),
      EV(1999, MAPVectorLayerListChangedEvent),
      EV(1209, MAPScaleUpdateEvent),
      EV(1100, ARELayerAddedEvent),
      EV(1101, ARELayerRemovedEvent),
      EV(1056, LYRRSTChangedEvent),
      EV(1107, JAREAMetaLayerAddedEvent),
      EV(1923, ANCMovedEvent),
      EV(1935, SRDElementMovedEvent),
      EV(1942, SRDElementCreatedEvent),
      EV(1944, SRDLegendElementCreatedEvent),
      EV(1046, MAPSelectionChangedEvent),
      EV(1050, MAPAreaBorderChangedEvent),
      EV(1051, LYRPropertiesChangedEvent),
      EV(1052, LYRAttributeChangedEvent),
      EV(1053, LYRModifiedEvent),
      EV(1063, VLYRDrawingRepCodeModifiedEvent),
      EV(1064, VLYRRestoreStateEvent),
      EV(1066, VLYRColorChangedEvent),
      EV(1067, VLYRSelectableChangedEvent),
      EV(1069, RSTDeletedEvent),
      EV(1070, VLYRREPCodeFieldModifiedEvent),
      EV(1071, LYRReadWriteChangedEvent),
      EV(1072, LYRVisibleChangedEvent),
      EV(1073, LYRResamplingMethodChangedEvent),
      EV(1074, LYRZoomScaledChangedEvent),
      EV(1076, LYRTransparencyChangedEvent),
      EV(1077, LYROpacityChangedEvent),
      EV(1078, LYRNoDataValueChangedEvent),
      EV(1104, AREScaleFactorModifiedEvent),
      EV(1203, SYMListPopupDownEvent),
      EV(1210, CLPModifyEvent),
      EV(1212, DDAWarningChangedEvent),
      EV(1401, WIZTerminateEvent),
      EV(1402, WIZCancelEvent),
      EV(1426, PEDEnteringModeEvent),
      EV(1427, PEDLeavingModeEvent),
      EV(1451, PANApplyEvent),
      EV(1452, PANTerminateEvent),
      EV(1453, PANUpdateEvent),
      EV(1502, RSTEditorItemDeleteEvent),
      EV(1503, RSTEditorItemCutEvent),
      EV(1504, RSTEditorItemPasteEvent),
      EV(1505, RSTEditorItemCopyEvent),
      EV(1905, YXTDragAndDroppedEvent),
      EV(1924, ANCResizedEvent),
      EV(1925, ANCRescaledEvent),
      EV(1932, SRDElementGeneratedEvent),
      EV(1933, SRDElementRegeneratedEvent),
      EV(1934, SRDElementDegeneratedEvent),
      EV(1936, SRDElementResizedEvent),
      EV(1937, SRDElementRescaledEvent),
      EV(1939, SRDElementStyleChangedEvent),
      EV(1943, SRDSurroundCreatedEvent),
      EV(1951, TXTSetModeEvent),
      EV(1952, TXTApplyChangesEvent),
      EV(1953, TXTCurvedATextEvent),
      EV(1954, TXTSmoothATextEvent),
      EV(1955, TXTStraightenATextEvent),
      EV(1956, TXTParagraphOutsideAreaEvent),
  };
#undef EV
  // Remembers which class used a code first. emplace does not overwrite, so its second result is
  // false when the code is taken, and the message can then name the earlier class.
  std::map<int, std::string> seen;
  for (const EventCase& c : cases) {
    ExpectCodeAndName(c);
    EXPECT_TRUE(seen.emplace(c.code, c.name).second) << c.name << " shares its code with " << seen[c.code];
  }
  CURMouseButtonMotionEvent motion;
  // The qualified call bypasses virtual dispatch and asks the base class for its own name. Through
  // an ordinary call the motion event would answer with its own class name.
  EXPECT_STREQ(motion.TKVMouseButtonEvent::GetClassName(), "TKVMouseButtonEvent");
}

// Receivers see -1 for every id the sender left out, in their own copy.
TEST(ApplicationEvents, MapChangesCarryOnlyTheIdsTheSenderSet) {
  // The callback below captures nothing, so it can reach the list only because this is static.
  // Being static, the list also outlives the test body and is emptied first in case the test is
  // run again in the same process.
  static std::vector<std::vector<int>> received;
  received.clear();
  TYRNOwned<TYRNObject> owner(new TYRNObject(nullptr, "Map"));
  TYRNObject& map = *owner;
  // The check of the code must come before the cast. The callback is also registered for other
  // events, and reading the ids from an object of another class would be undefined.
  XOMEventCallback record = [](XOMEvent* e) {
    if (e->GetCode() != MAPVectorLayerRemovedEvent::Code) return;  // the destroy notice
    auto* changed = static_cast<MAPVectorLayerRemovedEvent*>(e);
    received.push_back({changed->MapId, changed->AreaId, changed->LayerId, changed->RSTId});
  };
  // The object gets two registrations, one for this code and one with -1, which receives events of
  // every code. A single send therefore calls the function twice. Both are immediate, so the list
  // is complete when SendEvent returns.
  map.AddCallback(MAPVectorLayerRemovedEvent::Code, record, EvImmediate, nullptr, nullptr);
  map.AddCallback(-1, record, EvImmediate, nullptr, reinterpret_cast<void*>(1));
  // The event is made with new and handed to SendEvent. The test neither uses nor frees it after
  // that.
  auto* removed = new MAPVectorLayerRemovedEvent;
  // Only the layer is set. The other three ids must arrive as the constructor left them, so a
  // receiver can tell an id that was not given from a real one such as 0.
  removed->LayerId = 42;
  map.SendEvent(removed);
  // The order within a row is map, area, layer, RST. There is one row for each registration.
  EXPECT_EQ(received, (std::vector<std::vector<int>>{{-1, -1, 42, -1}, {-1, -1, 42, -1}}));
}

TEST(ApplicationEvents, CommonPayloadsAreCopiedAndNotOwned) {
  // All seven fields get different values, so a copy that mixes up two of them, such as the raster
  // and map positions, is noticed.
  CURMouseButtonPressEvent press;
  press.Button = 3;
  press.Modifiers = 0x14;
  press.InMap = 1;
  press.RasterX = 10.5;
  press.RasterY = 20.25;
  press.MapX = 500000.5;
  press.MapY = 4100000.75;
  std::unique_ptr<XOMEvent> p(press.Duplicate());
  auto* pc = static_cast<CURMouseButtonPressEvent*>(p.get());
  // The integers are turned into doubles so that one comparison covers every field. The fractions
  // are halves and quarters, which double holds exactly, so equality is a fair test.
  EXPECT_EQ(std::vector<double>({double(pc->Button), double(pc->Modifiers), double(pc->InMap), pc->RasterX, pc->RasterY,
                                 pc->MapX, pc->MapY}),
            (std::vector<double>{3, 0x14, 1, 10.5, 20.25, 500000.5, 4100000.75}));

  // A new move event starts with a delta of zero. The signs of the two deltas differ, so swapped
  // or negated fields would show.
  ANCMovedEvent moved;
  EXPECT_EQ(moved.DeltaX, 0.0);
  moved.DeltaX = -1.5;
  moved.DeltaY = 2.25;
  std::unique_ptr<XOMEvent> m(moved.Duplicate());
  EXPECT_EQ(static_cast<ANCMovedEvent*>(m.get())->DeltaX, -1.5);
  EXPECT_EQ(static_cast<ANCMovedEvent*>(m.get())->DeltaY, 2.25);

  // A new event names nothing: ids start at -1 and pointers at null. A sender fills in only what
  // it knows.
  SRDElementCreatedEvent created;
  EXPECT_EQ(created.AreaId, -1);
  EXPECT_EQ(created.SecondId, -1);
  EXPECT_EQ(created.Element, nullptr);
  LYRRSTChangedEvent rst;
  EXPECT_EQ(rst.PreviousRST, nullptr);

  // The element a legend event names outlives the event and its copies.
  TYRNOwned<TYRNObject> element(new TYRNObject(nullptr, "LegendItem"));
  // The original is deleted before the copy is examined, so the copy may not depend on it.
  auto* legend = new SRDLegendElementCreatedEvent;
  EXPECT_EQ(legend->ChangeKind, -1);
  legend->ChangeKind = SRDLegendElementCreatedEvent::ItemAdded;
  legend->Element = element.get();
  std::unique_ptr<XOMEvent> copy(legend->Duplicate());
  delete legend;
  EXPECT_EQ(static_cast<SRDLegendElementCreatedEvent*>(copy.get())->Element, element.get());
  // The value behind ItemAdded is checked as a number as well, so renumbering the kinds fails
  // here.
  EXPECT_EQ(static_cast<SRDLegendElementCreatedEvent*>(copy.get())->ChangeKind, 3);
  // With both events gone the element can still be asked for its name. If either had deleted it,
  // this would read freed memory, and the owner would delete it a second time.
  copy.reset();
  EXPECT_STREQ(element->GetNameRef(), "LegendItem");
}

std::map<std::string, double>& Symbols() {
  // The two functions given to the registration capture nothing, so they reach the table through
  // this function. It is built on the first call and keeps its content until the program ends.
  static std::map<std::string, double> symbols;
  return symbols;
}
// Counts calls to the declaring function, not names, so a constant declared twice is noticed even
// though the map would hold it once.
int declarations = 0;

TEST(ApplicationEvents, ScriptConstantsAreDeclaredOnce) {
  // The first function answers 1 for a name that is known and -1 for one that is not. The second
  // declares a name with its value. Registration asks the first before it calls the second.
  const JScriptSymbols fake = {[](const char* name) { return Symbols().count(name) ? 1 : -1; },
                               [](const char* name, double value) {
                                 ++declarations;
                                 Symbols()[name] = value;
                               }};
  // Without a symbol table nothing is declared and the result is 0. The call must not count as the
  // one registration, or the later one would declare nothing.
  EXPECT_EQ(RegisterApplicationEventConstants(), 0);  // no interpreter yet
  Symbols()["JRGOModified"] = -7;                     // a name the interpreter knows already
  JSetScriptSymbols(&fake);
  // The vocabulary has 24 constants. One is known already and is passed over, which leaves 23 to
  // declare. The second call finds all of them known and declares none.
  EXPECT_EQ(RegisterApplicationEventConstants(), 23);
  EXPECT_EQ(RegisterApplicationEventConstants(), 0);
  // The table is a local variable, so its pointer is withdrawn before the test returns.
  JSetScriptSymbols(nullptr);
  EXPECT_EQ(declarations, 23);
  // The 23 declared names and the one put in by hand.
  EXPECT_EQ(Symbols().size(), 24u);
  EXPECT_EQ(Symbols()["JRCurrentViewChanged"], 2810);
  // This code has a script constant but no row among the event classes above.
  EXPECT_EQ(Symbols()["JRVisualChanged"], 2813);
  EXPECT_EQ(Symbols()["JRWysiwygModified"], 2844);
  // A name the interpreter had before keeps its value and is not overwritten with the event's
  // code.
  EXPECT_EQ(Symbols()["JRGOModified"], -7);
}

}  // namespace

}  // namespace appevents_test
