// The representation editor driven by a person at the X server, in a
// window of its own beside the started program: Ramp Colors, a group
// chosen in the tree and Add, a key typed into the new row, and Save, with
// the saved style table read back from its file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/gdb/core/lutkeyindex.h"
#include "base/low/nls.h"
#include "base/omxrst/artparams.h"
#include "base/omxrst/artstyle.h"
#include "base/omxrst/repbuilders.h"
#include "base/omxrst/rsttable.h"
#include "base/xom/dispatcher.h"
#include "base/xom/rect.h"
#include "cv/mapmodel/rst.h"
#include "cv/styles/chooserpanels.h"
#include "cv/styles/cretabs.h"
#include "cv/styles/repeditor.h"
#include "cv/styles/repeditorpanel.h"
#include "cv/styles/rsteditor.h"
#include "cv/styles/stylechoosers.h"
#include "cv/styles/stylegrids.h"
#include "gearkit/wpref.h"
#include "gearkit/wuutil.h"
#include "panels/onscreen.h"
#include "programstart.h"
#include "screenperson.h"
#include "testsupport.h"
#include "wux/display.h"
#include "wux/pixmap.h"
#include "wux/window.h"
#include "wux/yxt/yxtbutcon.h"
#include "wux/yxt/yxtbutconbar.h"
#include "wux/yxt/yxtbutcondefn.h"
#include "wux/yxt/yxttable.h"
#include "wux/yxt/yxttree.h"

namespace repeditoronx_test {

namespace {

using screenperson::OnProgramOr;
using screenperson::Person;

// Reads the colour of the style's first part and returns its red byte. The colours read here are
// greys or pure reds, so that one byte tells them apart. A null table, an unknown key or a style
// without a colour gives -1, which no colour byte can equal.
int Red(RSTAbstract* rst, const char* key) {
  ARTStyle_t* style = rst ? rst->GetStyleByKey(key) : nullptr;
  const void* value = nullptr;
  if (!style || ARTGetStyleParam(style, 0, ART_PARAM_COLOR, &value) != 0 || !value) return -1;
  return static_cast<const OMXColor2_t*>(value)->c.byte[0];
}

// The middle of the tool button with the label on the screen.
bool ButtonMiddle(CRERepresentationEditor* editor, const char* label, NWPoint* at) {
  // Works in the bar's own coordinates first: offset plus half the size, so a button at 40 that is
  // 24 wide gives 52. NWClientToScreen then turns the point into screen coordinates in place. The
  // button may be defined and yet not stand in the bar, hence the second null check.
  YXTButconBar* bar = editor->GetToolBar();
  YXTButcon* butcon = editor->GetButton(label) ? editor->GetButton(label)->FindButcon(bar) : nullptr;
  if (!butcon || !bar->GetPixmap()) return false;
  NWPoint p{butcon->GetXOff() + butcon->GetXSize() / 2, butcon->GetYOff() + butcon->GetYSize() / 2};
  // The conversion works on a local point, and the caller's point is written only on success.
  // After a failure it still holds its former value, so callers must test the result before they
  // click.
  if (!NWClientToScreen(onscreen::Hwnd(bar->GetPixmap()), &p)) return false;
  *at = p;
  return true;
}

// Like ButtonMiddle, for a table cell. It fails when the table has no pixmap yet or gives no
// rectangle for the cell, which lets a caller poll it until the cell can be clicked.
bool CellMiddle(YXTTable* table, int column, int row, NWPoint* at) {
  XOMRect cell;
  if (!table || !table->GetPixmap() || !table->GetCellRect(column, row, &cell)) return false;
  NWPoint p{cell.x + cell.width / 2, cell.y + cell.height / 2};
  if (!NWClientToScreen(onscreen::Hwnd(table->GetPixmap()), &p)) return false;
  *at = p;
  return true;
}

// Aims at the middle of the item's text, not of its whole row, so the click lands on the label. An
// item that is not drawn is refused before its text rectangle is used.
bool ItemMiddle(YXTTreeItem* item, NWPoint* at) {
  YXTTree* tree = item ? item->GetTree() : nullptr;
  if (!tree || !tree->GetPixmap() || !item->IsDrawn()) return false;
  const XOMRect& r = item->GetTextRect();
  NWPoint p{r.x + r.width / 2, r.y + r.height / 2};
  if (!NWClientToScreen(onscreen::Hwnd(tree->GetPixmap()), &p)) return false;
  *at = p;
  return true;
}

// Goes through every group and its entries and compares contents, not pointers. An entry's key can
// be null, so it is tested before the comparison, which needs a real string.
bool HasKey(RSTAbstract* rst, const std::string& key) {
  for (TKVLutGroup_t* g = rst->GetFirstGroup(); g; g = rst->GetNextGroup(g))
    for (TKVLutEntry_t* e = rst->GetFirstEntryByGroup(g->id); e; e = rst->GetNextEntryByGroup(e, g->id))
      if (e->key && key == e->key) return true;
  return false;
}

// The file names a colour's owner by code only, so a key's colour takes two steps: key to code in
// the first map, then code to red in the second.
struct SavedTable {
  std::map<std::string, int> codeOfKey;
  std::map<int, int> redOfCode;
};

// "Entry= <id> <code> "<key>" ..." in the look-up section; a code's first
// line "<code> , <part>, ..." in the codes section, then its "Color = ...;
// RGB ;r;g;b".
SavedTable ReadSaved(const std::string& path) {
  SavedTable table;
  std::istringstream in(ReadFile(path));
  std::string line;
  // Set between the "Repcodes" line and "EndTable". Colour lines outside that section are passed
  // over, while "Entry=" lines are taken wherever they stand.
  bool codes = false;
  // The code that the following colour lines belong to. It stays -1 until the first part line is
  // read, and no colour is recorded before that.
  int code = -1;
  while (std::getline(in, line)) {
    if (line.rfind("Repcodes", 0) == 0) {
      codes = true;
      continue;
    }
    if (line.rfind("EndTable", 0) == 0) codes = false;
    int id = 0, entryCode = 0;
    // One byte more than the 127 characters the scan below may store, which leaves room for the
    // terminating zero.
    char key[128] = {0};
    // All three conversions must succeed. An entry with an empty key stops at two, because the
    // bracket conversion needs at least one character, and is not recorded.
    if (std::sscanf(line.c_str(), "Entry= %d %d \"%127[^\"]\"", &id, &entryCode, key) == 3) {
      table.codeOfKey[key] = entryCode;
      continue;
    }
    if (!codes) continue;
    int part = 0;
    // The first character must be a digit because %d skips leading blanks, so an indented row of
    // numbers could otherwise pass for a new part. The cast is needed since isdigit is undefined
    // for negative char values. The scan writes straight into code, so "2 , 0" makes 2 the owner
    // of the colours that follow.
    if (!line.empty() && std::isdigit(static_cast<unsigned char>(line[0])) &&
        std::sscanf(line.c_str(), "%d , %d", &code, &part) == 2)
      continue;
    // Only the red figure is kept: "RGB ;128;128;128" under code 2 records 128 for 2. If a code
    // has several colour lines, the last one wins. The test for npos comes before the scan, which
    // would otherwise start outside the line.
    const size_t rgb = line.find("RGB ;");
    int r = 0, g = 0, b = 0;
    if (code >= 0 && line.find("Color") != std::string::npos && rgb != std::string::npos &&
        std::sscanf(line.c_str() + rgb, "RGB ;%d;%d;%d", &r, &g, &b) == 3)
      table.redOfCode[code] = r;
  }
  return table;
}

// A cell without text gives "", since a std::string must not be made from a null pointer.
std::string CellText(YXTTable* table, int column, int row) {
  const char* text = static_cast<const char*>(table->GetCellValue(column, row, wuxText));
  return text ? text : "";
}

}  // namespace

// Left out for now: in a whole-suite run the keys typed into the new key's
// cell often do not reach its open editor, though they do whenever the
// case runs alone; the cause is not found yet.
TEST(RepEditorOnX, DISABLED_APersonRampsAddsAStyleTypesItsKeyAndSaves) {
  // GTEST_SKIP returns from the test body, so it has to stand before anything that starts the
  // program.
  if (!screenperson::OnXServer()) GTEST_SKIP() << "runs on an X server only";
  IN_FRESH_PROCESS([] {
    TempDir dir;
    ASSERT_NE(programstart::StartOnNewImage(dir, 8, 8, 1), nullptr);
    programstart::Settle();
    gpoDispatcher->InstallGUIDispatcher(WUXProcessEvent);

    auto* rst = new RSTIndirect(1, "Classes", 0);
    const int group = rst->CreateGroup("Classes", -1, 0);
    // The middle grey is off the ramp on purpose. Between 0 and 255 the middle row must become 128
    // (127.5 rounded up), so finding 128 instead of 40 proves that the button worked.
    const int greys[] = {0, 40, 255};
    for (int i = 0; i < 3; ++i) {
      const std::string key = std::to_string(i + 1);
      rst->CreateDefaultREPStyle(key.c_str(), group, -1, 0);
      const OMXColor2_t colour = OMXMakeRGB(greys[i], greys[i], greys[i]);
      // The code is looked up by key, not assumed from the loop counter, because the style was
      // created with -1 in place of a code.
      rst->AddPart(rst->GetREPCodeByKey(key.c_str()), REPCreateLineSolidPart(1000, &colour, 0.0, 0, 0, 0.0), 0);
    }
    const std::string saved = dir.file("classes.rst");
    auto* window = new WUXWindow(WUXDisplay::GetDefaultDisplay(), "RepEditorW", wuxTitle, "Representation Editor",
                                 wuxXSize, 640, wuxYSize, 360, wuxEnd);
    auto* editor = new CRERepresentationEditor(window, "RepEditorA", WUXResList(wuxXSize, 620, wuxYSize, 340, wuxEnd));
    editor->AddRST(rst, 0);
    // The callback below is a lambda without captures. It can still reach statics, so the path and
    // the table are handed to it this way and must be set before the Save button is clicked.
    static std::string target;
    static RSTAbstract* table = nullptr;
    target = saved;
    table = rst;
    // The test does the writing itself: when the editor sends its save request, this callback
    // saves the table to the target path.
    editor->AddCallback(
        CRESaveRSTRequestedEvent::Code, [](XOMEvent*) { table->Save(target.c_str(), 0); }, EvImmediate, nullptr,
        nullptr);
    window->Popup(0, static_cast<const WUXArray*>(nullptr));
    // The table was added before this call, which brings the editor's rows and tree up to date
    // with it. Settle then comes before the person looks for anything on the screen.
    editor->UpdateAll();
    programstart::Settle();

    // Inside this lambda the editor and the table are read only through OnProgramOr, whose second
    // argument is the value to give in place of a result. Checks added here should do the same. A
    // failed ASSERT leaves this lambda only, not the test.
    screenperson::WithPerson([&](const Person& p) {
      ASSERT_NE(p.WaitForWindow("Representation Editor").xid, 0u);
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      NWPoint at{};
      ASSERT_TRUE(OnProgramOr([&] { return ButtonMiddle(editor, "@RampColors:Ramp Colors", &at); }, false));
      p.Click(at.x, at.y);
      // The click is handled some time after it is sent, so the result is polled for up to five
      // seconds. The substitute -2 differs from 128 and also from the -1 that Red returns for a
      // missing style.
      EXPECT_TRUE(Person::WaitUntil([&] { return OnProgramOr([&] { return Red(rst, "2"); }, -2) == 128; },
                                    std::chrono::seconds(5)))
          << "the middle row is not ramped";

      YXTTree* tree = OnProgramOr([&] { return editor->GetTabControl()->GetCurrentTab()->GetTree(); },
                                  static_cast<YXTTree*>(nullptr));
      ASSERT_NE(tree, nullptr);
      ASSERT_TRUE(OnProgramOr(
          [&] {
            // The last child of the root's first branch is the group to click. The count is tested
            // first because an empty branch would ask for item -1.
            YXTTreeItem* classes = tree->GetRoot() ? tree->GetRoot()->GetItem(0) : nullptr;
            return classes && classes->GetCount() ? ItemMiddle(classes->GetItem(classes->GetCount() - 1), &at) : false;
          },
          false))
          << "the group does not show in the tree";
      p.Click(at.x, at.y);
      // The selection is not polled, so this pause gives the program time to take it before Add is
      // clicked.
      std::this_thread::sleep_for(std::chrono::milliseconds(400));
      ASSERT_TRUE(OnProgramOr([&] { return ButtonMiddle(editor, "@@Add", &at); }, false));
      p.Click(at.x, at.y);
      ASSERT_TRUE(Person::WaitUntil([&] { return OnProgramOr([&] { return rst->GetNumREPStyles(); }, 0) == 4; },
                                    std::chrono::seconds(5)))
          << "Add made no style";
      // The style table and the editor's rows are waited for separately: the new style may be in
      // the table before it has a row, and the next step searches the displayed cells.
      ASSERT_TRUE(Person::WaitUntil(
          [&] { return OnProgramOr([&] { return static_cast<int>(editor->GetRows().size()); }, 0) == 4; },
          std::chrono::seconds(5)));

      int row = -1;
      ASSERT_TRUE(OnProgramOr(
          [&] {
            // Column 1 holds the values. The text is compared with what NLSLookup returns, not
            // with a fixed English string. The loop does not stop at a match, so the last matching
            // row is taken; with none, row stays -1 and no cell is asked for.
            for (int r = 0; r < editor->GetTable()->GetRows(); ++r)
              if (CellText(editor->GetTable(), 1, r) == NLSLookup("@NewValue:New Value")) row = r;
            return row >= 0 && CellMiddle(editor->GetTable(), 1, row, &at);
          },
          false))
          << "the new row does not show";
      // A second click on the cell opens its editor; on a loaded machine
      // the pair can come too far apart to count, and the person clicks
      // again, as one does.
      bool editing = false;
      // Each attempt waits up to three seconds, nine in all. The loop ends as soon as the cell is
      // being edited, because further clicks would go to the open editor.
      for (int attempt = 0; attempt < 3 && !editing; ++attempt) {
        p.Click(at.x, at.y);
        p.Click(at.x, at.y);
        editing =
            Person::WaitUntil([&] { return OnProgramOr([&] { return editor->GetTable()->IsEditing() != 0; }, false); },
                              std::chrono::seconds(3));
      }
      ASSERT_TRUE(editing) << "the cell's editor did not open";
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      // The click put the cursor where it fell: the person goes to the end
      // and rubs the text out.
      p.Key(XK_End);
      // Twelve strokes cover the nine characters of "New Value" with some to spare, and at the
      // start of the text the extra ones delete nothing. A longer default text would need more.
      for (int i = 0; i < 12; ++i) p.Key(XK_BackSpace);
      p.Type("7");
      p.Key(XK_Return);
      // Both halves matter: the new key must be there and the default one gone, which shows that
      // the style was renamed and not joined by another.
      EXPECT_TRUE(Person::WaitUntil(
          [&] {
            return OnProgramOr([&] { return HasKey(rst, "7") && !HasKey(rst, NLSLookup("@NewValue:New Value")); },
                               false);
          },
          std::chrono::seconds(5)))
          << "the typed key did not reach the table";
      // The check before this one read the style table; this one reads the displayed cells, so a
      // row that kept its old text is caught. On failure the message lists all the values,
      // separated by bars.
      EXPECT_TRUE(OnProgramOr(
          [&] {
            for (int r = 0; r < editor->GetTable()->GetRows(); ++r)
              if (CellText(editor->GetTable(), 1, r) == "7") return true;
            return false;
          },
          false))
          << "the table does not show the new key: "
          << OnProgramOr(
                 [&] {
                   std::string all;
                   for (int r = 0; r < editor->GetTable()->GetRows(); ++r)
                     all += CellText(editor->GetTable(), 1, r) + "|";
                   return all;
                 },
                 std::string());

      ASSERT_TRUE(OnProgramOr([&] { return ButtonMiddle(editor, "@@Save", &at); }, false));
      p.Click(at.x, at.y);
      EXPECT_TRUE(Person::WaitUntil([&] { return access(saved.c_str(), F_OK) == 0; }, std::chrono::seconds(5)));
    });

    // The file read back as a table of its own.
    // The saved file read as the text it is, without the program's reader:
    // the look-up lines give each key's code, the code's lines its colour.
    const SavedTable back = ReadSaved(saved);
    // The three first keys and "7". A leftover default key would make it five.
    EXPECT_EQ(back.codeOfKey.size(), 4u);
    ASSERT_TRUE(back.codeOfKey.count("7"));
    // Pairs of key and expected red. Key 2 started at 40, so 128 shows that the ramp reached the
    // file as well as the screen. The colour of "7" is not checked.
    const int expected[][2] = {{1, 0}, {2, 128}, {3, 255}};
    for (const auto& e : expected) {
      const std::string key = std::to_string(e[0]);
      ASSERT_TRUE(back.codeOfKey.count(key)) << key;
      const auto red = back.redOfCode.find(back.codeOfKey.at(key));
      ASSERT_NE(red, back.redOfCode.end()) << key;
      EXPECT_EQ(red->second, e[1]) << key;
    }
  });
}

// A person picks a style in the style chooser's grid: the clicked cell's
// style reaches the chooser's editor, and Apply gives it to the edited
// code.
TEST(RepEditorOnX, AStyleClickedInTheChoosersGridReachesItsEditorAndApply) {
  if (!screenperson::OnXServer()) GTEST_SKIP() << "runs on an X server only";
  IN_FRESH_PROCESS([] {
    TempDir dir;
    ASSERT_NE(programstart::StartOnNewImage(dir, 8, 8, 1), nullptr);
    programstart::Settle();
    gpoDispatcher->InstallGUIDispatcher(WUXProcessEvent);

    // Ready-made line styles in a table file, and the edited table's grey
    // line.
    auto* offered = new RSTIndirect(1, "Offered", 0);
    const int offeredGroup = offered->CreateGroup("Lines", -1, 0);
    // Three different reds, none equal to the edited style's 90, so one byte tells which style a
    // cell or the editor holds.
    const int reds[] = {10, 120, 230};
    for (int i = 0; i < 3; ++i) {
      const std::string key = std::to_string(i + 1);
      offered->CreateDefaultREPStyle(key.c_str(), offeredGroup, -1, 0);
      const OMXColor2_t colour = OMXMakeRGB(reds[i], 0, 0);
      offered->AddPart(offered->GetREPCodeByKey(key.c_str()), REPCreateLineSolidPart(1000, &colour, 0.0, 0, 0, 0.0), 0);
    }
    const std::string offeredPath = dir.file("offered.rst");
    // The chooser is to read these styles from the file, so the save must have succeeded before
    // the table in memory is destroyed.
    ASSERT_EQ(offered->Save(offeredPath.c_str(), 0), 1);
    offered->DestroyNow();

    auto* edited = new RSTIndirect(1, "Edited", 0);
    const int group = edited->CreateGroup("Roads", -1, 0);
    edited->CreateDefaultREPStyle("road", group, -1, 0);
    const int code = edited->GetREPCodeByKey("road");
    const OMXColor2_t grey = OMXMakeRGB(90, 90, 90);
    edited->AddPart(code, REPCreateLineSolidPart(1000, &grey, 0.0, 0, 0, 0.0), 0);

    WPrefSet("CRE_STYLE_CHOOSER_WINDOW_ASPECT", "TRUE");
    const char* title = "Style Selector";
    auto* chooser = new CREStyleChooserPanel(WUXDisplay::GetDefaultDisplay(), title, edited, code, 2, 0);
    // The path is handed over directly and before the window pops up, so the person need not go
    // through a file dialog.
    chooser->GetFileChooser()->BrowseChosen(offeredPath.c_str());
    chooser->Popup();
    programstart::Settle();
    // Exactly one tab is expected, the one for lines. Being an ASSERT, it also guards the next
    // step, since front() on an empty vector is undefined.
    ASSERT_EQ(chooser->GetTabNames(), (std::vector<std::string>{"LineStyleChooserTab"}));
    CREChooserTab* tab = chooser->GetTabs().front();

    screenperson::WithPerson([&](const Person& p) {
      ASSERT_NE(p.WaitForWindow(title).xid, 0u);
      NWPoint cell{}, apply{};
      ASSERT_TRUE(Person::WaitUntil(
          [&] {
            return OnProgramOr(
                [&] {
                  // Column 1 of row 0 is the second cell, counted from zero. It must hold a style
                  // record as well as have a rectangle. Both click points are taken in the same
                  // poll, so the wait ends only when the cell and the Apply button can both be
                  // found.
                  YXTTable* grid = tab->GetGrid()->GetTable();
                  return tab->GetGrid()->GetCellRecord(1, 0) && CellMiddle(grid, 1, 0, &cell) &&
                         onscreen::Middle(chooser->GetWindow()->FindElement("PropApplyB"), &apply);
                },
                false);
          },
          std::chrono::seconds(5)))
          << "the grid shows no second cell";
      // Takes a style instead of a key, because the styles in the grid and in the editor are
      // reached directly. The cast to int is required: a lambda with a deduced return type must
      // return the same type everywhere, and the early return gives the int -1.
      const auto red = [](ARTStyle_t* style) {
        const void* value = nullptr;
        if (!style || ARTGetStyleParam(style, 0, ART_PARAM_COLOR, &value) != 0 || !value) return -1;
        return static_cast<int>(static_cast<const OMXColor2_t*>(value)->c.byte[0]);
      };
      EXPECT_EQ(OnProgramOr([&] { return red(tab->GetGrid()->GetCellRecord(1, 0)->style); }, -2), 120)
          << "the grid's cells follow the file's order";
      // Reads the editor's style anew on each call, so it serves for polling and for the failure
      // message alike.
      const auto editorRed = [&] {
        return OnProgramOr([&] { return red(chooser->GetStyleEditor()->GetEditor()->GetStyle()); }, -2);
      };
      // The editor starts with the edited code's own grey. Having seen 90 here, a later 120 can
      // only have come from the click.
      EXPECT_EQ(editorRed(), 90);
      p.Click(cell.x, cell.y);
      EXPECT_TRUE(Person::WaitUntil([&] { return editorRed() == 120; }, std::chrono::seconds(5)))
          << "the clicked style is not in the editor: " << editorRed();
      // Read after the editor has taken the new style and before Apply is clicked, the one moment
      // at which the two must differ: 120 in the editor, 90 in the table.
      EXPECT_EQ(OnProgramOr([&] { return Red(edited, "road"); }, -2), 90) << "the pick alone changed the table";
      p.Click(apply.x, apply.y);
      EXPECT_TRUE(Person::WaitUntil([&] { return OnProgramOr([&] { return Red(edited, "road"); }, -2) == 120; },
                                    std::chrono::seconds(5)))
          << "Apply did not give the picked style to the code";
    });
    // The chooser was built on the edited table, so it goes first and the table after it.
    chooser->DestroyNow();
    edited->DestroyNow();
  });
}

}  // namespace repeditoronx_test
