// The vertex window opened by the viewer's "VertexPanel" command: what it
// shows of the selected shape and how its table edits the vertices.
#include "cv/attrtables/vtxpanel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/registration.h"
#include "base/proj/gctpconv.h"
#include "base/proj/projinfo.h"
#include "cv/editing/fsmped.h"
#include "cv/editing/pedmode.h"
#include "cv/editing/pedvectortools.h"
#include "cv/mapmodel/actionregistry.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/selectionnode.h"
#include "cv/mapmodel/tyrnaction.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/shell/splash.h"
#include "cv/viewer/viewercommands.h"
#include "cv/viewer/viewwindow.h"
#include "cv/viewer/wuxview.h"
#include "programstart.h"
#include "shapefilefixture.h"
#include "testsupport.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/pixmap.h"
#include "wux/yxt/yxtevents.h"
#include "wux/yxt/yxttable.h"

namespace vtxpanel_test {
namespace {

using shapefilefixture::Shape;

// ASSERT_NE in a void helper leaves this helper alone, so a missing action is reported but the
// calling test goes on. Settling afterwards lets the work the action queued finish before the
// caller looks at the windows.
void Invoke(const char* name) {
  TYRNAction* action = FindAction(name);
  ASSERT_NE(action, nullptr) << name;
  FreeValueNode(action->Invoke(nullptr, 0, nullptr));
  programstart::Settle();
}

// The element is named by its path below the panel, with "|" between the levels. A missing element
// fails the test and gives "", and an element without text gives "" too.
std::string Text(VTXPanel* panel, const char* element) {
  WUXElement* e = panel->FindElement(element);
  EXPECT_NE(e, nullptr) << element;
  return e && e->GetText() ? e->GetText() : "";
}

// A missing element gives -1, which matches neither the 0 nor the 1 that the tests expect.
int Sensitive(VTXPanel* panel, const char* element) {
  WUXElement* e = panel->FindElement(element);
  EXPECT_NE(e, nullptr) << element;
  return e ? e->GetSensitive() : -1;
}

// The table's rows as a person reads them: "x|y|z" per row.
std::vector<std::string> Rows(YXTTable* table) {
  // The row count is taken first, because the fetch has to cover the whole block of three columns
  // by that many rows before the texts are read one by one. A cell without text becomes an empty
  // field, so its row still has two bars.
  const int rows = table->GetPrintRows();
  std::vector<std::string> out;
  if (rows <= 0) return out;
  table->FetchForPrint(0, 0, 0, 3, rows);
  for (int r = 0; r < rows; ++r) {
    std::string row;
    for (int c = 0; c < 3; ++c) {
      const char* t = table->GetPrintText(0, c, r);
      row += (c ? "|" : "") + std::string(t ? t : "");
    }
    out.push_back(row);
  }
  return out;
}

// Headings are addressed with index -1: row -1 holds the column titles and column -1 the row
// titles. Row titles count from one, so (-1, 2) reads "3".
std::string Heading(YXTTable* table, int column, int row) {
  table->FetchForPrint(0, column, row, 1, 1);
  const char* t = table->GetPrintText(0, column, row);
  return t ? t : "";
}

// The select event goes straight to the button, with no pointer position involved. The press is
// settled here, so callers can read the changed shape or table at once.
void Press(VTXPanel* panel, const char* name) {
  WUXElement* button = panel->FindElement(name);
  ASSERT_NE(button, nullptr) << name;
  button->SendEvent(new WUXSelectEvent(button));
  programstart::Settle();
}

// Types a text into a cell as the table's editor hands it over.
void Type(YXTTable* table, int column, int row, const char* text) {
  // The text is put into the cell before the event is sent, so that whoever handles the change
  // finds the new entry there. The event's rectangle names that one cell, one column wide and one
  // row high.
  table->SetCellValues(column, row, wuxText, text, wuxEnd);
  auto* change = new YXTCellChangeEvent(table);
  change->rect.Set(column, row, 1, 1);
  table->SendEvent(change);
  programstart::Settle();
}

// The result is a copy. A caller's vector therefore keeps its values when the shape is edited, and
// must be fetched again to see the edit.
std::vector<GDBVertex> Vertices(GDBLayer_t* gdb, int id) {
  int n = 0;
  const GDBVertex* v = GDBGetVerticesRef(gdb, id, &n);
  return std::vector<GDBVertex>(v, v + n);
}

// Messages caught by Shower, in order. They pile up until cleared, so a test comparing the whole
// list must start from an empty one.
std::vector<std::string> gShown;

// Takes the place of a dialog that would wait for a person: it joins the null-terminated lines
// without a separator, records them and answers 1 at once.
int Shower(WUXDisplay*, WUXDialogType, const char*, char** lines, char**, int) {
  std::string text;
  for (char** l = lines; l && *l; ++l) text += *l;
  gShown.push_back(text);
  return 1;
}

// A three-vertex line and a thirty-vertex line in a native file opened
// for update, in the viewer's map.
TEST(VTXPanel, FollowsTheSelectionAndEditsTheShapesVertices) {
  // The steps build on one another and cannot be reordered freely: the line starts with three
  // vertices, has four after Add and two after Remove, and later checks use the coordinates left
  // by earlier edits.
  IN_FRESH_PROCESS([] {
    // Without DISPLAY the run cannot open windows on the X server of whoever starts the tests.
    unsetenv("DISPLAY");
    TempDir dir;
    SetSplashImageLoader([](const char*) -> WUXImage* { return nullptr; });
    ASSERT_NE(programstart::StartOnNewImage(dir, 8, 8, 3), nullptr);
    TYRNProject* project = ViewerProject();
    TYRNMap* map = ViewerCurrentMap();
    const Shape three{{1.25, 2.5, 0.75}, {3, 2.5, 1}, {3, 5.5, 2}};
    Shape thirty;
    // The x values run from 0 to 5.8 at a constant y. Thirty vertices are more than the panel
    // shows at once, which the scrolling check at the end needs.
    for (int i = 0; i < 30; ++i) thirty.push_back(GDBVertex{0.2 * i, 1, 0});
    std::vector<int> segments;
    const std::string path = shapefilefixture::WriteShapeFile(dir, "lines.zyq", {{three, thirty}}, &segments);
    TYRNMapVectorLayer* layer = shapefilefixture::ShowLayer(project, map, map->GetCurrentArea(), path, segments[0]);
    project->SetActiveObject(layer);
    TYRNViewWindow* viewer = ViewerWindow();
    // The view may not exist yet, so the condition tests the pointer before asking about the
    // raster size. The later conversion of map to view coordinates depends on this view.
    ASSERT_TRUE(
        programstart::PumpUntil([viewer] { return viewer->GetView() && !viewer->GetView()->IsRasterSizePending(); }));
    GDBLayer_t* gdb = layer->GetGDBLayer();
    const std::vector<int> ids = shapefilefixture::ShapeIds(gdb);
    ASSERT_EQ(ids.size(), 2u);

    // Opened by the viewer's command; a second command raises the same one.
    Invoke("VertexPanel");
    VTXPanel* panel = VTXPanel::Current();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->IsShowing());
    EXPECT_STREQ(panel->GetText(), "Vertices");
    Invoke("VertexPanel");
    EXPECT_EQ(VTXPanel::Current(), panel);
    YXTTable* table = panel->GetTable();

    // Neither a selection nor a vector tool: bare labels, no rows.
    auto bare = [&] {
      // The comparisons are exact, so a label that kept a value from an earlier selection would
      // fail here as well.
      EXPECT_EQ(Text(panel, "TopA|InformationA|LayerNameL"), "Layer Name:");
      EXPECT_EQ(Text(panel, "TopA|InformationA|LayerDescL"), "Layer Description:");
      EXPECT_EQ(Text(panel, "TopA|InformationA|LayerTypeL"), "Layer Type:");
      EXPECT_EQ(Text(panel, "TopA|InformationA|ShapeIdL"), "ShapeID:");
      EXPECT_EQ(table->GetPrintRows(), 0);
      EXPECT_EQ(Sensitive(panel, "ActionsA|ButtonsA|AddB"), 0);
      EXPECT_EQ(Sensitive(panel, "ActionsA|ButtonsA|RemoveB"), 0);
    };
    bare();
    layer->AddToSelection(ids[0]);
    programstart::Settle();
    {
      SCOPED_TRACE("a selection without a vector tool");
      bare();
    }
    Invoke("OpenVecEditTools");
    FSMPED* machine = viewer->GetEditMachine();
    ASSERT_NE(dynamic_cast<PEDVectorTools*>(machine->GetCurrentMode()), nullptr);
    // Now the tool stays and the selection goes, so each of the two conditions has been tried
    // without the other.
    layer->ClearSelection();
    programstart::Settle();
    {
      SCOPED_TRACE("a vector tool without a selection");
      bare();
    }

    // The three-vertex line selected.
    layer->AddToSelection(ids[0]);
    programstart::Settle();
    EXPECT_EQ(Text(panel, "TopA|InformationA|LayerNameL"), "Layer Name: Shapes0");
    EXPECT_EQ(Text(panel, "TopA|InformationA|ShapeIdL"), "ShapeID: " + std::to_string(ids[0]));
    EXPECT_EQ(Heading(table, 0, -1), "X");
    EXPECT_EQ(Heading(table, 2, -1), "Z");
    EXPECT_EQ(Heading(table, -1, 2), "3");
    EXPECT_EQ(Rows(table), (std::vector<std::string>{"1.250|2.500|0.750", "3.000|2.500|1.000", "3.000|5.500|2.000"}));
    EXPECT_EQ(Sensitive(panel, "TopA|ProjectionA"), 0) << "the layer is in the area's system";
    // Five rows are visible although the line has three vertices, so the visible count is not
    // simply the number of vertices.
    EXPECT_EQ(panel->GetVisibleRowCount(), 5);
    WUXElement* decimals = panel->FindElement("ActionsA|DecimalA|DecimalTF");
    ASSERT_NE(decimals, nullptr);
    decimals->SetText("0", 1);
    programstart::Settle();
    // Halves go to the even neighbour, as in printf: 2.5 shows as 2 but 5.5 as 6. Only the display
    // changes, since the next fetch with three places has the full values to work from.
    EXPECT_EQ(Rows(table), (std::vector<std::string>{"1|2|1", "3|2|1", "3|6|2"}));
    decimals->SetText("3", 1);
    programstart::Settle();

    // A new X moves that vertex's x only.
    Type(table, 0, 1, "4.5");
    std::vector<GDBVertex> v = Vertices(gdb, ids[0]);
    ASSERT_EQ(v.size(), 3u);
    EXPECT_DOUBLE_EQ(v[1].x, 4.5);
    EXPECT_DOUBLE_EQ(v[1].y, 2.5);
    EXPECT_EQ(Rows(table)[1], "4.500|2.500|1.000");
    // An entry that does not read is refused and the old value comes back.
    WUXDialogShower former = WUXSetDialogShower(Shower);
    // The entry begins with a readable number, so this checks that the whole text has to read and
    // not just its start.
    Type(table, 1, 1, "2.5x");
    WUXSetDialogShower(former);
    EXPECT_EQ(gShown, std::vector<std::string>{"Invalid entry!"});
    EXPECT_STREQ(table->GetYXTCell(1, 1)->text, "2.500");
    EXPECT_DOUBLE_EQ(Vertices(gdb, ids[0])[1].y, 2.5);

    // Inserting on the next-to-last row adds the last segment's midpoint.
    table->SetFocusRect(0, 1);
    programstart::Settle();
    EXPECT_EQ(Sensitive(panel, "ActionsA|ButtonsA|AddB"), 1);
    // Focus is on row 1, (4.5, 2.5, 1), and the next vertex is (3, 5.5, 2). The new vertex goes
    // between them at index 2 as (3.75, 4, 1.5), and the old last vertex moves to index 3.
    Press(panel, "ActionsA|ButtonsA|AddB");
    v = Vertices(gdb, ids[0]);
    ASSERT_EQ(v.size(), 4u);
    EXPECT_DOUBLE_EQ(v[2].x, (4.5 + 3) / 2);
    EXPECT_DOUBLE_EQ(v[2].y, (2.5 + 5.5) / 2);
    EXPECT_DOUBLE_EQ(v[2].z, 1.5);
    EXPECT_EQ(table->GetPrintRows(), 4);
    table->SetFocusRect(0, 3);
    programstart::Settle();
    EXPECT_EQ(Sensitive(panel, "ActionsA|ButtonsA|AddB"), 0) << "no next vertex after the last";

    // A click on a row header selects that vertex in the map, and a vertex
    // selected in the map lights its row.
    // The shape found by the find tool, as a person picks it, so that the
    // map's vertex selection is on it.
    auto* find = dynamic_cast<PEDFind*>(machine->GetCurrentMode());
    // The mode must be the find tool itself, a narrower demand than the vector tool checked
    // earlier, because its Find is called directly.
    ASSERT_NE(find, nullptr);
    // The point (3, 5.5) is the line's last vertex, turned into view coordinates because Find is
    // given a position in the view.
    const auto [vx, vy] = shapefilefixture::ViewPosition(layer, viewer->GetView(), 3, 5.5);
    find->Find(vx, vy);
    programstart::Settle();
    SelectionNode* node = map->GetSelectionNode();
    ASSERT_NE(node, nullptr);
    ASSERT_EQ(node->GetShapeId(), ids[0]);
    EXPECT_EQ(table->GetPrintRows(), 4);
    XOMRect header;
    table->GetCellRect(-1, 2, &header);
    // The release is sent to the table's pixmap, two pixels inside the corner of the header cell
    // for row 2, so the table has to work out the row from the position.
    auto* click = new WUXButtonReleaseEvent(table->GetPixmap());
    click->button = 1;
    click->x = header.x + 2;
    click->y = header.y + 2;
    table->GetPixmap()->SendEvent(click);
    programstart::Settle();
    EXPECT_TRUE(node->IsNodeSelected(2, 0));
    EXPECT_EQ(node->CountSelectedNodes(), 1);
    EXPECT_EQ(Sensitive(panel, "ActionsA|ButtonsA|RemoveB"), 1);
    // This adds to the selection made by the click instead of replacing it, so rows 0 and 2 are
    // both expected to be lit.
    node->AddNode(0, 0);
    programstart::Settle();
    int lit = 0;
    // The array belongs to the caller and is freed below, after its contents have been copied for
    // the comparison.
    int* rows = table->GetHighlightedRows(&lit);
    EXPECT_EQ(std::vector<int>(rows, rows + lit), (std::vector<int>{0, 2}));
    free(rows);
    // Remove takes the selected vertices out of the shape.
    Press(panel, "ActionsA|ButtonsA|RemoveB");
    // Before the removal the line was (1.25, 2.5), (4.5, 2.5), (3.75, 4), (3, 5.5). Taking out
    // indices 0 and 2 together leaves the second and the fourth; removing them one after another
    // without adjusting the index would leave a different pair.
    v = Vertices(gdb, ids[0]);
    ASSERT_EQ(v.size(), 2u);
    EXPECT_DOUBLE_EQ(v[0].x, 4.5);
    EXPECT_DOUBLE_EQ(v[1].x, 3);
    // The file read afresh holds the edited shape.
    GDBFlushCache(gdb);
    {
      // The file is opened a second time by its path, so the vertices come from what was stored
      // and not from the layer being edited. The flush has to come first for the edits to be
      // there.
      FILE* fp = GDBOpen(path.c_str(), "r");
      ASSERT_NE(fp, nullptr);
      GDBLayer_t* stored = GDBGetLayer(fp, segments[0]);
      ASSERT_NE(stored, nullptr);
      const std::vector<GDBVertex> back = Vertices(stored, ids[0]);
      ASSERT_EQ(back.size(), 2u);
      EXPECT_DOUBLE_EQ(back[0].x, 4.5);
      EXPECT_DOUBLE_EQ(back[0].y, 2.5);
      EXPECT_DOUBLE_EQ(back[1].y, 5.5);
      GDBClose(fp);
    }

    // The thirty-vertex line shows twelve rows and scrolls.
    layer->ClearSelection();
    layer->AddToSelection(ids[1]);
    programstart::Settle();
    EXPECT_EQ(table->GetPrintRows(), 30);
    // The visible rows stop at twelve while the table itself still holds all thirty.
    EXPECT_EQ(panel->GetVisibleRowCount(), 12);

    // Closing comes last because the steps above all work through this panel and its table.
    Press(panel, "CloseB");
    EXPECT_EQ(VTXPanel::Current(), nullptr);
  });
}

// A line on a degree of longitude and latitude, in a file and on an image
// both in that system: the table writes degrees, minutes and seconds.
TEST(VTXPanel, GeographicCoordinatesShowAsDegreesMinutesAndSeconds) {
  IN_FRESH_PROCESS([] {
    unsetenv("DISPLAY");
    TempDir dir;
    SetSplashImageLoader([](const char*) -> WUXImage* { return nullptr; });
    // The files are created before the program is started, so the formats have to be registered
    // here first.
    ALLRegister();
    ProjInfo_t longLat;
    // The corner is 11 east, 49 north, and a pixel is 1/16 degree, negative in y because rows run
    // southwards. Sixteen pixels cover 11 to 12 east and 48 to 49 north, which contains the whole
    // line.
    Geosys2ProjInfo(&longLat, "LONG/LAT E012", 11, 49, 1.0 / 16, -1.0 / 16);
    const std::string image = dir.file("degree.zyq");
    FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, image.c_str(), 16, 16, 3, 1, "BAND");
    ASSERT_NE(fp, nullptr);
    GDBProjectionIO(fp, 1, &longLat);
    GDBClose(fp);
    const std::string lines = dir.file("line.zyq");
    fp = GDBCreate(GDB_FORMAT_NATIVE, lines.c_str(), 16, 16, 1, 1, "BAND");
    ASSERT_NE(fp, nullptr);
    GDBProjectionIO(fp, 1, &longLat);
    GDBLayer_t* created = GDBCreateLayer(fp, "Line", "D", "");
    // The segment number is taken while the file is open, since it is what identifies the layer
    // once the file is closed and opened again by the viewer.
    const int segment = GDBLayer2Segment(created);
    const Shape line{{11.5, 48.25, 0}, {11.7505, 48.5, 0}};
    GDBSetVertices(created, GDBCreateShape(created, -1), 2, line.data());
    GDBClose(fp);
    ASSERT_TRUE(programstart::StartLikeTheProgram(dir, "DefaultEnhancement: 1\n", image));
    ASSERT_NE(programstart::ShownRGBLayer(), nullptr);
    TYRNProject* project = ViewerProject();
    TYRNMap* map = ViewerCurrentMap();
    TYRNMapVectorLayer* layer = shapefilefixture::ShowLayer(project, map, map->GetCurrentArea(), lines, segment);
    project->SetActiveObject(layer);
    TYRNViewWindow* viewer = ViewerWindow();
    ASSERT_TRUE(
        programstart::PumpUntil([viewer] { return viewer->GetView() && !viewer->GetView()->IsRasterSizePending(); }));
    GDBLayer_t* gdb = layer->GetGDBLayer();
    const int id = shapefilefixture::ShapeIds(gdb).at(0);
    Invoke("OpenVecEditTools");
    Invoke("VertexPanel");
    VTXPanel* panel = VTXPanel::Current();
    ASSERT_NE(panel, nullptr);
    layer->AddToSelection(id);
    programstart::Settle();
    YXTTable* table = panel->GetTable();
    WUXElement* decimals = panel->FindElement("ActionsA|DecimalA|DecimalTF");
    ASSERT_NE(decimals, nullptr);
    // 11.7505 degrees is 11 degrees and 45.03 minutes, and 0.03 minutes is 1.8 seconds, hence
    // 01.800. With no decimals the expected text is 01 and not 02: seconds are cut off, not
    // rounded.
    const struct {
      const char* places;
      std::vector<std::string> rows;
    } cases[] = {
        {"3", {"11d30'00.000\"E|48d15'00.000\"N|0.000", "11d45'01.800\"E|48d30'00.000\"N|0.000"}},
        {"0", {"11d30'00\"E|48d15'00\"N|0", "11d45'01\"E|48d30'00\"N|0"}},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.places);
      decimals->SetText(c.places, 1);
      programstart::Settle();
      EXPECT_EQ(Rows(table), c.rows);
    }
    // Three places are restored so that the angle typed next has the same form as the cells.
    decimals->SetText("3", 1);
    programstart::Settle();
    // A longitude typed with degree marks moves x; a text that is no
    // angle is refused.
    Type(table, 0, 0, "11d36'00.000\"E");
    // 36 minutes are 0.6 degrees, giving 11.6. A small tolerance is allowed because the value is
    // put together from degrees, minutes and seconds.
    EXPECT_NEAR(Vertices(gdb, id)[0].x, 11.6, 1e-9);
    EXPECT_DOUBLE_EQ(Vertices(gdb, id)[0].y, 48.25);
    // Emptied so that the list compared below holds just the message from the refused entry.
    gShown.clear();
    WUXDialogShower former = WUXSetDialogShower(Shower);
    Type(table, 0, 1, "east");
    WUXSetDialogShower(former);
    EXPECT_EQ(gShown, std::vector<std::string>{"Invalid entry!"});
    EXPECT_DOUBLE_EQ(Vertices(gdb, id)[1].x, 11.7505);
  });
}

}  // namespace
}  // namespace vtxpanel_test
