// The tablet registration window in the started program: the rows and the
// errors it shows, points from the tablet and the cursor, its files, and
// what OK and Cancel leave in the area's tablet digitizer.
#include "cv/shell/tiedownpanel.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "../panels/elementsearch.h"
#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/raster/chanframe.h"
#include "base/low/tablet.h"
#include "base/proj/gctpconv.h"
#include "base/proj/projinfo.h"
#include "base/render/objects/tyrngeoref.h"
#include "cv/mapmodel/actionregistry.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/tiedown.h"
#include "cv/mapmodel/tyrnaction.h"
#include "cv/viewer/appoptionspanel.h"
#include "cv/viewer/tkvcursor.h"
#include "cv/viewer/updateitem.h"
#include "cv/viewer/viewwindow.h"
#include "cv/viewer/wuxview.h"
#include "dialoglog.h"
#include "programstart.h"
#include "testsupport.h"
#include "wux/button.h"
#include "wux/events.h"
#include "wux/fileselector.h"
#include "wux/list.h"
#include "wux/pixmapeditor.h"
#include "wux/yxt/yxtcell.h"
#include "wux/yxt/yxtevents.h"
#include "wux/yxt/yxttable.h"

namespace tiedownpanel_test {
namespace {

using Panel = DIGTieDownPanel;

// A device whose packets the test queues.
class QueuedTablet : public DIGTablet {
 public:
  int IsOpened() override { return open; }
  int Open() override { return open = 1; }
  int Close() override {
    open = 0;
    return 1;
  }
  int Read(DIGPacket* packet) override {
    if (queue.empty()) return 0;
    *packet = queue.front();
    queue.erase(queue.begin());
    return 1;
  }
  void FlushQueue() override { queue.clear(); }
  const char* GetName() override { return "Queued Pad"; }
  DIGTabletType GetType() override { return DIG_SERIAL_TABLET; }
  int open = 1;
  std::vector<DIGPacket> queue;
};

// The map side of the tie points: half a metre per tablet unit from a UTM
// corner; the last point of a set lies two metres off, so that the fit
// has residuals.
constexpr double kEast = 500000, kNorth = 4000000;
struct Tie {
  int tx, ty;
  double gx, gy;
};
const Tie kTies[] = {{0, 0, kEast, kNorth},
                     {1000, 0, kEast + 500, kNorth},
                     {1000, 1000, kEast + 500, kNorth + 500},
                     {0, 1000, kEast + 2, kNorth + 502}};

std::string Cell(Panel* panel, int column, int row) { return panel->GetCellText(column, row); }

// What a person does: a click puts the focus on the row, an edit of a
// cell types its text and leaves it.
void Focus(Panel* panel, int row) {
  panel->GetTable()->SetFocusRect(0, row);
  programstart::Settle();
}
void Type(Panel* panel, int column, int row, const std::string& text) {
  YXTTable* table = panel->GetTable();
  ASSERT_TRUE(table->GetYXTCell(column, row) && table->GetYXTCell(column, row)->editable)
      << "cell " << column << "," << row << " takes no typing";
  table->EditCell(column, row);
  if (table->IsEditing()) {
    table->GetEditor()->SetText(text.c_str(), 1);
    table->FinishEditText();
  } else {
    // Without a screen the cell editor never opens: the text lands as
    // the editor would leave it.
    panel->SetCellText(column, row, text.c_str());
    auto* change = new YXTCellChangeEvent(table);
    change->rect.Set(column, row, 1, 1);
    table->SendEvent(change);
  }
  programstart::Settle();
}
// The puck clicked at the tablet position.
void Click(QueuedTablet* tablet, int x, int y) {
  tablet->queue.push_back({x, y, 1, DIG_EVENT_RELEASE});
  PollTablet();
  programstart::Settle();
}
void Enter(Panel* panel, QueuedTablet* tablet, int row, const Tie& tie) {
  Focus(panel, row);
  Click(tablet, tie.tx, tie.ty);
  Type(panel, Panel::kTieX, row, std::to_string(tie.gx));
  Type(panel, Panel::kTieY, row, std::to_string(tie.gy));
}

void Press(WUXWindow* panel, const char* name) {
  WUXElement* button = FindBelow(panel, name);
  ASSERT_NE(button, nullptr) << name;
  button->SendEvent(new WUXSelectEvent(button));
  programstart::Settle();
}

std::string Label(WUXWindow* panel) {
  WUXElement* label = FindBelow(panel, "ErrorL");
  return label && label->GetText() ? label->GetText() : "";
}

Panel* OpenByCommand() {
  TYRNAction* action = FindAction("RegisterTablet");
  if (!action) return nullptr;
  action->Invoke(nullptr, 0, nullptr);
  programstart::Settle();
  return Panel::IsShown() ? Panel::Instance() : nullptr;
}

bool StartOnUtmImage(const TempDir& dir) {
  const std::string path = dir.file("utm.zyq");
  ALLRegister();
  FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), 64, 64, 3, 1, "BAND");
  if (!fp) return false;
  ProjInfo_t utm;
  Geosys2ProjInfo(&utm, "UTM    11 S D000", kEast - 500, kNorth + 1500, 40, -40);
  GDBProjectionIO(fp, 1, &utm);
  GDBClose(fp);
  return programstart::StartLikeTheProgram(dir, "DefaultEnhancement: 1\n", path) &&
         programstart::ShownRGBLayer() != nullptr;
}

}  // namespace

TEST(TieDownPanelInTheProgram, RowsErrorsFilesAndTheArea) {
  IN_FRESH_PROCESS([] {
    TempDir dir;
    unsetenv("DISPLAY");
    ASSERT_TRUE(StartOnUtmImage(dir));
    WUXSetDialogShower(DialogLog::Show);
    auto* window = dynamic_cast<TYRNViewWindow*>(TYRNGetCurrentProject()->GetViewWindow());
    ASSERT_NE(window, nullptr);
    TYRNMapArea* area = window->GetArea();
    ASSERT_NE(area, nullptr);
    auto* tablet = new QueuedTablet;
    SetTabletDevice(tablet);
    TYRNUpdateItem* rules = window->GetUpdateItem();
    ASSERT_NE(rules, nullptr);
    const int opened = rules->GetConditionId("RegisterTabletPanelIsOpened");
    EXPECT_EQ(rules->GetConditionState(opened), 0);

    // "RegisterTablet" opens it on the area's projection, with four empty
    // rows and zeros for errors.
    Panel* panel = OpenByCommand();
    ASSERT_NE(panel, nullptr);
    EXPECT_STREQ(panel->GetName(), "DIGTieDownW");
    EXPECT_EQ(rules->GetConditionState(opened), 1);
    EXPECT_EQ(panel->GetRowCount(), 4);
    EXPECT_STREQ(panel->GetTieDownGeoref()->GetProjectionRef()->geosys,
                 area->GetGeorefRef()->GetProjectionRef()->geosys);
    const std::string zeros = "Error Estimate: 0.00% (0.00) Worst Point: 0 (0.00)";
    EXPECT_EQ(Label(panel), zeros);

    // "Setup..." shows the tablet's page of the options; as it closes the
    // window opens the tablet and names it.
    Press(panel, "TabletB");
    AppOptionsPanel* options = AppOptionsPanel::Current();
    ASSERT_NE(options, nullptr);
    ASSERT_NE(options->GetCurrentPage(), nullptr);
    EXPECT_STREQ(options->GetCurrentPage()->GetName(), "DIGTabletOptionA");
    tablet->open = 0;
    options->Popdown();
    programstart::Settle();
    EXPECT_EQ(tablet->open, 1);
    EXPECT_STREQ(FindBelow(panel, "TabletL")->GetText(), "Queued Pad");
    EXPECT_TRUE(FindBelow(panel, "RegistrationA")->IsSensitive());

    // Three complete rows: no errors yet.
    for (int r = 0; r < 3; ++r) Enter(panel, tablet, r, kTies[r]);
    TYRNTieDown* set = panel->GetTieDownSet();
    ASSERT_EQ(set->GetPointCount(), 3);
    EXPECT_EQ(Cell(panel, Panel::kTabletX, 1), "1000");
    for (int r = 0; r < 4; ++r) {
      EXPECT_EQ(Cell(panel, Panel::kErrorX, r), "N/A") << r;
      EXPECT_EQ(Cell(panel, Panel::kErrorY, r), "N/A") << r;
    }
    EXPECT_EQ(Label(panel), zeros);

    // A fourth row without its tie y holds no point; with it, every RMS
    // cell and the label show the fit.
    Focus(panel, 3);
    Click(tablet, kTies[3].tx, kTies[3].ty);
    Type(panel, Panel::kTieX, 3, std::to_string(kTies[3].gx));
    EXPECT_EQ(set->GetPointCount(), 3);
    Type(panel, Panel::kTieY, 3, std::to_string(kTies[3].gy));
    ASSERT_EQ(set->GetPointCount(), 4);
    ASSERT_TRUE(set->IsValid());
    for (int r = 0; r < 4; ++r) {
      char x[32], y[32];
      std::snprintf(x, sizeof x, "%.2f", set->GetResidualX(r));
      std::snprintf(y, sizeof y, "%.2f", set->GetResidualY(r));
      EXPECT_EQ(Cell(panel, Panel::kErrorX, r), x) << r;
      EXPECT_EQ(Cell(panel, Panel::kErrorY, r), y) << r;
    }
    EXPECT_GT(set->GetMeanError(), 0);
    char expected[128];
    std::snprintf(expected, sizeof expected, "Error Estimate: %.2f%% (%.2f) Worst Point: %d (%.2f)",
                  set->GetMeanError() / 500 * 100, set->GetMeanError(), set->GetWorstPoint() + 1, set->GetWorstError());
    EXPECT_EQ(Label(panel), expected);

    // Export through the file selector, then clear, then import: the same
    // projection and points come back.
    const std::string saved = dir.file("tablet.txt");
    WUXFileSelector::PushResponse(saved.c_str());
    Press(panel, "ExportB");
    ASSERT_EQ(access(saved.c_str(), F_OK), 0);
    const std::string written = ReadFile(saved);
    EXPECT_EQ(written.rfind("(Configuration SubTree", 0), 0u) << written;
    Press(panel, "ClearAllB");
    EXPECT_EQ(panel->GetTieDownSet()->GetPointCount(), 0);
    EXPECT_EQ(Cell(panel, Panel::kTieX, 0), "");
    WUXFileSelector::PushResponse(saved.c_str());
    Press(panel, "ImportB");
    set = panel->GetTieDownSet();
    ASSERT_EQ(set->GetPointCount(), 4);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(set->GetInputX(i), kTies[i].tx);
      EXPECT_EQ(set->GetInputY(i), kTies[i].ty);
      EXPECT_NEAR(set->GetOutputX(i), kTies[i].gx, 1e-6);
      EXPECT_NEAR(set->GetOutputY(i), kTies[i].gy, 1e-6);
      EXPECT_EQ(Cell(panel, Panel::kTabletY, i), std::to_string(kTies[i].ty));
      char tie[32];
      std::snprintf(tie, sizeof tie, "%.3f", kTies[i].gx);
      EXPECT_EQ(Cell(panel, Panel::kTieX, i), tie);
    }
    EXPECT_TRUE(panel->GetTieDownGeoref()->IsGeosysCompatible(area->GetGeorefRef()));
    EXPECT_EQ(Label(panel), expected);
    EXPECT_TRUE(DialogLog::texts.empty());

    // A file without "Configuration" changes nothing and says so; an
    // export that cannot be written keeps the file that was there.
    const std::string other = dir.file("other.txt");
    WriteFile(other, "(Something SubTree\n)\n");
    EXPECT_EQ(panel->Import(other.c_str()), 0);
    EXPECT_EQ(panel->GetTieDownSet(), set);
    EXPECT_EQ(set->GetPointCount(), 4);
    ASSERT_EQ(DialogLog::texts.size(), 1u);
    DialogLog::texts.clear();
    EXPECT_EQ(panel->Export(dir.file("missing/tablet.txt").c_str()), 0);
    EXPECT_EQ(DialogLog::texts.size(), 1u);
    DialogLog::texts.clear();

    // OK stores the set into the area's digitizer; the packets go there
    // again once the window is gone.
    Press(panel, "OkB");
    EXPECT_FALSE(Panel::IsShown());
    EXPECT_EQ(rules->GetConditionState(opened), 0);
    TYRNTabletDigitizer* digitizer = GetTabletDigitizer(area);
    auto* stored = dynamic_cast<TYRNTieDown*>(digitizer->GetTieDown());
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->GetPointCount(), 4);
    ASSERT_NE(digitizer->GetTieDownGeoref(), nullptr);
    EXPECT_TRUE(digitizer->GetTieDownGeoref()->IsGeosysCompatible(area->GetGeorefRef()));
    EXPECT_EQ(SetTabletPacketOverride(nullptr), nullptr);

    // Opened again it shows what the area holds; Cancel stores nothing.
    panel = OpenByCommand();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetTieDownSet()->GetPointCount(), 4);
    EXPECT_EQ(Cell(panel, Panel::kTabletX, 2), "1000");
    Press(panel, "ClearAllB");
    Press(panel, "CancelB");
    EXPECT_FALSE(Panel::IsShown());
    EXPECT_EQ(dynamic_cast<TYRNTieDown*>(digitizer->GetTieDown())->GetPointCount(), 4);
  });
}

TEST(TieDownPanelInTheProgram, RowOrderRemovalCursorAndDegrees) {
  IN_FRESH_PROCESS([] {
    TempDir dir;
    unsetenv("DISPLAY");
    ASSERT_TRUE(StartOnUtmImage(dir));
    WUXSetDialogShower(DialogLog::Show);
    auto* window = dynamic_cast<TYRNViewWindow*>(TYRNGetCurrentProject()->GetViewWindow());
    ASSERT_NE(window, nullptr);
    TYRNMapArea* area = window->GetArea();
    Panel* panel = OpenByCommand();
    ASSERT_NE(panel, nullptr);
    // No tablet set up: none is named, the registration is greyed, and no
    // tablet definitions are looked for.
    panel->UpdateTablet();
    programstart::Settle();
    EXPECT_STREQ(FindBelow(panel, "TabletL")->GetText(), "None");
    EXPECT_FALSE(FindBelow(panel, "RegistrationA")->IsSensitive());
    EXPECT_TRUE(DialogLog::texts.empty()) << DialogLog::texts[0];
    auto* tablet = new QueuedTablet;
    SetTabletDevice(tablet);
    TYRNTieDown* set = panel->GetTieDownSet();

    // Row 2 completed first is the first point; row 0 afterwards comes
    // before it.
    Enter(panel, tablet, 2, kTies[2]);
    ASSERT_EQ(set->GetPointCount(), 1);
    EXPECT_EQ(set->GetInputX(0), kTies[2].tx);
    Enter(panel, tablet, 0, kTies[1]);
    ASSERT_EQ(set->GetPointCount(), 2);
    EXPECT_EQ(set->GetInputX(0), kTies[1].tx);
    EXPECT_EQ(set->GetInputY(1), kTies[2].ty);

    // A row selected takes the focus.
    panel->GetTable()->SetHighlight(-1, 3, 1, 1, 1, 1);
    panel->GetTable()->SendEvent(new WUXSelectEvent(panel->GetTable()));
    programstart::Settle();
    int focusColumn = -1, focusRow = -1;
    panel->GetTable()->GetFocusCell(&focusColumn, &focusRow);
    EXPECT_EQ(focusRow, 3);

    // Removing a row of four keeps four rows and empties the last; the
    // rows below move up.
    Focus(panel, 0);
    Press(panel, "RemoveB");
    EXPECT_EQ(panel->GetRowCount(), 4);
    ASSERT_EQ(set->GetPointCount(), 1);
    EXPECT_EQ(set->GetInputX(0), kTies[2].tx);
    EXPECT_EQ(Cell(panel, Panel::kTabletX, 1), "1000");
    EXPECT_EQ(Cell(panel, Panel::kTabletX, 3), "");
    // A fifth row, then a removal takes it away again.
    Press(panel, "AddB");
    EXPECT_EQ(panel->GetRowCount(), 5);
    Focus(panel, 4);
    Press(panel, "RemoveB");
    EXPECT_EQ(panel->GetRowCount(), 4);
    // After Clear All a complete row 2 is the only point.
    Press(panel, "ClearAllB");
    Enter(panel, tablet, 2, kTies[3]);
    ASSERT_EQ(set->GetPointCount(), 1);
    EXPECT_EQ(set->GetInputY(0), kTies[3].ty);

    // Enter in the view takes the cursor's position into the focus row
    // and moves the focus on.
    double px = 0, py = 0;
    ASSERT_TRUE(area->GeorefToPaper(kEast + 100, kNorth + 200, &px, &py));
    window->GetCursor()->SetPosition(px, py);
    Focus(panel, 1);
    Click(tablet, 200, 400);
    auto* enter = new WUXKeyPressEvent(window->GetView());
    enter->key = 0x10000;
    window->GetView()->SendEvent(enter);
    programstart::Settle();
    EXPECT_NEAR(std::atof(Cell(panel, Panel::kTieX, 1).c_str()), kEast + 100, 1e-3);
    EXPECT_NEAR(std::atof(Cell(panel, Panel::kTieY, 1).c_str()), kNorth + 200, 1e-3);
    ASSERT_EQ(set->GetPointCount(), 2);
    EXPECT_EQ(set->GetInputX(0), 200);
    int column = -1, row = -1;
    panel->GetTable()->GetFocusCell(&column, &row);
    EXPECT_EQ(row, 2);

    // Geographic: the tie cells turn into degrees and back; a row whose
    // latitude does not parse holds no point.
    auto* type = dynamic_cast<WUXOptionMenu*>(FindBelow(panel, "BoundsOM"));
    ASSERT_NE(type, nullptr);
    type->SetSelection(1, 1, 0);
    programstart::Settle();
    const std::string lon = Cell(panel, Panel::kTieX, 1);
    const std::string lat = Cell(panel, Panel::kTieY, 1);
    EXPECT_NE(lon.find('W'), std::string::npos) << lon;
    EXPECT_NE(lat.find('N'), std::string::npos) << lat;
    EXPECT_EQ(lon.find(' '), std::string::npos) << lon;
    Type(panel, Panel::kTieY, 1, "north");
    EXPECT_EQ(set->GetPointCount(), 1);
    Type(panel, Panel::kTieY, 1, lat);
    ASSERT_EQ(set->GetPointCount(), 2);
    // Within what the degrees' text holds.
    EXPECT_NEAR(set->GetOutputX(0), kEast + 100, 0.5);
    EXPECT_NEAR(set->GetOutputY(0), kNorth + 200, 0.5);
    type->SetSelection(0, 1, 0);
    programstart::Settle();
    EXPECT_NEAR(std::atof(Cell(panel, Panel::kTieX, 1).c_str()), kEast + 100, 0.5);

    // A new projection carries the typed numbers over, in degrees written
    // to seven places, and the set follows.
    ProjInfo_t longLat;
    Geosys2ProjInfo(&longLat, "LONG/LAT D000", 0, 0, 1, 1);
    panel->GetTieDownGeoref()->SetProjection(&longLat);
    programstart::Settle();
    const std::string east = Cell(panel, Panel::kTieX, 1);
    const double lonValue = std::atof(east.c_str()), latValue = std::atof(Cell(panel, Panel::kTieY, 1).c_str());
    EXPECT_GT(lonValue, -117.0) << east;
    EXPECT_LT(lonValue, -116.99) << east;
    EXPECT_GT(latValue, 36.1);
    EXPECT_LT(latValue, 36.2);
    EXPECT_EQ(east.size() - east.find('.'), 8u) << east;
    ASSERT_EQ(set->GetPointCount(), 2);
    EXPECT_NEAR(set->GetOutputX(0), lonValue, 1e-7);
    Press(panel, "CancelB");
    EXPECT_FALSE(Panel::IsShown());
  });
}

}  // namespace tiedownpanel_test
