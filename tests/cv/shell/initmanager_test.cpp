#include "cv/shell/initmanager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/low/imperror.h"
#include "base/xom/dispatcher.h"
#include "testsupport.h"

namespace initmanager_test {

namespace {

std::vector<std::string> gRan;
int gPumpCount = 0;
std::vector<int> gPumpSeen;
InitManager* gManager = nullptr;

void Record(void* name) {
  gRan.push_back(static_cast<const char*>(name));
  gPumpSeen.push_back(gPumpCount);
}

int CountingPump() {
  ++gPumpCount;
  return 0;
}

class InitManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gRan.clear();
    gPumpSeen.clear();
    gPumpCount = 0;
    dispatcher = new XOMDispatcher;
    dispatcher->InstallGUIDispatcher(CountingPump);
    gManager = manager = new InitManager;
  }
  void TearDown() override {
    delete manager;
    delete dispatcher;
  }
  void Add(const char* prerequisites, const char* name) {
    manager->AddStep(prerequisites, name, const_cast<char*>(name), Record);
  }
  // Runs rounds until nothing is left; 1 when an error was trapped.
  int Run() { return dispatcher->DispatchLoop(EvAllButLowest); }

  XOMDispatcher* dispatcher = nullptr;
  InitManager* manager = nullptr;
};

TEST_F(InitManagerTest, RunsTheFirstRunnableStageInInsertionOrder) {
  struct Case {
    std::vector<std::pair<const char*, const char*>> stages;  // prerequisites, name
    std::vector<std::string> order;
    bool deadlock;
  } cases[] = {
      // Runnable together: the order of adding, whatever the names.
      {{{nullptr, "Zeta"}, {nullptr, "Alpha"}, {"Zeta", "Mid"}}, {"Zeta", "Alpha", "Mid"}, false},
      // Two names wait for both; a quoted name is one name.
      {{{"A B", "Both"}, {nullptr, "A"}, {"\"Two Words\"", "Quoted"}, {"A", "Two Words"}, {"A", "B"}},
       {"A", "Two Words", "Quoted", "B", "Both"},
       false},
      // Names compare without regard to letter case.
      {{{"maininitialization", "Later"}, {nullptr, "MainInitialization"}}, {"MainInitialization", "Later"}, false},
      // Stages that wait for each other, or for a stage nobody added.
      {{{nullptr, "Free"}, {"Y", "X"}, {"X", "Y"}}, {"Free"}, true},
      {{{"Missing", "Orphan"}}, {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.order.empty() ? "orphan" : c.order.front());
    delete manager;
    gManager = manager = new InitManager;
    gRan.clear();
    for (const auto& stage : c.stages) Add(stage.first, stage.second);
    TraceCapture trace(1);
    manager->Start();
    const int trapped = Run();
    EXPECT_EQ(gRan, c.order);
    EXPECT_EQ(trapped, c.deadlock ? 1 : 0);
    if (c.deadlock) {
      EXPECT_NE(std::string(IMPErrString()).find("Deadlock state encountered in initialization manager."),
                std::string::npos);
      // Reported once: nothing is queued any more and Start does nothing.
      manager->Start();
      EXPECT_EQ(Run(), 0);
      EXPECT_EQ(gRan, c.order);
      EXPECT_TRUE(manager->IsStarted());
    } else {
      EXPECT_NE(trace.text().find("All functions executed in init sequence.\n"), std::string::npos);
      for (const std::string& name : c.order)
        EXPECT_NE(trace.text().find("InitManager satisfied dependency " + name + ".\n"), std::string::npos);
      EXPECT_FALSE(manager->IsStarted());
    }
  }
}

void AddsAnother(void*) {
  gRan.push_back("Adder");
  gManager->AddStep("Adder", "Added", const_cast<char*>("Added"), Record);
}

TEST_F(InitManagerTest, StageAddedWhileRunningJoinsTheSequence) {
  manager->AddStep(nullptr, "Adder", nullptr, AddsAnother);
  Add(nullptr, "Next");
  manager->Start();
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(gRan, (std::vector<std::string>{"Adder", "Next", "Added"}));
}

TEST_F(InitManagerTest, StartWithNoStageCompletesInOneRoundAndStartsAgain) {
  TraceCapture trace(1);
  manager->Start();
  EXPECT_TRUE(manager->IsStarted());
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(trace.text(), "All functions executed in init sequence.\n");
  EXPECT_FALSE(manager->IsStarted());
  Add(nullptr, "Again");
  manager->Start();
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(gRan, (std::vector<std::string>{"Again"}));
}

int gFailures = 0;
void Fails(void*) {
  ++gFailures;
  gPumpSeen.push_back(gPumpCount);
  IMPError(5, IMP_ERROR, "stage failed");
}

// The window system is served between stages, and a failed stage stops the
// sequence without a deadlock report while the loop goes on serving it.
TEST_F(InitManagerTest, OneStagePerRoundAndAFailedStageStaysPending) {
  gFailures = 0;
  Add(nullptr, "First");
  Add("First", "Second");
  manager->AddStep("Second", "Broken", nullptr, Fails);
  Add("Broken", "Never");
  manager->Start();
  testing::internal::CaptureStderr();
  EXPECT_EQ(Run(), 1);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::string(IMPErrString()).find("Deadlock"), std::string::npos);
  EXPECT_EQ(gRan, (std::vector<std::string>{"First", "Second"}));
  ASSERT_EQ(gPumpSeen.size(), 3u);
  EXPECT_LT(gPumpSeen[0], gPumpSeen[1]);
  EXPECT_LT(gPumpSeen[1], gPumpSeen[2]);

  const int before = gPumpCount;
  EXPECT_EQ(Run(), 0);
  dispatcher->Dispatch(EvAllButLowest);
  EXPECT_GT(gPumpCount, before);
  EXPECT_EQ(gFailures, 1);
  EXPECT_TRUE(manager->IsStarted());
  // Still pending: the next step tries it again.
  testing::internal::CaptureStderr();
  EXPECT_FALSE(IMPTrapHere([&] { manager->RunNextStep(nullptr); }));
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(gFailures, 2);
}

}  // namespace

}  // namespace initmanager_test
