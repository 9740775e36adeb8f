// The map layer that shows a classified raster (a bitmap, a pseudo-colour
// or a grey image) through a style table whose styles are its classes.
// It is made from a plain raster layer and turns back into a layer of
// that kind when the image's link to its attribute table goes, so that a
// user never keeps a class legend that no longer fits the image.
#pragma once

#include "cv/mapmodel/layerlegend.h"
#include "cv/mapmodel/maprasterlayer.h"

class RST;
class RSTAbstract;
class TYRNLayerLegend;

class ZYQ_API TYRNMapThematicLayer : public TYRNMapRasterLayer {
 public:
  // A layer without an image, as a project restores it.
  TYRNMapThematicLayer();
  // A layer showing source's image through rst, whose classes are made
  // from the image when rst has none yet.
  TYRNMapThematicLayer(TYRNMapLayer* source, RSTAbstract* rst);
  TYRNMapThematicLayer(const TYRNMapThematicLayer&) = delete;
  TYRNMapThematicLayer& operator=(const TYRNMapThematicLayer&) = delete;
  const char* GetClassName() const override { return "TYRNMapThematicLayer"; }

  int Serialize(PTNSubTree* tree) const override;
  int Deserialize(const PTNSubTree* tree) override;
  void PostDeserializeChildren(const PTNSubTree* tree) override;
  void DestroyRespond() override;
  void* RestoreState(void* state, int isUndo, int keepCurrent) override;
  GDBLayer_t* GetGDBLayer() override { return GetClassLayer(); }
  void PortChanged(TYRNMapLayerPort* port, TYRNObject* previous) override;
  const char* GetTypeDescription() const override;
  const char* const* GetSourcePortNames() const override;
  RSTAbstract* GetRST(int) override;

  // ---- class visibility; a class is hidden on this layer alone ----
  int HasMixedItemVisibility() override;
  int AreAllItemsVisible() override;
  int AreAllItemsHidden() override;
  // Only the classes the image holds are switched.
  void SetAllItemsVisible(int visible) override;
  int IsClassVisible(RSTAbstract* rst, const char* key) const;
  int IsClassVisibleFor(int rstKind, const char* key);
  // What the renderer and the legend items ask: 1 unless the layer hides
  // the class.
  int IsClassValueUsed(RSTAbstract* rst, const char* key) const { return IsClassVisible(rst, key); }
  void SetClassVisible(RSTAbstract* rst, const char* key, int visible, int notify);
  void SetClassValueUsed(RSTAbstract* rst, const char* key, int used, int notify) {
    SetClassVisible(rst, key, used, notify);
  }
  TYRNLayerLegend* GetLegend() const { return legend; }

  // ---- the class table and the attribute table ----
  void SetRST(RSTAbstract* rst);
  GDBLayer_t* GetClassLayer();
  void SetClassLayer(GDBLayer_t* gdbLayer);
  // 1 when the field changed and notify was set.
  int SetClassField(const char* name, int notify);
  const char* GetClassFieldName() const;
  int GetClassFieldIndex() const { return classField; }
  int IsBitmapSource() const;
  TYRNMapLayer* GetSourceLayer() const { return source; }

  // Puts a plain layer of the source's kind in this layer's place; with
  // destroySelf this layer goes. The new layer, or null when none could be
  // made (outside a map or area nothing is made).
  TYRNMapLayer* ConvertBackToSource(int destroySelf);

  // The project file's create function: null unless the restored layer
  // reads from a file.
  static TYRNObject* CreateFromTree(TYRNObject* parent, const char* name, PTNSubTree* tree);

  static void LegendResetCB(XOMEvent* event);
  static void ClassLayerCB(XOMEvent* event);
  static void ImageMetaDataCB(XOMEvent* event);
  static void SourceDestroyedCB(XOMEvent* event);

 private:
  void InitCommon();
  void WatchRST(RSTAbstract* rst, int on);
  void WatchClassLayer(int on);
  TYRNRasterLayer* Image() const;
  void GenerateBitmapClasses();
  void GeneratePCTClasses(int field);
  void GenerateGreyClasses(int field);
  // The shared walk of the pseudo-colour and grey generators over the
  // histogram bins of the image.
  template <class Colour>
  void GenerateBinClasses(TYRNMapRasterLayer* from, const char* port, int field, int firstCode, int keysAreNames,
                          Colour colour);

  int32_t classField = -2;
  GDBLayer_t* classLayer = nullptr;
  TYRNObject* classOwner = nullptr;
  TYRNMapLayer* source = nullptr;
  TYRNLayerLegend* legend = nullptr;
};
