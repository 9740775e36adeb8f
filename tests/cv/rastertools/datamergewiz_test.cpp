// The merge wizard's pages in the program without a screen: the setup
// page's answers to a new and an existing output name, to a change of
// format and to a non-integral size, the input list that takes a file
// once, and the output layers' menus and parameter windows.
#include "cv/rastertools/datamergewiz.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/xom/dispatcher.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/project.h"
#include "cv/rastertools/datamergeparams.h"
#include "mergeinputs.h"
#include "programstart.h"
#include "testsupport.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/element.h"
#include "wux/events.h"
#include "wux/fileselector.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/menu.h"
#include "wux/window.h"
#include "wux/yxt/yxttree.h"

namespace datamergewiz_test {

namespace {

using namespace mergeinputs;

std::string Text(TYRNMergeSetupPanel* page, const char* field) {
  WUXElement* e = page->GetField(field);
  return e && e->GetText() ? e->GetText() : "";
}

// What a person's press of the element does, and what it leaves queued.
void Press(WUXElement* element) {
  ASSERT_NE(element, nullptr);
  element->SendEvent(new WUXSelectEvent);
  gpoDispatcher->InstallAppDispatcher([](int) { return 0; });
  gpoDispatcher->DispatchLoop(EvAllButLowest);
}

OutputFileLayerTI* Layer(TYRNDataMergeWiz* wizard, size_t index) {
  const std::vector<YXTTreeItem*> items = wizard->GetOutputPanel()->Items();
  return index < items.size() ? dynamic_cast<OutputFileLayerTI*>(items[index]) : nullptr;
}

// A new output on the image's grid, typed into step 2.
void NewOutputOnTheImage(TYRNMergeSetupPanel* setup, const std::string& name) {
  setup->GetField("OutFileCB")->SetText(name.c_str(), 1);
  setup->GetField("ULXTF")->SetText("400000", 0);
  setup->GetField("ULYTF")->SetText("5000000", 0);
  setup->GetField("LRXTF")->SetText("401200", 0);
  setup->GetField("LRYTF")->SetText("4998800", 0);
  setup->GetField("YPxSizeTF")->SetText("30", 0);
  setup->GetField("XPxSizeTF")->SetText("30", 1);
}

int MenuIndex(WUXElement* element) { return element ? element->GetSelection() : -1; }

// The texts of an option menu's items.
std::vector<std::string> MenuTexts(WUXElement* element) {
  std::vector<std::string> texts;
  auto* menu = dynamic_cast<WUXOptionMenu*>(element);
  for (int i = 0; menu; ++i) {
    char* text = menu->GetOptionItemName(i);
    if (!text) break;
    texts.emplace_back(text);
    std::free(text);
  }
  return texts;
}

// The entry of the item's pop-up, looked for in its sub-menus too.
WUXElement* MenuEntry(OutputFileLayerTI* item, const char* name, bool multiple = false) {
  if (multiple)
    item->BuildMultiSelectionPopupMenu();
  else
    item->BuildPopupMenu();
  WUXParent* menu = item->GetPopupMenu();
  if (!menu) return nullptr;
  if (WUXElement* found = menu->FindElement(name)) return found;
  auto* sub = dynamic_cast<WUXParent*>(menu->FindElement("ChooseLPI"));
  return sub ? sub->FindElement(name) : nullptr;
}

TEST(DataMergeWizardPages, SetupAnswersAndTheInputListTakesAFileOnce) {
  IN_FRESH_PROCESS([] {
    auto* dir = new TempDir();
    unsetenv("DISPLAY");
    ASSERT_NE(programstart::StartOnNewImage(*dir, 16, 16, 1), nullptr);
    double demX = 0, demY = 0;
    ASSERT_TRUE(DemCorner(&demX, &demY));
    {
      FILE* image = MakeNative(dir->file("image.zyq"), 40, 40, 3, 0, "UTM 11 E000", 400000, 5000000, 30, -30);
      GDBClose(image);
      FILE* dem = MakeNative(dir->file("dem.zyq"), 20, 20, 0, 1, "LONG/LAT E000", demX, demY, 0.0002, -0.0002);
      GDBClose(dem);
    }
    TYRNProject* project = TYRNGetCurrentProject();
    ASSERT_NE(project, nullptr);
    FMFileManager* files = project->GetFileManager();
    const int imageId = files->OpenFile(dir->file("image.zyq").c_str(), "r");
    ASSERT_GT(files->OpenFile(dir->file("dem.zyq").c_str(), "r"), 0);
    TYRNDataMergeWiz* wizard = OpenDataMergeWizard(project, nullptr);
    ASSERT_NE(wizard, nullptr);
    EXPECT_EQ(OpenDataMergeWizard(project, nullptr), wizard) << "one wizard a project";

    // A file already listed is not listed again.
    TYRNMergeInputPanel* input = wizard->GetInputPanel();
    const int listed = input->GetRoot()->GetCount();
    EXPECT_GE(listed, 2);
    EXPECT_EQ(input->AddFile(files->FindById(imageId)), 0);
    EXPECT_EQ(input->GetRoot()->GetCount(), listed);

    TYRNMergeSetupPanel* setup = wizard->GetSetupPanel();
    // A new name opens the georeferencing; a change of format gives the
    // name the format's short code.
    setup->GetField("OutFileCB")->SetText(dir->file("out.zyq").c_str(), 1);
    EXPECT_EQ(setup->GetGeorefArea()->IsSensitive(), 1);
    EXPECT_EQ(Text(setup, "PixelCountL"), "1");
    int other = -1;
    for (int f = 0; f < GDB_MAX_FORMATS && other < 0; ++f) {
      const GDBInfo_s* info = f == GDB_FORMAT_NATIVE ? nullptr : GDBGetFormatInfo(f);
      if (info && info->Create && !info->Caps.NoCreateList && std::string(info->ShortName) == "PIX") other = f;
    }
    if (other < 0)
      for (int f = 0; f < GDB_MAX_FORMATS && other < 0; ++f) {
        const GDBInfo_s* info = f == GDB_FORMAT_NATIVE ? nullptr : GDBGetFormatInfo(f);
        if (info && info->Create && !info->Caps.NoCreateList && info->ShortName[0]) other = f;
      }
    ASSERT_GE(other, 0);
    setup->SetFormat(other);
    std::string code = GDBGetFormatInfo(other)->ShortName;
    for (char& c : code) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(setup->GetOutputName(), dir->file("out." + code));
    setup->SetFormat(GDB_FORMAT_NATIVE);
    EXPECT_EQ(setup->GetOutputName(), dir->file("out.zyq"));

    // An existing output fills the size and pixel size and keeps its own
    // georeferencing.
    setup->GetField("OutFileCB")->SetText(dir->file("image.zyq").c_str(), 1);
    EXPECT_EQ(Text(setup, "PixelCountL"), "40");
    EXPECT_EQ(Text(setup, "SizeYL"), "40");
    EXPECT_EQ(Text(setup, "XPxSizeTF"), "30.000000");
    EXPECT_EQ(setup->GetGeorefArea()->IsSensitive(), 0);

    // Extents 0 to 100 at 0.3, "Change Resolution": 333 pixels of
    // 0.3003003.
    setup->GetField("OutFileCB")->SetText(dir->file("new.zyq").c_str(), 1);
    TYRNMergeSetupPanel::SetSizeAnswer(0);
    setup->ClearSizeQuestion();
    setup->GetField("ULXTF")->SetText("0", 0);
    setup->GetField("LRXTF")->SetText("100", 0);
    setup->GetField("ULYTF")->SetText("100", 0);
    setup->GetField("LRYTF")->SetText("0", 0);
    setup->GetField("YPxSizeTF")->SetText("0.5", 0);
    setup->GetField("XPxSizeTF")->SetText("0.3", 1);
    EXPECT_EQ(Text(setup, "PixelCountL"), "333");
    EXPECT_EQ(Text(setup, "SizeYL"), "200");
    EXPECT_EQ(Text(setup, "XPxSizeTF"), "0.3003003");
    TYRNMergeSetupPanel::SetSizeAnswer(-1);
    wizard->Destroy();
  });
}

// Step 3 with an output that exists: the layer menus retarget, tune and
// remove layers, and the run writes where the windows said.
TEST(DataMergeWizardPages, OutputLayerMenusAndParameterWindows) {
  IN_FRESH_PROCESS([] {
    auto* dir = new TempDir();
    unsetenv("DISPLAY");
    ASSERT_NE(programstart::StartOnNewImage(*dir, 16, 16, 1), nullptr);
    {
      FILE* image = MakeNative(dir->file("image.zyq"), 40, 40, 3, 0, "UTM 11 E000", 400000, 5000000, 30, -30);
      Write(image, 1, 40, 40, Red);
      Write(image, 2, 40, 40, Green);
      GDBClose(image);
      FILE* out = MakeNative(dir->file("out.zyq"), 40, 40, 3, 0, "UTM 11 E000", 400000, 5000000, 30, -30);
      for (int c = 1; c <= 3; ++c) {
        char text[GDB_DESCRIPTION_SIZE] = {};
        std::snprintf(text, sizeof text, "Kept %d", c);
        GDBChanDescIO(out, 1, c, text);
      }
      GDBClose(out);
    }
    TYRNProject* project = TYRNGetCurrentProject();
    ASSERT_NE(project, nullptr);
    ASSERT_GT(project->GetFileManager()->OpenFile(dir->file("image.zyq").c_str(), "r"), 0);
    TYRNDataMergeWiz* wizard = OpenDataMergeWizard(project, nullptr);
    ASSERT_NE(wizard, nullptr);
    TYRNMergeInputPanel* input = wizard->GetInputPanel();
    YXTTreeItem* file = nullptr;
    for (int i = 0; i < input->GetRoot()->GetCount(); ++i) {
      const std::string text = input->GetRoot()->GetItem(i)->GetText();
      if (text.size() >= 9 && text.compare(text.size() - 9, 9, "image.zyq") == 0) file = input->GetRoot()->GetItem(i);
    }
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(file->GetCount(), 3);
    file->GetItem(0)->SetChecked(1, 1);
    file->GetItem(1)->SetChecked(1, 1);
    EXPECT_EQ(wizard->GetNextButton()->IsSensitive(), 1);
    Press(wizard->GetNextButton());
    ASSERT_EQ(wizard->GetIndex(), 1);
    TYRNMergeSetupPanel* setup = wizard->GetSetupPanel();

    // A new output: every output menu holds only its new item, and there is
    // no channel to choose.
    NewOutputOnTheImage(setup, dir->file("new.zyq"));
    Press(wizard->GetNextButton());
    ASSERT_EQ(wizard->GetIndex(), 2);
    ASSERT_EQ(wizard->GetOutputPanel()->Items().size(), 2u);
    EXPECT_EQ(MenuEntry(Layer(wizard, 0), "ChooseLPI"), nullptr);
    EXPECT_NE(MenuEntry(Layer(wizard, 0), "SetParameter"), nullptr);
    MergeParameterPanel* panel = Layer(wizard, 0)->OpenParameters();
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(panel->GetWindow(), nullptr);
    EXPECT_STREQ(panel->GetWindow()->GetName(), "ImageParameterW");
    EXPECT_EQ(MenuTexts(panel->Find("OutputOM")), std::vector<std::string>{"[IMAGE]New Layer"});
    Press(panel->Find("CancelB"));
    EXPECT_EQ(Layer(wizard, 0)->GetParameterPanel(), nullptr);

    // The existing output: its channels are offered by number and name.
    Press(wizard->GetBackButton());
    ASSERT_EQ(wizard->GetIndex(), 1);
    setup->GetField("OutFileCB")->SetText(dir->file("out.zyq").c_str(), 1);
    Press(wizard->GetNextButton());
    ASSERT_EQ(wizard->GetIndex(), 2);
    ASSERT_EQ(wizard->GetOutputPanel()->Items().size(), 2u);
    OutputFileLayerTI* red = Layer(wizard, 0);
    OutputFileLayerTI* green = Layer(wizard, 1);
    EXPECT_EQ(red->entry.newOutput, 0);

    // Double click: the window shows the input and the output's channels;
    // channel 3 chosen, a no-data value typed, OK.
    red->ActionWhenDoubleClicked();
    panel = red->GetParameterPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_STREQ(panel->GetWindow()->GetText(), "Data Merge Wizard - Set Image Parameters");
    EXPECT_EQ(std::string(panel->Find("DescFL")->GetText()), dir->file("image.zyq"));
    EXPECT_EQ(MenuTexts(panel->Find("OutputOM")),
              (std::vector<std::string>{"[IMAGE]New Layer", "1:Kept 1", "2:Kept 2", "3:Kept 3"}));
    EXPECT_EQ(MenuIndex(panel->Find("OutputTOM")), 0);
    EXPECT_STREQ(panel->Find("BackgroundTF")->GetText(), "");
    panel->Find("OutputOM")->SetSelection(3, 1, 0);
    panel->Find("BackgroundTF")->SetText("-5", 1);
    Press(panel->Find("OKB"));
    EXPECT_EQ(red->GetParameterPanel(), nullptr);
    EXPECT_EQ(red->entry.target, 3);
    EXPECT_EQ(red->entry.newTarget, 0);
    EXPECT_EQ(red->entry.hasNoData, 1);
    EXPECT_EQ(red->entry.noData, -5.0f);

    // A fresh window from the entry; changes then Cancel leave it alone.
    panel = red->OpenParameters();
    EXPECT_EQ(panel->Find("OutputOM")->GetSelection(), 3);
    EXPECT_STREQ(panel->Find("BackgroundTF")->GetText(), "-5.000000");
    panel->Find("OutputTOM")->SetSelection(3, 1, 0);
    panel->Find("OutputOM")->SetSelection(0, 1, 0);
    Press(panel->Find("CancelB"));
    EXPECT_EQ(red->entry.dataType, 1);
    EXPECT_EQ(red->entry.target, 3);
    // Cleared no-data text: no value.
    panel = red->OpenParameters();
    panel->Find("BackgroundTF")->SetText("", 1);
    Press(panel->Find("OKB"));
    EXPECT_EQ(red->entry.hasNoData, 0);

    // "Choose Output Layer" targets channel 2 and keeps the new-layer flag:
    // the window opens on the new item, and its OK makes a new channel.
    Press(MenuEntry(green, "DescLPI2"));
    EXPECT_EQ(green->entry.target, 2);
    EXPECT_EQ(green->entry.newTarget, 1);
    panel = green->OpenParameters();
    EXPECT_EQ(panel->Find("OutputOM")->GetSelection(), 0);
    Press(panel->Find("OKB"));
    EXPECT_EQ(green->entry.target, 0);
    EXPECT_EQ(green->entry.newTarget, 1);
    Press(MenuEntry(green, "DescLPI1"));
    EXPECT_EQ(green->entry.target, 1);

    // The run writes the red channel into channel 3 and the green one into
    // channel 1 of the existing file; its progress windows go with it.
    Press(wizard->GetFinishButton());
    for (const char* shown : {"ProgressW", "ReprojectM"}) {
      auto* window = dynamic_cast<WUXWindow*>(WUXDisplay::GetDefaultDisplay()->FindElement(shown));
      EXPECT_TRUE(!window || !window->IsShowing()) << shown;
    }
    FILE* out = GDBOpen(dir->file("out.zyq").c_str(), "r");
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(GDBChanNum(out), 3);
    const std::vector<float> third = Read(out, 3, 40, 40), first = Read(out, 1, 40, 40);
    int redEqual = 0, greenEqual = 0;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 40; ++x) {
        redEqual += third[static_cast<size_t>(y) * 40 + x] == Red(x, y);
        greenEqual += first[static_cast<size_t>(y) * 40 + x] == Green(x, y);
      }
    EXPECT_EQ(redEqual, 1600);
    EXPECT_EQ(greenEqual, 1600);
    GDBClose(out);
  });
}

// The window each layer kind gets, its output menu's new item, and what
// its own rows write into the entry.
TEST(DataMergeWizardPages, ParameterWindowByLayerKind) {
  IN_FRESH_PROCESS([] {
    auto* dir = new TempDir();
    unsetenv("DISPLAY");
    ASSERT_NE(programstart::StartOnNewImage(*dir, 16, 16, 1), nullptr);
    const struct {
      int layerType;
      const char* window;
      const char* menu;
      const char* newItem;
    } kCases[] = {
        {2, "ImageParameterW", "OutputOM", "[IMAGE]New Layer"},
        {101, "BitmapParameterW", "OutputOM", "[BIT]New Bitmap Layer"},
        {116, "VectorParameterW", "VOutputOM", "[VEC]New Vector Layer"},
        {116 | (3 << 16), "GenericParameterW", "VOutputOM", "New Output Layer"},
        {171, "GenericParameterW", "VOutputOM", "[PCT]New PCT Layer"},
        {999, "GenericParameterW", "VOutputOM", "New Output Layer"},
    };
    for (const auto& c : kCases) {
      MergeLayerEntry entry;
      entry.layerType = c.layerType;
      entry.sampling = 4;
      MergeParameterTarget target;
      target.entry = &entry;
      target.outputName = dir->file("none.zyq");
      MergeParameterPanel* slot = MergeParameterPanel::Make(target);
      slot->SetSlot(&slot);
      ASSERT_NE(slot->GetWindow(), nullptr) << c.layerType;
      EXPECT_STREQ(slot->GetWindow()->GetName(), c.window) << c.layerType;
      EXPECT_EQ(MenuTexts(slot->Find(c.menu)), std::vector<std::string>{c.newItem}) << c.layerType;
      if (c.layerType == 116) {
        auto* clip = dynamic_cast<WUXCheckBox*>(slot->Find("OutputChB"));
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->GetPressed(), 1);
        clip->SetPressed(0, 1);
      }
      if (c.layerType == 101) {
        EXPECT_STREQ(slot->Find("SamplingTF")->GetText(), "4");
        slot->Find("SamplingTF")->SetText("7", 1);
        slot->Find("TransformOrderOM")->SetSelection(2, 1, 0);
      }
      Press(slot->Find("OKB"));
      EXPECT_EQ(slot, nullptr) << "the owner's slot is cleared";
      EXPECT_EQ(entry.clip, c.layerType == 116 ? 0 : 1) << c.layerType;
      EXPECT_EQ(entry.sampling, c.layerType == 101 ? 7 : 4) << c.layerType;
      EXPECT_EQ(entry.order, c.layerType == 101 ? 2 : 0) << c.layerType;
      EXPECT_EQ(entry.newTarget, 1);
    }
  });
}

// Step 1's menus and buttons: Browse lists a file (opening it in the
// project), Clear All stops Next, Remove takes a selected file and not a
// selected layer, and Back from step 2 lets Next go again.
TEST(DataMergeWizardPages, InputTreeMenusAndButtons) {
  IN_FRESH_PROCESS([] {
    auto* dir = new TempDir();
    unsetenv("DISPLAY");
    ASSERT_NE(programstart::StartOnNewImage(*dir, 16, 16, 1), nullptr);
    GDBClose(MakeNative(dir->file("image.zyq"), 40, 40, 3, 0, "UTM 11 E000", 400000, 5000000, 30, -30));
    GDBClose(MakeNative(dir->file("other.zyq"), 20, 20, 2, 0, "UTM 11 E000", 400000, 5000000, 30, -30));
    TYRNProject* project = TYRNGetCurrentProject();
    FMFileManager* files = project->GetFileManager();
    ASSERT_GT(files->OpenFile(dir->file("image.zyq").c_str(), "r"), 0);
    TYRNDataMergeWiz* wizard = OpenDataMergeWizard(project, nullptr);
    TYRNMergeInputPanel* input = wizard->GetInputPanel();
    auto* tree = dynamic_cast<MergeInputTree*>(input->GetTree());
    ASSERT_NE(tree, nullptr);
    YXTTreeItem* root = input->GetRoot();
    auto fileItem = [&](const char* name) -> YXTTreeItem* {
      for (int i = 0; i < root->GetCount(); ++i)
        if (dir->file(name) == root->GetItem(i)->GetText()) return root->GetItem(i);
      return nullptr;
    };
    // A menu is made in the wizard's window under its own name.
    auto menu = [&](const char* name) { return dynamic_cast<WUXParent*>(tree->GetWindow()->FindElement(name)); };
    auto entry = [&](auto* item, const char* name) -> WUXElement* {
      item->BuildPopupMenu();
      for (const char* m : {"TYRNFileTreePopup", "MergeFileLayerPopup", "MergeFileListPopup"})
        if (WUXParent* found = menu(m); found && found->FindElement(name)) return found->FindElement(name);
      return nullptr;
    };
    const int listed = root->GetCount();
    ASSERT_NE(fileItem("image.zyq"), nullptr);
    EXPECT_EQ(fileItem("other.zyq"), nullptr);

    // Browse... from the tree's own menu opens the chosen file and lists it.
    EXPECT_NE(entry(tree, "UncheckFileinTreeList"), nullptr);
    WUXFileSelector::PushResponse(dir->file("other.zyq").c_str());
    Press(entry(tree, "AddFileToProject"));
    ASSERT_TRUE(programstart::PumpUntil([&] { return fileItem("other.zyq") != nullptr; }));
    EXPECT_NE(files->FindByName(dir->file("other.zyq").c_str()), nullptr) << "opened in the project";
    EXPECT_EQ(root->GetCount(), listed + 1);
    // The "Browse..." button on a file already open lists nothing twice.
    WUXFileSelector::PushResponse(dir->file("other.zyq").c_str());
    Press(input->GetArea()->FindElement("ButtonsA|AddB"));
    for (int i = 0; i < 50 && gpoDispatcher->Dispatch(EvAllButLowest); ++i) {
    }
    EXPECT_EQ(root->GetCount(), listed + 1);

    // A layer's menu selects it; Next follows; Clear All stops it again.
    YXTTreeItem* image = fileItem("image.zyq");
    auto* layer = image->GetItem(1);
    Press(entry(layer, "AddtoList"));
    EXPECT_EQ(layer->IsChecked(), 1);
    EXPECT_EQ(image->IsChecked(), 1);
    EXPECT_EQ(wizard->GetNextButton()->IsSensitive(), 1);
    EXPECT_NE(entry(layer, "RemoveList"), nullptr);
    EXPECT_EQ(entry(layer, "AddtoList"), nullptr);
    Press(entry(tree, "UncheckFileinTreeList"));
    EXPECT_EQ(layer->IsChecked(), 0);
    EXPECT_EQ(image->IsChecked(), 0);
    EXPECT_EQ(wizard->GetNextButton()->IsSensitive(), 0);

    // Several selected layers take the opposite of the first one's check.
    image->GetItem(0)->SelectAndHighligth(0);
    image->GetItem(2)->SelectAndHighligth(WUXModControl);
    image->GetItem(0)->BuildMultiSelectionPopupMenu();
    ASSERT_NE(menu("MultiPopup"), nullptr);
    EXPECT_STREQ(menu("MultiPopup")->FindElement("MultiAddList")->GetText(), "Add to Selected List");
    Press(menu("MultiPopup")->FindElement("MultiAddList"));
    EXPECT_EQ(image->GetItem(0)->IsChecked(), 1);
    EXPECT_EQ(image->GetItem(1)->IsChecked(), 0);
    EXPECT_EQ(image->GetItem(2)->IsChecked(), 1);
    EXPECT_EQ(wizard->GetNextButton()->IsSensitive(), 1);

    // Remove with only layers selected removes nothing.
    WUXElement* remove = input->GetArea()->FindElement("ButtonsA|RemoveB");
    ASSERT_NE(remove, nullptr);
    Press(remove);
    EXPECT_EQ(root->GetCount(), listed + 1);

    // Step 2 without a name stops Next; Back gives it back.
    Press(wizard->GetNextButton());
    ASSERT_EQ(wizard->GetIndex(), 1);
    EXPECT_EQ(wizard->GetNextButton()->IsSensitive(), 0);
    Press(wizard->GetBackButton());
    ASSERT_EQ(wizard->GetIndex(), 0);
    EXPECT_EQ(wizard->GetNextButton()->IsSensitive(), 1);

    // A file's menu takes it from the list; the file stays open.
    Press(entry(fileItem("other.zyq"), "RemoveFile"));
    EXPECT_EQ(fileItem("other.zyq"), nullptr);
    EXPECT_NE(files->FindByName(dir->file("other.zyq").c_str()), nullptr);
    // The Remove button takes the selected file.
    fileItem("image.zyq")->SelectAndHighligth(0);
    EXPECT_EQ(remove->IsSensitive(), 1);
    Press(remove);
    EXPECT_EQ(fileItem("image.zyq"), nullptr);
    EXPECT_EQ(wizard->GetNextButton()->IsSensitive(), 0);

    // A file opened in the project meanwhile is listed.
    GDBClose(MakeNative(dir->file("later.zyq"), 10, 10, 1, 0, "UTM 11 E000", 400000, 5000000, 30, -30));
    ASSERT_GT(files->OpenFile(dir->file("later.zyq").c_str(), "r"), 0);
    EXPECT_TRUE(programstart::PumpUntil([&] { return fileItem("later.zyq") != nullptr; }));
    wizard->Destroy();
  });
}

// Step 2's "From File" modes: the projection and grid of one file, the
// extents of another carried into that projection, the pixel size of a
// third; the run writes the grid they made.
TEST(DataMergeWizardPages, SetupFromFileModes) {
  IN_FRESH_PROCESS([] {
    auto* dir = new TempDir();
    unsetenv("DISPLAY");
    ASSERT_NE(programstart::StartOnNewImage(*dir, 16, 16, 1), nullptr);
    double demX = 0, demY = 0;
    ASSERT_TRUE(DemCorner(&demX, &demY));
    {
      FILE* image = MakeNative(dir->file("image.zyq"), 40, 40, 1, 0, "UTM 11 E000", 400000, 5000000, 30, -30);
      Write(image, 1, 40, 40, Red);
      GDBClose(image);
      GDBClose(MakeNative(dir->file("dem.zyq"), 20, 20, 0, 1, "LONG/LAT E000", demX, demY, 0.0002, -0.0002));
      GDBClose(MakeNative(dir->file("coarse.zyq"), 5, 5, 1, 0, "UTM 11 E000", 0, 0, 60, -60));
    }
    TYRNProject* project = TYRNGetCurrentProject();
    ASSERT_GT(project->GetFileManager()->OpenFile(dir->file("image.zyq").c_str(), "r"), 0);
    TYRNDataMergeWiz* wizard = OpenDataMergeWizard(project, nullptr);
    YXTTreeItem* root = wizard->GetInputPanel()->GetRoot();
    root->GetItem(root->GetCount() - 1)->SetChecked(1, 1);
    Press(wizard->GetNextButton());
    TYRNMergeSetupPanel* setup = wizard->GetSetupPanel();
    setup->GetField("OutFileCB")->SetText(dir->file("grid.zyq").c_str(), 1);
    WUXElement* projectionFile = setup->GetField("ProjFileCB");
    WUXElement* extentsFile = setup->GetField("ExFileCB");
    WUXElement* resolutionFile = setup->GetField("ResFileCB");
    EXPECT_EQ(projectionFile->IsSensitive(), 0);

    // The projection from the image: its system, corners and size.
    setup->GetProjectionMode()->SetSelection(1, 1, 0);
    EXPECT_EQ(projectionFile->IsSensitive(), 1);
    projectionFile->SetText(dir->file("image.zyq").c_str(), 1);
    EXPECT_EQ(Text(setup, "ProjectionTF").compare(0, 3, "UTM"), 0) << Text(setup, "ProjectionTF");
    EXPECT_EQ(Text(setup, "ULXTF"), "400000.000000");
    EXPECT_EQ(Text(setup, "LRYTF"), "4998800.000000");
    EXPECT_EQ(Text(setup, "PixelCountL"), "40");
    EXPECT_EQ(setup->GetExtentsMode()->GetSelection(), 3);
    EXPECT_EQ(Text(setup, "ExFileCB"), dir->file("image.zyq"));
    EXPECT_EQ(setup->GetField("ULXTF")->IsSensitive(), 0) << "corners come from the file";

    // The extents of the DEM, carried into UTM.
    extentsFile->SetText(dir->file("dem.zyq").c_str(), 1);
    ProjInfo_t geo{}, utm{};
    Geosys2ProjInfo(&geo, "LONG/LAT E000", demX, demY, 0.0002, -0.0002);
    Geosys2ProjInfo(&utm, "UTM 11 E000", 0, 0, 1, -1);
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    ASSERT_TRUE(GCTPTransform(&geo, demX, demY, &utm, &x0, &y0));
    ASSERT_TRUE(GCTPTransform(&geo, demX + 20 * 0.0002, demY - 20 * 0.0002, &utm, &x1, &y1));
    EXPECT_NEAR(std::atof(Text(setup, "ULXTF").c_str()), x0, 1e-3);
    EXPECT_NEAR(std::atof(Text(setup, "ULYTF").c_str()), y0, 1e-3);
    EXPECT_NEAR(std::atof(Text(setup, "LRXTF").c_str()), x1, 1e-3);
    EXPECT_NEAR(std::atof(Text(setup, "LRYTF").c_str()), y1, 1e-3);

    // Back to the image's extents; the pixel size of the coarse file.
    extentsFile->SetText(dir->file("image.zyq").c_str(), 1);
    setup->GetResolutionMode()->SetSelection(1, 1, 0);
    EXPECT_EQ(resolutionFile->IsSensitive(), 1);
    EXPECT_EQ(Text(setup, "XPxSizeTF"), "1.000000");
    EXPECT_EQ(dynamic_cast<WUXTextField*>(setup->GetField("XPxSizeTF"))->GetEditable(), 0);
    resolutionFile->SetText(dir->file("coarse.zyq").c_str(), 1);
    EXPECT_EQ(Text(setup, "XPxSizeTF"), "60.0000000");
    EXPECT_EQ(Text(setup, "PixelCountL"), "20");
    EXPECT_EQ(Text(setup, "SizeYL"), "20");
    // User-entered extents: the file field is emptied and closed, the
    // corners kept and open.
    setup->GetExtentsMode()->SetSelection(0, 1, 0);
    EXPECT_EQ(Text(setup, "ExFileCB"), "");
    EXPECT_EQ(extentsFile->IsSensitive(), 0);
    EXPECT_EQ(setup->GetField("ULXTF")->IsSensitive(), 1);
    EXPECT_EQ(Text(setup, "ULXTF"), "400000.000000");

    Press(wizard->GetNextButton());
    ASSERT_EQ(wizard->GetIndex(), 2);
    Press(wizard->GetFinishButton());
    FILE* out = GDBOpen(dir->file("grid.zyq").c_str(), "r");
    ASSERT_NE(out, nullptr);
    int pixels = 0, lines = 0, channels = 0;
    GDBSizeInfo(out, &pixels, &lines, &channels);
    ProjInfo_t written{};
    ASSERT_TRUE(GDBProjectionIO(out, 0, &written));
    EXPECT_EQ(pixels, 20);
    EXPECT_EQ(lines, 20);
    EXPECT_EQ(channels, 1);
    EXPECT_DOUBLE_EQ(written.ul_x, 400000);
    EXPECT_DOUBLE_EQ(written.pixel_x, 60);
    EXPECT_DOUBLE_EQ(written.pixel_y, -60);
    // Nearest neighbour at twice the pixel: every other input pixel.
    const std::vector<float> red = Read(out, 1, 20, 20);
    int equal = 0;
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 20; ++x) {
        const float v = red[static_cast<size_t>(y) * 20 + x];
        equal += v == Red(2 * x, 2 * y) || v == Red(2 * x + 1, 2 * y + 1) || v == Red(2 * x + 1, 2 * y) ||
                 v == Red(2 * x, 2 * y + 1);
      }
    EXPECT_EQ(equal, 400);
    GDBClose(out);
  });
}

// A vector layer checked before two channels comes after them in the
// output, and the union of a UTM image and a geographic DEM holds every
// corner of both.
TEST(DataMergeWizardPages, OutputKindOrderAndTheUnionOfTwoProjections) {
  IN_FRESH_PROCESS([] {
    auto* dir = new TempDir();
    unsetenv("DISPLAY");
    ASSERT_NE(programstart::StartOnNewImage(*dir, 16, 16, 1), nullptr);
    double demX = 0, demY = 0;
    ASSERT_TRUE(DemCorner(&demX, &demY));
    {
      FILE* vec = MakeNative(dir->file("vec.zyq"), 40, 40, 1, 0, "UTM 11 E000", 400000, 5000000, 30, -30);
      GDBLayer_t* layer = GDBCreateLayer(vec, "Vector", "Roads", "");
      ASSERT_NE(layer, nullptr);
      const int id = GDBCreateShape(layer, -1);
      const GDBVertex line[2] = {{400100, 4999900, 0}, {400900, 4999100, 0}};
      GDBSetVertices(layer, id, 2, line);
      GDBClose(vec);
      GDBClose(MakeNative(dir->file("image.zyq"), 40, 40, 2, 0, "UTM 11 E000", 400000, 5000000, 30, -30));
      // Well outside the image on the east, so that the union is larger.
      GDBClose(MakeNative(dir->file("dem.zyq"), 20, 20, 0, 1, "LONG/LAT E000", demX + 0.01, demY, 0.0002, -0.0002));
    }
    TYRNProject* project = TYRNGetCurrentProject();
    FMFileManager* files = project->GetFileManager();
    for (const char* f : {"vec.zyq", "image.zyq", "dem.zyq"})
      ASSERT_GT(files->OpenFile(dir->file(f).c_str(), "r"), 0) << f;
    TYRNDataMergeWiz* wizard = OpenDataMergeWizard(project, nullptr);
    YXTTreeItem* root = wizard->GetInputPanel()->GetRoot();
    auto fileItem = [&](const char* name) -> YXTTreeItem* {
      for (int i = 0; i < root->GetCount(); ++i)
        if (dir->file(name) == root->GetItem(i)->GetText()) return root->GetItem(i);
      return nullptr;
    };
    YXTTreeItem* vec = fileItem("vec.zyq");
    ASSERT_NE(vec, nullptr);
    YXTTreeItem* roads = nullptr;
    for (int i = 0; i < vec->GetCount(); ++i)
      if (std::string(vec->GetItem(i)->GetText()).find("Roads") != std::string::npos) roads = vec->GetItem(i);
    ASSERT_NE(roads, nullptr);
    roads->SetChecked(1, 1);
    fileItem("image.zyq")->SetChecked(1, 1);
    fileItem("dem.zyq")->SetChecked(1, 1);
    Press(wizard->GetNextButton());
    TYRNMergeSetupPanel* setup = wizard->GetSetupPanel();
    setup->GetField("OutFileCB")->SetText(dir->file("union.zyq").c_str(), 1);
    setup->GetField("XPxSizeTF")->SetText("30", 0);
    setup->GetField("YPxSizeTF")->SetText("30", 1);
    TYRNMergeSetupPanel::SetSizeAnswer(1);
    setup->GetExtentsMode()->SetSelection(1, 1, 0);
    TYRNMergeSetupPanel::SetSizeAnswer(-1);

    ProjInfo_t geo{}, utm{};
    Geosys2ProjInfo(&geo, "LONG/LAT E000", demX + 0.01, demY, 0.0002, -0.0002);
    Geosys2ProjInfo(&utm, "UTM 11 E000", 0, 0, 1, -1);
    std::vector<std::pair<double, double>> corners;
    for (int i = 0; i < 4; ++i) {
      corners.emplace_back(400000 + (i == 1 || i == 2) * 1200.0, 5000000 - (i >= 2) * 1200.0);
      double x = 0, y = 0;
      ASSERT_TRUE(GCTPTransform(&geo, demX + 0.01 + (i == 1 || i == 2) * 0.004, demY - (i >= 2) * 0.004, &utm, &x, &y));
      corners.emplace_back(x, y);
    }
    const double ulx = std::atof(Text(setup, "ULXTF").c_str()), uly = std::atof(Text(setup, "ULYTF").c_str());
    const double lrx = std::atof(Text(setup, "LRXTF").c_str()), lry = std::atof(Text(setup, "LRYTF").c_str());
    double minX = 1e300, maxX = -1e300, minY = 1e300, maxY = -1e300;
    for (const auto& [x, y] : corners) {
      EXPECT_GE(x, ulx - 1e-3);
      EXPECT_LE(x, lrx + 30);  // the lower right may move out to whole pixels
      EXPECT_LE(y, uly + 1e-3);
      EXPECT_GE(y, lry - 30);
      minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
    }
    EXPECT_NEAR(ulx, minX, 1e-3);
    EXPECT_NEAR(uly, maxY, 1e-3);
    EXPECT_GT(maxX, 401200 + 100) << "the DEM lies east of the image";

    Press(wizard->GetNextButton());
    ASSERT_EQ(wizard->GetIndex(), 2);
    std::vector<int> kinds;
    for (const MergeLayerEntry& e : wizard->GetOutputPanel()->Entries()) kinds.push_back(e.layerType & 0xffff);
    EXPECT_EQ(kinds, (std::vector<int>{2, 2, 2, 116}));
    wizard->Destroy();
  });
}

// Remove from an item's menu and from the menu of several selected items.
TEST(DataMergeWizardPages, OutputLayersRemovedFromTheirMenus) {
  IN_FRESH_PROCESS([] {
    auto* dir = new TempDir();
    unsetenv("DISPLAY");
    ASSERT_NE(programstart::StartOnNewImage(*dir, 16, 16, 1), nullptr);
    GDBClose(MakeNative(dir->file("image.zyq"), 40, 40, 3, 0, "UTM 11 E000", 400000, 5000000, 30, -30));
    TYRNProject* project = TYRNGetCurrentProject();
    ASSERT_GT(project->GetFileManager()->OpenFile(dir->file("image.zyq").c_str(), "r"), 0);
    TYRNDataMergeWiz* wizard = OpenDataMergeWizard(project, nullptr);
    YXTTreeItem* root = wizard->GetInputPanel()->GetRoot();
    YXTTreeItem* file = root->GetItem(root->GetCount() - 1);
    ASSERT_EQ(file->GetCount(), 3);
    file->SetChecked(1, 1);
    Press(wizard->GetNextButton());
    NewOutputOnTheImage(wizard->GetSetupPanel(), dir->file("new.zyq"));
    Press(wizard->GetNextButton());
    ASSERT_EQ(wizard->GetOutputPanel()->Items().size(), 3u);
    OutputFileLayerTI* second = Layer(wizard, 1);
    second->OpenParameters();
    Press(MenuEntry(second, "RemovePI"));
    ASSERT_EQ(wizard->GetOutputPanel()->Items().size(), 2u);
    Layer(wizard, 0)->SelectAndHighligth(0);
    Layer(wizard, 1)->SelectAndHighligth(WUXModControl);
    Press(MenuEntry(Layer(wizard, 1), "MRemove", true));
    EXPECT_EQ(wizard->GetOutputPanel()->Items().size(), 0u);
    wizard->Destroy();
  });
}

}  // namespace

}  // namespace datamergewiz_test
