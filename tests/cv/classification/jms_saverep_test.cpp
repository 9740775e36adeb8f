#include "cv/classification/jms_saverep.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../gearkit/legacyfixture.h"
#include "classmetafixture.h"
#include "gearkit/wuutil.h"
#include "testsupport.h"
#include "wux/display.h"
#include "wux/fileselector.h"
#include "wux/window.h"

namespace jms_saverep_test {

struct Owner : XOMEvObject {
  const char* GetClassName() const override { return "ReportOwner"; }
  int writes = 0;
};

void WriteReport(XOMEvObject* owner, FILE* file) {
  auto* o = static_cast<Owner*>(owner);
  ++o->writes;
  std::fprintf(file, "Separability %d\n", o->writes);
}

std::string Read(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "r");
  if (!f) return "<none>";
  std::string text;
  char buffer[256];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
  std::fclose(f);
  return text;
}

// Save writes a new report; over an existing one it asks first and keeps
// the old one on No; Append adds without asking; an empty name or a
// missing folder is a warning and nothing is written; the panel goes with
// its owner.
TEST_F(LegacyTest, SaveReportPanel) {
  IN_FRESH_PROCESS([] {
    StartLayer();
    WUXSetDialogShower(classmetafixture::AnswerBox);
    TempDir dir;
    Owner* owner = new Owner;
    JMSReportOwner pair;
    pair.owner = owner;
    pair.writer = WriteReport;
    auto* panel = new JMSSaveReport(nullptr, pair, "Separability_Report", 1);
    ASSERT_NE(panel->GetWindow(), nullptr);
    EXPECT_TRUE(panel->GetWindow()->IsShowing());
    EXPECT_STREQ(panel->GetWindow()->GetText(), "Save Report");
    ASSERT_NE(panel->GetWindow()->FindElement("SaveReportFileTF"), nullptr);

    const std::string path = dir.file("report.txt");
    auto& asked = classmetafixture::gQuestions;
    struct Step {
      const char* name;
      int append;
      int answer;
      int written;
      size_t questions;
      const char* content;
    } steps[] = {
        {"new", 0, 1, 1, 0, "Separability 1\n"},
        {"kept on No", 0, 2, 0, 1, "Separability 1\n"},
        {"replaced on Yes", 0, 1, 1, 1, "Separability 2\n"},
        {"appended", 1, 2, 1, 0, "Separability 2\nSeparability 3\n"},
    };
    for (const Step& s : steps) {
      asked.clear();
      classmetafixture::gAnswer = s.answer;
      panel->SetFileName(path.c_str());
      EXPECT_EQ(panel->SaveReport(s.append), s.written) << s.name;
      EXPECT_EQ(asked.size(), s.questions) << s.name;
      if (!asked.empty()) EXPECT_EQ(asked[0], "File exists. Do you wish to overwrite?") << s.name;
      EXPECT_EQ(Read(path), s.content) << s.name;
    }
    // No new file is left beside the report.
    EXPECT_TRUE(GetFilesViaWildCardFilter(dir.file("report.txt.*").c_str()) == nullptr);

    asked.clear();
    const std::string missing = dir.file("no/such/folder/report.txt");
    panel->SetFileName(missing.c_str());
    EXPECT_EQ(panel->SaveReport(0), 0);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], "Unable to open file:" + missing + "\n");
    asked.clear();
    panel->SetFileName("");
    EXPECT_EQ(panel->SaveReport(1), 0);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], "Unable to open file\n");

    owner->DestroyNow();
    WUDispatchEvents(0);
    EXPECT_EQ(panel->GetWindow(), nullptr) << "the panel closes with its owner";
    EXPECT_EQ(panel->GetOwner(), nullptr);
    panel->DestroyNow();
  });
}

}  // namespace jms_saverep_test
