#include "base/help/helpprepro.h"

#include <gtest/gtest.h>

#include <string>

#include "base/help/helpparse.h"
#include "helpfixture.h"

namespace helpprepro_test {

using helpfixture::Parsed;
using helpfixture::ParseFixture;

// Every case starts and ends with an empty macro table.
class HelpPrepro : public ::testing::Test {
 protected:
  void SetUp() override { HLPSetPreproMacro(nullptr, nullptr); }
  void TearDown() override { HLPSetPreproMacro(nullptr, nullptr); }
  TempDir dir;
};

TEST_F(HelpPrepro, ConditionsSkipNestedSectionsAndReferencesJoinTheirValues) {
  Parsed p;
  ParseFixture(p, dir, "cond.hlp",
               "@@define greet \"hello there\"\n"
               "@@define GREET \"hi  you\"\n"
               "1 Top\n"
               "@@greet@@! and @@nomacro@@ stays\n"
               "@@if undefined\n"
               "@@if other\n"
               "hidden\n"
               "@@end\n"
               "hidden too\n"
               "@@end\n"
               "after\n"
               "@@if greet\n"
               "shown\n"
               "@@end\n",
               HLPParse);
  EXPECT_EQ(p.error, "");
  EXPECT_EQ(p.Content(), "TOPIC1'Top'(TEXT'hi  you! and @@nomacro@@ stays\\nafter\\nshown\\n')");
  EXPECT_STREQ(HLPGetMacro("Greet"), "hi  you");
  StringList names = nullptr;
  StringList values = nullptr;
  EXPECT_EQ(HLPGetMacros(&names, &values), values);
  EXPECT_EQ(CountStringList(names), 1);
}

TEST_F(HelpPrepro, ADefineWithoutItsValueIsAnError) {
  Parsed p;
  ParseFixture(p, dir, "bad.hlp", "1 Top\n@@define lonely\ntext\n", HLPParse);
  EXPECT_NE(p.error.find("Corrupt @@define, unexpected number of arguments:\n@@define lonely"), std::string::npos)
      << p.error;
  EXPECT_EQ(p.tree, nullptr);
}

TEST_F(HelpPrepro, ParameterBlocksTakeTheFormOfTheMode) {
  const std::string source =
      "1 Task\n"
      "@parameter\n"
      "Name: FILI/InputFile\n"
      "Valid Values: any\n"
      "Default: none\n"
      "@end\n"
      "Read @@InputFile here.\n";
  struct Case {
    const char* tolv;
    const char* content;
  } cases[] = {
      {nullptr,
       "TOPIC1'Task'(PARAM'Name: FILI\\n'(VERB'Valid Values: any\\n' VERB'Default: none\\n') TEXT'Read FILI "
       "here.\\n')"},
      {"1",
       "TOPIC1'Task'(TOPIC2'InputFile'(VERB'  Valid Values: any\\n  Default: none\\n' TEXT'Read InputFile here.\\n'))"},
  };
  for (const Case& c : cases) {
    HLPSetPreproMacro(nullptr, nullptr);
    if (c.tolv) HLPSetPreproMacro("tolv", c.tolv);
    Parsed p;
    ParseFixture(p, dir, "task.hlp", source, HLPParse);
    EXPECT_EQ(p.error, "");
    EXPECT_EQ(p.Content(), c.content) << (c.tolv ? "task mode" : "classic mode");
  }
}

}  // namespace helpprepro_test
