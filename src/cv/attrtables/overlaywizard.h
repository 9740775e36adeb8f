// The overlay wizard of the viewer's "LayerOverlay" command: an
// introduction page choosing a spatial, statistical or suitability overlay,
// the pages each kind walks, and the run of the chosen overlay.
#pragma once

#include <vector>

#include "base/gdb/core/layerdef.h"
#include "cv/panels/overlaypages.h"
#include "platform/export/zyqapi.h"

class LayerOverlay;
class WUXImage;
class WUXPixmap;
class WUXRadioManager;
struct GDBLayer_t;

class OverlayWizard;

// Page 0: the kind of overlay, with a sample picture of it.
class ZYQ_API OverlayWizardIntroduction : public WizardPanel {
 public:
  explicit OverlayWizardIntroduction(OverlayWizard* wizard);
  ~OverlayWizardIntroduction() override;
  const char* GetClassName() const override { return "OverlayWizardIntroduction"; }
  void Activate(int) override;
  // 0 spatial, 1 statistical, 2 suitability.
  int GetChoice() const;
  void SetChoice(int choice);
  WUXRadioManager* GetTypeManager() const { return types; }
  // The picture drawn for the choice.
  const char* GetPictureName() const;

 private:
  void DrawSample();
  static void ChangedCB(XOMEvent* event);
  OverlayWizard* overlay;
  WUXRadioManager* types = nullptr;
  WUXPixmap* sample = nullptr;
  WUXImage* pictures[3] = {nullptr, nullptr, nullptr};
};

class ZYQ_API OverlayWizard : public OverlayWizardBase {
 public:
  OverlayWizard(WUXParent* parent, const char* title);
  ~OverlayWizard() override;
  const char* GetClassName() const override { return "OverlayWizard"; }
  // The wizard the viewer opened, while it is open.
  static OverlayWizard* Current();

  // The page of the index (0 to 8), or null.
  WizardPanel* GetPage(int index) const;
  int GetStep() const override { return GetIndex(); }
  void RebuildInputs(int inputPage) override;
  std::vector<LayerDef>& GetInputs() override { return inputs; }
  const std::vector<LayerDef>& GetInputList() const { return inputs; }
  int IsStatisticalChoice() const override;
  // 0 spatial, 1 statistical, 2 suitability: the introduction's choice.
  int GetOverlayType() const;

  // The input list from the input page (1 or 6): one definition per checked
  // layer; without one, the statistical page's two inputs.
  void CollectInputs(OverlayWizardInputLayer* page);
  void Next() override;
  void Back() override;
  // Finish: runs the chosen overlay; 1 when it succeeded (the wizard then
  // closes), 0 to stay.
  int CanFinish() override;

  // The single geometry kind of a layer: its stored type, else 5 points,
  // 6 lines or 4 polygons when its shapes are only of that kind; 0 for
  // none or a mixture.
  static int LayerKindOf(GDBLayer_t* layer);
  // The window title of the page index.
  static const char* TitleOf(int index);

 private:
  // The title, the buttons and the refresh of the page just reached.
  void Arrive();
  int RunSpatial();
  int RunStatistical();
  int RunSuitability();
  // The output of an output page, created when it has to be; type -1
  // after the user was told why not.
  int TakeOutput(OverlayWizardOutput* page, LayerDef* output);
  int Run(LayerOverlay* overlay, const char* monitorText);
  // Adds the output to the map when its page asks for the results shown.
  void ShowResult(OverlayWizardOutput* page, const LayerDef& output);

  WizardPanel* pages[9] = {};
  std::vector<LayerDef> inputs;
};

// Fills the viewer's "LayerOverlayWizard" slot and the input tree.
ZYQ_API void InstallOverlayWizard();
