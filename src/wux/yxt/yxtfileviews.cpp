// The list and detailed views of the file selector's table, their cell
// drawers and pictures, and the switcher between them.
#include "wux/yxt/yxtfileviews.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "base/low/debug.h"
#include "base/low/impexit.h"
#include "base/low/nls.h"
#include "base/xom/color.h"
#include "base/xom/rect.h"
#include "wux/display.h"
#include "wux/drawcontext.h"
#include "wux/events.h"
#include "wux/image.h"
#include "wux/pixmap.h"
#include "wux/pixmapbutton.h"
#include "wux/scrollbar.h"
#include "wux/yxt/yxtdraw.h"
#include "wux/yxt/yxtfileselector.h"
#include "wux/yxt/yxtresources.h"

namespace {

// Cyan marks the pixels that take the colour of what lies behind.
const char* const kFolder[] = {"15 14 3 1",
                               ". c #00FFFF",
                               "# c #000000",
                               "y c #FFE080",
                               "...............",
                               "...............",
                               ".#####.........",
                               "#yyyyy#........",
                               "#yyyyy########.",
                               "#yyyyyyyyyyyy#.",
                               "#yyyyyyyyyyyy#.",
                               "#yyyyyyyyyyyy#.",
                               "#yyyyyyyyyyyy#.",
                               "#yyyyyyyyyyyy#.",
                               "#yyyyyyyyyyyy#.",
                               "#yyyyyyyyyyyy#.",
                               "##############.",
                               "...............",
                               nullptr};
// The first string of XPM data gives width, height, number of colours and characters per pixel.
// Here that asks for 3 colour lines and then 22 rows of 24 characters, so a change to the drawing
// must keep these numbers in step.
const char* const kUpFolder[] = {"24 22 3 1",
                                 ". c #00FFFF",
                                 "# c #000000",
                                 "y c #FFE080",
                                 "........................",
                                 "........................",
                                 "..................#.....",
                                 ".................###....",
                                 "................#####...",
                                 "...............#######..",
                                 "..#####.......#########.",
                                 ".#yyyyy#..........##....",
                                 ".#yyyyy##########.##....",
                                 ".#yyyyyyyyyyyyyy#.##....",
                                 ".#yyyyyyyyyyyyyy#.##....",
                                 ".#yyyyyyyyyyyyyy#.##....",
                                 ".#yyyyyyyyyyyyyy#.##....",
                                 ".#yyyyyyyyyy########....",
                                 ".#yyyyyyyyyy########....",
                                 ".#yyyyyyyyyyyyyy#.......",
                                 ".#yyyyyyyyyyyyyy#.......",
                                 ".#yyyyyyyyyyyyyy#.......",
                                 ".################.......",
                                 "........................",
                                 "........................",
                                 "........................",
                                 nullptr};
// A fourth colour, white for the middle of the spark, makes the header say 4. A colour line added
// without raising that number would be read as the first row of pixels.
const char* const kNewFolder[] = {"24 22 4 1",
                                  ". c #00FFFF",
                                  "# c #000000",
                                  "y c #FFE080",
                                  "w c #FFFFFF",
                                  "........................",
                                  ".................#.#.#..",
                                  "...................#....",
                                  ".................##w##..",
                                  "...................#....",
                                  ".................#.#.#..",
                                  "..#####.................",
                                  ".#yyyyy#................",
                                  ".#yyyyy##########.......",
                                  ".#yyyyyyyyyyyyyy#.......",
                                  ".#yyyyyyyyyyyyyy#.......",
                                  ".#yyyyyyyyyyyyyy#.......",
                                  ".#yyyyyyyyyyyyyy#.......",
                                  ".#yyyyyyyyyyyyyy#.......",
                                  ".#yyyyyyyyyyyyyy#.......",
                                  ".#yyyyyyyyyyyyyy#.......",
                                  ".#yyyyyyyyyyyyyy#.......",
                                  ".#yyyyyyyyyyyyyy#.......",
                                  ".################.......",
                                  "........................",
                                  "........................",
                                  "........................",
                                  nullptr};
const char* const kHome[] = {"24 22 5 1",
                             ". c #00FFFF",
                             "# c #000000",
                             "w c #FFFFFF",
                             "g c #808080",
                             "r c #C04040",
                             "........................",
                             "........................",
                             "...........##...........",
                             "..........#rr#..........",
                             ".........#rrrr#.........",
                             "........#rrrrrr#........",
                             ".......#rrrrrrrr#.......",
                             "......#rrrrrrrrrr#......",
                             ".....#rrrrrrrrrrrr#.....",
                             "....#rrrrrrrrrrrrrr#....",
                             "...#rrrrrrrrrrrrrrrr#...",
                             ".....##############.....",
                             ".....#wwwwwwwwwwww#.....",
                             ".....#wwwwwwwwwwww#.....",
                             ".....#wwww####wwww#.....",
                             ".....#wwww#gg#wwww#.....",
                             ".....#wwww#gg#wwww#.....",
                             ".....#wwww#gg#wwww#.....",
                             ".....#wwww#gg#wwww#.....",
                             ".....#wwww#gg#wwww#.....",
                             ".....##############.....",
                             "........................",
                             nullptr};
// The switcher's pictures keep their cyan when GetIcon builds them; the YXTFileSelectorViews
// constructor then swaps it for the control colour.
const char* const kListView[] = {"22 22 3 1",
                                 ". c #00FFFF",
                                 "# c #000000",
                                 "y c #FFE080",
                                 "......................",
                                 "......................",
                                 "......................",
                                 "..#yy.......#yy.......",
                                 "..yyy.#####.yyy.#####.",
                                 "..yyy.......yyy.......",
                                 "......................",
                                 "......................",
                                 "..#yy.......#yy.......",
                                 "..yyy.#####.yyy.#####.",
                                 "..yyy.......yyy.......",
                                 "......................",
                                 "......................",
                                 "..#yy.......#yy.......",
                                 "..yyy.#####.yyy.#####.",
                                 "..yyy.......yyy.......",
                                 "......................",
                                 "......................",
                                 "..#yy.......#yy.......",
                                 "..yyy.#####.yyy.#####.",
                                 "..yyy.......yyy.......",
                                 "......................",
                                 nullptr};
const char* const kDetailedView[] = {"22 22 3 1",
                                     ". c #00FFFF",
                                     "# c #000000",
                                     "y c #FFE080",
                                     "......................",
                                     "......................",
                                     "......................",
                                     "..#yy.................",
                                     "..yyy.######..##.###..",
                                     "..yyy.................",
                                     "......................",
                                     "......................",
                                     "..#yy.................",
                                     "..yyy.######..##.###..",
                                     "..yyy.................",
                                     "......................",
                                     "......................",
                                     "..#yy.................",
                                     "..yyy.######..##.###..",
                                     "..yyy.................",
                                     "......................",
                                     "......................",
                                     "..#yy.................",
                                     "..yyy.######..##.###..",
                                     "..yyy.................",
                                     "......................",
                                     nullptr};
// Both arrows are 12 by 11 pixels, so the heading's text and arrow keep their places when the sort
// direction flips.
const char* const kSortUp[] = {"12 11 2 1",    ". c #00FFFF",  "# c #000000",  "............", "............",
                               "............", ".....##.....", "....####....", "...######...", "..########..",
                               ".##########.", "............", "............", "............", nullptr};
const char* const kSortDown[] = {"12 11 2 1",    ". c #00FFFF",  "# c #000000",  "............", "............",
                                 "............", ".##########.", "..########..", "...######...", "....####....",
                                 ".....##.....", "............", "............", "............", nullptr};

// Must stay equal to the "." entry of the pictures, #00FFFF, or the background pixels would no
// longer be matched and would show as cyan.
const XOMColor kCyan(0, 255, 255);
// Serves both as the fill of highlighted cells and as the colour behind the selected folder
// picture, so the picture blends into the highlight.
const XOMColor kSelected(0, 0, 140);
const XOMColor kWhite(255, 255, 255);
const XOMColor kHeading(190, 190, 190);

// The folder picture on white and on the highlight, made once.
WUXImage* gFolderImages[2] = {};
// The first index is 1 for ascending, the second is 1 when the colour behind is kHeading. An
// ascending arrow on the heading's grey is therefore gArrowImages[1][1].
WUXImage* gArrowImages[2][2] = {};
bool gImagesWatched = false;

// Works through references to the slots, so each one is really set to null after its delete and
// the getters cannot hand out a freed picture.
void FreeImages() {
  for (WUXImage*& image : gFolderImages) {
    delete image;
    image = nullptr;
  }
  for (auto& pair : gArrowImages)
    for (WUXImage*& image : pair) {
      delete image;
      image = nullptr;
    }
}

// Called by each getter before it builds anything. The flag keeps FreeImages from being registered
// again on every draw.
void WatchImages() {
  if (gImagesWatched) return;
  gImagesWatched = true;
  IMPAtExit(FreeImages);
}

WUXImage* FolderImage(int selected) {
  WatchImages();
  // A reference to the slot, so the assignment below fills the cache itself. If building fails the
  // slot stays null, the caller gets null and the next call tries again.
  WUXImage*& image = gFolderImages[selected ? 1 : 0];
  if (!image) image = BuildWUXImageFromXPMData(kFolder, &kCyan, selected ? &kSelected : &kWhite);
  return image;
}

// The arrow on the heading's grey or on the control colour.
WUXImage* ArrowImage(int ascending, const XOMColor& behind) {
  WatchImages();
  // The comparison with kHeading picks the slot, while the picture itself is built on the colour
  // that was passed in.
  WUXImage*& image = gArrowImages[ascending ? 1 : 0][behind == kHeading ? 1 : 0];
  if (!image) image = BuildWUXImageFromXPMData(ascending ? kSortUp : kSortDown, &kCyan, &behind);
  return image;
}

// The fallback of 15 is the width of kFolder, so names stay indented by the same amount even when
// the picture could not be built.
int FolderWidth() { return FolderImage(0) ? FolderImage(0)->GetXSize() : 15; }

// A folder's cell: its picture, then its name.
void DrawFolderCell(WUXDrawContext* context, int, int, const XOMRect* content, YXTCell_t* cell, int highlighted) {
  if (!context || !content || !cell) return;
  XOMRect clip(*content);
  XOMColor color;
  // A foreground set on the cell wins over the highlight; only cells without one switch between
  // white and black text.
  if (cell->foreground)
    color = *cell->foreground;
  else
    color.SetByName(highlighted ? "White" : "Black");
  context->Change(wuxClipRect, &clip, wuxDrawColor, &color, wuxEnd);
  if (WUXImage* image = FolderImage(highlighted)) {
    // The height is cut to the cell's and the rest is split evenly. The 14 pixel picture in a cell
    // 20 high starts 3 pixels down; in a cell 10 high it is drawn 10 high from the top.
    const int h = std::min(image->GetYSize(), content->height);
    const int y = content->y + (content->height - h) / 2;
    context->DrawImage(image, 0, 0, content->x, y, std::min(image->GetXSize(), content->width), h);
  }
  // With the 15 pixel picture the name starts 17 pixels in. A column narrower than that gives a
  // text width of 0, never a negative one.
  const int shift = FolderWidth() + 2;
  XOMRect text(content->x + shift, content->y, std::max(0, content->width - shift), content->height);
  if (cell->text) context->DrawText(&text, WUXJLeft, cell->text);
}

// The sort column's heading: its arrow at the right edge, its text in black.
void DrawArrowHeading(WUXDrawContext* context, int, int, const XOMRect* content, YXTCell_t* cell, int) {
  if (!context || !content || !cell) return;
  // The direction is a number carried in the pointer-sized user data, put there by the detailed
  // view's FillTable. It is never followed as a pointer.
  const int ascending = static_cast<int>(reinterpret_cast<intptr_t>(cell->userData));
  const XOMColor behind = cell->background ? *cell->background : kHeading;
  XOMRect clip(*content);
  const XOMColor black(0, 0, 0);
  context->Change(wuxClipRect, &clip, wuxDrawColor, &black, wuxEnd);
  if (WUXImage* image = ArrowImage(ascending, behind)) {
    // Leaves 2 pixels free at the right edge: in a heading 100 wide starting at 0, the 12 pixel
    // arrow begins at 86.
    const int x = content->x + content->width - image->GetXSize() - 2;
    // In a cell lower than the arrow this lands above the content, and the clip rectangle set
    // earlier cuts off what sticks out.
    const int y = content->y + (content->height - image->GetYSize()) / 2;
    context->DrawImage(image, 0, 0, x, y, image->GetXSize(), image->GetYSize());
  }
  if (cell->text) context->DrawText(content, cell->justification, cell->text);
}

// Fills a highlighted cell that shows a name; an empty one stays white.
void PaintHighlight(YXTTable*, WUXDrawContext* context, const XOMRect* background, bool named) {
  context->Change(wuxDrawColor, named ? &kSelected : &kWhite, wuxEnd);
  context->FillRectangle(background->x, background->y, background->width, background->height);
}

// In the list view each cell stands for one entry, so the cell's own text decides whether it is
// painted as selected.
void ListHighlight(YXTTable* table, WUXDrawContext* context, int, int, const XOMRect* background, YXTCell_t* cell,
                   int) {
  PaintHighlight(table, context, background, cell && cell->text && *cell->text);
}

// The name in column 0 decides for the whole row. A folder has an empty size cell, and judging
// that cell by its own text would leave a white gap in the highlighted row.
void DetailedHighlight(YXTTable* table, WUXDrawContext* context, int, int row, const XOMRect* background, YXTCell_t*,
                       int) {
  YXTCell_t* name = table ? table->GetYXTCell(0, row) : nullptr;
  PaintHighlight(table, context, background, name && name->text && *name->text);
}

// Emptied cells keep the white of the filled ones.
void ClearToWhite(YXTTable* table, int column, int row, int columns, int rows) {
  table->ClearCell(column, row, columns, rows);
  for (int r = row; r < row + rows; ++r)
    for (int c = column; c < column + columns; ++c) table->SetCellValues(c, r, wuxBackground, &kWhite, wuxEnd);
}

int TextWidth(YXTTable* table, const char* text) {
  int w = 0, h = 0;
  WUXStringSize(table, text, &w, &h, -1);
  return w;
}

// Compares byte by byte, so capitals come before small letters: "Zoo" sorts ahead of "apple".
int CompareNames(const YXTFileEntry& a, const YXTFileEntry& b) { return std::strcmp(a.name.c_str(), b.name.c_str()); }

// Folders lead the entries and are sorted apart from the files.
template <class Less>
void SortParts(YXTFileEntry* entries, int count, Less less) {
  // An empty or null list has nothing to order, and returning here keeps the pointer arithmetic
  // below on a real array.
  if (!entries || count <= 0) return;
  // Counts the leading entries that are not files to find the border. For folder b, folder a, file
  // z, file c it stops at 2, and the two halves are sorted separately. A folder placed after a
  // file would be sorted among the files, so the store must deliver folders first.
  int folders = 0;
  while (folders < count && entries[folders].kind != YXTEntryFile) ++folders;
  // The stable sort leaves entries that compare equal, such as files of the same size, in the
  // order they had before.
  std::stable_sort(entries, entries + folders, less);
  std::stable_sort(entries + folders, entries + count, less);
}

}  // namespace

XOMColor YXTFileSelectorHighlightColor() { return kSelected; }

WUXImage* YXTFileSelectorPicture(YXTFilePicture which, const XOMColor* behind) {
  // The order has to follow the values of YXTFilePicture, because the enum value is the index.
  static const char* const* const pictures[] = {kUpFolder, kNewFolder, kHome, kFolder};
  const int i = static_cast<int>(which);
  if (i < 0 || i > 3) return nullptr;
  // Builds a new picture on each call, unlike FolderImage and ArrowImage, which keep theirs. The
  // cyan is named for replacement only when there is a colour to put in its place.
  return BuildWUXImageFromXPMData(pictures[i], behind ? &kCyan : nullptr, behind);
}

// --- selection, shared by both views -------------------------------------------

void YXTFileSelectorView::UpdateFromSelection(YXTTable* table, YXTEntriesManager* store) {
  // The selection is matched by name and not by position, since sorting moves entries around. A
  // selected name that the store no longer finds gives a negative index and is passed over.
  if (!table || !store) return;
  table->RemoveHighlight(-32768, -32768, 0, 0, 0);
  for (const YXTFileEntry& s : store->GetSelection()) {
    const int i = store->GetIndexByName(s.name.c_str());
    if (i >= 0) Highlight(table, i, 1);
  }
  // One draw after all the marks are set, instead of one for each selected entry.
  table->Draw(0);
}

void YXTFileSelectorView::HandleSelection(YXTFileSelector* panel, YXTTable* table, YXTEntriesManager* store,
                                          WUXButtonEvent* press) {
  DebugOver(2, SelectionTrace());
  if (!table || !store || !press) return;
  int column = 0, row = 0;
  // Headings are row -1, so a press on one ends here and leaves the selection as it was, as does a
  // press that hits no cell.
  if (!table->ScreenToCell(press, &column, &row) || column < 0 || row < 0) return;
  // The view translates the cell: the list view counts down its columns, while the detailed view
  // uses the row alone.
  const int entry = EntryAt(column, row);
  // A cell behind the last entry counts as empty space, and pressing it drops the selection. This
  // path returns before the final Draw.
  if (entry < 0 || entry >= store->GetCount()) {
    store->FlushSelection();
    table->RemoveHighlight(-32768, -32768, 0, 0, 1);
    return;
  }
  // Keeps the three lowest modifier bits, and only for style 1; in other styles the value is 0 and
  // every press is a plain one.
  const int modifier = panel && panel->GetFileSelectorStyle() == 1 ? press->GetModifier() & 7 : 0;
  switch (modifier) {
    case 0:
      // A plain press replaces the selection and makes the entry current, which is the starting
      // point for a later range.
      store->FlushSelection();
      store->SelectEntry(entry);
      store->SetCurrentEntry(entry);
      table->RemoveHighlight(-32768, -32768, 0, 0, 0);
      Highlight(table, entry, 1);
      break;
    // Any value with bit 1 set selects a range, except 7. The range runs from the current entry to
    // the pressed one, and this case does not call SetCurrentEntry, so it leaves the starting
    // point to the other presses.
    case 1:
    case 3:
    case 5:
      store->FlushSelection();
      store->SelectEntries(store->GetCurrentEntry(), entry);
      table->RemoveHighlight(-32768, -32768, 0, 0, 0);
      // The smaller index comes first whichever way the range was drawn: with entry 5 current and
      // entry 2 pressed, 2 to 5 are marked. If there is no current entry and its index is
      // negative, Highlight ignores the negative part.
      for (int i = std::min(entry, store->GetCurrentEntry()); i <= std::max(entry, store->GetCurrentEntry()); ++i)
        Highlight(table, i, 1);
      break;
    // Bit 4 without bit 1 flips one entry and leaves the others alone, so neither the selection
    // nor the old highlights are cleared.
    case 4:
    case 6:
      if (store->IsEntrySelected(entry)) {
        store->DeselectEntry(entry);
        Highlight(table, entry, 0);
      } else {
        store->SelectEntry(entry);
        Highlight(table, entry, 1);
      }
      // The entry becomes current even when the press has just deselected it, so a following range
      // starts from here.
      store->SetCurrentEntry(entry);
      break;
    // Reached for 2 and 7: nothing was changed, so nothing is drawn.
    default:
      return;
  }
  table->Draw(0);
}

// --- list view -----------------------------------------------------------------

YXTFileSelectorListView::YXTFileSelectorListView() : YXTFileSelectorView("ListView", ListHighlight) {}

// Both views sort the entries of the store they are given, so another view may have left them in a
// different order. That is why a sort is asked for on each activation.
void YXTFileSelectorListView::Activate(YXTTable* table) {
  if (table) table->ShowHeadings(0, 0);
  ascending = 1;
  needsSort = 1;
}

// Each call builds a new picture that the caller has to delete; the switcher holds it in a
// unique_ptr.
WUXImage* YXTFileSelectorListView::GetIcon() { return BuildWUXImageFromXPMData(kListView, nullptr, nullptr); }

// Sorts by name from the lowest up and does not look at ascending, since this view has no headings
// to choose an order with.
void YXTFileSelectorListView::SortEntries(YXTFileEntry* entries, int n) {
  SortParts(entries, n, [](const YXTFileEntry& a, const YXTFileEntry& b) { return CompareNames(a, b) < 0; });
}

// Entries run down each column before the next begins: with 10 rows, column 2, row 3 is entry 23.
// The result may lie past the last entry, which HandleSelection checks for. It depends on rows
// from the latest FillTable.
int YXTFileSelectorListView::EntryAt(int column, int row) const {
  if (row < 0 || row >= rows || column < 0) return -1;
  return row + column * rows;
}

// The reverse of EntryAt: with 10 rows, entry 23 is column 23 / 10 = 2 and row 23 % 10 = 3. The
// test of rows also prevents a division by zero when no row fits.
void YXTFileSelectorListView::Highlight(YXTTable* table, int entry, int on) {
  if (entry < 0 || rows <= 0) return;
  if (on)
    table->SetHighlight(entry / rows, entry % rows, 1, 1, 0, 0);
  else
    table->UnhighlightCell(entry / rows, entry % rows, 0, 0);
}

void YXTFileSelectorListView::FillTable(YXTTable* table, YXTEntriesManager* store, const char*, int, int, int, int) {
  if (!table || !store || !table->IsRealized()) return;
  count = store->GetCount();
  // An empty location keeps the table's size and only blanks its cells, so the old names
  // disappear.
  if (count == 0) {
    ClearToWhite(table, 0, 0, table->GetColumns(), table->GetRows());
    table->Draw(0);
    return;
  }
  // The flag lets later refills, for instance after a change of size, reuse the order already
  // made.
  if (needsSort) {
    SortEntries(store->GetEntries(), count);
    needsSort = 0;
  }
  // Column widths are estimated as characters times the width of a "W", so no name has to be
  // measured by itself. Both this and the cell height are at least 1, and the latter is a divisor
  // below.
  const int w = std::max(1, TextWidth(table, "W"));
  const int cellHeight = std::max(1, table->GetDefaultHeight());
  const int height = table->GetClientYSize() - 2 * table->GetTableMarginHeight();
  const int innerWidth = table->GetClientXSize() - 2 * table->GetTableMarginWidth();
  // Only whole rows count: a height of 205 with cells of 20 gives 10. When none fits, the method
  // leaves the table as it is, and with rows at 0 EntryAt and Highlight refuse every cell.
  rows = height / cellHeight;
  if (rows <= 0) return;
  std::vector<int> widths;
  // Works out the column widths for the present value of rows and returns their sum. It captures
  // by reference, so it can simply be run again after rows has changed.
  auto layOut = [&] {
    // Rounds up so the last, partly filled column is counted: 25 entries in 10 rows give (25 + 9)
    // / 10 = 3 columns.
    const int columns = std::max(1, (count + rows - 1) / rows);
    widths.assign(static_cast<size_t>(columns), 0);
    int total = 0;
    for (int c = 0; c < columns; ++c) {
      size_t longest = 0;
      for (int r = 0; r < rows && c * rows + r < count; ++r) {
        const YXTFileEntry* e = store->GetEntry(c * rows + r);
        // A folder counts 4 characters more to make room for its picture. The entry needs no null
        // test, because the loop stops at count.
        longest = std::max(longest, e->name.size() + (e->kind == YXTEntryDirectory ? 4 : 0));
      }
      // Four characters of space are added to the longest name. With a "W" of 10 pixels, a longest
      // file name of 8 characters gives 120 pixels; a folder name of that length gives 160.
      widths[static_cast<size_t>(c)] = w * static_cast<int>(longest + 3 + 1);
      total += widths[static_cast<size_t>(c)];
    }
    return total;
  };
  // Columns too wide for the pane need the horizontal scroll bar, which takes height from the
  // rows. With a height of 205, a bar of 16 and cells of 20, 10 rows become 9, and the columns
  // must be laid out anew because entries move between them.
  if (layOut() > innerWidth) {
    WUXScrollBar* bar = table->GetHorizontalScrollBar();
    rows = bar ? (height - bar->GetYSize()) / cellHeight : rows - 1;
    // At least one row must remain, since the layout divides by rows.
    rows = std::max(1, rows);
    layOut();
  }
  const int columns = static_cast<int>(widths.size());
  // The table gets its new size before widths and cells are set, so that every column and row
  // addressed below exists.
  table->SetSize(columns, rows);
  for (int c = 0; c < columns; ++c) table->SetWidth(c, widths[static_cast<size_t>(c)]);
  for (int c = 0; c < columns; ++c)
    for (int r = 0; r < rows; ++r) {
      // The grid usually has more cells than entries. With 25 entries in 3 columns of 10, rows 5
      // to 9 of the last column have none and are blanked, so text from an earlier fill does not
      // stay.
      const YXTFileEntry* e = store->GetEntry(c * rows + r);
      if (!e) {
        ClearToWhite(table, c, r, 1, 1);
        continue;
      }
      // The draw function is set for files too, as null. Otherwise a cell that showed a folder
      // before would go on drawing the folder picture beside a file's name.
      table->SetCellValues(c, r, wuxText, e->name.c_str(), wuxJustify, WUXJLeft, wuxBackground, &kWhite,
                           YXTResCellDrawFunction, e->kind == YXTEntryDirectory ? DrawFolderCell : nullptr, wuxEnd);
    }
  table->Draw(0);
}

// --- detailed view -------------------------------------------------------------

YXTFileSelectorDetailedView::YXTFileSelectorDetailedView() : YXTFileSelectorView("DetailedView", DetailedHighlight) {}

// Unlike the list view, this one leaves ascending alone, so the direction survives a switch away
// and back.
void YXTFileSelectorDetailedView::Activate(YXTTable* table) {
  if (table) table->ShowHeadings(1, 0);
  needsSort = 1;
}

WUXImage* YXTFileSelectorDetailedView::GetIcon() { return BuildWUXImageFromXPMData(kDetailedView, nullptr, nullptr); }

void YXTFileSelectorDetailedView::SortEntries(YXTFileEntry* entries, int n) {
  // Copied to a local so the comparisons can capture a plain value instead of this.
  const int up = ascending;
  switch (sortColumn) {
    // With ascending set the largest file comes first, and in the next case the newest, while
    // names start from the lowest. The comparisons are strict in both directions, because
    // std::stable_sort needs equal entries to compare as not less.
    case 1:
      SortParts(entries, n,
                [up](const YXTFileEntry& a, const YXTFileEntry& b) { return up ? a.size > b.size : a.size < b.size; });
      break;
    case 2:
      SortParts(entries, n, [up](const YXTFileEntry& a, const YXTFileEntry& b) {
        return up ? a.modified > b.modified : a.modified < b.modified;
      });
      break;
    default:
      SortParts(entries, n, [up](const YXTFileEntry& a, const YXTFileEntry& b) {
        const int order = CompareNames(a, b);
        return up ? order < 0 : order > 0;
      });
  }
}

// One entry fills a whole row, so the column does not matter. Blank rows give an index past the
// last entry, which HandleSelection treats as empty space.
int YXTFileSelectorDetailedView::EntryAt(int, int row) const { return row; }

void YXTFileSelectorDetailedView::Highlight(YXTTable* table, int entry, int on) {
  if (entry < 0) return;
  if (on)
    table->SetHighlight(-1, entry, 1, 1, 0, 0);
  else
    table->RemoveHighlight(-1, entry, 1, 1, 0);
}

void YXTFileSelectorDetailedView::FillTable(YXTTable* table, YXTEntriesManager* store, const char*, int, int, int,
                                            int) {
  if (!table || !store) return;
  count = store->GetCount();
  if (count == 0) {
    ClearToWhite(table, 0, 0, table->GetColumns(), table->GetRows());
    table->Draw(0);
    return;
  }
  // The flag is cleared only when a sort really took place; with sortColumn outside 0 to 2 the
  // entries keep their order and the request stays open.
  if (needsSort && sortColumn >= 0 && sortColumn < 3) {
    SortEntries(store->GetEntries(), count);
    needsSort = 0;
  }
  const int cellHeight = std::max(1, table->GetDefaultHeight());
  const int headingHeight = table->GetCellHeight(-1);
  const int visibleRows = (table->GetClientYSize() - headingHeight) / cellHeight;
  // The table is filled with blank rows down the pane so its lower part is white as well. With a
  // client height of 420, a heading of 20 and cells of 20, visibleRows is 20, so 5 entries still
  // get 19 rows, 14 of them blank.
  table->SetSize(3, std::max(count, visibleRows - 1));
  // The size and time columns are measured on sample texts with a space at each end, so their
  // widths follow the font and not the entries shown.
  const int sizeWidth = TextWidth(table, " 100000.0 GB ");
  const int timeWidth = TextWidth(table, " Tue Feb 12 11:28:03 2002 ");
  // The name column takes what the other two leave. The minimum of 100 applies before the scroll
  // bar, margins and frame are taken off, so the final width can be smaller.
  int nameWidth = std::max(100, table->GetClientXSize() - sizeWidth - timeWidth);
  WUXScrollBar* bar = table->GetVerticalScrollBar();
  // The bar's width is given up only when there are more entries than the rows counted on above;
  // otherwise the names use that space.
  if (bar && count > visibleRows - 1) nameWidth -= bar->GetXSize();
  nameWidth -= 2 * table->GetTableMarginWidth() + 2 * table->GetFrameWidth();
  table->SetWidth(0, std::max(1, nameWidth));
  table->SetWidth(1, sizeWidth);
  table->SetWidth(2, timeWidth);
  static const char* const headings[] = {"@@Name", "@@Size", "@@Modified"};
  for (int c = 0; c < 3; ++c) {
    const bool sorted = c == sortColumn;
    // Row -1 is the heading. The draw function is set to null for the other columns, so the arrow
    // leaves a heading once another column is the sorted one. The user data brings the direction
    // to DrawArrowHeading.
    table->SetCellValues(c, -1, wuxText, NLSLookup(headings[c]), wuxJustify, WUXJCenter, wuxBackground, &kHeading,
                         YXTResCellDrawFunction, sorted ? DrawArrowHeading : nullptr, YXTResCellUserData,
                         reinterpret_cast<void*>(static_cast<intptr_t>(ascending)), wuxEnd);
  }
  for (int r = 0; r < table->GetRows(); ++r) {
    const YXTFileEntry* e = store->GetEntry(r);
    if (!e) {
      ClearToWhite(table, 0, r, 3, 1);
      continue;
    }
    const bool folder = e->kind == YXTEntryDirectory;
    table->SetCellValues(0, r, wuxText, e->name.c_str(), wuxJustify, WUXJLeft, wuxBackground, &kWhite,
                         YXTResCellDrawFunction, folder ? DrawFolderCell : nullptr, wuxEnd);
    // The size text is a temporary that lives to the end of this statement, so its pointer is good
    // during the call. Folders get an empty text.
    table->SetCellValues(1, r, wuxText, folder ? "" : YXTFileSizeText(e->size).c_str(), wuxJustify, WUXJRight,
                         wuxBackground, &kWhite, wuxEnd);
    table->SetCellValues(2, r, wuxText, YXTFileTimeText(e->modified).c_str(), wuxJustify, WUXJRight, wuxBackground,
                         &kWhite, wuxEnd);
  }
  table->Draw(0);
}

// --- the switcher --------------------------------------------------------------

YXTFileSelectorViews::YXTFileSelectorViews(WUXParent* parent, const char* name, YXTTable* shownTable)
    : WUXArea(parent, name, wuxFrame, 0, wuxMargin, 0, wuxResizable, 0, wuxEnd), table(shownTable) {
  // The position in this array is the view's number for SetCurrentView and for the buttons' user
  // data: 0 is the list, 1 the detailed view. The switcher owns both views.
  views[0] = new YXTFileSelectorListView;
  views[1] = new YXTFileSelectorDetailedView;
  const std::string pixmapName = std::string(name) + "P";
  // Starts at 1 by 1, because the size is known only once the buttons exist; both it and the
  // switcher are resized after the loop.
  pixmap = new WUXPixmap(this, pixmapName.c_str(), wuxXSize, 1, wuxYSize, 1, wuxEnd);
  XOMColor face = GetDisplay() ? GetDisplay()->GetCtrlColor(0) : XOMColor(192, 192, 192);
  int x = 0, height = 0;
  for (int i = 0; i < 2; ++i) {
    // The button keeps a copy of its picture.
    std::unique_ptr<WUXImage> icon(views[i]->GetIcon());
    // Has to happen before the button is made: the button copies the picture, so a later change
    // here would not reach it.
    if (icon) icon->ReplaceColor(&kCyan, &face);
    const std::string buttonName = std::string(views[i]->GetName()) + "B";
    auto* button = new WUXPixmapButton(pixmap, buttonName.c_str(), wuxImage, icon.get(), wuxButtonStyle, 5, wuxXOff, x,
                                       wuxYOff, 0, wuxEnd);
    // The switcher is passed as the target and the view's number as user data, which is all
    // ButtonCB needs to find both again.
    button->AddCallback(WUXSelectEvent::Code, ButtonCB, EvUrgent, this,
                        reinterpret_cast<void*>(static_cast<intptr_t>(i)));
    views[i]->SetButton(button);
    // Each button starts where the one before it ended, and x finishes as the total width: two
    // buttons of 28 sit at 0 and 28 and give 56.
    x += button->GetXSize();
    height = std::max(height, button->GetYSize());
  }
  pixmap->Resize(x, height);
  Resize(x, height);
  // Only the button's look is set. SetCurrentView is not used, so at this point no view is
  // activated and no event is sent.
  views[0]->GetButton()->SetPressed(1);
}

YXTFileSelectorViews::~YXTFileSelectorViews() {
  for (YXTFileSelectorView*& view : views) {
    delete view;
    view = nullptr;
  }
}

// The old button is released before current changes, as it could not be found afterwards. Choosing
// the view that is already shown runs through the same steps, so it is activated again and the
// event is sent again.
void YXTFileSelectorViews::SetCurrentView(int index) {
  if (index < 0 || index > 1) return;
  if (views[current]->GetButton()) views[current]->GetButton()->SetPressed(0);
  current = index;
  if (views[current]->GetButton()) views[current]->GetButton()->SetPressed(1);
  // Activation precedes the event, so whoever refills the table on hearing it finds the headings
  // switched and the sort already requested.
  views[current]->Activate(table);
  SendEvent(new WUXValueChangedEvent);
}

void YXTFileSelectorViews::ButtonCB(XOMEvent* event) {
  // The target is the this pointer given to AddCallback, so the cast is right only while the
  // callback is registered with a YXTFileSelectorViews.
  auto* self = static_cast<YXTFileSelectorViews*>(event->GetTarget());
  self->SetCurrentView(static_cast<int>(reinterpret_cast<intptr_t>(event->GetUserData())));
}
