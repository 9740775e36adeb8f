/*
 * Checks the event classes one by one and then in delivery. A table of factories takes each listed
 * class through the same path: make it, set source and user data, duplicate it through the base
 * pointer, and compare name, code and both pointers. Further tests look at payloads (texts, nested
 * events, id arrays) and compare addresses as well as contents, since a shared pointer would pass
 * a check of contents alone. The last test sends events between two nodes, where the order
 * matters: events are queued, purged by code, and then the deferred work is run to see what still
 * arrives.
 */
#include "base/render/objects/tyrnevents.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "base/xom/dispatcher.h"
#include "render_testutil.h"

namespace tyrnevents_test {

namespace {

// Being abstract, this class and the next cannot have a row in the table below, whose factories
// call new on the class they name.
static_assert(std::is_abstract_v<JVLYRShapeEvent>);
static_assert(std::is_abstract_v<JVLYRShapeStringEvent>);
// Events that own their payload copy only through Duplicate().
static_assert(!std::is_copy_assignable_v<JProgressEvent>);
static_assert(!std::is_copy_assignable_v<JRenderProgressEvent>);
static_assert(!std::is_copy_assignable_v<JVLYRShapeTextModifiedEvent>);
static_assert(!std::is_copy_assignable_v<JMetaDataChangedEvent>);
static_assert(!std::is_copy_assignable_v<JVectorChangeEvent>);
static_assert(!std::is_copy_assignable_v<JVectorsDeletedEvent>);
static_assert(!std::is_copy_assignable_v<JMapChangedEvent>);

// One row of the table. The factory is a plain function pointer, which a lambda without captures
// converts to; each call returns a new event that the caller must delete.
struct Kind {
  XOMEvent* (*make)();
  const char* name;
  int code;
};

// The class name is turned into the expected string, so E(JMiscEvent, 706) gives a factory for
// JMiscEvent, "JMiscEvent" and 706. GetClassName must therefore match the C++ spelling exactly,
// and a class needs a default constructor to be listed.
#define E(Class, Code)                                             \
  Kind {                                                           \
    [] { return static_cast<XOMEvent*>(new Class); }, #Class, Code \
  }

TEST(TYRNEvents, EveryClassHasItsNameAndFixedCode) {
  const std::vector<Kind> kinds = {
      E(JChildrenChangedEvent, 700),
      E(JParentChangedEvent, 701),
      E(JCreateCompleteEvent, 702),
      E(JLinkChangedEvent, 703),
      E(JNameChangedEvent, 704),
      E(JChildrenReorderedEvent, 705),
      E(JMiscEvent, 706),
      E(JDataInvalidatedEvent, 707),
      E(JDataMappingEvent, 708),
      E(JDataChangedEvent, 709),
      E(JProjectionChangedEvent, 710),
      E(JTransformChangedEvent, 711),
      E(JResizeEvent, 712),
      E(JDataRequestEvent, 713),
      E(JDataFetchEvent, 714),
      E(JRequestReadyEvent, 715),
      E(JTileModifiedEvent, 716),
      E(JGeorefChangedEvent, 717),
      E(JMiscChangedEvent, 718),
      E(JCommitTileEvent, 719),
      E(JTileInvalidatedEvent, 720),
      E(JUndoChangedEvent, 721),
      E(JGCPSetChangedEvent, 722),
      E(JLUTChangedEvent, 723),
      E(JPCTChangedEvent, 724),
      E(JDescriptionChangedEvent, 725),
      E(JHistoryChangedEvent, 726),
      E(JMetaDataChangedEvent, 727),
      E(JOverviewChangedEvent, 728),
      E(JViewLayerModifiedEvent, 729),
      E(JViewRefreshEvent, 730),
      E(JPartialViewRefreshEvent, 731),
      E(JViewExposeEvent, 732),
      E(JRasterSizeChangedEvent, 733),
      E(JViewportChangedEvent, 734),
      E(JMapChangedEvent, 735),
      E(JRendererModifiedEvent, 736),
      E(JVectorChangeEvent, 737),
      E(JSelectionChangeEvent, 738),
      E(JProcessInputChangedEvent, 739),
      E(JProcessOutputChangedEvent, 740),
      E(CLPBDDataChangedEvent, 741),
      E(JRPrintJobCancelledEvent, 742),
      E(JCursorMapChangeEvent, 743),
      E(JRasterSizeUnchangedEvent, 744),
      E(JViewportUnchangedEvent, 745),
      E(JEnhancementMapChangeEvent, 746),
      E(JProgressEvent, 747),
      E(JWarpingProgressEvent, 748),
      E(JRenderProgressEvent, 749),
      E(JLoadProgressEvent, 750),
      E(JCacheTileEvent, 751),
      E(JTileRegionFetchProgressEvent, 751),
      E(JProcessProgressEvent, 752),
      E(JRasterCommitProgressEvent, 753),
      E(JMapObjectChangedEvent, 754),
      E(JVLayerExtentsChangeEvent, 755),
      E(JVLYRShapeCreatedEvent, 756),
      E(JVLYRShapeModifiedEvent, 757),
      E(JVLYRShapeDeletedEvent, 758),
      E(JVLYRShapeTextModifiedEvent, 759),
      E(JVLYRShapeRepCodeModifiedEvent, 760),
      E(JVLYRShapeFieldModifiedEvent, 761),
      E(JVLYRShapeAngleModifiedEvent, 762),
      E(JPCTVisibilityChangedEvent, 763),
      E(JNoDataValueChangedEvent, 764),
      E(JDiscardMeroryNeededEvent, 765),
      E(JOverviewRefreshEvent, 766),
      E(JAttributesAddedEvent, 767),
      E(JAttributesRemovedEvent, 768),
      E(JLayerCommitedEvent, 769),
      E(JClipboardCopyEvent, 770),
      E(JVLYRSelectableChangedEvent, 771),
      E(JDataLayerAddedEvent, 772),
      E(JDataLayerRemappedEvent, 773),
      E(JVectorsDeletedEvent, 774),
      E(JGenPtrEvent, 800),
      E(JSerializeCompleteEvent, 810),
      E(JDeserializeCompleteEvent, 811),
      E(JPreSerializeEvent, 812),
      E(JPostDeserializeEvent, 813),
  };
  // The codes 700 to 774 make 75 rows, the second class on 751 makes 76, and the five codes from
  // 800 up make 81. A new event class needs a row above and a new total here.
  EXPECT_EQ(kinds.size(), 81u);
  rendertest::TestNode* source = new rendertest::TestNode(nullptr, "Source");
  for (const Kind& k : kinds) {
    std::unique_ptr<XOMEvent> e(k.make());
    EXPECT_STREQ(e->GetClassName(), k.name);
    EXPECT_EQ(e->GetCode(), k.code) << k.name;
    e->SetSource(source);
    // The table's address is just a pointer that is easy to compare later; nothing is written
    // through it, which is why the const can be cast away.
    e->SetUserData(const_cast<std::vector<Kind>*>(&kinds));
    // Source and user data are set before this call because the copy is expected to carry them
    // along with the payload.
    std::unique_ptr<XOMEvent> copy(e->Duplicate());
    ASSERT_NE(copy, nullptr) << k.name;
    EXPECT_STREQ(copy->GetClassName(), k.name);
    EXPECT_EQ(copy->GetCode(), k.code);
    EXPECT_EQ(copy->GetSource(), source) << k.name;
    EXPECT_EQ(copy->GetUserData(), &kinds) << k.name;
    // Classes that do not derive from XOMRectEvent give null here and skip the check. For the
    // others a default event has x and width -1, not 0.
    if (auto* r = dynamic_cast<XOMRectEvent*>(e.get())) {
      EXPECT_EQ(r->rect.x, -1) << k.name;
      EXPECT_EQ(r->rect.width, -1) << k.name;
    }
  }
  // The node goes after the loop: each event and its copy are freed at the end of their own turn,
  // so none is left pointing at it.
  source->DestroyNow();
}

#undef E

TEST(TYRNEvents, ProgressDefaultsAttributesAndCopies) {
  JProgressEvent e;
  EXPECT_EQ(e.GetString(), nullptr);
  EXPECT_EQ(e.GetCurrent(), 0);
  // The default total is 1, so current over total is 0/1 and not a division by zero.
  EXPECT_EQ(e.GetTotal(), 1);
  EXPECT_EQ(e.GetStartPercent(), 0);
  EXPECT_EQ(e.GetEndPercent(), 1);
  e.SetAttributes("Rendering", 4, 15, 0, 1);
  EXPECT_STREQ(e.GetString(), "Rendering");
  EXPECT_EQ(e.GetCurrent(), 4);
  EXPECT_EQ(e.GetTotal(), 15);
  std::unique_ptr<XOMEvent> copy(e.Duplicate());
  auto* p = static_cast<JProgressEvent*>(copy.get());
  EXPECT_STREQ(p->GetString(), "Rendering");
  // Equal text at a different address shows that the copy has its own buffer.
  EXPECT_NE(p->GetString(), e.GetString());
  // SetAttributes has to copy the new text before it frees the old one; in the other order it
  // would read the buffer it has just released.
  e.SetAttributes(e.GetString(), 5, 15, 0.5, 1);  // its own text given back
  EXPECT_STREQ(e.GetString(), "Rendering");
  e.SetAttributes(nullptr, 0, 1, 0, 1);
  EXPECT_EQ(e.GetString(), nullptr);
  EXPECT_STREQ(p->GetString(), "Rendering");

  JWarpingProgressEvent w;
  w.SetAttributes("Warping", 1, 2, 0, 1);
  std::unique_ptr<XOMEvent> wcopy(w.Duplicate());
  // Duplicate is inherited behaviour that must keep the derived class: the copy answers 748, not
  // the 747 of JProgressEvent.
  EXPECT_EQ(wcopy->GetCode(), 748);
  EXPECT_STREQ(static_cast<JProgressEvent*>(wcopy.get())->GetString(), "Warping");
}

TEST(TYRNEvents, NestedAndArrayPayloadsAreDeepCopies) {
  auto* inner = new JVLYRShapeTextModifiedEvent(nullptr, 12, "old text", "new text");
  auto* outer = new JVectorChangeEvent(nullptr, 12, nullptr, inner);
  delete inner;  // the wrapper keeps its own duplicate
  auto* copy = static_cast<JVectorChangeEvent*>(outer->Duplicate());
  auto* a = static_cast<const JVLYRShapeTextModifiedEvent*>(outer->GetEvent());
  auto* b = static_cast<const JVLYRShapeTextModifiedEvent*>(copy->GetEvent());
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a, b);
  // The copy must be deep on two levels: the inner events differ, and so do the texts they hold.
  EXPECT_NE(a->GetOldString(), b->GetOldString());
  EXPECT_STREQ(b->GetOldString(), "old text");
  EXPECT_STREQ(b->GetCurString(), "new text");
  EXPECT_EQ(b->GetShapeId(), 12);
  delete copy;  // either order frees each text once
  delete outer;

  outer = new JVectorChangeEvent(nullptr, -1, nullptr, nullptr);
  copy = static_cast<JVectorChangeEvent*>(outer->Duplicate());
  EXPECT_EQ(copy->GetEvent(), nullptr);
  copy->Setup(nullptr, 3, nullptr, copy);  // a copy of itself as inner event
  ASSERT_NE(copy->GetEvent(), nullptr);
  // The inner copy answers 3 and not the -1 it was built with, so Setup stores the new id before
  // it duplicates the event it was given.
  EXPECT_EQ(static_cast<const JVectorChangeEvent*>(copy->GetEvent())->GetShapeId(), 3);
  delete outer;
  delete copy;

  const int ids[] = {4, 8, 15};
  // A count of 0 with a non-null array is valid input; just the count is compared, as there are no
  // ids to look at.
  JVectorsDeletedEvent none(nullptr, ids, 0);
  std::unique_ptr<XOMEvent> noneCopy(none.Duplicate());
  EXPECT_EQ(static_cast<JVectorsDeletedEvent*>(noneCopy.get())->count, 0);
  JVectorsDeletedEvent three(nullptr, ids, 3);
  EXPECT_NE(three.ids, ids);
  std::unique_ptr<XOMEvent> threeCopy(three.Duplicate());
  auto* t = static_cast<JVectorsDeletedEvent*>(threeCopy.get());
  ASSERT_EQ(t->count, 3);
  EXPECT_NE(t->ids, three.ids);
  EXPECT_EQ(std::vector<int>(t->ids, t->ids + 3), (std::vector<int>{4, 8, 15}));

  JMiscEvent cause;
  // The cause lives on the stack, so the map event must keep a duplicate; deleting the pointer it
  // was given would be an error.
  JMapChangedEvent map(nullptr, &cause, nullptr, nullptr);
  ASSERT_NE(map.GetCause(), nullptr);
  EXPECT_NE(map.GetCause(), &cause);
  std::unique_ptr<XOMEvent> mapCopy(map.Duplicate());
  EXPECT_NE(static_cast<JMapChangedEvent*>(mapCopy.get())->GetCause(), map.GetCause());
  EXPECT_EQ(static_cast<JMapChangedEvent*>(mapCopy.get())->GetCause()->GetCode(), 706);
}

TEST(TYRNEvents, SetupAndEntryNames) {
  JVLYRShapeTextModifiedEvent e;
  e.Setup(nullptr, 5, nullptr, "current");
  EXPECT_EQ(e.GetOldString(), nullptr);
  EXPECT_STREQ(e.GetCurString(), "current");
  // The old text goes from null to "old" while the null current text keeps its earlier value, so a
  // null passed to Setup does not clear a text.
  e.Setup(nullptr, 6, "old", nullptr);
  EXPECT_STREQ(e.GetOldString(), "old");
  EXPECT_STREQ(e.GetCurString(), "current") << "a null text leaves the member";
  EXPECT_EQ(e.GetShapeId(), 6);

  JMetaDataChangedEvent whole;
  EXPECT_EQ(whole.GetEntryName(), nullptr);
  char name[] = "Extents";
  JMetaDataChangedEvent one(nullptr, name);
  // Changing the caller's array after construction shows whether the event copied the name or kept
  // the pointer.
  name[0] = 'X';
  EXPECT_STREQ(one.GetEntryName(), "Extents");
  JMetaDataChangedEvent ops(nullptr, 96);
  EXPECT_EQ(ops.GetOperations(), 96);
  one.SetEntry(nullptr);
  EXPECT_EQ(one.GetEntryName(), nullptr);

  JVLYRShapeFieldModifiedEvent field(nullptr, -1, 3);
  EXPECT_EQ(field.GetField(), 3);
  JVLYRShapeAngleModifiedEvent angle(nullptr, 2, 10.0, 20.0);
  std::unique_ptr<XOMEvent> angleCopy(angle.Duplicate());
  EXPECT_EQ(static_cast<JVLYRShapeAngleModifiedEvent*>(angleCopy.get())->GetCurAngle(), 20.0);
  JDataMappingEvent mapping;
  EXPECT_EQ(mapping.GetOldIndex(), -1);
  EXPECT_EQ(JSelectionChangeEvent().value, -1);
  EXPECT_EQ(JEnhancementMapChangeEvent().value, -1);
}

// Holds addresses taken from events that may be gone by the time they are compared, so the texts
// must not be read through it.
std::vector<const char*> gTexts;
// The cast is unchecked: register this callback just for codes whose events derive from
// JProgressEvent.
void KeepText(XOMEvent* e) { gTexts.push_back(static_cast<JProgressEvent*>(e)->GetString()); }
int gDelivered = 0;
void Count(XOMEvent*) { ++gDelivered; }

TEST(TYRNEvents, SentCopiesOwnTheirPayloadAndSharedCodesPurgeTogether) {
  rendertest::TestNode* monitor = new rendertest::TestNode(nullptr, "Monitor");
  rendertest::TestNode* receiver = new rendertest::TestNode(nullptr, "Receiver");
  monitor->AddCallback(JRenderProgressEvent::Code, KeepText, EvImmediate, receiver, nullptr);
  // The second registration differs from the first in having no receiver; both are immediate, so
  // both have run when SendEvent returns.
  monitor->AddCallback(JRenderProgressEvent::Code, KeepText, EvImmediate, nullptr, nullptr);
  gTexts.clear();
  auto* e = new JRenderProgressEvent;
  e->SetAttributes("Rendering", 1, 2, 0, 1);
  monitor->SendEvent(e);
  ASSERT_EQ(gTexts.size(), 2u);
  // Two addresses mean that each callback was handed an event with a text of its own.
  EXPECT_NE(gTexts[0], gTexts[1]);

  // 751 is shared by the cache-tile and the fetch-progress events.
  monitor->AddCallback(751, Count, EvNormal, receiver, nullptr);
  receiver->AddCallback(751, Count, EvNormal, monitor, nullptr);
  monitor->SendEvent(new JTileRegionFetchProgressEvent);
  receiver->SendEvent(new JCacheTileEvent);
  gDelivered = 0;
  // One purge by code removes both pending events, although they differ in class and in sender.
  DestroyMatchingEvents(EvAny, 751, nullptr, nullptr, nullptr, nullptr);
  rendertest::RunDeferredDeletions();
  EXPECT_EQ(gDelivered, 0);
  // The same two events are sent again without a purge. That both now arrive shows the callbacks
  // were still in place, and that the purge caused the zero above.
  monitor->SendEvent(new JTileRegionFetchProgressEvent);
  receiver->SendEvent(new JCacheTileEvent);
  rendertest::RunDeferredDeletions();
  EXPECT_EQ(gDelivered, 2);
  monitor->DestroyNow();
  receiver->DestroyNow();
}

}  // namespace

}  // namespace tyrnevents_test
