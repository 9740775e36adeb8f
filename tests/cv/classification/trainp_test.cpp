#include "cv/classification/trainp.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdbfrmts/cml/cml.h"
#include "base/gdbfrmts/common/sigrecord.h"
#include "base/gdbfrmts/registration.h"
#include "base/low/imperror.h"
#include "base/low/imptrapcall.h"
#include "base/low/vocabulary.h"
#include "base/raster/sigclassify.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrngeoref.h"
#include "base/render/objects/tyrnpct.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/objects/tyrntilelayer.h"
#include "base/render/objects/tyrntilemanager.h"
#include "base/render/objects/tyrntileregion.h"
#include "base/xom/color.h"
#include "classmetafixture.h"
#include "cv/app/appevents.h"
#include "cv/app/tkvapp.h"
#include "cv/classification/classinfo.h"
#include "cv/classification/classlist.h"
#include "cv/classification/classlisttable.h"
#include "cv/classification/classmerge.h"
#include "cv/classification/session.h"
#include "cv/classification/sessionevents.h"
#include "cv/classification/sigcalc.h"
#include "cv/classification/sigobject.h"
#include "cv/editing/fsmped.h"
#include "cv/mapmodel/drawstyleset.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/fmentries.h"
#include "cv/mapmodel/layerport.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/mappctlayer.h"
#include "cv/mapmodel/maprgblayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/rasterediting.h"
#include "cv/mapmodel/scriptvalues.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/viewer/analysiscommands.h"
#include "cv/viewer/viewercommands.h"
#include "cv/viewer/viewwindow.h"
#include "gearkit/wuevents.h"
#include "guitestsupport.h"
#include "programstart.h"
#include "testsupport.h"
#include "trainingeditor.h"
#include "wholeclassify.h"
#include "wux/display.h"
#include "wux/element.h"
#include "wux/window.h"

namespace trainp_test {

using classmetafixture::gAnswer;
using classmetafixture::gQuestions;
using trainingeditor::Editor;
using trainingeditor::kHeight;
using trainingeditor::kWidth;
using trainingeditor::Value;

// With no class the table is empty and the class menus are off; classes
// turn them on (a merge needs two); two selected classes turn off the
// entries that work on one; the selected class gives the pixel value and
// the map's drawing colours; destroying the meta layer ends the panel.
TEST(TrainingPanel, SensitivitySelectionAndTeardown) {
  IN_FRESH_PROCESS([] {
    TempDir dir;
    Editor e;
    ASSERT_TRUE(e.Start(dir));
    for (const char* name : {"VectorImport", "SignatureImport", "ClassMerge"})
      RegisterTrainingPanelOpener(name, [](ClassChoice*) {});
    EXPECT_TRUE(e.panel->IsWindowUp());
    EXPECT_EQ(e.panel->GetTable()->GetRowCount(), 0);
    e.panel->UpdateSensitivity();
    for (const char* name : {"EditMI", "ToolsMI", "PreviewMI", "MergeMI", "TrainSiteMI"})
      EXPECT_EQ(e.Sensitive(name), 0) << name;
    EXPECT_EQ(e.panel->GetCurrentClassValue(), -1);

    TYRNClassInfo* forest = e.AddClass(3, XOMColor(0, 128, 0));
    ASSERT_NE(forest, nullptr);
    e.panel->UpdateSensitivity();
    EXPECT_EQ(e.panel->GetTable()->GetRowCount(), 1);
    EXPECT_EQ(e.Sensitive("EditMI"), 1);
    EXPECT_EQ(e.Sensitive("PreviewMI"), 1);
    EXPECT_EQ(e.Sensitive("MergeMI"), 0) << "one class cannot merge";
    EXPECT_EQ(e.Sensitive("SigSepMI"), 1) << "the separability window is registered";
    TYRNClassInfo* water = e.AddClass(7, XOMColor(0, 0, 255));
    ASSERT_NE(water, nullptr);
    e.panel->UpdateSensitivity();
    EXPECT_EQ(e.Sensitive("MergeMI"), 1);

    // Selecting the class makes it the painting value and colour.
    e.panel->GetTable()->HighlightClass(forest, 1, 1);
    e.Pump();
    EXPECT_EQ(e.panel->GetCurrentClassValue(), 3);
    EXPECT_EQ(GetRasterEditing()->GetPixelValue(), 3.0);
    const OMXColor2_t* line = e.map->GetDrawingSettings().GetLineColor();
    const OMXColor2_t* fill = e.map->GetDrawingSettings().GetFillColor();
    ASSERT_NE(line, nullptr);
    ASSERT_NE(fill, nullptr);
    for (const OMXColor2_t* c : {line, fill}) {
      const XOMColor k = XOMColorEx(c).GetXOMColor();
      EXPECT_EQ(k.red, 0);
      EXPECT_EQ(k.green, 128);
      EXPECT_EQ(k.blue, 0);
    }
    // A second selected row.
    e.panel->GetTable()->SetHighlight(-1, e.panel->GetTable()->GetClassRow(water), 1, 1, 1, 0);
    e.panel->UpdateSensitivity();
    for (const char* name : {"SignatureMI", "VectorPI", "Signature"}) EXPECT_EQ(e.Sensitive(name), 0) << name;
    e.panel->GetTable()->RemoveHighlight(-32768, -32768, 0, 0, 1);
    e.panel->GetTable()->HighlightClass(water, 1, 1);
    e.Pump();
    e.panel->UpdateSensitivity();
    for (const char* name : {"SignatureMI", "VectorPI", "Signature"}) EXPECT_EQ(e.Sensitive(name), 1) << name;
    EXPECT_EQ(GetRasterEditing()->GetPixelValue(), 7.0);

    // The cursor over a pixel of the training raster picks its class,
    // except while a drawing or zooming mode is on.
    e.Paint(XOMRect(2, 2, 2, 2), 3);
    auto moveTo = [&](double column, double row) {
      TYRNGeoref* georef = fp2TYRNFile(e.fp)->GetGeorefRef();
      double gx = 0, gy = 0, px = 0, py = 0;
      ASSERT_TRUE(georef->RasterToGeoref(column, row, &gx, &gy));
      ASSERT_TRUE(e.area->GeorefToPaper(gx, gy, &px, &py));
      ASSERT_TRUE(GetTKVApp()->SetCursorPosition(px, py));
      e.Pump();
    };
    auto* viewer = dynamic_cast<TYRNViewWindow*>(e.project->GetViewWindow());
    ASSERT_NE(viewer, nullptr);
    viewer->GetEditMachine()->InstallModeByName("PEDBuild", 1, 1);
    moveTo(2.5, 3.5);
    EXPECT_EQ(e.panel->GetCurrentClassValue(), 7) << "a drawing mode keeps the class";
    viewer->GetEditMachine()->InstallDefault();
    moveTo(3.5, 2.5);
    EXPECT_EQ(e.panel->GetCurrentClassValue(), 3);
    moveTo(10.5, 10.5);
    EXPECT_EQ(e.panel->GetCurrentClassValue(), 3) << "no class at a pixel of 0";

    // The meta layer going ends the panel and frees the slot.
    e.meta->DestroyNow();
    e.Pump();
    EXPECT_EQ(ClassChoice::GetInstance(), nullptr);
    WUXDisplay* display = WUXDisplay::GetDefaultDisplay();
    EXPECT_EQ(display->FindElement("TrainpW"), nullptr);
  });
}

// The editor's Merge entry, as the program installs it, opens the merge
// panel on the classes selected in the editor's table, the first of them
// the destination.
TEST(TrainingPanel, TheMergeEntryOpensTheMergePanelOnTheSelectedClasses) {
  IN_FRESH_PROCESS([] {
    TempDir dir;
    Editor e;
    ASSERT_TRUE(e.Start(dir));
    TYRNInstallClassMergeOpener();
    TYRNClassInfo* forest = e.AddClass(3, XOMColor(0, 128, 0));
    TYRNClassInfo* water = e.AddClass(7, XOMColor(0, 0, 255));
    e.AddClass(9, XOMColor(255, 0, 0));
    ASSERT_NE(forest, nullptr);
    ASSERT_NE(water, nullptr);
    e.panel->UpdateSensitivity();
    ASSERT_EQ(e.Sensitive("MergeMI"), 1);
    e.panel->GetTable()->HighlightClass(forest, 1, 1);
    e.panel->GetTable()->HighlightClass(water, 0, 1);
    e.Pump();
    WUXElement* entry = e.panel->FindItem("MergeMI");
    ASSERT_NE(entry, nullptr);
    entry->SendEvent(new WUXSelectEvent(entry));
    e.Pump();
    JMSClassMerge* merge = JMSClassMerge::GetOpenPanel();
    ASSERT_NE(merge, nullptr);
    XOMArray sources, destination;
    merge->GetSourceTable()->GetSelectedClasses(&sources);
    merge->GetDestinationTable()->GetSelectedClasses(&destination);
    ASSERT_EQ(sources.GetCount(), 2);
    ASSERT_EQ(destination.GetCount(), 1);
    EXPECT_TRUE(destination.IsMember(forest));
    EXPECT_TRUE(sources.IsMember(forest));
    EXPECT_TRUE(sources.IsMember(water));
  });
}

// A panel of another kind in the slot (the region-of-interest editor) is
// popped up in place of a new training panel.
TEST(TrainingPanel, AnOtherPanelInTheSlotIsPoppedUp) {
  IN_FRESH_PROCESS([] {
    TempDir dir;
    Editor e;
    ASSERT_TRUE(e.Start(dir));
    struct ROIEditPanel : ClassChoice {
      using ClassChoice::ClassChoice;
      const char* GetClassName() const override { return "ROIEditPanel"; }
      void BuildWindow() override {
        ++built;
        ClassChoice::BuildWindow();
      }
      int built = 0;
    };
    e.panel->SendEvent(new WPopdownEvent(e.panel));
    e.Pump();
    EXPECT_FALSE(e.panel->IsWindowUp());
    e.panel->ChangeParent(nullptr);
    ClassChoice::SetInstance(nullptr);
    e.panel->DestroyNow();
    auto* roi = new ROIEditPanel(e.meta, e.training, e.session);
    ClassChoice::SetInstance(roi);
    OpenTrainingPanel(e.meta, e.training, e.session);
    EXPECT_EQ(ClassChoice::GetInstance(), roi);
    EXPECT_EQ(roi->built, 1);
    EXPECT_TRUE(roi->IsWindowUp());
  });
}

// A stroke grows the current class's rectangle, invalidates its
// signature and is written through; recoding past the right edge takes
// whole rows, past the bottom the whole height; merging three classes into
// a fourth is one pass; deleting all leaves zeros, no classes and an empty
// colour table; the channel is described as training areas.
TEST(TrainingPanel, EditsOfTheTrainingChannel) {
  IN_FRESH_PROCESS([] {
    TempDir dir;
    Editor e;
    ASSERT_TRUE(e.Start(dir));
    TYRNClassInfoList* list = e.session->GetClassList();
    TYRNClassInfo* one = e.AddClass(1, XOMColor(255, 0, 0));
    ASSERT_NE(one, nullptr);
    e.panel->GetTable()->HighlightClass(one, 1, 1);
    e.Pump();
    ASSERT_EQ(list->GetCurrentClass(), one);
    one->GetSigObject()->SetValid(1);

    // A paint stroke: the drawing tools write the tile layer, which
    // announces the edited rectangle.
    auto* image = dynamic_cast<TYRNRasterLayer*>(e.panel->GetTrainingImageLayer());
    ASSERT_NE(image, nullptr);
    TYRNTileLayer* tiles = image->GetTileLayerRef();
    ASSERT_NE(tiles, nullptr);
    e.Paint(XOMRect(3, 4, 2, 3), 1);
    auto* stroke = new JTileModifiedEvent(tiles);
    stroke->rect = XOMRect(3, 4, 2, 3);
    tiles->SendEvent(stroke);
    e.Pump();
    EXPECT_EQ(one->GetTrainingExtent().x, 3);
    EXPECT_EQ(one->GetTrainingExtent().width, 2);
    EXPECT_EQ(one->GetTrainingExtent().height, 3);
    EXPECT_FALSE(one->GetSigObject()->IsValid());
    EXPECT_TRUE(e.panel->IsModified());
    EXPECT_EQ(e.Description(4), "Classification Training Areas");

    // Value 2 at (12..15, 1) with the rectangle past the right edge: the
    // whole rows 1 and 2 are recoded, from x = 0; row 5 stays.
    TYRNClassInfo* two = e.AddClass(2, XOMColor(0, 255, 0));
    e.Paint(XOMRect(12, 1, 4, 2), 2);
    e.Paint(XOMRect(0, 1, 2, 1), 2);
    e.Paint(XOMRect(0, 8, 2, 1), 2);
    two->GetTrainingExtent().Set(12, 1, 8, 2);
    two->SetValue(20);
    e.Pump();
    std::vector<uint8_t> t = e.Training();
    EXPECT_EQ(Value(t, 12, 1), 20);
    EXPECT_EQ(Value(t, 15, 2), 20);
    EXPECT_EQ(Value(t, 0, 1), 20) << "the full row from x = 0";
    EXPECT_EQ(Value(t, 0, 8), 2) << "a row outside the rectangle";
    // Past the bottom: the whole height from y = 0.
    e.Paint(XOMRect(3, 0, 1, 1), 20);
    two->GetTrainingExtent().Set(0, 5, 16, 10);
    two->SetValue(21);
    e.Pump();
    t = e.Training();
    EXPECT_EQ(Value(t, 3, 0), 21) << "from y = 0";
    EXPECT_EQ(Value(t, 0, 1), 21);
    EXPECT_EQ(Value(t, 0, 8), 2) << "another value in the rows";
    EXPECT_EQ(Value(t, 3, 4), 1) << "another class's pixel";
    e.Paint(XOMRect(0, 8, 2, 1), 21);

    // Three classes merged into a fourth: one pass, three old values.
    TYRNClassInfo* a = e.AddClass(30, XOMColor(10, 10, 10));
    TYRNClassInfo* b = e.AddClass(31, XOMColor(20, 20, 20));
    TYRNClassInfo* c = e.AddClass(32, XOMColor(30, 30, 30));
    TYRNClassInfo* target = e.AddClass(33, XOMColor(40, 40, 40));
    e.Paint(XOMRect(0, 10, 1, 1), 30);
    e.Paint(XOMRect(5, 10, 1, 1), 31);
    e.Paint(XOMRect(9, 11, 1, 1), 32);
    e.Paint(XOMRect(14, 0, 1, 1), 33);
    a->GetTrainingExtent().Set(0, 10, 1, 1);
    b->GetTrainingExtent().Set(5, 10, 1, 1);
    c->GetTrainingExtent().Set(9, 11, 1, 1);
    target->GetTrainingExtent().Set(14, 0, 1, 1);
    {
      TraceCapture trace(2);
      for (TYRNClassInfo* merged : {a, b, c}) target->MergeInto(merged);
      e.Pump();
      int passes = 0;
      for (const std::string& call : trace.calls())
        if (call.rfind("Changing Value from", 0) == 0) ++passes;
      EXPECT_EQ(passes, 1);
      EXPECT_NE(trace.text().find("Changing Value from 30 to 33 (3 values)"), std::string::npos) << trace.text();
    }
    t = e.Training();
    EXPECT_EQ(Value(t, 0, 10), 33);
    EXPECT_EQ(Value(t, 5, 10), 33);
    EXPECT_EQ(Value(t, 9, 11), 33);
    const XOMRect& covered = target->GetTrainingExtent();
    EXPECT_EQ(covered.x, 0);
    EXPECT_EQ(covered.y, 0);
    EXPECT_EQ(covered.width, 15);
    EXPECT_EQ(covered.height, 12);

    // "Delete All", answered Yes.
    gQuestions.clear();
    gAnswer = 1;
    WUXElement* entry = e.panel->FindItem("DeleteMI");
    ASSERT_NE(entry, nullptr);
    entry->SendEvent(new WUXSelectEvent(entry));
    e.Pump();
    ASSERT_EQ(gQuestions.size(), 1u);
    EXPECT_NE(gQuestions[0].find("Delete all classes?"), std::string::npos);
    t = e.Training();
    for (uint8_t v : t) ASSERT_EQ(v, 0);
    EXPECT_EQ(list->GetClassCount(), 0);
    ASSERT_NE(e.training->GetPCT(), nullptr);
    EXPECT_EQ(e.training->GetPCT()->GetSize(), 0);
    EXPECT_EQ(e.panel->GetTable()->GetRowCount(), 0);
  });
}

// A channel already described so in another case keeps its text; Clear
// all and the question answered No leaves the pixels.
TEST(TrainingPanel, DescriptionCaseAndQuestionsAnsweredNo) {
  IN_FRESH_PROCESS([] {
    TempDir dir;
    Editor e;
    ASSERT_TRUE(e.Start(dir, "classification TRAINING areas"));
    TYRNClassInfo* one = e.AddClass(1, XOMColor(255, 0, 0));
    e.Paint(XOMRect(0, 0, 3, 3), 1);
    one->GetTrainingExtent().Set(0, 0, 3, 3);
    e.panel->CommitEdits();
    EXPECT_EQ(e.Description(4), "classification TRAINING areas");
    gAnswer = 2;
    WUXElement* entry = e.panel->FindItem("ClearAllMI");
    entry->SendEvent(new WUXSelectEvent(entry));
    e.Pump();
    EXPECT_EQ(Value(e.Training(), 1, 1), 1);
    gAnswer = 1;
    entry->SendEvent(new WUXSelectEvent(entry));
    e.Pump();
    EXPECT_EQ(Value(e.Training(), 1, 1), 0);
    EXPECT_EQ(one->GetTrainingExtent().width, 0);
  });
}

std::vector<uint8_t> WholeImage(Editor& e, int method) {
  return ClassifyWholeImage(e.fp, e.session, method, {1, 2, 3}, kWidth, kHeight);
}

// The preview's pixels through its process, as the renderer would ask.
std::vector<int> PreviewPixels(SupervisedClassProcess* process) {
  TYRNGeoref* g = new TYRNGeoref(nullptr, "G");
  g->SetXYSize(kWidth, kHeight);
  auto* layer = new TYRNTileLayer(nullptr, "Preview", g, 1, 3, 0, 32, 32);
  g->DestroyNow();
  process->AddOutputLayer(layer, 0);
  layer->GetTileRegion(nullptr, 1, nullptr, 0, 1)->DestroyNow();
  std::vector<int> pixels;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) pixels.push_back(static_cast<int>(layer->GetValue(x, y, nullptr)));
  process->RemoveOutputLayer(0);
  layer->DestroyNow();
  return pixels;
}

int gProcessesGone = 0;

// The preview by minimum distance and maximum likelihood: the result
// layer comes last and its channel first, its pixels are the whole-image
// classification's; choosing the same method again runs it again only
// after a first run; a choice while a run is on asks it to quit and
// starts once it ended; "Show Training Sites" puts the training layer
// back on top.
TEST(TrainingPanel, ClassificationPreview) {
  IN_FRESH_PROCESS([] {
    TempDir dir;
    Editor e;
    ASSERT_TRUE(e.Start(dir));
    if (!TYRNTileManager::GetDefaultManager()) TYRNTileManager::InitializeTileManager();
    TYRNClassInfo* dark = e.AddClass(1, XOMColor(255, 0, 0));
    TYRNClassInfo* bright = e.AddClass(2, XOMColor(0, 0, 255));
    e.Paint(XOMRect(1, 1, 4, 4), 1);
    e.Paint(XOMRect(10, 5, 4, 4), 2);
    dark->GetTrainingExtent().Set(1, 1, 4, 4);
    bright->GetTrainingExtent().Set(10, 5, 4, 4);
    e.session->InvalidateSignatures();

    e.panel->SetPreviewAlgorithm(0);
    EXPECT_FALSE(e.panel->IsPreviewOn()) << "the training sites are shown already";
    WUXElement* minimum = e.panel->FindItem("MinDistMI");
    ASSERT_NE(minimum, nullptr);
    minimum->SendEvent(new WUXSelectEvent(minimum));
    e.Pump();
    ASSERT_TRUE(e.panel->IsPreviewOn());
    SupervisedClassProcess* first = e.panel->GetProcess();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(e.result->FindPort("Process")->GetObject(), first);
    EXPECT_EQ(first->GetAlgorithm(), 1);
    EXPECT_TRUE(e.LastLayerIs(e.result));
    ASSERT_FALSE(e.meta->names.empty());
    EXPECT_EQ(e.meta->names[0], "Result Channel");
    EXPECT_STREQ(e.result->GetDescription(), "@MinimumDistance:Minimum Distance Preview");
    EXPECT_EQ(e.Sensitive("TrainSiteMI"), 1);
    {
      const std::vector<uint8_t> whole = WholeImage(e, 1);
      const std::vector<int> shown = PreviewPixels(first);
      int differ = 0;
      for (size_t i = 0; i < whole.size(); ++i) differ += shown[i] != whole[i];
      EXPECT_EQ(differ, 0);
      EXPECT_EQ(shown[static_cast<size_t>(2) * kWidth + 2], 1);
      EXPECT_EQ(shown[static_cast<size_t>(6) * kWidth + 12], 2);
    }

    // Maximum likelihood twice: two runs.
    const auto countGone = [](SupervisedClassProcess* process) {
      process->AddCallback(
          WObjectDestroyEvent::Code, [](XOMEvent*) { ++gProcessesGone; }, EvImmediate, nullptr, nullptr);
    };
    gProcessesGone = 0;
    e.panel->SetPreviewAlgorithm(4);
    SupervisedClassProcess* second = e.panel->GetProcess();
    ASSERT_NE(second, nullptr);
    countGone(second);
    e.panel->SetPreviewAlgorithm(4);
    EXPECT_EQ(gProcessesGone, 1) << "the second choice ran the preview again";
    ASSERT_NE(e.panel->GetProcess(), nullptr);
    EXPECT_EQ(e.panel->GetProcess()->GetAlgorithm(), 4);
    {
      const std::vector<uint8_t> whole = WholeImage(e, 4);
      const std::vector<int> shown = PreviewPixels(e.panel->GetProcess());
      int differ = 0;
      for (size_t i = 0; i < whole.size(); ++i) differ += shown[i] != whole[i];
      EXPECT_EQ(differ, 0);
    }

    // A choice while a region is being classified waits for its end.
    // (The process that follows may take the memory of the one that went,
    // so its going is counted, not told by the address.)
    SupervisedClassProcess* running = e.panel->GetProcess();
    static ClassChoice* panel;
    panel = e.panel;
    gProcessesGone = 0;
    countGone(running);
    running->AddCallback(
        JClassProcessStartEvent::Code, [](XOMEvent*) { panel->SetPreviewAlgorithm(2); }, EvImmediate, nullptr, nullptr);
    PreviewPixels(running);
    EXPECT_EQ(gProcessesGone, 0) << "the running process is not destroyed under itself";
    EXPECT_EQ(e.panel->GetProcess(), running);
    EXPECT_TRUE(running->WasQuitRequested());
    e.Pump();
    EXPECT_EQ(gProcessesGone, 1);
    ASSERT_NE(e.panel->GetProcess(), nullptr);
    EXPECT_EQ(e.panel->GetProcess()->GetAlgorithm(), 2);

    // A run that an error cuts short still lets the waiting choice start.
    running = e.panel->GetProcess();
    gProcessesGone = 0;
    countGone(running);
    running->AddCallback(
        JClassProcessStartEvent::Code,
        [](XOMEvent*) {
          panel->SetPreviewAlgorithm(5);
          IMPError(2, 1, "disk gone");
        },
        EvImmediate, nullptr, nullptr);
    IMPTrapCallHere([&] { PreviewPixels(running); });
    EXPECT_FALSE(running->IsProcessing());
    e.Pump();
    EXPECT_EQ(gProcessesGone, 1);
    ASSERT_NE(e.panel->GetProcess(), nullptr);
    EXPECT_EQ(e.panel->GetProcess()->GetAlgorithm(), 5);
    EXPECT_EQ(e.Sensitive("TrainSiteMI"), 1);

    // Back to the training sites.
    WUXElement* sites = e.panel->FindItem("TrainSiteMI");
    sites->SendEvent(new WUXSelectEvent(sites));
    e.Pump();
    EXPECT_FALSE(e.panel->IsPreviewOn());
    EXPECT_EQ(e.panel->GetProcess(), nullptr);
    EXPECT_TRUE(e.LastLayerIs(e.training));
    EXPECT_EQ(e.meta->names[0], "Training Channel");
    EXPECT_STREQ(e.result->GetDescription(), "Output");
    EXPECT_EQ(e.Sensitive("TrainSiteMI"), 0);
  });
}

// A session's two painted classes, previewed by minimum distance and
// maximum likelihood, saved with Save & Close, read back from the file by
// a process of its own.
TEST(TrainingPanel, SaveAndCloseAndReadBack) {
  // The case runs again from its start in the process of its own: the
  // folder it is to use comes with the environment.
  TempDir dir;
  if (!getenv("TRAINP_SCENE_FOLDER")) setenv("TRAINP_SCENE_FOLDER", dir.path().c_str(), 1);
  const std::string folder = getenv("TRAINP_SCENE_FOLDER");
  IN_FRESH_PROCESS([&] {
    Editor e;
    TempDir work(folder.c_str());
    ASSERT_TRUE(e.StartIn(work, folder));
    if (!TYRNTileManager::GetDefaultManager()) TYRNTileManager::InitializeTileManager();
    TYRNClassInfo* dark = e.AddClass(1, XOMColor(255, 0, 0));
    TYRNClassInfo* bright = e.AddClass(2, XOMColor(0, 0, 255));
    dark->SetName("Shadow", 1);
    bright->SetName("Roofs", 1);
    auto* image = dynamic_cast<TYRNRasterLayer*>(e.panel->GetTrainingImageLayer());
    TYRNTileLayer* tiles = image->GetTileLayerRef();
    for (auto [c, r] : {std::pair{dark, XOMRect(1, 1, 4, 4)}, std::pair{bright, XOMRect(10, 5, 4, 4)}}) {
      e.panel->GetTable()->HighlightClass(c, 1, 1);
      e.Pump();
      e.Paint(r, c->GetValue());
      auto* stroke = new JTileModifiedEvent(tiles);
      stroke->rect = r;
      tiles->SendEvent(stroke);
      e.Pump();
    }
    e.panel->SetPreviewAlgorithm(1);
    e.Pump();
    e.panel->SetPreviewAlgorithm(4);
    e.Pump();
    EXPECT_EQ(e.panel->GetProcess()->GetAlgorithm(), 4);
    gAnswer = 1;
    WUXElement* save = e.panel->FindItem("CloseAndSaveB");
    ASSERT_NE(save, nullptr);
    save->SendEvent(new WUXSelectEvent(save));
    e.Pump();
    EXPECT_FALSE(e.panel->IsWindowUp());
    EXPECT_FALSE(e.panel->IsPreviewOn()) << "closing withdraws the preview";
    EXPECT_TRUE(e.LastLayerIs(e.training));
  });

  OwnDispatcher dispatcher;
  ALLRegister();
  TYRNInstallDataAccessHooks();
  TYRNInstallSessionHooks();
  unsetenv("TRAINP_SCENE_FOLDER");
  FILE* fp = GDBOpen((folder + "/scene.zyq").c_str(), "r");
  ASSERT_NE(fp, nullptr);
  TYRNFile* file = fp2TYRNFile(fp);
  auto* session = new TYRNSession(file, file->GetLayerRef(2, 4));
  EXPECT_EQ(session->GetTrainingChannel(), 4);
  EXPECT_EQ(session->GetResultChannel(), 5);
  for (int c = 1; c <= 3; ++c) EXPECT_TRUE(session->HasInputChannel(c)) << c;
  session->CreateClassList(nullptr, "|");
  TYRNClassInfoList* list = session->GetClassList();
  ASSERT_NE(list, nullptr);
  struct Want {
    int value;
    const char* name;
    XOMRect extent;
  } wants[] = {{1, "Shadow", XOMRect(1, 1, 4, 4)}, {2, "Roofs", XOMRect(10, 5, 4, 4)}};
  for (const Want& w : wants) {
    TYRNClassInfo* c = list->FindClass(w.value);
    ASSERT_NE(c, nullptr) << w.value;
    EXPECT_STREQ(c->GetName(), w.name);
    const XOMRect& r = c->GetTrainingExtent();
    EXPECT_EQ(r.x, w.extent.x) << w.name;
    EXPECT_EQ(r.y, w.extent.y) << w.name;
    EXPECT_EQ(r.width, w.extent.width) << w.name;
    EXPECT_EQ(r.height, w.extent.height) << w.name;
  }
  char text[GDB_DESCRIPTION_SIZE + 1] = {};
  GDBChanDescIO(fp, 0, 4, text);
  EXPECT_STREQ(text, "Classification Training Areas");
  session->DestroyNow();
  GDBClose(fp);
}

// The script class and its four methods, which act without questions.
TEST(TrainingPanel, ScriptMethods) {
  IN_FRESH_PROCESS([] {
    static std::vector<std::string> declared;
    static std::map<std::string, VORNIntrinsicHandler> methods;
    static const VORNScriptTables table{
        [](const char* name, int) { return std::strcmp(name, "TYRNTrainingPanel") == 0 ? 7001 : 7000; },
        [](const char*) { return 0; },
        [](int id, int base, int, int) { declared.push_back(std::to_string(id) + " " + std::to_string(base)); },
        [](int, const char* name, VORNIntrinsicHandler handler, const char* signature) {
          declared.push_back(std::string(name) + " " + signature);
          methods[name] = handler;
        },
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr};
    VORNSetScriptTables(&table);
    RegisterTrainingPanelScriptClass();
    RegisterTrainingPanelScriptClass();
    EXPECT_EQ(declared, (std::vector<std::string>{"7001 7000", "DeleteSelected J", "DeleteAll J", "ClearSelected J",
                                                  "ClearAll J"}));
    EXPECT_TRUE(GetTYRNRegistry()->IsA("TYRNTrainingPanel", "TYRNObject"));

    OwnDispatcher dispatcher;
    TempDir dir;
    ALLRegister();
    TYRNInstallDataAccessHooks();
    TYRNInstallSessionHooks();
    FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, dir.file("t.zyq").c_str(), 8, 8, 2, 1, "BAND");
    std::vector<uint8_t> pixels(64, 0);
    for (int i = 0; i < 16; ++i) pixels[static_cast<size_t>(i)] = 5;
    const int training = 2;
    GDBByteChanIO(fp, 1, 0, 0, 8, 8, pixels.data(), 8, 8, 1, &training);
    TYRNFile* file = fp2TYRNFile(fp);
    auto* session = new TYRNSession(file, file->GetLayerRef(2, 2));
    session->AddInputChannel(1);
    session->SetTrainingChannel(2);
    session->CreateClassList(nullptr, "|");
    // The channel's pixels make the class.
    TYRNClassInfo* five = session->GetClassList()->FindClass(5);
    ASSERT_NE(five, nullptr);
    auto* panel = new ClassChoice(nullptr, nullptr, session);
    auto call = [&](const char* name) {
      VORNNode* self = NewPointerValue(7001, 1, panel);
      FreeValueNode(methods.at(name)(1, &self));
      FreeValueNode(self);
    };
    auto value = [&](int x, int y) {
      uint8_t v = 0;
      GDBByteChanIOLow(fp, 0, x, y, 1, 1, &v, 1, 1, 1, &training);
      return int(v);
    };
    five->GetTrainingExtent().Set(0, 0, 8, 2);
    call("ClearAll");
    EXPECT_EQ(value(3, 1), 0);
    EXPECT_EQ(five->GetTrainingExtent().width, 0);
    // Ten classes: more values than the recode compares one by one.
    for (int v = 1; v <= 10; ++v) {
      for (int x = 0; x < 8; ++x) pixels[static_cast<size_t>(((v - 1) / 4 + 4) * 8 + ((v - 1) % 4) * 2 + x % 2)] = v;
      TYRNClassInfo* c = session->GetClassList()->FindClass(v);
      if (!c) c = session->GetClassList()->AddClass(v, 1);
      ASSERT_NE(c, nullptr);
      c->GetTrainingExtent().Set(0, 4, 8, 3);
    }
    GDBByteChanIO(fp, 1, 0, 0, 8, 8, pixels.data(), 8, 8, 1, &training);
    five->GetTrainingExtent().Set(0, 0, 8, 2);
    EXPECT_EQ(value(3, 6), 10);
    call("DeleteAll");
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) ASSERT_EQ(value(x, y), 0) << x << ", " << y;
    EXPECT_EQ(session->GetClassList()->GetClassCount(), 0);
    panel->DestroyNow();
    session->DestroyNow();
    GDBClose(fp);
  });
}
}  // namespace trainp_test
