// The run panel of an atmospheric correction's meta layer: the corrected
// and value-added output files, the products to compute, the library's run
// under a progress window, and the slot layers of its results.
#pragma once

#include <map>
#include <string>

#include "base/render/objects/tyrnobject.h"
#include "platform/export/zyqapi.h"

struct AtcorParams;
class TYRNAtcorMetaLayer;
class WUXElement;
class WUXWindow;
class XOMEvent;

class ZYQ_API TYRNATRunPanel : public TYRNObject {
 public:
  explicit TYRNATRunPanel(TYRNAtcorMetaLayer* metaLayer);
  ~TYRNATRunPanel() override;
  const char* GetClassName() const override { return "TYRNATRunPanel"; }

  void Popup();
  void Close();
  // 1 when the correction ran and its layers joined the meta layer.
  int Run();
  void OnOutputChanged();
  void OnValueAddedChanged();
  void OpenLaiSetup();
  void OpenFparSetup();

  WUXWindow* GetWindow() const { return window; }
  WUXWindow* GetLaiWindow() const { return laiWindow; }
  WUXWindow* GetFparWindow() const { return fparWindow; }
  // A control of the panel, or of the LAI ("Lai:") or FPAR ("Fpar:") window.
  WUXElement* GetField(const char* name) const;

 private:
  static void ControlCB(XOMEvent* event);
  static void GoneCB(XOMEvent* event);
  void CloseModel(WUXWindow*& model, const char* prefix);
  void ApplyLai();
  void ApplyFpar();

  TYRNAtcorMetaLayer* metaLayer = nullptr;
  AtcorParams* params = nullptr;
  WUXWindow* window = nullptr;
  WUXWindow* laiWindow = nullptr;
  WUXWindow* fparWindow = nullptr;
  std::map<std::string, WUXElement*> fields;
  int closing = 0;
};

// Shows the meta layer's run panel, made when it has none.
ZYQ_API TYRNATRunPanel* OpenAtcorRunPanel(TYRNAtcorMetaLayer* metaLayer);
