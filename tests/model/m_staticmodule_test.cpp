/*
 * Checks how the module library is found, read and searched, and how the text of one definition
 * turns into an object and back into a tree. The library tests write files through Installation or
 * a bare TempDir and then work inside IN_FRESH_PROCESS, because the loaded list, the home
 * directory and the program arguments are state of the whole process. Inside that process the
 * setup has to come before the first lookup, since the lookup itself starts the loading. The
 * definition tests skip the files: they pass text to MakeDefinition, own the result, and read
 * warnings from a TraceCapture made beforehand.
 */
#include "model/m_staticmodule.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <memory>
#include <string>

#include "base/low/environment.h"
#include "base/low/imperror.h"
#include "base/low/impinfo.h"
#include "base/xom/parsetree.h"
#include "model/m_staticparam.h"
#include "modeltest.h"
#include "testsupport.h"

namespace m_staticmodule_test {

namespace {

using modeltest::InputGroup;
using modeltest::MakeDefinition;
using modeltest::Parameter;

// Nests the common keys in an MStaticModule node inside an MSBatchModule node. The name goes in
// unescaped and may hold a bar, as in "Add|First add"; `more` has to end with a newline because
// the closing bracket follows it directly.
std::string Definition(const std::string& name, const std::string& more = "") {
  return "(MSBatchModule SubTree\n(MStaticModule SubTree\n(Name String \"" + name + "\")\n" + more + ")\n)\n";
}

// The categories a stand-in tree knows, and what was filed into them.
std::vector<std::string>* gFiled = nullptr;
// Answers 0 for a path it does not know, which is how the definition learns that a category is
// missing. gFiled has to point at a living vector before a known path arrives.
int FileInto(const char* path, MStaticModule* module) {
  std::string p = path;
  if (p != "Imagery|Arithmetic" && p != "Utilities") return 0;
  gFiled->push_back(p + ":" + module->GetShortName());
  return 1;
}

// An installation whose etc holds the library file, plus a further file
// named after "-loadmodules"; the body runs in a process of its own, where
// the library is not loaded yet.
struct Installation {
  TempDir home;
  // Use() hands out a pointer into this string, so the Installation has to outlive the lookups
  // made after it.
  std::string extra;
  explicit Installation(const std::string& modulesDef, const std::string& extraFile = "") {
    mkdir(home.file("etc").c_str(), 0755);
    WriteFile(home.file("etc/modules.def"), "(Root SubTree\n" + modulesDef + ")\n");
    extra = home.file("extra.def");
    WriteFile(extra, "(Root SubTree\n" + extraFile + ")\n");
  }
  // Changes state of the whole process, so it is called inside the fresh process and ahead of the
  // first lookup, which would otherwise load without the home directory, the arguments or the
  // reader for MSBatchModule nodes.
  void Use() {
    IMPSetZYQHome(home.path().c_str());
    // Static because IMPInfo keeps the pointer after Use() returns. Slot 2 is filled in at run
    // time, and the closing null is not part of the argc of 3.
    static char* args[] = {const_cast<char*>("brisel"), const_cast<char*>("-LoadModules"), nullptr, nullptr};
    args[2] = const_cast<char*>(extra.c_str());
    IMPInfo.args = args;
    IMPInfo.argc = 3;
    MStaticModule::RegisterNodeReader("MSBatchModule", modeltest::ReadStandIn);
  }
};

}  // namespace

TEST(ModuleLibrary, TheFirstDefinitionOfANameWinsAcrossFiles) {
  Installation install(Definition("Add|First add") + Definition("add|Second add") + "(MCategory SubTree\n)\n" +
                           "(Stray String \"skipped\")\n",
                       Definition("ADD|From the extra file") + Definition("Extra|Only in the extra file"));
  IN_FRESH_PROCESS([&] {
    install.Use();
    EXPECT_FALSE(MStaticModule::IsModuleListLoaded());
    // This lookup is what loads the list; the line before shows that nothing was loaded until now.
    MStaticModule* found = MStaticModule::GetNamedStaticModule("aDD");
    ASSERT_NE(found, nullptr);
    EXPECT_STREQ(found->GetLongName(), "First add");
    // "Add", "add", "ADD" and "Extra" make four: later definitions of a name stay in the list and
    // merely lose the lookup by name. The category and the stray string add nothing.
    EXPECT_EQ(MStaticModule::GetStaticModuleList()->GetCount(), 4);
    ASSERT_NE(MStaticModule::GetNamedStaticModule("Extra"), nullptr);
    // The long name still reaches the shadowed second definition, at index 1 because the list
    // keeps the order of the file.
    EXPECT_EQ(MStaticModule::GetLongNamedStaticModule("second ADD"), (*MStaticModule::GetStaticModuleList())[1]);
    EXPECT_EQ(MStaticModule::GetNamedStaticModule(nullptr), nullptr);
    EXPECT_EQ(MStaticModule::GetNamedStaticModule("Missing"), nullptr);
  });
}

TEST(ModuleLibrary, AMissingLibraryFileIsAnErrorAndTheNextLookupTriesAgain) {
  TempDir home;
  IN_FRESH_PROCESS([&] {
    IMPSetZYQHome(home.path().c_str());
    IMPInfo.argc = 0;
    MStaticModule::RegisterNodeReader("MSBatchModule", modeltest::ReadStandIn);
    // Just a non-null marker to start from; it is compared and not dereferenced.
    MStaticModule* found = reinterpret_cast<MStaticModule*>(1);
    // The trap answers 0 when the body ended in an error and 1, as further down, when it ran
    // through.
    EXPECT_EQ(IMPTrapHere([&] { found = MStaticModule::GetNamedStaticModule("Add"); }), 0);
    EXPECT_EQ(imp_errno, 3);
    EXPECT_NE(std::string(imp_errstring).find("Unable to find modules.def file.\n"), std::string::npos);
    // A failed load must not count as loaded, or the file written next would not be read by the
    // second lookup.
    EXPECT_FALSE(MStaticModule::IsModuleListLoaded());
    mkdir((home.path() + "/etc").c_str(), 0755);
    WriteFile(home.file("etc/modules.def"), "(Root SubTree\n" + Definition("Add") + ")\n");
    EXPECT_EQ(IMPTrapHere([&] { found = MStaticModule::GetNamedStaticModule("Add"); }), 1);
    EXPECT_NE(found, nullptr);
  });
}

TEST(ModuleLibrary, AFurtherFileWithASyntaxErrorLeavesTheLibraryAsItWas) {
  // "Lost" is complete in itself, but the node after it is never closed. The file is taken as a
  // whole or not at all, so the count stays at 1.
  Installation install(Definition("Before"), Definition("Lost") + "(Broken SubTree\n(Name Nonsense\n");
  IN_FRESH_PROCESS([&] {
    install.Use();
    EXPECT_NE(MStaticModule::GetNamedStaticModule("Before"), nullptr);
    EXPECT_EQ(MStaticModule::GetNamedStaticModule("Lost"), nullptr);
    EXPECT_EQ(MStaticModule::GetStaticModuleList()->GetCount(), 1);
  });
}

TEST(ModuleDefinition, NamesSplitAtBars) {
  struct Case {
    const char* name;
    const char* shortName;
    const char* longName;
  } cases[] = {{"Plain", "Plain", ""}, {"Short|Long name", "Short", "Long name"}, {"One|Two|Three", "One", ""}};
  // Two parts give a short and a long name. With three parts the first is still the short name,
  // but the long name stays empty instead of becoming "Two".
  for (const Case& c : cases) {
    std::unique_ptr<MStaticModule> d(MakeDefinition(std::string("(Name String \"") + c.name + "\")\n"));
    EXPECT_STREQ(d->GetShortName(), c.shortName) << c.name;
    EXPECT_STREQ(d->GetLongName(), c.longName) << c.name;
  }
  // A second Name of three parts keeps the long name of the first.
  std::unique_ptr<MStaticModule> d(MakeDefinition("(Name String \"A|Kept\")\n(Name String \"B|x|y\")\n"));
  EXPECT_STREQ(d->GetShortName(), "B");
  EXPECT_STREQ(d->GetLongName(), "Kept");
}

TEST(ModuleDefinition, DefaultsAndKeysOfTheWrongType) {
  // Has to exist before MakeDefinition, since the messages come while the text is being read.
  TraceCapture trace(1);
  std::unique_ptr<MStaticModule> d(
      MakeDefinition("(Name String \"Plain\")\n(Comment Integer 4)\n(Oddity String \"x\")\n"));
  EXPECT_STREQ(d->GetAuthor(), "ZYQ");
  EXPECT_STREQ(d->GetIconFileName(), "m_mod000.tif");
  EXPECT_STREQ(d->GetHelpFile(), "modeler|Default");
  EXPECT_STREQ(d->GetComment(), "");
  size_t unknown = 0;
  for (const std::string& call : trace.calls())
    if (call == "<MStaticModule::Initialize - Unknown token in modules.def>\n") ++unknown;
  // One for Oddity and one for Comment, which is known as a String but comes here as an Integer.
  // The type is part of the match, so the comment above stays empty.
  EXPECT_EQ(unknown, 2u);
}

TEST(ModuleDefinition, AnUnregisteredConfigChangeFunctionIsTracedOnce) {
  TraceCapture trace(3);
  std::unique_ptr<MStaticModule> d(
      MakeDefinition("(Name String \"Cfg\")\n(ConfigChangePF String \"NoSuchChangePF\")\n"));
  EXPECT_EQ(d->GetConfigChangeFunction(), nullptr);
  size_t traced = 0;
  for (const std::string& call : trace.calls())
    if (call == "<MStaticModule Cfg's ConfigChangePF NoSuchChangePF not found>\n") ++traced;
  // Counted after the getter has been called as well, so asking for the function adds no second
  // message.
  EXPECT_EQ(traced, 1u);
  // Without a function a change does nothing.
  d->ConfigChange(nullptr, nullptr);
}

TEST(ModuleDefinition, AMissingCategoryLeavesTheOthers) {
  std::vector<std::string> filed;
  gFiled = &filed;
  MStaticModule::SetCategoryFiler(FileInto);
  TraceCapture trace(2);
  std::unique_ptr<MStaticModule> d(
      MakeDefinition("(CategoryList String \"Imagery|Arithmetic Nowhere Utilities\")\n(Name String \"Cat\")\n"));
  // The filer writes through gFiled into a local vector, so it is taken out before that vector
  // goes.
  MStaticModule::SetCategoryFiler(nullptr);
  // CategoryList stands before Name in the text, yet the entries carry "Cat": filing has to wait
  // until the name is known.
  EXPECT_EQ(filed, (std::vector<std::string>{"Imagery|Arithmetic:Cat", "Utilities:Cat"}));
  EXPECT_NE(trace.text().find("<Unable to find category `Nowhere' for module `Cat'>\n"), std::string::npos);
}

TEST(ModuleDefinition, ParameterGroupsStopAtTwenty) {
  std::string groups;
  // One group more than the limit, each with a parameter of its own, so that P21 shows whether the
  // surplus group was dropped with its contents.
  for (int g = 1; g <= 21; ++g)
    groups += InputGroup("(GroupName String \"Group" + std::to_string(g) + "\")\n" +
                         Parameter("(Name String \"P" + std::to_string(g) + "\")\n"));
  TraceCapture trace(1);
  std::unique_ptr<MStaticModule> d(MakeDefinition("(Name String \"Groups\")\n" + groups));
  EXPECT_EQ(d->GetParameterGroupCount(), 20);
  EXPECT_STREQ(d->GetParameterGroupName(19), "Group20");
  EXPECT_EQ(d->GetNamedParameter("P21"), nullptr);
  ASSERT_NE(d->GetNamedParameter("p20"), nullptr);
  EXPECT_STREQ(d->GetNamedParameter("P20")->GetGroup(), "Group20");
  EXPECT_NE(trace.text().find("more than 20 parameter groups"), std::string::npos);
}

TEST(ModuleDefinition, SerializeWritesTheKeysInOrder) {
  std::unique_ptr<MStaticModule> d(MakeDefinition("(Name String \"Ser|Serial\")\n(Comment String \"c\")\n" +
                                                  InputGroup(Parameter("(Name String \"A\")\n"))));
  std::unique_ptr<PTNSubTree> tree(d->Serialize());
  std::vector<std::string> keys;
  for (int i = 0; i < tree->GetChildren().GetCount(); ++i)
    keys.push_back(static_cast<XOMParseTreeNode*>(tree->GetChildren()[i])->GetName());
  // Keys the text did not give, such as IconFileName and Date, are written too.
  EXPECT_EQ(keys, (std::vector<std::string>{"Name", "IconFileName", "CompatVersions", "Dovire", "HelpFile", "Date",
                                            "Comment", "KeyWords", "CategoryList", "ModelFileName", "ConfigChangePF",
                                            "InputParameters"}));
  EXPECT_STREQ(tree->GetChildAsString("Name"), "Ser|Serial");
}

}  // namespace m_staticmodule_test
