/*
 * Builds a small tree of groups over a three-group table and drives it through popup menus,
 * checking the table, the entries, the tree and the clipboard after each choice. The fixture wires
 * entries and items by hand and swaps in clipboard hooks that keep what is copied in a global
 * list. Tests select items, build a menu, then send a select event to one of its entries by name.
 * Effects that travel as low-priority events show only after the queue has been drained, so the
 * order select, build, choose, drain, check matters.
 */
#include "cv/styles/cretree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/gdb/core/lutkeyindex.h"
#include "base/low/vocabulary.h"
#include "base/omxrst/artsymbols.h"
#include "base/omxrst/rstevents.h"
#include "base/omxrst/rsttable.h"
#include "base/xom/dispatcher.h"
#include "cv/mapmodel/clipboardentry.h"
#include "cv/mapmodel/rst.h"
#include "projectfixture.h"
#include "wux/events.h"
#include "wux/image.h"
#include "wux/menu.h"
#include "wux/pixmap.h"
#include "wux/window.h"

namespace cretree_test {

namespace {

// Runs queued events down to EvLow until Dispatch reports none left. The limit of 1000 keeps a
// test from hanging when handlers go on queuing new events.
void Drain() {
  for (int i = 0; i < 1000 && gpoDispatcher->Dispatch(EvLow); ++i) {
  }
}

// The application's clipboard, kept in a list the test reads.
std::vector<TKVClipBoardEntry*> gClip;
// Position from which the next search of gClip goes on. The hooks below share it, so it has to go
// back to 0 whenever the list is emptied.
size_t gScan = 0;
// Frees what the list owns. Tables have to go through DeleteRST, so the cast picks them out, and
// only the remaining entries are deleted directly.
void ClipReset() {
  for (TKVClipBoardEntry* entry : gClip)
    if (auto* table = dynamic_cast<RST*>(entry))
      table->DeleteRST();
    else
      delete entry;
  gClip.clear();
  gScan = 0;
}
// The hooks stand in the order reset, add, rewind, ask for a kind, fetch the next of a kind.
// Asking rewinds as well, so a question in the middle of a fetch loop starts that loop again.
const TKVClipBoardHooks kClip = {ClipReset, [](TKVClipBoardEntry* e) { gClip.push_back(e); }, [] { gScan = 0; },
                                 [](int kind) {
                                   gScan = 0;
                                   for (TKVClipBoardEntry* e : gClip)
                                     if (e->nKind == kind) return 1;
                                   return 0;
                                 },
                                 [](int kind) -> TKVClipBoardEntry* {
                                   // The index steps past the entry it returns, so repeated calls
                                   // walk through the matches. With kinds 5, 10, 5 in the list,
                                   // fetching 5 gives entry 0, then entry 2, then null.
                                   for (; gScan < gClip.size(); ++gScan)
                                     if (gClip[gScan]->nKind == kind) return gClip[gScan++];
                                   return nullptr;
                                 }};

// Separators count as children and appear under their own name, so a comparison checks the
// grouping of a menu as well as its entries. A null parent gives an empty list.
std::vector<std::string> Names(const WUXParent* parent) {
  std::vector<std::string> names;
  for (int i = 0; parent && i < parent->GetChildren().GetCount(); ++i)
    names.push_back(parent->GetChildren()[i]->GetName());
  return names;
}

std::vector<std::string> Texts(const YXTTreeItem* item) {
  std::vector<std::string> texts;
  for (int i = 0; item && i < item->GetCount(); ++i) texts.push_back(item->GetItem(i)->GetText());
  return texts;
}

// Picks a menu entry by sending it the event directly, without a pointer. A missing menu or entry
// fails the test, but the ASSERT only leaves this helper, so the caller's next lines still run.
void Choose(WUXPopupItem* menu, const char* name) {
  auto* entry = dynamic_cast<XOMEvObject*>(menu ? menu->GetChildren().Find(name) : nullptr);
  ASSERT_NE(entry, nullptr) << name;
  entry->SendEvent(new WUXSelectEvent(entry));
}

int gTableEvents = 0;
int gUpdates = 0;

// A user table of three groups of two styles, with its tree built the way
// the content tab builds it.
class CRETreeTest : public projectfixture::ProjectFixture {
 protected:
  // The counters are globals and outlive a test, so they start from zero here. Groups are created
  // with a last argument of 0, since the entries and items for them are made by hand further down.
  void SetUp() override {
    ProjectFixture::SetUp();
    former = TKVSetClipBoardHooks(&kClip);
    gTableEvents = gUpdates = 0;
    rst = new RSTIndirect(1, "Roads", 0);
    for (const char* name : {"Highways", "Streets", "Paths"}) {
      const int id = rst->CreateGroup(name, -1, 0);
      for (int s = 0; s < 2; ++s)
        rst->CreateDefaultREPStyle((std::string(name) + std::to_string(s)).c_str(), id, -1, 0);
    }
    tree = new YXTTree(window, "CRETree", wuxEnd);
    top = new CREEntryBag(nullptr, "Top", nullptr);
    representation = new CRERepresentationEntry(nullptr, rst);
    top->AddEntry(representation, 0, 1);
    root = new CRERootTreeItem(tree, top);
    repItem = new CRETreeItem(root, rst->GetName(), representation, WUXResList(wuxEnd));
    // One entry and one item for each group, in table order. Group(0) is therefore Highways,
    // Group(1) Streets and Group(2) Paths until a test changes the tree.
    for (TKVLutGroup_t* g = rst->GetFirstGroup(); g; g = rst->GetNextGroup(g)) {
      auto* entry = new CREGroupEntry(representation, rst, g);
      representation->AddEntry(entry, 0, 1);
      new CREGroupTreeItem(repItem, entry->GetName(), entry, 1);
    }
    // Counted at EvLow, so gUpdates is read after Drain.
    representation->AddCallback(
        CREUpdateEvent::Code, [](XOMEvent*) { ++gUpdates; }, EvLow, nullptr, nullptr);
  }
  // The entries and items that refer to the table go before it, and Drain delivers what their
  // destruction queued while the table still exists. The former hooks come back only after
  // ClipReset has emptied the test's list.
  void TearDown() override {
    ClipReset();
    top->DestroyEntries();
    // The root goes with the top bag.
    top->DestroyNow();
    tree->DestroyNow();
    Drain();
    rst->DestroyNow();
    TKVSetClipBoardHooks(former);
    ProjectFixture::TearDown();
  }
  // Goes by the present position in the tree, so the same index can mean another group after a
  // removal. Gives null if the item there is not a group item.
  CREGroupTreeItem* Group(int i) const { return dynamic_cast<CREGroupTreeItem*>(repItem->GetItem(i)); }

  const TKVClipBoardHooks* former = nullptr;
  RSTIndirect* rst = nullptr;
  YXTTree* tree = nullptr;
  CREEntryBag* top = nullptr;
  CRERepresentationEntry* representation = nullptr;
  CRERootTreeItem* root = nullptr;
  CRETreeItem* repItem = nullptr;
};

}  // namespace

// With three groups selected a group gives no menu, the representation
// item the three-entry one; one selected group offers the whole menu, with
// Paste only for a copied group of a table of the same kind.
TEST_F(CRETreeTest, MenusFollowTheSelectionAndTheClipboard) {
  // The first selection carries no modifier and starts afresh; the next two hold Control and add
  // to it.
  for (int i = 0; i < 3; ++i) tree->SelectAndHighligth(Group(i), i ? WUXModControl : 0);
  ASSERT_EQ(tree->GetSelectionCount(), 3);
  Group(1)->BuildMultiSelectionPopupMenu();
  EXPECT_EQ(Group(1)->GetPopupMenu(), nullptr);
  repItem->BuildMultiSelectionPopupMenu();
  EXPECT_EQ(Names(repItem->GetPopupMenu()),
            (std::vector<std::string>{"CREGroupTreeItemPopupCut", "CREGroupTreeItemPopupCopy", "SEPARATOR",
                                      "CREGroupTreeItemPopupRemove"}));

  tree->SelectAndHighligth(Group(0), 0);
  // Rebuilds the menu on each call, because the state of Paste is settled while building. The menu
  // it leaves behind is the one the later Choose works on.
  auto paste = [&] {
    Group(0)->BuildPopupMenu();
    return Group(0)->GetPopupMenu()->GetChildren().Find("CREGroupTreeItemPopupPaste")->IsSensitive() != 0;
  };
  EXPECT_FALSE(paste());
  EXPECT_EQ(Names(Group(0)->GetPopupMenu()),
            (std::vector<std::string>{"CREGroupTreeItemPopupNewStyle", "SEPARATOR", "CREGroupTreeItemPopupCut",
                                      "CREGroupTreeItemPopupCopy", "CREGroupTreeItemPopupPaste", "SEPARATOR",
                                      "CREGroupTreeItemPopupRename", "CREGroupTreeItemPopupRemove"}));
  // The clipboard entries carry their pictures, the cyan gone; the others
  // none.
  for (const char* name : {"CREGroupTreeItemPopupCut", "CREGroupTreeItemPopupCopy", "CREGroupTreeItemPopupPaste"}) {
    auto* entry = dynamic_cast<WUXPopupItem*>(Group(0)->GetPopupMenu()->GetChildren().Find(name));
    ASSERT_NE(entry, nullptr) << name;
    WUXImage* icon = entry->GetImage();
    ASSERT_NE(icon, nullptr) << name;
    ASSERT_EQ(icon->GetXSize(), 16);
    // Counting black too makes sure the drawing itself is still there: an icon wiped blank would
    // have no cyan either.
    int cyan = 0, black = 0;
    for (int i = 0; i < icon->GetXSize() * icon->GetYSize(); ++i) {
      const int r = icon->GetRedData()[i], g = icon->GetGreenData()[i], b = icon->GetBlueData()[i];
      cyan += r == 0 && g == 255 && b == 255;
      black += r == 0 && g == 0 && b == 0;
    }
    EXPECT_EQ(cyan, 0) << name;
    EXPECT_GT(black, 10) << name;
  }
  EXPECT_EQ(dynamic_cast<WUXPopupItem*>(Group(0)->GetPopupMenu()->GetChildren().Find("CREGroupTreeItemPopupRename"))
                ->GetImage(),
            nullptr);
  // The first refusal came from an empty clipboard. This one has a group copied from a table made
  // raster, which the user table must not accept.
  auto* raster = new RSTIndirect(0, "Image", 0);
  raster->SetRasterRST();
  const int rasterGroup = raster->CreateGroup("Classes", -1, 0);
  raster->CopyToClipboard(5, rasterGroup, -1, nullptr);
  EXPECT_FALSE(paste());
  Choose(Group(0)->GetPopupMenu(), "CREGroupTreeItemPopupCopy");
  EXPECT_TRUE(paste());
  raster->DestroyNow();
}

// The multi-selection Remove deletes the groups without a table event and
// the tree follows; the group menu's Remove goes through the table's event.
TEST_F(CRETreeTest, RemovedGroupsLeaveTheTableAndTheTree) {
  // Called at EvImmediate, so the count can be read straight after Choose, with no Drain between.
  rst->AddCallback(
      -1, [](XOMEvent*) { ++gTableEvents; }, EvImmediate, nullptr, nullptr);
  tree->SelectAndHighligth(Group(0), 0);
  tree->SelectAndHighligth(Group(2), WUXModControl);
  repItem->BuildMultiSelectionPopupMenu();
  Choose(repItem->GetPopupMenu(), "CREGroupTreeItemPopupRemove");
  Drain();
  EXPECT_EQ(gTableEvents, 0);
  EXPECT_EQ(gUpdates, 1);
  // Groups 0 and 2 are gone, and with them four of the six styles.
  EXPECT_EQ(Texts(repItem), (std::vector<std::string>{"Streets"}));
  EXPECT_EQ(rst->GetNumREPStyles(), 2);
  EXPECT_EQ(representation->GetCount(), 1);

  // Group(0) is now Streets, the one group left.
  tree->SelectAndHighligth(Group(0), 0);
  Group(0)->BuildPopupMenu();
  Choose(Group(0)->GetPopupMenu(), "CREGroupTreeItemPopupRemove");
  EXPECT_GT(gTableEvents, 0);
  EXPECT_EQ(repItem->GetCount(), 0);
  EXPECT_EQ(representation->GetCount(), 0);
  EXPECT_EQ(rst->GetNumREPStyles(), 0);
}

// The multi-selection Cut puts both groups on the clipboard as one table
// and takes them out of the table, the entry and the tree.
TEST_F(CRETreeTest, CutGroupsGoOntoTheClipboardAsOneTable) {
  tree->SelectAndHighligth(Group(0), 0);
  tree->SelectAndHighligth(Group(1), WUXModControl);
  repItem->BuildMultiSelectionPopupMenu();
  Choose(repItem->GetPopupMenu(), "CREGroupTreeItemPopupCut");
  Drain();
  EXPECT_EQ(Texts(repItem), (std::vector<std::string>{"Paths"}));
  EXPECT_EQ(rst->GetNumREPStyles(), 2);
  EXPECT_EQ(gUpdates, 1);
  ASSERT_EQ(gClip.size(), 1u);
  auto* copy = dynamic_cast<RST*>(gClip[0]);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->nKind, 5);
  EXPECT_NE(copy->GetGroupByName("Highways"), nullptr);
  EXPECT_NE(copy->GetGroupByName("Streets"), nullptr);
  // Two groups of two styles each, all in the single table on the clipboard.
  EXPECT_EQ(copy->GetNumREPStyles(), 4);
}

// A group the table announces gets an entry and a selected item; an
// unknown id makes nothing.
TEST_F(CRETreeTest, AnAnnouncedGroupGetsAnItem) {
  // The last argument is 1 here, unlike in SetUp, so that the table announces the group and the
  // tree has to make the entry and item itself.
  rst->CreateGroup("Tracks", -1, 1);
  // No group has the id 999, so the four texts below also prove that this event added nothing.
  rst->SendEvent(new RSTAddGroupEvent(999, nullptr, -1, -1, nullptr));
  Drain();
  EXPECT_EQ(Texts(repItem), (std::vector<std::string>{"Highways", "Streets", "Paths", "Tracks"}));
  EXPECT_TRUE(Group(3)->IsSelected());
  EXPECT_NE(representation->FindByName("Tracks"), nullptr);
  EXPECT_EQ(tree->FindItemWithReference(representation->FindByName("Tracks")), Group(3));
}

// Cut of a symbol file puts its name on the clipboard and unlinks it; the
// folder's Paste links it again.
TEST_F(CRETreeTest, ASymbolFileCutAndPastedIsLinkedAgain) {
  const std::string onDisk = dir.file("roads.sym");
  {
    // The style list serves only to create the file and is destroyed before the table links it.
    ARTStyleList_t* maker = ARTAllocStyleList();
    ASSERT_EQ(ARTCreateSymbolDataSet(maker, onDisk.c_str(), GDB_FORMAT_NATIVE), 1);
    ARTDestroyStyleList(maker);
  }
  ASSERT_EQ(rst->LinkSymbolDataSet(onDisk.c_str()), 1);
  // Later checks use the name the table reports, which need not be spelled like the path passed
  // in.
  const std::string name = rst->GetSymbolFileName(0);
  auto* symbology = new CRESymbologyEntry(nullptr, rst);
  top->AddEntry(symbology, 0, 1);
  auto* folder = new CRESymbologyTreeItem(root, symbology);
  auto* file = new CRESymbolFileEntry(symbology, rst, 0);
  symbology->AddEntry(file, 0, 1);
  auto* fileItem = new CRESymbolFileTreeItem(folder, file);
  EXPECT_EQ(std::string(fileItem->GetText()), name);
  folder->BuildPopupMenu();
  EXPECT_FALSE(folder->GetPopupMenu()->GetChildren().Find("CRESymbologyTreeItemPopupPaste")->IsSensitive());
  fileItem->BuildPopupMenu();
  Choose(fileItem->GetPopupMenu(), "CRESymFileTreeItemPopupCut");
  // Read without a Drain: the file has to be unlinked by the time Choose returns.
  EXPECT_EQ(rst->GetNumberOfSymbolFiles(), 0);
  ASSERT_EQ(gClip.size(), 1u);
  EXPECT_EQ(gClip[0]->nKind, 10);
  // Built again, since the earlier menu was made while the clipboard was empty and its Paste was
  // insensitive.
  folder->BuildPopupMenu();
  EXPECT_TRUE(folder->GetPopupMenu()->GetChildren().Find("CRESymbologyTreeItemPopupPaste")->IsSensitive());
  Choose(folder->GetPopupMenu(), "CRESymbologyTreeItemPopupPaste");
  EXPECT_EQ(rst->GetNumberOfSymbolFiles(), 1);
  EXPECT_EQ(rst->GetSymbolFileIndex(name.c_str()), 0);
}

}  // namespace cretree_test
