// The point import wizard reached as a person reaches it on the X server:
// Tools > Import Point Table... shows its first page; on the last page a
// click on a field's arrow drops the type list just below the row, as
// wide as the type and arrow cells, and a click on "Float" types the field.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "cv/attrtables/importasciiwizard.h"
#include "cv/attrtables/importparser.h"
#include "cv/panels/layerchooser.h"
#include "cv/shell/splash.h"
#include "cv/viewer/viewwindow.h"
#include "programstart.h"
#include "testsupport.h"
#include "wux/button.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/pixmap.h"
#include "wux/window.h"
#include "wux/yxt/yxttable.h"

// Last: Xlib's macros would clash with the names above.
#include "panels/onscreen.h"
#include "screenmenus.h"
#include "screenperson.h"

namespace importasciionx_test {
namespace {

using screenperson::OnProgram;
using screenperson::OnProgramOr;
using screenperson::Person;

ImportAsciiLayerInfo* LastPage() {
  ImportAsciiTPWizard* wizard = ImportAsciiTPWizard::Current();
  return wizard && wizard->GetIndex() == 2 ? wizard->GetLayerPage() : nullptr;
}

// The screen rectangle of the element's native window; empty without one.
NWRect ScreenRect(WUXElement* element) {
  NWRect r{};
  if (NWHWND hwnd = onscreen::Hwnd(element)) NWGetWindowRect(hwnd, &r);
  return r;
}

// The screen rectangle of the last page's table cell.
NWRect CellOnScreen(int column, int row) {
  ImportAsciiLayerInfo* page = LastPage();
  XOMRect cell;
  NWRect r{};
  if (!page || !page->GetTable()->GetCellRect(column, row, &cell)) return r;
  NWPoint corner{cell.x, cell.y};
  if (!NWClientToScreen(onscreen::Hwnd(page->GetTable()->GetPixmap()), &corner)) return r;
  return NWRect{corner.x, corner.y, corner.x + cell.width, corner.y + cell.height};
}

TEST(ImportAsciiWizardOnX, TheTypeListDropsBelowTheClickedRowAndTypesTheField) {
  if (!screenperson::OnXServer()) GTEST_SKIP() << "runs on an X server only";
  IN_FRESH_PROCESS([] {
    SetSplashImageLoader([](const char*) -> WUXImage* { return nullptr; });
    auto* dir = new TempDir();  // the program keeps its files for the process
    const std::string csv = dir->file("points.csv");
    WriteFile(csv, "id,x,y,name\n1,10,20,a\n2,11,21,b\n3,12,22,c\n");
    ASSERT_NE(programstart::StartOnNewImage(*dir, 16, 12, 1), nullptr);
    ASSERT_TRUE(programstart::UntilViewerShown());

    screenperson::WithPerson([&](const Person& p) {
      const auto window = [] { return ViewerWindow() ? ViewerWindow()->GetToolkitWindow() : nullptr; };
      ASSERT_TRUE(screenmenus::ChooseFromMenuBar(p, window, "ToolsMI", {"Import Point Table..."}));
      ASSERT_NE(p.WaitForWindow("Import ASCII Table/Points Wizard - Step 1 of 3").xid, 0u);

      // The first two pages as a person fills them: the file, a header
      // row, a shapefile out, and commas.
      const std::string shp = dir->file("points.shp");
      ASSERT_TRUE(OnProgram([&] {
        ImportAsciiTPWizard* wizard = ImportAsciiTPWizard::Current();
        if (!wizard) return false;
        ImportAsciiFileInOut* page1 = wizard->GetFilePage();
        page1->GetInputField()->SetText(csv.c_str(), 1);
        page1->GetHeaderRowField()->SetText("1", 1);
        LayerChooser* output = page1->GetOutput();
        output->GetOutputTypeMenu()->SetSelection(1, 1, 0);
        output->SetFileName(shp.c_str());
        output->SetLayerText("points", 0);
        return true;
      }));
      programstart::Pause();
      const auto next = [] {
        ImportAsciiTPWizard* wizard = ImportAsciiTPWizard::Current();
        if (wizard) wizard->GetNextButton()->SendEvent(new WUXSelectEvent(wizard->GetNextButton()));
        return wizard != nullptr;
      };
      ASSERT_TRUE(OnProgram(next));
      ASSERT_NE(p.WaitForWindow("Import ASCII Table/Points Wizard - Step 2 of 3").xid, 0u);
      ASSERT_TRUE(OnProgram([] {
        ImportAsciiOutFormat* page2 = ImportAsciiTPWizard::Current()->GetFormatPage();
        page2->GetDelimiterBox(0)->SetPressed(0, 1);
        page2->GetDelimiterBox(3)->SetPressed(0, 1);
        page2->GetDelimiterBox(1)->SetPressed(1, 1);
        return true;
      }));
      programstart::Pause();
      ASSERT_TRUE(OnProgram(next));
      ASSERT_NE(p.WaitForWindow("Import ASCII Table/Points Wizard - Step 3 of 3").xid, 0u);
      ASSERT_TRUE(Person::WaitUntil([] { return OnProgramOr([] { return LastPage() != nullptr; }, false); },
                                    std::chrono::seconds(10)));

      // A click on the arrow of x's row drops the list under the row.
      const NWRect type = OnProgramOr([] { return CellOnScreen(3, 1); }, NWRect{});
      const NWRect arrow = OnProgramOr([] { return CellOnScreen(4, 1); }, NWRect{});
      ASSERT_GT(arrow.right, type.left);
      programstart::Pause();
      p.Click((arrow.left + arrow.right) / 2, (arrow.top + arrow.bottom) / 2);
      ASSERT_TRUE(Person::WaitUntil(
          [] { return OnProgramOr([] { return LastPage() && LastPage()->GetTypeList().list != nullptr; }, false); },
          std::chrono::seconds(10)));
      programstart::Pause();
      const NWRect list = OnProgramOr([] { return ScreenRect(LastPage()->GetTypeList().list); }, NWRect{});
      EXPECT_NEAR(list.left, type.left, 3) << "below the type cell";
      EXPECT_GE(list.top, type.bottom - 1);
      EXPECT_LE(list.top, type.bottom + 30) << "just below the row, not near the table's middle";
      EXPECT_GE(list.right - list.left, arrow.right - type.left - 3) << "as wide as the type and arrow cells";

      // "Float", the third line, chosen with a click.
      NWPoint at{};
      ASSERT_TRUE(OnProgramOr(
          [&] {
            auto* lines = dynamic_cast<WUXList*>(LastPage()->GetTypeList().list);
            return lines && onscreen::LineMiddle(lines, 2, &at);
          },
          false));
      p.Click(at.x, at.y);
      EXPECT_TRUE(Person::WaitUntil(
          [] {
            return OnProgramOr(
                [] {
                  ImportAsciiLayerInfo* page = LastPage();
                  const auto* text =
                      page ? static_cast<const char*>(page->GetTable()->GetCellValue(3, 1, wuxText)) : nullptr;
                  return text && std::string(text) == "Float" && !page->GetTypeList().window;
                },
                false);
          },
          std::chrono::seconds(10)));
      EXPECT_EQ(OnProgramOr(
                    [] {
                      ImportAsciiTPWizard* wizard = ImportAsciiTPWizard::Current();
                      return wizard ? wizard->GetParser()->GetFields()[1].type : -1;
                    },
                    -1),
                1);
    });
  });
}

}  // namespace
}  // namespace importasciionx_test
