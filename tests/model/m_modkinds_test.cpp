/*
 * Checks how batch and mega module definitions carry out Execute, with a recording process
 * function to show which modules ran. Definitions are parsed from text, and a Recorder created in
 * a fresh process sets the temporary home and registers the function that the definitions name as
 * KindsRecord. A run leaves the short names of the modules it reached in a shared vector, which
 * the tests compare with the result codes. The Recorder has to exist before a definition naming
 * KindsRecord is executed.
 */
#include "model/m_modkinds.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <memory>
#include <string>
#include <vector>

#include "base/low/environment.h"
#include "base/low/impinfo.h"
#include "base/xom/parsetree.h"
#include "model/m_module.h"
#include "modeltest.h"
#include "slvorn/vornsymbols.h"
#include "testsupport.h"

namespace m_modkinds_test {

namespace {

std::vector<std::string>* gRan = nullptr;

// Returns 1 even when no vector is set, so a result of 1 alone does not prove that this function
// ran; the script cases below also give 1 without it, which is why the tests count the runs too.
int Record(MModule* module, void*) {
  if (gRan) gRan->push_back(module->GetShortName());
  return 1;
}

// Inside the fresh process: the installation and the process function that
// records the modules it ran.
struct Recorder {
  std::vector<std::string> ran;
  explicit Recorder(const TempDir& home) {
    IMPSetZYQHome(home.path().c_str());
    IMPInfo.argc = 0;
    RegisterProcessFunction("KindsRecord", "", Record);
    // The global keeps the address of this object's own member, so the Recorder must stay where it
    // was built. Two at a time would share the pointer, and the first one destroyed would clear it
    // for both.
    gRan = &ran;
  }
  ~Recorder() { gRan = nullptr; }
};

std::string Batch(const std::string& name, const std::string& keys) {
  return "(MSBatchModule SubTree\n" + keys + "(MStaticModule SubTree\n(Name String \"" + name + "\")\n)\n)\n";
}

template <class Kind>
std::unique_ptr<Kind> Read(const std::string& text) {
  // The tree is freed on return, so the kind has to take over in its constructor whatever it needs
  // later.
  std::unique_ptr<PTNSubTree> tree(modeltest::ParseText(text));
  return std::make_unique<Kind>(tree.get());
}

}  // namespace

TEST(ModuleKinds, BatchModulesRunTheScriptFunctionWhenOneIsNamed) {
  TempDir home;
  const std::string script = home.file("KindFuncs.vrn");
  WriteFile(script,
            "DEFINE FUNCTION Stops(m)\nSTOP\nENDDEFINE\n"
            "DEFINE FUNCTION Zero(m)\nRETURN (0)\nENDDEFINE\n"
            "DEFINE FUNCTION Text(m)\nRETURN (\"done\")\nENDDEFINE\n");
  const std::string unloaded = home.file("NeverLoaded.vrn");
  WriteFile(unloaded, "DEFINE FUNCTION NeverSeen(m)\nRETURN (1)\nENDDEFINE\n");
  IN_FRESH_PROCESS([&] {
    Recorder recorder(home);
    std::vector<std::string>& ran = recorder.ran;
    const std::string pf = "(ProcessFunc String \"KindsRecord\")\n";
    auto vorn = [&](const char* function) {
      return "(ProcessScript String \"" + script + "\")\n(ProcessVORNFunc String \"" + function + "\")\n";
    };
    // In the first row both functions are named and Zero gives 0 with no recorded run, so the
    // process function was skipped. A STOP and a text result both count as 1, while a missing
    // function gives 0.
    struct Case {
      std::string keys;
      int result;
      size_t processRuns;
    } cases[] = {
        {pf + vorn("Zero"), 0, 0},  // the script function alone decides
        {pf + "(ProcessScript String \"" + unloaded + "\")\n", 1, 1},
        {vorn("Stops"), 1, 0},
        {vorn("Text"), 1, 0},
        {vorn("Missing"), 0, 0},
        {"", 0, 0},
    };
    for (const Case& c : cases) {
      ran.clear();
      auto definition = Read<MSBatchModule>(Batch("Scripted", c.keys));
      MModule module(1, definition.get(), nullptr);
      EXPECT_EQ(definition->Execute(&module), c.result) << c.keys;
      EXPECT_EQ(ran.size(), c.processRuns) << c.keys;
    }
    // A script file named without a script function is never loaded.
    EXPECT_EQ(FindSymbolId("NeverSeen"), 0);
  });
}

TEST(ModuleKinds, MegaModulesRunTheirCurrentInnerModule) {
  TempDir home;
  mkdir(home.file("etc").c_str(), 0755);
  const std::string pf = "(ProcessFunc String \"KindsRecord\")\n";
  WriteFile(home.file("etc/modules.def"),
            "(Root SubTree\n" + Batch("First", pf) + Batch("Second", pf) + Batch("Third", pf) + ")\n");
  IN_FRESH_PROCESS([&] {
    Recorder recorder(home);
    std::vector<std::string>& ran = recorder.ran;
    auto mega = Read<MSMegaModule>("(MSMegaModule SubTree\n(ModuleList String \"First|Second|Third\")\n" + pf +
                                   "(MStaticModule SubTree\n(Name String \"Mega\")\n)\n)\n");
    EXPECT_TRUE(mega->IsMegaModule());
    MModule module(1, mega.get(), nullptr);
    ASSERT_EQ(module.GetInnerModules().GetCount(), 3);
    // Indexes start at 0, so 2 picks Third. Mega names KindsRecord as well, and the single
    // recorded name shows that the run went to the inner module alone.
    module.SetCurrentIndex(2);
    EXPECT_EQ(mega->Execute(&module), 1);
    EXPECT_EQ(ran, std::vector<std::string>{"Third"});

    // Written and read back, the definition has lost its module list.
    std::unique_ptr<PTNSubTree> written(mega->Serialize());
    EXPECT_EQ(written->GetChild("ModuleList"), nullptr);
    EXPECT_STREQ(written->GetChildAsString("ProcessFunc"), "KindsRecord");
    MSMegaModule again(written.get());
    EXPECT_EQ(again.GetSubModuleNames(), nullptr);

    // Without inner modules there is nothing to hand the run to.
    ran.clear();
    auto empty = Read<MSMegaModule>("(MSMegaModule SubTree\n(ModuleList String \"\")\n)\n");
    EXPECT_TRUE(empty->IsMegaModule());
    MModule lonely(2, empty.get(), nullptr);
    EXPECT_EQ(empty->Execute(&lonely), 0);
    EXPECT_TRUE(ran.empty());
  });
}

}  // namespace m_modkinds_test
