// The status line of a window: an optional icon, the message text, an
// optional progress monitor and an optional Abort button in one row that
// follows its parent's width. Long operations report through it directly
// or through YXTMonitorProgress with the bar as their data.
#pragma once

#include "wux/parent.h"
#include "wux/wuxapi.h"

class WUXDrawContext;
class WUXImage;
class WUXMessageArea;
class WUXPixmap;
class WUXPixmapButton;
class WUXPixmapMonitor;
class WUXRegion;
class XOMEvent;

class WUX_API YXTMessageBar : public WUXArea {
 public:
  template <class... A>
  YXTMessageBar(WUXParent* parent, const char* name, A... args)
      : YXTMessageBar(parent, name, WUXResList(wuxKeyFromList, args...)) {}
  YXTMessageBar(WUXParent* parent, const char* name, const WUXResList& resources);
  ~YXTMessageBar() override;
  YXTMessageBar(const YXTMessageBar&) = delete;
  YXTMessageBar& operator=(const YXTMessageBar&) = delete;

  const char* GetClassName() const override { return "YXTMessageBar"; }
  int GetClassIndex() const override { return 38; }
  void NTVSetText() override;
  void ChangeGeometry() override;

  virtual int IsAborted() const { return aborted; }
  virtual void UpdateMonitor(double fraction);
  virtual void ResetMonitor();
  virtual void HasAbortButton(int on);
  virtual void HasProgressMonitor(int on);

  WUXPixmap* GetLayoutPixmap() const { return layout; }
  WUXPixmapMonitor* GetMonitor() const { return monitor; }
  WUXPixmapButton* GetAbortButton() const { return abortButton; }
  WUXMessageArea* GetMessage() const { return message; }
  WUXRegion* GetIcon() const { return icon; }
  // How many parts the last layout arranged in its row.
  int GetArrangedCount() const { return arranged; }

 private:
  static void AbortCB(XOMEvent* event);
  static void FirstExposeCB(XOMEvent* event);
  static void ParentGeometryCB(XOMEvent* event);

  WUXPixmap* layout = nullptr;
  WUXPixmapMonitor* monitor = nullptr;
  WUXPixmapButton* abortButton = nullptr;
  WUXMessageArea* message = nullptr;
  WUXRegion* icon = nullptr;
  WUXImage* image = nullptr;
  WUXDrawContext* context = nullptr;
  int aborted = 0;
  int arranged = 0;
};

// A progress callback: 0 once the bar's Abort was pressed; otherwise shows
// the text, moves the monitor to the fraction and answers 1.
WUX_API int YXTMonitorProgress(double fraction, const char* text, void* bar);
