// The map layer that shows one raster channel through a pseudo-colour
// table: the classes a channel's metadata colours, else the file's own
// colour table for the channel. A palette image is so shown in the
// colours it was made with, not as grey levels of its indices.
#pragma once

#include "cv/mapmodel/maprasterlayer.h"

class TYRNPCT;
class TYRNRasterLayer;
class XOMColor;
class TYRNPCTEntry;

class ZYQ_API TYRNMapPCTLayer : public TYRNMapRasterLayer {
 public:
  // A layer without a channel, as a project restores it.
  TYRNMapPCTLayer();
  // A layer showing the channel (or bitmap) through its table, named
  // after it and its file.
  explicit TYRNMapPCTLayer(TYRNRasterLayer* image);
  TYRNMapPCTLayer(const TYRNMapPCTLayer&) = delete;
  TYRNMapPCTLayer& operator=(const TYRNMapPCTLayer&) = delete;
  const char* GetClassName() const override { return "TYRNMapPCTLayer"; }

  void PostSerializeChildren(PTNSubTree* tree) const override;
  void PostDeserializeChildren(const PTNSubTree* tree) override;
  void DestroyRespond() override;
  void* RestoreState(void* state, int isUndo, int keepCurrent) override;
  void PortChanged(TYRNMapLayerPort* port, TYRNObject* previous) override;
  const char* GetTypeDescription() const override;
  const char* const* GetSourcePortNames() const override;
  int HasTransparency() override;

  // ---- class visibility, over the table's entries; a layer without a
  // table answers 1 to both "all" questions ----
  int HasMixedItemVisibility() override;
  int AreAllItemsVisible() override;
  int AreAllItemsHidden() override;
  void SetAllItemsVisible(int on) override;

  // The table bound to "PCT" (or that of a bound PCT layer of the file);
  // null when none.
  TYRNPCT* GetPCT() const;
  // 1 when the layer has a table with entries.
  int HasUsablePCT() const;
  // Binds "DefaultPCT", the smooth ramp over the channel's value range.
  void CreateDefaultPCT();
  // Binds "ClassPCT" with the colours of clear (class 0) and set (class 1)
  // bits, for a bitmap that is a picture rather than a mask.
  void BindBitColours(const XOMColor& clear, const XOMColor& set);

  // The project file's create function: null unless the restored layer
  // reads from a file.
  static TYRNObject* CreateFromTree(TYRNObject* parent, const char* name, PTNSubTree* tree);

 protected:
  void ReplayStepBurns(const LayerUndoState& step) override { ReplaySourceBurns(step); }

 private:
  void InitCommon();
  void BindClassColours(TYRNRasterLayer* image);
  void BindClassTable(int count, const TYRNPCTEntry* entries);
  void BindFileTable(TYRNRasterLayer* image);
};
