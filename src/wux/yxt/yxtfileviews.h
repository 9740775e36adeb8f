// The two ways the file selector lays its entries out in its table: a
// list of names in newspaper columns and a detailed view of name, size and
// time with sortable columns; the switcher of buttons choosing between them.
#pragma once

#include "wux/parent.h"
#include "wux/wuxapi.h"
#include "wux/yxt/yxtfileentries.h"
#include "wux/yxt/yxttable.h"

class WUXButtonEvent;
class WUXImage;
class WUXPixmap;
class WUXPixmapButton;
class XOMColor;
class XOMEvent;
class YXTFileSelector;

class WUX_API YXTFileSelectorView {
 public:
  YXTFileSelectorView(const char* name, YXTHighlightPainter painter) : name(name), painter(painter) {}
  virtual ~YXTFileSelectorView() = default;
  YXTFileSelectorView(const YXTFileSelectorView&) = delete;
  YXTFileSelectorView& operator=(const YXTFileSelectorView&) = delete;

  virtual int IsDetailed() const = 0;
  virtual void Activate(YXTTable* table) = 0;
  // A new image of the view's button picture.
  virtual WUXImage* GetIcon() = 0;
  virtual void SortEntries(YXTFileEntry* entries, int count) = 0;
  // The ranges are the cells to fill; -1 for all of them.
  virtual void FillTable(YXTTable* table, YXTEntriesManager* store, const char* location, int firstRow, int lastRow,
                         int firstColumn, int lastColumn) = 0;
  virtual void UpdateFromSelection(YXTTable* table, YXTEntriesManager* store);
  virtual void HandleSelection(YXTFileSelector* panel, YXTTable* table, YXTEntriesManager* store,
                               WUXButtonEvent* press);
  // The entry shown in the cell, or -1.
  virtual int EntryAt(int column, int row) const = 0;

  const char* GetName() const { return name; }
  YXTHighlightPainter GetHighlightPainter() const { return painter; }
  WUXPixmapButton* GetButton() const { return button; }
  void SetButton(WUXPixmapButton* b) { button = b; }
  int GetSortColumn() const { return sortColumn; }
  void SetSortColumn(int column) { sortColumn = column; }
  int GetAscending() const { return ascending; }
  void SetAscending(int on) { ascending = on; }
  void SetNeedsSort(int on) { needsSort = on; }

 protected:
  // Lights or darkens the cell or row of the entry.
  virtual void Highlight(YXTTable* table, int entry, int on) = 0;
  virtual const char* SelectionTrace() const = 0;

  const char* name;
  WUXPixmapButton* button = nullptr;
  YXTHighlightPainter painter;
  int sortColumn = 0;
  int ascending = 1;
  int needsSort = 1;
};

class WUX_API YXTFileSelectorListView : public YXTFileSelectorView {
 public:
  YXTFileSelectorListView();
  int IsDetailed() const override { return 0; }
  void Activate(YXTTable* table) override;
  WUXImage* GetIcon() override;
  void SortEntries(YXTFileEntry* entries, int count) override;
  void FillTable(YXTTable* table, YXTEntriesManager* store, const char* location, int firstRow, int lastRow,
                 int firstColumn, int lastColumn) override;
  int EntryAt(int column, int row) const override;
  int GetRowsPerColumn() const { return rows; }

 protected:
  void Highlight(YXTTable* table, int entry, int on) override;
  const char* SelectionTrace() const override { return "<YXTFileSelectorListView::HandleSelection>\n"; }

 private:
  int rows = 1;
  int count = 0;
};

class WUX_API YXTFileSelectorDetailedView : public YXTFileSelectorView {
 public:
  YXTFileSelectorDetailedView();
  int IsDetailed() const override { return 1; }
  void Activate(YXTTable* table) override;
  WUXImage* GetIcon() override;
  void SortEntries(YXTFileEntry* entries, int count) override;
  void FillTable(YXTTable* table, YXTEntriesManager* store, const char* location, int firstRow, int lastRow,
                 int firstColumn, int lastColumn) override;
  int EntryAt(int column, int row) const override;

 protected:
  void Highlight(YXTTable* table, int entry, int on) override;
  const char* SelectionTrace() const override { return "<YXTFileSelectorDetailedView::HandleSelection>\n"; }

 private:
  int count = 0;
};

// The view switcher "ViewsA": one picture button per view, list first.
class WUX_API YXTFileSelectorViews : public WUXArea {
 public:
  YXTFileSelectorViews(WUXParent* parent, const char* name, YXTTable* table);
  ~YXTFileSelectorViews() override;
  const char* GetClassName() const override { return "YXTFileSelectorViews"; }

  YXTFileSelectorView* GetCurrentView() const { return views[current]; }
  YXTFileSelectorView* GetView(int index) const { return index >= 0 && index < 2 ? views[index] : nullptr; }
  int GetCurrentIndex() const { return current; }
  // Makes the view current as a press of its button would.
  void SetCurrentView(int index);
  WUXPixmap* GetPixmap() const { return pixmap; }

 private:
  static void ButtonCB(XOMEvent* event);

  YXTTable* table;
  YXTFileSelectorView* views[2];
  int current = 0;
  WUXPixmap* pixmap = nullptr;
};

// The colour of a highlighted entry and of the folder icon behind it.
WUX_API XOMColor YXTFileSelectorHighlightColor();

// The panel's pictures; with a colour given, it replaces the cyan of the
// picture. A new image, the caller's.
enum class YXTFilePicture { UpOneLevel = 0, NewFolder = 1, Home = 2, Folder = 3 };
WUX_API WUXImage* YXTFileSelectorPicture(YXTFilePicture which, const XOMColor* behind);
