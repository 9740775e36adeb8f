// The coordinate grid of a map sheet: grid lines or crosses over the
// area, in paper, ground or geographic units, a border line or graticule
// band round it, headings along the four sides and labels beside the
// crosses. The grid is laid over the master frame like the neatline and
// is rebuilt from its settings at every generation.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/gdb/vector/gdbvertex.h"
#include "cv/layout/srdoverlaid.h"
#include "cv/layout/srdquickstyle.h"

class SRDCross;
class SRDGridCross;
class SRDGridLabel;
class TYRNMapVectorLayer;

// One text to place round the grid or beside a cross. Kinds: 0 top, 1
// bottom, 2 left, 3 right side, 4 easting and 5 northing label of a cross.
struct ZYQ_API SRDHeadingRecord {
  int kind = 0;
  GDBVertex position{};
  std::string text;
  int hasText = 0;
  double angle = 0;
  // How many records, starting with this one, form one heading.
  int parts = 1;
  int split = 0;
  int special = 0;
  // Cross labels only.
  GDBVertex crossPosition{-1, -1, 0};
  int placement = 9;
};
typedef std::vector<SRDHeadingRecord> SRDHeadingList;

// A line list: each line its own vertex array.
typedef std::vector<std::vector<GDBVertex>> SRDLineList;

struct ZYQ_API SRDGridRect {
  double west = 0, south = 0, east = 0, north = 0;
};

class ZYQ_API SRDGrid : public SRDOverlayable {
 public:
  SRDGrid(TYRNObject* parent, const char* name);
  SRDGrid(TYRNObject* parent, const char* name, SRDObject* source, const char* groupName, RSTAbstract* rst,
          TYRNObject* symbolSource, int createStyles);
  SRDGrid(TYRNObject* parent, const char* name, TYRNObject* quickStyle, const char* groupName, RSTAbstract* rst,
          TYRNObject* symbolSource, int createStyles, int fromQuickStyle);
  SRDGrid(TYRNObject* parent, const char* name, TYRNObject* symbolSource, int32_t moved, int32_t resized,
          int32_t rescaled, int32_t deleted);

  const char* GetClassName() const override { return "SRDGrid"; }
  void PostDeserializeChildren(const PTNSubTree* node) override;
  void DestroyRespond() override;
  TYRNFactory* CreateFactory() override { return CreateRegisteredFactory("FCTRYGridUI"); }
  int CreateObjectShapes() override;
  // The labels count with their measured boxes, so that the fitted area
  // holds them whole.
  void AdjustRepresentationBBox(double* low, double* high) override;
  int UpdatePreview() override { return UpdatePreview(1); }
  virtual int UpdatePreview(int on);
  // A grid lays its lattice over the area as it stands, PIXEL or not.
  int TurnsPixelGroundOver() const override { return 0; }
  int CommonSerialize(PTNSubTree* tree) const override;
  int CommonDeserialize(const PTNSubTree* tree) override;
  int SetFromQuickStyle(TYRNObject* quickStyle, int sendEvent) override;

  static int CreateGridStyles(RSTAbstract* rst, NameValueList* keys, const char* symbolFileName);
  static TYRNObject* CreateFromTree(TYRNObject* parent, const char* name, PTNSubTree* tree);

  // ---- setters ----
  void SetRows(int32_t value);
  void SetColumns(int32_t value);
  void SetRowHeight(double value);
  void SetColumnWidth(double value);
  void SetKeepCountsEqual(int32_t value);
  void SetKeepWidthHeightEqual(int32_t value);
  void SetUseStartingPoint(int32_t value);
  void SetStartingPoint(double x, double y, double z);
  void SetGridUnits(int32_t value);
  void SetCountSpacingPrio(int32_t value);
  void SetHeadingStyle(int32_t value);
  void SetDistanceHeading2Grid(double value);
  void SetGraticuleThickness(double value);
  void SetTopHeading(int32_t value);
  void SetBottomHeading(int32_t value);
  void SetLeftHeading(int32_t value);
  void SetRightHeading(int32_t value);
  void SetThematicRowFormat(int32_t value);
  void SetThematicColumnFormat(int32_t value);
  void SetGeoPapFormat(int32_t value);
  void SetLatLongFormat(int32_t value);
  void SetGeoPapFormatLabel(int32_t value);
  void SetLatLongFormatLabel(int32_t value);
  void SetGridType(int32_t value);
  void SetReverseRows(int32_t value);
  void SetReverseColumns(int32_t value);
  void SetGridBorder(int32_t value);
  void SetBorderKind(int32_t value);
  void SetStartingLetter(const char* value);
  void SetStartingNum(int32_t value);
  void SetShowHeadingUnits(int32_t value);
  void SetSpacingUnit(const char* unit);
  void SetHeadingUnit(const char* unit);
  void SetCrossSize(double value);
  void SetLabelEastPlacement(int32_t value);
  void SetLabelNorthPlacement(int32_t value);
  void SetLabelEastVerOffset(double value);
  void SetLabelEastHorOffset(double value);
  void SetLabelNorthVerOffset(double value);
  void SetLabelNorthHorOffset(double value);
  void SetLabelEastKeepEqual(int32_t value);
  void SetLabelNorthKeepEqual(int32_t value);
  void SetLabelUnit(const char* unit);
  // Geographic units on the area (the apply area when null); 0 without one.
  int SetGeographic(TYRNMapArea* area);

  // ---- getters ----
  int32_t GetGridUnits() const { return unitsMode; }
  int32_t GetCountSpacingPrio() const { return countSpacingPrio; }
  int32_t GetHeadingStyle() const { return headingStyle; }
  int32_t GetThematicRowFormat() const { return thematicRowFormat; }
  int32_t GetThematicColumnFormat() const { return thematicColumnFormat; }
  int32_t GetGeoPapFormat() const { return geoPapFormat; }
  int32_t GetLatLongFormat() const { return latLongFormat; }
  int32_t GetGeoPapFormatLabel() const { return geoPapFormatLabel; }
  int32_t GetLatLongFormatLabel() const { return latLongFormatLabel; }
  int32_t GetGridType() const { return gridType; }
  double GetDistanceHeading2Grid() const { return headingDistance; }
  double GetGraticuleThickness() const { return graticuleThickness; }
  int32_t GetTopHeading() const { return topHeading; }
  int32_t GetBottomHeading() const { return bottomHeading; }
  int32_t GetLeftHeading() const { return leftHeading; }
  int32_t GetRightHeading() const { return rightHeading; }
  int32_t GetDisplayGrids() const { return displayGrids; }
  int32_t GetReverseRows() const { return reverseRows; }
  int32_t GetReverseColumns() const { return reverseColumns; }
  const std::string& GetStartingLetter() const { return startingLetter; }
  int32_t GetStartingNum() const { return startingNum; }
  const std::string& GetSpacingUnit() const { return spacingUnit; }
  const std::string& GetHeadingUnit() const { return headingUnit; }
  int32_t GetShowHeadingUnits() const { return showHeadingUnits; }
  double GetRowHeight() const { return rowHeight; }
  double GetColumnWidth() const { return columnWidth; }
  int32_t GetRows() const { return rows; }
  int32_t GetColumns() const { return columns; }
  int32_t GetKeepCountsEqual() const { return keepCountsEqual; }
  int32_t GetKeepWidthHeightEqual() const { return keepWidthHeightEqual; }
  GDBVertex GetStartingPoint() const { return GDBVertex{startX, startY, startZ}; }
  int32_t GetUseStartingPoint() const { return useStartingPoint; }
  int32_t GetGridBorder() const { return gridBorder; }
  int32_t GetBorderKind() const { return borderKind; }
  double GetStoredCrossSize() const { return crossSize; }
  double GetCrossSize(int asStored) const;
  const char* GetCrossSizeUnit() const { return "Percent of Grid"; }
  int32_t GetLabelEastPlacement(int asPlacement) const;
  int32_t GetLabelNorthPlacement(int asPlacement) const;
  GDBVertex GetLabelOffset(int which) const;
  double GetLabelEastVerOffset() const { return eastVer; }
  double GetLabelEastHorOffset() const { return eastHor; }
  double GetLabelNorthVerOffset() const { return northVer; }
  double GetLabelNorthHorOffset() const { return northHor; }
  int32_t GetLabelEastKeepEqual() const { return eastKeepEqual; }
  int32_t GetLabelNorthKeepEqual() const { return northKeepEqual; }
  const std::string& GetLabelUnit() const { return labelUnit; }
  int IsProjected() const { return projected; }
  const std::vector<SRDCross*>& GetCrosses() const { return crosses; }
  const std::vector<SRDGridLabel*>& GetGridLabels() const { return labels; }
  SRDGridCross* GetCrossWalker() const { return walker; }

  // ---- generation (each answers 0 or no list when it cannot) ----
  GDBVertex ComputeFirstLine(const SRDGridRect& rect, double* rowSpacing, double* columnSpacing);
  SRDLineList MakeLines(const SRDGridRect& rect, const GDBVertex& first, double rowSpacing, double columnSpacing);
  SRDLineList MakeGeographicLines(const SRDGridRect& rect, const GDBVertex& first, double rowSpacing,
                                  double columnSpacing);
  SRDHeadingList ClipGeographicLines(TYRNMapArea* area, const SRDGridRect& rect, SRDLineList* lines, int steps);
  static int GetLatLongExtents(TYRNMapArea* area, SRDGridRect* rect, double* width, double* height);
  // Crossings of the line with the rectangle's edges (bottom, right, top,
  // left) and the segment each lies on.
  static int ClipLineToRect(const SRDGridRect& rect, const std::vector<GDBVertex>& line,
                            std::vector<GDBVertex>* crossings, std::vector<int>* segments);
  static std::vector<GDBVertex> DensifyLine(const std::vector<GDBVertex>& line, int steps);
  int MakeBorderLine(const SRDGridRect& rect);
  SRDHeadingList MakeGraticuleBand(const SRDGridRect& rect, double rowSpacing, double columnSpacing);

  // ---- headings and texts ----
  SRDHeadingList MakeHeadings(TYRNMapArea* area, const SRDGridRect& rect, const GDBVertex& first, double rowSpacing,
                              double columnSpacing);
  struct Split {
    int ok = 0;
    double leadingUnit = 0, trailingUnit = 0, leadingValue = 0, nextBoundary = 0;
    int zeros = 0;
    std::string leadingText, trailingText;
  };
  Split SplitPrincipalDigits(double spacing, double value) const;
  // A null answer (hasText 0) when the value cannot be written in the unit.
  int FormatValueText(double value, const std::string& leading, std::string* trailing, double coordinate, int axis,
                      int showUnits, int split, int forLabel, std::string* out) const;
  int FormatLatLongText(double longitude, double latitude, int axis, int forLabel, std::string* out) const;
  std::string HemisphereLetter(double value, int axis) const;
  static std::string UnitSuffix(const char* unit);
  static std::string NextLetters(const std::string& text);
  GDBVertex OffsetHeading(const GDBVertex& position, int kind) const;
  void AddHeadingParts(SRDHeadingList* list, const GDBVertex& position, const std::string& trailing,
                       const std::string& leading, const std::string& principal, int hasPrincipal, int parts, int split,
                       int special, int kind) const;
  void AddLabelParts(SRDHeadingList* list, const SRDHeadingRecord& label, const std::string& trailing,
                     const std::string& leading, const std::string& principal, int hasPrincipal, int parts,
                     int split) const;
  int PlaceHeadings(TYRNMapArea* area, TYRNMapVectorLayer* layer, const SRDHeadingList& list, int crossLabels);
  void UpdateSpecialHeadingStyle();
  void UpdateSpecialLabelStyle();
  void UpdateGraticuleLineStyle();
  // The drawn box of a text shape from its style: four corners, turned by
  // the shape's angle.
  int MeasureText(TYRNMapVectorLayer* layer, int shapeId, GDBVertex corners[4]) const;
  // A shape of the generation layer, written straight into its data: the
  // grid's own shapes need none of the map layer's editing, whose end
  // snapping looks through the whole layer for every shape. The id or -1.
  static int WriteShape(TYRNMapVectorLayer* layer, int count, const GDBVertex* vertices, const char* key);
  // The projected flag and units label of the generation.
  void RefreshAreaUnits(TYRNMapArea* area);
  const std::string& GetAreaUnitsLabel() const { return areaUnitsLabel; }

 private:
  void InitSettings();
  void CopySettings(const SRDGrid& other);
  void DefaultLattice(TYRNMapArea* area);
  void Changed();
  void CreateBorderLineStyle(int group, int code);
  int CountsAndSpacings(TYRNMapArea* area, const SRDGridRect& rect, double* rowSpacing, double* columnSpacing);
  void DestroyCrosses();
  void DestroyLabels();
  SRDGridCross* Walker(const SRDGridRect& rect, const GDBVertex& first);
  void LayOutLabelParts(TYRNMapVectorLayer* layer, int kind, const int* ids, const double* w, const double* h,
                        int count, double angle, int forLabel, int format) const;
  void SetNumberFormats(int32_t* member, int32_t value);

  int32_t unitsMode = 1;
  int32_t countSpacingPrio = 1;
  int32_t headingStyle = 0;
  int32_t thematicRowFormat = 2;
  int32_t thematicColumnFormat = 2;
  int32_t geoPapFormat = 0;
  int32_t latLongFormat = 3;
  int32_t geoPapFormatLabel = 0;
  int32_t latLongFormatLabel = 3;
  int32_t gridType = 0;
  double headingDistance = 2.5;
  double graticuleThickness = 1.0;
  int32_t topHeading = 1, bottomHeading = 1, leftHeading = 1, rightHeading = 1;
  int32_t displayGrids = 1;
  int32_t reverseRows = 0, reverseColumns = 0;
  std::string startingLetter = "A";
  int32_t startingNum = 1;
  std::string spacingUnit;
  std::string headingUnit;
  int32_t showHeadingUnits = 1;
  double rowHeight = 0.5, columnWidth = 0.5;
  int32_t rows = 15, columns = 15;
  int32_t keepCountsEqual = 0;
  int32_t keepWidthHeightEqual = 1;
  double startX = 0, startY = 0, startZ = 0;
  int32_t useStartingPoint = 1;
  int32_t gridBorder = 0;
  double crossSize = -1.0;
  int32_t eastPlacement = 4, northPlacement = 4;
  int32_t eastKeepEqual = 0, northKeepEqual = 0;
  double eastVer = 0, eastHor = 0, northVer = 0, northHor = 0;

  int32_t rowHeightSet = 0, columnWidthSet = 0;
  std::string areaUnitsLabel;
  int32_t projected = 0;
  int32_t borderKind = 0;
  std::vector<SRDCross*> crosses;
  std::vector<SRDGridLabel*> labels;
  SRDGridCross* walker = nullptr;
  std::string labelUnit;
  int32_t yReversed = 0, xReversed = 0;
};

// The grid's loose tick positions over [low, high] for about n ticks, by
// the nice-number rule of graph labels.
ZYQ_API std::vector<double> SRDLooseTicks(double low, double high, int n);

// A quick style holding one grid.
class ZYQ_API QSTGrid : public SRDQuickStyle {
 public:
  QSTGrid(TYRNObject* parent, const char* name, SRDObject* element, int deletable);
  QSTGrid(TYRNObject* parent, const char* name);
  const char* GetClassName() const override { return "QSTGrid"; }
  const char* GetFileBaseName() const override { return "qst_grd"; }
  static TYRNObject* CreateFromTree(TYRNObject* parent, const char* name, PTNSubTree* tree);
};
