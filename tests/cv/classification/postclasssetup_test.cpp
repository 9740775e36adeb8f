// The channel setup window and the class labelling window as the viewer's commands open them on a
// started program: the lists, the checks of Accept, the map, layers and meta layer it makes, and the
// classes the labelling window saves with the channel.
#include "cv/classification/postclasssetup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdbfrmts/registration.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "classmetafixture.h"
#include "cv/classification/classinfo.h"
#include "cv/classification/classlabelpanel.h"
#include "cv/classification/classlist.h"
#include "cv/classification/classlisttable.h"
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
#include "wux/label.h"
#include "wux/list.h"
#include "wux/window.h"

namespace postclasssetup_test {

const int kSize = 8, kChannels = 8;

void Pump() { programstart::Settle(); }

// A started program on a file of eight 8-bit channels whose channel 2
// holds the classes 1, 2 and 3 in rows; its entry, or null.
FMGDBFile* StartOnClassifiedFile(const TempDir& dir) {
  const std::string path = dir.file("classes.zyq");
  ALLRegister();
  FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), kSize, kSize, kChannels, 1, "BAND");
  if (!fp) return nullptr;
  std::vector<uint8_t> pixels(kSize * kSize);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) pixels[static_cast<size_t>(y * kSize + x)] = static_cast<uint8_t>(1 + y % 3);
  int channel = 2;
  GDBByteChanIO(fp, 1, 0, 0, kSize, kSize, pixels.data(), kSize, kSize, 1, &channel);
  GDBClose(fp);
  if (!programstart::StartLikeTheProgram(dir, "DefaultEnhancement: 1\n", path)) return nullptr;
  if (!programstart::ShownRGBLayer()) return nullptr;
  TYRNProject* project = ViewerProject();
  return project ? project->GetFileManager()->FindByName(path.c_str()) : nullptr;
}

void RemoveMaps() {
  TYRNProject* project = ViewerProject();
  while (TYRNObject* map = project->GetCurrentMap()) {
    map->ChangeParent(nullptr);
    map->DestroyNow();
  }
  Pump();
}

WUXWindow* Shown(const char* name) {
  auto* window = dynamic_cast<WUXWindow*>(WUXDisplay::GetDefaultDisplay()->FindElement(name));
  return window && window->IsShowing() ? window : nullptr;
}

void Press(WUXWindow* window, const char* button) {
  WUXElement* element = window ? window->FindElement(button) : nullptr;
  ASSERT_NE(element, nullptr) << button;
  element->SendEvent(new WUXSelectEvent(element));
  Pump();
}

void Type(WUXWindow* window, const char* path, const char* text) {
  WUXElement* field = window->FindElement(path);
  ASSERT_NE(field, nullptr) << path;
  field->SetText(text, 0);
}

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
  IN_FRESH_PROCESS([] {
    TempDir dir;
    FMGDBFile* entry = StartOnClassifiedFile(dir);
    ASSERT_NE(entry, nullptr);
    RemoveMaps();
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
    for (char** l = input->GetList(); l && *l; ++l) ++lines;
    EXPECT_EQ(lines, kChannels);
    ASSERT_NE(input->GetList(), nullptr);
    const std::string line = input->GetList()[6];
    EXPECT_EQ(line.substr(0, 11), "   7 [8u]: ");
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
    const int layersBefore = map->GetCurrentArea()->GetChildCount();
    for (const char* typed : {"", "0", "9", "x"}) {
      Type(window, "PostClSetupInputA|PostClSetup-InputChanTF", typed);
      EXPECT_EQ(panel->AcceptCB(), 0) << typed;
      EXPECT_EQ(panel->GetLastWarning(), "Invalid output channel.") << typed;
      EXPECT_TRUE(window->IsShowing());
    }
    EXPECT_EQ(map->GetCurrentArea()->GetChildCount(), layersBefore);
    Press(window, "CancelB");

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
  IN_FRESH_PROCESS([] {
    TempDir dir;
    FMGDBFile* entry = StartOnClassifiedFile(dir);
    ASSERT_NE(entry, nullptr);
    classmetafixture::gQuestions.clear();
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
    EXPECT_EQ(panel->GetResultChannel(), 2);
    EXPECT_STREQ(panel->GetWindow()->FindElement("ChannelNumL")->GetText(), "2");
    auto* meta = dynamic_cast<TYRNClassMetaLayer*>(panel->GetParent());
    ASSERT_NE(meta, nullptr);
    EXPECT_STREQ(meta->GetNameRef(), "Class Labelling MetaLayer");
    EXPECT_EQ(meta->GetMetaLayerType(), 5);
    TYRNMapArea* area = meta->GetArea();

    // Opened again on its meta layer: the same panel comes up.
    hooks->classPanel("ClassLabelling", meta, nullptr);
    Pump();
    EXPECT_EQ(TYRNClassLabelPanel::GetPanel(), panel);
    EXPECT_EQ(Shown("PostClSetupPanelW"), nullptr);

    TYRNClassInfoList* list = panel->GetClassList();
    ASSERT_NE(list, nullptr);
    EXPECT_FALSE(list->IsModified());
    EXPECT_EQ(panel->SaveClasses(), 0);
    EXPECT_TRUE(classmetafixture::gQuestions.empty()) << "nothing asked for unchanged classes";

    for (int i = 0; i < 3; ++i) Press(panel->GetWindow(), "ButtonLayoutA|NewB");
    std::vector<int> values;
    for (int i = 0; i < list->GetClassCount(); ++i)
      if (!list->GetClass(i)->IsReserved()) values.push_back(list->GetClass(i)->GetValue());
    ASSERT_GE(values.size(), 4u);
    TYRNYXTClassListTable* table = panel->GetTable();
    table->HighlightClass(list->FindClass(values[0]), 1, 1);
    table->HighlightClass(list->FindClass(values[2]), 0, 1);
    Press(panel->GetWindow(), "ButtonLayoutA|DeleteB");
    EXPECT_EQ(list->FindClass(values[0]), nullptr);
    EXPECT_EQ(list->FindClass(values[2]), nullptr);
    ASSERT_NE(list->FindClass(values[1]), nullptr);
    ASSERT_NE(list->FindClass(values[3]), nullptr);
    list->FindClass(values[1])->SetName("Water", 1);
    list->FindClass(values[1])->SetColor(XOMColor(10, 20, 200), 1);
    classmetafixture::gAnswer = 1;
    Press(panel->GetWindow(), "ButtonLayoutA|SaveB");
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
    EXPECT_EQ(stored->FindClass(values[0]), nullptr);
    EXPECT_EQ(stored->FindClass(values[2]), nullptr);
    EXPECT_NE(stored->FindClass(values[3]), nullptr);
    stored->DestroyNow();
    GDBClose(fp);

    // The setup from the existing meta layer replaces it in its area.
    TYRNFile* file = fp2TYRNFile(entry->GetGDBFile());
    auto* again = PostClassificationSetupPanel::Open(nullptr, PostClassificationSetupPanel::kLabelling, file, meta);
    Pump();
    Type(again->GetWindow(), "PostClSetupInputA|PostClSetup-InputChanTF", "2");
    EXPECT_EQ(again->AcceptCB(), 1);
    Pump();
    int metas = 0;
    for (int i = 0; i < area->GetChildCount(); ++i)
      metas += dynamic_cast<TYRNClassMetaLayer*>(area->GetChild(i)) ? 1 : 0;
    EXPECT_EQ(metas, 1) << "the old meta layer went, the new one is in the same area";
    EXPECT_NE(MetaIn(area, "Class Labelling MetaLayer"), nullptr);
    WUXSetDialogShower(nullptr);
  });
}

}  // namespace postclasssetup_test
