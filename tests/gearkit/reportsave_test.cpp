#include "gearkit/reportsave.h"

#include <gtest/gtest.h>

#include <string>

#include "legacyfixture.h"
#include "wux/fileselector.h"
#include "wux/list.h"
#include "wux/textblock.h"

namespace reportsave_test {

namespace {

// Opens the panel for the source, names the file and presses the button;
// the panel is gone afterwards.
void SaveThrough(WUXElement* source, const char* file, const char* button) {
  WUXSelectEvent open;
  open.SetTarget(source);
  SReportAppend::OpenCB(&open);
  ASSERT_NE(WUGetPrimaryDisplay()->FindElement("SimpleReportAppendW"), nullptr);
  WUGetPrimaryDisplay()->FindElement("SimpleReportAppendW|ReportFileTF")->SetText(file, 1);
  WUGetPrimaryDisplay()
      ->FindElement(std::string("SimpleReportAppendW|").append(button).c_str())
      ->SendEvent(new WUXSelectEvent);
  WUEnsureDispatcher()->DispatchLoop(EvLow);
  EXPECT_EQ(WUGetPrimaryDisplay()->FindElement("SimpleReportAppendW"), nullptr);
}

TEST_F(LegacyTest, ReportsAreAppendedOrWrittenOver) {
  IN_FRESH_PROCESS([] {
    StartLayer();
    auto* window = new WUXWindow(WUGetPrimaryDisplay(), "ToolW", wuxEnd);
    auto* list = new WUXList(window, "ReportL", wuxEnd);
    const char* items[] = {"class 1", "class 2", "50 %", nullptr};
    list->SetList(0, wuxStringList, items, wuxEnd);
    auto* block = new WUXTextBlock(window, "ReportTB", wuxEnd);
    block->SetText("total: 3\nno final break", 0);

    SaveThrough(list, "report.txt", "AppendB");
    EXPECT_EQ(ReadFile("report.txt"), "class 1\nclass 2\n50 %\n");
    SaveThrough(block, "report.txt", "AppendB");
    EXPECT_EQ(ReadFile("report.txt"), "class 1\nclass 2\n50 %\ntotal: 3\nno final break");
    SaveThrough(block, "report.txt", "OverwriteB");
    EXPECT_EQ(ReadFile("report.txt"), "total: 3\nno final break");

    // Cancel keeps the name for the next panel.
    SaveThrough(block, "kept.txt", "CancelB");
    EXPECT_STREQ(SReportAppend::GetLastReportFile(), "kept.txt");
    WUXSelectEvent open;
    open.SetTarget(block);
    SReportAppend::OpenCB(&open);
    EXPECT_STREQ(Find("SimpleReportAppendW|ReportFileTF")->GetText(), "kept.txt");
    // Select puts the chosen name into the field; a cancelled choice
    // leaves it.
    for (const char* answer : {"chosen.txt", "<cancel>"}) {
      WUXFileSelector::PushResponse(answer);
      Press("SimpleReportAppendW|SelectB");
      WUEnsureDispatcher()->DispatchLoop(EvLow);
      EXPECT_STREQ(Find("SimpleReportAppendW|ReportFileTF")->GetText(), "chosen.txt");
    }
    Press("SimpleReportAppendW|CancelB");
    WUEnsureDispatcher()->DispatchLoop(EvLow);

    // A missing folder: the warning with the runtime's reason, and the
    // panel closes all the same.
    Dialogs().clear();
    SaveThrough(block, "no/such/report.txt", "OverwriteB");
    ASSERT_EQ(Dialogs().size(), 1u);
    const std::string shown = Dialogs()[0].text, head = "Unable to open file:no/such/report.txt\n\n";
    EXPECT_EQ(shown.substr(0, head.size()), head);
    EXPECT_NE(shown.find("no/such/report.txt", head.size()), std::string::npos) << shown;
  });
}

}  // namespace

}  // namespace reportsave_test
