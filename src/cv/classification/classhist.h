// The class histogram window of a session: for the current class, one
// histogram per input channel of the pixels of the class's training
// areas, each bar reaching full height at a chosen share of the class's
// pixels. One window per session, a child of the session.
#pragma once

#include <cstdint>
#include <vector>

#include "base/render/objects/tyrnobject.h"
#include "base/xom/containers.h"
#include "platform/export/zyqapi.h"

class TYRNClassInfo;
class TYRNHistogram;
class TYRNSession;
class WUXArea;
class WUXCheckBox;
class WUXDrawContext;
class WUXLabel;
class WUXPixmap;
class WUXSlider;
class WUXTextField;
class WUXWindow;

class ZYQ_API TYRNClassHistogram : public TYRNObject {
 public:
  enum { kWidth = 258, kHeight = 134, kFullBar = 128 };
  TYRNClassHistogram(TYRNObject* panel, WUXArea* parentArea, const char* label, int channel, int maxPercent,
                     TYRNClassInfo* classInfo, TYRNSession* session);
  ~TYRNClassHistogram() override;
  const char* GetClassName() const override { return "TYRNClassHistogram"; }

  void SetClass(TYRNClassInfo* classInfo);
  void SetMaxPercent(int percent);
  void Compute();
  void Draw();
  // The bar of a bin: full height (128) at scale pixels and above; every
  // non-empty bin is full height when the scale is 0.
  static int BarHeight(int64_t count, int64_t scale);
  // The class's pixel count times the percentage, over 100.
  static int64_t Scale(int64_t total, int percent);

  int GetChannel() const { return channel; }
  int GetMaxPercent() const { return maxPercent; }
  TYRNHistogram* GetHistogram() const { return histogram; }
  TYRNClassInfo* GetClass() const { return classInfo; }
  WUXArea* GetArea() const { return area; }
  WUXLabel* GetTopLabel() const { return topLabel; }
  // The bar heights of the last drawing, one per bin.
  const std::vector<int>& GetBars() const { return bars; }

 private:
  static void EventCB(XOMEvent* event);
  static void ExposeCB(XOMEvent* event);

  int channel = 0;
  int maxPercent = 5;
  TYRNHistogram* histogram = nullptr;
  TYRNSession* session = nullptr;
  TYRNClassInfo* classInfo = nullptr;
  WUXArea* area = nullptr;
  WUXLabel* topLabel = nullptr;
  WUXLabel* bottomLabel = nullptr;
  WUXPixmap* pixmap = nullptr;
  WUXDrawContext* context = nullptr;
  std::vector<int> bars;
};

class ZYQ_API TYRNClassMultiHistPanel : public TYRNObject {
 public:
  TYRNClassMultiHistPanel(TYRNSession* session, TYRNClassInfo* classInfo);
  ~TYRNClassMultiHistPanel() override;
  const char* GetClassName() const override { return "TYRNClassMultiHistPanel"; }

  void SetMaxPercent(int percent);
  void BuildPanes();
  void ArrangePanes();
  void Layout();
  void Popup();
  // The typed percentage, clamped to 1 to 100, applied as the user's
  // Enter does.
  void ApplyTypedPercent();
  // The user's click on a channel's button.
  void ToggleChannel(int channel);

  WUXWindow* GetWindow() const { return window; }
  int GetPaneCount() const { return panes.GetCount(); }
  TYRNClassHistogram* GetPane(int index) const;
  int IsShown(int index) const { return index >= 0 && index < static_cast<int>(shown.size()) ? shown[index] : 0; }
  WUXTextField* GetPercentField() const { return percentField; }
  WUXSlider* GetSlider() const { return slider; }
  WUXLabel* GetClassTitle() const { return classTitle; }
  int GetMaxPercent() const { return maxPercent; }
  int GetColumns() const { return columns; }
  int GetRows() const { return rows; }
  // Columns and rows of the grid of k shown panes.
  static void GridOf(int k, int* columns, int* rows);

 private:
  void SetClassTitle(TYRNClassInfo* classInfo);
  static void EventCB(XOMEvent* event);
  static void ControlCB(XOMEvent* event);

  XOMArray panes;
  std::vector<int> channels;
  std::vector<int> shown;
  TYRNSession* session = nullptr;
  TYRNClassInfo* initialClass = nullptr;
  WUXWindow* window = nullptr;
  WUXArea* paneArea = nullptr;
  WUXArea* controlArea = nullptr;
  std::vector<WUXCheckBox*> channelButtons;
  WUXSlider* slider = nullptr;
  WUXTextField* percentField = nullptr;
  WUXLabel* classTitle = nullptr;
  int maxPercent = 5;
  int columns = 1, rows = 1;
  int closing = 0;
};

// Pops up the session's window, made first when it has none; nothing
// without a session or a class.
ZYQ_API void OpenClassMultiHist(TYRNSession* session, TYRNClassInfo* classInfo);
