// The named regions window: the tree of the project's maps, areas and
// named regions, and the buttons that add, copy, rename and remove regions,
// final only on Apply or OK.
#pragma once

#include <string>
#include <vector>

#include "platform/export/zyqapi.h"
#include "wux/window.h"

class TYRNGeoref;
class TYRNMapArea;
class TYRNNamedRegion;
class TYRNObject;
class TYRNViewWindow;
class TYRNWUXView;
class VNRGenericTI;
class VNRProjectTI;
class WUXArea;
class WUXElement;
class WUXLabel;
class WUXOptionMenu;
class WUXTextField;
class XOMEvent;
class YXTTree;

class ZYQ_API VNRPanel : public WUXWindow {
 public:
  // The one panel, made on first use over the current project's viewer
  // window, which it serves; null without one.
  static VNRPanel* Instance();
  // The panel when there is one, without making it.
  static VNRPanel* Current();
  // The viewer's "ViewNamedRegions": the panel, popped up.
  static void Open();
  ~VNRPanel() override;

  TYRNViewWindow* GetViewWindow() const { return viewWindow; }
  TYRNWUXView* GetView() const;
  YXTTree* GetTree() const { return tree; }
  // The tree's first selected item, else the current one.
  VNRGenericTI* GetSelectedItem() const;
  // The four coordinate fields of the advanced section, from the selected
  // item, in the current kind; "N/A" where a step fails.
  void RefreshCoordinates();
  // Shows or hides the advanced section ("AdvancedB").
  void ToggleAdvanced();
  int IsAdvancedShown() const { return advancedShown; }
  // The kind the menus of the advanced section select (see CoordinateKind).
  int GetCurrentKind() const;

  void AddRegion();
  void RemoveRegion();
  void Apply();
  void Ok();
  void CommitPending();
  void DiscardPending();
  void RebuildTree();
  void SelectionChanged();

  // The kinds of numbers a corner is shown in: paper millimetres, inches,
  // points, picas; pixel and line of the area's first raster layer; the
  // area's georeferenced x, y; longitude and latitude; an MGRS reference.
  enum CoordinateKind { kNoKind, kMillimetres, kInches, kPoints, kPicas, kRaster, kGeocoded, kGeographic, kMGRS };
  // A corner (two numbers) from one kind into another; every step that
  // needs the area fails without one.
  static int ConvertCorner(double* corner, int from, int to, TYRNMapArea* area);
  // A corner as the two texts of its fields; MGRS leaves the second empty.
  static int FormatCorner(int kind, const double* corner, TYRNMapArea* area, std::string* first, std::string* second);
  // Two field texts as a corner; "N/A" or text that is no number fails.
  static int ParseCorner(int kind, const char* first, const char* second, TYRNMapArea* area, double* corner);

 private:
  explicit VNRPanel(WUXWindow* parent, TYRNViewWindow* window);
  // The displayed window's corners in paper, clamped into the map or the
  // area of the item; false when there is no view.
  bool DisplayedBounds(VNRGenericTI* item, double* corners) const;
  // The same window's corners in the asked kind.
  bool DisplayedBoundsIn(VNRGenericTI* item, int kind, TYRNMapArea* area, double* corners) const;
  // The typed corners, read in the current kind and converted.
  bool AdvancedBounds(int kind, TYRNMapArea* area, double* corners) const;
  // The area an item or region item stands in, or null for a map's.
  TYRNMapArea* AreaOf(VNRGenericTI* item) const;
  void BuildAdvanced(WUXArea* buttons);
  void SetPaperMode(int paper);
  void SetCoordinateList(TYRNMapArea* area);
  void UpdateLabels();
  void KindChanged();
  void WriteFields(const std::string* texts);
  // Keeps the first size as the least and gives the tree what the button
  // row and the section leave.
  void Layout();
  void KeepFirstSize();
  static void GeometryCB(XOMEvent* event);
  static void MenuCB(XOMEvent* event);
  static void GeorefCB(XOMEvent* event);
  static void GeorefGoneCB(XOMEvent* event);
  static void ButtonCB(XOMEvent* event);
  static void SelectCB(XOMEvent* event);
  static void PopupCB(XOMEvent* event);
  static void PopdownCB(XOMEvent* event);
  static void ProjectGoneCB(XOMEvent* event);
  static void WindowGoneCB(XOMEvent* event);

  TYRNViewWindow* viewWindow = nullptr;
  YXTTree* tree = nullptr;
  VNRProjectTI* root = nullptr;
  WUXElement* addButton = nullptr;
  WUXElement* removeButton = nullptr;
  TYRNObject* followed = nullptr;
  // The georeferencing whose projection the geographic list follows.
  TYRNGeoref* followedGeoref = nullptr;
  WUXElement* advancedButton = nullptr;
  WUXArea* advancedArea = nullptr;
  WUXLabel* coordinatesOf = nullptr;
  WUXOptionMenu* paperBounds = nullptr;
  WUXOptionMenu* areaBounds = nullptr;
  WUXOptionMenu* paperUnits = nullptr;
  // Upper-left then lower-right, first and second number.
  WUXTextField* fields[4] = {};
  // The labels after the first and after the second field of each corner.
  WUXLabel* labels[4] = {};
  int advancedShown = 0;
  int firstWidth = 0;
  int firstHeight = 0;
  bool laying = false;
  // The kind the fields were last written in, so that a menu change
  // converts from it.
  int shownKind = 0;
  std::vector<TYRNNamedRegion*> added;
  std::vector<TYRNNamedRegion*> removed;
};
