/*
 * Drives the project view's tree of open files: its file nodes, type folders, layer items and
 * pop-up menus. Tests make small files in the fixture's directory, open them through the file
 * manager, look up the nodes and send select events to menu entries. Dialogs are replaced by
 * functions that log their text in gShown and take a reply from gAnswers, so a test queues its
 * replies before it chooses an entry. What was written is read back by a separate reader of the
 * file format, which sees only the disk, so a file is committed or closed before that check.
 * LayerMenusTest builds on FileTreeItemsTest and adds selections, layer menus and recorded
 * progress counters.
 */
#include "cv/viewer/filetreeitems.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "../base/gdbfrmts/zyqdsk/zyqdsk_reader.h"
#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/topo/topology.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/shp/shp.h"
#include "base/low/diskfile.h"
#include "base/low/vocabulary.h"
#include "base/render/objects/tyrnfile.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/fmentries.h"
#include "cv/mapmodel/layerport.h"
#include "cv/mapmodel/maprgblayer.h"
#include "cv/mapmodel/savelayers.h"
#include "cv/viewer/imagewindow.h"
#include "projectfixture.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/menu.h"
#include "wux/window.h"
#include "wux/yxt/yxtcustomdialog.h"

namespace filetreeitems_test {

namespace {

using projectfixture::Deliver;

// The questions and warnings shown, each answered with the next answer.
std::vector<std::string> gShown;
// Replies are used up from the front, one for each dialog. With {1} queued, the first dialog gets
// 1 and a second one would get 0.
std::vector<int> gAnswers;
// An empty queue replies 0 instead of failing, so a dialog the test did not foresee shows up only
// through the size or the texts of gShown.
int Answer() {
  if (gAnswers.empty()) return 0;
  const int answer = gAnswers.front();
  gAnswers.erase(gAnswers.begin());
  return answer;
}
// Logs "title: " followed by the lines joined with newlines, or the lines alone when there is no
// title. The lines end at a null pointer, and a null array counts as no lines. It must keep this
// shape, as tests search for text that runs across a line break.
int ShowDialog(WUXDisplay*, WUXDialogType, const char* title, char** lines, char**, int) {
  std::string text = title ? std::string(title) + ": " : "";
  for (int i = 0; lines && lines[i]; ++i) text += (i ? "\n" : "") + std::string(lines[i]);
  gShown.push_back(text);
  return Answer();
}
// Stands in for the custom question dialogs and logs "name: text", for example "FileModifiedD:
// Modified File Detected". The name and text are read before deletion is requested. The dialog is
// answered at once and has to be disposed of here.
int AskCustom(YXTCustomDialog* dialog) {
  gShown.push_back(std::string(dialog->GetName()) + ": " + (dialog->GetText() ? dialog->GetText() : ""));
  dialog->RequestDeferredDelete();
  return Answer();
}

// Counts on the disk, not through the library, so changes that are not yet committed are not seen.
// Segment numbers start at 1 and each table block holds 16 entries: two blocks give segments 1 to
// 32. An entry counts when its state is 'A' or 'L' and its type is 116.
int VectorSegments(const std::string& path) {
  zyqtest::File f(path);
  int count = 0;
  for (int s = 1; s <= f.h.tableBlocks * 16; ++s) {
    const zyqtest::Entry e = f.entry(s);
    count += (e.state == 'A' || e.state == 'L') && e.type == 116;
  }
  return count;
}

// A null item gives an empty list, so a missing node fails the comparison of labels instead of
// crashing the test.
std::vector<std::string> Labels(const YXTTreeItem* item) {
  std::vector<std::string> labels;
  for (int i = 0; item && i < item->GetCount(); ++i) labels.push_back(item->GetItem(i)->GetText());
  return labels;
}

// Swaps three process-wide settings for the length of a test: the project view hooks, the dialog
// shower and the question asker. Each former value is kept in a member and put back afterwards.
class FileTreeItemsTest : public projectfixture::ProjectFixture {
 protected:
  void SetUp() override {
    ProjectFixture::SetUp();
    // Setting null is the way to get hold of the hooks in force. It has to come before the file
    // tree items install theirs, or TearDown would put back the wrong ones.
    formerHooks = TYRNSetProjectViewHooks(nullptr);
    TYRNInstallFileTreeItems();
    formerShower = WUXSetDialogShower(ShowDialog);
    formerAsker = SVLSetQuestionAsker(AskCustom);
    // Both lists are globals that outlive a test, so texts or unused replies of an earlier test in
    // the same process would otherwise leak into this one.
    gShown.clear();
    gAnswers.clear();
  }
  // Undoes SetUp in reverse order, with the base fixture last.
  void TearDown() override {
    SVLSetQuestionAsker(formerAsker);
    WUXSetDialogShower(formerShower);
    TYRNSetProjectViewHooks(formerHooks);
    ProjectFixture::TearDown();
  }
  // A native file of one channel and one vector segment of points.
  std::string NativeFile(const std::string& name) {
    const std::string path = dir.file(name);
    // The check is EXPECT and not ASSERT because ASSERT returns without a value, which a function
    // returning a string cannot do. The same holds for the other helpers that return something.
    FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), 8, 8, 1, 1, "BAND");
    EXPECT_NE(fp, nullptr);
    GDBLayer_t* layer = GDBCreateLayer(fp, "Roads", "Road network", "");
    GDBSetLayerType(layer, 5);
    const GDBVertex at{1, 1, 0};
    // One shape with a single vertex on a layer of type 5 is what the point layer icon is later
    // checked against.
    GDBSetVertices(layer, GDBCreateShape(layer, -1), 1, &at);
    GDBClose(fp);
    return path;
  }
  std::string Shapefile(const std::string& name) {
    const std::string path = dir.file(name);
    // Made with no channels, so the file's node shows a "Vectors" folder and no "Rasters" folder.
    FILE* fp = GDBCreate(SHP_FORMAT, path.c_str(), 512, 512, 0, 1, "POINT");
    EXPECT_NE(fp, nullptr);
    GDBCreateLayer(fp, "Wells", "Wells", "");
    GDBClose(fp);
    return path;
  }
  // The view is made on the first call and reused after that, while the tree is remade on each
  // call to take in files opened or closed since. Nodes of files that stay open are expected to
  // survive this: a test compares the pointer before and after.
  YXTTreeItem* FilesRoot() {
    if (!view) view = new TYRNProjectView(owner, window, 200, 300, project);
    view->GetTree(1)->RemakeTree();
    return view->GetTree(1)->GetRoot();
  }
  // Looks only at the root's direct children, so a file gathered under "Representation Files" is
  // not found here. The path must equal the entry's path exactly. Null is also how tests see that
  // a node has gone.
  TYRNFileNodeTI* NodeOf(const std::string& path) {
    YXTTreeItem* root = FilesRoot();
    for (int i = 0; i < root->GetCount(); ++i)
      if (auto* node = dynamic_cast<TYRNFileNodeTI*>(root->GetItem(i)))
        if (node->GetEntry() && node->GetEntry()->GetPath() == path) return node;
    return nullptr;
  }
  // The element of the node's pop-up menu, searched through its submenus.
  static WUXElement* MenuItem(TYRNFileNodeTI* node, const char* name) {
    // The menu is built anew on each call, so that the sensitivity of its entries reflects the
    // present state of the file and not that of an earlier call.
    node->BuildPopupMenu();
    WUXParent* menu = node->GetPopupMenu();
    if (!menu) return nullptr;
    if (WUXElement* found = menu->FindElement(name)) return found;
    // The sub-menu "New" holds its entries itself.
    auto* submenu = dynamic_cast<WUXParent*>(menu->FindElement("NewPI"));
    // Null comes back both when the name is unknown and when the menu has no "NewPI" at all, as
    // for representation files.
    return submenu ? submenu->FindElement(name) : nullptr;
  }
  // Sends the select event without looking at whether the entry is grey, so tests check
  // IsSensitive themselves where it matters. A failed ASSERT here leaves only this helper, not the
  // calling test.
  static void Choose(TYRNFileNodeTI* node, const char* name) {
    WUXElement* item = MenuItem(node, name);
    ASSERT_NE(item, nullptr) << name;
    item->SendEvent(new WUXSelectEvent);
  }

  TYRNProjectView* view = nullptr;
  const TYRNProjectViewHooks* formerHooks = nullptr;
  WUXDialogShower formerShower = nullptr;
  SVLQuestionAsker formerAsker = nullptr;
};

}  // namespace

TEST_F(FileTreeItemsTest, EachOpenFileShowsItsLayersInTypeFolders) {
  const std::string native = NativeFile("roads.zyq"), shapes = Shapefile("wells.shp");
  const int nativeId = Files()->OpenFile(native.c_str(), "r+");
  const int shapesId = Files()->OpenFile(shapes.c_str(), "r+");
  ASSERT_GE(nativeId, 0);
  ASSERT_GE(shapesId, 0);
  TYRNFileNodeTI* node = NodeOf(native);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->GetKind(), 19);
  EXPECT_EQ(node->GetState(), YXTExpanded);
  EXPECT_EQ(node->GetIconText(), "tl_10x16_dots.bmp tl_file.bmp");
  // The one channel and the one point layer made by NativeFile give one folder each. Types without
  // a layer get no folder: "Bitmaps" appears only after a bitmap has been added below.
  ASSERT_EQ(Labels(node), (std::vector<std::string>{"Rasters", "Vectors"}));
  auto* rasters = static_cast<GenericItem*>(node->GetItem(0));
  auto* vectors = static_cast<GenericItem*>(node->GetItem(1));
  EXPECT_STREQ(rasters->GetClassName(), "TYRNChannelsTI");
  EXPECT_EQ(rasters->GetKind(), 20);
  EXPECT_EQ(vectors->GetKind(), 21);
  ASSERT_EQ(rasters->GetCount(), 1);
  ASSERT_EQ(vectors->GetCount(), 1);
  auto* channel = static_cast<GenericItem*>(rasters->GetItem(0));
  auto* roads = static_cast<TYRNLanthryLayerTI*>(vectors->GetItem(0));
  EXPECT_STREQ(channel->GetClassName(), "TYRNImageLayerTI");
  EXPECT_EQ(channel->GetKind(), 1);
  EXPECT_STREQ(roads->GetClassName(), "TYRNVectorLayerTI");
  EXPECT_EQ(roads->GetKind(), 17);
  EXPECT_EQ(roads->GetIconText(), "tl_10x16_dots.bmp tl_vecpnt_topo.bmp") << "a point layer";
  EXPECT_NE(std::string(roads->GetText()).find("Road network"), std::string::npos) << roads->GetText();
  EXPECT_TRUE(roads->IsEditable());

  // The shapefile holds its one layer: no second vector layer can be made.
  TYRNFileNodeTI* wells = NodeOf(shapes);
  ASSERT_NE(wells, nullptr);
  EXPECT_EQ(Labels(wells), std::vector<std::string>{"Vectors"});
  ASSERT_NE(MenuItem(wells, "VectorPI"), nullptr);
  EXPECT_FALSE(MenuItem(wells, "VectorPI")->IsSensitive());
  EXPECT_TRUE(MenuItem(wells, "NewPI")->IsSensitive());

  // "New" adds a vector segment and a bitmap, each with its item.
  EXPECT_TRUE(MenuItem(node, "VectorPI")->IsSensitive());
  Choose(node, "VectorPI");
  Deliver();
  EXPECT_EQ(vectors->GetCount(), 2);
  Choose(node, "BitmapPI");
  Deliver();
  EXPECT_EQ(Labels(node), (std::vector<std::string>{"Rasters", "Vectors", "Bitmaps"}));
  // VectorSegments reads the disk, so the new segment must be committed first. The two counted are
  // "Roads" from NativeFile and the one just added from the menu.
  Files()->GetTYRNFile(nativeId)->Commit();
  EXPECT_EQ(VectorSegments(native), 2);
  Files()->CloseFile(nativeId, 1);
  EXPECT_EQ(NodeOf(native), nullptr) << "the node goes with its file";
  Files()->CloseFile(shapesId, 1);
}

TEST_F(FileTreeItemsTest, ReadOnlyFilesLongNamesAndRepresentationFiles) {
  // The label is the name as opened: whole up to 24 characters, else its
  // end.
  char former[4096];
  ASSERT_NE(getcwd(former, sizeof former), nullptr);
  // Files are opened by bare name from inside the directory, so that the label's length is exactly
  // that of the name. The working directory belongs to the whole process, hence the return to the
  // former one after the loop.
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  struct Case {
    size_t length;
    bool whole;
  };
  for (const Case& c : {Case{24, true}, Case{25, false}}) {
    // Four characters go to ".zyq": a length of 24 takes 20 times 'n' and 25 takes 21, one on each
    // side of the limit.
    const std::string path = std::string(c.length - 4, 'n') + ".zyq";
    FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), 4, 4, 1, 1, "BAND");
    ASSERT_NE(fp, nullptr);
    GDBClose(fp);
    const int id = Files()->OpenFile(path.c_str(), "r");
    ASSERT_GE(id, 0);
    // NodeOf compares with the path held by the entry, so that path is read back instead of
    // assuming it equals the name passed in.
    const std::string opened = Files()->FindById(id)->GetPath();
    TYRNFileNodeTI* node = NodeOf(opened);
    ASSERT_NE(node, nullptr);
    // The shortened label is "..." and the last 22 characters. For the name of 25 that is 18 times
    // 'n' and ".zyq", so the label is again 25 characters long.
    EXPECT_EQ(node->GetText(), c.whole ? path : "..." + path.substr(path.size() - 22)) << opened;
    if (c.whole) {
      // Opened "r": marked, and nothing that writes can be chosen.
      EXPECT_EQ(node->GetIconText(), "tl_readonly.bmp tl_file.bmp");
      for (const char* item : {"SaveMI", "DeleteFileMI", "NewPI"})
        EXPECT_FALSE(MenuItem(node, item)->IsSensitive()) << item;
      EXPECT_TRUE(MenuItem(node, "RemoveFileMI")->IsSensitive());
      auto* channel = static_cast<TYRNLanthryLayerTI*>(node->GetItem(0)->GetItem(0));
      EXPECT_FALSE(channel->IsEditable());
    }
    Files()->CloseFile(id, 1);
  }
  ASSERT_EQ(chdir(former), 0);

  // Symbol and style files gather under one group, without layer items.
  const std::string symbols = NativeFile("marks.SYM");
  const std::string styles = dir.file("rivers.rst");
  styletabletest::WriteRiversStyleFile(styles);
  const int first = Files()->OpenFile(symbols.c_str(), "r");
  const int second = Files()->OpenFile(styles.c_str(), "r");
  YXTTreeItem* root = FilesRoot();
  // The two files of the loop are closed by now, so the group is the root's only child.
  ASSERT_EQ(Labels(root), std::vector<std::string>{"Representation Files"});
  YXTTreeItem* group = root->GetItem(0);
  ASSERT_EQ(group->GetCount(), 2);
  for (int i = 0; i < 2; ++i) {
    auto* node = static_cast<TYRNFileNodeTI*>(group->GetItem(i));
    EXPECT_TRUE(node->IsInRepresentationFiles());
    EXPECT_EQ(node->GetCount(), 0);
    // The entry is absent for these files, not merely grey as it is for files opened read-only.
    EXPECT_EQ(MenuItem(node, "NewPI"), nullptr);
  }
  Files()->CloseFile(first, 1);
  Files()->CloseFile(second, 1);
}

TEST_F(FileTreeItemsTest, RemovingAskedAboutChangesAndDeletingAFileStillInUseIsRefused) {
  const std::string native = NativeFile("roads.zyq");
  const int id = Files()->OpenFile(native.c_str(), "r+");
  TYRNFileNodeTI* node = NodeOf(native);
  ASSERT_NE(node, nullptr);
  TYRNFile* file = Files()->GetTYRNFile(id);
  // A metadata entry is enough to make the file count as modified, which is what brings up the
  // question on removal.
  file->SetMetaDataEntry("Checked", "yes");
  ASSERT_TRUE(node->IsModified());
  EXPECT_TRUE(MenuItem(node, "SaveMI")->IsSensitive());
  gAnswers = {3};
  Choose(node, "RemoveFileMI");
  ASSERT_EQ(gShown.size(), 1u);
  EXPECT_EQ(gShown[0], "FileModifiedD: Modified File Detected");
  EXPECT_EQ(NodeOf(native), node) << "Cancel keeps the file and its node";
  EXPECT_EQ(Files()->FindById(id)->GetPath(), native);

  // Another user (a map layer, a window) still holds the file: deleting
  // it is refused.
  ASSERT_EQ(Files()->OpenFile(native.c_str(), "r+"), id);
  gShown.clear();
  gAnswers = {1};
  // The queued 1 would agree to a deletion, yet the call returns 0 and only the refusal is shown.
  // The single logged text proves that no question about deleting came with it.
  EXPECT_EQ(node->DeleteFile(), 0);
  ASSERT_EQ(gShown.size(), 1u);
  EXPECT_NE(gShown[0].find("still shown by map layers"), std::string::npos) << gShown[0];
  EXPECT_TRUE(DKCheck(native.c_str()));
  // With 0 as second argument only one use is given up and the file stays open, so its node is
  // found again below. Elsewhere 1 is passed, after which the node is gone.
  Files()->CloseFile(id, 0);

  // Unused: asked, then gone from the project and the disk.
  node = NodeOf(native);
  ASSERT_NE(node, nullptr);
  gShown.clear();
  gAnswers = {1};
  Choose(node, "DeleteFileMI");
  ASSERT_EQ(gShown.size(), 1u);
  EXPECT_NE(gShown[0].find("Delete File from disk: '" + native + "' ?"), std::string::npos) << gShown[0];
  EXPECT_FALSE(DKCheck(native.c_str()));
  EXPECT_EQ(NodeOf(native), nullptr);
  EXPECT_EQ(Files()->FindById(id), nullptr);
}

TEST_F(FileTreeItemsTest, CombinedLayersAreOfferedInNativeFilesOnly) {
  const std::string native = NativeFile("roads.zyq");
  const std::string wells = Shapefile("wells.shp");
  const int nativeId = Files()->OpenFile(native.c_str(), "r+");
  const int shapeId = Files()->OpenFile(wells.c_str(), "r+");
  TYRNFileNodeTI* shapes = NodeOf(wells);
  ASSERT_NE(shapes, nullptr);
  // The entry is there for a shapefile too, but grey.
  EXPECT_FALSE(MenuItem(shapes, "CombinedVectorPI")->IsSensitive());
  TYRNFileNodeTI* node = NodeOf(native);
  ASSERT_NE(node, nullptr);
  ASSERT_TRUE(MenuItem(node, "CombinedVectorPI")->IsSensitive());
  Choose(node, "CombinedVectorPI");
  // The dialog is looked up by name among the window's elements, both to find it open and, after
  // the pop-down event, to see that it has been removed.
  auto* dialog = dynamic_cast<WUXWindow*>(window->FindElement("DCLDialog"));
  ASSERT_NE(dialog, nullptr) << "the combined layer dialog";
  EXPECT_STREQ(dialog->GetText(), "Combined Layer - roads.zyq");
  // Its window closed, the dialog goes.
  dialog->SendEvent(new WUXPopdownEvent);
  Deliver();
  EXPECT_EQ(window->FindElement("DCLDialog"), nullptr);
  Files()->CloseFile(shapeId, 1);
  Files()->CloseFile(nativeId, 1);
}

// ------------------------------------------------------------ layer menus and deletion

namespace {

// The progress counters made, by title.
std::vector<std::string> gCounters;
// Records the title and returns the address of a static int, which serves only as a non-null
// token. Nothing may read through it as a real Counter_t.
Counter_t* MakeCounter(void*, const char* title) {
  gCounters.push_back(title ? title : "");
  static int token;
  return reinterpret_cast<Counter_t*>(&token);
}

// Adds a recorded progress counter to the dialogs and hooks of the base fixture. The base is set
// up first and torn down last.
class LayerMenusTest : public FileTreeItemsTest {
 protected:
  void SetUp() override {
    FileTreeItemsTest::SetUp();
    // Zeroed so that the operations other than createCounter are null during these tests.
    ImageWindowOps ops{};
    ops.createCounter = MakeCounter;
    formerOps = SetImageWindowOps(&ops);
    gCounters.clear();
  }
  void TearDown() override {
    SetImageWindowOps(&formerOps);
    FileTreeItemsTest::TearDown();
  }
  std::string Channels(const std::string& name, int bands) {
    const std::string path = dir.file(name);
    FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), 8, 8, bands, 1, "BAND");
    EXPECT_NE(fp, nullptr);
    GDBClose(fp);
    return path;
  }
  // Returns null if the file could not be opened or has no node. Folder accepts a null node and
  // Item a null folder, so the failure surfaces at the test's own check.
  TYRNFileNodeTI* Open(const std::string& path) {
    EXPECT_GE(Files()->OpenFile(path.c_str(), "r+"), 0);
    return NodeOf(path);
  }
  // Closed, so that the disk holds what the program wrote.
  void Close(TYRNFileNodeTI* node) { Files()->CloseFile(node->GetEntry()->GetFileId(), 1); }
  // Matches the whole label. Tests also use the null result to confirm that an emptied folder has
  // left the tree.
  static TYRNTypesTI* Folder(TYRNFileNodeTI* node, const char* label) {
    for (int i = 0; node && i < node->GetCount(); ++i)
      if (std::string(node->GetItem(i)->GetText()) == label) return static_cast<TYRNTypesTI*>(node->GetItem(i));
    return nullptr;
  }
  // The folder's item of the channel or segment number.
  static TYRNLanthryLayerTI* Item(TYRNTypesTI* folder, int number) {
    // Matches the channel or segment number and not the position in the folder, since a segment's
    // number need not agree with its place there.
    for (int i = 0; folder && i < folder->GetCount(); ++i)
      if (auto* item = dynamic_cast<TYRNLanthryLayerTI*>(folder->GetItem(i)); item && item->GetLayerNumber() == number)
        return item;
    return nullptr;
  }
  // Selects the items in that order, as clicks with Ctrl do.
  static void Select(const std::vector<TYRNLanthryLayerTI*>& items) {
    // The list must not be empty, as the tree is taken from its first item. The old selection is
    // dropped, the first item is selected without a modifier and the others with Control, so each
    // one adds to the selection and the order is kept.
    YXTTree* tree = items.front()->GetTree();
    tree->FlushSelection(nullptr);
    for (size_t i = 0; i < items.size(); ++i) tree->SelectAndHighligth(items[i], i ? WUXModControl : 0);
  }
  // Walks down one name per level: {"ViewPopup", "ViewRGBMI"} finds the submenu and then its
  // entry. If a name is missing or is not a parent, the menu becomes null and the remaining names
  // give null as well.
  static WUXElement* Find(WUXParent* menu, const std::vector<const char*>& path) {
    WUXElement* found = nullptr;
    for (const char* name : path) {
      found = menu ? menu->FindElement(name) : nullptr;
      menu = dynamic_cast<WUXParent*>(found);
    }
    return found;
  }
  // Unlike Choose, this refuses a grey entry, so a test that picks one also proves that it was
  // offered.
  static void Pick(WUXParent* menu, const std::vector<const char*>& path) {
    WUXElement* entry = Find(menu, path);
    ASSERT_NE(entry, nullptr) << path.back();
    ASSERT_TRUE(entry->IsSensitive()) << path.back();
    entry->SendEvent(new WUXSelectEvent);
  }
  static WUXParent* MultiMenu(TYRNTypesTI* folder) {
    folder->BuildMultiSelectionPopupMenu();
    return folder->GetPopupMenu();
  }
  static WUXParent* Menu(TYRNLanthryLayerTI* item) {
    item->BuildPopupMenu();
    return item->GetPopupMenu();
  }
  ImageWindowOps formerOps{};
};

}  // namespace

TEST_F(LayerMenusTest, TheRastersFolderOffersRGBForExactlyThreeChannelsInSelectionOrder) {
  const std::string path = Channels("four.zyq", 4);
  TYRNFileNodeTI* node = Open(path);
  TYRNTypesTI* rasters = Folder(node, "Rasters");
  ASSERT_NE(rasters, nullptr);
  ASSERT_EQ(rasters->GetCount(), 4);
  // Two and four channels stand on either side of the three that RGB needs. The three are selected
  // as 3, 2, 1 so that sorting them by number would show up as swapped colours.
  struct Case {
    std::vector<int> channels;
    bool rgb;
  };
  for (const Case& c : {Case{{1, 2}, false}, Case{{3, 2, 1}, true}, Case{{1, 2, 3, 4}, false}}) {
    std::vector<TYRNLanthryLayerTI*> items;
    for (int n : c.channels) items.push_back(Item(rasters, n));
    Select(items);
    WUXParent* menu = MultiMenu(rasters);
    ASSERT_NE(menu, nullptr);
    EXPECT_STREQ(menu->GetName(), "ImageLayerPopupMenu");
    for (const char* name : {"SaveMI", "DeleteLayerMI"}) ASSERT_NE(Find(menu, {name}), nullptr) << name;
    EXPECT_NE(Find(menu, {"ViewPopup", "ViewGreyScaleMI"}), nullptr);
    EXPECT_NE(Find(menu, {"ViewPopup", "ViewPseudocolouredMI"}), nullptr);
    EXPECT_EQ(Find(menu, {"ViewPopup", "ViewRGBMI"}) != nullptr, c.rgb) << c.channels.size() << " selected";
    if (!c.rgb) continue;
    // Channels 3, 2 and 1 in that order: 3 is red.
    Pick(menu, {"ViewPopup", "ViewRGBMI"});
    Deliver();
    TYRNMap* map = dynamic_cast<TYRNMap*>(project->GetCurrentMap());
    auto* rgb = map ? dynamic_cast<TYRNMapRGBLayer*>(map->GetCurrentLayer("TYRNMapRGBLayer")) : nullptr;
    ASSERT_NE(rgb, nullptr) << "no RGB layer was shown";
    // The ports follow the selection: first red, second green, third blue. Sorted channels would
    // give 1, 2, 3 here instead of 3, 2, 1.
    EXPECT_EQ(rgb->FindPort("RedImage")->GetLayerIndex(), 3);
    EXPECT_EQ(rgb->FindPort("GreenImage")->GetLayerIndex(), 2);
    EXPECT_EQ(rgb->FindPort("BlueImage")->GetLayerIndex(), 1);
  }
}

TEST_F(LayerMenusTest, SaveWritesEverySelectedLayer) {
  const std::string path = Channels("three.zyq", 3);
  TYRNFileNodeTI* node = Open(path);
  TYRNTypesTI* rasters = Folder(node, "Rasters");
  ASSERT_NE(rasters, nullptr);
  const std::vector<TYRNLanthryLayerTI*> items = {Item(rasters, 3), Item(rasters, 1)};
  // Channels 1, 2 and 3 are all changed but only 3 and 1 are selected. Channel 2 is the control:
  // it must still be modified after the save.
  for (TYRNLanthryLayerTI* item : {items[0], items[1], Item(rasters, 2)})
    item->GetLayer()->SetMetaDataEntry("Checked", "yes");
  Select(items);
  Pick(MultiMenu(rasters), {"SaveMI"});
  EXPECT_FALSE(Item(rasters, 1)->IsLayerModified());
  EXPECT_FALSE(Item(rasters, 3)->IsLayerModified());
  EXPECT_TRUE(Item(rasters, 2)->IsLayerModified()) << "not selected";
  // On the item's own menu "Save" is offered only while there is a change.
  EXPECT_FALSE(Find(Menu(Item(rasters, 1)), {"SaveMI"})->IsSensitive());
  EXPECT_TRUE(Find(Menu(Item(rasters, 2)), {"SaveMI"})->IsSensitive());
}

TEST_F(LayerMenusTest, DeletingAChannelFromItsMenuTitlesTheCounterAndTakesTheEmptiedFolder) {
  const std::string path = Channels("four.zyq", 4);
  TYRNFileNodeTI* node = Open(path);
  TYRNTypesTI* rasters = Folder(node, "Rasters");
  ASSERT_NE(rasters, nullptr);
  WUXParent* menu = Menu(Item(rasters, 4));
  ASSERT_NE(menu, nullptr);
  EXPECT_STREQ(menu->GetName(), "ImageLayerPopupMenu");
  EXPECT_NE(Find(menu, {"ViewPopup", "ViewGreyScaleMI"}), nullptr);
  // No answers it: nothing goes.
  gAnswers = {2};
  Pick(menu, {"DeleteLayerMI"});
  Deliver();
  ASSERT_EQ(gShown.size(), 1u);
  EXPECT_NE(gShown[0].find("Delete image layer '"), std::string::npos) << gShown[0];
  EXPECT_EQ(rasters->GetCount(), 4);
  gShown.clear();
  gAnswers = {1};
  // The menu is built again for the second attempt instead of reusing the first one.
  Pick(Menu(Item(rasters, 4)), {"DeleteLayerMI"});
  Deliver();
  // One title after two attempts: the one answered with No made no counter.
  EXPECT_EQ(gCounters, std::vector<std::string>{"Deleting image channel 4 ..."});
  EXPECT_EQ(rasters->GetCount(), 3);
  EXPECT_EQ(Item(rasters, 4), nullptr);
  Close(node);
  EXPECT_EQ(zyqtest::File(path).h.channels, 3);

  // The file's last bitmap goes with its folder.
  FILE* fp = GDBOpen(path.c_str(), "r+");
  ASSERT_NE(fp, nullptr);
  // The bitmap is added while the program has the file closed, so its folder comes from reading
  // the file on the next Open. The earlier node went with the close and is looked up afresh.
  const int bitmap = GDBSegCreate(fp, "MASK", "Mask", 101);
  GDBClose(fp);
  node = Open(path);
  TYRNTypesTI* bitmaps = Folder(node, "Bitmaps");
  ASSERT_NE(bitmaps, nullptr);
  WUXParent* bitmapMenu = Menu(Item(bitmaps, bitmap));
  EXPECT_STREQ(bitmapMenu->GetName(), "BitmapLayerPopupMenu");
  EXPECT_NE(Find(bitmapMenu, {"ViewPI"}), nullptr);
  gAnswers = {1};
  Pick(bitmapMenu, {"DeleteLayerMI"});
  Deliver();
  EXPECT_EQ(Folder(node, "Bitmaps"), nullptr);
  // The node's slot for the folder is checked apart from its child items, as a slot still pointing
  // to the removed folder would be used after its end.
  EXPECT_EQ(node->GetFolderSlot(2), nullptr);
  Close(node);
  const zyqtest::Entry gone = zyqtest::File(path).entry(bitmap);
  EXPECT_TRUE(gone.state != 'A' && gone.state != 'L');
}

TEST_F(LayerMenusTest, DeletingATopologicalPolygonLayerAsksAboutItsArcsAndNodesAndDeletesAllThree) {
  const std::string path = dir.file("topology.zyq");
  FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), 8, 8, 1, 1, "BAND");
  ASSERT_NE(fp, nullptr);
  GDBLayer_t* arcs = GDBCreateTopoLayers(fp, "", 1, "", 1, "");
  ASSERT_NE(arcs, nullptr);
  GDBLayer_t *found = nullptr, *nodes = nullptr, *areas = nullptr;
  ASSERT_EQ(GDBGetTopoLayers(arcs, &found, &nodes, &areas), 1);
  // The segment numbers are taken while the file is open, because after GDBClose they are the only
  // way to find the three layers again, in the tree and on disk.
  const int arcSegment = GDBLayer2Segment(arcs), nodeSegment = GDBLayer2Segment(nodes),
            areaSegment = GDBLayer2Segment(areas);
  GDBClose(fp);
  TYRNFileNodeTI* node = Open(path);
  TYRNTypesTI* vectors = Folder(node, "Vectors");
  ASSERT_NE(vectors, nullptr);
  ASSERT_EQ(vectors->GetCount(), 3);
  TYRNLanthryLayerTI* polygons = Item(vectors, areaSegment);
  ASSERT_NE(polygons, nullptr);
  WUXParent* menu = Menu(polygons);
  EXPECT_STREQ(menu->GetName(), "VectorLayerPopupMenu");
  // Not a combined layer.
  EXPECT_FALSE(Find(menu, {"CombineLayerPI"})->IsSensitive());
  gAnswers = {1};
  Pick(menu, {"DeleteLayerMI"});
  Deliver();
  // One question has to cover all three layers. The polygon layer is chosen and the other two are
  // named in the same text.
  ASSERT_EQ(gShown.size(), 1u);
  const std::string& question = gShown[0];
  EXPECT_NE(question.find("from file?\nThis will also delete layer '"), std::string::npos) << question;
  EXPECT_NE(question.find("' and '"), std::string::npos) << question;
  EXPECT_EQ(Folder(node, "Vectors"), nullptr) << "the emptied folder goes";
  Close(node);
  zyqtest::File disk(path);
  for (int segment : {arcSegment, nodeSegment, areaSegment})
    EXPECT_NE(disk.entry(segment).state, 'A') << "segment " << segment;
}

TEST_F(LayerMenusTest, ALayerTheFormatCannotDeleteIsRefusedBeforeAnyQuestion) {
  const std::string shapes = Shapefile("wells.shp");
  TYRNFileNodeTI* node = Open(shapes);
  TYRNTypesTI* vectors = Folder(node, "Vectors");
  ASSERT_NE(vectors, nullptr);
  auto* wells = static_cast<TYRNLanthryLayerTI*>(vectors->GetItem(0));
  // Pick requires the entry to be sensitive, so the refusal comes after the choice and not through
  // a grey entry. No reply is queued, so each dialog gets 0.
  Pick(Menu(wells), {"DeleteLayerMI"});
  Deliver();
  bool refused = false, asked = false;
  // Searches all the texts instead of testing one by index, so neither the number nor the order of
  // the warnings matters.
  for (const std::string& shown : gShown) {
    refused = refused || shown.find("Cannot delete the selected layer") != std::string::npos;
    asked = asked || shown.find("Delete layer") != std::string::npos;
  }
  EXPECT_TRUE(refused);
  EXPECT_FALSE(asked) << "asked before it was refused";
  EXPECT_EQ(vectors->GetCount(), 1);
  EXPECT_TRUE(DKCheck(shapes.c_str()));
}

TEST_F(LayerMenusTest, ASelectionIsDeletedAtOnceAfterOneQuestionListingItsNumbers) {
  const std::string path = Channels("six.zyq", 6);
  TYRNFileNodeTI* node = Open(path);
  TYRNTypesTI* rasters = Folder(node, "Rasters");
  ASSERT_NE(rasters, nullptr);
  // Selected as 5, 2, 3 but listed in the question as 2, 3, 5: unlike the RGB view, deletion does
  // not follow the order of selection. One question and one counter serve all three channels,
  // leaving 6 - 3 = 3.
  Select({Item(rasters, 5), Item(rasters, 2), Item(rasters, 3)});
  gAnswers = {1};
  Pick(MultiMenu(rasters), {"DeleteLayerMI"});
  Deliver();
  ASSERT_EQ(gShown.size(), 1u);
  EXPECT_NE(gShown[0].find("Deleting layers 2, 3, 5 from file?"), std::string::npos) << gShown[0];
  EXPECT_EQ(gCounters, std::vector<std::string>{"Deleting image channel(s)..."});
  EXPECT_EQ(rasters->GetCount(), 3);
  Close(node);
  EXPECT_EQ(zyqtest::File(path).h.channels, 3);
}

TEST(LayerNumbers, ElevenNumbersAtMostThenAnEllipsis) {
  struct Case {
    std::vector<int> numbers;
    std::string text;
  };
  const Case cases[] = {
      {{12, 3, 5}, "3, 5, 12"},
      {{7}, "7"},
      {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, "1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11"},
      {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, "1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11..."},
  };
  for (const Case& c : cases) {
    TYRNDeletionSet set;
    // Only the numbers, the keys of the set, matter for the text, so the layer items can be null.
    // The set also does the sorting: 12, 3, 5 comes out as "3, 5, 12". With twelve numbers the
    // last is dropped and "..." follows the 11 with no comma.
    for (int n : c.numbers) set.emplace(n, nullptr);
    EXPECT_EQ(TYRNTypesTI::FormatLayerNumbers(set), c.text);
  }
}

}  // namespace filetreeitems_test
