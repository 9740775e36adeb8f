// The task setup file, the values of task parameters as the panel shows
// and writes them, the task panels with their runs of a real task program,
// and the parameter editors, on the headless screen of the started program.
#include "cv/viewer/taskpanel.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbopen.h"
#include "base/low/prmfile.h"
#include "base/low/process.h"
#include "base/low/vocabulary.h"
#include "browserprogram.h"
#include "cv/viewer/filebrowser.h"
#include "programstart.h"
#include "testsupport.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/scrollbar.h"
#include "wux/textblock.h"
#include "wux/window.h"

namespace taskpanel_test {

using browserprogram::gShown;

// The started program with a setup file and parameters of its own.
struct Tasks {
  // The members are built before this body runs, so the program is already up when the working
  // folder is asked for, and the setup file is written to the folder that is current then. An
  // empty setup writes no file at all, which is how the tests get a missing Qorex.dat. VERSION is
  // given a release that the release test below shows to raise no update question.
  explicit Tasks(const std::string& setup) {
    char cwd[1024] = {};
    EXPECT_NE(getcwd(cwd, sizeof cwd), nullptr);
    folder = cwd;
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // file is complete before a test has it read.
    if (!setup.empty()) std::ofstream(folder + "/Qorex.dat") << setup;
    EXPECT_EQ(IMPDefParm("VERSION", "release", 'C', 0, 0, 0, "V9.1"), 1);
  }
  // Defines the key and then stores its values, with low and high as the limits. An empty vector
  // stores a count of 0, which gives a key that is defined but has no values. ASSERT_EQ needs a
  // function returning void, and a failure leaves just this helper; the calling test goes on.
  static void Number(const char* key, std::vector<float> values, double low = -1e6, double high = 1e6) {
    ASSERT_EQ(IMPDefParm(key, (std::string("about ") + key).c_str(), 'N', -1e7, low, high, ""), 1) << key;
    ASSERT_EQ(IMPPutReal(key, values.data(), static_cast<int>(values.size())), 0) << key;
  }
  static void Text(const char* key, const char* value) {
    ASSERT_EQ(IMPDefParm(key, (std::string("about ") + key).c_str(), 'C', 0, 0, 0, ""), 1) << key;
    IMPPutChar(key, value);
  }
  // Reads at most 16 values back from the parameter file, past the panel and its formatting. A
  // negative count is raised to 0, so it gives an empty vector and not a range that ends before it
  // starts.
  static std::vector<float> Values(const char* key) {
    float values[16] = {};
    const int count = IMPGetNumeric(key, "R", values, 16);
    return std::vector<float>(values, values + std::max(count, 0));
  }
  // The buffer is zeroed and has one byte more than the 64 passed on, so the text stays terminated
  // even when all 64 are filled, and it reads as "" when the call writes nothing.
  static std::string TextValue(const char* key) {
    char text[65] = {};
    IMPGetChar(key, text, 64);
    return text;
  }
  // The key is compared with case, and the first match is returned. An absent key gives null,
  // which a dynamic_cast around the call passes on as null.
  static ParmInfo* Parm(TaskInfo* task, const char* key) {
    for (ParmInfo* parm : task->GetParms())
      if (std::string(parm->GetName()) == key) return parm;
    return nullptr;
  }
  // The text of the warning window on screen, "" when none.
  static std::string Warning() {
    // The window is looked up by name on each call and must also be showing. A warning that was
    // closed but still exists therefore reads as "", the same as one that was never opened.
    auto* window = dynamic_cast<WUXWindow*>(WUXDisplay::GetDefaultDisplay()->FindElement("HelpW"));
    if (!window || !window->IsShowing()) return "";
    auto* text = dynamic_cast<WUXTextBlock*>(window->FindElement("HelpMessageTB"));
    return text && text->GetText() ? text->GetText() : "";
  }
  browserprogram::Ops program;
  std::string folder;
};

// The codes a task sent, in order.
struct Heard {
  // Registers for each code from the run event to the finish event, both included, so the events
  // of interest must have codes within that range. The source is handed this object's address as
  // user data: a Heard has to stay where it is while the source can still send.
  explicit Heard(XOMEvObject* source) {
    for (int code = XPRunEvent::Code; code <= XPFinishEvent::Code; ++code)
      source->AddCallback(code, Note, EvImmediate, nullptr, this);
  }
  // The callback is static and has no object of its own; it finds its Heard through the user data
  // given at registration.
  static void Note(XOMEvent* event) { static_cast<Heard*>(event->GetUserData())->codes.push_back(event->GetCode()); }
  std::vector<int> codes;
};

// Empty fields are dropped, not kept as "", so the later ones move up: "TASK,,A,,b" gives three
// fields with "A" second. A single blank inside a field stays ("one word"), while two blanks end
// it, so "word  word" leaves "word". A line of commas alone gives no field.
TEST(TaskSetupFile, FieldsAreSplitAtCommasAndCutAtARunOfBlanks) {
  const struct {
    const char* line;
    std::vector<std::string> fields;
  } cases[] = {
      {"parm, KEY ,I,1,1,NumbWidget", {"parm", "KEY", "I", "1", "1", "NumbWidget"}},
      {"TASK,,A,,b", {"TASK", "A", "b"}},
      {"x,word  word,one word,tail \t", {"x", "word", "one word", "tail"}},
      {",,,", {}},
  };
  for (const auto& c : cases) {
    StringList split = SplitSetupLine(c.line, ",");
    std::vector<std::string> got;
    // The list ends at a null entry, and the list itself is tested too, so a line without fields
    // may come back as a null list.
    for (int i = 0; split && split[i]; ++i) got.push_back(split[i]);
    DestroyStringList(split);
    EXPECT_EQ(got, c.fields) << c.line;
  }
}

// One file covers the odd forms a setup line can take. "TASKS" still opens a task, but "parameter"
// is not taken for "parm" and its line is skipped. The type letters l and c are written in lower
// case, and l is read back as 'L'. Applications and packages go to lists of their own, so the task
// list holds two entries.
TEST(TaskSetupFile, TasksAndParametersAreReadAsTheLinesSayWhatTheyAre) {
  IN_FRESH_PROCESS([] {
    Tasks t(
        "! a comment that ends in a backslash \\\n"
        "TASKS,FIRST,The  first,a,b,y,tag-longer-than-sixteen\n"
        "parm, DBIC ,l,2,*,NumbWidget,0,255\n"
        "parameter,IGNORED,I,1,1,NumbWidget\n"
        "parm,TEXT,c,64,**,Text\\\n"
        "Widget\n"
        "proc,second,one word,a,b,n,t\n"
        "APPL,x,App,Path\n"
        "PACK,y,Pack,Path\n");
    ASSERT_EQ(loadtask_info(), 1);
    ASSERT_EQ(GetTaskList().size(), 2u);
    TaskInfo* first = GetTaskList()[0];
    EXPECT_EQ(first->GetKind(), 'T');
    EXPECT_STREQ(first->GetName(), "FIRST");
    EXPECT_STREQ(first->GetTitle(), "The") << "a run of blanks ends the field";
    EXPECT_EQ(first->GetBackground(), 'y');
    // The tag is cut after 16 characters, and "tag-longer-than-" is exactly 16 long.
    EXPECT_STREQ(first->GetTag(), "tag-longer-than-");
    ASSERT_EQ(first->GetParms().size(), 2u) << "the comment's backslash joins nothing; \"parameter\" is no parm";
    ParmInfo* dbic = first->GetParms()[0];
    EXPECT_STREQ(dbic->GetName(), "DBIC");
    EXPECT_EQ(dbic->GetType(), 'L');
    EXPECT_EQ(dbic->GetMaximum(), 2);
    // A star in the minimum's place is no number: the minimum reads 0 and the star sets the link
    // instead. The first parameter gets link 0 for want of one before it, while the "**" of TEXT
    // gives link 2 and a pointer back to DBIC.
    EXPECT_EQ(dbic->GetMinimum(), 0);
    EXPECT_EQ(dbic->GetLink(), 0) << "the file's first parameter has nothing to count from";
    EXPECT_EQ(dbic->GetItemCount(), 2);
    EXPECT_NE(dynamic_cast<NumbParm*>(dbic), nullptr);
    ParmInfo* text = first->GetParms()[1];
    EXPECT_NE(dynamic_cast<TextParm*>(text), nullptr) << "a continued line is one line";
    EXPECT_EQ(text->GetLink(), 2);
    EXPECT_EQ(text->GetPrevious(), dbic);
    TaskInfo* second = GetTaskList()[1];
    EXPECT_EQ(second->GetKind(), 'p') << "a lower-case proc is started as a program";
    EXPECT_STREQ(second->GetTitle(), "one word");
    EXPECT_TRUE(second->GetParms().empty());
    ASSERT_EQ(GetApplicationList().size(), 1u);
    EXPECT_EQ(GetApplicationList()[0]->letter, 'x');
    EXPECT_STREQ(GetPackageList()[0]->first, "Pack");
  });
}

// A missing or broken setup file shows its warning and opens no panel;
// closing the warning leaves the program running, and a later request
// reads the file again.
TEST(TaskSetupFile, AMissingOrMalformedFileWarnsAndOpensNothing) {
  // Each case asks for a panel after replacing the setup file. The second line has six fields
  // where the working line at the end has seven, so the missing tag alone makes it too short. The
  // third names a widget the program does not know. The texts are compared whole, including the
  // line break that ends the first one.
  IN_FRESH_PROCESS([] {
    const struct {
      const char* setup;
      const char* warning;
    } cases[] = {
        {"", "Unable to open Qorex.dat file containing setup information.\n"},
        {"TASK,SHORT,title,a,b,y\n", "Insufficient number of token on line TASK,SHORT,title,a,b,y"},
        {"TASK,T1,title,a,b,y,t\nparm,K,I,1,1,NoSuchWidget\n", "Unknown widget type NoSuchWidget"},
    };
    Tasks t("");
    for (const auto& c : cases) {
      // Removing the old file first makes the empty case a truly missing file; without it, a file
      // left from an earlier case would be read instead.
      unlink((t.folder + "/Qorex.dat").c_str());
      if (*c.setup) std::ofstream(t.folder + "/Qorex.dat") << c.setup;
      EXPECT_EQ(OpenTaskPanel("SHORT"), nullptr) << c.setup;
      programstart::Settle();
      EXPECT_EQ(Tasks::Warning(), c.warning);
      auto* window = dynamic_cast<WUXWindow*>(WUXDisplay::GetDefaultDisplay()->FindElement("HelpW"));
      ASSERT_NE(window, nullptr);
      EXPECT_STREQ(window->GetText(), "Qorex Warning");
      browserprogram::Press(window, "CloseB");
      EXPECT_EQ(Tasks::Warning(), "") << "the warning closes; the program goes on";
    }
    std::ofstream(t.folder + "/Qorex.dat") << "TASK,SHORT,title,a,b,y,t\n";
    EXPECT_NE(OpenTaskPanel("SHORT"), nullptr) << "a later request reads the file again";
  });
}

// The parameter file's release is compared on its first four letters; an
// older or missing one asks whether to update, and Ignore goes on.
TEST(TaskSetupFile, AnOlderOrMissingParameterFileReleaseAsksForAnUpdate) {
  // "v9.1.0" and "V9.1x" both pass, so neither case nor anything after the fourth letter counts.
  // The null entry removes the key that the Tasks constructor defined, to show that a missing
  // release asks just as an older one does.
  IN_FRESH_PROCESS([] {
    Tasks t("");
    const struct {
      const char* version;
      bool asks;
    } cases[] = {{"v9.1.0", false}, {"V9.1x", false}, {"V8.0", true}, {nullptr, true}};
    for (const auto& c : cases) {
      if (c.version)
        Tasks::Text("VERSION", c.version);
      else
        IMPUndefineParm("VERSION");
      CheckParameterFileVersion();
      programstart::Settle();
      auto* prompt = dynamic_cast<WUXWindow*>(WUXDisplay::GetDefaultDisplay()->FindElement("PromptDialog"));
      const bool asked = prompt && prompt->IsShowing();
      EXPECT_EQ(asked, c.asks) << (c.version ? c.version : "(none)");
      if (asked) {
        EXPECT_STREQ(prompt->GetText(), "Qorex PRM.PRM Warning");
        browserprogram::Press(prompt, "3rdB");
        // The dialog is looked up afresh, because the earlier pointer may be stale once the button
        // has closed it. No window and a hidden window both count as closed.
        auto* left = dynamic_cast<WUXWindow*>(WUXDisplay::GetDefaultDisplay()->FindElement("PromptDialog"));
        EXPECT_FALSE(left && left->IsShowing()) << "Ignore closes the question";
      }
    }
  });
}

// The shown text depends on how many values are stored against the minimum and maximum on the parm
// line. INT3 needs three and has one, so two are marked missing. TXT1 and TXT0 are both empty and
// differ only in a minimum of 1 or 0. A negative number closes a range: 1,-4 covers four channels,
// two more than LIST's maximum of 2.
TEST(TaskParameterValues, ThePanelShowsMissingAndExtraValues) {
  IN_FRESH_PROCESS([] {
    Tasks t(
        "TASK,SHOW,values,a,b,y,t\n"
        "parm,TXT1,C,64,1,TextWidget\n"
        "parm,TXT0,C,64,0,TextWidget\n"
        "parm,INT3,I,3,3,NumbWidget\n"
        "parm,LIST,L,2,1,ChanWidget,4\n"
        "parm,LINKED,I,16,*,NumbWidget\n"
        "parm,REAL,R,2,0,NumbWidget\n"
        "parm,INTR,I,2,0,NumbWidget\n"
        "parm,CHANS,L,4,1,ChanWidget,4\n"
        "parm,AFTER,I,16,*,NumbWidget\n");
    Tasks::Text("TXT1", "");
    Tasks::Text("TXT0", "");
    Tasks::Number("INT3", {5});
    Tasks::Number("LIST", {1, -4});
    Tasks::Number("LINKED", {7});
    Tasks::Number("REAL", {2.5, 3});
    Tasks::Number("INTR", {2.5});
    // CHANS is here for AFTER, which is linked to it by its star. The range 1,-3 counts as three
    // channels although two numbers are stored, so AFTER with two values lacks one. LINKED, after
    // LIST, wants two values: LIST's maximum, not the four its range covers.
    Tasks::Number("CHANS", {1, -3});
    Tasks::Number("AFTER", {1, 2});
    TaskInfo* task = OpenTaskPanel("SHOW");
    ASSERT_NE(task, nullptr);
    programstart::Settle();
    const struct {
      const char* key;
      const char* shown;
    } cases[] = {{"TXT1", "(MISSING)"},
                 {"TXT0", ""},
                 {"INT3", "5,(MISSING),(MISSING)"},
                 {"LIST", "1, -4  (2*EXTRA)"},
                 {"LINKED", "7,(MISSING)"},
                 {"REAL", "2.5, 3"},
                 {"INTR", "2"},
                 {"AFTER", "1, 2,(MISSING)"}};
    for (const auto& c : cases) {
      auto* field = dynamic_cast<WUXTextField*>(task->GetWindow()->FindElement((std::string(c.key) + "-TF").c_str()));
      ASSERT_NE(field, nullptr) << c.key;
      EXPECT_STREQ(field->GetText(), c.shown) << c.key;
    }
    // Typed into the panel: written, and every field of the key follows.
    browserprogram::Type(task->GetWindow()->FindElement("REAL-TF"), "4,5");
    EXPECT_EQ(Tasks::Values("REAL"), (std::vector<float>{4, 5}));
    // The field is filled again from the stored values, so the typed "4,5" comes back with the
    // panel's blank after the comma.
    EXPECT_STREQ(task->GetWindow()->FindElement("REAL-TF")->GetText(), "4, 5");
  });
}

// The write calls return 0 when the value is stored and 1 when it is refused, and a refusal leaves
// the old value in place. Text starting with "=" names another parameter whose value is copied.
TEST(TaskParameterValues, WritesStoreWhatTheTextSaysOrRefuseIt) {
  IN_FRESH_PROCESS([] {
    Tasks t(
        "TASK,WRITE,values,a,b,y,t\n"
        "parm,NUMS,R,16,0,NumbWidget\n"
        "parm,FILE,C,64,0,FileWidget\n"
        "parm,REPORT,C,64,0,TextWidget\n");
    Tasks::Number("NUMS", {9});
    Tasks::Number("OTHERN", {1});
    Tasks::Text("FILE", "old.zyq");
    Tasks::Text("OTHERT", "copied.zyq");
    Tasks::Text("REPORT", "");
    ASSERT_EQ(loadtask_info(), 1);
    TaskInfo* task = GetTaskList()[0];
    ParmInfo* nums = Tasks::Parm(task, "NUMS");
    // A comma separates numbers and a blank after it is allowed, but a blank alone ends the list:
    // "1 2 3" stores just 1. Empty text is a valid write that clears the values.
    const struct {
      const char* text;
      std::vector<float> stored;
    } numbers[] = {{"1,2,3", {1, 2, 3}}, {"1, 2, 3", {1, 2, 3}}, {"1 2 3", {1}}, {"", {}}, {"=OTHERN", {1}}};
    for (const auto& c : numbers) {
      EXPECT_EQ(nums->WriteNumbers(c.text), 0) << c.text;
      EXPECT_EQ(Tasks::Values("NUMS"), c.stored) << c.text;
    }
    ParmInfo* file = Tasks::Parm(task, "FILE");
    EXPECT_EQ(file->WriteText("=OTHERT"), 0);
    EXPECT_EQ(Tasks::TextValue("FILE"), "copied.zyq");
    // A number parameter cannot be copied into a text one, and an unknown name has nothing to
    // copy. Both are refused with the same warning, which is closed here so that the next round
    // finds its own.
    for (const char* bad : {"=OTHERN", "=NOSUCH"}) {
      EXPECT_EQ(file->WriteText(bad), 1) << bad;
      EXPECT_EQ(Tasks::TextValue("FILE"), "copied.zyq") << bad;
      programstart::Settle();
      EXPECT_NE(Tasks::Warning().find("Unable to make requested assignment"), std::string::npos) << bad;
      browserprogram::Press(dynamic_cast<WUXWindow*>(WUXDisplay::GetDefaultDisplay()->FindElement("HelpW")), "CloseB");
    }
    // 63 characters is the longest text that is taken, although the parm line says 64.
    const std::string longest(63, 'a'), tooLong(64, 'b');
    EXPECT_EQ(file->WriteText(longest.c_str()), 0);
    EXPECT_EQ(Tasks::TextValue("FILE"), longest);
    EXPECT_EQ(file->WriteText(tooLong.c_str()), 1) << "refused, never cut";
    EXPECT_EQ(Tasks::TextValue("FILE"), longest);
    auto* chooser = dynamic_cast<FileParm*>(file);
    ASSERT_NE(chooser, nullptr);
    // The path is 67 characters with its folder and 64 without, so it is over the limit of 63
    // either way.
    EXPECT_EQ(chooser->Choose(("/d/" + tooLong).c_str()), 1);
    EXPECT_EQ(Tasks::TextValue("FILE"), longest);
    EXPECT_STREQ(chooser->FileFilter(), "*");
    ParmInfo* report = Tasks::Parm(task, "REPORT");
    // For REPORT the folder is dropped and the rest put in capitals, whereas the FILE values above
    // keep their lower case.
    EXPECT_EQ(report->WriteText("c:\\out\\TeRm"), 0);
    EXPECT_EQ(Tasks::TextValue("REPORT"), "TERM");
    char base[64];
    // The result is the length of the name, 10 for "irvine.zyq", and a backslash counts as a
    // folder separator.
    EXPECT_EQ(BaseFileName(base, "c:\\data\\irvine.zyq"), 10);
    EXPECT_STREQ(base, "irvine.zyq");
  });
}

// The background field decides on RunbackB: y gives it, n leaves it out. BARE and STAT differ,
// apart from their names, only in the case of the word "task", and the lower-case one gets a
// status button though it has no parameters.
TEST(TaskPanel, NamesAreFoundWithoutCaseAndTheButtonsFollowTheTask) {
  IN_FRESH_PROCESS([] {
    Tasks t(
        "TASK,TESTTASK,first one,a,b,y,t\n"
        "parm,DBIC,I,4,1,NumbWidget,0,255\n"
        "TASK,testtask,second one,a,b,n,t\n"
        "TASK,BARE,no parameters,a,b,n,t\n"
        "task,STAT,no parameters,a,b,n,t\n");
    Tasks::Number("DBIC", {1});
    TaskInfo* task = OpenTaskPanel("TestTask");
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(task, GetTaskList()[0]) << "the first of two same-named tasks";
    ASSERT_NE(task->GetWindow(), nullptr);
    EXPECT_STREQ(task->GetWindow()->GetName(), "TESTTASK-TaskW");
    EXPECT_STREQ(task->GetWindow()->GetText(), "TESTTASK first one");
    EXPECT_TRUE(task->GetWindow()->IsShowing());
    for (const char* name : {"StatusB", "RunB", "RunbackB", "AbortB", "CloseB", "HelpB", "DBIC-B", "DBIC-TF"})
      EXPECT_NE(task->GetWindow()->FindElement(name), nullptr) << name;
    TaskInfo* bare = OpenTaskPanel("BARE");
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->GetWindow()->FindElement("StatusB"), nullptr);
    EXPECT_EQ(bare->GetWindow()->FindElement("RunbackB"), nullptr);
    EXPECT_NE(OpenTaskPanel("STAT")->GetWindow()->FindElement("StatusB"), nullptr);
    EXPECT_EQ(OpenTaskPanel("NOSUCH"), nullptr);
    Heard heard(task);
    browserprogram::Press(task->GetWindow(), "CloseB");
    // Closing drops the window but keeps the task: the next request returns the same TaskInfo, and
    // the callbacks registered on it still hear the popup event.
    EXPECT_EQ(task->GetWindow(), nullptr);
    EXPECT_EQ(heard.codes, (std::vector<int>{XPPopdownEvent::Code}));
    EXPECT_EQ(OpenTaskPanel("testtask"), task);
    EXPECT_EQ(heard.codes.back(), XPPopupEvent::Code);
  });
}

// The task program writes back what it was given; a second run waits until
// it is aborted, and only its own panel can abort it.
TEST(TaskPanel, RunStartsTheProgramAndAbortEndsExactlyThatChild) {
  // The program is found as exe/ plus the task's name below ZYQSRC, so a link with the name
  // TESTTASK stands there for the test program. The keys to report and the output file reach it
  // through the environment, which must be set before RunB starts the child.
  IN_FRESH_PROCESS([] {
    TempDir programs;
    ASSERT_EQ(mkdir(programs.file("exe").c_str(), 0755), 0);
    ASSERT_EQ(symlink(ZYQ_TEST_TASKPROGRAM, programs.file("exe/TESTTASK").c_str()), 0);
    setenv("ZYQSRC", programs.path().c_str(), 1);
    Tasks t(
        "TASK,TESTTASK,test task,a,b,y,t\n"
        "parm,DBIC,I,4,1,NumbWidget,0,255\n"
        "parm,FILE,C,64,0,FileWidget,ZYQDSK\n"
        "TASK,OTHER,other task,a,b,y,t\n"
        "parm,DBOC,I,4,1,NumbWidget\n");
    Tasks::Number("DBIC", {10, 20}, 0, 255);
    Tasks::Number("DBOC", {1});
    Tasks::Text("FILE", "irvine.zyq");
    const std::string out = t.folder + "/received.txt";
    setenv("ZYQ_TEST_TASK_KEYS", "DBIC,FILE", 1);
    setenv("ZYQ_TEST_TASK_OUT", out.c_str(), 1);
    TaskInfo* task = OpenTaskPanel("TESTTASK");
    TaskInfo* other = OpenTaskPanel("OTHER");
    ASSERT_NE(task, nullptr);
    ASSERT_NE(other, nullptr);
    EXPECT_STREQ(dynamic_cast<FileParm*>(Tasks::Parm(task, "FILE"))->FileFilter(), "*.zyq|*");
    // The number editor from the parameter's button: the slider to 30.
    browserprogram::Press(task->GetWindow(), "DBIC-B");
    auto* editor = dynamic_cast<NumbParm*>(Tasks::Parm(task, "DBIC"));
    ASSERT_NE(editor->GetSlider(), nullptr);
    // The slider changes the last value of the list, so 10,20 becomes 10,30 and the task is then
    // run with the edited values.
    editor->GetSlider()->SetValue(30, 1);
    programstart::Settle();
    EXPECT_STREQ(task->GetWindow()->FindElement("DBIC-TF")->GetText(), "10, 30");
    // Listening starts after the panel is open and the edit is done, so the codes hold nothing but
    // the run. The received file is read once the finish event has come, when the program has
    // written it.
    Heard heard(task);
    browserprogram::Press(task->GetWindow(), "RunB");
    EXPECT_TRUE(programstart::PumpUntil([&] { return !heard.codes.empty() && heard.codes.back() == 106; }));
    EXPECT_EQ(heard.codes, (std::vector<int>{XPRunEvent::Code, XPFinishEvent::Code}));
    std::ifstream received(out);
    std::stringstream text;
    text << received.rdbuf();
    EXPECT_EQ(text.str(), "DBIC=10,30\nFILE=irvine.zyq\n");
    EXPECT_EQ(GetRunningTask(), nullptr);

    // The wait is switched on after the first run, so that this child stays alive while the panels
    // and the abort are checked.
    setenv("ZYQ_TEST_TASK_WAIT", "1", 1);
    heard.codes.clear();
    browserprogram::Press(task->GetWindow(), "RunB");
    ASSERT_EQ(GetRunningTask(), task);
    const int child = task->GetProcessId();
    ASSERT_GT(child, 0);
    EXPECT_TRUE(IMPIsOwnChild(child));
    // One running task blocks Run and Status on every open panel, while the background run stays
    // available. Only the panel that started the task can press Abort.
    for (TaskInfo* each : {task, other}) {
      EXPECT_FALSE(each->GetRunButton()->IsSensitive()) << each->GetName();
      EXPECT_FALSE(each->GetStatusButton()->IsSensitive()) << each->GetName();
      EXPECT_TRUE(each->GetRunBackButton()->IsSensitive()) << each->GetName();
      EXPECT_EQ(each->GetAbortButton()->IsSensitive(), each == task) << each->GetName();
    }
    // OTHER's abort button is insensitive, so the method is called directly to show that Abort
    // itself checks whose task is running.
    other->Abort();
    EXPECT_EQ(GetRunningTask(), task) << "another panel's abort ends nothing";
    EXPECT_TRUE(IMPIsOwnChild(child));
    browserprogram::Press(task->GetWindow(), "AbortB");
    // Abort reports the abort and the finish by itself, in this order. The child goes away a
    // little later, so its end is pumped for, and that later end must not add a second finish to
    // the three codes.
    EXPECT_EQ(heard.codes, (std::vector<int>{XPRunEvent::Code, XPAbortEvent::Code, XPFinishEvent::Code}));
    EXPECT_EQ(GetRunningTask(), nullptr);
    EXPECT_TRUE(programstart::PumpUntil([&] { return !IMPIsOwnChild(child); })) << "the child ended";
    EXPECT_TRUE(task->GetRunButton()->IsSensitive());
    // Its end, reported later, changes nothing more.
    programstart::Settle();
    EXPECT_EQ(heard.codes.size(), 3u);
    unsetenv("ZYQ_TEST_TASK_WAIT");
  });
}

// The field, the slider and the small field show one working list: the slider and the small field
// stand for its last value, and each accepted change is stored at once. The editor writes the list
// without the blank that the panel puts after a comma.
TEST(TaskParameterEditors, TheNumberEditorEditsTheListThroughItsSlider) {
  IN_FRESH_PROCESS([] {
    Tasks t("TASK,EDIT,editors,a,b,y,t\nparm,DBIC,I,16,1,NumbWidget,0,255\n");
    Tasks::Number("DBIC", {10, 20}, 0, 255);
    ASSERT_EQ(loadtask_info(), 1);
    auto* editor = dynamic_cast<NumbParm*>(Tasks::Parm(GetTaskList()[0], "DBIC"));
    ASSERT_NE(editor, nullptr);
    editor->Edit();
    programstart::Settle();
    ASSERT_NE(editor->GetWindow(), nullptr);
    EXPECT_STREQ(editor->GetWindow()->GetText(), "DBIC Parameter");
    EXPECT_STREQ(editor->GetField()->GetText(), "10,20");
    EXPECT_EQ(editor->GetSlider()->GetValue(), 20);
    EXPECT_STREQ(editor->GetSmallField()->GetText(), "20");
    EXPECT_EQ(Tasks::Values("DBIC"), (std::vector<float>{10, 20})) << "building writes nothing";
    editor->GetSlider()->SetValue(30, 1);
    programstart::Settle();
    EXPECT_STREQ(editor->GetField()->GetText(), "10,30");
    EXPECT_EQ(Tasks::Values("DBIC"), (std::vector<float>{10, 30}));
    // The presses build on each other. Next repeats the last value as a new one, Delete takes the
    // last one off, and Clear empties the list.
    const struct {
      const char* button;
      const char* shown;
      std::vector<float> stored;
    } presses[] = {{"NextB", "10,30,30", {10, 30, 30}}, {"DeleteB", "10,30", {10, 30}}, {"ClearB", "", {}}};
    for (const auto& p : presses) {
      editor->GetWindow()->FindElement(p.button)->SendEvent(
          new WUXSelectEvent(editor->GetWindow()->FindElement(p.button)));
      programstart::Settle();
      EXPECT_STREQ(editor->GetField()->GetText(), p.shown) << p.button;
      EXPECT_EQ(Tasks::Values("DBIC"), p.stored) << p.button;
    }
    // The limits from the parm line are 0 and 255, so 300 and -1 fall outside and "a" is no
    // number. The list is empty after Clear, but the small field still holds 30 and goes back to
    // it.
    for (const char* typed : {"300", "a", "-1"}) {
      browserprogram::Type(editor->GetSmallField(), typed);
      EXPECT_STREQ(editor->GetSmallField()->GetText(), "30") << typed << " puts the value back";
    }
    // With an empty list, an accepted number becomes its first value.
    browserprogram::Type(editor->GetSmallField(), "42");
    EXPECT_EQ(editor->GetSlider()->GetValue(), 42);
    EXPECT_EQ(Tasks::Values("DBIC"), (std::vector<float>{42}));
    // A semicolon is refused and the field shows the working text again;
    // an exponent and a blank after the comma pass.
    gShown.clear();
    editor->GetField()->SetText("1;2", 0);
    editor->OkPressed(0);
    EXPECT_EQ(gShown, (std::vector<std::string>{"Invalid parameter is entered, reverting to previous value"}));
    EXPECT_STREQ(editor->GetField()->GetText(), "42");
    editor->GetField()->SetText("1e1, 2", 0);
    editor->OkPressed(0);
    EXPECT_EQ(Tasks::Values("DBIC"), (std::vector<float>{10, 2}));
    // OK with 0 leaves the editor open, so Cancel can follow it. Cancel restores the list from
    // before the editor was opened, 10,20, and not the last one accepted by OK.
    editor->CancelPressed();
    programstart::Settle();
    EXPECT_EQ(Tasks::Values("DBIC"), (std::vector<float>{10, 20})) << "Cancel writes the opening values";
    EXPECT_EQ(editor->GetEditorWindow(), nullptr) << "and closes";
  });
}

// The text editor writes on OK and Cancel puts the opening text back; the
// item editor shows at most ten rows and writes the row picked.
TEST(TaskParameterEditors, TextAndItemEditorsWriteWhatIsTypedOrPicked) {
  IN_FRESH_PROCESS([] {
    Tasks t(
        "TASK,EDIT,editors,a,b,y,t\n"
        "parm,NAME,C,64,0,TextWidget\n"
        "parm,METHOD,C,64,0,ItemWidget,i1,i2,i3,i4,i5,i6,i7,i8,i9,i10,i11,i12\n");
    Tasks::Text("NAME", "first");
    Tasks::Text("METHOD", "i1");
    ASSERT_EQ(loadtask_info(), 1);
    auto* text = dynamic_cast<TextParm*>(Tasks::Parm(GetTaskList()[0], "NAME"));
    text->Edit();
    programstart::Settle();
    ASSERT_NE(text->GetField(), nullptr);
    EXPECT_STREQ(text->GetField()->GetText(), "first");
    browserprogram::Type(text->GetField(), "second");
    EXPECT_EQ(Tasks::TextValue("NAME"), "second") << "a change is written at once";
    auto* window = dynamic_cast<WUXWindow*>(text->GetEditorWindow());
    ASSERT_NE(window, nullptr);
    EXPECT_STREQ(window->GetName(), "TextParmW");
    browserprogram::Press(window, "CancelB");
    EXPECT_EQ(Tasks::TextValue("NAME"), "first");

    auto* item = dynamic_cast<ItemParm*>(Tasks::Parm(GetTaskList()[0], "METHOD"));
    item->Edit();
    programstart::Settle();
    ASSERT_NE(item->GetList(), nullptr);
    // All twelve items are in the list, whatever number of rows is visible at a time.
    EXPECT_EQ(CountStringList(item->GetList()->GetList()), 12);
    // Rows are counted from 0, so row 4 is "i5".
    item->GetList()->SetSelection(4, 1, 0);
    programstart::Settle();
    EXPECT_STREQ(item->GetField()->GetText(), "i5");
    EXPECT_EQ(Tasks::TextValue("METHOD"), "i5");
  });
}

// The editors get their rows from different places: ChanWidget from the count and label on its
// parm line, SegmWidget from the file that the parameter FILE names at the time. The window editor
// works on x, y, width and height within an image of 1000 by 500.
TEST(TaskParameterEditors, ListEditorsPickRowsAndTheWindowEditorKeepsTheImage) {
  IN_FRESH_PROCESS([] {
    Tasks t(
        "TASK,LISTS,editors,a,b,y,t\n"
        "parm,CHAN,L,16,0,ChanWidget,4,Band\n"
        "parm,SEGS,I,16,0,SegmWidget,FILE,172\n"
        "parm,WIN,I,4,0,WindWidget,1000,500\n"
        "parm,NODEF,I,4,0,NumbWidget\n");
    Tasks::Number("CHAN", {});
    Tasks::Number("SEGS", {});
    Tasks::Number("WIN", {800, 0, 100, 100});
    // The parameter file holds 63 characters: the file is named from the
    // working folder.
    const std::string path = "segments.zyq";
    FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), 8, 8, 1, 1, "BAND");
    ASSERT_NE(fp, nullptr);
    for (int type : {GDB_SEG_LUT, GDB_SEG_PCT, GDB_SEG_BREAKPOINT_LUT, GDB_SEG_BITMAP})
      ASSERT_GT(GDBSegCreate(fp, "S", "segment", type), 0);
    GDBClose(fp);
    Tasks::Text("FILE", path.c_str());
    ASSERT_EQ(loadtask_info(), 1);
    TaskInfo* task = GetTaskList()[0];
    auto* chan = dynamic_cast<ChanParm*>(Tasks::Parm(task, "CHAN"));
    chan->Edit();
    programstart::Settle();
    ASSERT_NE(chan->GetList(), nullptr);
    // These rows belong to the list widget and are not destroyed here, unlike those from MakeRows
    // below, which the caller has to destroy.
    StringList rows = chan->GetList()->GetList();
    ASSERT_EQ(CountStringList(rows), 4);
    EXPECT_STREQ(rows[2], "  3: Band");
    // A picked row adds its channel number to the values. A row that starts with "<no match>" is a
    // message and adds nothing, so 3,4 remains.
    chan->PickRow(rows[2]);
    chan->PickRow(rows[3]);
    chan->PickRow("<no match> data type on file");
    EXPECT_STREQ(chan->GetField()->GetText(), "3,4");
    EXPECT_EQ(Tasks::Values("CHAN"), (std::vector<float>{3, 4}));

    auto* segs = dynamic_cast<SegmParm*>(Tasks::Parm(task, "SEGS"));
    StringList segments = segs->MakeRows();
    ASSERT_EQ(CountStringList(segments), 2) << "filter 172 shows 170 and 172 only";
    EXPECT_NE(std::string(segments[0]).find(" [LUT"), std::string::npos) << segments[0];
    DestroyStringList(segments);
    EXPECT_EQ(SegmentTypePasses(171, 173), 1);
    EXPECT_EQ(SegmentTypePasses(101, 170), 0);
    // The file name is read afresh by each MakeRows call. A file that cannot be opened gives one
    // row with the reason, not an empty list.
    Tasks::Text("FILE", "missing.zyq");
    segments = segs->MakeRows();
    EXPECT_STREQ(segments[0], "<no match> unable to open file: missing.zyq");
    DestroyStringList(segments);

    auto* win = dynamic_cast<WindParm*>(Tasks::Parm(task, "WIN"));
    win->Edit();
    programstart::Settle();
    // The map is the image drawn at a tenth of its size, 1000 by 500 as 100 by 50.
    EXPECT_EQ(win->GetMapWidth(), 100);
    EXPECT_EQ(win->GetMapHeight(), 50);
    EXPECT_STREQ(win->GetField()->GetText(), "800,0,100,100");
    // A width of 400 at x 800 would end at 1200, past the image's 1000, so x moves back to 600 and
    // the width is kept.
    win->SetNumber("XSize", 400);
    EXPECT_EQ(std::vector<int>(win->GetRect(), win->GetRect() + 4), (std::vector<int>{600, 0, 400, 100}));
    EXPECT_EQ(Tasks::Values("WIN"), (std::vector<float>{600, 0, 400, 100}));
    int outline[4];
    // With 99/1000 across and 49/500 down, x 600 gives 59.4, width 400 gives 39.6 and height 100
    // gives 9.8. The fractions are cut off, not rounded, which leaves 59, 39 and 9.
    win->MapRectangle(outline);
    EXPECT_EQ(std::vector<int>(outline, outline + 4), (std::vector<int>{59, 0, 39, 9}))
        << "(map size - 1) / image size";
    ASSERT_NE(win->GetWindow()->FindElement("LowerA|LowerLeftA|AreaP"), nullptr);
    // A parameter the file lacks opens the warning in the editor's place.
    Tasks::Parm(task, "NODEF")->Edit();
    programstart::Settle();
    EXPECT_NE(Tasks::Warning().find("Parameter NODEF not defined in file PRM.PRM."), std::string::npos);
  });
}

}  // namespace taskpanel_test
