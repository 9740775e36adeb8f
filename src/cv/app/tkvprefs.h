// Typed access to the user preferences that the viewer, the selection
// display, the zoom window, the overview and the editing tools consult.
// Every value lives as text in the preference store; these accessors give
// each key its type and its fixed default. The application object derives
// from this class, so callers reach them as members of the application.
//
// Booleans answer 1 or 0 and are written "True" or "False". Unless noted
// otherwise, a setter that answers an int compares first: it writes
// nothing and answers 0 when the new value equals what the getter
// answers, else it writes and answers 1.
// Colours are new objects owned by the caller; null means "off".
#pragma once

#include <cstdint>

#include "platform/export/zyqapi.h"

class XOMColor;

// What the tolerances need of the current project. The project installs
// it; without it (or when a function answers 0) there is no project.
struct TKVToleranceContext {
  // The units factor of the project's active area; 0 without an area.
  int (*GetActiveAreaUnitsFactor)(double* factor);
  // A map point in pixels of the project's active view; 0 without a view.
  int (*MapToRaster)(double mapX, double mapY, int* x, int* y);
};
// Installs the context (null: none); answers the one installed before.
const TKVToleranceContext* TKVSetToleranceContext(const TKVToleranceContext* context);

class ZYQ_API TKVAppPreferences {
 public:
  // ---- switches ----
  static int GetReopenPreviousProject();
  static void SetReopenPreviousProject(int on);
  static int GetShowToolTip();
  static void SetShowToolTip(int on);
  static int GetZoomOnetoOne();
  static void SetZoomOnetoOne(int on);
  static int GetShowTreeList();
  // Whether the store changed.
  static int SetShowTreeList(int on);
  static int GetShowButtonBar();
  static int GetShowMessageBar();
  static void SetShowMessageBar(int on);
  static int GetShowProjMessage();
  static int GetShowMaxNbrShpMessage();
  static void SetShowMaxNbrShpMessage(int on);
  static int GetShowTreeListLegend();
  // Refreshes the viewer's tree-list legends when the store changed.
  static void SetShowTreeListLegend(int on);
  static int GetShowOverviewWindow();
  static void SetShowOverviewWindow(int on);
  static int GetShowOverviewVector();
  static void SetShowOverviewVector(int on);
  static int GetShowOverviewImagery();
  static void SetShowOverviewImagery(int on);
  static int GetSelectionConsiderInterior();
  static int SetSelectionConsiderInterior(int on);
  static int GetSelectionConstraintToLayer();
  static int SetSelectionConstraintToLayer(int on);
  static int GetSelectionFullyContained();
  static int SetSelectionFullyContained(int on);
  static int GetPointSelectionHighlightPoint();
  static int SetPointSelectionHighlightPoint(int on);
  static int GetPointSelectionHighlightVertices();
  static int SetPointSelectionHighlightVertices(int on);
  static int GetTextSelectionHighlightPoint();
  static int SetTextSelectionHighlightPoint(int on);
  static int GetTextSelectionHighlightText();
  static int SetTextSelectionHighlightText(int on);
  static int GetShowZoomWindowMessageBar();
  static void SetShowZoomWindowMessageBar(int on);
  static int GetShowZoomWindowToolbar();
  static void SetShowZoomWindowToolbar(int on);
  static int GetAddtoSelection();
  static void SetAddtoSelection(int on);
  static int GetSnapDefault();
  static void SetSnapDefault(int on);
  static int GetAutomaticResize();

  // ---- choices ----
  // 1 zoom to the overview, 2 to the layers' extents, 3 unchanged; other
  // numbers write nothing.
  static int GetZoomLoadingMethod();
  static void SetZoomLoadingMethod(int method);
  // 1 nearest neighbour, 2 bilinear, 3 cubic; other numbers write nothing.
  static int GetResampleMethod();
  static void SetResampleMethod(int method);

  // ---- integers ----
  static int GetDefaultEnhancement();
  static void SetDefaultEnhancement(int enhancement);
  // 0 to 3; other values write nothing.
  static int GetOverviewGeneration();
  static void SetOverviewGeneration(int generation);
  // Memory sizes in kilobytes.
  static int32_t GetMemCacheUndoRedo();
  static void SetMemCacheUndoRedo(int32_t kilobytes);
  static int32_t GetMemTiling();
  static void SetMemTiling(int32_t kilobytes);
  static int32_t GetMemTotalLimit();
  static void SetMemTotalLimit(int32_t kilobytes);
  // Shapes; the setter applies the size to the data access layer first.
  static int GetGDBReadCacheSize();
  static void SetGDBReadCacheSize(int shapes);
  static int GetRasterSelectionHatches();
  static int SetRasterSelectionHatches(int hatches);
  static void GetDefaultZoomWindowSize(int* width, int* height);
  static void SetDefaultZoomWindowSize(int width, int height);
  // Units of the tolerances: 0 screen pixels, 2 feet, any other metres.
  static int GetSnapToleranceUnit();
  static void SetSnapToleranceUnit(int unit);
  static int GetWeedToleranceUnit();
  static void SetWeedToleranceUnit(int unit);
  static int GetSearchToleranceUnit();
  static void SetSearchToleranceUnit(int unit);

  // ---- reals ----
  static double GetPointSelectionWidth();
  static int SetPointSelectionWidth(double width);
  static double GetLineSelectionWidth();
  static int SetLineSelectionWidth(double width);
  static double GetPolygonSelectionWidth();
  static int SetPolygonSelectionWidth(double width);
  // Percent, whole numbers only (a stored fraction is cut off).
  static double GetPolygonSelectionOpacity();
  static int SetPolygonSelectionOpacity(double percent);
  static double GetRasterSelectionSize();
  static int SetRasterSelectionSize(double size);
  static double GetSpatQueryDistance();
  static void SetSpatQueryDistance(double distance);
  // The tolerances in their own unit; the getters are the pixel ones below.
  static void SetSearchTolerance(double tolerance);
  static void SetSnapTolerance(double tolerance);
  static void SetWeedTolerance(double tolerance);

  // ---- texts ----
  // The value, or null when unset.
  static const char* GetRasterSelectionHatchesFile();
  // 0 for null or a value equal ignoring case.
  static int SetRasterSelectionHatchesFile(const char* path);
  // Null when unset or empty.
  static const char* GetSpatQueryDistanceUnit();
  // Whether the store changed.
  static int SetSpatQueryDistanceUnit(const char* unit);

  // ---- colours ----
  // Always on; the setter ignores null.
  static XOMColor* GetOverviewBBoxColor();
  static int SetOverviewBBoxColor(const XOMColor* color);
  // A null colour switches a colour off; these answer 1 when they wrote.
  static XOMColor* GetPointSelectionColor();
  static int SetPointSelectionColor(const XOMColor* color);
  static XOMColor* GetLineSelectionColor();
  static int SetLineSelectionColor(const XOMColor* color);
  static XOMColor* GetTextSelectionColor();
  static int SetTextSelectionColor(const XOMColor* color);
  static XOMColor* GetPolygonSelectionOutlineColor();
  static int SetPolygonSelectionOutlineColor(const XOMColor* color);
  // Off unless switched on.
  static XOMColor* GetPolygonSelectionFillColor();
  static int SetPolygonSelectionFillColor(const XOMColor* color);
  static XOMColor* GetRasterSelectionColor();
  static int SetRasterSelectionColor(const XOMColor* color);

  // ---- tolerances in screen pixels, for the editing and selection tools ----
  // Always in pixels, at least 2.
  double GetSearchTolerance();
  // In pixels of the active view: at least 1 when set in pixels, else at
  // least 2; 2 without a project.
  double GetSnapTolerance();
  // How near a click has to come to a shape to pick it, in pixels: the
  // program keeps one setting for picking and snapping, read by the same
  // rules.
  double GetPickTolerance();
  // Never below 0; 0 without a project.
  double GetWeedTolerance();
};
