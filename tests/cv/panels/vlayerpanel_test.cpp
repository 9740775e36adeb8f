/*
 * Drives the vector layer properties panel through its widgets and compares what the layer, the
 * file and the dialogs hold afterwards. RoadsLayer builds the usual layer in a Scene, Open shows
 * the panel for it, and Press works a button by name and lets the queued work finish before
 * anything is checked. The cases run in fresh processes, since the dialog shower and the texts in
 * Dialogs are shared by the whole program. A layer keeps one panel at a time, so a panel is
 * destroyed before the next case opens its own.
 */
#include "cv/panels/vlayerpanel.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <ctime>
#include <deque>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/shp/shp.h"
#include "base/low/diskfile.h"
#include "base/low/nls.h"
#include "base/omxrst/repbuilders.h"
#include "base/omxrst/rsttable.h"
#include "base/omxrst/tkvlut.h"
#include "cv/mapmodel/maplayerfactory.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/rst.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/panels/zoomscaletab.h"
#include "cv/viewer/maplayertreeitems.h"
#include "cv/viewer/projectview.h"
#include "cv/viewer/viewercommands.h"
#include "layerpanelfixture.h"
#include "programstart.h"
#include "testsupport.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/label.h"
#include "wux/menu.h"
#include "wux/window.h"
#include "wux/yxt/yxttabcontrol.h"

namespace vlayerpanel_test {

namespace {

using layerpanelfixture::Find;
using layerpanelfixture::Scene;

// What the dialogs said, one text each, and the answers to give them in
// turn (1 first button, 0 second); none left answers 1.
struct Dialogs {
  // Both lists are static because Show is handed over as a plain function pointer and has no
  // object to write to. They outlive a single step, so a test clears texts right before the step
  // whose messages it counts.
  static inline std::vector<std::string> texts;
  static inline std::deque<int> answers;
  static int Show(WUXDisplay*, WUXDialogType, const char*, char** lines, char**, int) {
    std::string text;
    // The array of lines ends with a null pointer. The lines become one text, so {"a", "b", null}
    // is stored as "a\nb" and the size of texts is the number of dialogs, not of lines.
    for (int i = 0; lines && lines[i]; ++i) text += (i ? "\n" : "") + std::string(lines[i]);
    texts.push_back(text);
    if (answers.empty()) return 1;
    const int answer = answers.front();
    answers.pop_front();
    return answer;
  }
};

template <class T>
T* Widget(VLayerPropertiesPanel* panel, const char* name) {
  // A widget of another type gives null just as a missing one would, so callers that can't rely on
  // the name check the result first.
  return dynamic_cast<T*>(Find(panel->GetWindow(), name));
}

void Press(VLayerPropertiesPanel* panel, const char* name) {
  auto* button = Widget<WUXButton>(panel, name);
  // A failed assertion returns from Press only. The calling test records the failure but goes on
  // with its next line.
  ASSERT_NE(button, nullptr) << name;
  button->Activate();
  programstart::Settle();
}

// The vector layer of the scene's second file, with two string fields.
TYRNMapVectorLayer* RoadsLayer(Scene& scene) {
  // The cast gives null when the scene yields no vector layer. ASSERT macros can't be used in a
  // function that returns a value, so null is passed on for the caller to assert.
  auto* layer = dynamic_cast<TYRNMapVectorLayer*>(
      scene.Add(scene.Factory()->CreateVectorLayer(scene.second, scene.vectorSegment)));
  if (!layer) return nullptr;
  // Two fields are needed because labels are offered only for more than one field; with fewer, the
  // label checks would fail whatever the project is called.
  for (const char* field : {"NAME", "KIND"}) GDBAddField(layer->GetGDBLayer(), field, 3, nullptr);
  layer->SetDescription("Roads");
  return layer;
}

// Gives the existing panel back while the layer still has one. The title goes through the same
// lookup as in the window text check, so the two agree in any language.
VLayerPropertiesPanel* Open(TYRNMapVectorLayer* layer) {
  return ShowVectorLayerPropertiesPanel(layer, nullptr, NLSLookup("@VectorProp:Vector Layer Properties"), nullptr);
}

}  // namespace

// The layer row's Properties entry opens the vector panel; a second request
// raises the same one. Apply on the Labels page leaves the description typed
// on the General page alone; Apply on the General page writes it.
TEST(VectorLayerPanel, ApplyActsOnTheShownPageOnly) {
  IN_FRESH_PROCESS([] {
    Scene scene;
    ASSERT_TRUE(scene.Start());
    TYRNMapVectorLayer* layer = RoadsLayer(scene);
    ASSERT_NE(layer, nullptr);
    // Labels are kept beside a named project only.
    scene.project->SetName("Valley");
    programstart::Settle();
    TYRNProjectView* view = TYRNGetProjectView(ViewerWindow());
    ASSERT_NE(view, nullptr);
    auto* root = dynamic_cast<GenericItem*>(view->GetTree(0)->GetRoot());
    ASSERT_NE(root, nullptr);
    auto* row = dynamic_cast<TYRNMapLayerTI*>(root->FindItemFor(layer));
    ASSERT_NE(row, nullptr);
    // The menu has to be built before its entry can be looked up among the menu's children.
    row->BuildPopupMenu();
    WUXElement* entry = row->GetPopupMenu()->GetChildren().Find("PropertiesPI");
    ASSERT_NE(entry, nullptr);
    entry->SendEvent(new WUXSelectEvent);
    programstart::Settle();
    // The panel is found as a named child of the layer, which shows that the menu entry itself
    // made it. The second request further down must then return this same pointer.
    auto* panel = dynamic_cast<VLayerPropertiesPanel*>(layer->GetNamedChild("MapVectorLayerPropertiesPanel"));
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(panel->GetWindow(), nullptr);
    EXPECT_TRUE(panel->GetWindow()->IsShowing());
    EXPECT_STREQ(panel->GetWindow()->GetText(), NLSLookup("@VectorProp:Vector Layer Properties"));
    EXPECT_EQ(Open(layer), panel) << "a second request makes another panel";

    auto* description = Widget<WUXTextField>(panel, "VLYRPropGeneralDescTF");
    ASSERT_NE(description, nullptr);
    EXPECT_STREQ(description->GetText(), "Roads");
    // The native file keeps embedded styles.
    EXPECT_TRUE(Widget<WUXButton>(panel, "ClearPermB")->IsSensitive());
    EXPECT_TRUE(Widget<WUXButton>(panel, "ApplyPermB")->IsSensitive());
    // Typing changes the text field only; the layer still says "Roads" until Apply is pressed with
    // the General page shown.
    description->SetText("Main roads", 0);
    panel->SelectTab("VLYRPropLabelA");
    programstart::Settle();
    // Labels is the page at index 2. If another page were still shown, Apply would act on that one
    // and the unchanged description would prove nothing about Labels.
    ASSERT_EQ(panel->GetTabs()->GetSelectedTabIndex(), 2);
    Press(panel, "PropApplyB");
    EXPECT_STREQ(layer->GetDescription(), "Roads");
    panel->SelectTab("VLYRPropGeneralA");
    programstart::Settle();
    // Typed again, so that the result doesn't depend on whether the first text outlived the two
    // page changes.
    description->SetText("Main roads", 0);
    Press(panel, "PropApplyB");
    EXPECT_STREQ(layer->GetDescription(), "Main roads");
    panel->DestroyNow();
  });
}

// Labels are offered for native, interchange and shape files of more than
// one field, and only beside a named project; a shapefile's layer cannot
// embed styles.
TEST(VectorLayerPanel, LabelsNeedANamedProjectAndShapefilesEmbedNothing) {
  IN_FRESH_PROCESS([] {
    Scene scene;
    ASSERT_TRUE(scene.Start());
    TYRNMapVectorLayer* roads = RoadsLayer(scene);
    ASSERT_NE(roads, nullptr);
    const std::string wellsPath = scene.dir.file("wells.shp");
    FILE* fp = GDBCreate(SHP_FORMAT, wellsPath.c_str(), 512, 512, 0, 1, "POINT");
    ASSERT_NE(fp, nullptr);
    GDBLayer_t* created = GDBCreateLayer(fp, "Wells", "Wells", "");
    // The segment number is taken while the file is open. The layer pointer belongs to the handle
    // closed below, whereas the number finds the same layer again in the reopened file.
    const int segment = GDBLayer2Segment(created);
    // With two fields here as well, the project's name is the only thing that decides about labels
    // in the cases below.
    for (const char* field : {"NAME", "DEPTH"}) GDBAddField(created, field, 3, nullptr);
    const GDBVertex at{1, 1, 0};
    GDBSetVertices(created, GDBCreateShape(created, -1), 1, &at);
    GDBClose(fp);
    const int wellsId = scene.files->OpenFile(wellsPath.c_str(), "r+");
    ASSERT_GE(wellsId, 0);
    auto* wells = dynamic_cast<TYRNMapVectorLayer*>(
        scene.Add(scene.Factory()->CreateVectorLayer(scene.files->GetFileHandle(wellsId), segment)));
    ASSERT_NE(wells, nullptr);
    // Checks that both fields survived writing, closing and reopening; otherwise the labels would
    // be refused for the wrong reason.
    ASSERT_GT(GDBGetNumFields(wells->GetGDBLayer()), 1);

    struct Case {
      TYRNMapVectorLayer* layer;
      bool named;
      bool labels;
      bool embeds;
    };
    // Each layer is tried with and without a project name. The expected labels follow the name
    // alone and the expected embedding follows the layer alone, so a mix-up of the two conditions
    // fails at least one row.
    const std::vector<Case> cases = {{roads, false, false, true},
                                     {roads, true, true, true},
                                     {wells, true, true, false},
                                     {wells, false, false, false}};
    for (const Case& c : cases) {
      // The description may be null, and a std::string must not be built from a null pointer.
      SCOPED_TRACE(std::string(c.layer->GetDescription() ? c.layer->GetDescription() : "") + (c.named ? " named" : ""));
      // An unnamed project is one that carries the placeholder text, not an empty name. The name
      // is set before Open, so the new panel is built with it in place.
      scene.project->SetName(c.named ? "Valley" : NLSLookup("@unnamedproject:<unnamed project>"));
      VLayerPropertiesPanel* panel = Open(c.layer);
      ASSERT_NE(panel, nullptr);
      // The calls return int; comparing with 0 first turns any nonzero answer into true before it
      // meets the bool.
      EXPECT_EQ(panel->LabelsAvailable() != 0, c.labels);
      WUXElement* page = Find(panel->GetWindow(), "VLYRPropLabelA");
      ASSERT_NE(page, nullptr);
      EXPECT_EQ(page->IsSensitive() != 0, c.labels);
      // The label tool is expected in every case: without a project name the page is made
      // insensitive, not left out.
      EXPECT_NE(Find(panel->GetWindow(), "LyrLabelTool"), nullptr);
      EXPECT_EQ(Widget<WUXButton>(panel, "ClearPermB")->IsSensitive() != 0, c.embeds);
      EXPECT_EQ(Widget<WUXButton>(panel, "ApplyPermB")->IsSensitive() != 0, c.embeds);
      panel->DestroyNow();
    }
  });
}

// The General page's file information of a shapefile's layer: the file's
// name, the layer's segment and the file's last change as the system
// reports it.
TEST(VectorLayerPanel, TheFileInformationOfAShapefileNamesItsFileSegmentAndDate) {
  const std::string source = std::string(ZYQ_SF_DIR) + "/nc.shp";
  // Checked outside the fresh process, because GTEST_SKIP returns from the function it stands in
  // and inside the lambda would leave only the lambda.
  if (!DKCheck(source.c_str())) GTEST_SKIP() << "no " << source << " (tools/install-deps.sh test)";
  IN_FRESH_PROCESS([&] {
    Scene scene;
    ASSERT_TRUE(scene.Start());
    // A shapefile is a set of files with one base name, so the companions are copied along with
    // the .shp. The date checked later is that of the copy.
    for (const char* extension : {"shp", "shx", "dbf", "prj"})
      WriteFile(scene.dir.file(std::string("nc.") + extension), ReadFile(std::string(ZYQ_SF_DIR) + "/nc." + extension));
    const std::string path = scene.dir.file("nc.shp");
    const int id = scene.files->OpenFile(path.c_str(), "r");
    ASSERT_GE(id, 0);
    FILE* fp = scene.files->GetFileHandle(id);
    // Searching from 0 gives the first vector segment. The same number makes the layer and is the
    // text expected in the segment label.
    const int segment = GDBSegNext(fp, GDB_SEG_VECTOR, 0);
    ASSERT_GT(segment, 0);
    auto* counties = dynamic_cast<TYRNMapVectorLayer*>(scene.Add(scene.Factory()->CreateVectorLayer(fp, segment)));
    ASSERT_NE(counties, nullptr);
    VLayerPropertiesPanel* panel = Open(counties);
    ASSERT_NE(panel, nullptr);
    // A missing label or a null text becomes an empty string, so the checks below fail with a
    // readable comparison and don't crash.
    const auto text = [&](const char* name) {
      auto* label = Widget<WUXLabel>(panel, name);
      return std::string(label && label->GetText() ? label->GetText() : "");
    };
    EXPECT_NE(text("VLYRPropGeneralFileNameL").find("nc.shp"), std::string::npos) << text("VLYRPropGeneralFileNameL");
    EXPECT_EQ(text("VLYRPropSegmentL"), std::to_string(segment));
    struct stat status {};
    ASSERT_EQ(stat(path.c_str(), &status), 0);
    const std::time_t when = status.st_mtime;
    // The text from ctime ends in a newline, as in "Thu Jan  1 00:00:00 1970\n". It is dropped
    // after localizing, since the label shows the date without it.
    std::string expected = LocalizeTimeString(std::ctime(&when));
    expected.pop_back();
    EXPECT_EQ(text("VLYRPropGeneralModifDateL"), expected);
    panel->DestroyNow();
  });
}

// The zoom-scale page checks what was typed before the layer takes it.
TEST(VectorLayerPanel, TheZoomPageChecksTheTypedRange) {
  IN_FRESH_PROCESS([] {
    Scene scene;
    ASSERT_TRUE(scene.Start());
    TYRNMapVectorLayer* layer = RoadsLayer(scene);
    ASSERT_NE(layer, nullptr);
    // Installed before the first panel opens, so that no message waits for a person to answer it.
    WUXSetDialogShower(Dialogs::Show);
    const std::string empty =
        NLSLookup("Input Minimum and Maximum value\nOr Turn off Display within Zoom Scale Check Box");
    const std::string character = NLSLookup("@DISINZ-NoCharacter:Can not enter character('s)");
    // One typed range and its outcome: result is what Apply returns, followed by the scales and
    // the flag the layer then holds and the texts left in the two fields. Scales are the number
    // after "1:", so the minimum scale is the larger number of a range in order.
    struct Case {
      const char* what;
      bool on;
      const char* min;
      const char* max;
      std::deque<int> answers;
      int result;
      const char* said;  // the start of the one message shown, or null
      double minScale, maxScale;
      int flag;
      const char *minShown, *maxShown;
    };
    // In "switched", 10000 is typed as minimum and 100000 as maximum. One dialog asks, the answer
    // 1 accepts, and both the layer and the fields end up with 100000 and 10000. The three refused
    // rows return 0 and leave the flag at 0, yet the layer's scales still follow the text:
    // "1:5000" reads as 1 and an empty field as 0.
    const std::vector<Case> cases = {
        {"switched", true, "10000", "100000", {1}, 1, "Maximum Scale 1:100000", 100000, 10000, 1, "100000", "10000"},
        {"in order", true, "50000", "2000", {}, 1, nullptr, 50000, 2000, 1, "50000", "2000"},
        {"equal, cancelled", true, "5000", "5000", {0}, 0, "Maximum Scale 1:5000", 5000, 5000, 0, "5000", "5000"},
        {"a character, box off", false, "1:5000", "", {}, 0, character.c_str(), 1, 0, 0, "1:5000", ""},
        {"empty, box on", true, "", "", {}, 0, empty.c_str(), 0, 0, 0, "", ""},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      VLayerPropertiesPanel* panel = Open(layer);
      ASSERT_NE(panel, nullptr);
      TYRNDisinzsTab* tab = panel->GetZoomTab();
      ASSERT_NE(tab, nullptr);
      tab->GetCheckBox()->SetPressed(c.on, 1);
      programstart::Settle();
      EXPECT_EQ(tab->GetMinField()->IsSensitive() != 0, c.on);
      // The text is set from code, which works on an insensitive field too; the row with the box
      // off depends on that.
      tab->GetMinField()->SetText(c.min, 0);
      tab->GetMaxField()->SetText(c.max, 0);
      Dialogs::texts.clear();
      // Replaces the whole queue, so an answer left unused by one case can't reach the next. Texts
      // are cleared at the same point, so messages from setting up the page aren't counted.
      Dialogs::answers = c.answers;
      panel->SelectTab("Display within Zoom Scale");
      programstart::Settle();
      // Called on the page itself, since pressing the panel's button would not give the return
      // value.
      EXPECT_EQ(tab->Apply(), c.result);
      if (c.said) {
        ASSERT_EQ(Dialogs::texts.size(), 1u);
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test; the rest of the message is free to differ.
        EXPECT_EQ(Dialogs::texts[0].rfind(c.said, 0), 0u) << Dialogs::texts[0];
      } else {
        EXPECT_TRUE(Dialogs::texts.empty());
      }
      EXPECT_DOUBLE_EQ(layer->GetMinimumZoomScale(), c.minScale);
      EXPECT_DOUBLE_EQ(layer->GetMaximumZoomScale(), c.maxScale);
      EXPECT_EQ(layer->GetDisplayWithinZoomScale(), c.flag);
      EXPECT_STREQ(tab->GetMinField()->GetText(), c.minShown);
      EXPECT_STREQ(tab->GetMaxField()->GetText(), c.maxShown);
      panel->DestroyNow();
      // The cases share one layer. Without this, the flag set by an accepted row would still be 1
      // when a later row expects 0.
      layer->SetDisplayWithinZoomScale(0);
    }

    // OK with a refused range keeps the panel; leaving the page with the box
    // on and a field empty warns and comes back.
    VLayerPropertiesPanel* panel = Open(layer);
    TYRNDisinzsTab* tab = panel->GetZoomTab();
    tab->GetCheckBox()->SetPressed(1, 1);
    tab->GetMinField()->SetText("", 0);
    tab->GetMaxField()->SetText("", 0);
    panel->SelectTab("Display within Zoom Scale");
    programstart::Settle();
    Dialogs::texts.clear();
    Press(panel, "PropOkB");
    ASSERT_NE(layer->GetNamedChild("MapVectorLayerPropertiesPanel"), nullptr) << "OK closed a refused range";
    EXPECT_TRUE(panel->GetWindow()->IsShowing());
    // Drops what the refused OK said, so the single text expected next is the warning about
    // leaving the page.
    Dialogs::texts.clear();
    panel->SelectTab("VLYRPropGeneralA");
    programstart::Settle();
    ASSERT_EQ(Dialogs::texts.size(), 1u);
    EXPECT_NE(Dialogs::texts[0].find("on the Display within Zoom Scale tab"), std::string::npos) << Dialogs::texts[0];
    // Index 1 is the zoom-scale page, so the change to the General page was taken back.
    EXPECT_EQ(panel->GetTabs()->GetSelectedTabIndex(), 1);
    panel->DestroyNow();
    WUXSetDialogShower(nullptr);
  });
}

// Embed copies the style that draws each shape into the layer's own table
// under the shape's id and keeps the layer's colour in the file; Clear
// empties the table again.
TEST(VectorLayerPanel, EmbedKeepsEachShapesDrawnStyleUnderItsIdAndClearDropsThem) {
  IN_FRESH_PROCESS([] {
    Scene scene;
    ASSERT_TRUE(scene.Start());
    TYRNMapVectorLayer* layer = RoadsLayer(scene);
    ASSERT_NE(layer, nullptr);
    GDBLayer_t* gdb = layer->GetGDBLayer();
    ASSERT_GE(GDBAddField(gdb, "REPCode", 3, nullptr), 0);
    // The field is added first and then named as the one that holds the code, before any shape is
    // given its code.
    LUTSetRepCodeField(gdb, "REPCode");
    std::vector<int> ids;
    // Makes the lines (0,0)-(5,5) and (6,0)-(11,5), both with code "10". One shared style draws
    // the two, so embedding has to turn it into two entries, one per shape id.
    for (double x : {0.0, 6.0}) {
      const GDBVertex line[] = {{x, 0, 0}, {x + 5, 5, 0}};
      ids.push_back(GDBCreateShape(gdb, -1));
      GDBSetVertices(gdb, ids.back(), 2, line);
      LUTSetRepCode(gdb, ids.back(), "10");
    }
    TYRNMap* map = layer->GetMap();
    auto* table = dynamic_cast<RST*>(map->FindRSTById(map->NewRST(1, 0, 1)));
    ASSERT_NE(table, nullptr);
    table->CreateGroup("Roads", 1, 0);
    ASSERT_NE(table->CreateDefaultREPStyle("10", 1, -1, 0), nullptr);
    // The style gets exactly one part, which is the count expected of each embedded copy.
    table->AddPart(table->GetREPCodeByKey("10"), REPCreateLineSolidPart(8, nullptr, 1.0, 0, 0, 0), 0);
    layer->SetRST(table);
    programstart::Settle();
    VLayerPropertiesPanel* panel = Open(layer);
    ASSERT_NE(panel, nullptr);
    Press(panel, "ApplyPermB");
    // The pointer is kept for the check after Clear, which therefore expects the same table to
    // lose its entries.
    RSTAbstract* own = layer->GetRST(1);
    ASSERT_NE(own, nullptr);
    for (int id : ids) {
      SCOPED_TRACE(id);
      // The key is the shape's id written in decimal, not the code "10" that both shapes share.
      ARTStyle_t* style = own->GetStyleByKey(std::to_string(id).c_str());
      ASSERT_NE(style, nullptr);
      EXPECT_EQ(own->GetNumOfParts(style), 1);
    }
    const char* colour = GDBFetchMetaDataEntry(GDBLayer2fp(gdb), 116, gdb->nSegment, "DEFAULT_COLOR");
    // A missing entry is read as an empty string, so the check fails and prints "none"; a
    // std::string can't be made from null.
    EXPECT_EQ(std::string(colour ? colour : "").rfind("R:", 0), 0u) << (colour ? colour : "none");
    Press(panel, "ClearPermB");
    for (int id : ids) EXPECT_EQ(own->GetStyleByKey(std::to_string(id).c_str()), nullptr) << id;
    panel->DestroyNow();
  });
}

}  // namespace vlayerpanel_test
