// The "Edit Georeferencing" window with which scripts and tasks edit the
// georeferencing of a data file or of a small georeferencing text file.
#pragma once

#include "base/xom/events.h"
#include "platform/export/zyqapi.h"

class GeoEdit_t;
class Georef_t;
class WUXArea;
class WUXParent;
class WUXWindow;

class ZYQ_API GCNGeoEditPanel : public XOMEvObject {
 public:
  GCNGeoEditPanel(WUXParent* parent, int modal);
  ~GCNGeoEditPanel() override;
  GCNGeoEditPanel(const GCNGeoEditPanel&) = delete;
  GCNGeoEditPanel& operator=(const GCNGeoEditPanel&) = delete;
  const char* GetClassName() const override { return "GCNGeoEditPanel"; }

  void SetInputFile(const char* name);
  void SetOutputFile(const char* name);
  void SetImageSize(int width, int height);
  void ReadFile(const char* name);
  void WriteFile(const char* name);
  void CloseWindow();

  WUXWindow* GetWindow() const { return window; }
  GeoEdit_t* GetEditor() const { return editor; }
  Georef_t* GetGeoref() const { return georef; }

  static void OpenWindowCB(XOMEvent* event);
  static void CloseWindowCB(XOMEvent* event);
  static void ObjectDestroyCB(XOMEvent* event);
  static void AcceptCB(XOMEvent* event);
  static void GeorefChangeCB(XOMEvent* event);

 private:
  void OpenWindow();

  WUXParent* parent = nullptr;
  int modal = 0;
  WUXWindow* window = nullptr;
  WUXArea* area = nullptr;
  Georef_t* georef = nullptr;
  GeoEdit_t* editor = nullptr;
  int editorFlags = 0;
  int imageWidth = -1, imageHeight = -1;
  char* inputFile = nullptr;
  char* outputFile = nullptr;

  friend GCNGeoEditPanel* CreateGeoEditPanel(const char*, const char*, int, int, int, int);
};

// A panel on the display for the two files and editor flags (1 read-only,
// 2 no corners, 4 system fixed), popped up at once; the size when both are
// above 0. Null without a display.
ZYQ_API GCNGeoEditPanel* CreateGeoEditPanel(const char* inputFile, const char* outputFile, int flags, int modal,
                                            int width, int height);
