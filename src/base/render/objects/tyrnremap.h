// Renumbering of a file object's channel layers after the driver added or
// deleted channels.
//
// A filler reads the channel map that the driver hands over and makes one
// entry per channel layer (and, for an addition, one per added channel)
// under a LayerIndexRemapper; RemapAll then destroys the layers of deleted
// channels, renames the others to their new channel numbers (each sending
// JDataLayerRemappedEvent) and makes the layers of added channels (each
// announced with JDataLayerAddedEvent from the file). The entries are the
// remapper's children and go with it.
#pragma once

#include "platform/export/zyqapi.h"

#include "base/render/objects/tyrnobject.h"

class LayerIndexRemapper;
class LayerRemappingEntry;
class TYRNFile;
class TYRNLayer;

class ZYQ_API MapFiller {
 public:
  virtual ~MapFiller();
  virtual void FillRemapper(LayerIndexRemapper* remapper, TYRNFile* file) = 0;
  virtual void RemapAll() = 0;
  LayerRemappingEntry** GetEntries() const { return entries; }

 protected:
  MapFiller() = default;
  MapFiller(const MapFiller&) = delete;
  MapFiller& operator=(const MapFiller&) = delete;
  // Replaces the entry list by a new one of `slots` empty places.
  void AllocateEntries(int slots);

  // Null-terminated; the entries themselves belong to the remapper.
  LayerRemappingEntry** entries = nullptr;
};

// The map lists, for each remaining channel in order, its old number; the
// old count is the channel count before the deletion.
class ZYQ_API ChanDelMapFiller : public MapFiller {
 public:
  ChanDelMapFiller(const int* map, int mapLength, int oldCount);
  ~ChanDelMapFiller() override;
  void FillRemapper(LayerIndexRemapper* remapper, TYRNFile* file) override;
  void RemapAll() override;

 protected:
  int* map = nullptr;
  int mapLength = 0;
  int oldCount = 0;
};

// The map has one entry per channel of the new file: its old number, or -1
// for an added channel.
class ZYQ_API ChanAddMapFiller : public ChanDelMapFiller {
 public:
  ChanAddMapFiller(const int* map, int mapLength, int oldCount);
  void FillRemapper(LayerIndexRemapper* remapper, TYRNFile* file) override;
  void RemapAll() override;
};

class ZYQ_API LayerIndexRemapper : public TYRNObject {
 public:
  // Has the filler fill the remapper at once; the filler is not owned.
  LayerIndexRemapper(TYRNFile* file, MapFiller* filler);
  const char* GetClassName() const override { return "LayerIndexRemapper"; }

  void RemapAll();
  TYRNFile* GetTYRNFile() const { return file; }

 private:
  TYRNFile* file;
  MapFiller* filler;
};

class ZYQ_API LayerRemappingEntry : public TYRNObject {
 public:
  // New index codes besides channel numbers.
  enum { kDestroyNow = -2, kDestroyDeferred = -3, kCreateImageLayer = -4 };

  // Forgets the layer if it is destroyed while the entry lives.
  LayerRemappingEntry(LayerIndexRemapper* remapper, TYRNLayer* layer, int oldIndex);
  ~LayerRemappingEntry() override;
  const char* GetClassName() const override { return "LayerRemappingEntry"; }

  // Destroys or renumbers the layer as the new index says.
  void RemapLayer();
  // Makes the image layer of an added channel (new index -4 only).
  void CreateLayer();

  void SetNewIndex(int index) { newIndex = index; }
  int NewIndex() const { return newIndex; }
  int OldIndex() const { return oldIndex; }
  TYRNLayer* GetTYRNLayer() const { return layer; }

  static void LayerDestroyedCB(XOMEvent* event);

 private:
  void Forget();

  LayerIndexRemapper* remapper;
  TYRNLayer* layer;
  int oldIndex;
  int newIndex = -1;
};
