// The run panel of an atmospheric correction's meta layer: the corrected
// and value-added output files, the products to compute, the library's run
// under a progress window, and the slot layers of its results.
#pragma once

#include "cv/rastertools/atcormaskpanels.h"

class ZYQ_API TYRNATRunPanel : public TYRNAtcorSubPanel {
 public:
  explicit TYRNATRunPanel(TYRNAtcorMetaLayer* metaLayer);
  ~TYRNATRunPanel() override;
  const char* GetClassName() const override { return "TYRNATRunPanel"; }

  // 1 when the correction ran and its layers joined the meta layer.
  int Run();
  void OnOutputChanged();
  void OnValueAddedChanged();
  void OpenLaiSetup();
  void OpenFparSetup();

  // The panel's controls by name; the LAI window's under "Lai:", the FPAR
  // window's under "Fpar:".
  WUXWindow* GetLaiWindow() const { return laiWindow; }
  WUXWindow* GetFparWindow() const { return fparWindow; }

 protected:
  void Control(const char* name) override;
  void CloseExtras() override;
  void WindowGone(XOMEvObject* gone) override;

 private:
  void CloseModel(WUXWindow*& model, const char* prefix);
  void ApplyLai();
  void ApplyFpar();

  WUXWindow* laiWindow = nullptr;
  WUXWindow* fparWindow = nullptr;
};

// Shows the meta layer's run panel, made when it has none.
ZYQ_API TYRNATRunPanel* OpenAtcorRunPanel(TYRNAtcorMetaLayer* metaLayer);
