// The meta layer of an atmospheric correction: groups the corrected image
// and its haze and cloud masks, and keeps the correction's parameter
// record so that a saved project restores the set-up.
#pragma once

#include <memory>
#include <string>

#include "base/low/stringlist.h"
#include "cv/classification/metalayer.h"

class AtcorLib;
struct AtcorParams;
class TYRNAtcorMetaLayer;
class TYRNMap;
class XOMEvObject;

// What the meta layer asks of the atmospheric-correction tools, which come
// later: the mask layers of a correction and the save panel of a mask. A
// null entry leaves that step out.
struct TYRNAtcorMaskHooks {
  // Each adds the meta layer's cloud or haze mask layer to the map when
  // the correction has that mask, appending its slot name to the names;
  // answers the names as they then are.
  StringList (*makeCloudMaskLayer)(TYRNAtcorMetaLayer* meta, TYRNMap* map, StringList names);
  StringList (*makeHazeMaskLayer)(TYRNAtcorMetaLayer* meta, TYRNMap* map, StringList names);
  // Shows the bitmap save panel of the meta layer's cloud (1) or haze (0)
  // mask layer; the panel's window, whose going ends the wait, or null
  // when none opened.
  XOMEvObject* (*openMaskSavePanel)(TYRNAtcorMetaLayer* meta, int cloud);
};
ZYQ_API void TYRNSetAtcorMaskHooks(const TYRNAtcorMaskHooks* hooks);

class WUXMonitor;

// The progress window of a long library step, gone on every way out of
// its scope; Progress is what the library reports through.
class ZYQ_API TYRNAtcorProgress {
 public:
  TYRNAtcorProgress(const char* name, const char* text);
  ~TYRNAtcorProgress();
  TYRNAtcorProgress(const TYRNAtcorProgress&) = delete;
  TYRNAtcorProgress& operator=(const TYRNAtcorProgress&) = delete;
  // Shows the text at the fraction; 1 to go on, 0 when the user quit.
  int Say(const char* text, double fraction);
  static int Progress(void* data, double fraction);

 private:
  WUXMonitor* window = nullptr;
  std::string text;
};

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
  // Gives the binding up without closing what its set-up holds open.
  AtcorLib* ReleaseAtcorLib() { return atcorLib.release(); }
  void SetInputFile(TYRNFile* file) { inputFile = file; }

  // The correction panels open for this meta layer, each null while closed.
  enum Panel { kConfigPanel, kHazePanel, kAdvancedPanel, kRunPanel, kSaveMaskPanel, kPanelCount };
  TYRNObject* GetPanel(Panel which) const { return panels[which]; }
  void SetPanel(Panel which, TYRNObject* panel) { panels[which] = panel; }

  // Offers to save the cloud mask, then the haze mask, each when its map
  // layer exists, its file is open and it is to be shown.
  void OfferMaskSaving();
  // The save panel of the cloud (1) or haze (0) mask; returns once the
  // panel's window is gone.
  void OpenMaskSavePanel(int cloud);

  static TYRNObject* CreateFromTree(TYRNObject* area, const char* name, PTNSubTree* tree);

 private:
  void Init();
  void SetWatchedFile(TYRNFile* file);
  void CloseFiles();
  // Has the library make the masks again under a progress window, then
  // the mask layers join the meta layer.
  void RecomputeMasks();
  static void ChangedCB(XOMEvent* event);
  static void FileGoneCB(XOMEvent* event);

  int metaLayerType = 4;
  TYRNFile* watchedFile = nullptr;
  TYRNFile* inputFile = nullptr;
  std::unique_ptr<AtcorLib> atcorLib;
  TYRNObject* panels[kPanelCount] = {};
};
