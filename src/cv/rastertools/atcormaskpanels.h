// The haze and cloud panel and the advanced options panel of an
// atmospheric correction's meta layer: the masks the correction uses,
// computed by the library or loaded from bitmap segments, and the less
// common parameters of the correction set-up.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>

#include "base/low/stringlist.h"
#include "base/render/objects/tyrnobject.h"
#include "platform/export/zyqapi.h"

struct AtcorParams;
class TYRNAtcorMetaLayer;
class WUXElement;
class WUXWindow;
class XOMEvent;
class XOMEvObject;

// The controls of one of the panels by element name, and the window.
class ZYQ_API TYRNAtcorSubPanel : public TYRNObject {
 public:
  TYRNAtcorSubPanel(TYRNAtcorMetaLayer* metaLayer, const char* name, int slot);
  ~TYRNAtcorSubPanel() override;
  void Popup();
  void Close();
  WUXWindow* GetWindow() const { return window; }
  WUXElement* GetField(const char* name) const;

 protected:
  static void ControlCB(XOMEvent* event);
  virtual void Control(const char* name) = 0;
  // The panel's own further windows, closed with it, and the news that one
  // of its windows is gone.
  virtual void CloseExtras() {}
  virtual void WindowGone(XOMEvObject*) {}
  void Watch(WUXWindow* other);
  void Keep(const char* name, WUXElement* element) { fields[name] = element; }
  void Listen(const char* name, int code);

  TYRNAtcorMetaLayer* metaLayer = nullptr;
  AtcorParams* params = nullptr;
  WUXWindow* window = nullptr;
  std::map<std::string, WUXElement*> fields;
  int closing = 0;

 private:
  static void GoneCB(XOMEvent* event);
  int slot;
};

class ZYQ_API TYRNATHazePanel : public TYRNAtcorSubPanel {
 public:
  explicit TYRNATHazePanel(TYRNAtcorMetaLayer* metaLayer);
  const char* GetClassName() const override { return "TYRNATHazePanel"; }
  // 1 when masks were made or loaded and their slots filled.
  int CreateMask();

 protected:
  void Control(const char* name) override;

 private:
  void OnLoadFileChanged(bool haze);
  void OnSaveFileChanged();
  void OnOperationChanged();
  void OnOutputChanged();
};

class ZYQ_API TYRNATAdvancePanel : public TYRNAtcorSubPanel {
 public:
  explicit TYRNATAdvancePanel(TYRNAtcorMetaLayer* metaLayer);
  ~TYRNATAdvancePanel() override;
  const char* GetClassName() const override { return "TYRNATAdvancePanel"; }
  void Apply();
  void OpenBrdfOptions();
  WUXWindow* GetBrdfWindow() const { return brdfWindow; }
  int GetBrdfFunction() const { return brdfFunction; }

 protected:
  void Control(const char* name) override;

 private:
  void OnVisibilityModeChanged();
  void OnVisibilityFileChanged();
  void CloseBrdf();
  void CloseExtras() override { CloseBrdf(); }
  void WindowGone(XOMEvObject* gone) override;
  WUXWindow* brdfWindow = nullptr;
  int brdfFunction = 1;
};

// Saves the haze (0) or cloud (1) mask of the meta layer as a bitmap
// segment of a file of the user's; the meta layer's mask then refers to the
// saved copy.
class ZYQ_API TYRNATSaveBitPanel : public TYRNAtcorSubPanel {
 public:
  TYRNATSaveBitPanel(TYRNAtcorMetaLayer* metaLayer, int cloud);
  const char* GetClassName() const override { return "TYRNATSaveBitPanel"; }
  int IsCloud() const { return cloud; }
  // 1 when the mask was saved and its slot rebuilt.
  int Save();

 protected:
  void Control(const char* name) override;

 private:
  void OnFileChanged();
  int cloud = 0;
};

// Rows of a bitmap copied per strip through a buffer of about a megabyte:
// at least one row, at most the height.
ZYQ_API int AtcorStripRows(int64_t width, int height);

// The bitmap segments of a file as the mask combos list them.
ZYQ_API StringList AtcorBitmapRows(FILE* fp);
// Degrees Celsius from a temperature in the unit of the menu (0 deg.C,
// 1 deg.F, 2 deg.K).
ZYQ_API double AtcorCelsius(double value, int unit);

ZYQ_API TYRNATHazePanel* OpenAtcorHazePanel(TYRNAtcorMetaLayer* metaLayer);
ZYQ_API TYRNATAdvancePanel* OpenAtcorAdvancePanel(TYRNAtcorMetaLayer* metaLayer);
ZYQ_API TYRNATSaveBitPanel* OpenAtcorSaveMaskPanel(TYRNAtcorMetaLayer* metaLayer, int cloud);
