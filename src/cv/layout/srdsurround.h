// The surround of a map area: the one container of the layout elements
// drawn around or over it. It decides which anchor each element follows
// (the neatline's while there is a neatline, else the area's), passes the
// area's and the neatline's moves, resizes and rescales on to the elements
// by each element's reactions, counts the generated elements, links its own
// style table into the map's while any is generated, and writes and reads
// its part of the layout.
#pragma once

#include <cstdint>

#include "cv/mapmodel/factorybuilder.h"
#include "cv/mapmodel/maparea.h"
#include "platform/export/zyqapi.h"

class PTNSubTree;
class RSTAbstract;
class SRDObject;
class SRDQuickStyle;
class TYRNMap;
class TYRNMapLayer;
class XOMEvent;

class ZYQ_API SRDSurround : public TYRNFactoryBuilder {
 public:
  SRDSurround(TYRNMapArea* area, const char* name, int createRST);

  const char* GetClassName() const override { return "SRDSurround"; }
  int Serialize(PTNSubTree* tree) const override;
  int Deserialize(const PTNSubTree* tree) override;
  void PostDeserializeChildren(const PTNSubTree* node) override;
  void DestroyRespond() override;
  int IsCutable() const override { return 0; }
  int IsCopyable() const override { return 0; }
  int IsPastable(const CLPBDFiller*) const override { return 0; }
  const char* const* GetPastableClassList() const override;
  // The editor's factory comes with the layout editor; until then none.
  TYRNFactory* CreateFactory() override { return CreateRegisteredFactory("FCTRYSurroundUI"); }

  // The registry's create function.
  static TYRNObject* CreateFromTree(TYRNObject* parent, const char* name, PTNSubTree* tree);

  void SetApplyArea(TYRNMapArea* area);
  TYRNMapArea* GetApplyArea() const { return area; }
  TYRNMap* GetMap() const { return map; }
  TYRNMap* GetApplyAreaMap() const;
  SRDObject* GetNeatline() const { return neatline; }
  ANCAnchorable* GetMaster() const { return master; }
  RSTAbstract* GetRST() const { return rst; }
  int IsRSTLinked() const { return rstLinked; }
  int GetSymbolFileIndex() const { return symbolFileIndex; }
  int GetLayerFileId() const { return layerFileId; }
  void SetLayerFileId(int id) { layerFileId = id; }
  int GetGeneratedCount() const { return generatedCount; }
  void SetDeleteFiles(int on) { deleteFiles = on; }

  // 1 when added; 0 for null or a second neatline.
  int AddSurroundElement(SRDObject* element);
  int RemoveSurroundElement(SRDObject* element);
  void SetMaster(ANCAnchorable* anchor);

  // A new element of the kind under this surround and its table, set from
  // the quick style or, without one, with the kind's defaults; returned
  // even when the surround refuses it (a second neatline).
  SRDObject* CreateNeatline(SRDQuickStyle* quickStyle);
  SRDObject* CreateBorder(SRDQuickStyle* quickStyle);
  SRDObject* CreateGrid(SRDQuickStyle* quickStyle);
  SRDObject* CreateLegend(SRDQuickStyle* quickStyle);
  SRDObject* CreateLogo(SRDQuickStyle* quickStyle);
  SRDObject* CreateNorthArrow(SRDQuickStyle* quickStyle);
  SRDObject* CreateScalebar(SRDQuickStyle* quickStyle);
  SRDObject* CreateTitle(SRDQuickStyle* quickStyle);

  RSTAbstract* CreateRST(int vector, const char* name);
  int AddSymbolFile(const char* fileName);
  const char* GetSymbolFileName() const;
  void LinkRSTToMap();
  void UnlinkRSTFromMap();
  TYRNMapLayer* CreateGenerationLayer(TYRNMapArea* generationArea, const char* label);
  // New heap texts the caller frees; each names a file not yet there.
  char* MakeRSTFileName() const;
  char* MakeLayerFileName(const char* baseName) const;
  char* MakeSymbolFileName() const;

  int IsComplete() const;
  void CountGeneratedElements();
  void Generate();
  void Degenerate();
  void Move(SRDObject* element, double dx, double dy);
  void Resize(SRDObject* element);
  void Rescale(SRDObject* element);

 private:
  void AddApplyAreaCallbacks();
  void RemoveApplyAreaCallbacks();
  void AddNeatlineCallbacks();
  void RemoveNeatlineCallbacks();
  void AddGenerationCallbacksOnSRDObject(SRDObject* element);
  void RemoveGenerationCallbacksOnSRDObject(SRDObject* element);
  void RemoveRSTCallbacks();
  void WatchRST();
  void LoseNeatline();
  template <class F>
  void ForEachElement(F&& fn, int includeNeatline);
  static void AreaEventCB(XOMEvent* event);
  static void MapEventCB(XOMEvent* event);
  static void NeatlineEventCB(XOMEvent* event);
  static void ElementEventCB(XOMEvent* event);
  static void RSTEventCB(XOMEvent* event);

  TYRNMap* map = nullptr;
  TYRNMapArea* area = nullptr;
  SRDObject* neatline = nullptr;
  ANCAnchorable* master = nullptr;
  RSTAbstract* rst = nullptr;
  int32_t rstLinked = 0;
  int32_t symbolFileIndex = -1;
  int32_t layerFileId = -1;
  int32_t generatedCount = 0;
  int32_t areaCallbacksAdded = 0;
  int32_t neatlineCallbacksAdded = 0;
  int32_t deleteFiles = 0;
  // Whether this surround made its style file (and so may delete it).
  int32_t madeRSTFile = 0;
};

// Registers every class of the layout by name with its base, and the
// create functions of those that exist; run at start-up.
ZYQ_API void RegisterSurroundClasses();
// The map model's and the layer-save window's entries into the surround.
ZYQ_API void SRDInstallSurroundHooks();
