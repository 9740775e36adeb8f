// Visualisation frames of a map view: looping or flickering through maps,
// blending or swiping between two maps, and cycling the channel shown in
// one colour of an RGB layer. A display frame is a child of the view that
// holds the list of maps, a position and an animation; its strategy, also a
// child of the view, draws the current frame when the tool makes it the
// view's strategy. The two-frame strategies render each map once per
// viewport and then only recombine the cached planes.
#pragma once

#include <cstdio>
#include <vector>

#include "cv/display/drawingstrategy.h"
#include "platform/export/zyqapi.h"

class FMGDBFile;
class TYRNBlend;
class XOMContainer;
class XOMEvent;

// ---- frame strategies ----

class ZYQ_API TYRNSimpleStrategy : public TYRNDrawingStrategy {
 public:
  TYRNSimpleStrategy(TYRNObject* view, const char* name);
  ~TYRNSimpleStrategy() override;
  const char* GetClassName() const override { return "TYRNSimpleStrategy"; }

  // With a map the whole viewport is asked again; null frees the planes.
  void SetFrameSource(TYRNAbstractMap* map);
  TYRNAbstractMap* GetFrameSource() const { return source; }
  int PrepareFrame();

 protected:
  // Renders the source, draws the cursor and shows the planes.
  int RefreshSource();
  void FreePlanes();

  TYRNAbstractMap* source = nullptr;
  TYRNDrawingUtility* utility = nullptr;
  XOMRect cached{-1, -1, -1, -1};
  unsigned char* red = nullptr;
  unsigned char* green = nullptr;
  unsigned char* blue = nullptr;
};

class ZYQ_API TYRNLoopStrategy : public TYRNSimpleStrategy {
 public:
  TYRNLoopStrategy(TYRNObject* view, const char* name);
  const char* GetClassName() const override { return "TYRNLoopStrategy"; }
  int Refresh(const XOMRect* requested, int immediate) override;
};

class ZYQ_API TYRNCycleStrategy : public TYRNSimpleStrategy {
 public:
  TYRNCycleStrategy(TYRNObject* view, const char* name);
  const char* GetClassName() const override { return "TYRNCycleStrategy"; }
  int Refresh(const XOMRect* requested, int immediate) override;
};

class ZYQ_API TYRNAlgoStrategy : public TYRNDrawingStrategy {
 public:
  TYRNAlgoStrategy(TYRNObject* view, const char* name);
  ~TYRNAlgoStrategy() override;
  const char* GetClassName() const override { return "TYRNAlgoStrategy"; }

  // Values outside 0..100 are ignored.
  void SetPercent(int percent);
  int GetPercent() const { return percent; }
  // Both set: the whole viewport is asked again and the planes are kept;
  // either null frees all six planes.
  void SetFrameSources(TYRNAbstractMap* first, TYRNAbstractMap* second);
  TYRNAbstractMap* GetFirstSource() const { return first; }
  TYRNAbstractMap* GetSecondSource() const { return second; }
  // 1 when both frames are in the planes, rendered only when the viewport
  // changed or the sources were cleared.
  int PrepareFrames();
  // How many times the two frames were rendered.
  int GetRenderCount() const { return renders; }

 protected:
  void FreePlanes();

  TYRNAbstractMap* first = nullptr;
  TYRNAbstractMap* second = nullptr;
  XOMRect cached{-1, -1, -1, -1};
  TYRNDrawingUtility* utility = nullptr;
  int percent = 0;
  unsigned char* planes[6] = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  int renders = 0;
};

class ZYQ_API TYRNSwipeStrategy : public TYRNAlgoStrategy {
 public:
  TYRNSwipeStrategy(TYRNObject* view, const char* name);
  const char* GetClassName() const override { return "TYRNSwipeStrategy"; }
  int Refresh(const XOMRect* requested, int immediate) override;
  // 0 a vertical divider, the second frame on its left; 1 a horizontal
  // one, the second frame above it.
  void SetOrientation(int value) { orientation = value; }

 private:
  int orientation = 0;
};

class ZYQ_API TYRNBlendStrategy : public TYRNAlgoStrategy {
 public:
  TYRNBlendStrategy(TYRNObject* view, const char* name);
  const char* GetClassName() const override { return "TYRNBlendStrategy"; }
  int Refresh(const XOMRect* requested, int immediate) override;
  // Draws the image at the cached rectangle; the image is destroyed.
  void DrawBlendImage(WUXImage* image);
  TYRNBlend* GetBlend() const { return blend; }

 private:
  TYRNBlend* blend = nullptr;
};

// ---- display frames ----

// What a frame shows on its tool's panels; the visualisation tools fill
// it. A null entry leaves that panel out.
struct TYRNFramePanels {
  void (*setSlider)(void* panel, int position);
  void (*setRateText)(void* panel, const char* text);
  void (*setLabel)(void* panel, const char* text);
  void* controlPanel;
  void* speedPanel;
  void* nameLabel;
};

// The clock every frame's animation reads, in seconds; null puts the
// system clock back. Answers the clock installed before.
typedef double (*TYRNFrameClock)();
ZYQ_API TYRNFrameClock TYRNSetFrameClock(TYRNFrameClock now);

class ZYQ_API TYRNDisplayFrame : public TYRNObject {
 public:
  TYRNDisplayFrame(TYRNObject* view, const char* name);
  ~TYRNDisplayFrame() override;
  const char* GetClassName() const override { return "TYRNDisplayFrame"; }

  virtual TYRNObject* GetStrategy() = 0;
  virtual void ShowNextFrame() = 0;
  virtual void SetPosition(int value);
  virtual void SetStep(int value) { step = value; }
  virtual void Step();
  // Copies the container's maps in order; the first forward step shows
  // the first. Null leaves no list.
  virtual void SetFrames(XOMContainer* frames);

  void Start();
  void Stop();
  // Frames per second; 0 stops the animation.
  void SetRate(double rate);
  void UpdateSlider();
  void SetPanels(const TYRNFramePanels* panels);
  const TYRNFramePanels& GetPanels() const { return panels; }

  int GetPosition() const { return position; }
  int IsAnimating() const { return animating; }
  int GetDirection() const { return direction; }
  double GetPeriod() const { return period; }
  double GetLastRate() const { return lastRate; }
  int GetFrameCount() const { return static_cast<int>(frames.size()); }
  // The current frame's map, null at the head or without a list.
  TYRNAbstractMap* GetCurrentFrame() const;

 protected:
  static void Tick(XOMEvent* event);
  void Arm(double seconds);

  TYRNFramePanels panels{};
  double period = 0.1;
  double lastRate = 0.1;
  int position = 0;
  int step = 1;
  int animating = 0;
  int direction = 1;
  // -1 the head; otherwise the index of the current frame.
  int current = -1;
  int hasList = 0;
  std::vector<TYRNAbstractMap*> frames;
  double reference = -1;
};

class ZYQ_API TYRNLoopFrames : public TYRNDisplayFrame {
 public:
  TYRNLoopFrames(TYRNObject* view, const char* name);
  const char* GetClassName() const override { return "TYRNLoopFrames"; }
  TYRNObject* GetStrategy() override { return strategy; }
  void ShowNextFrame() override;
  void SetForward(int on) { forward = on; }
  void SetContinuous(int on) { continuous = on; }
  int IsForward() const { return forward; }
  int IsContinuous() const { return continuous; }
  void UpdateLabel();

 private:
  TYRNLoopStrategy* strategy = nullptr;
  int forward = 1;
  int continuous = 1;
};

class ZYQ_API TYRNMergeFrames : public TYRNDisplayFrame {
 public:
  TYRNMergeFrames(TYRNObject* view, const char* name);
  const char* GetClassName() const override { return "TYRNMergeFrames"; }
  TYRNObject* GetStrategy() override { return strategy; }
  void ShowNextFrame() override;

 private:
  TYRNBlendStrategy* strategy = nullptr;
};

class ZYQ_API TYRNSwipeFrames : public TYRNDisplayFrame {
 public:
  TYRNSwipeFrames(TYRNObject* view, const char* name);
  const char* GetClassName() const override { return "TYRNSwipeFrames"; }
  TYRNObject* GetStrategy() override { return strategy; }
  void ShowNextFrame() override;
  void SetOrientation(int value);
  int GetOrientation() const { return orientation; }

 private:
  TYRNSwipeStrategy* strategy = nullptr;
  int orientation = 0;
};

class ZYQ_API TYRNChannelRange : public TYRNObject {
 public:
  TYRNChannelRange(int start, int end, int mode);
  const char* GetClassName() const override { return "TYRNChannelRange"; }
  int start;
  int end;
  int mode;
};

class ZYQ_API TYRNCycleFrames : public TYRNDisplayFrame {
 public:
  TYRNCycleFrames(TYRNObject* view, const char* name);
  ~TYRNCycleFrames() override;
  const char* GetClassName() const override { return "TYRNCycleFrames"; }
  TYRNObject* GetStrategy() override { return strategy; }
  void ShowNextFrame() override;
  void SetFrames(XOMContainer* frames) override;

  // 0 red, 1 green, 2 blue: the current RGB layer's file and channel of
  // that colour become current.
  void SetColourGun(int colour);
  void ParseRanges(const char* text);
  void ClearRanges();
  // 1 valid (or no ranges), 0 invalid.
  int ValidateRanges();
  void AdvanceChannel();
  void AdvanceInRanges();
  void UpdateLabel();

  void SetFiles(const std::vector<FMGDBFile*>& list);
  void SetCurrent(int fileIndex, int channel);
  void SetForward(int on) { forward = on; }
  void SetAcrossFiles(int on) { acrossFiles = on; }
  void SetRangeMode(int mode) { rangeMode = mode; }
  void SetEnhancementType(int type) { enhancementType = type; }
  int GetChannel() const { return channel; }
  int GetColourGun() const { return colour; }
  int GetFileCount() const { return static_cast<int>(files.size()); }
  int IsAcrossFiles() const { return acrossFiles; }
  int GetRangeMode() const { return rangeMode; }
  int GetFileIndex() const { return file; }
  int GetRangeCount() const { return static_cast<int>(ranges.size()); }

 protected:
  // The image channels of the list's file at index.
  virtual int ChannelCount(int fileIndex);
  // The data set of the current file, null without one.
  virtual FILE* CurrentDataSet();

 private:
  void NextFile(int forwardStep);

  TYRNCycleStrategy* strategy = nullptr;
  int colour = 0;
  int forward = 1;
  int acrossFiles = 0;
  std::vector<TYRNChannelRange*> ranges;
  int rangeMode = 0;
  int enhancementType = -1;
  std::vector<FMGDBFile*> files;
  int file = 0;
  int channel = 0;
};
