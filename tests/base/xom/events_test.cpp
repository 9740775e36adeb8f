/*
 * Follows events from a source object to its registered callbacks: run inside the send, queued in
 * the dispatcher, delayed, or dropped because one end is going away. Callbacks and Node
 * destructors write to the same log, so a single comparison shows deliveries and deletions in
 * order. The fixture gives each test its own dispatcher, and Drain runs what was queued. The last
 * test needs gpoDispatcher to be null, so it depends on the fixture having deleted its dispatcher.
 */
#include "base/xom/events.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/xom/dispatcher.h"

namespace events_test {

namespace {

// Nodes local to a test add their "~name" entries after its last check, so the log has to be
// cleared before the next test uses it.
std::vector<std::string> gLog;

class Node : public XOMEvObject {
 public:
  explicit Node(std::string name) : name(std::move(name)) {}
  ~Node() override { gLog.push_back("~" + name); }
  const char* GetClassName() const override { return "Node"; }
  std::string name;
};

std::string NameOf(XOMEvObject* o) { return o ? static_cast<Node*>(o)->name : "null"; }

// Logs "<label>:<code>" with the label taken from the user data.
void Record(XOMEvent* e) {
  // The user data must be a C string; registrations that pass null use RecordTarget instead.
  gLog.push_back(std::string(static_cast<const char*>(e->GetUserData())) + ":" + std::to_string(e->GetCode()));
}

// Logs "<target>:<code>".
void RecordTarget(XOMEvent* e) { gLog.push_back(NameOf(e->GetTarget()) + ":" + std::to_string(e->GetCode())); }

class EventsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gLog.clear();
    dispatcher = new XOMDispatcher;
    // Idle rounds hand their wait to this pump instead of sleeping.
    dispatcher->InstallAppDispatcher([](int) { return 0; });
  }
  // The hooks go first so that they see nothing of the final drain. Draining precedes the delete
  // because the dispatcher's destructor does not delete queued events.
  void TearDown() override {
    InstallEventHook(nullptr);
    InstallRecordableEventHook(nullptr);
    Drain();
    delete dispatcher;
    EXPECT_EQ(gpoDispatcher, nullptr);
  }
  // A result of 0 means that no runtime error ended the loop. With this limit the loop returns
  // when it runs out of work, but it leaves events of EvLowest unserved.
  void Drain() { EXPECT_EQ(dispatcher->DispatchLoop(EvAllButLowest), 0); }

  XOMDispatcher* dispatcher = nullptr;
};

TEST_F(EventsTest, DeliveryOrders) {
  Node src("S");
  Node a("A"), b("B"), c("C");
  // User data is passed as a non-const pointer and read again at delivery, so the labels are
  // static arrays rather than literals.
  static char la[] = "A", lb[] = "B", lc[] = "C";
  src.AddCallback(XOMMessageEvent::Code, Record, EvImmediate, &a, la);
  src.AddCallback(XOMMessageEvent::Code, Record, EvImmediate, &b, lb);
  src.AddCallback(XOMMessageEvent::Code, Record, EvImmediate, &c, lc);
  src.SendEvent(new XOMMessageEvent);
  // Immediate delivery serves the first registration first and then the newer ones in reverse,
  // giving A, C, B; the queued sends below arrive in registration order.
  EXPECT_EQ(gLog, (std::vector<std::string>{"A:81", "C:81", "B:81"}));

  gLog.clear();
  // These arguments match every registration. Without the removal the immediate callbacks would
  // still run and the log would not be empty after the next send.
  src.RemoveCallback(-1, nullptr, EvAny, nullptr, nullptr);
  src.AddCallback(XOMMessageEvent::Code, Record, EvNormal, &a, la);
  src.AddCallback(XOMMessageEvent::Code, Record, EvNormal, &b, lb);
  src.AddCallback(XOMMessageEvent::Code, Record, EvNormal, &c, lc);
  src.SendEvent(new XOMMessageEvent);
  EXPECT_TRUE(gLog.empty());  // queued, not delivered inside the send
  Drain();
  EXPECT_EQ(gLog, (std::vector<std::string>{"A:81", "B:81", "C:81"}));
}

TEST_F(EventsTest, RegistrationsDuplicatesWildcardsAndRemoval) {
  Node src("S"), r("R");
  static char l1[] = "1", l2[] = "2";
  src.AddCallback(XOMMessageEvent::Code, Record, EvImmediate, &r, l1);
  src.AddCallback(XOMMessageEvent::Code, Record, EvImmediate, &r, l1);  // ignored
  src.AddCallback(-1, Record, EvImmediate, &r, l2);                     // every code
  src.SendEvent(new XOMMessageEvent);
  src.SendEvent(new XOMGoodbyeEvent);
  EXPECT_EQ(gLog, (std::vector<std::string>{"1:81", "2:81", "2:80"}));

  // Removing one registration keeps the target's link while another stays.
  gLog.clear();
  // Removes the registration made for this code but not the one made with -1, although that one
  // also receives code 81.
  src.RemoveCallback(XOMMessageEvent::Code, nullptr, EvAny, nullptr, nullptr);
  src.SendEvent(new XOMMessageEvent);
  EXPECT_EQ(gLog, (std::vector<std::string>{"2:81"}));
  src.RemoveCallback(-1, nullptr, EvAny, nullptr, nullptr);
  gLog.clear();
  src.SendEvent(new XOMMessageEvent);
  EXPECT_TRUE(gLog.empty());
}

TEST_F(EventsTest, HooksSeeCopiesAndUnmatchedEvents) {
  static std::vector<std::string> seen;
  seen.clear();
  // The hook is a plain function pointer, so the lambda cannot capture and the list it fills is
  // static.
  InstallEventHook([](XOMEvent* e) {
    seen.push_back(std::string(e->GetClassName()) + "@" + NameOf(e->GetTarget()) + "/" + NameOf(e->GetSource()) + "/" +
                   std::to_string(e->GetPriority()));
  });
  Node src("S"), r("R");
  src.SendEvent(new XOMMessageEvent);
  src.AddCallback(WObjectDestroyEvent::Code, RecordTarget, EvLow, &r, nullptr);
  src.SendEvent(new WObjectDestroyEvent);
  // With no registration the hook sees the event itself, without a target. With one it sees the
  // copy addressed to R at the registration's priority, EvLow, printed as 3, before the queue is
  // drained.
  EXPECT_EQ(seen, (std::vector<std::string>{"XOMMessageEvent@null/S/8", "WObjectDestroyEvent@R/S/3"}));
  Drain();
  EXPECT_EQ(gLog, (std::vector<std::string>{"R:6"}));

  static std::vector<std::string> recorded;
  recorded.clear();
  InstallRecordableEventHook([](XOMEvent* e) { recorded.push_back(NameOf(e->GetSource())); });
  src.SendRecordableEvent(new XOMMessageEvent);
  EXPECT_EQ(recorded, (std::vector<std::string>{"S"}));
  EXPECT_EQ(InstallEventHook(nullptr) != nullptr, true);
}

// A's callback destroys B, whose copy of the same send still waits.
Node* gVictim = nullptr;
void DestroyVictim(XOMEvent* e) {
  Record(e);
  if (gVictim) gVictim->DestroyNow();
  // Cleared so that the second send, which runs this callback again, does not touch the deleted
  // node.
  gVictim = nullptr;
}

TEST_F(EventsTest, ImmediateCopyToDestroyedTargetIsDropped) {
  Node src("S"), a("A"), c("C");
  Node* b = new Node("B");
  static char la[] = "A", lb[] = "B", lc[] = "C";
  src.AddCallback(XOMMessageEvent::Code, DestroyVictim, EvImmediate, &a, la);
  src.AddCallback(XOMMessageEvent::Code, Record, EvImmediate, b, lb);
  src.AddCallback(XOMMessageEvent::Code, Record, EvImmediate, &c, lc);
  gVictim = b;
  src.SendEvent(new XOMMessageEvent);
  // Delivery order is A, C, B, so the copy for B is still waiting when A's callback deletes it. It
  // must be dropped without a call, while C is still served.
  EXPECT_EQ(gLog, (std::vector<std::string>{"A:81", "~B", "C:81"}));
  // Its registration went with it.
  gLog.clear();
  src.SendEvent(new XOMMessageEvent);
  EXPECT_EQ(gLog, (std::vector<std::string>{"A:81", "C:81"}));
}

TEST_F(EventsTest, DestroySendsItsCodes) {
  Node watcher("W");
  Node* held = new Node("H");
  held->AddCallback(-1, RecordTarget, EvImmediate, &watcher, nullptr);
  held->IncReferenceCount();
  // While the extra reference is held, both calls do nothing: no event is sent and nothing is
  // deleted.
  held->Destroy();
  held->DestroyNow();
  EXPECT_TRUE(gLog.empty());
  held->DecReferenceCount();

  held->DestroyNow();
  EXPECT_EQ(gLog, (std::vector<std::string>{"W:6", "~H"}));

  gLog.clear();
  Node* later = new Node("L");
  later->AddCallback(-1, RecordTarget, EvImmediate, &watcher, nullptr);
  later->Destroy();
  // DestroyNow sent only code 6 before deleting. Destroy sends 6 and then 80, and leaves the
  // deletion to the dispatcher, so the object is still alive here.
  EXPECT_EQ(gLog, (std::vector<std::string>{"W:6", "W:80"}));
  EXPECT_TRUE(dispatcher->IsObjectMarkedForDeletion(later));
  Drain();
  EXPECT_EQ(gLog.back(), "~L");
}

TEST_F(EventsTest, NothingReachesObjectAfterDeferredDeleteRequest) {
  Node src("S"), other("O");
  Node* doomed = new Node("D");
  static char to[] = "to-D", from[] = "from-D";
  // Queued events to the doomed object, and from it, in several queues and
  // in the delayed queue.
  src.AddCallback(XOMMessageEvent::Code, Record, EvUrgent, doomed, to);
  src.AddCallback(XOMMessageEvent::Code, Record, EvLowest, doomed, to);
  doomed->AddCallback(XOMMessageEvent::Code, Record, EvNormal, &other, from);
  src.SendEvent(new XOMMessageEvent);
  doomed->SendEvent(new XOMMessageEvent);
  doomed->SendDelayedEvent(new XOMMessageEvent, 0);

  doomed->RequestDeferredDelete();
  doomed->RequestDeferredDelete();  // already waiting: nothing more
  src.SendEvent(new XOMMessageEvent);
  doomed->SendEvent(new XOMMessageEvent);
  // Waiting for deletion holds one reference, and the repeated request must not add another.
  EXPECT_EQ(doomed->GetReferenceCount(), 1);
  Drain();
  EXPECT_EQ(gLog, (std::vector<std::string>{"~D"}));
}

TEST_F(EventsTest, DeletingAnObjectDropsRegistrationsBothWays) {
  Node* a = new Node("A");
  Node b("B");
  b.AddCallback(-1, RecordTarget, EvImmediate, a, nullptr);
  a->AddCallback(-1, RecordTarget, EvImmediate, &b, nullptr);
  b.SendEvent(new XOMMessageEvent);  // queued nothing, delivered to A
  // The destructor alone has to undo the links in both directions, or the next send would reach
  // freed memory. A plain delete sends no destroy event either: B listens to every code of A, yet
  // only "~A" is logged.
  delete a;
  b.SendEvent(new XOMMessageEvent);  // A is gone: no receiver left
  EXPECT_EQ(gLog, (std::vector<std::string>{"A:81", "~A"}));
}

TEST_F(EventsTest, DelayedEventReachesRegistrationsAtDueTime) {
  Node src("S"), r("R");
  src.SendDelayedEvent(new XOMMessageEvent, 0);
  // Registering after the send still works, because receivers are looked up when the event comes
  // due. Even a delay of 0 waits for a dispatcher round.
  src.AddCallback(XOMMessageEvent::Code, RecordTarget, EvImmediate, &r, nullptr);
  EXPECT_TRUE(gLog.empty());
  EXPECT_EQ(dispatcher->Dispatch(EvForever), 1);
  EXPECT_EQ(gLog, (std::vector<std::string>{"R:81"}));
}

TEST_F(EventsTest, EventPayloadsStartUnset) {
  struct Paint : XOMRectEvent {
    Paint() : XOMRectEvent(nullptr) {}
    // Copying through the derived type carries rect and extra along; the caller owns the result.
    XOMEvent* Duplicate() const override { return new Paint(*this); }
    int GetCode() const override { return 700; }
  };
  Paint p;
  EXPECT_EQ(p.rect.x, -1);
  EXPECT_EQ(p.rect.height, -1);
  EXPECT_EQ(p.GetPriority(), EvNotDelivered);
  // Paint does not override GetClassName, so the base class name shows through.
  EXPECT_STREQ(p.GetClassName(), "XOMEvent");
  p.rect.Set(1, 2, 3, 4);
  p.extra = 9;
  std::unique_ptr<XOMEvent> copy(p.Duplicate());
  EXPECT_EQ(static_cast<Paint*>(copy.get())->rect.width, 3);
  EXPECT_EQ(copy->extra, 9);
}

}  // namespace

namespace {

// Without a dispatcher nothing can be queued: such copies are dropped,
// immediate ones still run, and nothing leaks.
TEST(EventsWithoutDispatcherTest, QueuedCopiesAreDropped) {
  ASSERT_EQ(gpoDispatcher, nullptr);
  // No fixture clears the log here, so entries from earlier tests would still be in it.
  gLog.clear();
  Node src("S"), r("R");
  static char now[] = "now", later[] = "later";
  src.AddCallback(XOMMessageEvent::Code, Record, EvImmediate, &r, now);
  src.AddCallback(XOMMessageEvent::Code, Record, EvNormal, &r, later);
  src.AddCallback(XOMMessageEvent::Code, Record, EvForever, &r, later);  // names no queue
  src.SendEvent(new XOMMessageEvent);
  src.SendDelayedEvent(new XOMMessageEvent, 1);
  EXPECT_EQ(gLog, (std::vector<std::string>{"now:81"}));
}

}  // namespace

}  // namespace events_test
