/*
 * Drives the quick style classes end to end: a list copies the look of a layout element into a
 * quick style, saves it as a .qst text file with style tables and symbol files beside it, and
 * reads it back for use on other elements. The quick style directory is shared by the whole
 * process, so the cases run in a fresh process and set it up before their lists write anything.
 * Most checks compare return codes with the files on disk and with the object registry.
 * Destruction is partly deferred, so the order of Destroy, Pump and the checks after them matters.
 */
#include "cv/layout/srdquickstyle.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base/low/environment.h"
#include "base/low/imperror.h"
#include "base/low/stringlist.h"
#include "base/omxrst/rsttable.h"
#include "base/xom/parsetree.h"
#include "cv/layout/srdneatline.h"
#include "cv/layout/srdquickstylelist.h"
#include "cv/layout/srdtitle.h"
#include "layouttestfixture.h"
#include "testsupport.h"

namespace srdquickstyle_test {
namespace {

using layouttest::LayoutApp;

// A file that cannot be opened gives an empty string rather than an error, so a check that some
// text is absent says nothing unless another check shows that the file was read.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// Objects of the tree are never deleted directly.
struct Destroyer {
  // Destroys at once instead of queueing the deletion, so whatever the object owns is gone when
  // the owner's reset or scope end returns.
  void operator()(TYRNObject* object) const {
    if (object) object->DestroyNow();
  }
};
// Declare such an owner after the LayoutApp: locals die in reverse order, so the object then goes
// while the application it belongs to still stands.
template <class T>
using Owned = std::unique_ptr<T, Destroyer>;

// The quick style directory of the case, inside its own tree.
std::string MakeQuickStyleDirectory(LayoutApp& app) {
  // The same subdirectory name is the one SearchQuickStyleDirectory finds in the manager test
  // below.
  const std::string dir = app.dir.file("qkstyles");
  mkdir(dir.c_str(), 0755);
  SetQuickStyleDirectory(dir.c_str());
  // The setter takes the path without a final slash; callers get it with one, so they can append a
  // file name directly and compare with the full names the quick styles report.
  return dir + "/";
}

// Takes the alignment before the spacing, while the constructor wants the spacing first and the
// alignment last. The title is handed to the surround, and the caller only borrows the pointer.
SRDTitle* AddTitle(LayoutApp& app, int alignment, double spacing) {
  auto* element =
      new SRDTitle(app.surround, "Title", nullptr, 0, 0, 2, 0, 1, 1, 1, 4, "Town map", "1:1000", spacing, alignment);
  app.surround->AddSurroundElement(element);
  return element;
}

// The description of the style an element draws a virtual key with.
std::string StyleOf(SRDObject* element, const char* virtualKey) {
  std::string key;
  // Two lookups in a row: the virtual key gives the element's real key, and that key gives the
  // description in the element's own table. A miss at either step, or an element without a table,
  // gives an empty string, so two elements that both miss compare equal.
  if (!element->GetREPStyleKey(virtualKey, &key) || !element->GetRST()) return "";
  const char* text = element->GetRST()->GetDescriptionByKey(key.c_str());
  return text ? text : "";
}

TEST(SRDQuickStyle, ATitleLookIsWrittenToItsFileAndReadBackTheSame) {
  IN_FRESH_PROCESS([] {
    LayoutApp app;
    const std::string dir = MakeQuickStyleDirectory(app);
    // Alignment 7 and spacing 4.0 differ from the 1 and 2.64 of the second title, so applying the
    // quick style later has a visible effect on both values.
    SRDTitle* source = AddTitle(app, 7, 4.0);
    // Made now: the surround goes with its last element.
    SRDTitle* fresh = AddTitle(app, 1, 2.64);
    {
      // The list lives in its own block so that it is destroyed before the file is read; what
      // comes back then can only be what was stored on disk.
      Owned<SRDTitleQSTList> owned(new SRDTitleQSTList(nullptr, "@@Title"));
      SRDTitleQSTList& list = *owned;
      // Creating a quick style also saves the list: the .qst file is read below without a save
      // call in between.
      ASSERT_EQ(list.CreateQuickStyle(source), 1);
      ASSERT_EQ(list.GetQuickStyleCount(), 1);
      auto* style = dynamic_cast<QSTTitle*>(list.GetDefaultQuickStyle(1));
      ASSERT_NE(style, nullptr);
      // The quick style holds its own copy, drawn with its own table.
      auto* copy = dynamic_cast<SRDTitle*>(style->GetElement());
      ASSERT_NE(copy, nullptr);
      EXPECT_STREQ(copy->GetNameRef(), "@@Title");
      EXPECT_EQ(copy->GetParent(), style);
      EXPECT_EQ(copy->GetRST(), style->GetRST());
      EXPECT_NE(copy->GetRST(), source->GetRST());
      EXPECT_EQ(copy->GetAlignment(), 7);

      const std::string text = ReadAll(dir + "title.qst");
      // Searching backwards from position 0 tries that one position, so this asks whether the text
      // starts with the section line.
      EXPECT_EQ(text.rfind("[QuickStyles1.00]\n", 0), 0u) << text;
      EXPECT_NE(text.find("SRDTitleQSTList"), std::string::npos);
      EXPECT_NE(text.find("QSTTitle"), std::string::npos);
      // The style table is a file of the directory, stored by a relative name.
      EXPECT_EQ(style->GetRSTFileName(), dir + "qst_ttl.rst");
      EXPECT_TRUE(Exists(dir + "qst_ttl.rst"));
      EXPECT_NE(text.find("\"qst_ttl.rst\""), std::string::npos) << text;
      EXPECT_EQ(text.find(dir), std::string::npos) << "no absolute paths in the file";

      // The source element going leaves the quick style as it was.
      source->DestroyNow();
      // Runs the deferred work left by the source's destruction, so a late reaction that touched
      // the quick style would show in the checks below.
      Pump();
      ASSERT_EQ(list.GetQuickStyleCount(), 1);
      EXPECT_EQ(style->GetElement(), copy);
    }

    Owned<SRDQuickStyleList> read(
        SRDQuickStyleList::ReadQuickStyleFile((dir + "title.qst").c_str(), "SRDTitleQSTList", nullptr));
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->GetQuickStyleCount(), 1);
    // One quick style was stored and it was never chosen as a default, yet category 2 finds it,
    // because the first one added serves both categories.
    SRDQuickStyle* style = read->GetDefaultQuickStyle(2);
    ASSERT_NE(style, nullptr);
    EXPECT_STREQ(style->GetClassName(), "QSTTitle");
    EXPECT_STREQ(style->GetNameRef(), "Title Quick Style");
    ASSERT_NE(style->GetRST(), nullptr);
    auto* stored = dynamic_cast<SRDTitle*>(style->GetElement());
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->GetRST(), style->GetRST());
    EXPECT_EQ(stored->GetAlignment(), 7);
    EXPECT_DOUBLE_EQ(stored->GetSpacing(), 4.0);
    // Must hold before the comparisons below mean anything, since two missing descriptions would
    // also be equal.
    EXPECT_FALSE(StyleOf(stored, "LftTtl").empty());

    // Applied to a new title it gives the stored look.
    ASSERT_EQ(fresh->SetFromQuickStyle(style), 1);
    EXPECT_EQ(fresh->GetAlignment(), 7);
    EXPECT_DOUBLE_EQ(fresh->GetSpacing(), 4.0);
    EXPECT_STREQ(fresh->GetTitleKey(), "LftTtl");
    EXPECT_EQ(StyleOf(fresh, "LftTtl"), StyleOf(stored, "LftTtl"));
    EXPECT_EQ(StyleOf(fresh, "LftSub"), StyleOf(stored, "LftSub"));
    EXPECT_EQ(fresh->GetOriginalQuickStyle(), "Title Quick Style");
    ASSERT_EQ(fresh->Generate(1), 1);
  });
}

// Stored file names that would reach outside the directory, or a missing
// file, refuse the quick style with a warning that names the file.
TEST(SRDQuickStyle, BadStoredFileNamesRefuseToLoad) {
  IN_FRESH_PROCESS([] {
    LayoutApp app;
    const std::string dir = MakeQuickStyleDirectory(app);
    SRDTitle* source = AddTitle(app, 1, 2.64);
    Owned<SRDTitleQSTList> owned(new SRDTitleQSTList(nullptr, "@@Title"));
    SRDTitleQSTList& list = *owned;
    ASSERT_EQ(list.CreateQuickStyle(source), 1);
    const std::string outside = app.dir.file("outside.rst");
    // Moves a real table out of the directory, so the names that lead outside point at a file that
    // exists. They are refused for where they lead and not because nothing is there.
    ASSERT_EQ(std::rename((dir + "qst_ttl.rst").c_str(), outside.c_str()), 0);
    struct Case {
      const char* rstFile;
      const char* symbolFile;
      const char* named;  // in the warning
    } cases[] = {
        {"../outside.rst", nullptr, "../outside.rst"},
        {"..\\outside.rst", nullptr, "..\\outside.rst"},
        {outside.c_str(), nullptr, outside.c_str()},
        {"missing.rst", nullptr, "missing.rst"},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.rstFile);
      // Stands for the part of a .qst file that describes one quick style, built by hand so that
      // the stored names can be chosen freely.
      PTNSubTree tree("InstanceInfo");
      tree.AddChild(new PTNString("RSTFile", c.rstFile));
      tree.AddChild(new PTNInteger("RSTSegment", 1));
      if (c.symbolFile) tree.AddChild(new PTNString("SymbolFile", c.symbolFile));
      Owned<QSTTitle> style(new QSTTitle(nullptr, "Probe"));
      IMPFatalScope quiet(0);
      EXPECT_EQ(style->Deserialize(&tree), 0);
      // Stops the test when no message was set, because building a std::string from a null pointer
      // is undefined.
      ASSERT_NE(imp_errstring, nullptr);
      EXPECT_NE(std::string(imp_errstring).find(c.named), std::string::npos) << imp_errstring;
      // A refusal leaves the quick style without a table rather than with a half-loaded one.
      EXPECT_EQ(style->GetRST(), nullptr);
    }
    // A table inside the directory with a symbol file that is not there.
    ASSERT_EQ(std::rename(outside.c_str(), (dir + "qst_ttl.rst").c_str()), 0);
    PTNSubTree tree("InstanceInfo");
    tree.AddChild(new PTNString("RSTFile", "qst_ttl.rst"));
    // The segment comes from the quick style that wrote the table, so the table part is valid and
    // the missing symbol file is what remains to cause the refusal.
    tree.AddChild(new PTNInteger("RSTSegment", list.GetDefaultQuickStyle(1)->GetRSTSegment()));
    tree.AddChild(new PTNString("SymbolFile", "gone.sym"));
    Owned<QSTTitle> style(new QSTTitle(nullptr, "Probe"));
    IMPFatalScope quiet(0);
    EXPECT_EQ(style->Deserialize(&tree), 0);
    // Here the message holds the name joined to the directory, where the table cases above look
    // for the name as it was stored.
    EXPECT_NE(std::string(imp_errstring).find(dir + "gone.sym"), std::string::npos) << imp_errstring;
    EXPECT_NE(std::string(imp_errstring).find("SYMBOL file"), std::string::npos);
  });
}

// A quick style whose table has a symbol file saves it beside its table in
// the directory, names it there relative to it, finds it again on reading,
// and deletes it with the quick style.
TEST(SRDQuickStyle, ItsSymbolFileIsKeptInTheDirectory) {
  IN_FRESH_PROCESS([] {
    LayoutApp app;
    const std::string dir = MakeQuickStyleDirectory(app);
    Owned<SRDTitleQSTList> list(new SRDTitleQSTList(nullptr, "@@Title"));
    auto* style = new QSTTitle(list.get(), "Marked", AddTitle(app, 1, 2.64), 1);
    // The symbol file starts outside the quick style directory, so finding qst_ttl.sym there later
    // shows that the save put it in place under a name of its own.
    const std::string scratch = app.dir.file("scratch.sym");
    // Zero is a valid id; -1 is what a quick style without a symbol file answers.
    ASSERT_GE(style->CreateSymbolFile(scratch.c_str()), 0);
    ASSERT_EQ(list->AddQuickStyle(style), 1);
    // A null name selects the list's own file, here title.qst.
    ASSERT_EQ(list->SaveQuickStyleList(nullptr), 1);
    const std::string text = ReadAll(dir + "title.qst");
    EXPECT_NE(text.find("(SymbolFile String \"qst_ttl.sym\")"), std::string::npos) << text;
    EXPECT_TRUE(Exists(dir + "qst_ttl.sym"));
    // Searches for the root of the test's tree, not just the quick style directory, so a leftover
    // path to the scratch file would be caught as well.
    EXPECT_EQ(text.find(app.dir.path()), std::string::npos) << "no absolute path";
    // Destroying a list leaves its files on disk, which the read below depends on. Delete is the
    // call that removes them.
    list.reset();

    Owned<SRDQuickStyleList> read(
        SRDQuickStyleList::ReadQuickStyleFile((dir + "title.qst").c_str(), "SRDTitleQSTList", nullptr));
    ASSERT_NE(read, nullptr);
    SRDQuickStyle* back = read->GetQuickStyle("Marked");
    ASSERT_NE(back, nullptr);
    EXPECT_GE(back->GetSymbolFileId(), 0);
    ASSERT_NE(back->GetSymbolFileName(), nullptr);
    EXPECT_EQ(std::string(back->GetSymbolFileName()), dir + "qst_ttl.sym");
    // Deleting through the list takes both the table and the symbol file off the disk, unlike
    // destroying the objects.
    ASSERT_EQ(read->Delete(back), 1);
    EXPECT_FALSE(Exists(dir + "qst_ttl.sym"));
    EXPECT_FALSE(Exists(dir + "qst_ttl.rst"));
  });
}

TEST(SRDQuickStyle, DeletableFlagGuardsRenamesAndTheElementCarriesTheQuickStyle) {
  IN_FRESH_PROCESS([] {
    LayoutApp app;
    MakeQuickStyleDirectory(app);
    // An empty tree names neither a table nor a symbol file, and reading it still succeeds, so
    // these entries are optional while a bad one is refused.
    PTNSubTree empty("InstanceInfo");
    auto* plain = new QSTTitle(nullptr, "Plain");
    ASSERT_EQ(plain->Deserialize(&empty), 1);
    EXPECT_EQ(plain->IsDeletable(), 1) << "no Deletable key reads as deletable";
    EXPECT_EQ(plain->SetName("Renamed"), 1);
    EXPECT_STREQ(plain->GetNameRef(), "Renamed");
    plain->DestroyNow();

    // The last argument 0 makes it not deletable. The constructor still has to set the first name,
    // although SetName refuses from then on.
    auto* fixed = new QSTTitle(nullptr, "Built in", nullptr, 0);
    EXPECT_STREQ(fixed->GetNameRef(), "Built in") << "a built-in quick style keeps its first name";
    EXPECT_EQ(fixed->SetName("Other"), 0);
    EXPECT_STREQ(fixed->GetNameRef(), "Built in");
    // No source element was given, so the quick style made an element by itself and tied it to its
    // own table.
    ASSERT_NE(fixed->GetElement(), nullptr);
    EXPECT_EQ(fixed->GetElement()->GetRST(), fixed->GetRST());

    // Destroying the element destroys its quick style.
    SRDObject* element = fixed->GetElement();
    element->DestroyNow();
    // The pointer may no longer be dereferenced, so the question goes to the registry, which
    // answers 0 for an object that is gone.
    EXPECT_EQ(GetTYRNRegistry()->Verify(fixed, "QSTTitle"), 0);
  });
}

// Watches one object's destroy event.
struct DestroySeen {
  int seen = 0;
  // The user data is the watcher passed in Watch, so a watcher has to outlive the objects it
  // watches; otherwise the count would be written into a dead local.
  static void CB(XOMEvent* event) { ++static_cast<DestroySeen*>(event->GetUserData())->seen; }
  // An immediate callback runs inside the destroying call, which lets the tests check the count
  // before any Pump.
  void Watch(XOMEvObject* object) { object->AddCallback(WObjectDestroyEvent::Code, CB, EvImmediate, nullptr, this); }
};

// A quick style someone still holds is left whole by Destroy. Let go, it
// ends its table and its element before it is deleted, answering its class
// name whatever its own name; the deletion then finds nothing of its own.
TEST(SRDQuickStyle, DestroyReleasesTheTableAndElementBeforeDeletionUnlessHeld) {
  IN_FRESH_PROCESS([] {
    LayoutApp app;
    MakeQuickStyleDirectory(app);
    // An ordinary name, an empty one and one equal to a derived class's name: the class answer
    // must not depend on any of them.
    for (const char* name : {"Plain", "", "QSTTitle"}) {
      auto* named = new SRDQuickStyle(nullptr, name, 1);
      EXPECT_STREQ(named->GetClassName(), "SRDQuickStyle") << name;
      EXPECT_TRUE(named->IsA("SRDQuickStyle"));
      named->DestroyNow();
    }

    auto* style = new QSTTitle(nullptr, "Held", nullptr, 1);
    SRDObject* element = style->GetElement();
    RSTAbstract* table = style->GetRST();
    ASSERT_NE(element, nullptr);
    ASSERT_NE(table, nullptr);
    style->SetRSTFileName("held.rst");
    // One watcher for each object, so the counts show which of the three was destroyed and how
    // often.
    DestroySeen elementGone, tableGone, styleGone;
    elementGone.Watch(element);
    tableGone.Watch(table);
    styleGone.Watch(style);

    // With this reference held, neither the deferred nor the immediate form of destruction may
    // change anything, so both are tried before the checks.
    style->IncReferenceCount();
    style->Destroy();
    style->DestroyNow();
    EXPECT_EQ(styleGone.seen, 0);
    EXPECT_EQ(style->GetElement(), element);
    EXPECT_EQ(style->GetRST(), table);
    EXPECT_EQ(element->GetRST(), table);
    EXPECT_EQ(style->GetRSTFileName(), "held.rst");
    EXPECT_EQ(GetTYRNRegistry()->Verify(style, "QSTTitle"), 1);

    // The hold has to be released first, or the next Destroy would be ignored like the two before
    // it.
    style->DecReferenceCount();
    // The event and the release of the table and element happen inside this call, but the quick
    // style's own memory stays until Pump. That is why its getters may still be read below.
    style->Destroy();
    EXPECT_EQ(styleGone.seen, 1);
    EXPECT_EQ(elementGone.seen, 1);
    EXPECT_EQ(tableGone.seen, 1);
    EXPECT_EQ(GetTYRNRegistry()->Verify(element, "SRDTitle"), 0);
    EXPECT_EQ(style->GetElement(), nullptr);
    EXPECT_EQ(style->GetRST(), nullptr);
    EXPECT_EQ(style->GetRSTFileName(), "");
    EXPECT_EQ(style->GetRSTSegment(), -1);
    EXPECT_EQ(style->GetSymbolFileId(), -1);
    EXPECT_EQ(style->GetChildCount(), 0);
    EXPECT_EQ(GetTYRNRegistry()->Verify(style, "QSTTitle"), 1) << "deleted at the next deferred deletion";
    Pump();
    EXPECT_EQ(GetTYRNRegistry()->Verify(style, "QSTTitle"), 0);
    EXPECT_EQ(styleGone.seen, 1) << "the deletion sends no second destroy event";
  });
}

// A quick style deleted directly goes through the base's part only: its
// element, a child, is destroyed with it, and nothing reaches back into the
// half-destroyed quick style (checked by the address sanitizer).
TEST(SRDQuickStyle, ADirectDeletionDestroysTheElementWithoutCallingBack) {
  IN_FRESH_PROCESS([] {
    LayoutApp app;
    MakeQuickStyleDirectory(app);
    auto* style = new QSTTitle(nullptr, "Deleted", nullptr, 1);
    SRDObject* element = style->GetElement();
    ASSERT_NE(element, nullptr);
    DestroySeen elementGone, styleGone;
    // The watchers must be attached before the delete, since the objects cannot be reached
    // afterwards.
    elementGone.Watch(element);
    styleGone.Watch(style);
    delete style;
    EXPECT_EQ(styleGone.seen, 1);
    EXPECT_EQ(elementGone.seen, 1);
    EXPECT_EQ(GetTYRNRegistry()->Verify(element, "SRDTitle"), 0);
    // Gives any queued callback that still refers to the deleted quick style its chance to run, so
    // that it would be caught here.
    Pump();
  });
}

TEST(SRDQuickStyleList, DefaultsFollowTheFirstQuickStyleUntilChosen) {
  IN_FRESH_PROCESS([] {
    LayoutApp app;
    const std::string dir = MakeQuickStyleDirectory(app);
    Owned<SRDTitleQSTList> owned(new SRDTitleQSTList(nullptr, "@@Title"));
    SRDTitleQSTList& list = *owned;
    // The numbers 1 and 2 are the page size categories that GetSizeCategory returns; each has a
    // default of its own.
    EXPECT_EQ(list.GetDefaultName(1), "");
    EXPECT_EQ(list.GetDefaultName(2), "");
    EXPECT_EQ(list.GetDefaultQuickStyle(1), nullptr);

    SRDTitle* source = AddTitle(app, 1, 2.64);
    ASSERT_EQ(list.CreateQuickStyle(source), 1);
    ASSERT_EQ(list.CreateQuickStyle(source), 1);
    EXPECT_EQ(list.GetQuickStyleCount(), 2);
    EXPECT_NE(list.GetQuickStyle("Title Quick Style (2)"), nullptr) << "the second name is made unique";
    EXPECT_EQ(list.GetDefaultName(1), "Title Quick Style");
    EXPECT_EQ(list.GetDefaultName(2), "Title Quick Style");
    // An unknown name is refused, and the next lines show that choosing a default for category 2
    // leaves category 1 alone.
    EXPECT_EQ(list.SetDefault("No such style", 2), 0);
    EXPECT_EQ(list.SetDefault("Title Quick Style (2)", 2), 1);
    EXPECT_EQ(list.GetDefaultName(2), "Title Quick Style (2)");
    EXPECT_EQ(list.GetDefaultName(1), "Title Quick Style");

    // Every save keeps the former file as ".bak" and writes only in the
    // directory.
    ASSERT_EQ(list.SaveQuickStyleList(nullptr), 1);
    const std::string before = ReadAll(dir + "title.qst");
    // Deleting saves the list again by itself, so the file written just before becomes title.bak.
    ASSERT_EQ(list.Delete("Title Quick Style"), 1);
    EXPECT_EQ(ReadAll(dir + "title.bak"), before);
    EXPECT_EQ(list.GetQuickStyleCount(), 1);
    // The closing quote is part of the search text, so the remaining "Title Quick Style (2)" does
    // not count as a match.
    EXPECT_EQ(ReadAll(dir + "title.qst").find("\"Title Quick Style\""), std::string::npos);
    EXPECT_FALSE(Exists(dir + "qst_ttl.rst")) << "the deleted quick style's table file goes with it";
    EXPECT_TRUE(Exists(list.GetQuickStyle("Title Quick Style (2)")->GetRSTFileName()));
    // Parent steps, absolute paths, subdirectories and an empty name are all refused; a save
    // accepts a plain file name in the directory.
    for (const char* bad : {"../escape.qst", "/tmp/escape.qst", "sub/x.qst", "..", ""})
      EXPECT_EQ(list.SaveQuickStyleList(bad), 0) << bad;
    EXPECT_FALSE(Exists(app.dir.file("escape.qst")));

    // An older version number in the section line still reads.
    std::string text = ReadAll(dir + "title.qst");
    // Exactly the section line is cut out and replaced by a stray line and a header in lower case
    // with another number, so the reader has to skip to the section and compare its name without
    // regard to case.
    text.replace(0, std::string("[QuickStyles1.00]").size(), "stray line\n[quickstyles2.50]");
    // The temporary stream is closed at the end of the statement, so the text is on disk before
    // the read that follows.
    std::ofstream(dir + "old.qst") << text;
    SRDQuickStyleList* read =
        SRDQuickStyleList::ReadQuickStyleFile((dir + "old.qst").c_str(), "SRDTitleQSTList", nullptr);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetQuickStyleCount(), 1);
    EXPECT_EQ(read->GetDefaultName(2), "Title Quick Style (2)");
    read->DestroyNow();
    IMPFatalScope quiet(0);
    // The same file read without trouble above; asking for another list class is enough to get
    // null.
    EXPECT_EQ(SRDQuickStyleList::ReadQuickStyleFile((dir + "old.qst").c_str(), "SRDNeatlineQSTList", nullptr), nullptr);
  });
}

TEST(SRDQuickStyleList, TheWalkNamesAndObjectFormsFollowTheChildren) {
  IN_FRESH_PROCESS([] {
    LayoutApp app;
    MakeQuickStyleDirectory(app);
    Owned<SRDTitleQSTList> owned(new SRDTitleQSTList(nullptr, "@@Title"));
    SRDTitleQSTList& list = *owned;
    // The position of the walk is kept in the list. Until First is called there is none, and Next
    // does not start one.
    EXPECT_EQ(list.Current(), nullptr) << "no walk yet";
    EXPECT_EQ(list.Next(), nullptr);
    EXPECT_EQ(list.First(), nullptr) << "an empty list";
    EXPECT_EQ(list.GetQuickStyleNames(nullptr), nullptr);

    SRDTitle* source = AddTitle(app, 1, 2.64);
    for (int i = 0; i < 3; ++i) ASSERT_EQ(list.CreateQuickStyle(source), 1);
    std::vector<std::string> walked;
    // Because the list itself holds the position, two walks over one list cannot be nested; a
    // First inside the loop would move this one.
    for (SRDQuickStyle* style = list.First(); style; style = list.Next()) {
      EXPECT_EQ(list.Current(), style);
      walked.push_back(style->GetNameString());
    }
    EXPECT_EQ(walked,
              (std::vector<std::string>{"Title Quick Style", "Title Quick Style (2)", "Title Quick Style (3)"}));
    EXPECT_EQ(list.Current(), nullptr) << "past the end";
    EXPECT_EQ(list.Next(), nullptr);
    // The array ends with a null entry, so three names take four places, and the caller frees it
    // with DestroyStringList.
    char** names = list.GetQuickStyleNames(nullptr);
    ASSERT_NE(names, nullptr);
    EXPECT_STREQ(names[2], "Title Quick Style (3)");
    EXPECT_EQ(names[3], nullptr);
    DestroyStringList(names);

    // The object forms act only on the list's own quick styles.
    SRDQuickStyle* third = list.GetQuickStyle("Title Quick Style (3)");
    Owned<SRDTitleQSTList> other(new SRDTitleQSTList(nullptr, "@@Title"));
    ASSERT_EQ(other->CreateQuickStyle(source), 1);
    // It carries the same name as the first quick style of the other list, so the refusals below
    // show that the object forms compare objects and not names.
    SRDQuickStyle* stranger = other->First();
    EXPECT_EQ(list.SetDefault(stranger, 2), 0);
    // The cast picks the object form, since a bare null pointer could also stand for the name.
    EXPECT_EQ(list.SetDefault(static_cast<SRDQuickStyle*>(nullptr), 2), 0);
    EXPECT_EQ(list.SetDefault(third, 2), 1);
    EXPECT_EQ(list.GetDefaultName(2), "Title Quick Style (3)");
    EXPECT_EQ(list.GetDefaultName(1), "Title Quick Style");
    EXPECT_EQ(list.Remove(stranger), 0);
    EXPECT_EQ(list.Delete(stranger), 0);
    EXPECT_EQ(other->GetQuickStyleCount(), 1);

    third->SetDeletable(0);
    EXPECT_EQ(list.RenameQuickStyle(third, "Renamed"), 0) << "a built-in quick style keeps its name";
    third->SetDeletable(1);
    EXPECT_EQ(list.RenameQuickStyle(third, "Renamed"), 1);
    // Renaming keeps the object, so pointers to it stay valid and the new name finds it.
    EXPECT_EQ(list.GetQuickStyle("Renamed"), third);

    // Removing takes a quick style out alive; the walk starts again.
    EXPECT_EQ(list.Remove("Renamed"), 1);
    EXPECT_EQ(list.GetQuickStyleCount(), 2);
    EXPECT_EQ(third->GetParent(), nullptr);
    EXPECT_EQ(list.UpdatePreview("Renamed", 1), 0) << "no longer the list's";
    // Once removed it has no parent to destroy it, so whoever called Remove has to.
    third->DestroyNow();
    EXPECT_EQ(list.First()->GetNameString(), "Title Quick Style");
    EXPECT_EQ(list.Delete(list.First()), 1);
    EXPECT_EQ(list.First()->GetNameString(), "Title Quick Style (2)");
  });
}

TEST(SRDQuickStyleList, ANeatlineLookComesBackFromItsFile) {
  IN_FRESH_PROCESS([] {
    LayoutApp app;
    const std::string dir = MakeQuickStyleDirectory(app);
    // Four different spacings, so that a mix-up of sides in writing or reading would show in the
    // values read back.
    auto* source = new SRDNeatline(app.surround, "@@Neatline", nullptr, nullptr, 3, 4, 5, 6, 1, 1, 1, 4);
    app.surround->AddSurroundElement(source);
    Owned<SRDNeatlineQSTList> list(new SRDNeatlineQSTList(nullptr, "@@Neatline"));
    ASSERT_EQ(list->CreateQuickStyle(source), 1);
    EXPECT_TRUE(Exists(dir + "neatline.qst"));
    EXPECT_TRUE(Exists(dir + "qst_nl.rst"));
    Owned<SRDQuickStyleList> read(
        SRDQuickStyleList::ReadQuickStyleFile((dir + "neatline.qst").c_str(), "SRDNeatlineQSTList", nullptr));
    ASSERT_NE(read, nullptr);
    SRDQuickStyle* style = read->GetDefaultQuickStyle(1);
    ASSERT_NE(style, nullptr);
    EXPECT_STREQ(style->GetClassName(), "QSTNeatline");
    auto* stored = dynamic_cast<SRDNeatline*>(style->GetElement());
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->GetRST(), style->GetRST());
    EXPECT_DOUBLE_EQ(stored->GetTopSpacing(), 3);
    EXPECT_DOUBLE_EQ(stored->GetBottomSpacing(), 4);
    EXPECT_FALSE(StyleOf(stored, "Neatline").empty());
    EXPECT_EQ(StyleOf(stored, "Neatline"), StyleOf(source, "Neatline"));
  });
}

TEST(SRDQuickStyleList, ThePageSizeOfTheAreaChoosesTheCategory) {
  IN_FRESH_PROCESS([] {
    LayoutApp app;
    Owned<SRDBorderQSTList> list(new SRDBorderQSTList(nullptr, "@@Border"));
    // Without an area to measure, category 1 is the answer.
    EXPECT_EQ(list->GetSizeCategory(nullptr), 1);
    struct Case {
      double width, height;
      int category;
    } cases[] = {{300, 450, 2}, {200, 300, 1}, {100, 80, 1}};
    for (const Case& c : cases) {
      // 1:1000, so a metre on the ground is a millimetre on the paper.
      auto* area = new TYRNMapArea(app.map, 0, 0, 0, 0, 0, c.height, c.width, 0, 1000, "Sized", 1);
      const ANCRect rect = area->GetPaperRect();
      // Confirms that the area has the intended paper size before its category is judged. For the
      // first case, 300 m of ground at 1:1000 must give 300 mm of paper.
      EXPECT_NEAR(rect.x1 - rect.x0, c.width, 1e-6);
      EXPECT_EQ(list->GetSizeCategory(area), c.category) << c.width << " x " << c.height;
      area->DestroyNow();
    }
    EXPECT_EQ(list->CreateQuickStyle(nullptr), 0);
    Owned<SRDGridQSTList> grids(new SRDGridQSTList(nullptr, "@@Grid"));
    auto* neatline = new SRDNeatline(app.surround, "@@Neatline", nullptr, nullptr, 0, 0, 0, 0, 1, 1, 1, 4);
    app.surround->AddSurroundElement(neatline);
    EXPECT_EQ(grids->CreateQuickStyle(neatline), 0) << "no grid quick styles here yet";
  });
}

TEST(SRDQuickStyleManager, FindsTheDirectoryAndKeepsEightLists) {
  IN_FRESH_PROCESS([] {
    LayoutApp app;
    std::string found;
    // Without a quick style directory in the installation, the user's
    // tree serves.
    ASSERT_EQ(SRDQuickStyleManager::SearchQuickStyleDirectory(&found), 1);
    // The directory inside the installation does not exist yet, so the search must settle on
    // another place; once it has been made, the same call finds it, so the earlier answer is not
    // kept.
    EXPECT_NE(found, app.dir.file("qkstyles") + "/");
    EXPECT_EQ(found.back(), '/');
    const std::string dir = app.dir.file("qkstyles") + "/";
    mkdir(dir.c_str(), 0755);
    ASSERT_EQ(SRDQuickStyleManager::SearchQuickStyleDirectory(&found), 1);
    EXPECT_EQ(found, dir);

    Owned<TYRNObject> application(new TYRNObject(nullptr, "Application"));
    SRDQuickStyleManager* manager = SRDQuickStyleManager::Instance(application.get());
    ASSERT_NE(manager, nullptr);
    // The manager belongs to the application object: asking again with the same one gives the same
    // manager.
    EXPECT_EQ(SRDQuickStyleManager::Instance(application.get()), manager);
    EXPECT_EQ(GetQuickStyleDirectory(), dir);
    const char* names[] = {"Neatline", "Border", "Grid", "Legend", "Logo", "North Arrow", "Scalebar", "Title"};
    for (int kind = 0; kind < 8; ++kind) {
      ASSERT_NE(manager->GetList(kind), nullptr) << kind;
      EXPECT_EQ(manager->GetList(kind)->GetName(), names[kind]);
      EXPECT_EQ(manager->GetList(kind)->GetQuickStyleCount(), 0);
    }
    // The kinds run from 0 to 7 in the order of the names above, and a number on either side of
    // that range gives null.
    EXPECT_EQ(manager->GetList(8), nullptr);
    EXPECT_EQ(manager->GetDefaultQuickStyle(-1, nullptr), nullptr);

    // A default chosen through the manager is written at once.
    SRDTitle* source = AddTitle(app, 3, 2.64);
    AddTitle(app, 1, 2.64);
    SRDQuickStyleList* titles = manager->GetList(7);
    ASSERT_EQ(titles->CreateQuickStyle(source), 1);
    ASSERT_EQ(titles->CreateQuickStyle(source), 1);
    const std::string before = ReadAll(dir + "title.qst");
    // A null area means category 1, and the later lookup with a null area asks for the same
    // category.
    ASSERT_EQ(manager->SetDefaultQuickStyle(7, "Title Quick Style (2)", nullptr), 1);
    EXPECT_EQ(ReadAll(dir + "title.bak"), before);
    EXPECT_NE(ReadAll(dir + "title.qst").find("Title Quick Style (2)\""), std::string::npos);

    // A new manager reads what the old one wrote.
    application.reset();
    // Destroying the application took its manager along and cleared the directory, so the next
    // manager has to find the directory and read the files anew.
    EXPECT_EQ(GetQuickStyleDirectory(), "");
    application.reset(new TYRNObject(nullptr, "Application"));
    manager = SRDQuickStyleManager::Instance(application.get());
    ASSERT_NE(manager, nullptr);
    ASSERT_EQ(manager->GetList(7)->GetQuickStyleCount(), 2);
    SRDQuickStyle* chosen = manager->GetDefaultQuickStyle(7, nullptr);
    ASSERT_NE(chosen, nullptr);
    EXPECT_STREQ(chosen->GetNameRef(), "Title Quick Style (2)");
    // Both quick styles came from a source with alignment 3, so this shows that the element was
    // read back and not made with default values.
    EXPECT_EQ(dynamic_cast<SRDTitle*>(chosen->GetElement())->GetAlignment(), 3);

    // A quick style read back still takes its own table file when deleted.
    SRDQuickStyle* first = manager->GetList(7)->GetQuickStyle("Title Quick Style");
    ASSERT_NE(first, nullptr);
    // Copied before the deletion, because the quick style and its name are gone when Delete
    // returns.
    const std::string table = first->GetRSTFileName();
    EXPECT_EQ(table, dir + "qst_ttl.rst");
    ASSERT_EQ(manager->GetList(7)->Delete("Title Quick Style"), 1);
    EXPECT_FALSE(Exists(table));
  });
}

// A quick style file may only build quick style objects.
TEST(SRDQuickStyleList, AFileNamingOtherClassesIsNotRead) {
  IN_FRESH_PROCESS([] {
    LayoutApp app;
    const std::string dir = MakeQuickStyleDirectory(app);
    // The text is well formed and its outer class is the expected one. The nested class alone
    // makes the whole file unreadable, rather than being skipped.
    std::ofstream(dir + "title.qst") << "[QuickStyles1.00]\n(SRDTitleQSTList SubTree\n  (Name String \"Title\")\n"
                                        "  (SRDSurround SubTree\n    (Name String \"Intruder\")\n  )\n)\n";
    EXPECT_EQ(SRDQuickStyleList::ReadQuickStyleFile((dir + "title.qst").c_str(), "SRDTitleQSTList", nullptr), nullptr);
    // Nor is a broken one: the manager then keeps an empty list.
    std::ofstream(dir + "title.qst") << "[QuickStyles1.00]\n(SRDTitleQSTList SubTree\n  (Name\n";
    // The text breaks off inside an entry with its brackets still open, and the reader gives null
    // instead of a partly filled list.
    EXPECT_EQ(SRDQuickStyleList::ReadQuickStyleFile((dir + "title.qst").c_str(), "SRDTitleQSTList", nullptr), nullptr);
  });
}

}  // namespace
}  // namespace srdquickstyle_test
