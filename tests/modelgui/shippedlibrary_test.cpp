// The module library the program ships: every definition reads whole, runs
// a function the program registers, is filed where the librarian lists it
// and has its picture in the installation; the canvas's common modules are
// all there.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <set>
#include <string>

#include "base/low/diskfile.h"
#include "base/low/environment.h"
#include "base/low/impinfo.h"
#include "model/m_modkinds.h"
#include "model/m_staticmodule.h"
#include "model/m_staticport.h"
#include "model/m_streaming.h"
#include "modelgui/modelapp.h"
#include "testsupport.h"

namespace shippedlibrary_test {
namespace {

// The source tree's share folder.
std::string ShareFolder() {
  std::string file = __FILE__;
  for (int i = 0; i < 3; ++i) file = file.substr(0, file.rfind('/'));
  return file + "/share";
}

// The sub-category path ("Top|Sub") under which a definition is filed.
std::string FiledUnder(const MStaticModule* definition) {
  XOMArray* tops = MCategory::GetCategoryList();
  for (int i = 0; tops && i < tops->GetCount(); ++i) {
    auto* top = static_cast<MCategory*>((*tops)[i]);
    for (int j = 0; j < top->GetChildren().GetCount(); ++j) {
      auto* sub = dynamic_cast<MCategory*>(top->GetChildren()[j]);
      for (int k = 0; sub && k < sub->GetChildren().GetCount(); ++k)
        if (sub->GetChildren()[k] == definition) return std::string(top->GetName()) + "|" + sub->GetName();
    }
  }
  return "";
}

}  // namespace

TEST(ShippedModuleLibrary, EveryDefinitionRunsARegisteredFunctionAndIsListedWithItsPicture) {
  // The build puts the library into its group tree; the pictures stay in
  // the installation's etc folder.
  TempDir group;
  mkdir(group.file("etc").c_str(), 0755);
  ASSERT_TRUE(DKCopy((ShareFolder() + "/modeller/modules.def").c_str(), group.file("etc/modules.def").c_str()));
  IN_FRESH_PROCESS([&] {
    IMPSetZYQHome(ShareFolder().c_str());
    setenv("ZYQGROUP", group.path().c_str(), 1);
    IMPInfo.argc = 0;
    // The editor's application object reads the library, as the program
    // does when the editor starts.
    ASSERT_NE(GetModelApp(), nullptr);
    XOMArray* list = MStaticModule::GetStaticModuleList();
    ASSERT_NE(list, nullptr);
    std::set<std::string> names;
    for (int i = 0; i < list->GetCount(); ++i) {
      auto* definition = static_cast<MStaticModule*>((*list)[i]);
      const std::string name = definition->GetShortName();
      SCOPED_TRACE(name);
      EXPECT_TRUE(names.insert(name).second);
      EXPECT_TRUE(definition->Validate());
      ProcessFunction run = nullptr;
      if (auto* batch = dynamic_cast<MSProcessKind*>(definition)) run = batch->GetProcessFunction();
      if (auto* stream = dynamic_cast<MSStreamingModule*>(definition)) run = stream->GetProcessFunction();
      EXPECT_NE(run, nullptr);
      EXPECT_NE(FiledUnder(definition), "");
      char* picture = IMPFindFile("etc", definition->GetIconFileName());
      EXPECT_NE(picture, nullptr) << definition->GetIconFileName();
      std::free(picture);
    }
    // The modules the canvas offers by name, each shaping its ports as
    // its connections change.
    for (const char* common : {"Import", "Export", "ViewBW", "ViewRGB", "Merge", "Split"}) {
      SCOPED_TRACE(common);
      MStaticModule* definition = MStaticModule::GetNamedStaticModule(common);
      ASSERT_NE(definition, nullptr);
      EXPECT_NE(definition->GetConfigChangeFunction(), nullptr);
    }
    EXPECT_EQ(FiledUnder(MStaticModule::GetNamedStaticModule("Import")), "Data|Files");
    EXPECT_EQ(FiledUnder(MStaticModule::GetNamedStaticModule("Add")), "Imagery|Arithmetic");
  });
}

}  // namespace shippedlibrary_test
