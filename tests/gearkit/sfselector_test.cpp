#include "gearkit/sfselector.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "dialogdriver.h"
#include "legacyfixture.h"
#include "wux/fileselector.h"

namespace sfselector_test {

namespace {

// What the caller was handed, "-" for the call that says no file came.
std::vector<std::string>& Delivered() {
  static std::vector<std::string> delivered;
  return delivered;
}
// A caller that opens what it is given keeps it open, as a viewer does.
std::vector<FILE*>& Kept() {
  static std::vector<FILE*> kept;
  return kept;
}

void Receive(const char* path, XOMEvObject*) { Delivered().push_back(path ? path : "-"); }
void OpenAndKeep(const char* path, XOMEvObject*) {
  Delivered().push_back(path ? path : "-");
  if (FILE* fp = IMPWithoutFatal([&] { return GDBOpen(path, "r"); })) Kept().push_back(fp);
}

std::string Here(const std::string& name) {
  char here[4096];
  EXPECT_NE(getcwd(here, sizeof here), nullptr);
  return std::string(here) + "/" + name;
}

void MakeDataSet(const std::string& path) {
  FILE* fp = GDBCreate(3, path.c_str(), 8, 8, 1, 1, "BAND");
  ASSERT_NE(fp, nullptr);
  GDBClose(fp);
}

bool Exists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

// One single-file choice through the queued answer; the warnings and
// questions shown on the way, each as "title|text".
struct Choice {
  int flags;
  const char* answer;
  int questionAnswer;  // 0: the question is not answered from the queue
};
std::vector<std::string> Choose(const Choice& c, SFSFileCallback callback = Receive) {
  Dialogs().clear();
  Delivered().clear();
  if (c.questionAnswer) WUXDisplay::PushResponse(c.questionAnswer);
  WUXFileSelector::PushResponse(c.answer);
  SFSelector::Open(c.flags, nullptr, callback, nullptr, nullptr, 0, 0, nullptr);
  WUEnsureDispatcher()->DispatchLoop(EvLow);
  std::vector<std::string> shown;
  for (const Dialog& d : Dialogs()) shown.push_back(d.title + "|" + d.text);
  return shown;
}

TEST_F(LegacyTest, TheChoiceIsCheckedAgainstTheFlags) {
  IN_FRESH_PROCESS([] {
    StartLayer();
    IDBRegister();
    MakeDataSet("image.zyq");
    WriteFile("notes.txt", "text\n");
    WriteFile("old.txt", "keep\n");

    struct Title {
      int flags;
      const char* title;
    } titles[] = {{1 | 4, "File To Create"},
                  {4, "Database File Selection"},
                  {64, "File To Save"},
                  {64 | 8, "File To Save"},
                  {0, "File Selection"}};
    for (const Title& t : titles) {
      WUXFileSelector::PushResponse("<cancel>");
      WUXFileSelector* selector = SFSelector::Open(t.flags, "Text Files (*.txt) *.txt|All Files (*) *", Receive,
                                                   nullptr, nullptr, 0, 0, nullptr);
      EXPECT_STREQ(selector->GetTitle(), t.title) << t.flags;
      EXPECT_EQ(selector->GetType(), (t.flags & 64) ? WUXFileSelectorSave : WUXFileSelectorOpen);
      WUEnsureDispatcher()->DispatchLoop(EvLow);
    }

    const std::string notGdb = "Warning|`notes.txt' is not a valid GDB file.\n";
    struct Case {
      Choice choice;
      std::vector<std::string> shown, delivered;
    } cases[] = {
        // A new name must still open as a data set.
        {{1 | 4, "new.zyq", 0}, {"Warning|`new.zyq' is not a valid GDB file.\n"}, {}},
        {{1 | 4, "notes.txt", 0}, {"Warning|`notes.txt' already exists.\nPlease enter a name for a new file."}, {}},
        {{2, "missing.txt", 0}, {"Warning|`missing.txt' does not exist.\nPlease select a valid file.\n"}, {}},
        {{2 | 16, "missing.txt", 0}, {"Warning|`missing.txt' does not exist.\nPlease select a valid file.\n"}, {"-"}},
        {{2, "notes.txt", 0}, {}, {"notes.txt"}},
        {{4, "notes.txt", 0}, {notGdb}, {}},
        {{4, "image.zyq", 0}, {}, {"image.zyq"}},
        // A pattern left in the name is no data set to try.
        {{4, "*.txt", 0}, {}, {"*.txt"}},
        {{8, "new.txt", 0}, {}, {"new.txt"}},
        {{8, "old.txt", 2}, {}, {}},
        {{8 | 16, "old.txt", 2}, {}, {"-"}},
        {{16, "<cancel>", 0}, {}, {"-"}},
    };
    for (const Case& c : cases) {
      EXPECT_EQ(Choose(c.choice), c.shown) << c.choice.flags << " " << c.choice.answer;
      EXPECT_EQ(Delivered(), c.delivered) << c.choice.flags << " " << c.choice.answer;
    }
    EXPECT_EQ(ReadFile("old.txt"), "keep\n");

    // Yes: the question names the file, and the file goes before the
    // caller writes it.
    Dialogs().clear();
    Delivered().clear();
    WUXFileSelector::PushResponse("old.txt");
    SFSelector::Open(8, nullptr, Receive, nullptr, nullptr, 0, 0, nullptr);
    ASSERT_EQ(Dialogs().size(), 1u);
    EXPECT_EQ(Dialogs()[0].text, "OverWrite old.txt ?");
    EXPECT_EQ(Dialogs()[0].buttons, "Yes|No");
    EXPECT_EQ(Dialogs()[0].defaultButton, 2);
    EXPECT_EQ(Delivered(), std::vector<std::string>{"old.txt"});
    EXPECT_FALSE(Exists("old.txt"));
    EXPECT_STREQ(SFSelector::GetLastPath(), "old.txt");

    // A data set the program holds open is never deleted under it.
    FILE* open = GDBOpen("image.zyq", "r");
    ASSERT_NE(open, nullptr);
    ASSERT_EQ(symlink("image.zyq", "alias.zyq"), 0);
    for (const char* name : {"image.zyq", "alias.zyq"}) {
      const std::vector<std::string> shown = Choose({8, name, 0});
      ASSERT_EQ(shown.size(), 1u) << name;
      EXPECT_NE(shown[0].find("is open in this program"), std::string::npos) << shown[0];
      EXPECT_TRUE(Delivered().empty());
    }
    EXPECT_TRUE(Exists("image.zyq"));
    GDBClose(open);
  });
}

// Chooses every file of the folder in the native dialog, by a click on
// the first and a Shift click on the last.
std::string ChooseAll(const std::string& folder, const std::string& first, const std::string& last) {
  Delivered().clear();
  DialogScript script;
  script.steps = {[&](NWHWND d) { ClickEntry(d, first); }, [&](NWHWND d) { ClickEntry(d, last, NW_VK_SHIFT); },
                  [&](NWHWND d) { ClickControl(d, NW_IDOK); }};
  script.Install();
  SFSelector::Open(2 | 128, nullptr, OpenAndKeep, nullptr, nullptr, 0, 0, (Here(folder) + "/").c_str());
  WUEnsureDispatcher()->DispatchLoop(EvLow);
  const char* report = SReportPending();
  return report ? report : "(none)";
}

TEST_F(LegacyTest, SeveralFilesOpenOneByOneWithAReportOfTheRest) {
  IN_FRESH_PROCESS([] {
    StartLayer();
    IDBRegister();
    for (const char* d : {"p", "all", "same"}) mkdir(d, 0755);
    MakeDataSet("p/a.zyq");
    WriteFile("p/b.gpr", "(tyrnproject \"b\"\n)\n");
    MakeDataSet("p/c.zyq");
    for (const char* name : {"all/a.zyq", "all/b.zyq", "all/c.zyq", "same/a.zyq", "same/c.zyq"}) MakeDataSet(name);
    ASSERT_EQ(symlink("a.zyq", "same/b.zyq"), 0);

    // The project alone opens; the report lists the choice with the
    // project's line empty.
    EXPECT_EQ(ChooseAll("p", "a.zyq", "c.zyq"), "The following files were skipped after opening " + Here("p/b.gpr") +
                                                    ":\n\t" + Here("p/a.zyq") + "\n\n" + Here("p/c.zyq"));
    EXPECT_EQ(Delivered(), std::vector<std::string>{Here("p/b.gpr")});

    // Each opens, from the last chosen to the first.
    EXPECT_EQ(ChooseAll("all", "a.zyq", "c.zyq"), "(none)");
    EXPECT_EQ(Delivered(), (std::vector<std::string>{Here("all/c.zyq"), Here("all/b.zyq"), Here("all/a.zyq")}));

    // Two names of one file: it opens once, under the first.
    EXPECT_EQ(ChooseAll("same", "a.zyq", "c.zyq"), "The following files could not be opened:\n\t" + Here("same/b.zyq"));
    EXPECT_EQ(Delivered(), (std::vector<std::string>{Here("same/c.zyq"), Here("same/a.zyq")}));
    for (FILE* fp : Kept()) GDBClose(fp);
  });
}

}  // namespace

}  // namespace sfselector_test
