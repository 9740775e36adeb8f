// The script command panel in the started program, with the interpreter: opened by the viewer's
// command, its runs with and without an input file, its completion, and
// its scripts loaded and saved, read back from the disk.
#include "cv/shell/commandpanel.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../panels/elementsearch.h"
#include "base/xom/dispatcher.h"
#include "cv/mapmodel/actionregistry.h"
#include "cv/mapmodel/savelayers.h"
#include "cv/mapmodel/tyrnaction.h"
#include "cv/shellbase/scriptrun.h"
#include "programstart.h"
#include "testsupport.h"
#include "wux/button.h"
#include "wux/events.h"
#include "wux/textblock.h"
#include "wux/window.h"
#include "wux/yxt/yxtfilecombo.h"

namespace commandpanel_test {
namespace {

std::vector<std::string> gWarnings;
std::vector<std::string> gCompleted;
int gAnswer = 3;

int Complete(int displayResults, const char* text) {
  gCompleted.push_back(std::to_string(displayResults) + "|" + (text ? text : ""));
  return 1;
}

std::string Read(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

CommandPanel_t* OpenFromCommand() {
  TYRNAction* action = FindAction("_VornCommandInterface");
  if (!action) return nullptr;
  action->Invoke(nullptr, 0, nullptr);
  programstart::Settle();
  return GetCommandPanel();
}

void Start(TempDir& dir) {
  unsetenv("DISPLAY");
  ASSERT_NE(programstart::StartOnNewImage(dir, 16, 16, 1), nullptr);
  SetCommandPanelWarner([](const char* text) { gWarnings.push_back(text); });
  SVLSetQuestionAsker([](YXTCustomDialog*) { return gAnswer; });
}

// Runs the panel's text and waits for the run's end; the text that ran.
std::string RunToEnd(CommandPanel_t* panel) {
  MacroThread_t* run = panel->OnRun();
  if (!run) return "";
  const std::string text = run->GetText() ? run->GetText() : "";
  EXPECT_FALSE(panel->GetRunButton()->IsSensitive()) << "greyed while it runs";
  EXPECT_TRUE(programstart::PumpUntil([&] { return panel->GetRunButton()->IsSensitive() != 0; }));
  programstart::Settle();
  return text;
}

TEST(CommandPanelInTheProgram, RunsWithTheInputFileLineAndCompletesOnlyAfterASuccess) {
  IN_FRESH_PROCESS([] {
    TempDir dir;
    Start(dir);
    CommandPanel_t* panel = OpenFromCommand();
    ASSERT_NE(panel, nullptr);
    WUXWindow* window = panel->GetWindow();
    EXPECT_STREQ(window->GetName(), "VORNCmdPanel");
    EXPECT_STREQ(window->GetText(), "VORN Modelling");
    EXPECT_TRUE(window->IsShowing());
    for (const char* name : {"CloseB", "HelpB", "VORNInputFL", "VORNC_InFileSelectorTF", "ComposeTB", "RunB", "ClearB",
                             "LoadB", "SaveB", "SaveAsB", "VORNC_LoadResultCK"})
      EXPECT_NE(FindBelow(window, name), nullptr) << name;
    // The viewer's list starts with the entry for none, chosen, which
    // makes the panel usable.
    YXTFileComboSelector* input = panel->GetInputSelector();
    ASSERT_NE(input, nullptr);
    EXPECT_STREQ(input->GetText(), "No input file");
    EXPECT_TRUE(panel->GetText()->IsSensitive());
    EXPECT_TRUE(CommandPanelInputFileMode());

    // Nothing to run: nothing happens.
    EXPECT_EQ(panel->OnRun(), nullptr);
    EXPECT_TRUE(panel->GetRunButton()->IsSensitive());

    // The viewer's completion is replaced by one that records.
    const std::string image = dir.file("scene.zyq");
    const char* inputs[] = {"No input file", image.c_str()};
    OpenModellingPanel(2, inputs, Complete);
    gCompleted.clear();
    panel->GetText()->SetText("PRINT \"one\"", 1);
    EXPECT_TRUE(panel->IsChanged());
    EXPECT_EQ(RunToEnd(panel), "PRINT \"one\"\n");
    ASSERT_EQ(gCompleted.size(), 1u);
    EXPECT_EQ(gCompleted[0], "0|PRINT \"one\"\n");

    // The check box's state goes along.
    static_cast<WUXCheckBox*>(FindBelow(window, "VORNC_LoadResultCK"))->SetPressed(1, 0);
    RunToEnd(panel);
    ASSERT_EQ(gCompleted.size(), 2u);
    EXPECT_EQ(gCompleted[1], "1|PRINT \"one\"\n");

    // A file chosen heads the script. (Whether the run then succeeds is
    // the parameter file's affair; a completion gets the whole text.)
    input->SetText(image.c_str(), 1);
    EXPECT_EQ(RunToEnd(panel), "FILE=\"" + image + "\"\nPRINT \"one\"\n");
    for (size_t i = 2; i < gCompleted.size(); ++i)
      EXPECT_EQ(gCompleted[i], "1|FILE=\"" + image + "\"\nPRINT \"one\"\n");
    gCompleted.resize(2);

    // A script that fails calls no completion, and Run comes back.
    input->SetText("No input file", 1);
    panel->GetText()->SetText("x = undefinedthing(", 1);
    RunToEnd(panel);
    EXPECT_EQ(gCompleted.size(), 2u);
    EXPECT_TRUE(panel->GetRunButton()->IsSensitive());

    // An empty choice greys the panel's work.
    input->SetText("", 1);
    EXPECT_FALSE(panel->GetText()->IsSensitive());
    EXPECT_FALSE(panel->GetRunButton()->IsSensitive());

    // Closed and opened again, it is the same panel, until the end.
    gAnswer = 2;
    panel->OnClose();
    EXPECT_FALSE(window->IsShowing());
    EXPECT_EQ(OpenFromCommand(), panel);
    CloseCommandPanel();
    EXPECT_EQ(GetCommandPanel(), nullptr);
  });
}

// The person at the panel: answers each debugger prompt that shows at the
// end of the box with the next line, as typed there.
std::vector<std::string> gAnswers;
void AnswerPrompt(void*) {
  CommandPanel_t* panel = GetCommandPanel();
  const char* shown = panel ? panel->GetText()->GetText() : nullptr;
  const std::string text = shown ? shown : "";
  const std::string prompt = "VORN DEBUG 1>";
  if (gAnswers.empty() || text.size() < prompt.size() ||
      text.compare(text.size() - prompt.size(), prompt.size(), prompt))
    return;
  const std::string typed = gAnswers.front() + "\n";
  gAnswers.erase(gAnswers.begin());
  panel->GetText()->SetText((text + typed).c_str(), 1);
}

TEST(CommandPanelInTheProgram, TheDebuggerPromptOfARunReadsAndWritesThePanel) {
  IN_FRESH_PROCESS([] {
    TempDir dir;
    Start(dir);
    CommandPanel_t* panel = OpenFromCommand();
    ASSERT_NE(panel, nullptr);
    const std::string path = dir.file("counter.vrn");
    std::ofstream(path) << "LOCAL N\nN = 41\nN = N + 1\nPRINT N\n";
    const std::string script = "LOAD \"" + path + "\"\nDEBUG BREAK \"" + path + "\" 3\nRUN counter";
    panel->GetText()->SetText(script.c_str(), 1);
    gAnswers = {"PRINT N", "DEBUG CONTINUE"};
    XOMGetDispatcher()->RegisterIdleFunction(AnswerPrompt, 20, nullptr);
    RunToEnd(panel);
    XOMGetDispatcher()->DeregisterIdleFunction(AnswerPrompt, nullptr);
    EXPECT_TRUE(gAnswers.empty());
    EXPECT_EQ(std::string(panel->GetText()->GetText()),
              script + "\nVORN DEBUG 1>PRINT N\n41\nVORN DEBUG 1>DEBUG CONTINUE\n42\n");
    CloseCommandPanel();
  });
}

TEST(CommandPanelInTheProgram, ScriptsLoadAndSaveWithoutEmptyLinesAndAFailureKeepsWhatWasThere) {
  IN_FRESH_PROCESS([] {
    TempDir dir;
    Start(dir);
    CommandPanel_t* panel = OpenFromCommand();
    ASSERT_NE(panel, nullptr);
    WUXTextBlock* text = panel->GetText();
    const std::string first = dir.file("first.VRN"), second = dir.file("second.vrn");
    WriteFile(first, "a = 1\r\n\r\nb = 2\n");
    WriteFile(second, "c = 3\n");

    ASSERT_TRUE(panel->ReadScript(first.c_str()));
    EXPECT_STREQ(text->GetText(), "a = 1\n\nb = 2\n");
    EXPECT_STREQ(panel->GetFileName(), first.c_str());
    EXPECT_FALSE(panel->IsChanged());

    // Saved: the empty line goes, the others keep their order.
    text->SetText("a = 1\n\n\nb = 2\n\nz = 9", 1);
    EXPECT_TRUE(panel->IsChanged());
    panel->OnSave();
    EXPECT_EQ(Read(first), "a = 1\nb = 2\nz = 9\n");
    EXPECT_FALSE(panel->IsChanged());

    // An edit, then Load answered Cancel: text and name stay.
    text->SetText("edited", 1);
    gAnswer = 3;
    panel->OnLoad();
    EXPECT_STREQ(text->GetText(), "edited");
    EXPECT_STREQ(panel->GetFileName(), first.c_str());
    EXPECT_TRUE(panel->IsChanged());
    // Answered No, the chosen file comes in.
    gAnswer = 2;
    ASSERT_EQ(panel->AskToSave(), 1);
    ASSERT_TRUE(panel->ReadScript(second.c_str()));
    EXPECT_STREQ(text->GetText(), "c = 3\n");
    EXPECT_EQ(Read(first), "a = 1\nb = 2\nz = 9\n") << "No saves nothing";

    // A file that cannot be read: the warning, and nothing changes.
    gWarnings.clear();
    const std::string missing = dir.file("none/x.VRN");
    EXPECT_FALSE(panel->ReadScript(missing.c_str()));
    ASSERT_EQ(gWarnings.size(), 1u);
    EXPECT_EQ(gWarnings[0].rfind("Unable to open:" + missing + "\n", 0), 0u) << gWarnings[0];
    EXPECT_STREQ(text->GetText(), "c = 3\n");
    EXPECT_STREQ(panel->GetFileName(), second.c_str());

    // A write that fails part way (the file size limit) reports it and
    // leaves the old script whole.
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    const rlimit small{8, limit.rlim_max};
    text->SetText("a line longer than the limit\nand one more\n", 1);
    gWarnings.clear();
    setrlimit(RLIMIT_FSIZE, &small);
    const int written = panel->WriteScript(second.c_str());
    setrlimit(RLIMIT_FSIZE, &limit);
    EXPECT_EQ(written, 0);
    ASSERT_EQ(gWarnings.size(), 1u);
    EXPECT_EQ(gWarnings[0].rfind("Unable to create:" + second + "\n", 0), 0u) << gWarnings[0];
    EXPECT_EQ(Read(second), "c = 3\n");
    EXPECT_TRUE(panel->IsChanged());
    // And it works once there is room.
    EXPECT_EQ(panel->WriteScript(second.c_str()), 1);
    EXPECT_EQ(Read(second), "a line longer than the limit\nand one more\n");
    CloseCommandPanel();
  });
}

}  // namespace
}  // namespace commandpanel_test
