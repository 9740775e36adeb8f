// The channel setup window and the class labelling window as the viewer's commands open them on a
// started program: the lists, the checks of Accept, the map, layers and meta layer it makes, and the
// classes the labelling window saves with the channel.
#include "cv/classification/postclasssetup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdbfrmts/registration.h"
#include "base/low/diskfile.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnpct.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "classmetafixture.h"
#include "cv/classification/classinfo.h"
#include "cv/classification/classlabelpanel.h"
#include "cv/classification/classlist.h"
#include "cv/classification/classlisttable.h"
#include "cv/classification/jms_aggregate.h"
#include "cv/classification/metalayer.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/fmentries.h"
#include "cv/mapmodel/layerport.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/mappctlayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/viewer/analysiscommands.h"
#include "cv/viewer/viewercommands.h"
#include "programstart.h"
#include "testsupport.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/window.h"
#include "wux/yxt/yxtfilesel.h"

namespace postclasssetup_test {

const int kSize = 8, kChannels = 8;

void Pump() { programstart::Settle(); }

// A started program on a file of eight 8-bit channels whose channel 2
// holds the classes 1, 2 and 3 in rows; its entry, or null.
FMGDBFile* StartOnClassifiedFile(const TempDir& dir) {
  // Row y holds class 1 + y % 3, so the eight rows read 1, 2, 3, 1, 2, 3, 1, 2. Steps that fail
  // give null instead of asserting, and the calling tests assert on the entry.
  const std::string path = dir.file("classes.zyq");
  ALLRegister();
  FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), kSize, kSize, kChannels, 1, "BAND");
  if (!fp) return nullptr;
  std::vector<uint8_t> pixels(kSize * kSize);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) pixels[static_cast<size_t>(y * kSize + x)] = static_cast<uint8_t>(1 + y % 3);
  int channel = 2;
  GDBByteChanIO(fp, 1, 0, 0, kSize, kSize, pixels.data(), kSize, kSize, 1, &channel);
  // Closed before the program starts, which then opens the file for itself; the entry returned
  // below stands for that second handle.
  GDBClose(fp);
  if (!programstart::StartLikeTheProgram(dir, "DefaultEnhancement: 1\n", path)) return nullptr;
  if (!programstart::ShownRGBLayer()) return nullptr;
  TYRNProject* project = ViewerProject();
  return project ? project->GetFileManager()->FindByName(path.c_str()) : nullptr;
}

// The detaching has to come first: the loop asks for the current map again and ends when the
// project has none. The pump afterwards lets the program deal with the loss before a command is
// called.
void RemoveMaps() {
  TYRNProject* project = ViewerProject();
  while (TYRNObject* map = project->GetCurrentMap()) {
    map->ChangeParent(nullptr);
    map->DestroyNow();
  }
  Pump();
}

// Null stands for a window that does not exist as well as for one that exists but is hidden, so a
// null result proves that nothing is on view, not that the window was destroyed.
WUXWindow* Shown(const char* name) {
  auto* window = dynamic_cast<WUXWindow*>(WUXDisplay::GetDefaultDisplay()->FindElement(name));
  return window && window->IsShowing() ? window : nullptr;
}

// A null window is reported as a missing button, so callers may pass the result of Shown directly.
// The event is allocated here and handed over to SendEvent. A failed check ends this helper but
// not the test that called it.
void Press(WUXWindow* window, const char* button) {
  WUXElement* element = window ? window->FindElement(button) : nullptr;
  ASSERT_NE(element, nullptr) << button;
  element->SendEvent(new WUXSelectEvent(element));
  Pump();
}

// Replaces the whole text of the field, so nothing has to be cleared first. Unlike Press, it
// expects a window that is not null.
void Type(WUXWindow* window, const char* path, const char* text) {
  WUXElement* field = window->FindElement(path);
  ASSERT_NE(field, nullptr) << path;
  field->SetText(text, 0);
}

// The channel is that of the image connected to the layer's "PCTImage" port. A missing layer, port
// or image gives 0, which is no channel number, as channels count from 1.
int Channel(TYRNMapLayer* layer) {
  TYRNMapLayerPort* port = layer ? layer->FindPort("PCTImage") : nullptr;
  auto* image = port ? dynamic_cast<TYRNLayer*>(port->GetObject()) : nullptr;
  return image ? image->GetIndex() : 0;
}

TYRNClassMetaLayer* MetaIn(TYRNMapArea* area, const char* name) {
  return area ? dynamic_cast<TYRNClassMetaLayer*>(area->GetNamedChild(name)) : nullptr;
}

// "Aggregation..." on a chosen file with no map in the project: both
// lists show the channels as "%4d [%s]: %-50.50s", a line chosen puts its
// number in the field, and Accept makes "Classification Map" with the
// two PCT layers under the aggregation meta layer, the classified one on
// top.
TEST(PostClassificationSetupPanel, AggregationOnAFileMakesTheClassificationMap) {
  // Starts without a map, so the map, area and layers found after Accept are the setup's own work.
  // The channels are entered as text after a list line has been tried, which covers both ways of
  // choosing one.
  IN_FRESH_PROCESS([] {
    TempDir dir;
    FMGDBFile* entry = StartOnClassifiedFile(dir);
    ASSERT_NE(entry, nullptr);
    RemoveMaps();
    // The commands are reached through a table of function pointers, so the pointer is checked
    // before it is called.
    const TYRNClassificationHooks* hooks = TYRNGetClassificationHooks();
    ASSERT_NE(hooks->classPanel, nullptr);
    hooks->classPanel("ClassAggregation", nullptr, entry);
    Pump();
    WUXWindow* window = Shown("PostClSetupPanelW");
    ASSERT_NE(window, nullptr);
    EXPECT_STREQ(window->GetText(), "Channel Setup");
    auto* input = dynamic_cast<WUXList*>(window->FindElement("PostClSetupInputA|PostClSetup-LayerDescLST"));
    auto* output = dynamic_cast<WUXList*>(window->FindElement("PostClSetupOutputA|PostClSetup-OutputChanLST"));
    ASSERT_NE(input, nullptr);
    ASSERT_NE(output, nullptr);
    int lines = 0;
    // The list ends with a null pointer and may itself be null, in which case the count stays 0
    // and the comparison fails.
    for (char** l = input->GetList(); l && *l; ++l) ++lines;
    EXPECT_EQ(lines, kChannels);
    ASSERT_NE(input->GetList(), nullptr);
    const std::string line = input->GetList()[6];
    EXPECT_EQ(line.substr(0, 11), "   7 [8u]: ");
    // Four places for the number, a blank, "[8u]" and ": " make 11 characters; with 50 for the
    // description that is 61.
    EXPECT_EQ(line.size(), 61u) << "the description padded to 50";
    auto* label = dynamic_cast<WUXLabel*>(window->FindElement("FileNameL"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(std::string(label->GetText()), dir.file("classes.zyq"));

    input->SetSelection(6, 1, 0);
    Pump();
    EXPECT_STREQ(window->FindElement("PostClSetupInputA|PostClSetup-InputChanTF")->GetText(), "7");
    Type(window, "PostClSetupInputA|PostClSetup-InputChanTF", "2");
    Type(window, "PostClSetupOutputA|PostClSetup-OutputChanTF", "3");
    Press(window, "AcceptB");
    EXPECT_EQ(Shown("PostClSetupPanelW"), nullptr) << "the panel goes after Accept";

    auto* map = dynamic_cast<TYRNMap*>(ViewerProject()->GetCurrentMap());
    ASSERT_NE(map, nullptr);
    EXPECT_STREQ(map->GetNameRef(), "Classification Map");
    TYRNMapArea* area = map->GetCurrentArea();
    TYRNClassMetaLayer* meta = MetaIn(area, "Class Aggregation MetaLayer");
    ASSERT_NE(meta, nullptr);
    // The labelling meta layer answers 5 to the same question in a later test.
    EXPECT_EQ(meta->GetMetaLayerType(), 3);
    ASSERT_NE(meta->GetChannelNames(), nullptr);
    EXPECT_STREQ(meta->GetChannelNames()[0], "Classified Image");
    EXPECT_STREQ(meta->GetChannelNames()[1], "Result Channel");
    auto* classified = dynamic_cast<TYRNMapPCTLayer*>(area->FindLayerByName("Classified Image"));
    auto* result = dynamic_cast<TYRNMapPCTLayer*>(area->FindLayerByName("Result Channel"));
    ASSERT_NE(classified, nullptr);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(Channel(classified), 2);
    EXPECT_EQ(Channel(result), 3);
    EXPECT_STREQ(classified->GetMetaLayerName(), meta->GetNameRef());
    EXPECT_STREQ(result->GetMetaLayerName(), meta->GetNameRef());
    EXPECT_EQ(meta->GetClassifiedLayer(), classified);
    // Both start at -1, so a classified layer that is not among the children fails the comparison.
    // A higher index means later in the area's order.
    int classifiedAt = -1, resultAt = -1;
    for (int i = 0; i < area->GetChildCount(); ++i) {
      if (area->GetChild(i) == classified) classifiedAt = i;
      if (area->GetChild(i) == result) resultAt = i;
    }
    EXPECT_GT(classifiedAt, resultAt) << "the classified image is moved to the end of the layer order";
  });
}

// Labelling: the input list alone and its own help topic; Accept warns
// and keeps the panel up for a channel 0, beyond the count or without a
// file, and makes nothing.
TEST(PostClassificationSetupPanel, LabellingModeAndTheChecksOfAccept) {
  IN_FRESH_PROCESS([] {
    TempDir dir;
    FMGDBFile* entry = StartOnClassifiedFile(dir);
    ASSERT_NE(entry, nullptr);
    // Open takes a TYRNFile, which is obtained here from the handle of the file manager's entry.
    TYRNFile* file = fp2TYRNFile(entry->GetGDBFile());
    auto* panel = PostClassificationSetupPanel::Open(nullptr, PostClassificationSetupPanel::kLabelling, file, nullptr);
    Pump();
    WUXWindow* window = panel->GetWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_NE(panel->GetControl("PostClSetup-LayerDescLST"), nullptr);
    for (const char* absent : {"PostClSetupOutputA", "PostClSetup-OutputChanLST", "PostClSetup-OutputChanTF"})
      EXPECT_EQ(panel->GetControl(absent), nullptr) << absent;
    EXPECT_STREQ(panel->GetHelpTopic(), "Vezide_Rozezi|Class_Labeling_Setup");
    auto* map = dynamic_cast<TYRNMap*>(ViewerProject()->GetCurrentMap());
    ASSERT_NE(map, nullptr);
    // Counted before the refused attempts, so that a layer added by one of them would show.
    const int layersBefore = map->GetCurrentArea()->GetChildCount();
    // Empty and "x" are no numbers, 0 lies below the first channel and 9 beyond the eight of the
    // file. The four get the same refusal: a result of 0, the warning, and a window that stays.
    for (const char* typed : {"", "0", "9", "x"}) {
      Type(window, "PostClSetupInputA|PostClSetup-InputChanTF", typed);
      EXPECT_EQ(panel->AcceptCB(), 0) << typed;
      EXPECT_EQ(panel->GetLastWarning(), "Invalid output channel.") << typed;
      EXPECT_TRUE(window->IsShowing());
    }
    EXPECT_EQ(map->GetCurrentArea()->GetChildCount(), layersBefore);
    Press(window, "CancelB");

    // Without a file the complaint is about the file and not about the channel, although no
    // channel was typed either.
    auto* none =
        PostClassificationSetupPanel::Open(nullptr, PostClassificationSetupPanel::kAggregation, nullptr, nullptr);
    Pump();
    EXPECT_STREQ(none->GetHelpTopic(), "Vezide_Rozezi|Aggregate_Setup");
    EXPECT_STREQ(none->GetControl("FileNameL")->GetText(), "No file selected.");
    EXPECT_EQ(none->AcceptCB(), 0);
    EXPECT_EQ(none->GetLastWarning(), "No file selected.");
    Press(none->GetWindow(), "CancelB");
  });
}

// The class labelling command on a labelling meta layer: the setup opens
// on its file and its Accept replaces the meta layer in the same area;
// the labelling window then follows, raised rather than doubled on a
// second opening. Save asks nothing for unchanged classes; two deleted
// of the selected leave the others, and what is saved reads back from
// the channel's metadata.
TEST(TYRNClassLabelPanel, FollowsTheSetupAndSavesTheClassesWithTheChannel) {
  // Follows one class list through its life: opened by the setup, left alone, changed, saved, read
  // back from the file, and finally replaced along with its meta layer. The order matters, as the
  // later steps use the values collected earlier and the panel of the first opening.
  IN_FRESH_PROCESS([] {
    TempDir dir;
    FMGDBFile* entry = StartOnClassifiedFile(dir);
    ASSERT_NE(entry, nullptr);
    classmetafixture::gQuestions.clear();
    // From here on questions are answered by the fixture from gAnswer and their texts gathered in
    // gQuestions. The handler is taken out again at the end of the test.
    WUXSetDialogShower(classmetafixture::AnswerBox);
    const TYRNClassificationHooks* hooks = TYRNGetClassificationHooks();
    hooks->classPanel("ClassLabelling", nullptr, entry);
    Pump();
    WUXWindow* setup = Shown("PostClSetupPanelW");
    ASSERT_NE(setup, nullptr);
    Type(setup, "PostClSetupInputA|PostClSetup-InputChanTF", "2");
    Press(setup, "AcceptB");
    TYRNClassLabelPanel* panel = TYRNClassLabelPanel::GetPanel();
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(panel->GetWindow(), nullptr);
    EXPECT_TRUE(panel->GetWindow()->IsShowing());
    EXPECT_STREQ(panel->GetWindow()->GetText(), "Class Labelling");
    EXPECT_EQ(panel->GetClassifiedChannel(), 2);
    // Labelling has no output field, and the result channel is the classified one.
    EXPECT_EQ(panel->GetResultChannel(), 2);
    EXPECT_STREQ(panel->GetWindow()->FindElement("ChannelNumL")->GetText(), "2");
    // The panel hangs under its meta layer, which is how the test gets hold of the layer.
    auto* meta = dynamic_cast<TYRNClassMetaLayer*>(panel->GetParent());
    ASSERT_NE(meta, nullptr);
    EXPECT_STREQ(meta->GetNameRef(), "Class Labelling MetaLayer");
    EXPECT_EQ(meta->GetMetaLayerType(), 5);
    // Kept now because the meta layer is replaced at the end, while its area stays and is searched
    // again then.
    TYRNMapArea* area = meta->GetArea();

    // Opened again on its meta layer: the same panel comes up.
    hooks->classPanel("ClassLabelling", meta, nullptr);
    Pump();
    EXPECT_EQ(TYRNClassLabelPanel::GetPanel(), panel);
    EXPECT_EQ(Shown("PostClSetupPanelW"), nullptr);

    TYRNClassInfoList* list = panel->GetClassList();
    ASSERT_NE(list, nullptr);
    EXPECT_FALSE(list->IsModified());
    // With no change in the list Save gives 0 and returns without a question, so the single
    // question counted later belongs to the real save.
    EXPECT_EQ(panel->SaveClasses(), 0);
    EXPECT_TRUE(classmetafixture::gQuestions.empty()) << "nothing asked for unchanged classes";

    // Adds three classes, so that at least four values are there to work with: two to delete, one
    // to change and one to leave alone.
    for (int i = 0; i < 3; ++i) Press(panel->GetWindow(), "ButtonLayoutA|NewB");
    std::vector<int> values;
    for (int i = 0; i < list->GetClassCount(); ++i)
      if (!list->GetClass(i)->IsReserved()) values.push_back(list->GetClass(i)->GetValue());
    ASSERT_GE(values.size(), 4u);
    TYRNYXTClassListTable* table = panel->GetTable();
    table->HighlightClass(list->FindClass(values[0]), 1, 1);
    // The 0 adds this row to the selection, where the 1 in the line above starts a new one. With 1
    // here too, values[0] would no longer be selected and would survive the deletion.
    table->HighlightClass(list->FindClass(values[2]), 0, 1);
    Press(panel->GetWindow(), "ButtonLayoutA|DeleteB");
    EXPECT_EQ(list->FindClass(values[0]), nullptr);
    EXPECT_EQ(list->FindClass(values[2]), nullptr);
    ASSERT_NE(list->FindClass(values[1]), nullptr);
    ASSERT_NE(list->FindClass(values[3]), nullptr);
    list->FindClass(values[1])->SetName("Water", 1);
    list->FindClass(values[1])->SetColor(XOMColor(10, 20, 200), 1);
    // For this question 1 lets the save go ahead; what a number means depends on the question
    // asked.
    classmetafixture::gAnswer = 1;
    Press(panel->GetWindow(), "ButtonLayoutA|SaveB");
    // One save asks once, although two deletions, a name and a colour are waiting to be stored.
    ASSERT_EQ(classmetafixture::gQuestions.size(), 1u);
    EXPECT_NE(classmetafixture::gQuestions[0].find("Channel: 2"), std::string::npos) << classmetafixture::gQuestions[0];
    EXPECT_FALSE(list->IsModified());

    // Read back by a fresh handle of the file's own.
    FILE* fp = GDBOpen(dir.file("classes.zyq").c_str(), "r");
    ASSERT_NE(fp, nullptr);
    auto* stored = new TYRNClassInfoList(fp, 2, nullptr);
    TYRNClassInfo* water = stored->FindClass(values[1]);
    ASSERT_NE(water, nullptr);
    EXPECT_STREQ(water->GetName(), "Water");
    EXPECT_EQ(water->GetColor().blue, 200);
    // Deletions have to reach the file too: entries left over from the old classes would bring
    // these two back.
    EXPECT_EQ(stored->FindClass(values[0]), nullptr);
    EXPECT_EQ(stored->FindClass(values[2]), nullptr);
    EXPECT_NE(stored->FindClass(values[3]), nullptr);
    // The list was built from this handle, so it goes before the handle is closed.
    stored->DestroyNow();
    GDBClose(fp);

    // The setup from the existing meta layer replaces it in its area.
    TYRNFile* file = fp2TYRNFile(entry->GetGDBFile());
    // Passing meta names the meta layer to be replaced. After the Accept below the pointer is not
    // used again; the area is searched instead.
    auto* again = PostClassificationSetupPanel::Open(nullptr, PostClassificationSetupPanel::kLabelling, file, meta);
    Pump();
    Type(again->GetWindow(), "PostClSetupInputA|PostClSetup-InputChanTF", "2");
    EXPECT_EQ(again->AcceptCB(), 1);
    Pump();
    // Counted by type and not by name, so a class meta layer left behind under another name would
    // be found as well.
    int metas = 0;
    for (int i = 0; i < area->GetChildCount(); ++i)
      metas += dynamic_cast<TYRNClassMetaLayer*>(area->GetChild(i)) ? 1 : 0;
    EXPECT_EQ(metas, 1) << "the old meta layer went, the new one is in the same area";
    EXPECT_NE(MetaIn(area, "Class Labelling MetaLayer"), nullptr);
    WUXSetDialogShower(nullptr);
  });
}

}  // namespace postclasssetup_test

namespace postclasssetup_test {

// The caller chooses the handle, and with it the question: the entry's own shows what the program
// sees, a freshly opened one what the file holds. The channel is a copy whose address serves as a
// list of one.
std::vector<uint8_t> ReadChannel(FILE* fp, int channel) {
  std::vector<uint8_t> pixels(kSize * kSize);
  GDBByteChanIO(fp, 0, 0, 0, kSize, kSize, pixels.data(), kSize, kSize, 1, &channel);
  return pixels;
}

// The aggregation panel after the channel setup on a chosen file, input
// channel 2 and output channel 3.
JMSAggregatePanel* OpenAggregation(FMGDBFile* entry, const char* in, const char* out) {
  // The channels come from the caller as text, and equal ones are allowed, which the test of the
  // same-channel question relies on. Gives null when the setup did not come up; callers assert on
  // the panel before they use it.
  TYRNGetClassificationHooks()->classPanel("ClassAggregation", nullptr, entry);
  Pump();
  WUXWindow* setup = Shown("PostClSetupPanelW");
  if (!setup) return nullptr;
  Type(setup, "PostClSetupInputA|PostClSetup-InputChanTF", in);
  Type(setup, "PostClSetupOutputA|PostClSetup-OutputChanTF", out);
  Press(setup, "AcceptB");
  return JMSAggregatePanel::GetPanel();
}

// Twelve rows split into 5, 5 and 2. Ten rows give no empty strip at the end, three rows give one
// short strip, and no rows give no strips.
TEST(JMSAggregatePanel, StripsOfFiveRows) {
  EXPECT_EQ(JMSAggregationStrips(12), (std::vector<int>{5, 5, 2}));
  EXPECT_EQ(JMSAggregationStrips(10), (std::vector<int>{5, 5}));
  EXPECT_EQ(JMSAggregationStrips(3), (std::vector<int>{3}));
  EXPECT_TRUE(JMSAggregationStrips(0).empty());
}

// Input class 3 assigned to aggregate class 7: Apply makes every pixel of
// 3 a 7 in the output channel, as the viewer's own handle reads it, and
// keeps the others; the unassigned classes join the aggregate list once,
// however often Apply runs; the output channel carries the classes, the
// description and the scaling entries.
TEST(JMSAggregatePanel, ApplyMapsAssignedClassesAndCarriesTheOthers) {
  // Runs the whole path with events: a new aggregate class, one selected row in both tables, Add,
  // and Apply. Apply is then repeated on its own result's class list to show that it settles, and
  // the file is opened anew to see what was stored.
  IN_FRESH_PROCESS([] {
    TempDir dir;
    FMGDBFile* entry = StartOnClassifiedFile(dir);
    ASSERT_NE(entry, nullptr);
    JMSAggregatePanel* panel = OpenAggregation(entry, "2", "3");
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(panel->GetWindow(), nullptr);
    EXPECT_TRUE(panel->GetWindow()->IsShowing());
    EXPECT_STREQ(panel->GetWindow()->GetText(), "Aggregate");
    EXPECT_EQ(panel->GetInputChannel(), 2);
    EXPECT_EQ(panel->GetOutputChannel(), 3);
    TYRNClassInfoList* inputs = panel->GetInputList();
    TYRNClassInfoList* aggregates = panel->GetAggregateList();
    ASSERT_NE(inputs, nullptr);
    ASSERT_NE(aggregates, nullptr);
    // The file was written with pixels alone and no class entries, yet its three classes are
    // listed.
    for (int v : {1, 2, 3}) EXPECT_NE(inputs->FindClass(v), nullptr) << v;
    EXPECT_EQ(aggregates->GetClassCount(), 0);

    Press(panel->GetWindow(), "JMSAggAggregClassesA|JMSAggAggregClassesNewB");
    ASSERT_EQ(aggregates->GetClassCount(), 1);
    // The input classes end at 3, so the new one starts as 4.
    EXPECT_EQ(aggregates->GetClass(0)->GetValue(), 4) << "the first value above the input classes";
    // Moved to 7, a value that does not occur in the input, so a mapped pixel cannot be confused
    // with one that was carried over.
    aggregates->GetClass(0)->SetValue(7);
    aggregates->GetClass(0)->SetName("Urban", 1);
    panel->GetInputTable()->HighlightClass(inputs->FindClass(3), 1, 1);
    panel->GetAggregateTable()->HighlightClass(aggregates->FindClass(7), 1, 1);
    // Lets the selections take effect on the buttons before their state is read.
    Pump();
    EXPECT_TRUE(panel->GetWindow()->FindElement("JMSAggAddRemoveA|JMSAggAddB")->IsSensitive());
    Press(panel->GetWindow(), "JMSAggAddRemoveA|JMSAggAddB");
    EXPECT_TRUE(inputs->FindClass(3)->IsAssociated(aggregates->FindClass(7)));
    Press(panel->GetWindow(), "ApplyToOutputChannelB");

    FILE* own = entry->GetGDBFile();
    std::vector<uint8_t> result = ReadChannel(own, 3);
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) {
        // Rows 2 and 5 hold class 3 and must read 7; row 4 holds class 2 and keeps it.
        const int in = 1 + y % 3;
        ASSERT_EQ(result[static_cast<size_t>(y * kSize + x)], in == 3 ? 7 : in) << x << ", " << y;
      }
    std::vector<int> values;
    for (int i = 0; i < aggregates->GetClassCount(); ++i) values.push_back(aggregates->GetClass(i)->GetValue());
    // Class 7 was in the list first, yet 1 and 2 come before it: the order is by value and not by
    // time of joining.
    EXPECT_EQ(values, (std::vector<int>{1, 2, 7})) << "the unassigned classes keep their values";
    Press(panel->GetWindow(), "ApplyToOutputChannelB");
    // The carried classes 1 and 2 are already there, so they must not be added again, and the
    // pixels must come out the same.
    EXPECT_EQ(aggregates->GetClassCount(), 3) << "a second Apply adds no class";
    EXPECT_EQ(ReadChannel(own, 3), result);

    FILE* fresh = GDBOpen(dir.file("classes.zyq").c_str(), "r");
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(ReadChannel(fresh, 3), result);
    // One byte more than the description size and filled with zeros, so the text is terminated
    // even at full length.
    char description[GDB_DESCRIPTION_SIZE + 1] = {};
    GDBChanDescIO(fresh, 0, 3, description);
    EXPECT_STREQ(description, "Aggregation result from Channel 2");
    EXPECT_STREQ(GDBFetchMetaDataEntry(fresh, GDB_LAYERTYPE_IMAGE, 3, "SCALING_MAX"), "255");
    EXPECT_STREQ(GDBFetchMetaDataEntry(fresh, GDB_LAYERTYPE_IMAGE, 3, "Class_7_Name"), "Urban");
    // The stored class 7 names the input class it was made from.
    EXPECT_STREQ(GDBFetchMetaDataEntry(fresh, GDB_LAYERTYPE_IMAGE, 3, "Class_7_AggregSource"), "3");
    EXPECT_NE(GDBFetchMetaDataEntry(fresh, GDB_LAYERTYPE_IMAGE, 3, "Class_1_Name"), nullptr);
    GDBClose(fresh);
  });
}

// The viewing modes recolour only the input layer's table: mode 4 without
// assignments is all black, mode 0 shows an assigned class in its
// aggregate's colour and, with the toggle, a selected one in the
// highlight colour; the same channels for input and output answered "No"
// write nothing.
TEST(JMSAggregatePanel, ViewingModesAndTheSameChannelQuestion) {
  // Watches the colours in two places: the entries the panel computes and the table of the layer.
  // The same channel is chosen twice on purpose, for the question at the end.
  IN_FRESH_PROCESS([] {
    TempDir dir;
    FMGDBFile* entry = StartOnClassifiedFile(dir);
    ASSERT_NE(entry, nullptr);
    classmetafixture::gQuestions.clear();
    WUXSetDialogShower(classmetafixture::AnswerBox);
    JMSAggregatePanel* panel = OpenAggregation(entry, "2", "2");
    ASSERT_NE(panel, nullptr);
    TYRNClassInfoList* inputs = panel->GetInputList();
    TYRNClassInfoList* aggregates = panel->GetAggregateList();
    ASSERT_NE(inputs, nullptr);
    auto colours = [&] {
      std::vector<int> rgb;
      // Keeps the entries for classes 1 to 3 and packs each into one number, red in the high byte:
      // (0, 200, 0) becomes 200 << 8. The results keep the order of the entries, so index 1 is
      // class 2.
      for (const TYRNPCTEntry& e : panel->MakePCTEntries())
        if (e.dfBoundary >= 1 && e.dfBoundary <= 3) rgb.push_back(e.red << 16 | e.green << 8 | e.blue);
      return rgb;
    };
    // The classes' own colours before a mode or an assignment changes them; the later comparisons
    // use them as the reference.
    const std::vector<int> own = colours();
    ASSERT_EQ(own.size(), 3u);
    panel->SetViewingMode(JMSAggregatePanel::kAggregateClasses);
    EXPECT_EQ(colours(), (std::vector<int>{0, 0, 0}));
    TYRNClassInfo* aggregate = aggregates->AddClass(9, 1);
    aggregate->SetColor(XOMColor(0, 200, 0), 1);
    inputs->FindClass(2)->AssociateClass(aggregate);
    // This mode shows assigned classes alone, so class 2 turns green while 1 and 3 remain black.
    EXPECT_EQ(colours(), (std::vector<int>{0, 200 << 8, 0}));
    panel->SetViewingMode(JMSAggregatePanel::kNormalMode);
    // Back in the normal mode the unassigned classes have their own colours again, which shows
    // that the black of the other mode was not stored in them.
    EXPECT_EQ(colours(), (std::vector<int>{own[0], 200 << 8, own[2]}));
    panel->GetInputTable()->HighlightClass(inputs->FindClass(2), 1, 1);
    panel->SetHighlight(1);
    // Class 2 is both assigned and selected here; the highlight, pure red, takes precedence over
    // the green.
    EXPECT_EQ(colours(), (std::vector<int>{own[0], 255 << 16, own[2]})) << "the highlight wins over the aggregate";
    // What the layer's table shows is what the mode made.
    auto* layer = dynamic_cast<TYRNMapPCTLayer*>(
        dynamic_cast<TYRNClassMetaLayer*>(panel->GetParent())->FindMapLayer("Classified Image"));
    ASSERT_NE(layer, nullptr);
    ASSERT_NE(layer->GetPCT(), nullptr);
    // Without this flag a table with no entry for class 2 would go through the loop unchecked.
    bool found = false;
    for (int i = 0; i < layer->GetPCT()->GetSize(); ++i)
      if (layer->GetPCT()->GetEntryRef(i)->dfBoundary == 2) {
        found = true;
        EXPECT_EQ(layer->GetPCT()->GetEntryRef(i)->red, 255);
      }
    EXPECT_TRUE(found);

    // Taken before Apply, since input and output are one channel and a write would destroy the
    // original values.
    const std::vector<uint8_t> before = ReadChannel(entry->GetGDBFile(), 2);
    classmetafixture::gAnswer = 1;  // the first button: "No"
    // A declined question makes Apply return 0, and the comparison after it shows that the pixels
    // were left alone.
    EXPECT_EQ(panel->Apply(), 0);
    ASSERT_EQ(classmetafixture::gQuestions.size(), 1u);
    EXPECT_NE(classmetafixture::gQuestions[0].find("The input and output channels are the same."), std::string::npos);
    EXPECT_EQ(ReadChannel(entry->GetGDBFile(), 2), before);
    WUXSetDialogShower(nullptr);
  });
}

}  // namespace postclasssetup_test

namespace postclasssetup_test {

// "Save ..." writes one line per aggregate class as the class-list
// loader reads it back, a name holding "|" included; "No" to the
// overwrite question leaves the file and keeps the export window up.
TEST(JMSAggregatePanel, ExportLinesRoundTripThroughTheLoader) {
  // Covers the file's text in both directions and then the refusal to overwrite. The names and
  // descriptions are chosen to contain the separator and the escape character, the two that a
  // plain join and split would get wrong.
  IN_FRESH_PROCESS([] {
    TempDir dir;
    FMGDBFile* entry = StartOnClassifiedFile(dir);
    ASSERT_NE(entry, nullptr);
    WUXSetDialogShower(classmetafixture::AnswerBox);
    JMSAggregatePanel* panel = OpenAggregation(entry, "2", "3");
    ASSERT_NE(panel, nullptr);
    TYRNClassInfoList* inputs = panel->GetInputList();
    TYRNClassInfoList* aggregates = panel->GetAggregateList();
    TYRNClassInfo* mixed = aggregates->AddClass(7, 1);
    mixed->SetName("Sand|Gravel", 1);
    mixed->SetDescription("50% \\ dry", 1);
    mixed->SetColor(XOMColor(10, 20, 30), 1);
    // Two sources for one class, which the export joins with a comma as "1, 3".
    inputs->FindClass(1)->AssociateClass(mixed);
    inputs->FindClass(3)->AssociateClass(mixed);
    // A class with no description and no sources, to see that its empty fields still take their
    // places in the line.
    TYRNClassInfo* empty = aggregates->AddClass(9, 1);
    empty->SetName("Empty", 1);
    empty->SetColor(XOMColor(0, 0, 0), 1);
    // One of the two classes is selected, but both appear in the file: the export covers the list
    // and not the selection.
    panel->GetAggregateTable()->HighlightClass(mixed, 1, 1);
    Pump();
    Press(panel->GetWindow(), "JMSAggAggregClassesA|JMSAggAggregClassesExportB");
    JMSExportPanel* exporter = panel->GetExportPanel();
    ASSERT_NE(exporter, nullptr);
    WUXWindow* window = Shown("AggExportClassW");
    ASSERT_NE(window, nullptr);
    EXPECT_STREQ(window->GetText(), "Save Aggregate Session");
    // Accept stays disabled until a file name has been set, and the same check is made the other
    // way round below.
    EXPECT_FALSE(window->FindElement("AcceptB")->IsSensitive());
    const std::string path = dir.file("aggregates.txt");
    exporter->GetFileSelector()->SetFileName(path.c_str(), 1);
    EXPECT_TRUE(window->FindElement("AcceptB")->IsSensitive());
    Press(window, "AcceptB");
    EXPECT_EQ(panel->GetExportPanel(), nullptr) << "the window goes once the file is written";
    const std::string written = ReadFile(path);
    // A "|" inside a name is written as "\|" and a backslash as "\\", so the bare "|" remains the
    // separator. The fields are value, name, red, green, blue, description and source classes.
    EXPECT_EQ(written, "7 | Sand\\|Gravel | 10 | 20 | 30 | 50% \\\\ dry | 1, 3\n9 | Empty | 0 | 0 | 0 |  | \n")
        << written;

    FILE* in = DKOpen(path.c_str(), 4, "r");
    ASSERT_NE(in, nullptr);
    auto* loaded = new TYRNClassInfoList(in, "|");
    DKClose(in);
    TYRNClassInfo* back = loaded->FindClass(7);
    ASSERT_NE(back, nullptr);
    // The loader splits at the "|" and keeps the blanks around it, so the name comes back with one
    // on either side.
    EXPECT_EQ(std::string(back->GetName()), " Sand|Gravel ");
    EXPECT_EQ(std::string(back->GetDescription()), " 50% \\ dry ");
    loaded->DestroyNow();

    // Again onto the existing file, answered "No".
    Press(panel->GetWindow(), "JMSAggAggregClassesA|JMSAggAggregClassesExportB");
    exporter = panel->GetExportPanel();
    ASSERT_NE(exporter, nullptr);
    // Without a change the second export would write the same text, and an unwanted overwrite
    // could not be seen.
    mixed->SetName("Changed", 1);
    exporter->GetFileSelector()->SetFileName(path.c_str(), 1);
    classmetafixture::gQuestions.clear();
    // For the overwrite question 0 is the refusal, whereas the same-channel question is refused
    // with 1.
    classmetafixture::gAnswer = 0;
    Press(Shown("AggExportClassW"), "AcceptB");
    ASSERT_EQ(classmetafixture::gQuestions.size(), 1u);
    EXPECT_EQ(classmetafixture::gQuestions[0], "File exists. Do you wish to overwrite?");
    EXPECT_EQ(ReadFile(path), written);
    // The very same panel must still be there, not a new one opened in its place.
    EXPECT_EQ(panel->GetExportPanel(), exporter) << "the export window stays";
    WUXSetDialogShower(nullptr);
  });
}

}  // namespace postclasssetup_test

namespace postclasssetup_test {

// A 16-bit classified channel: its class values are mapped, and a value
// beyond the 256 of the value map passes unchanged instead of indexing
// past it.
TEST(JMSAggregatePanel, SixteenBitValuesBeyondTheMapPassUnchanged) {
  // Uses its own file instead of StartOnClassifiedFile, because the values have to be wider than a
  // byte. The pixels go through 32-bit buffers and GDBIntChanIO in both directions, as a byte
  // buffer could not hold 3000.
  IN_FRESH_PROCESS([] {
    TempDir dir;
    const std::string path = dir.file("wide.zyq");
    ALLRegister();
    FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), kSize, kSize, 3, 3, "BAND");
    ASSERT_NE(fp, nullptr);
    std::vector<int32_t> pixels(kSize * kSize);
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) pixels[static_cast<size_t>(y * kSize + x)] = x == 0 ? 3000 : 1 + y % 3;
    int channel = 2;
    GDBIntChanIO(fp, 1, 0, 0, kSize, kSize, pixels.data(), kSize, kSize, 1, &channel);
    GDBClose(fp);
    ASSERT_TRUE(programstart::StartLikeTheProgram(dir, "DefaultEnhancement: 1\n", path));
    ASSERT_NE(programstart::ShownRGBLayer(), nullptr);
    FMGDBFile* entry = ViewerProject()->GetFileManager()->FindByName(path.c_str());
    ASSERT_NE(entry, nullptr);
    JMSAggregatePanel* panel = OpenAggregation(entry, "2", "3");
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(panel->GetInputList(), nullptr);
    ASSERT_NE(panel->GetInputList()->FindClass(3), nullptr);
    TYRNClassInfo* seven = panel->GetAggregateList()->AddClass(7, 1);
    // Assigned directly on the class, as the buttons have their own test.
    panel->GetInputList()->FindClass(3)->AssociateClass(seven);
    // Input and output differ, so no question comes up and 1 is the result of a completed run.
    ASSERT_EQ(panel->Apply(), 1);
    std::vector<int32_t> out(kSize * kSize);
    int result = 3;
    GDBIntChanIO(entry->GetGDBFile(), 0, 0, 0, kSize, kSize, out.data(), kSize, kSize, 1, &result);
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) {
        const int in = pixels[static_cast<size_t>(y * kSize + x)];
        // In row 2 column 0 stays 3000 while columns 1 to 7 turn from 3 to 7; in row 0 the columns
        // after the first remain 1.
        ASSERT_EQ(out[static_cast<size_t>(y * kSize + x)], in == 3 ? 7 : in) << x << ", " << y;
      }
  });
}

}  // namespace postclasssetup_test
