// RGB and grey map layers: three raster channels shown as a colour
// composite through red, green and blue guns, or one channel shown in grey
// levels through all three. The layer owns the colour stretch: per-gun
// lookup tables computed from the channels' histograms (or the file's
// default tables), followed by a brightness and contrast adjustment that
// is computed from working copies of those tables.
#pragma once

#include <cstdint>

#include "cv/mapmodel/maprasterlayer.h"
#include "platform/export/zyqapi.h"

class PTNSubTree;
class TYRNEnhancement;
class TYRNLUT;
class TYRNRasterLayer;
class XOMEvent;

class ZYQ_API TYRNMapRGBLayer : public TYRNMapRasterLayer {
 public:
  // enhancementKind is the kind applied to start with; -1 chooses it at the
  // first EnsureEnhancement. A missing green or blue layer, or the same
  // layer three times, makes a grey layer.
  TYRNMapRGBLayer(TYRNRasterLayer* red, TYRNRasterLayer* green, TYRNRasterLayer* blue, int enhancementKind);
  // For reading a project: nothing bound, kind chosen later.
  TYRNMapRGBLayer();
  ~TYRNMapRGBLayer() override;

  const char* GetClassName() const override { return "TYRNMapRGBLayer"; }
  int Serialize(PTNSubTree* tree) const override;
  int Deserialize(const PTNSubTree* tree) override;
  void DestroyRespond() override;
  void* RestoreState(void* state, int isUndo, int keepCurrent) override;
  void PortChanged(TYRNMapLayerPort* port, TYRNObject* previous) override;
  const char* GetTypeDescription() const override;
  const char* const* GetSourcePortNames() const override;
  void GetExtents(GDBVertex* lower, GDBVertex* upper) override;
  void GetBounds(double* bounds) override;
  void PrepareRenderer(TYRNTKVViewLayer* view, TYRNRenderer* renderer) override;
  int HasTransparency() override;

  // The registry's create function: null (and nothing left behind) when
  // the tree cannot be read or the first source has no file.
  static TYRNObject* Create(TYRNObject* parent, const char* name, PTNSubTree* tree);

  // ---- grey mode ----
  void SetLayerColourMode(int grey);
  int IsGreyLayer() const { return grey; }

  // ---- colour stretch ----
  // The applied kind, or the one a layer without it would take.
  int GetEnhancementKind();
  // 1 only when the LUTs were just built (first call) or a changed request
  // was just applied in full.
  int EnsureEnhancement();
  // channel: 0 all guns, 1 red, 2 green, 3 blue. A null enhancement takes
  // GetEnhancementKind's kind. histogramView is the view whose visible
  // region the histograms come from (null: the active one).
  void ApplyEnhancement(TYRNEnhancement* enhancement, int channel, TYRNTKVViewLayer* histogramView);
  void SetEnhancementRange(int kind, int channel);
  int GetAppliedEnhancement() const { return appliedKind; }
  int GetRequestedEnhancement() const { return requestedKind; }
  int GetEnhancementChannel() const { return enhancementChannel; }

  // ---- resampling of the warpers that draw the layer ----
  // 1 nearest neighbour, 2 bilinear, 3 cubic.
  int GetResampleMethod() const { return resampleMethod; }
  void SetResampleMethod(int method);

  // ---- brightness and contrast, each -1.0 .. 1.0 ----
  double GetBrightness() const { return brightness; }
  double GetContrast() const { return contrast; }
  void SetBrightness(double value);
  void SetContrast(double value);
  void ChangeBrightness(double delta);
  void ChangeContrast(double delta);
  // Copies the LUT ports' tables into the working LUTs; resets brightness
  // and contrast.
  void RefreshWorkingLUTs();
  // Writes the working LUTs, adjusted, into the LUT ports.
  void ApplyBrightnessContrast();
  // The working copy of gun 0 (red), 1 (green) or 2 (blue).
  const TYRNLUT* GetWorkingLUT(int gun) const;

  static void LUTChangedCB(XOMEvent* event);

 protected:
  void ReplayStepBurns(const LayerUndoState& step) override { ReplaySourceBurns(step); }

 private:
  void Construct(int enhancementKind);
  void StoreBrightnessContrast(double* member, double value);

  int32_t resampleMethod = 1;
  int32_t appliedKind = -1;
  int32_t requestedKind = -1;
  int32_t enhancementChannel = 0;
  int32_t grey = 0;
  int32_t enhancementInitialised = 0;
  TYRNLUT* workingLUTs[3] = {nullptr, nullptr, nullptr};
  int32_t refreshWorkingLUTs = 1;
  double brightness = 0.0;
  double contrast = 0.0;
};
