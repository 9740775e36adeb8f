// The window through which the user classifies the image of the current
// classification session: supervised by parallelepiped, minimum distance
// or maximum likelihood with the session's signatures, or unsupervised by
// K-means, fuzzy K-means or ISODATA cluster signatures classified by
// minimum distance. The result goes into the session's result channel;
// the run can save its signatures, create a pseudo-colour segment, be
// restricted to a bitmap mask and end with a text report. One panel exists
// at a time.
#pragma once

#include <map>
#include <string>

#include "base/render/objects/tyrnobject.h"
#include "platform/export/zyqapi.h"

class TYRNMapLayer;
class TYRNSession;
class WUXElement;
class WUXWindow;
struct IsoDataParms;
struct KMeansParms;
struct SigClassifyOptions;
typedef char** StringList;

class ZYQ_API TYRNClassifyPanel : public TYRNObject {
 public:
  // Supervised method codes of the classifier.
  enum {
    kMinimumDistance = 1,
    kParallelepiped = 2,
    kMaxLikelihoodNull = 3,
    kMaxLikelihood = 4,
    kParallelepipedTies = 5
  };

  TYRNClassifyPanel(TYRNSession* session, TYRNObject* metaLayer);
  ~TYRNClassifyPanel() override;
  const char* GetClassName() const override { return "TYRNClassifyPanel"; }

  // The one panel: made for the session when there is none (or it serves
  // another session), then popped up. Null without a session.
  static TYRNClassifyPanel* Open(TYRNSession* session, TYRNObject* metaLayer);
  static TYRNClassifyPanel* GetCurrent();

  // A warning raised while the signatures of a supervised run are
  // computed; listed in the report.
  void AddWarning(const char* text);

  void InitSession();
  void Layout();
  // By the radio item's text (unknown texts count as the first item).
  void SelectSupervised(const char* itemText);
  void SelectUnsupervised(const char* itemText);
  void FillParameterTable();
  // Reads one row of the table into its record and shows it again in its
  // canonical form; ReadParameterTable reads every row.
  void ReadParameterRow(int row);
  void ReadParameterTable();
  // The region controls follow the bitmap menu, and the chosen bitmap is
  // shown over the map as the meta layer's "Bitmap Mask" layer ("None"
  // takes it away).
  void BitmapMenuChanged();
  // The Classify button: runs the session's kind of classification.
  void Classify();
  void Cancel();
  // Fills the options record for a run from the session and the controls;
  // 0 without a session file.
  int PrepareOptions();

  // ---- results and reports ----
  // The caller frees the texts with free().
  char* GetSupervisedReport(SigClassifyOptions* options);
  char* GetUnsupervisedReport(SigClassifyOptions* options, const char* description);
  void SaveSignatures(SigClassifyOptions* options, const char* description);
  void CreatePCTSegment();
  void UpdateClassPCT();
  void ArrangeLayers();
  void ShowReport(const char* text);

  // ---- what the panel holds ----
  TYRNSession* GetSession() const { return session; }
  WUXWindow* GetWindow() const { return window; }
  // A control by its element name, null when the panel has none.
  WUXElement* GetControl(const char* name) const;
  SigClassifyOptions* GetOptions() const { return options; }
  KMeansParms* GetKMeansParms() const { return kmeans; }
  KMeansParms* GetFuzzyParms() const { return fuzzy; }
  IsoDataParms* GetIsoDataParms() const { return isodata; }
  const char* GetBackgroundText() const { return background.c_str(); }
  int GetShownAlgorithm() const { return shownAlgorithm; }
  // The supervised method of the controls, with its description.
  int GetMethod(const char** description) const;
  StringList GetWarnings() const { return warnings; }
  TYRNObject* GetMetaLayer() const { return metaLayer; }
  TYRNMapLayer* GetMaskLayer() const { return maskLayer; }
  int IsSupervised() const { return supervised; }

 private:
  void Build();
  WUXElement* Keep(WUXElement* element);
  void SetButtonsSensitive(int on);
  void FreeRecords();
  void SetupMask();
  void ReleaseMask();
  int RunSupervised();
  int RunUnsupervised();
  void ClearWarnings();
  void Popdown();
  void UpdateRegionControls();
  void ShowMaskLayer(int segment);
  void RemoveMaskLayer();
  void DropMaskLayer();
  void WatchMaskLayer(TYRNMapLayer* layer);
  static void EventCB(XOMEvent* event);
  static void ControlCB(XOMEvent* event);
  static void SessionGoneCB(XOMEvent* event);
  static void MetaLayerGoneCB(XOMEvent* event);
  static void MaskLayerGoneCB(XOMEvent* event);

  TYRNSession* session = nullptr;
  TYRNObject* metaLayer = nullptr;
  TYRNMapLayer* maskLayer = nullptr;
  WUXWindow* window = nullptr;
  std::map<std::string, WUXElement*> controls;
  int minimumWidth = 0, minimumHeight = 0;
  int supervised = 1;
  SigClassifyOptions* options = nullptr;
  KMeansParms* kmeans = nullptr;
  KMeansParms* fuzzy = nullptr;
  IsoDataParms* isodata = nullptr;
  std::string background;
  float backgroundValue = 0;
  int shownAlgorithm = 0;
  int running = 0;
  StringList warnings = nullptr;
  std::string helpTopic;
};

// The opener the viewer's classification command and the training-site
// editor call; the same as TYRNClassifyPanel::Open.
ZYQ_API TYRNClassifyPanel* TYRNOpenClassifyPanel(TYRNSession* session, TYRNObject* metaLayer);
