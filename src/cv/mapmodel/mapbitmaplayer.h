// The map layer that shows a one-bit bitmap of a file (a mask, an area of
// interest, a class of a classification) in one colour over the map. New
// bitmap layers take the colours of the colour pool in turn, starting
// again with the first one for each project.
#pragma once

#include "cv/mapmodel/maprasterlayer.h"

class TYRNBitmapLayer;
class TYRNMapBitmapLayer;

// What a bitmap layer asks of work built later. A null entry leaves that
// step out.
struct TYRNMapBitmapLayerHooks {
  // Writes the bitmap tiles an undo step recorded back into the bitmap,
  // newest first.
  void (*replayBitmapBurns)(TYRNMapBitmapLayer* layer, TYRNBitmapLayer* bitmap, void* state);
};
ZYQ_API void TYRNSetMapBitmapLayerHooks(const TYRNMapBitmapLayerHooks* seams);

class ZYQ_API TYRNMapBitmapLayer : public TYRNMapRasterLayer {
 public:
  // A layer without a bitmap, as a project restores it.
  TYRNMapBitmapLayer();
  // A layer showing the bitmap (a TYRNBitmapLayer), named after it and
  // its file.
  explicit TYRNMapBitmapLayer(TYRNObject* bitmap);
  ~TYRNMapBitmapLayer() override;
  TYRNMapBitmapLayer(const TYRNMapBitmapLayer&) = delete;
  TYRNMapBitmapLayer& operator=(const TYRNMapBitmapLayer&) = delete;
  const char* GetClassName() const override { return "TYRNMapBitmapLayer"; }

  int Serialize(PTNSubTree* tree) const override;
  int Deserialize(const PTNSubTree* tree) override;
  void* RestoreState(void* state, int isUndo, int keepCurrent) override;

  const char* GetTypeDescription() const override;
  const char* const* GetSourcePortNames() const override;
  // Takes entry `index` of the colour pool as the layer's own colour.
  void SetColorPoolIndex(int index, int notifyProject, int notifyLayer) override;
  // Also copies the colour into the object bound to "BitmapColor".
  void SetColor(const TYRNColor* colour, int notifyProject, int notifyLayer) override;
  int GetLayerKind(int) override { return 6; }

  const char* GetBitmapDescription() const { return bitmapDescription; }
  void SetBitmapDescription(const char* text);

  // The project file's create function: null unless the restored layer
  // reads from a source.
  static TYRNObject* CreateFromTree(TYRNObject* parent, const char* name, PTNSubTree* tree);
  // The next bitmap layer takes the first pool colour again.
  static void ResetColourCycle();

 protected:
  void ReplayStepBurns(const LayerUndoState& step) override;

 private:
  void InitCommon();

  char* bitmapDescription = nullptr;
};
