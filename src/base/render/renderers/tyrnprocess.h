// Tile-region processes: raster operations that compute output tile layers
// from input tile layers tile by tile, and only when an output is asked for.
//
// Input slot i and output slot i form a pair: a data request on the output
// layer in slot i is answered from the input layer in slot i. A process
// listens to its inputs for changed or invalidated tiles and invalidates
// its outputs in turn (which makes the outputs send their own
// invalidations, so chains of processes follow); it listens to its outputs
// for data requests and fills their invalid tiles with ProcessTile. The
// process owns none of the layers.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdio>

#include "base/render/objects/tyrnobject.h"

class TYRNTile;
class TYRNTileLayer;
class TYRNTileRegion;
class XOMRect;

class ZYQ_API TYRNProcess : public TYRNObject {
 public:
  TYRNProcess(TYRNObject* parent, const char* name);
  // Only the slot arrays go: the layers belong to others.
  ~TYRNProcess() override;

  const char* GetClassName() const override { return "TYRNProcess"; }
  // A process keeps nothing that could be restored from a parse tree.
  int Serialize(PTNSubTree*) const override { return 1; }

  // Fills the invalid tiles of a region of one of the output layers.
  virtual void ProcessRegion(TYRNTileRegion* region);
  // Computes one tile; only its first xExtent columns and yExtent rows lie
  // inside the input. The base does nothing.
  virtual void ProcessTile(TYRNTile* tile, int xExtent, int yExtent);
  // Null invalidates every output layer whole.
  virtual void InvalidateOutputRegion(const XOMRect* rect);

  // Replaces what the slot held, then invalidates every output, which no
  // longer belongs to the input it was computed from.
  void AddInputLayer(TYRNTileLayer* layer, int index);
  void RemoveInputLayer(int index);
  void AddOutputLayer(TYRNTileLayer* layer, int index);
  void RemoveOutputLayer(int index);
  // Null for an empty slot or an index outside the array.
  TYRNTileLayer* GetInputLayer(int index) const;
  TYRNTileLayer* GetOutputLayer(int index) const;
  const XOMArray& GetInputLayersRef() const { return inputLayers; }
  const XOMArray& GetOutputLayersRef() const { return outputLayers; }

  // Plain flags: reading the quit flag does not clear it (unlike the
  // progress monitor's test-and-clear).
  void SetQuitFlag(int flag) { quitFlag = flag; }
  int WasQuitRequested() const { return quitFlag; }
  int IsProcessing() const { return processing; }

  // Destroys every output layer and empties every input slot: a holder
  // calls it when an input was replaced or edited so that the outputs no
  // longer make sense.
  void CleanUpAfterInputLayerModified();

  static void ProcessEventHandlerCB(XOMEvent* event);
  static void InputLayerDestroyedCB(XOMEvent* event);
  static void OutputLayerDestroyedCB(XOMEvent* event);

 protected:
  void SetProcessing(int flag) { processing = flag; }

 private:
  XOMArray inputLayers;
  XOMArray outputLayers;
  int quitFlag = 0;
  int processing = 0;
};
