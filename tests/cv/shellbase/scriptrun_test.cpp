/*
 * Checks scripts that run in slices from the event queue, scripts run in one go, the commands
 * started with the program, and menu entries that start a script. A test interpreter logs each
 * traced statement with its session's name and counts the contexts and procedures still held. A
 * typical case starts a run, attaches completion callbacks, drains the queue and then compares
 * log, status and standard error. Sessions are named from a process-wide run counter, so cases
 * read that counter or use a fresh process to know the name.
 */
#include "cv/shellbase/scriptrun.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "../wux/recording.h"
#include "base/low/impinfo.h"
#include "base/low/startup.h"
#include "base/xom/dispatcher.h"
#include "cv/mapmodel/tyrnaction.h"
#include "gearkit/wpref.h"
#include "gearkit/wuutil.h"
#include "shellfakes.h"
#include "testinterpreter.h"
#include "testsupport.h"

namespace scriptrun_test {

namespace {

// Every queued slice and completion, and the deferred deletions.
void Drain() {
  // Stops as soon as nothing is dispatched; the bound keeps a script that queues itself again and
  // again from hanging the test.
  for (int i = 0; i < 10000 && gpoDispatcher->Dispatch(EvAllButLowest); ++i) {
  }
}

// Counts the completion events a run sends to one caller.
struct Completions {
  static inline std::vector<int> statuses;
  static void Seen(XOMEvent* event) {
    auto* run = static_cast<MacroThread_t*>(event->GetSource());
    // The status is read while the event is being delivered, so the run and its session must still
    // exist at that moment.
    statuses.push_back(VORNGetRunnerHooks()->getStatus(run->GetSession()));
  }
};

class ScriptRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Drain uses the global dispatcher without a check, so it has to exist before any case or
    // TearDown runs.
    WUEnsureDispatcher();
    Completions::statuses.clear();
  }
  // Leftover events run here because the interpreter member is destroyed only after TearDown.
  void TearDown() override { Drain(); }

  TestInterpreter interpreter;
};

// The warning and information dialogs, which go to the standard error
// while the program has no display.
struct Shown {
  // Google Test allows one capture of the standard error at a time, so Take must be called before
  // another Shown is made.
  Shown() { testing::internal::CaptureStderr(); }
  std::string Take() { return testing::internal::GetCapturedStderr(); }
};

std::string SessionOf(int run) { return "TimeSliced-" + std::to_string(run); }

// Each script runs twice, with the error reported at immediate and at normal priority, and the
// outcome must not differ. A script that does not parse ends with 607 and logs nothing, not even
// its valid first line, whereas a statement that fails midway keeps the lines before it. QUIT ends
// with 611 but is no error to show.
TEST_F(ScriptRunTest, ATimeSlicedRunEndsOnceWithItsStatusAndShowsOnlyRealErrors) {
  struct Case {
    const char* text;
    int status;         // at completion
    std::string shown;  // by ReportMacroError, empty for nothing
    std::vector<std::string> log;
  } cases[] = {
      {"TRACE one\nTRACE two", 0, "", {"one", "two"}},
      {"hello there", 0, "", {"alias"}},
      {"TRACE one\nNOSUCH", 607, "", {}},
      {"ERROR 17\nTRACE never", 17, "E017:script error 17", {}},
      {"TRACE one\nFAIL\nTRACE never", 604, "E604:ERROR:   disk gone\n", {"one"}},
      {"QUIT\nTRACE never", 611, "", {}},
      {"START 3\nTRACE after", 0, "", {"after"}},
  };
  for (const Case& c : cases) {
    for (EvPriority reportAt : {EvImmediate, EvNormal}) {
      TestInterpreter::log.clear();
      TestInterpreter::waitPolls = 0;
      Completions::statuses.clear();
      Shown shown;
      MacroThread_t* run = RunMacroTimeSliced(c.text, EvLow, 100);
      ASSERT_NE(run, nullptr);
      // Read straight after the start, the counter is this run's own number; if it is 4, the
      // session is TimeSliced-4.
      const std::string session = SessionOf(GetTimeSlicedRunCount());
      EXPECT_EQ(TestInterpreter::Find(session)->deferred, 1) << c.text;
      run->AddCallback(MACRO_DONE_CODE, ReportMacroError, reportAt, nullptr, nullptr);
      run->AddCallback(MACRO_DONE_CODE, Completions::Seen, EvNormal, nullptr, nullptr);
      // Both callbacks are attached before the queue is drained, so the completion cannot slip
      // past them.
      Drain();
      const std::string text = shown.Take();
      if (c.shown.empty())
        EXPECT_EQ(text, "") << c.text;
      else
        EXPECT_EQ(text, c.shown + "\n") << c.text << " shown once";
      // Comparing with a vector of one element also catches a second completion event.
      EXPECT_EQ(Completions::statuses, std::vector<int>{c.status}) << c.text;
      std::vector<std::string> expected;
      for (const std::string& line : c.log) expected.push_back(session + ":" + line);
      EXPECT_EQ(TestInterpreter::log, expected) << c.text;
      EXPECT_EQ(TestInterpreter::Contexts(), 0) << c.text;
      EXPECT_TRUE(TestInterpreter::procedures.empty()) << c.text;
      // START 3 must cost exactly three polls before the statement after it runs.
      if (std::string(c.text).rfind("START", 0) == 0) {
        EXPECT_EQ(TestInterpreter::waitPolls, 3);
      }
    }
  }
}

TEST_F(ScriptRunTest, AnErrorOutsideTheStatementsEndsTheRunAsFailed) {
  TraceCapture trace(1);
  Shown shown;
  // This counter is not reset between cases, so only the difference counts.
  const int releases = TestInterpreter::releases;
  MacroThread_t* run = RunMacroTimeSliced("TRACE one\nESCAPE\nTRACE never", EvLow, 100);
  run->AddCallback(MACRO_DONE_CODE, ReportMacroError, EvNormal, nullptr, nullptr);
  run->AddCallback(MACRO_DONE_CODE, Completions::Seen, EvNormal, nullptr, nullptr);
  Drain();
  EXPECT_EQ(shown.Take(), "E604:ERROR:   outside the statements\n\n");
  EXPECT_EQ(Completions::statuses, std::vector<int>{604});
  EXPECT_EQ(TestInterpreter::releases, releases + 1);
  EXPECT_EQ(TestInterpreter::Contexts(), 0);
  EXPECT_TRUE(TestInterpreter::procedures.empty());
  EXPECT_NE(trace.text().find("\nMacroTimeSlice - IMPViolation()\n"), std::string::npos);
  // The first and last positions are equal only if the word occurs no more than once, so the
  // thread is not destroyed twice.
  EXPECT_EQ(trace.text().find("DestroyThread"), trace.text().rfind("DestroyThread"));
}

TEST_F(ScriptRunTest, RunMacroAnswersTheErrorTextAndLeavesStatusZero) {
  struct Case {
    const char* text;
    const char* answer;  // null: none
  } cases[] = {
      {"TRACE fine", nullptr},
      {"QUIT", nullptr},
      {"ERROR 12", "E012:script error 12"},
      {"FAIL", "E604:ERROR:   disk gone\n"},
      {"WHAT", "E607: parse error"},
  };
  VORNInitInterpreter();
  // The set-up's own session belongs to whichever case ran first.
  VORNSession* immediate = VORNGetRunnerHooks()->createSession("Before");
  // Selects a known session, which each RunMacro call below has to make current again.
  VORNGetRunnerHooks()->selectSession(immediate);
  VORNSession* own = VORNGetRunnerHooks()->createSession("Own");
  for (const Case& c : cases) {
    // The same session serves every row, so a status or context left over from one script would
    // show up in the next.
    const char* answer = RunMacro(c.text, own);
    // Two null pointers count as equal here, which is how the rows without an answer pass.
    EXPECT_STREQ(answer, c.answer) << c.text;
    EXPECT_EQ(own->status, 0) << c.text;
    EXPECT_EQ(own->contexts, 0) << c.text;
    EXPECT_EQ(VORNGetRunnerHooks()->currentSession(), immediate) << c.text;
  }
  EXPECT_TRUE(TestInterpreter::procedures.empty());
}

// The program's arguments and preferences are process-wide, and so is the
// run counter that names the sessions.
TEST(ScriptStartup, CmdArgumentsAndLaunchCommandsStartInterleavedRuns) {
  // The option is matched without regard to case, a final -cmd with no text after it adds no run,
  // and the launch command starts last. Runs take turns by statement: with three of them, the
  // first statements of 1, 2 and 3 all come before the second statement of 1.
  struct Case {
    std::vector<const char*> args;
    std::vector<std::string> log;
  } cases[] = {
      {{"-cmd", "RUN a1\nRUN a2", "-CMD", "RUN b1\nRUN b2", "-cmd"},
       {"1:run a1", "2:run b1", "3:run c1", "1:run a2", "2:run b2", "3:run c2"}},
      {{"-Cmd"}, {"1:run c1", "1:run c2"}},
  };
  for (const Case& c : cases) {
    IN_FRESH_PROCESS([&] {
      std::vector<char*> argv{const_cast<char*>("brisel")};
      for (const char* a : c.args) argv.push_back(const_cast<char*>(a));
      argv.push_back(nullptr);
      // The count leaves out the closing null: for the second row argv holds three entries and 2
      // is passed.
      IMPInit("centrix", IMP_FLAG_NOCONSOLE | IMP_FLAG_QUIETPRM, static_cast<int>(argv.size()) - 1, argv.data());
      WUEnsureDispatcher();
      TestInterpreter interpreter;
      WPrefSet("LaunchCommand", "RUN c1\nRUN c2");
      TKVAppRunStartupCommands(nullptr);
      EXPECT_EQ(TestInterpreter::registrations, 2);
      Drain();
      std::vector<std::string> expected;
      for (const std::string& line : c.log) expected.push_back("TimeSliced-" + line);
      EXPECT_EQ(TestInterpreter::log, expected);
      EXPECT_EQ(TestInterpreter::Contexts(), 0);
    });
  }
}

TEST(ScriptSetUp, OpensTheDatabasePrimaryOnlyForALegacyContextOfThatName) {
  // Only the first row has both the upper-case context and the file, so only it opens number 5;
  // the others lack one of the two and keep -1.
  struct Case {
    const char* context;
    bool file;
    int number;  // kept for the database "Primary"
  } cases[] = {{"PRIMARY", true, 5}, {"Primary", false, -1}, {nullptr, true, -1}};
  for (const Case& c : cases) {
    IN_FRESH_PROCESS([&] {
      TempDir dir;
      if (c.file) NativeFile(dir, "Primary");
      // The database is looked up by its bare name, so the directory must be the one holding the
      // file; the change affects the whole process.
      ASSERT_EQ(chdir(dir.path().c_str()), 0);
      TestInterpreter interpreter;
      if (c.context) TestInterpreter::contexts.push_back(c.context);
      Shown shown;
      VORNInitInterpreter();
      VORNInitInterpreter();
      EXPECT_EQ(shown.Take(), "");
      // Setting up twice in a row must still leave two registrations, and no more than one opened
      // file.
      EXPECT_EQ(TestInterpreter::registrations, 2);
      EXPECT_EQ(VORNGetRunnerHooks()->currentSession()->name, "Immediate");
      EXPECT_EQ(VORNGetPrimaryFileNumber(), c.number);
      EXPECT_EQ(TestInterpreter::files.size(), c.number > 0 ? 1u : 0u);
    });
  }
}

// A menu bar with a "File" menu, items made as recording elements.
class MenuEntryTest : public ScriptRunTest {
 protected:
  void SetUp() override {
    ScriptRunTest::SetUp();
    // Static because its address is handed over and must stay valid after SetUp returns.
    static const TYRNActionItemFactory factory = [] {
      TYRNActionItemFactory f{};
      f.menuItem = [](WUXParent* parent, const char* name, const WUXResList& resources) -> WUXElement* {
        auto* item = new RecElement(parent, name);
        // Copies the label out of the resources, so that a case can read it back from the item.
        item->SetText(static_cast<const char*>(resources.GetPtr(wuxText, nullptr)), 0);
        return item;
      };
      return f;
    }();
    former = TYRNSetActionItemFactory(&factory);
    bar = new RecArea(nullptr, "Bar");
    new RecArea(bar, "File");
  }
  void TearDown() override {
    // Goes before the base class drains the queue, so that whatever its destruction leaves queued
    // is still dispatched.
    bar->DestroyNow();
    TYRNSetActionItemFactory(former);
    ScriptRunTest::TearDown();
  }

  // Selects the item the way a user does and runs what it started.
  void Select(const char* path) {
    WUXElement* item = bar->FindElement(path);
    // A failed assertion leaves only this helper; the calling case carries on.
    ASSERT_NE(item, nullptr) << path;
    item->SendEvent(new WUXSelectEvent(item));
    Drain();
  }

  const TYRNActionItemFactory* former = nullptr;
  WUXArea* bar = nullptr;
};

TEST_F(MenuEntryTest, LinesAddItemsWhoseSelectionRunsTheCommand) {
  const std::string longName(520, 'p');
  // A line holds the command, the label, the menu and the item name, with quotes around parts that
  // contain spaces. A bare word such as proc is run as a procedure. Adding ProcI a second time
  // keeps the first item and its command, and a name of 520 characters makes an item whose
  // selection only shows a message.
  struct Case {
    std::string line;
    std::string shown;  // information dialog, empty for none
    const char* item;   // element that must exist afterwards, or null
    std::string log;    // what selecting the item ran, empty for nothing
  } cases[] = {
      {"two tokens", "Deformed line in AddMenubarEntry()\ntwo tokens\n", nullptr, ""},
      {"cmd Text Edit ItemI", "Entry not found in AddMenubarEntry():Edit\n", nullptr, ""},
      {"proc \"Run proc\" File ProcI", "", "File|ProcI", ":run proc"},
      {"\"RUN other\" \"Other\" File OtherI", "", "File|OtherI", ":run other"},
      {"\"TRACE x=1\" Assign File AssignI", "", "File|AssignI", ":x=1"},
      {"\"\" Nothing File EmptyI", "", "File|EmptyI", ""},
      {"again Again File ProcI", "", "File|ProcI", ":run proc"},
      {longName + " Long File LongI", "Procedure name too long in Menu2Procedure()\n", "File|LongI", ""},
  };
  for (const Case& c : cases) {
    TestInterpreter::log.clear();
    Shown shown;
    const int runs = GetTimeSlicedRunCount();
    AddMenubarEntry(bar, c.line.c_str());
    // Selected while the capture is still open, so a message from either adding or selecting is
    // compared.
    if (c.item) Select(c.item);
    EXPECT_EQ(shown.Take(), c.shown) << c.line;
    std::vector<std::string> expected;
    // A run started by the selection takes the next number: with 4 runs before it, its lines begin
    // with TimeSliced-5.
    if (!c.log.empty()) expected.push_back(SessionOf(runs + 1) + c.log);
    EXPECT_EQ(TestInterpreter::log, expected) << c.line;
    // An empty log could also come from a run that traced nothing, so the counter is checked as
    // well.
    if (c.log.empty()) {
      EXPECT_EQ(GetTimeSlicedRunCount(), runs) << c.line << ": nothing may start";
    }
  }
  EXPECT_STREQ(bar->FindElement("File|ProcI")->GetText(), "Run proc");
  // The commands of the items that run something, kept until exit.
  std::vector<std::string> commands;
  for (char** c = GetMenuCommands(); c && *c; ++c) commands.push_back(*c);
  // The empty command, the repeated item and the two rejected lines leave nothing here, but the
  // overlong name is kept although it cannot run.
  const std::vector<std::string> expected{"proc", "RUN other", "TRACE x=1", longName};
  EXPECT_EQ(commands, expected);
}

}  // namespace

}  // namespace scriptrun_test
