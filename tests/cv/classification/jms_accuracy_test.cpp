// The accuracy assessment as the viewer's command opens it on a started program: the channel setup
// first, then the panel with its meta layer; random samples drawn by either method, repeatable from a
// seed; and the reports of samples assigned through the class list, written to a file.
#include "cv/classification/jms_accuracy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/vector/fieldvalues.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/registration.h"
#include "base/proj/projinfo.h"
#include "cv/classification/classinfo.h"
#include "cv/classification/classlist.h"
#include "cv/classification/classlisttable.h"
#include "cv/classification/metalayer.h"
#include "cv/classification/postclasssetup.h"
#include "cv/classification/posteditload.h"
#include "cv/classification/session.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/fmentries.h"
#include "cv/mapmodel/layerport.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/panels/layersaveas.h"
#include "cv/viewer/analysiscommands.h"
#include "cv/viewer/viewercommands.h"
#include "programstart.h"
#include "testsupport.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/list.h"
#include "wux/window.h"

namespace jms_accuracy_test {

// Runs the accuracy assessment inside a started program, on a small image whose class values are
// known pixel by pixel. StartOnClassifiedFile writes the image to channel 2 and starts the program
// on it, and OpenThroughTheCommand goes through the channel setup to the panel. AddClasses then
// gives the panel a class for each non-null value, without which samples could not be named.
// Events are delivered by Pump, so results of a button or command are looked at after it.
// ValuesUnder reads the image below the samples and serves as the truth that draws and assignments
// are compared with.
const int kSize = 8;

// Rows of classes 1, 2 and 3 in turn, with a null (0) and a tied (255)
// pixel in the first row and a single pixel of class 9.
int ValueAt(int x, int y) {
  if (y == 0 && x == 0) return 0;
  if (y == 0 && x == 1) return 255;
  if (x == 5 && y == 6) return 9;
  // Row 4 gives 1 + 4 % 3 = 2. Over the 64 pixels this makes 21 of class 1, 24 of class 2 and 16
  // of class 3, besides the single pixels of 0, 255 and 9. The sampling case depends on these
  // numbers.
  return 1 + y % 3;
}

void Pump() { programstart::Settle(); }

// Returns the file manager's entry for the new file, or null as soon as a step fails, so callers
// assert on the result before they go on. Channel 2 is the one that gets pixels; channels 1 and 3
// are left as created.
FMGDBFile* StartOnClassifiedFile(const TempDir& dir) {
  const std::string path = dir.file("classes.zyq");
  ALLRegister();
  FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), kSize, kSize, 3, 1, "BAND");
  if (!fp) return nullptr;
  std::vector<uint8_t> pixels(kSize * kSize);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) pixels[static_cast<size_t>(y * kSize + x)] = static_cast<uint8_t>(ValueAt(x, y));
  int channel = 2;
  GDBByteChanIO(fp, 1, 0, 0, kSize, kSize, pixels.data(), kSize, kSize, 1, &channel);
  // The file is closed before the program starts, since the program opens it again by its path.
  GDBClose(fp);
  if (!programstart::StartLikeTheProgram(dir, "DefaultEnhancement: 1\n", path)) return nullptr;
  if (!programstart::ShownRGBLayer()) return nullptr;
  TYRNProject* project = ViewerProject();
  return project ? project->GetFileManager()->FindByName(path.c_str()) : nullptr;
}

// A window that does not exist and one that exists but is hidden both give null, so a non-null
// result also proves that the window is on the screen.
WUXWindow* Shown(const char* name) {
  auto* window = dynamic_cast<WUXWindow*>(WUXDisplay::GetDefaultDisplay()->FindElement(name));
  return window && window->IsShowing() ? window : nullptr;
}

// The button may be a path of names joined by "|". A failed assertion leaves this function but not
// the calling case, which runs on to its own checks.
void Press(WUXWindow* window, const char* button) {
  WUXElement* element = window ? window->FindElement(button) : nullptr;
  ASSERT_NE(element, nullptr) << button;
  element->SendEvent(new WUXSelectEvent(element));
  Pump();
}

// A missing window or element counts as 0 too, so 1 proves both that the element is there and that
// it can be used.
int Sensitive(WUXWindow* window, const char* path) {
  WUXElement* element = window ? window->FindElement(path) : nullptr;
  return element && element->IsSensitive() ? 1 : 0;
}

// "Accuracy Assessment..." on a file: the channel setup, then the panel on
// the chosen channel, which it holds under its own meta layer.
JMSAccuracyAssessment* OpenThroughTheCommand(FMGDBFile* entry) {
  // The hook returns nothing of use here, so the panel is fetched through GetPanel once the
  // setup's Accept has been delivered. Null means that the hook is not installed, the setup did
  // not show or no panel came.
  const TYRNClassificationHooks* hooks = TYRNGetClassificationHooks();
  if (!hooks->classPanel) return nullptr;
  hooks->classPanel("ClassAccuracy", nullptr, entry);
  Pump();
  WUXWindow* setup = Shown("PostClSetupPanelW");
  if (!setup) return nullptr;
  // Channel 2 is the one StartOnClassifiedFile filled.
  setup->FindElement("PostClSetupInputA|PostClSetup-InputChanTF")->SetText("2", 0);
  setup->FindElement("AcceptB")->SendEvent(new WUXSelectEvent(setup->FindElement("AcceptB")));
  Pump();
  return JMSAccuracyAssessment::GetPanel();
}

// The classes 1, 2, 3 and 9, named after their values.
void AddClasses(JMSAccuracyAssessment* panel) {
  TYRNClassInfoList* list = panel->GetClassList();
  for (int v : {1, 2, 3, 9}) {
    // A class already in the list is renamed and not added a second time, so the function can be
    // called again on the same list.
    TYRNClassInfo* c = list->FindClass(v);
    if (!c) c = list->AddClass(v, 1);
    if (c) c->SetName(("C" + std::to_string(v)).c_str(), 1);
  }
}

// The classified value under each sample.
std::vector<int> ValuesUnder(JMSAccuracyAssessment* panel) {
  const AccuracyImage image = panel->GetImage();
  std::vector<int> values;
  for (const AccuracySample& s : panel->ReadSamples()) {
    int column = 0, row = 0;
    // The result follows the order of ReadSamples. A sample outside the image gives -1, which no
    // 8-bit pixel can hold.
    values.push_back(AccuracyPixelOf(image, s.x, s.y, &column, &row) ? image.value(column, row) : -1);
  }
  return values;
}

TEST(JMSAccuracyAssessment, TheCommandOpensTheSetupThenThePanelUnderItsMetaLayer) {
  // The program and the panel behind GetPanel are shared by the whole process, so each case runs
  // in one of its own and finds no panel left by another.
  IN_FRESH_PROCESS([] {
    TempDir dir;
    FMGDBFile* entry = StartOnClassifiedFile(dir);
    ASSERT_NE(entry, nullptr);
    JMSAccuracyAssessment* panel = OpenThroughTheCommand(entry);
    ASSERT_NE(panel, nullptr);
    WUXWindow* window = Shown("Dialog");
    ASSERT_NE(window, nullptr);
    EXPECT_STREQ(window->GetText(), "Accuracy Assessment");
    EXPECT_EQ(panel->GetClassifiedChannel(), 2);
    auto* meta = dynamic_cast<TYRNClassMetaLayer*>(panel->GetMetaLayer());
    ASSERT_NE(meta, nullptr);
    EXPECT_STREQ(meta->GetNameRef(), "Accuracy Assessment MetaLayer");
    EXPECT_EQ(meta->GetMetaLayerType(), 2);
    TYRNMapArea* area = meta->GetArea();
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->GetNamedChild("Class Labelling MetaLayer"), nullptr) << "the setup's meta layer was replaced";
    TYRNMapLayer* classified = meta->FindMapLayer("Classified Image");
    ASSERT_NE(classified, nullptr);
    // The link is checked from both ends: the meta layer finds the image by name, and the image
    // names the meta layer as its owner.
    EXPECT_EQ(classified->GetMetaLayer(), meta);
    ASSERT_NE(panel->GetSession(), nullptr);
    EXPECT_EQ(panel->GetSession()->GetTrainingChannel(), 2);
    EXPECT_EQ(Sensitive(window, "OperationButtonsA|AccuracyRepB"), 0) << "no samples yet";
    EXPECT_EQ(Sensitive(window, "TransferB"), 0);

    // A second command raises the same panel.
    TYRNGetClassificationHooks()->classPanel("ClassAccuracy", meta, nullptr);
    Pump();
    // The same pointer shows that no second panel was made.
    EXPECT_EQ(JMSAccuracyAssessment::GetPanel(), panel);
  });
}

TEST(JMSAccuracyAssessment, RandomSamplesByEitherMethodRepeatFromTheirSeed) {
  IN_FRESH_PROCESS([] {
    TempDir dir;
    FMGDBFile* entry = StartOnClassifiedFile(dir);
    ASSERT_NE(entry, nullptr);
    JMSAccuracyAssessment* panel = OpenThroughTheCommand(entry);
    ASSERT_NE(panel, nullptr);
    AddClasses(panel);
    Pump();
    // The count is read and not taken as 4, because the list may hold classes besides those
    // AddClasses puts in. The limits below are set from it.
    const int classes = panel->GetClassList()->GetClassCount();
    ASSERT_GE(classes, 4);

    // Fewer samples than classes: simple random sampling only.
    panel->OpenRandomPanel();
    Pump();
    RandomSamplePanel* random = panel->GetRandomPanel();
    ASSERT_NE(random, nullptr);
    ASSERT_NE(Shown("RandomSampleW"), nullptr);
    EXPECT_STREQ(Shown("RandomSampleW")->GetText(), "Generate Random Samples");
    // One sample per class is the least that stratified sampling accepts. With four classes, a
    // count of 3 locks the choice on simple, and a count of 4 frees it and moves it to stratified.
    random->SetSampleCount(classes - 1);
    EXPECT_FALSE(random->GetMethodChoice()->IsSensitive());
    EXPECT_EQ(random->GetMethodChoice()->GetSelection(), RandomSamplePanel::kSimple);
    random->SetSampleCount(classes);
    EXPECT_TRUE(random->GetMethodChoice()->IsSensitive());
    EXPECT_EQ(random->GetMethodChoice()->GetSelection(), RandomSamplePanel::kStratified);

    // The same seed, the same draw; every sample on a pixel centre.
    const auto draw = [&](int seed, int n, int method, int withoutNull) {
      // The samples are cleared and the seed is set again before each draw; otherwise the second
      // draw would add to the first or continue its random sequence. The positions are kept in
      // order, so equal results mean the same samples in the same order.
      panel->ClearSamples();
      panel->SetRandomSeed(seed);
      panel->GenerateRandomSample(n, method, withoutNull);
      std::vector<std::pair<double, double>> at;
      for (const AccuracySample& s : panel->ReadSamples()) at.emplace_back(s.x, s.y);
      return at;
    };
    // 62 of the 64 pixels are neither 0 nor 255, so 40 samples can be had without the null
    // classes.
    const auto first = draw(7, 40, RandomSamplePanel::kSimple, 1);
    ASSERT_EQ(first.size(), 40u);
    EXPECT_EQ(draw(7, 40, RandomSamplePanel::kSimple, 1), first);
    for (int v : ValuesUnder(panel)) {
      EXPECT_NE(v, -1) << "every sample has a position inside the image";
      EXPECT_NE(v, 0);
      EXPECT_NE(v, 255);
    }
    EXPECT_EQ(panel->GetRowIndex().size(), 40u) << "every sample is listed";
    FILE* fp = GDBLayer2fp(panel->GetSampleData());
    const int segment = GDBLayer2Segment(panel->GetSampleData());
    // The metadata tells which fields hold the class and the reference. Drawn samples have them in
    // fields 0 and 1, while samples copied from a vector segment keep the positions they had
    // there.
    EXPECT_STREQ(GDBFetchMetaDataEntry(fp, 116, segment, "ACC_Class_Field"), "0");
    EXPECT_STREQ(GDBFetchMetaDataEntry(fp, 116, segment, "ACC_Reference_Field"), "1");
    ProjInfo_t image, samples;
    InitProjInfo(&image, 0);
    InitProjInfo(&samples, 0);
    GDBProjectionIO(entry->GetGDBFile(), 0, &image);
    GDBGetProjectionInfo(panel->GetSampleData(), &samples);
    EXPECT_STREQ(samples.geosys, image.geosys) << "the samples lie in the image's coordinates";

    // Stratified, with the null classes left out: no stratum of 0 or 255,
    // and the one pixel of 9 is its stratum's sample.
    const auto strata = draw(11, 40, RandomSamplePanel::kStratified, 1);
    EXPECT_EQ(draw(11, 40, RandomSamplePanel::kStratified, 1), strata);
    const std::vector<int> values = ValuesUnder(panel);
    std::multiset<int> counted(values.begin(), values.end());
    EXPECT_EQ(counted.count(0), 0u);
    EXPECT_EQ(counted.count(255), 0u);
    EXPECT_EQ(counted.count(-1), 0u);
    // The stratum of class 9 has one pixel and so yields one sample, however many are its share.
    EXPECT_EQ(counted.count(9), 1u);
    // Forty samples over the strata 1, 2, 3 and 9 make ten each, and class 1 has 21 pixels to take
    // them from.
    EXPECT_GE(counted.count(1), 10u);
    // With the null classes in, they are strata too.
    draw(11, 64, RandomSamplePanel::kStratified, 0);
    const std::vector<int> all = ValuesUnder(panel);
    // The image has one pixel of value 0, so its stratum can give one sample and no more.
    EXPECT_EQ(std::multiset<int>(all.begin(), all.end()).count(0), 1u);

    // The sample layer removed from the map takes the samples with it.
    TYRNMapLayer* layer = panel->GetSampleMapLayer();
    ASSERT_NE(layer, nullptr);
    // The layer is taken out of its parent before it is destroyed, and the panel's pointers are
    // looked at after the events have run.
    if (layer->GetParent()) layer->GetParent()->RemoveChild(layer);
    layer->DestroyNow();
    Pump();
    EXPECT_EQ(panel->GetSampleMapLayer(), nullptr);
    EXPECT_EQ(panel->GetSampleData(), nullptr);
    EXPECT_TRUE(panel->GetRowIndex().empty());
    EXPECT_EQ(Sensitive(panel->GetWindow(), "OperationButtonsA|AccuracyRepB"), 0);
  });
}

TEST(JMSAccuracyAssessment, AssignedSamplesReachTheReportsAndTheFile) {
  IN_FRESH_PROCESS([] {
    TempDir dir;
    FMGDBFile* entry = StartOnClassifiedFile(dir);
    ASSERT_NE(entry, nullptr);
    JMSAccuracyAssessment* panel = OpenThroughTheCommand(entry);
    ASSERT_NE(panel, nullptr);
    AddClasses(panel);
    panel->SetRandomSeed(3);
    // The null classes are left out, so each sample lies on 1, 2, 3 or 9 and the lookup of its
    // class below succeeds.
    panel->GenerateRandomSample(12, RandomSamplePanel::kSimple, 1);
    WUXWindow* window = panel->GetWindow();
    EXPECT_EQ(Sensitive(window, "OperationButtonsA|AccuracyRepB"), 1);
    EXPECT_EQ(Sensitive(window, "TransferB"), 1);

    // Each listed sample gets the class under it as a person chooses it in
    // the class list; the highlight walks down and wraps to row 0.
    const std::vector<int> values = ValuesUnder(panel);
    ASSERT_EQ(values.size(), 12u);
    // The loop relies on the rows listing the samples in the order of ValuesUnder; otherwise
    // classes would land on the wrong samples and the report would not come to 100%.
    panel->SetCurrentRow(0);
    for (int v : values) {
      TYRNClassInfo* c = panel->GetClassList()->FindClass(v);
      ASSERT_NE(c, nullptr) << v;
      // The highlight is cleared first, so that the same class chosen for two samples in a row
      // still counts as a new choice.
      panel->GetClassTable()->HighlightClass(nullptr, 1, 0);
      panel->GetClassTable()->HighlightClass(c, 1, 1);
      Pump();
    }
    // Twelve choices from row 0 over twelve rows end on row 0 again.
    EXPECT_EQ(panel->GetCurrentRow(), 0);
    for (const AccuracySample& s : panel->ReadSamples()) {
      // -1 marks a sample without a class.
      EXPECT_NE(s.classValue, -1);
      EXPECT_EQ(s.reference, "C" + std::to_string(s.classValue));
    }

    Press(window, "OperationButtonsA|AccuracyRepB");
    AccuracyReportPanel* report = panel->GetReportPanel();
    ASSERT_NE(report, nullptr);
    WUXWindow* shown = Shown("AccuracyRep");
    ASSERT_NE(shown, nullptr);
    EXPECT_STREQ(shown->GetText(), "Produce Accuracy Report");
    report->SetModeFilter(AccuracyReportPanel::kStatistics, 0);
    Press(shown, "ReportTab|AccuracyStatisticsA|StatsReportA|AccuracyStatB");
    const std::string statistics = report->GetText(AccuracyReportPanel::kStatistics);
    // Each sample was given the class of the pixel below it, so the agreement is complete: 100%
    // accuracy and a kappa of 1, which the report prints as 1.000%.
    EXPECT_NE(statistics.find("Overall Accuracy       :100.000%"), std::string::npos) << statistics;
    EXPECT_NE(statistics.find("Overall Kappa Statistic:  1.000%"), std::string::npos) << statistics;
    EXPECT_NE(statistics.find("Producer's  95% Confidence"), std::string::npos) << "one % in the headers";
    // A doubled sign would mean that a header was written without going through a format.
    EXPECT_EQ(statistics.find("%%"), std::string::npos);
    Press(shown, "ReportTab|RandomListA|RandomReportA|RandomListB");
    const std::string listing = report->GetText(AccuracyReportPanel::kListing);
    int lines = 0;
    // Counts the lines that start with a number and a bar and end in a class name, such as "  3 |
    // ... C2"; headings and rules do not match.
    std::istringstream in(listing);
    for (std::string line; std::getline(in, line);)
      if (std::regex_match(line, std::regex(" *[0-9]+ \\|.*C[0-9] *"))) ++lines;
    EXPECT_EQ(lines, 12) << listing;

    // Save writes the shown tab's text.
    report->ShowTab(AccuracyReportPanel::kStatistics);
    const std::string path = dir.file("report.txt");
    FILE* out = fopen(path.c_str(), "w");
    ASSERT_NE(out, nullptr);
    report->WriteReport(out);
    // Closing the file writes out what is still buffered, before the text is read back.
    fclose(out);
    std::ifstream back(path);
    std::stringstream written;
    written << back.rdbuf();
    EXPECT_EQ(written.str(), statistics);

    // Save offers the sample layer's save-as window; once it goes the
    // samples are read through the layer the map layer shows.
    Press(window, "SaveB");
    LYRSaveAsPanel* saving = LYRSaveAsPanel::Current();
    ASSERT_NE(saving, nullptr);
    EXPECT_TRUE(saving->IsShowing());
    ASSERT_NE(saving->GetCancelButton(), nullptr);
    // The save is cancelled, so the twelve samples must still be there afterwards.
    saving->GetCancelButton()->SendEvent(new WUXSelectEvent(saving->GetCancelButton()));
    Pump();
    EXPECT_EQ(LYRSaveAsPanel::Current(), nullptr);
    ASSERT_NE(panel->GetSampleMapLayer(), nullptr);
    EXPECT_EQ(panel->GetSampleData(), panel->GetSampleMapLayer()->GetGDBLayer());
    EXPECT_EQ(panel->GetRowIndex().size(), 12u);

    // Typed cells: a name finds its class without regard to case; a value
    // no class has leaves the name as it was.
    const std::string kept = panel->ReadSamples()[static_cast<size_t>(panel->GetRowIndex()[1])].reference;
    // Column 0 holds the class value and column 1 the reference. "c3" finds class 3 but stays as
    // typed, "  77" is read past its blanks and has no class, so row 1 keeps its name, and "2"
    // brings in the name C2.
    const struct {
      int column, row;
      const char* text;
      int value;
      std::string reference;
    } kEdits[] = {{1, 0, "c3", 3, "c3"}, {0, 1, "  77", 77, kept}, {0, 2, "2", 2, "C2"}};
    for (const auto& e : kEdits) {
      panel->EditCell(e.column, e.row, e.text);
      // List rows are turned into sample numbers through the row index before the samples are
      // read.
      const int id = panel->GetRowIndex()[static_cast<size_t>(e.row)];
      EXPECT_EQ(panel->ReadSamples()[static_cast<size_t>(id)].classValue, e.value) << e.text;
      EXPECT_EQ(panel->ReadSamples()[static_cast<size_t>(id)].reference, e.reference) << e.text;
    }

    // Opened again on its meta layer once the panel went: the samples and
    // their classes come back as they were.
    TYRNObject* meta = panel->GetMetaLayer();
    // The samples are copied out before the panel goes. The meta layer outlives it and is what the
    // second command is given.
    const std::vector<AccuracySample> before = panel->ReadSamples();
    panel->DestroyNow();
    Pump();
    ASSERT_EQ(JMSAccuracyAssessment::GetPanel(), nullptr);
    TYRNGetClassificationHooks()->classPanel("ClassAccuracy", meta, nullptr);
    Pump();
    // The former panel and window pointers are dead by now, so both are fetched afresh.
    panel = JMSAccuracyAssessment::GetPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetMetaLayer(), meta);
    EXPECT_EQ(panel->GetClassifiedChannel(), 2);
    EXPECT_EQ(panel->GetRowIndex().size(), before.size());
    const std::vector<AccuracySample> after = panel->ReadSamples();
    ASSERT_EQ(after.size(), before.size());
    // The value 77, which no class has, is among those that must come back.
    for (size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i].classValue, before[i].classValue) << i;
    window = panel->GetWindow();
    EXPECT_EQ(Sensitive(window, "OperationButtonsA|AccuracyRepB"), 1);

    // Clear drops the samples, their layer and the buttons they need.
    Press(window, "OperationButtonsA|ClearVecB");
    EXPECT_EQ(panel->GetSampleData(), nullptr);
    EXPECT_EQ(Sensitive(window, "OperationButtonsA|AccuracyRepB"), 0);
    EXPECT_EQ(panel->GetSampleMapLayer(), nullptr);
  });
}

// The three choosers of the panel: the classified channel by its line,
// the reference image with the PCT refused for more than one channel,
// and samples copied from a vector segment with the fields named
// "Class" and "Reference" chosen for them.
TEST(JMSAccuracyAssessment, ChoosersPickTheChannelTheReferenceImageAndVectorSamples) {
  IN_FRESH_PROCESS([] {
    TempDir dir;
    FMGDBFile* entry = StartOnClassifiedFile(dir);
    ASSERT_NE(entry, nullptr);
    JMSAccuracyAssessment* panel = OpenThroughTheCommand(entry);
    ASSERT_NE(panel, nullptr);
    AddClasses(panel);
    Press(panel->GetWindow(), "OperationButtonsA|InitialB");
    PostEditLoadPanel* channel = panel->GetChooser(PostEditLoadPanel::kClassified);
    ASSERT_NE(channel, nullptr);
    WUXWindow* shown = Shown("CEditLoad-PanelLCIW");
    ASSERT_NE(shown, nullptr);
    EXPECT_STREQ(shown->GetText(), "Select Classified Image");
    auto* lines = dynamic_cast<WUXList*>(channel->GetControl("CEditLoad-ChanArea|CEditLoad-LayerDescLST"));
    ASSERT_NE(lines, nullptr);
    ASSERT_NE(lines->GetList(), nullptr);
    EXPECT_EQ(std::string(lines->GetList()[2]).substr(0, 11), "   3 [8u]: ");
    WUXElement* field = channel->GetControl("CEditLoad-ClassImageChanTF");
    // The file has three channels. A refused Accept returns 0 and leaves its reason in
    // GetLastWarning.
    field->SetText("4", 0);
    EXPECT_EQ(channel->AcceptCB(), 0);
    EXPECT_EQ(channel->GetLastWarning(), "Invalid channel choice.");
    TYRNObject* before = panel->GetMetaLayer();
    channel->ChooseLine(1);
    EXPECT_STREQ(field->GetText(), "2");
    EXPECT_EQ(channel->AcceptCB(), 1);
    Pump();
    EXPECT_EQ(panel->GetClassifiedChannel(), 2);
    auto* meta = dynamic_cast<TYRNClassMetaLayer*>(panel->GetMetaLayer());
    ASSERT_NE(meta, nullptr);
    // Accepting channel 2 again still makes a new meta layer. The old pointer is compared but
    // never followed, since its object may be gone.
    EXPECT_NE(meta, before) << "a new meta layer for the new classified image";
    // The classes are ensured again for the new meta layer.
    AddClasses(panel);

    Press(panel->GetWindow(), "OperationButtonsA|LoadPCT");
    PostEditLoadPanel* reference = panel->GetChooser(PostEditLoadPanel::kReferencePCT);
    ASSERT_NE(reference, nullptr);
    ASSERT_NE(Shown("CEditLoad-PanelLRPCTW"), nullptr);
    // A channel of 0 means none. The first case pairs a PCT with two channels, the second asks for
    // channel 9 of three, and the last leaves one valid channel without a PCT.
    const struct {
      const char *red, *green, *blue, *pct;
      int accepted;
      const char* warning;
    } kCases[] = {{"1", "2", "0", "2", 0, "PCT segment can only be used with one image channel."},
                  {"1", "9", "0", "", 0, "Invalid channel choice(s)."},
                  {"3", "0", "0", "", 1, ""}};
    for (const auto& c : kCases) {
      reference->GetControl("CEditLoad-RedChanTF")->SetText(c.red, 0);
      reference->GetControl("CEditLoad-GreenChanTF")->SetText(c.green, 0);
      reference->GetControl("CEditLoad-BlueChanTF")->SetText(c.blue, 0);
      reference->GetControl("CEditLoad-PCTArea|CEditLoad-PCTTF")->SetText(c.pct, 0);
      EXPECT_EQ(reference->AcceptCB(), c.accepted) << c.red << c.green << c.pct;
      if (!c.accepted) EXPECT_EQ(reference->GetLastWarning(), c.warning);
    }
    // The accepted case was 3, 0, 0, which leaves one channel in use.
    EXPECT_EQ(reference->GetNonzeroChannels(), 1);
    Pump();
    ASSERT_NE(meta->GetChannelNames(), nullptr);
    EXPECT_STREQ(meta->GetChannelNames()[0], "Reference Image");
    EXPECT_STREQ(meta->GetChannelNames()[1], "Classified Image");

    // A vector segment of truth points in the image file.
    FILE* fp = entry->GetGDBFile();
    GDBLayer_t* truth = GDBCreateLayer(fp, "Truth", "Truth points", "");
    ASSERT_NE(truth, nullptr);
    // "Note" comes first on purpose: it is a text field as well, so a choice by position or by
    // type alone would pick it in place of "Reference".
    ASSERT_EQ(GDBAddField(truth, "Note", 3, nullptr), 0);
    ASSERT_EQ(GDBAddField(truth, "Class", 4, nullptr), 1);
    ASSERT_EQ(GDBAddField(truth, "Reference", 3, nullptr), 2);
    const struct {
      double x, y;
      int value;
    } kPoints[] = {{2.5, 1.5, 2}, {4.5, 3.5, 1}};
    for (const auto& point : kPoints) {
      const int id = GDBCreateShape(truth, -1);
      GDBVertex v{point.x, point.y, 0};
      GDBSetVertices(truth, id, 1, &v);
      GDBSetValue(truth, id, 1, point.value);
      // The stored name is wrong on purpose. After the copy the reference must come from the class
      // list, so a value of 2 reads "C2".
      GDBSetValueString(truth, id, 2, "wrong name");
    }
    Press(panel->GetWindow(), "OperationButtonsA|VectorB");
    PostEditLoadPanel* vector = panel->GetChooser(PostEditLoadPanel::kVector);
    ASSERT_NE(vector, nullptr);
    ASSERT_NE(Shown("CEditLoad-PanelLVW"), nullptr);
    EXPECT_EQ(vector->GetVectorSegment(), GDBLayer2Segment(truth)) << "the first segment is chosen";
    ASSERT_EQ(vector->AcceptCB(), 1);
    EXPECT_EQ(vector->GetClassField(), 1);
    EXPECT_EQ(vector->GetReferenceField(), 2) << "the field named Reference, not the first text field";
    Pump();
    const std::vector<AccuracySample> samples = panel->ReadSamples();
    ASSERT_EQ(samples.size(), 2u);
    for (size_t i = 0; i < samples.size(); ++i) {
      EXPECT_DOUBLE_EQ(samples[i].x, kPoints[i].x);
      EXPECT_EQ(samples[i].classValue, kPoints[i].value);
      EXPECT_EQ(samples[i].reference, "C" + std::to_string(kPoints[i].value)) << "names follow the class list";
    }
    GDBLayer_t* kept = panel->GetSampleData();
    // Unlike a random draw, which records 0 and 1, the copy records fields 1 and 2, their places
    // in the truth segment.
    EXPECT_STREQ(GDBFetchMetaDataEntry(GDBLayer2fp(kept), 116, GDBLayer2Segment(kept), "ACC_Class_Field"), "1");
    EXPECT_STREQ(GDBFetchMetaDataEntry(GDBLayer2fp(kept), 116, GDBLayer2Segment(kept), "ACC_Reference_Field"), "2");
  });
}

}  // namespace jms_accuracy_test
