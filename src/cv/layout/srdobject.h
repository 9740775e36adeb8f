// The base of every layout element drawn around or over a map area: its
// parent is the area's surround (a live element) or a quick style (a stored
// look). A live element, while generated, owns a hidden generation area
// that copies the apply area's frame and a vector layer in it that holds
// the element's shapes, drawn under styles of its parent's style table.
// The element keeps its styles in one group of that table and maps its
// virtual style keys to the table's real keys.
#pragma once

#include <cstdint>
#include <string>

#include "cv/layout/namevaluelist.h"
#include "cv/mapmodel/factorybuilder.h"
#include "cv/mapmodel/maparea.h"
#include "platform/export/zyqapi.h"

class PTNSubTree;
class RSTAbstract;
class SRDSurround;
class TYRNMap;
class TYRNMapLayer;
class XOMEvent;

// What an element asks of the quick style that holds it; filled by the
// quick style classes. A null entry answers none.
struct SRDQuickStyleHooks {
  RSTAbstract* (*getRST)(TYRNObject* quickStyle);
  const char* (*getSymbolFileName)(TYRNObject* quickStyle);
  int (*getSymbolFileId)(TYRNObject* quickStyle);
  // The quick style takes the element as the one it holds.
  void (*adoptElement)(TYRNObject* quickStyle, class SRDObject* element);
  class SRDObject* (*getElement)(TYRNObject* quickStyle);
};
ZYQ_API void SRDSetQuickStyleHooks(const SRDQuickStyleHooks* hooks);

// A default-style maker: creates the element's default styles in a new
// group of the table, fills the key table and answers the group's id.
typedef int (*SRDStyleMaker)(RSTAbstract* rst, NameValueList* keys, const char* symbolFileName);

class ZYQ_API SRDObject : public TYRNFactoryBuilder {
 public:
  // The element state word.
  enum : uint32_t {
    kChanged = 0x01,
    kNeedsRegeneration = 0x02,
    kNeedsReposition = 0x04,
    kGenerated = 0x08,
    kGenerationFailed = 0x10,
  };

  SRDObject(TYRNObject* parent, const char* name);
  // Reactions and original quick style from the source (defaults without
  // one); the styles are set up in the given table (the parent's when
  // null) when createStyles is set.
  SRDObject(TYRNObject* parent, const char* name, SRDObject* source, const char* groupName, RSTAbstract* rst,
            TYRNObject* symbolSource, int createStyles);
  SRDObject(TYRNObject* parent, const char* name, void* unused, TYRNObject* symbolSource, SRDStyleMaker maker,
            int32_t moved, int32_t resized, int32_t rescaled, int32_t deleted);

  const char* GetClassName() const override { return "SRDObject"; }
  int SetName(const char* name, TYRNObject* parent = nullptr) override;
  int Serialize(PTNSubTree* tree) const override;
  int Deserialize(const PTNSubTree* tree) override;
  void DestroyRespond() override;
  int IsCutable() const override { return 0; }
  int IsCopyable() const override { return 0; }
  int IsPastable(const CLPBDFiller*) const override { return 0; }
  CLPBDFiller* Externalize() const override { return nullptr; }
  int Internalize(const CLPBDFiller*) override { return 0; }

  // ---- the element kinds' own parts ----
  virtual int CopyOverAllMyREPStyles(SRDObject* source);
  virtual int CreateObjectShapes() = 0;
  virtual void Reposition(int sendEvents) = 0;
  virtual int MoveBy(double dx, double dy) = 0;
  virtual int UpdatePreview();
  virtual int IsOverlayable() const { return 0; }
  virtual int IsPositionable() const { return 0; }
  // The anchor other elements follow when this one is the master (the
  // neatline's); none for most kinds.
  virtual ANCAnchorable* GetAnchor() { return nullptr; }
  virtual int NeedsProjection(TYRNMapArea*) const { return 0; }

  // ---- parent ----
  TYRNObject* GetValidatedParent() const;
  int IsParentSurround() const;
  int IsParentQuickStyle() const;
  static int IsValidParent(TYRNObject* parent);
  SRDSurround* GetParentSurround() const;
  virtual int SetFromQuickStyle(TYRNObject* quickStyle, int sendEvent);
  std::string GetOriginalQuickStyle() const { return originalQuickStyle; }
  void SetOriginalQuickStyle(const char* name) { originalQuickStyle = name ? name : "@@Unknown"; }
  std::string GetNameString() const { return GetNameRef() ? GetNameRef() : ""; }

  // ---- map, master and reactions ----
  void SetMap(TYRNMap* map) { this->map = map; }
  void UpdateMap() { map = GetParentMap(); }
  void SetMaster(ANCAnchorable* master) { this->master = master; }
  void UpdateMaster() { master = GetParentsMaster(); }
  ANCAnchorable* GetMaster() const { return master; }
  ANCAnchorable* GetParentsMaster() const;
  TYRNMap* GetMap() const { return map; }
  TYRNMap* GetParentMap() const;
  TYRNMapArea* GetApplyArea() const;
  void SetMasterMovedReaction(int32_t value);
  void SetMasterResizedReaction(int32_t value);
  void SetMasterRescaledReaction(int32_t value);
  void SetMasterDeletedReaction(int32_t value);
  int32_t GetMasterMovedReaction() const { return movedReaction; }
  int32_t GetMasterResizedReaction() const { return resizedReaction; }
  int32_t GetMasterRescaledReaction() const { return rescaledReaction; }
  int32_t GetMasterDeletedReaction() const { return deletedReaction; }

  // ---- state word ----
  void ClearChanged() { flags &= ~kChanged; }
  void SetChanged() { flags |= kChanged; }
  int IsChanged() const { return (flags & kChanged) != 0; }
  void ClearNeedsRegeneration() { flags &= ~kNeedsRegeneration; }
  void SetNeedsRegeneration() { flags |= kNeedsRegeneration; }
  int NeedsRegeneration() const { return (flags & kNeedsRegeneration) != 0; }
  void ClearNeedsReposition() { flags &= ~kNeedsReposition; }
  void SetNeedsReposition() { flags |= kNeedsReposition; }
  int NeedsReposition() const { return (flags & kNeedsReposition) != 0; }
  void ClearAllFlags() { flags = 0; }
  int IsGenerated() const { return (flags & kGenerated) != 0; }
  int GetGeneratedFlag() const { return IsGenerated(); }
  void SetGeneratedFlag(int on) { flags = on ? (flags | kGenerated) : (flags & ~kGenerated); }
  void SetGenerationFailed(int on) { flags = on ? (flags | kGenerationFailed) : (flags & ~kGenerationFailed); }
  int GetGenerationFailedFlag() const { return (flags & kGenerationFailed) != 0; }
  int GenerationFailed() const { return GetGenerationFailedFlag(); }
  uint32_t GetFlags() const { return flags; }

  // ---- style table ----
  void SetRST(RSTAbstract* rst);
  RSTAbstract* GetRST() const { return rst; }
  RSTAbstract* GetParentsRST() const;
  void UseParentsRST() { SetRST(GetParentsRST()); }
  int GetParentsSymbolFileId() const;
  const char* GetParentsSymbolFileName() const;
  const char* CreateSymbolFileInParent(const char* fileName);
  void SetRSTGroup(int32_t group) { rstGroup = group; }
  int32_t GetRSTGroup() const { return rstGroup; }
  NameValueList& GetKeyTable() { return keys; }
  const NameValueList& GetKeyTable() const { return keys; }
  int SetREPStyle(const char* virtualKey, const char* styleKey, RSTAbstract* source);
  int GetREPStyleKey(const char* virtualKey, std::string* realKey) const;
  int CreateMultipleDefaultREPStyles(const char* groupName, SRDObject* source);
  int CreateSingleDefaultREPStyle(const char* virtualKey, int group);
  int CopyOverExistingREPStyle(const char* ownKey, const char* sourceKey, RSTAbstract* source);
  virtual int IsScaleIndependent() const { return 0; }

  // ---- generation ----
  virtual int Generate(int sendEvents);
  virtual int Degenerate(int sendEvents);
  // The full form rebuilds area, layer and shapes; with onlyWhenMarked it
  // regenerates when marked so, else repositions when marked so.
  virtual int Regenerate(int sendEvents, int onlyWhenMarked = 0);
  void SetVisible(int on);
  int IsVisible() const;
  void SetGenerationLayer(TYRNMapLayer* layer);
  void SetGenerationArea(TYRNMapArea* area);
  virtual TYRNMapLayer* CreateGenerationLayer(TYRNMapArea* area);
  virtual TYRNMapArea* CreateGenerationArea();
  // Whether the generation area of a PIXEL area turns its rows over (and
  // takes no projection), as raster-like elements need.
  virtual int TurnsPixelGroundOver() const { return 1; }
  virtual int32_t GetGenerationAreaPriorityOffset() const { return 10; }
  std::string GetGenerationAreaName() const;
  std::string GetGenerationLayerName() const;
  double GetGenerationAreaEnlargementSize() const;
  virtual int FitGenArea2GenLayer();
  TYRNMapLayer* GetGenerationLayer() const { return generationLayer; }
  TYRNMapArea* GetGenerationArea() const { return generationArea; }
  ANCRect GetMasterPaperExtents() const;
  virtual int CalcGenLyrRepresentationBBoxPaper(double* low, double* high);
  int GetGenerationLayerExtents(double* low, double* high) const;
  virtual void AdjustRepresentationBBox(double*, double*) {}
  int MoveGenAreaBy(double dx, double dy);
  int SetGenerationArea(double scale);
  double GetGenerationAreaScale() const;
  double GetGenerationScale() const { return elementScale; }
  void SetGenerationScale(double scale) { SetGenerationArea(scale); }
  virtual void AdaptToRescale() {}
  virtual void ReleaseOwnedResource() { ownsResource = 0; }
  void SetOwnsResource(int on) { ownsResource = on; }
  int OwnsResource() const { return ownsResource; }
  void DestroyGenerationArea();
  void DestroyGenerationLayer();
  void AddGenerationAreaCallbacks();
  void RemoveGenerationAreaCallbacks();
  virtual void AddGenerationLayerCallbacks();
  void RemoveGenerationLayerCallbacks();
  void ForgetGenerationLayer();
  void ForgetGenerationArea();

  // ---- storage ----
  virtual int CommonSerialize(PTNSubTree* tree) const;
  virtual int CommonDeserialize(const PTNSubTree* tree);
  virtual int SRDSurroundSerialize(PTNSubTree* tree) const;
  virtual int SRDSurroundDeserialize(const PTNSubTree* tree);
  virtual int QuickStyleSerialize(PTNSubTree* tree) const;
  virtual int QuickStyleDeserialize(const PTNSubTree* tree);

 protected:
  // The generation area, its layer and the shapes, fitted together; 0 when
  // any is refused (a refused shape marks the generation failed).
  int BuildGeneration();
  // The surround's created event and the element's generated event.
  void SendGeneratedEvents();
  // The element a quick style holds, or null.
  static SRDObject* GetQuickStyleElement(TYRNObject* quickStyle);
  // Follows the generation area's moves; the default repositions the
  // shapes by the area's displacement.
  virtual void GenerationAreaMovedCB(double dx, double dy) { (void)dx, (void)dy; }
  // A shape of the generation layer was added, deleted or changed; the
  // default degenerates an element whose layer holds no shape any more and
  // lets it go once the event is over.
  virtual void GenerationLayerShapeAddedDeletedModifiedCB(int code);
  virtual void GenerationAreaRescaledCB();
  void RSTDestroyedCB() { SetRST(nullptr); }
  // Releases the element through the dispatcher, so that a callback of an
  // object it destroys can still return into it.
  void DestroyLater();

 private:
  void CommonInit();
  void ValidateParentSetNameRegister(TYRNObject* parent, const char* name);
  void SetUpStyles(RSTAbstract* table, const char* groupName, TYRNObject* symbolSource, SRDObject* source,
                   int createStyles);
  void RecordSymbolSource(TYRNObject* source);
  int DuplicateInto(const char* ownKey, const char* sourceKey, RSTAbstract* source);
  static void AreaEventCB(XOMEvent* event);
  static void LayerEventCB(XOMEvent* event);
  static void RSTEventCB(XOMEvent* event);

  ANCAnchorable* master = nullptr;
  int32_t movedReaction = 0;
  int32_t resizedReaction = 0;
  int32_t rescaledReaction = 0;
  int32_t deletedReaction = 0;
  TYRNMap* map = nullptr;
  TYRNMapArea* generationArea = nullptr;
  TYRNMapLayer* generationLayer = nullptr;
  double elementScale = 0.0;
  RSTAbstract* rst = nullptr;
  TYRNObject* symbolSource = nullptr;
  NameValueList keys;
  int32_t rstGroup = -1;
  uint32_t flags = 0;
  int32_t ownsResource = 0;
  std::string originalQuickStyle = "@@Unknown";
  int32_t destroyQueued = 0;
};
