// The meta layer of an atmospheric correction: groups the corrected image
// and its haze and cloud masks, and keeps the correction's parameter
// record so that a saved project restores the set-up.
#pragma once

#include <memory>

#include "cv/classification/metalayer.h"

class AtcorLib;
struct AtcorParams;

class ZYQ_API TYRNAtcorMetaLayer : public TYRNMetaLayer {
 public:
  TYRNAtcorMetaLayer(TYRNMapArea* area, const char* name);
  TYRNAtcorMetaLayer(TYRNMapArea* area, const char* name, int metaLayerType);
  ~TYRNAtcorMetaLayer() override;
  const char* GetClassName() const override { return "TYRNAtcorMetaLayer"; }

  int Serialize(PTNSubTree* tree) const override;
  int Deserialize(const PTNSubTree* tree) override;

  int GetMetaLayerType() const { return metaLayerType; }
  // The member that holds the corrected image or a mask, by the first
  // channel name; null for a type other than 4.
  TYRNMapLayer* FindImageLayer() const;
  void WatchImageFile();
  TYRNFile* GetWatchedFile() const { return watchedFile; }
  TYRNFile* GetInputFile() const { return inputFile; }
  // Null until a set-up was read or given.
  AtcorParams* GetParams() const;
  AtcorLib* GetAtcorLib() const { return atcorLib.get(); }
  // Takes the binding (and the record it holds) of a correction just run.
  void SetAtcorLib(AtcorLib* lib);

  static TYRNObject* CreateFromTree(TYRNObject* area, const char* name, PTNSubTree* tree);

 private:
  void Init();
  void SetWatchedFile(TYRNFile* file);
  void CloseFiles();
  static void ChangedCB(XOMEvent* event);
  static void FileGoneCB(XOMEvent* event);

  int metaLayerType = 4;
  TYRNFile* watchedFile = nullptr;
  TYRNFile* inputFile = nullptr;
  std::unique_ptr<AtcorLib> atcorLib;
};
