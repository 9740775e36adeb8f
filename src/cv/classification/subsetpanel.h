// The clipping and subsetting tool: the window in which a user picks layers
// of an open file, an output file and a clip region typed as raster or
// georeferenced corners or as an offset and size, nudges the region with the
// navigation buttons, and writes the layers cut to the region into a new
// file, whole or as a grid of tile files.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "base/render/objects/tyrnobject.h"
#include "cv/classification/subsetregion.h"
#include "platform/export/zyqapi.h"

class GDBGeometryIF;
class GDBGMultiGeometry;
class TYRNAreaNR;
class TYRNGeoref;
class TYRNProject;
class WUXCheckBox;
class WUXElement;
class WUXLabel;
class WUXOptionMenu;
class WUXParent;
class WUXTextField;
class WUXWindow;
class XOMEvent;
class YXTFormatComboSelector;
struct GDBLayer_t;

class ZYQ_API TYRNSubsetPanel : public TYRNObject {
 public:
  // The panel of the project over the input file (null: none).
  TYRNSubsetPanel(TYRNObject* parent, const char* name, FILE* inputHandle);
  ~TYRNSubsetPanel() override;
  const char* GetClassName() const override { return "TYRNSubsetPanel"; }
  void DestroyRespond() override;

  // OK and Apply: checks the request and writes the output (or its tiles).
  void Apply();
  // One job: the checked layers cut to the pixel window into outputName;
  // nonzero on success. With confirm an existing output is written over
  // only when the user agrees.
  // With a clip geometry (georeferenced, in the input's coordinates) the
  // channels' pixels whose centres fall outside it take the
  // initialisation value.
  int RunSubset(const SelectionRect& window, const std::string& outputName, bool confirm,
                const GDBGeometryIF* clip = nullptr);
  // The tile grid over the region, tiles named by TileFileName; stops at
  // the first job that fails. 0 when the grid is refused or a job failed.
  int RunTiled(const SelectionRect& region, const std::string& outputName);

  // The region in pixels and lines, as the coordinate fields give it.
  SelectionRect GetRegion() const { return region; }
  // Clamps to the raster, shows it in the fields and stores what they show.
  void SetRegion(const SelectionRect* next);
  // The navigation buttons.
  void Move(SubsetMove move);

  // The coordinate type: 0 raster extents, 1 geocoded extents, 2 raster
  // offset/size, 3 geocoded offset/size, 4 longitude/latitude extents.
  void SetCoordinateType(int type);
  // false (with the warning) when the output names the input.
  bool CheckOutputFile();
  void UpdateOkApply();
  void ComputeNoDataRange();
  SubsetValueRange GetNoDataRange() const { return range; }

  // Layers of the input offered for output: kind (2 channel, 116 vector)
  // and number, with their check boxes.
  struct LayerEntry {
    int kind;
    int number;
    WUXCheckBox* box;
    bool offered;  // the output format can hold it
  };
  const std::vector<LayerEntry>& GetLayerEntries() const { return layers; }
  void SetChecked(int kind, int number, bool checked);
  // The output format chosen, and how many layers a file of it holds (0:
  // no limit).
  int GetFormatIndex() const;
  int GetFormatLayerLimit() const;
  // Offers the layers the output format can hold, keeping the checks of
  // those that stay; the others are hidden and unchecked.
  void RebuildLayerTree();
  // The definition method: 0 or 1 typed coordinates, 2 another file's
  // extents, 3 a layer of another file, 4 a named region of the project's
  // map areas.
  int GetMethodIndex() const;
  void SetMethod(int menuPosition);
  // 1 when the clip georeferencing can serve the input: none, equal, or
  // reaching it and overlapping its extents. Otherwise 0; with choice an
  // error dialog is shown, and *choice is 1 when the user chose Cancel.
  int CheckClipExtents(TYRNGeoref* clip, int* choice);
  // The region of the input that the clip georeferencing covers.
  void RegionFromClipGeoref(TYRNGeoref* clip);
  // The input's and the region's extents intersected, in the region's
  // coordinates: min the lower x and y, max the higher; 0 when either is
  // missing or the two cannot be related.
  static int IntersectExtents(TYRNGeoref* input, TYRNGeoref* region, double min[2], double max[2]);
  FILE* GetClipFile() const { return clipFile; }

  // The shapes of a vector layer as polygons: a shape of several rings
  // becomes one part holding them all, a shape of one ring that ring;
  // shapes without vertices are left out. Empty when nothing qualifies;
  // null without a layer.
  static GDBGMultiGeometry* LayerShapesGeometry(GDBLayer_t* layer);
  // The same for the selected shapes only; in a layer of unknown type only
  // the closed ones.
  static GDBGMultiGeometry* SelectedShapesGeometry(GDBLayer_t* layer);
  // 1 when (x, y) lies inside a part of the geometry: a rectangle, a ring,
  // or a part of rings whose later rings are holes.
  static int GeometryContains(const GDBGeometryIF* geometry, double x, double y);
  // The clip geometry written into the file as a new polygon layer "Clip
  // vector layer" in the projection given; its segment number, 0 when
  // none could be made.
  static int BuildClipBoundaryLayer(FILE* fp, const GDBGeometryIF* geometry, TYRNGeoref* region);
  // The clip layer source: the layers offered from the clip layer file
  // (kind and number, in menu order) and the one chosen.
  struct ClipLayerEntry {
    int kind;
    int number;
  };
  const std::vector<ClipLayerEntry>& GetClipLayers() const { return clipLayers; }
  FILE* GetClipLayerFile() const { return clipLayerFile; }
  // The pixel window and, with "Shape(s) Boundary" on a polygon layer, the
  // shapes the clip layer gives; false (with the warning for a selection
  // without extent) when it gives none.
  bool ClipLayerRegion(SelectionRect* window, GDBGMultiGeometry** geometry);
  // The named regions offered, in map, area and region order; refilled
  // when one is added to or leaves any area of the project.
  const std::vector<TYRNAreaNR*>& GetNamedRegions() const { return namedRegions; }
  void FillNamedRegions();

  WUXWindow* GetWindow() const { return window; }
  // The control of that name, below the area of the other name when given.
  WUXElement* GetControl(const char* name, const char* within = nullptr) const;
  FILE* GetInput() const { return input; }
  std::string GetOutputName() const;

 private:
  void BuildWindow();
  void FillLayerTree(WUXParent* tree);
  void ApplyLayerLimit(size_t checkedIndex);
  static void FormatCB(XOMEvent* event);
  static void MethodCB(XOMEvent* event);
  static void ClipFileCB(XOMEvent* event);
  static void ClipGoneCB(XOMEvent* event);
  void ClipFileChanged();
  static void ClipLayerFileCB(XOMEvent* event);
  static void ClipLayerChangedCB(XOMEvent* event);
  void ClipLayerFileChanged();
  void UpdateClipLayer();
  void DetachClipFile();
  void UseNamedRegion();
  void ShowNamedRegionMenu();
  void UnwatchNamedRegions();
  static void NamedRegionAddedCB(XOMEvent* event);
  static void NamedRegionGoneCB(XOMEvent* event);
  static void NamedRegionPickedCB(XOMEvent* event);
  void ShowRegion();
  bool ParseRegion(SelectionRect* out);
  bool FormatPair(double x, double y, bool size, std::string* tx, std::string* ty);
  bool HasRaster() const;
  TYRNGeoref* LatLong();
  int RasterWidth() const;
  int RasterHeight() const;
  void Warn(const char* message) const;
  void UpdateSizeLabels();

  static void ButtonCB(XOMEvent* event);
  static void FieldCB(XOMEvent* event);
  static void TypeCB(XOMEvent* event);
  static void LayerCB(XOMEvent* event);
  static void OutputCB(XOMEvent* event);
  static void NoDataCB(XOMEvent* event);
  static void TilingCB(XOMEvent* event);
  static void TilingUnitsCB(XOMEvent* event);
  void OnTileSizeChanged();
  void OnTileCountsChanged();
  bool TilingGeocoded() const;
  // A size (0, 1) or overlap (2, 3) field in pixels; shown in the units.
  double TilingValue(int index) const;
  void ShowTilingValue(int index, double pixels);
  static void MoveCB(XOMEvent* event);
  static void WindowDownCB(XOMEvent* event);
  static void InputGoneCB(XOMEvent* event);

  FILE* input = nullptr;
  TYRNObject* inputFile = nullptr;
  std::string inputName;
  TYRNGeoref* georef = nullptr;
  TYRNGeoref* latLong = nullptr;  // the input's earth model in degrees
  WUXWindow* window = nullptr;
  WUXTextField* output = nullptr;
  YXTFormatComboSelector* format = nullptr;
  int shownFormat = 0;
  WUXTextField* noData = nullptr;
  WUXCheckBox* setNoData = nullptr;
  WUXOptionMenu* typeMenu = nullptr;
  WUXOptionMenu* methodMenu = nullptr;
  WUXElement* coordArea = nullptr;
  WUXElement* fileArea = nullptr;
  WUXTextField* clipName = nullptr;
  FILE* clipFile = nullptr;
  TYRNObject* clipEntry = nullptr;
  int method = 0;
  WUXElement* layerArea = nullptr;
  WUXTextField* clipLayerName = nullptr;
  WUXOptionMenu* clipLayerMenu = nullptr;
  WUXCheckBox* selectedOnly = nullptr;
  WUXLabel* selectionLabel = nullptr;
  WUXOptionMenu* bounds = nullptr;
  WUXCheckBox* boundaryOut = nullptr;
  FILE* clipLayerFile = nullptr;
  std::vector<ClipLayerEntry> clipLayers;
  WUXElement* regionArea = nullptr;
  WUXOptionMenu* regionMenu = nullptr;
  std::vector<TYRNAreaNR*> namedRegions;
  std::vector<TYRNObject*> watched;  // areas and regions called back
  bool regionUsable = false;
  WUXTextField* fields[4] = {};
  WUXLabel* units[4] = {};
  WUXLabel* lowerRightLabel = nullptr;
  WUXLabel* heightLabel = nullptr;
  WUXLabel* pixelsValue = nullptr;
  WUXLabel* linesValue = nullptr;
  WUXCheckBox* tiling = nullptr;
  WUXTextField* tilesX = nullptr;
  WUXTextField* tilesY = nullptr;
  WUXOptionMenu* tilingMode = nullptr;
  WUXOptionMenu* tilingUnits = nullptr;
  WUXTextField* sizeFields[4] = {};
  WUXLabel* sizeUnits[4] = {};
  bool tilingBusy = false;
  std::vector<LayerEntry> layers;
  SelectionRect region{0, 0, 1, 1};
  SubsetValueRange range;
  int type = 0;
  bool closing = false;
};

// The files tree's utility commands on the selected file: "Subset" opens the
// subset panel over it; the other commands have no panel yet.
ZYQ_API void TYRNSubsetFileUtility(const char* command, TYRNProject* project, FILE* file);
// 1 for the commands TYRNSubsetFileUtility has a panel for.
ZYQ_API int TYRNSubsetFileUtilityOffers(const char* command);
