// The renderer that draws a map's graph objects (and those of its areas)
// over the other layers of a view, and turns their changes into one merged
// partial refresh per burst.
#pragma once

#include <map>
#include <vector>

#include "base/render/renderers/renderer.h"
#include "platform/export/zyqapi.h"

class PTNSubTree;
class TYRNMap;
class TYRNTKVViewLayer;
class XOMEvent;
struct VDS_t;

class ZYQ_API TYRNGraphObjectRenderer : public TYRNRenderer {
 public:
  // Map extents of one object: x, y, width, height.
  struct Extents {
    double v[4];
  };

  TYRNGraphObjectRenderer(TYRNObject* parent, const char* name);
  ~TYRNGraphObjectRenderer() override;
  TYRNGraphObjectRenderer(const TYRNGraphObjectRenderer&) = delete;
  TYRNGraphObjectRenderer& operator=(const TYRNGraphObjectRenderer&) = delete;
  const char* GetClassName() const override { return "TYRNGraphObjectRenderer"; }
  void RenderImage(TYRNTile* red, TYRNTile* green, TYRNTile* blue, const XOMRect* part) override;
  void RenderRegion(TYRNTileLayer* red, TYRNTileLayer* green, TYRNTileLayer* blue, const XOMTRect<int>* range,
                    const XOMRect* pixels, TYRNTileLayer* packed, PMHPreferPixmap* pixmap) override;
  TYRNByteRendererFactory* GetFactory() override { return nullptr; }

  // First filling: the ports, the objects and the cache.
  void Setup();
  // After the map's objects or areas changed: the ports are made afresh.
  void Reset();
  void RebuildLayers();

  // The merging pass the dispatcher runs once the burst of changes is over.
  static void IdlePass(void* self);
  static TYRNObject* Create(TYRNObject* parent, const char* name, PTNSubTree* tree);
  // The view layer's entry: set up a new renderer, reset a used one.
  static void Fill(TYRNRenderer* renderer, TYRNMap* map);

 protected:
  void PortUpdated(TYRNRenderPort* port, int index, TYRNObject* oldObject, TYRNObject* newObject) override;

 private:
  TYRNTKVViewLayer* View() const;
  void MakePorts();
  void DropPorts();
  void NoteChange(TYRNObject* object);
  void Merge();
  static void ObjectDestroyedCB(XOMEvent* event);
  static void VisibilityChangedCB(XOMEvent* event);
  static void ModifiedCB(XOMEvent* event);

  VDS_t* device = nullptr;
  std::map<int, Extents> drawn;
  std::vector<Extents> changes;
  int idleRegistered = 0;
};
