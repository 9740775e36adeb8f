// The model canvas's status bar: a left and a right message area and a
// progress monitor in one row, and the aborted flag that running modules
// poll through its progress callback.
#pragma once

#include "wux/parent.h"

class WUXDrawContext;
class WUXMessageArea;
class WUXPixmap;
class WUXPixmapMonitor;

class YXTMessageBar1 : public WUXArea {
 public:
  template <class... A>
  YXTMessageBar1(WUXParent* parent, const char* name, A... args)
      : YXTMessageBar1(parent, name, WUXResList(wuxKeyFromList, args...)) {}
  YXTMessageBar1(WUXParent* parent, const char* name, const WUXResList& resources);
  ~YXTMessageBar1() override;
  YXTMessageBar1(const YXTMessageBar1&) = delete;
  YXTMessageBar1& operator=(const YXTMessageBar1&) = delete;
  const char* GetClassName() const override { return "VIZMessageBar1"; }

  // The bar's own text goes to the area chosen by SetOwnTextRight; the
  // second message to the other one.
  void NTVSetText() override;
  // Realized or not, the message area holds the text at once.
  void SetText(const char* text, int notify) override;
  void ChangeGeometry() override;
  int IsAborted() const { return aborted_; }
  void SetAborted(int flag) { aborted_ = flag; }
  // A fraction below the last one starts the monitor afresh.
  void UpdateMonitor(double fraction);
  void ResetMonitor();
  void SetSecondMessage(const char* text);
  void SetOwnTextRight(int right) { ownRight_ = right; }

  WUXPixmap* GetLayoutPixmap() const { return layout_; }
  WUXMessageArea* GetLeftMessage() const { return left_; }
  WUXMessageArea* GetRightMessage() const { return right_; }
  WUXPixmapMonitor* GetMonitor() const { return monitor_; }
  int GetSpacing() const { return spacing_; }
  double GetLastMonitorValue() const { return last_; }

 private:
  static void FirstExposeCB(XOMEvent* event);
  static void ParentGeometryCB(XOMEvent* event);

  WUXPixmap* layout_ = nullptr;
  WUXMessageArea* left_ = nullptr;
  WUXMessageArea* right_ = nullptr;
  WUXPixmapMonitor* monitor_ = nullptr;
  WUXDrawContext* context_ = nullptr;
  int spacing_ = 4;
  int ownRight_ = 0;
  int aborted_ = 0;
  double last_ = -1;
};

// The progress callback of running modules: 0 without a word once the bar
// was aborted; otherwise shows the text, moves the monitor and answers 1.
int YXTMessageBar1Progress(double fraction, const char* text, void* bar);
