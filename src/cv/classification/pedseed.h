// The seed mode of a viewer's edit-mode machine ("PEDSeed"): while it is
// installed, a click grows a region through the seed panel attached to it;
// installing it shows the panel, removing it closes the panel, and closing
// the panel leaves the mode.
#pragma once

#include "cv/editing/pedmode.h"
#include "platform/export/zyqapi.h"

class PTNSubTree;
class PolygonSeedPanel;
class XOMEvent;

class ZYQ_API PEDSeed : public PEDMode {
 public:
  PEDSeed(TYRNObject* parent, const char* name);
  ~PEDSeed() override;
  const char* GetClassName() const override { return "PEDSeed"; }
  static TYRNObject* Create(TYRNObject* parent, const char* name, PTNSubTree* tree);

  // Moves the mode's watch of the panel window's popdown to the new panel;
  // the former panel is left alone.
  void SetSeedPanel(PolygonSeedPanel* panel);
  PolygonSeedPanel* GetSeedPanel() const { return seedPanel; }
  int IsIdle() const { return idle; }

  void EnteringMode() override;
  void LeavingMode() override;
  int LeftButtonReleased(TKVMouseButtonEvent* event) override;

 private:
  static void SeedPanelPopdownCB(XOMEvent* event);

  // 1 while the mode does not have its panel up.
  int32_t idle = 1;
  PolygonSeedPanel* seedPanel = nullptr;
};

// The machines made from now on build their "PEDSeed" as this class.
ZYQ_API void RegisterSeedMode();
