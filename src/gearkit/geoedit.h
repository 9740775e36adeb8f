// The georeferencing editor: the block of controls with which panels show
// and change the coordinate system, corners, pixel size and rotation of a
// raster of a given size, written at once into the georef it is bound to.
#pragma once

#include "base/low/stringlist.h"
#include "base/xom/events.h"
#include "platform/export/zyqapi.h"

class Georef_t;
class UpdateUnitsWidget;
class WUXArea;
class WUXButton;
class WUXElement;
class WUXList;
class WUXOptionMenu;
class WUXParent;
class WUXWindow;

// Option flags of CreateGeoEdit.
enum GeoEditFlags : int {
  kGeoEditReadOnly = 1,
  kGeoEditNoBounds = 2,
  kGeoEditSystemFixed = 4,
  kGeoEditNoPixelSize = 8,
  kGeoEditRotation = 16,
};

struct GeoEditRegion {
  double x = 0, y = 0, width = 0, height = 0;
};

class ZYQ_API GeoEdit_t : public XOMEvObject {
 public:
  GeoEdit_t() = default;
  ~GeoEdit_t() override;
  const char* GetClassName() const override { return "GeoEdit_t"; }

  GeoEditRegion region;
  Georef_t* georef = nullptr;
  int width = 0, height = 0;
  int flags = 0;
  WUXArea* area = nullptr;
  WUXParent* parent = nullptr;
  WUXOptionMenu* systemMenu = nullptr;
  WUXElement* systemField = nullptr;
  WUXElement *ulxField = nullptr, *ulyField = nullptr, *lrxField = nullptr, *lryField = nullptr;
  WUXElement *ulxLabel = nullptr, *ulyLabel = nullptr, *lrxLabel = nullptr, *lryLabel = nullptr;
  WUXButton* earthModelButton = nullptr;
  WUXButton* moreButton = nullptr;
  WUXOptionMenu* cornersMenu = nullptr;
  WUXElement *pixelSizeXValue = nullptr, *pixelSizeYValue = nullptr;
  WUXElement *pixelSizeXHead = nullptr, *pixelSizeYHead = nullptr;
  WUXElement* rotationField = nullptr;
  WUXOptionMenu* rotationUnitsMenu = nullptr;
  UpdateUnitsWidget* rotationUnits = nullptr;
  int geographicCorners = 0;
  int reprojectArmed = 1;
  int twoStdParallels = 0;
  int azimuthForm = 0;
  // The auxiliary dialogs that are open or kept, by element name; at most
  // one shows at a time.
  WUXWindow* subDialogs[8] = {};
  // The lists of the coordinate system choice dialogs, while they exist,
  // and the earth model dialog's chosen tab (0 datums, 1 ellipsoids).
  WUXList *datumList = nullptr, *ellipsoidList = nullptr;
  int earthModelTabIndex = 0;
  WUXList *utmZoneList = nullptr, *utmRowList = nullptr, *spcsZoneList = nullptr;
  // The projection pick dialog's lists and chosen tab (0 generic, 1 user),
  // and the code an open parameter dialog defines.
  WUXList *genericProjList = nullptr, *userProjList = nullptr;
  int nPPTabIndex = 0;
  int paramCode = 0;
  Georef_t* previousGeoref = nullptr;
  // The coordinate kind the corner texts were last written in; texts of
  // another kind say nothing about the orientation the user chose.
  int cornerKind = -2;
  // Set while a change of system is half done: the georef's own
  // announcements do not redisplay until it is complete.
  int holdRefresh = 0;
};

ZYQ_API GeoEdit_t* CreateGeoEdit(int width, int height, Georef_t* georef, WUXParent* parent, int flags);
ZYQ_API void SetGeoEditGeoref(GeoEdit_t* editor, Georef_t* georef);
ZYQ_API void SetGeoEditImageSize(GeoEdit_t* editor, int width, int height);
ZYQ_API void UpdateGeoEdit(GeoEdit_t* editor);
ZYQ_API void SetSystemSensitive(GeoEdit_t* editor, int on);
ZYQ_API void SetCornerFieldsSensitive(GeoEdit_t* editor, int on);
// The stored and the displayed form of a georeferencing string, into out
// (at least 48 characters).
ZYQ_API void LocalizeGeosys(const char* geosys, char* out);
ZYQ_API void ParseSystemText(const char* text, char* out);
ZYQ_API void ComputeRegion(GeoEdit_t* editor);
ZYQ_API void ReprojectExtent(GeoEdit_t* editor);
// Keeps a dialog among the editor's auxiliary dialogs; CloseSubDialog
// destroys the one of that element name (case ignored).
ZYQ_API void AddSubDialog(GeoEdit_t* editor, WUXWindow* dialog);
ZYQ_API void CloseSubDialog(GeoEdit_t* editor, const char* name);
ZYQ_API void CloseAllSubDialogs(GeoEdit_t* editor);

// The coordinate system choice dialogs; each closes the editor's other
// dialogs and pops up.
ZYQ_API void OpenEarthModelDialog(GeoEdit_t* editor);
ZYQ_API void OpenUTMZoneDialog(GeoEdit_t* editor);
ZYQ_API void OpenUTMRowDialog(GeoEdit_t* editor);
ZYQ_API void OpenSPCSZoneDialog(GeoEdit_t* editor);
ZYQ_API void OpenPickProjectionDialog(GeoEdit_t* editor);
// The parameter dialogs of a projection code; the title is an entry of the
// generic projection list.
ZYQ_API void OpenGenericProjectionDialog(GeoEdit_t* editor, int code, const char* title);
ZYQ_API void OpenMiscProjectionDialog(GeoEdit_t* editor, int code, const char* title);
// The parameter dialog of the georef's own projection ("More...").
void OpenProjectionParameters(GeoEdit_t* editor);
ZYQ_API void SetProjectionFieldSensitivity(int code, GeoEdit_t* editor);
ZYQ_API StringList GetGenericProjectionList();
ZYQ_API StringList GetUserProjectionList();
// The rows of the choice lists, new lists the caller destroys.
ZYQ_API StringList GetUTMZoneList();
ZYQ_API StringList GetUTMRowList();
ZYQ_API StringList GetSPCSZoneList();
ZYQ_API void EAcceptCB(XOMEvent* event);
ZYQ_API void UTMZoneAcceptCB(XOMEvent* event);
ZYQ_API void UTMRowAcceptCB(XOMEvent* event);
ZYQ_API void SPCSZoneAcceptCB(XOMEvent* event);

// The callbacks, for the owners that drive the editor as a user does.
ZYQ_API void SystemMenuCB(XOMEvent* event);
ZYQ_API void GeosysTFCB(XOMEvent* event);
ZYQ_API void CornersMenuCB(XOMEvent* event);
ZYQ_API void CornerFieldCB(XOMEvent* event);
ZYQ_API void RotationCB(XOMEvent* event);
