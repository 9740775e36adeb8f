/*
 * Drives the add-layer wizard the way a user does and checks the layers that end up in the map
 * area. The fixture builds a map with one area, and SourceFor opens a wizard, picks a kind and
 * presses Next; the tests then choose lines or type channel numbers and look at Finish or call
 * AddLayers. NativeFile writes the image files and closes them, so a test can open them in the
 * mode it needs. The last two tests start the program itself in a process of its own and reach the
 * wizard's widgets by name.
 */
#include "cv/panels/addlayerwizard.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdbfrmts/cmb/cmb.h"
#include "base/low/nls.h"
#include "base/low/stringlist.h"
#include "base/low/vocabulary.h"
#include "base/render/objects/tyrnlayer.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/actionregistry.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/maplayer.h"
#include "cv/mapmodel/mappctlayer.h"
#include "cv/mapmodel/maprgblayer.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/tyrnaction.h"
#include "cv/mapmodel/tyrnmap.h"
#include "elementsearch.h"
#include "programstart.h"
#include "projectfixture.h"
#include "testsupport.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/window.h"
#include "wux/yxt/yxtfileselector.h"

namespace addlayerwizard_test {

namespace {

// A native file of the channels, with the bitmap and vector segments asked
// for; the vector segments' numbers are given back.
std::string NativeFile(const TempDir& dir, const char* name, int channels, int bitmaps = 0, int vectors = 0,
                       std::vector<int>* vectorSegments = nullptr) {
  const std::string path = dir.file(name);
  FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), 8, 8, channels, 1, "BAND");
  if (!fp) return "";
  for (int i = 0; i < bitmaps; ++i) GDBSegCreate(fp, "MASK", "mask", GDB_SEG_BITMAP);
  for (int i = 0; i < vectors; ++i) {
    GDBLayer_t* layer = GDBCreateLayer(fp, "Roads", "roads", "");
    // A layer that could not be made adds no number, so a caller can compare the count with what
    // it asked for.
    if (layer && vectorSegments) vectorSegments->push_back(layer->nSegment);
  }
  GDBClose(fp);
  return path;
}

int ListCount(WUXList* list) { return CountStringList(list->GetList()); }

// Holds at most one wizard at a time. SourceFor overwrites the pointer without destroying the old
// wizard, so a test that calls it again must first call DestroyNow and reset wizard to null.
class AddLayerWizardTest : public projectfixture::ProjectFixture {
 protected:
  void SetUp() override {
    ProjectFixture::SetUp();
    map = NewMap("Map");
    area = map->FindAreaByIndex(map->NewArea(-1, -1));
  }
  void TearDown() override {
    // The wizard goes before the map because it was built on the map's area, and the base fixture
    // goes last because the display comes from it. A null wizard means the test made none or has
    // already destroyed it.
    if (wizard) wizard->DestroyNow();
    map->DestroyNow();
    ProjectFixture::TearDown();
  }
  // A wizard on the area, moved on to its source page for the kind.
  AddLayerSelectSourcePanel* SourceFor(int kind) {
    wizard = new AddLayerWizard(display.get(), area, "@ADDLYRWIZT:Add Layer Wizard", nullptr, nullptr);
    wizard->ShowCurrentPanel();
    // Kinds count from 1 and the lines of the type list from 0, hence the minus one.
    wizard->GetTypePage()->GetTypes()->SetSelection(kind - 1, 1, 1);
    wizard->GetNextButton()->SendEvent(new WUXSelectEvent(wizard->GetNextButton()));
    return wizard->GetSourcePage();
  }
  // The page must react to this as to a click: tests check Finish and the colour fields straight
  // afterwards.
  void Choose(WUXList* list, int line) { list->SetSelection(line, 1, 1); }
  // Colours are 0 for red, 1 for green and 2 for blue.
  void Type(AddLayerSelectSourcePanel* page, int colour, const char* text) {
    page->GetColourField(colour)->SetText(text, 1);
  }
  std::string Field(AddLayerSelectSourcePanel* page, int colour) {
    const char* text = page->GetColourField(colour)->GetText();
    return text ? text : "";
  }
  bool FinishSensitive() const { return wizard->GetFinishButton()->IsSensitive() != 0; }
  // The layer that AddLayers put into the area last.
  TYRNMapLayer* NewestLayer(int before) {
    // Gives null if the count has not grown since before, so an older layer is not taken for the
    // new one.
    return area->GetLayerCount() > before ? dynamic_cast<TYRNMapLayer*>(TopLayer()) : nullptr;
  }
  // Children that are not map layers are passed over; the last layer among them wins, and null
  // means there is none.
  TYRNObject* TopLayer() {
    TYRNObject* found = nullptr;
    for (int i = 0; i < area->GetChildCount(); ++i)
      if (dynamic_cast<TYRNMapLayer*>(area->GetChild(i))) found = area->GetChild(i);
    return found;
  }

  TYRNMap* map = nullptr;
  TYRNMapArea* area = nullptr;
  AddLayerWizard* wizard = nullptr;
};

// The kind page starts on Vector; each kind names its list, and RGB shows
// the single-selection list with the colour fields in place of the other.
TEST_F(AddLayerWizardTest, EachKindShowsItsListAndLabel) {
  const struct {
    int kind;
    const char* label;
    bool rgb;
  } cases[] = {
      {AddLayerWizard::kVector, "The following vector segments are available:", false},
      {AddLayerWizard::kRGB, "The following channels are available:", true},
      {AddLayerWizard::kGrey, "The following channels are available:", false},
      {AddLayerWizard::kPseudo, "The following channels and bitmaps are available:", false},
      {AddLayerWizard::kBitmap, "The following bitmap segments are available:", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    // The starting state is checked on a separate wizard, since SourceFor has already changed the
    // kind by the time it returns.
    auto* probe = new AddLayerWizard(display.get(), area, "T", nullptr, nullptr);
    EXPECT_EQ(probe->GetTypePage()->GetLayerKind(), AddLayerWizard::kVector);
    EXPECT_FALSE(probe->GetFinishButton()->IsSensitive());
    probe->DestroyNow();
    AddLayerSelectSourcePanel* page = SourceFor(c.kind);
    ASSERT_EQ(wizard->GetCurrentPanel(), page);
    EXPECT_EQ(page->GetLayerKind(), c.kind);
    EXPECT_STREQ(NLSLookup(page->GetSegmentLabel()->GetText()), c.label);
    EXPECT_EQ(page->GetSingleList()->IsVisible() != 0, c.rgb);
    EXPECT_EQ(page->GetMappingArea()->IsVisible() != 0, c.rgb);
    EXPECT_EQ(page->GetMultipleList()->IsVisible() != 0, !c.rgb);
    // Without the destroy the next round would lose this wizard; without the reset TearDown would
    // destroy the last one again.
    wizard->DestroyNow();
    wizard = nullptr;
  }
}

// Style tables and symbol files are left out of the files; the current
// file then is not listed, and the channel list stays empty and disabled.
TEST_F(AddLayerWizardTest, StyleTablesAndSymbolFilesAreNotListed) {
  const std::string rst = dir.file("Rivers.rst");
  styletabletest::WriteRiversStyleFile(rst);
  ASSERT_GE(Files()->OpenFile(rst.c_str(), "r"), 0);
  // The content is an ordinary image with two channels, so it is the name's extension, here in
  // capitals, that keeps it off the list.
  ASSERT_GE(Files()->OpenFile(NativeFile(dir, "marks.SYM", 2).c_str(), "r"), 0);
  AddLayerSelectSourcePanel* page = SourceFor(AddLayerWizard::kGrey);
  EXPECT_EQ(ListCount(page->GetFileList()), 0);
  EXPECT_TRUE(page->GetItems().empty());
  EXPECT_EQ(ListCount(page->GetMultipleList()), 0);
  EXPECT_FALSE(page->GetMultipleList()->IsSensitive());
  EXPECT_FALSE(FinishSensitive());
  // An image opened as well is listed, and lists its channels once chosen.
  const int image = Files()->OpenFile(NativeFile(dir, "scene.zyq", 3).c_str(), "r");
  ASSERT_GE(image, 0);
  // The page was filled before this file was opened, so the list has to be filled again.
  page->FillFileList();
  ASSERT_EQ(page->GetListedFiles(), std::vector<int>{image});
  EXPECT_EQ(page->GetFileList()->GetSelection(), -1) << "the current file is still the style table";
  Choose(page->GetFileList(), 0);
  EXPECT_EQ(page->GetCurrentFileId(), image);
  EXPECT_EQ(ListCount(page->GetMultipleList()), 3);
  EXPECT_TRUE(page->GetMultipleList()->IsSensitive());
}

// Channel clicks fill red, green and blue in turn and a fourth overwrites
// red; a typed number picks the line of that number, and one outside the
// list (0 among them) empties its field and disables Finish.
TEST_F(AddLayerWizardTest, RGBChannelClicksFillTheColoursInTurn) {
  const int id = Files()->OpenFile(NativeFile(dir, "four.zyq", 4).c_str(), "r");
  ASSERT_GE(id, 0);
  AddLayerSelectSourcePanel* page = SourceFor(AddLayerWizard::kRGB);
  ASSERT_EQ(ListCount(page->GetSingleList()), 4);
  EXPECT_FALSE(FinishSensitive());
  for (int line : {1, 2, 0}) Choose(page->GetSingleList(), line);
  EXPECT_EQ(Field(page, 0), "2");
  EXPECT_EQ(Field(page, 1), "3");
  EXPECT_EQ(Field(page, 2), "1");
  EXPECT_TRUE(FinishSensitive());
  Choose(page->GetSingleList(), 3);
  EXPECT_EQ(Field(page, 0), "4");
  EXPECT_EQ(page->GetColour(0).layer, 4);
  EXPECT_EQ(page->GetColour(0).fileId, id);
  EXPECT_EQ(page->GetNextColour(), 1);
  // All are typed into green. The file has channels 1 to 4, so 2 and 3 stay, while 0, 9 and -3 are
  // emptied. Bad and good values are mixed so that Finish has to come back as well as go away.
  const struct {
    const char* typed;
    const char* shown;
    bool finish;
  } typed[] = {{"0", "", false}, {"2", "2", true}, {"9", "", false}, {"-3", "", false}, {"3", "3", true}};
  for (const auto& t : typed) {
    Type(page, 1, t.typed);
    EXPECT_EQ(Field(page, 1), t.shown) << t.typed;
    EXPECT_EQ(FinishSensitive(), t.finish) << t.typed;
  }
  // A colour button chooses where the next click goes.
  WUXElement* blue = FindBelow(wizard->GetWindow(), "AddLyrBlueB");
  ASSERT_NE(blue, nullptr);
  blue->SendEvent(new WUXSelectEvent(blue));
  Choose(page->GetSingleList(), 1);
  EXPECT_EQ(Field(page, 2), "2");
  EXPECT_EQ(Field(page, 0), "4");
  const int before = area->GetLayerCount();
  EXPECT_EQ(wizard->AddLayers(), 1);
  auto* rgb = dynamic_cast<TYRNMapRGBLayer*>(NewestLayer(before));
  ASSERT_NE(rgb, nullptr);
  EXPECT_FALSE(rgb->IsGreyLayer());
}

// The channels come first, then the bitmaps; a bitmap line makes the
// pseudo-colour layer on that bitmap.
TEST_F(AddLayerWizardTest, PseudoColourListsChannelsThenBitmapsAndBuildsOnTheBitmap) {
  ASSERT_GE(Files()->OpenFile(NativeFile(dir, "masked.zyq", 2, 1).c_str(), "r"), 0);
  AddLayerSelectSourcePanel* page = SourceFor(AddLayerWizard::kPseudo);
  const std::vector<AddLayerItem>& items = page->GetItems();
  // Two channels and one bitmap give three lines. The sign of layer tells them apart: 1 and 2 are
  // channels, a negative number is a bitmap segment.
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].layer, 1);
  EXPECT_EQ(items[1].layer, 2);
  EXPECT_LT(items[2].layer, 0) << "a bitmap's number is kept negated";
  EXPECT_EQ(ListCount(page->GetMultipleList()), 3);
  EXPECT_FALSE(FinishSensitive());
  std::vector<AddLayerItem> chosen;
  EXPECT_EQ(page->GetSelection(&chosen), -1);
  EXPECT_EQ(wizard->AddLayers(), 0) << "nothing chosen, nothing asked";
  Choose(page->GetMultipleList(), 2);
  EXPECT_TRUE(FinishSensitive());
  const int before = area->GetLayerCount();
  EXPECT_EQ(wizard->AddLayers(), 1);
  auto* pct = dynamic_cast<TYRNMapPCTLayer*>(NewestLayer(before));
  ASSERT_NE(pct, nullptr);
  // The returned array is the caller's to delete, hence the unique_ptr.
  std::unique_ptr<XOMArray> sources(pct->GetSourceLayers());
  ASSERT_TRUE(sources && sources->GetCount() > 0);
  auto* source = dynamic_cast<TYRNLayer*>((*sources)[0]);
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(source->GetType(), GDB_SEG_BITMAP);
  EXPECT_EQ(source->GetIndex(), -items[2].layer);
}

// A vector layer may be edited only from a file open for update, and not
// when its segment records combined layers.
TEST_F(AddLayerWizardTest, AVectorLayerIsReadOnlyUnlessItsFileIsOpenForUpdateAndItCombinesNothing) {
  IN_FRESH_PROCESS([&] {
    TYRNInstallVectorLayerHooks();
    std::vector<int> segments;
    const std::string path = NativeFile(dir, "roads.zyq", 1, 0, 2, &segments);
    ASSERT_EQ(segments.size(), 2u);
    FILE* fp = GDBOpen(path.c_str(), "r+");
    ASSERT_NE(fp, nullptr);
    // Records the first vector segment as combined into the second. The file is then closed, so
    // that this update handle is gone before the cases try their own modes.
    ASSERT_EQ(GDBAddCombinedLayer(fp, segments[1], path.c_str(), segments[0], ""), 1);
    GDBClose(fp);
    // The first case is the one that may be edited. The second differs from it by the line, whose
    // segment records a combined layer, the third by the mode.
    const struct {
      const char* mode;
      int line;
      bool writable;
    } cases[] = {{"r+", 0, true}, {"r+", 1, false}, {"r", 0, false}};
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.mode) + " line " + std::to_string(c.line));
      const int id = Files()->OpenFile(path.c_str(), c.mode);
      ASSERT_GE(id, 0);
      AddLayerSelectSourcePanel* page = SourceFor(AddLayerWizard::kVector);
      ASSERT_EQ(ListCount(page->GetMultipleList()), 2);
      Choose(page->GetMultipleList(), c.line);
      const int before = area->GetLayerCount();
      EXPECT_EQ(wizard->AddLayers(), 1);
      TYRNMapLayer* layer = NewestLayer(before);
      ASSERT_NE(layer, nullptr);
      EXPECT_EQ(layer->IsWritable() != 0, c.writable);
      // Layer, wizard and file are given up in this order, users before the file they use. Closing
      // the file lets the next case open the same path in another mode.
      area->RemoveLayer(layer->GetLayerId());
      wizard->DestroyNow();
      wizard = nullptr;
      Files()->CloseFile(id, 1);
    }
  });
}

// ------------------------------------------------------------------ in the program

// The viewer's add-layer command shows the wizard; two channels chosen
// and Finish add two grey layers to the area shown.
TEST(AddLayerWizardInTheProgram, FinishAddsALayerPerChosenChannel) {
  IN_FRESH_PROCESS([] {
    TempDir dir;
    // DISPLAY has to be cleared before the program starts, so that no X server is named to it.
    unsetenv("DISPLAY");
    TYRNMapRGBLayer* shown = programstart::StartOnNewImage(dir, 16, 16, 3);
    ASSERT_NE(shown, nullptr);
    TYRNMapArea* area = shown->GetArea();
    ASSERT_NE(area, nullptr);
    const int before = area->GetLayerCount();
    TYRNAction* action = FindAction("AddLayer");
    ASSERT_NE(action, nullptr);
    action->Invoke(nullptr, 0, nullptr);
    // The program has to handle what it was sent before the window can be found, so Settle follows
    // each action, selection and button event from here on.
    programstart::Settle();
    auto* window = dynamic_cast<WUXWindow*>(FindBelow(GetTKVApp()->GetDisplay(), "wizardW"));
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->IsShowing());
    EXPECT_STREQ(NLSLookup(window->GetText()), "Add Layer Wizard");
    auto* types = dynamic_cast<WUXRadioManager*>(FindBelow(window, "ADDLYRSelecTypeRM"));
    WUXElement* next = FindBelow(window, "NextB");
    WUXElement* finish = FindBelow(window, "FinishB");
    ASSERT_TRUE(types && next && finish);
    types->SetSelection(AddLayerWizard::kGrey - 1, 1, 1);
    next->SendEvent(new WUXSelectEvent(next));
    programstart::Settle();
    auto* channels = dynamic_cast<WUXList*>(FindBelow(window, "AddLyrChannel1LSTM"));
    ASSERT_NE(channels, nullptr);
    ASSERT_EQ(ListCount(channels), 3);
    EXPECT_FALSE(finish->IsSensitive());
    const int lines[] = {0, 2, -1};
    channels->SetMultiSelection(lines, 1, 1);
    programstart::Settle();
    EXPECT_TRUE(finish->IsSensitive());
    finish->SendEvent(new WUXSelectEvent(finish));
    programstart::Settle();
    EXPECT_EQ(area->GetLayerCount(), before + 2);
    EXPECT_EQ(FindBelow(GetTKVApp()->GetDisplay(), "wizardW"), nullptr) << "Finish ends the wizard";
    // Cancel ends it adding nothing.
    action->Invoke(nullptr, 0, nullptr);
    programstart::Settle();
    // The first window is gone, so the pointer must be looked up again for the new wizard.
    window = dynamic_cast<WUXWindow*>(FindBelow(GetTKVApp()->GetDisplay(), "wizardW"));
    ASSERT_NE(window, nullptr);
    WUXElement* cancel = FindBelow(window, "CancelB");
    ASSERT_NE(cancel, nullptr);
    cancel->SendEvent(new WUXSelectEvent(cancel));
    programstart::Settle();
    EXPECT_EQ(FindBelow(GetTKVApp()->GetDisplay(), "wizardW"), nullptr);
    EXPECT_EQ(area->GetLayerCount(), before + 2);
  });
}

// The shown file selector's panel, once it is up.
YXTFileSelector* ShownSelector() {
  YXTFileSelector* found = nullptr;
  // The window may not be up at once, so the search is repeated while events are handled. A null
  // result means no selector was found, and the caller checks for that.
  programstart::PumpUntil([&] {
    // The selector may hang under the program's display or the default one, so both are searched;
    // a null display is skipped by the loop condition.
    for (WUXDisplay* d : {GetTKVApp()->GetDisplay(), WUXDisplay::GetDefaultDisplay()}) {
      for (int i = 0; d && i < d->GetChildren().GetCount(); ++i) {
        auto* w = dynamic_cast<WUXWindow*>(d->GetChildren()[i]);
        if (w && !std::strcmp(w->GetName(), "NonNativeFileSelW") && w->IsShowing())
          found = dynamic_cast<YXTFileSelector*>(w->FindElement("NonNativeFileSelA"));
      }
    }
    return found != nullptr;
  });
  return found;
}

// Browse opens a file that was not open: it becomes the current file, is
// listed and chosen, and its channels are marked as opened by the page.
TEST(AddLayerWizardInTheProgram, BrowseOpensAFileAndListsItsChannels) {
  IN_FRESH_PROCESS([] {
    TempDir dir;
    unsetenv("DISPLAY");
    // The toolkit's own selector, whose fields a case can fill.
    setenv("WUX_USE_YXTFILESELECTOR", "1", 1);
    // Both environment settings have to be in place before this call starts the program.
    ASSERT_NE(programstart::StartOnNewImage(dir, 16, 16, 3), nullptr);
    // The file is written but not opened in the program, so the id found later shows that Browse
    // opened it.
    const std::string other = NativeFile(dir, "other.zyq", 2);
    ASSERT_FALSE(other.empty());
    TYRNAction* action = FindAction("AddLayer");
    ASSERT_NE(action, nullptr);
    action->Invoke(nullptr, 0, nullptr);
    programstart::Settle();
    auto* window = dynamic_cast<WUXWindow*>(FindBelow(GetTKVApp()->GetDisplay(), "wizardW"));
    ASSERT_NE(window, nullptr);
    auto* types = dynamic_cast<WUXRadioManager*>(FindBelow(window, "ADDLYRSelecTypeRM"));
    WUXElement* next = FindBelow(window, "NextB");
    ASSERT_TRUE(types && next);
    types->SetSelection(AddLayerWizard::kGrey - 1, 1, 1);
    next->SendEvent(new WUXSelectEvent(next));
    programstart::Settle();
    WUXElement* browse = FindBelow(window, "AddLyrBrowseB");
    ASSERT_NE(browse, nullptr);
    browse->SendEvent(new WUXSelectEvent(browse));
    programstart::Settle();
    AddLayerSelectSourcePanel* page = AddLayerSelectSourcePanel::GetCurrent();
    ASSERT_NE(page, nullptr);
    YXTFileSelector* selector = ShownSelector();
    ASSERT_NE(selector, nullptr);
    selector->GetNameField()->SetText(other.c_str(), 0);
    WUXElement* select = FindBelow(selector, "SelectB");
    ASSERT_NE(select, nullptr);
    select->SendEvent(new WUXSelectEvent(select));
    programstart::Settle();
    const int id = TYRNGetCurrentProject()->GetFileManager()->FindFileIdByName(other.c_str());
    ASSERT_GE(id, 0);
    EXPECT_EQ(page->GetCurrentFileId(), id);
    const std::vector<int>& listed = page->GetListedFiles();
    ASSERT_EQ(listed.size(), 2u);
    ASSERT_GE(page->GetFileList()->GetSelection(), 0);
    // Lines of the file list and entries of GetListedFiles run in parallel, so the selected line
    // gives the file id.
    EXPECT_EQ(listed[page->GetFileList()->GetSelection()], id);
    ASSERT_EQ(page->GetItems().size(), 2u);
    for (const AddLayerItem& item : page->GetItems()) {
      EXPECT_EQ(item.fileId, id);
      EXPECT_EQ(item.openedHere, 1);
    }
  });
}

}  // namespace

}  // namespace addlayerwizard_test
