// The areas the style and symbol choosers are built of: a chooser of style
// table and symbol files with check boxes, and the preview of a style with
// its zoom buttons.
#pragma once

#include <string>
#include <vector>

#include "platform/export/zyqapi.h"
#include "wux/parent.h"

class RSTAbstract;
class RSTPreview;
class WUXButton;
class WUXPixmap;
class YXTTree;
class YXTTreeItem;

class ZYQ_API CREFileChooserArea : public WUXArea {
 public:
  enum Kind { kVector = 1, kRaster = 2, kClassification = 3, kSymbolFile = 4, kOther = 255 };
  struct Entry {
    std::string name, description;
    int layer = -1;
    int kind = kOther;
    int selected = 1;
    int linked = 0;
    int openedHere = 0;
    int temporary = 0;
    int symbolFile = 0;
    RSTAbstract* table = nullptr;
  };

  CREFileChooserArea(WUXParent* parent, const char* name, RSTAbstract* edited, int wide);
  ~CREFileChooserArea() override;
  const char* GetClassName() const override { return "CREFileChooserArea"; }

  // The entry's index, or -1 when nothing was added.
  int AddStyleFile(const char* path, const char* name, int temporary, int position, int notify, int isSymbolFile);
  void AddSymbolFilesOfRST();
  // The tables of the ticked entries; with none ticked those of every
  // selected entry that shows.
  std::vector<RSTAbstract*> GetTickedRSTs() const;
  void SetKindMask(int mask);
  void SetStyleTypeMask(int mask);
  // What the file selection dialog's choice does: a temporary entry at the
  // top.
  void BrowseChosen(const char* path);
  void Rebuild();

  const std::vector<Entry>& GetEntries() const { return entries; }
  int IsShown(const Entry& entry) const;
  YXTTree* GetTree() const { return tree; }
  // Ticks or unticks the tree's item of the entry, as a click on its box.
  void SetTicked(int index, int ticked);

 private:
  int Listed(const char* path, int layer) const;
  static void UpdateCB(XOMEvent* event);

  std::vector<Entry> entries;
  std::vector<YXTTreeItem*> items;  // the shown entries' items, by entry
  int kindMask = 7;
  int styleTypeMask = 31;
  RSTAbstract* edited = nullptr;
  YXTTree* tree = nullptr;
  WUXButton* browse = nullptr;
  WUXButton* remove = nullptr;
};

class ZYQ_API CREStylePreviewArea : public WUXArea {
 public:
  CREStylePreviewArea(WUXParent* parent, const char* name, RSTAbstract* table, int repCode, int part, int width,
                      int height);
  ~CREStylePreviewArea() override;
  const char* GetClassName() const override { return "CREStylePreviewArea"; }

  void SetStyle(int repCode, int part, RSTAbstract* table);
  void ZoomIn();
  void ZoomOut();
  void Draw();
  // The scale the last drawing used; 0 before the first.
  double GetScale() const { return scale; }

 private:
  static void ButtonCB(XOMEvent* event);

  RSTAbstract* table = nullptr;
  int repCode = -1;
  int part = -1;
  double scale = 0.0;
  WUXPixmap* pixmap = nullptr;
  WUXButton* zoomIn = nullptr;
  WUXButton* zoomOut = nullptr;
  RSTPreview* preview = nullptr;
};
