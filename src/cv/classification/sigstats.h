// The signature statistics window (per-channel means and deviations, the
// sample count and the class matrices of the class chosen in its class
// table, and a report of every class) and the session scatter plot (the
// two-channel scatter of the image or of chosen classes' training areas,
// with each class's mean and threshold ellipse drawn over it).
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "base/render/objects/tyrnobject.h"
#include "platform/export/zyqapi.h"

struct SigRecord;
class TYRNClassInfo;
class TYRNClassInfoList;
class TYRNSession;
class TYRNYXTClassListTable;
class WUXArea;
class WUXButton;
class WUXElement;
class WUXOptionMenu;
class WUXRadioManager;
class WUXParent;
class WUXWindow;
class YXTScatterPlotJT;
class YXTTabControl;
class YXTTable;

// The matrices of one signature record over its n channels, n x n row after
// row: the covariance and the triangular inverse-covariance factor (both
// unpacked symmetric from their packed triangles), and the correlation,
// 0 where either deviation is below 1e-8.
struct ZYQ_API SignatureMatrices {
  int n = 0;
  std::vector<double> covariance, correlation, factor;
};
ZYQ_API SignatureMatrices TYRNBuildSignatureMatrices(const SigRecord* record);
// The cell format of a matrix, from its largest magnitude: "%13.5e  " below
// 1e-5 or from 1e5 on, else the fixed format of its kind ("%11.7f  ", or
// "%12.8f  " for the triangular factor).
ZYQ_API const char* TYRNSignatureMatrixFormat(const std::vector<double>& values, int triangular);

class ZYQ_API TYRNSignatureStats : public TYRNObject {
 public:
  explicit TYRNSignatureStats(TYRNSession* session);
  ~TYRNSignatureStats() override;
  const char* GetClassName() const override { return "TYRNSignatureStats"; }

  void FillGeneral();
  void FillMatrices();
  void WriteReport(FILE* file);
  void Redraw();

  WUXWindow* GetWindow() const { return window; }
  TYRNYXTClassListTable* GetClassTable() const { return classTable; }
  YXTTable* GetGeneralTable() const { return generalTable; }
  YXTTable* GetMatrixTable() const { return matrixTable; }
  YXTTabControl* GetTabs() const { return tabs; }
  static TYRNSignatureStats* GetMain();

 private:
  void BuildWindow();
  void Layout();
  void Close();
  TYRNClassInfo* Shown();
  void AskForSignatures();
  static void EventCB(XOMEvent* event);
  static void WindowCB(XOMEvent* event);
  static void ButtonCB(XOMEvent* event);

  TYRNSession* session = nullptr;
  TYRNClassInfoList* classList = nullptr;
  WUXWindow* window = nullptr;
  TYRNYXTClassListTable* classTable = nullptr;
  YXTTabControl* tabs = nullptr;
  WUXArea* generalTab = nullptr;
  WUXArea* matrixTab = nullptr;
  YXTTable* generalTable = nullptr;
  YXTTable* matrixTable = nullptr;
  int minimumWidth = 270;
  int minimumHeight = 280;
  int closing = 0;
};

// A new statistics window; the first one while none is the main window
// follows the session's current class.
ZYQ_API TYRNSignatureStats* OpenSignatureStats(TYRNSession* session);

// The points at Mahalanobis distance threshold from the record's mean in
// channels at positions x and y of the record: count points, the last on
// the first; all (0, 0) when the two-channel covariance is singular.
ZYQ_API void GenerateSigEllipse(const SigRecord* record, int x, int y, int count, double* points);
// The ellipse of squared distance k2 about a mean with covariance
// (a, b; b, c): count points, x and y in turn.
void GenerateEllipse(double meanX, double meanY, double a, double b, double c, double k2, int count, double* points);

class ZYQ_API JTClassifyScatter : public TYRNObject {
 public:
  explicit JTClassifyScatter(TYRNSession* session);
  ~JTClassifyScatter() override;
  const char* GetClassName() const override { return "JTClassifyScatter"; }

  virtual void Show();
  virtual void BuildWindow();
  virtual void UpdateClasses(int refresh);
  virtual void Layout();
  virtual void SampleModeChanged();
  virtual void ClassSelectionChanged();
  virtual void UpdateTitles();
  virtual void Close();
  virtual void DrawGraph();
  virtual void OpenGraphControls();

  void ChannelsChanged();
  void ToggleControls();
  WUXWindow* GetWindow() const { return window; }
  YXTScatterPlotJT* GetPlot() const { return plot; }
  TYRNYXTClassListTable* GetClassTable() const { return classTable; }
  int GetXChannel() const { return xChannel; }
  int GetYChannel() const { return yChannel; }
  const char* GetPlotTitle() const { return title.c_str(); }
  // What the last drawing showed: crosses and ellipses drawn, and whether
  // a stale signature framed the plot.
  int GetCrossesDrawn() const { return crossesDrawn; }
  int GetEllipsesDrawn() const { return ellipsesDrawn; }
  int WasStale() const { return stale; }
  static JTClassifyScatter* GetMain();

 protected:
  // What the hyperspectral scatter window shares: the window with its
  // buttons and plot, the class table, and the subscriptions to the
  // session, its class list and this object.
  void BuildFrame(const char* name, const char* title);
  void BuildClassTable();
  void Subscribe();
  void BuildControls();
  void BuildColourAndSample(WUXParent* colourArea);
  void SetChannels(int x, int y);
  static void EventCB(XOMEvent* event);
  static void ButtonCB(XOMEvent* event);
  static void DrawGraphCB(XOMEvent* event);

  TYRNSession* session = nullptr;
  TYRNClassInfoList* classList = nullptr;
  int minimumWidth = 0, minimumHeight = 0;
  int shownWidth = 0, shownHeight = 0;
  int hiddenWidth = 350, hiddenHeight = 350;
  int controlsHidden = 0;
  WUXWindow* window = nullptr;
  YXTScatterPlotJT* plot = nullptr;
  WUXArea* controlArea = nullptr;
  WUXOptionMenu* xMenu = nullptr;
  WUXOptionMenu* yMenu = nullptr;
  WUXRadioManager* colourRadio = nullptr;
  WUXRadioManager* sampleRadio = nullptr;
  WUXButton* hideButton = nullptr;
  TYRNYXTClassListTable* classTable = nullptr;
  std::vector<int> maskValues;
  int xChannel = 0, yChannel = 0;
  std::string title;
  int crossesDrawn = 0, ellipsesDrawn = 0, stale = 0;
  int built = 0;
  int closing = 0;
};

// A new scatter window, shown with its plot computed.
ZYQ_API JTClassifyScatter* OpenClassifyScatter(TYRNSession* session);

// The training-site editor's separability, statistics, histogram and
// scatter-plot entries open these windows; called once at start-up.
ZYQ_API void TYRNInstallSignatureWindowOpeners();
