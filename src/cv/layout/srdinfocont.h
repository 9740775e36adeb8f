// The base of the layout elements that show a list of rows in columns
// (the legend): a generated title, a flat list of rows whose first is the
// root section, and columns that each start at a row. It builds its rows
// from the map's style tables and layers and lays them out when it
// generates.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "cv/layout/srdpositioned.h"

class SRDColumn;
class SRDGenTitle;
class SRDRowItem;
class SRDSection;

// The style maker of a container kind: makes the kind's group and styles
// in the table, records them in the element's key table and answers the
// group, or -1.
typedef int (*SRDElementStyleMaker)(RSTAbstract* rst, SRDObject* element);

class ZYQ_API SRDInfoCont : public SRDPositionable {
 public:
  // Runs InitDefaults.
  SRDInfoCont(TYRNObject* parent, const char* name);
  // With the kind's style maker and explicit values.
  SRDInfoCont(TYRNObject* parent, const char* name, TYRNObject* symbolSource, SRDElementStyleMaker maker,
              double offsetX, double offsetY, int32_t masterAnchor, int32_t myAnchor, int32_t moved, int32_t resized,
              int32_t rescaled, int32_t deleted, const char* titleText, int32_t titleShown, int32_t titlePlaceOnTop,
              double titleDistance, const char* titleUnits, int32_t titleAlignment, int32_t alignOnTop,
              int32_t showBorder);
  // A copy of the source's look (title, columns, flags, root section) in
  // the given table; no rows beyond the root.
  SRDInfoCont(TYRNObject* parent, const char* name, SRDInfoCont* source, const char* groupName, RSTAbstract* rst,
              TYRNObject* symbolSource, int createStyles);
  const char* GetClassName() const override { return "SRDInfoCont"; }
  void DestroyRespond() override;
  int CreateObjectShapes() override;
  // The title and the entries' texts count with their measured boxes, so
  // that the fitted area holds them whole.
  void AdjustRepresentationBBox(double* low, double* high) override;
  int UpdatePreview() override { return 1; }
  int CommonSerialize(PTNSubTree* tree) const override;
  int CommonDeserialize(const PTNSubTree* tree) override;
  int QuickStyleSerialize(PTNSubTree* tree) const override;
  int QuickStyleDeserialize(const PTNSubTree* tree) override;
  // While its children are read back, a stored row may only name a place
  // among the rows the tree holds.
  void PreDeserializeChildren(const PTNSubTree* node) override;
  void PostDeserializeChildren(const PTNSubTree* node) override;

  // ---- what the concrete kind supplies ----
  virtual const char* GetDisplayName() const = 0;
  virtual const char* GetTitleLeftKey() const = 0;
  virtual const char* GetTitleRightKey() const = 0;
  virtual const char* GetTitleCentreKey() const = 0;
  virtual const char* GetTitleJustifiedKey() const = 0;
  virtual const char* GetBorderKey() const = 0;
  virtual int GetStyleCloneNumber() const = 0;
  virtual const char* GetSymbolFrameKey() const = 0;
  virtual int DrawsSymbolFrames() const = 0;
  virtual void SyncColumnCount();

  void InitDefaults();

  // ---- rows ----
  int AddRowItem(SRDRowItem* row, int index);
  void ReplaceRowItems(SRDRowItem* const* rows, int count);
  void SetRootSection(SRDSection* section);
  SRDSection* GetRootSection() const { return root; }
  int GetRowCount() const { return static_cast<int>(rows.size()); }
  SRDRowItem* GetRow(int index) const;
  // Takes a row that goes out of the list.
  void ForgetRow(SRDRowItem* row);
  void BuildFromMap();
  void AddVectorRST(TYRNMapArea* area, int kind);
  // The stored rows a tree may name: the row subtrees below this one.
  void SetStoredRowLimit(int limit) { storedRowLimit = limit; }

  // ---- columns ----
  void SetNumberOfColumns(int count);
  void AddColumns(int count);
  void DistributeRows();
  void CopyColumnValues(const std::vector<SRDColumn*>& columns);
  void AppendColumn(SRDColumn* column);
  void RemoveColumn(SRDColumn* column);
  int FindColumn(const SRDColumn* column) const;
  void CountStoredColumn() { ++committedColumns; }
  int GetColumnCount() const { return static_cast<int>(columns.size()); }
  int GetCommittedColumnCount() const { return committedColumns; }
  // The columns the editor works with (AddColumns sets it).
  int GetEditorColumnCount() const { return editorColumns; }
  SRDColumn* GetColumn(int index) const;
  const std::vector<SRDColumn*>& GetColumns() const { return columns; }

  // ---- flags and parts ----
  void SetAlignOnTop(int32_t value);
  void SetShowBorder(int32_t value);
  int32_t GetAlignOnTop() const { return alignOnTop; }
  int32_t GetShowBorder() const { return showBorder; }
  void SetGenTitle(SRDGenTitle* title);
  SRDGenTitle* GetGenTitle() const { return title; }
  void SetValuesFrom(SRDInfoCont* other);
  // A part that goes forgets it.
  void ForgetPart(TYRNObject* part);

  // ---- text widths of justified styles, in millimetres ----
  void SetTextWidth(const char* key, double millimetres);
  double GetTextWidth(const char* key) const;
  double LayerToMillimetres(double length) const;
  // A table of the map from its file (relative to the area's file) and
  // segment, loaded when the map has none such.
  RSTAbstract* FindMapRST(const char* file, int segment) const;

 protected:
  // Makes the root section with the container's default values.
  SRDSection* MakeDefaultRoot(const char* titleText, int shown);

 private:
  void ClearRows();
  void Renumber(int from);
  int NextFirstRow(size_t column) const;

  SRDGenTitle* title = nullptr;
  int32_t alignOnTop = 1;
  int32_t showBorder = 1;
  std::vector<SRDRowItem*> rows;
  std::vector<SRDColumn*> columns;
  int32_t editorColumns = 0;
  int32_t committedColumns = 0;
  SRDSection* root = nullptr;
  int32_t storedRowLimit = -1;
  std::map<std::string, double> textWidths;
};
