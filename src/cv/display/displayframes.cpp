// The frame strategies (loop and cycle on one cached frame, swipe and blend over two) and the display frames
// that step, animate and label them: loops, merges, swipes and the channel cycle through files and ranges.
#include "cv/display/displayframes.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "base/gdb/core/gdbhelpers.h"
#include "base/low/imptime.h"
#include "base/low/utilities.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnlayer.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/renderers/abstractmap.h"
#include "base/xom/containers.h"
#include "base/xom/dispatcher.h"
#include "cv/display/frameblend.h"
#include "cv/mapmodel/fmentries.h"
#include "cv/mapmodel/layerport.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/maplayer.h"
#include "cv/mapmodel/maprgblayer.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/viewer/wuxview.h"
#include "wux/display.h"
#include "wux/image.h"
#include "wux/pixmap.h"

namespace {

// Clears each pointer after freeing it, so that a second call on the same planes does nothing.
void FreeAll(unsigned char** planes, int count) {
  for (int i = 0; i < count; ++i) {
    std::free(planes[i]);
    planes[i] = nullptr;
  }
}

// Asks the view for its whole viewport again.
void AskWholeView(TYRNDrawingStrategy* strategy) {
  TYRNWUXView* view = strategy->GetView();
  if (!view) return;
  const XOMRect viewport = view->GetViewport();
  auto* event = new JPartialViewRefreshEvent(strategy);
  // Takes just the size from the viewport; its x and y are left out, so the rectangle starts at 0,
  // 0.
  event->rect = XOMRect(0, 0, viewport.width, viewport.height);
  view->SendEvent(event);
}

// The strategy named "<frame>_Frames" under the view, made when missing.
template <class Strategy>
Strategy* FrameStrategy(TYRNObject* view, const char* frame) {
  // A frame named "Loop" gets the strategy "Loop_Frames". A later frame of that name under the
  // same view takes over the existing strategy with the planes it still holds, which is why the
  // frame constructors set its sources to null. A child of that name but of another class is not
  // reused.
  const std::string name = MkName("%s_Frames", frame ? frame : "");
  if (auto* found = dynamic_cast<Strategy*>(GetNamedChildOf(view, name.c_str()))) return found;
  return new Strategy(view, name.c_str());
}

// Falls back to the first display while the view has no pixmap, and gives null when there is no
// display at all.
const PMHPreferPixmap* DisplayLayout(TYRNObject* view) {
  auto* wux = dynamic_cast<TYRNWUXView*>(view);
  WUXPixmap* pixmap = wux ? wux->GetPixmap() : nullptr;
  WUXDisplay* display = pixmap ? pixmap->GetDisplay() : nullptr;
  if (!display) display = WUXGetFirstDisplay();
  return display ? display->GetPreferPixmap() : nullptr;
}

double SystemSeconds() { return GetMicroSeconds() * 1e-6; }
// The frames read the time through this pointer, in seconds, so that TYRNSetFrameClock can replace
// it.
TYRNFrameClock gClock = SystemSeconds;

double NowSeconds() { return gClock(); }

}  // namespace

// ---- the one-frame strategies ----

TYRNSimpleStrategy::TYRNSimpleStrategy(TYRNObject* view, const char* name) : TYRNDrawingStrategy(view, name) {
  mcRegisterTYRNClass("TYRNSimpleStrategy", "TYRNDrawingStrategy", nullptr);
  utility = new TYRNDrawingUtility();
}

TYRNSimpleStrategy::~TYRNSimpleStrategy() {
  FreePlanes();
  if (utility) utility->DestroyNow();
}

void TYRNSimpleStrategy::FreePlanes() {
  unsigned char* planes[3] = {red, green, blue};
  FreeAll(planes, 3);
  // FreeAll cleared a local copy of the pointers, so the members must be cleared as well, or the
  // next call would free them twice.
  red = green = blue = nullptr;
}

// The map is borrowed and not destroyed here. Setting the same map again still asks for a redraw,
// which TYRNCycleFrames relies on, as it shows one map with changing bands.
void TYRNSimpleStrategy::SetFrameSource(TYRNAbstractMap* map) {
  source = map;
  if (map)
    AskWholeView(this);
  else
    FreePlanes();
}

int TYRNSimpleStrategy::PrepareFrame() { return utility->CacheFrame(GetView(), &cached, source, &red, &green, &blue); }

// Returns 1 once an image is drawn, and 0 without a source, a view or rendered planes.
// PrepareFrame has to come first because it fills the planes and cached, whose width and height
// size the image.
int TYRNSimpleStrategy::RefreshSource() {
  TYRNWUXView* view = GetView();
  if (!source || !view) return 0;
  if (!PrepareFrame() || !red) return 0;
  utility->DrawCursorInBuffers(view, &cached, red, green, blue);
  utility->DrawImage(view, &cached, new WUXImage(WUXImageRGB, cached.width, cached.height, red, green, blue, 0));
  return 1;
}

TYRNLoopStrategy::TYRNLoopStrategy(TYRNObject* view, const char* name) : TYRNSimpleStrategy(view, name) {
  mcRegisterTYRNClass("TYRNLoopStrategy", "TYRNSimpleStrategy", nullptr);
}

int TYRNLoopStrategy::Refresh(const XOMRect*, int) { return RefreshSource(); }

TYRNCycleStrategy::TYRNCycleStrategy(TYRNObject* view, const char* name) : TYRNSimpleStrategy(view, name) {
  mcRegisterTYRNClass("TYRNCycleStrategy", "TYRNSimpleStrategy", nullptr);
}

int TYRNCycleStrategy::Refresh(const XOMRect*, int) { return RefreshSource(); }

// ---- the two-frame strategies ----

TYRNAlgoStrategy::TYRNAlgoStrategy(TYRNObject* view, const char* name) : TYRNDrawingStrategy(view, name) {
  mcRegisterTYRNClass("TYRNAlgoStrategy", "TYRNDrawingStrategy", nullptr);
  utility = new TYRNDrawingUtility();
}

TYRNAlgoStrategy::~TYRNAlgoStrategy() {
  FreePlanes();
  if (utility) utility->DestroyNow();
}

// Planes 0 to 2 hold the red, green and blue of the first map and planes 3 to 5 those of the
// second, so colour c of the second map is planes[c + 3].
void TYRNAlgoStrategy::FreePlanes() { FreeAll(planes, 6); }

// A value outside 0 to 100 is ignored and the former one stays. The swipe's copy lengths depend on
// the upper bound: above 100 they would run past the row or the plane.
void TYRNAlgoStrategy::SetPercent(int value) {
  if (value >= 0 && value <= 100) percent = value;
}

// Works on a pair: a null in either place frees all six planes, and PrepareFrames refuses until
// both maps are set.
void TYRNAlgoStrategy::SetFrameSources(TYRNAbstractMap* a, TYRNAbstractMap* b) {
  first = a;
  second = b;
  if (a && b)
    AskWholeView(this);
  else
    FreePlanes();
}

int TYRNAlgoStrategy::PrepareFrames() {
  TYRNWUXView* view = GetView();
  if (!first || !second || !view) return 0;
  const XOMRect viewport = view->GetViewport();
  // While the viewport keeps its place and size, the planes already held are used again, so a new
  // percentage costs a composition but no rendering. The renders counter goes up just when the
  // maps are asked for anew.
  if (planes[0] && viewport.x == cached.x && viewport.y == cached.y && viewport.width == cached.width &&
      viewport.height == cached.height)
    return 1;
  ++renders;
  const int one = utility->CacheFrame(view, &cached, first, &planes[0], &planes[1], &planes[2]);
  const int two = utility->CacheFrame(view, &cached, second, &planes[3], &planes[4], &planes[5]);
  if (!one || !two) return 0;
  // The swipe and the blend read all six planes without checking them, so a single missing one
  // fails the whole preparation.
  for (unsigned char* plane : planes)
    if (!plane) return 0;
  return 1;
}

TYRNSwipeStrategy::TYRNSwipeStrategy(TYRNObject* view, const char* name) : TYRNAlgoStrategy(view, name) {
  mcRegisterTYRNClass("TYRNSwipeStrategy", "TYRNAlgoStrategy", nullptr);
}

// Starts from a copy of the first map's planes and lays part of the second's over it. Working on
// copies leaves the cached planes whole for the next percentage.
int TYRNSwipeStrategy::Refresh(const XOMRect*, int) {
  if (!PrepareFrames()) return 0;
  TYRNWUXView* view = GetView();
  const int w = cached.width, h = cached.height;
  if (w <= 0 || h <= 0) return 0;
  const size_t n = static_cast<size_t>(w) * static_cast<size_t>(h);
  unsigned char* out[3] = {nullptr, nullptr, nullptr};
  for (int c = 0; c < 3; ++c) {
    out[c] = static_cast<unsigned char*>(std::malloc(n));
    // The array starts out as nulls, so FreeAll can release the planes allocated before the
    // failure and pass over the rest.
    if (!out[c]) {
      FreeAll(out, 3);
      return 0;
    }
    std::memcpy(out[c], planes[c], n);
  }
  const double t = percent * 0.01;
  if (orientation == 0) {
    // Columns counted from the left, the same number in each row: 25 percent of a width of 640
    // gives 160.
    const size_t across = static_cast<size_t>(t * w);
    for (int c = 0; c < 3; ++c)
      for (int row = 0; row < h; ++row) {
        const size_t at = static_cast<size_t>(row) * static_cast<size_t>(w);
        std::memcpy(out[c] + at, planes[c + 3] + at, across);
      }
  } else if (orientation == 1) {
    // Counts pixels from the top of the plane and not whole rows, so the edge can fall inside a
    // row: 25 percent of a 10 by 10 frame is 25 pixels, two rows and half of the third. With an
    // orientation other than 0 or 1 the first map is shown alone.
    const size_t count = static_cast<size_t>(t * static_cast<double>(n));
    for (int c = 0; c < 3; ++c) std::memcpy(out[c], planes[c + 3], count);
  }
  utility->DrawImage(view, &cached, new WUXImage(WUXImageRGB, w, h, out[0], out[1], out[2], 0));
  FreeAll(out, 3);
  return 1;
}

TYRNBlendStrategy::TYRNBlendStrategy(TYRNObject* view, const char* name) : TYRNAlgoStrategy(view, name) {
  mcRegisterTYRNClass("TYRNBlendStrategy", "TYRNAlgoStrategy", nullptr);
  blend = TYRNCreateBlend(this, DisplayLayout(view));
}

int TYRNBlendStrategy::Refresh(const XOMRect*, int) {
  if (!PrepareFrames()) return 0;
  // Set up again at each refresh, because the planes, the rectangle and the percentage may all
  // have changed since the last one.
  blend->SetUp(planes[0], planes[1], planes[2], planes[3], planes[4], planes[5], &cached, percent);
  blend->Compose();
  return 1;
}

// The image changes hands here: DrawImage gets it when there is a view, and without one it is
// deleted so that it does not leak.
void TYRNBlendStrategy::DrawBlendImage(WUXImage* image) {
  if (TYRNWUXView* view = GetView())
    utility->DrawImage(view, &cached, image);
  else
    delete image;
}

// ---- display frames ----

TYRNFrameClock TYRNSetFrameClock(TYRNFrameClock now) {
  // The former clock is returned so that the caller can put it back; null restores the system
  // clock.
  const TYRNFrameClock before = gClock;
  gClock = now ? now : SystemSeconds;
  return before;
}

TYRNDisplayFrame::TYRNDisplayFrame(TYRNObject* view, const char* name) : TYRNObject(view, name) {
  mcRegisterTYRNClass("TYRNDisplayFrame", "TYRNObject", nullptr);
  SetSerializable(0);
}

// Stop also removes a tick still waiting for this object, so that none is delivered after it is
// gone.
TYRNDisplayFrame::~TYRNDisplayFrame() { Stop(); }

// Null empties all panels, after which label and slider updates are skipped.
void TYRNDisplayFrame::SetPanels(const TYRNFramePanels* given) { panels = given ? *given : TYRNFramePanels{}; }

TYRNAbstractMap* TYRNDisplayFrame::GetCurrentFrame() const {
  return current >= 0 && current < GetFrameCount() ? frames[static_cast<size_t>(current)] : nullptr;
}

// While the animation runs, the value is just stored and the next frame uses it; otherwise it is
// shown at once, provided a list was set. The range is not checked here.
void TYRNDisplayFrame::SetPosition(int value) {
  position = value;
  if (!animating && hasList) ShowNextFrame();
}

// Moves the position to and fro between 0 and 100. Going up from 95 by 10, 105 is cut to 100 and
// the direction turns, so the next value is 90. Landing on 100 exactly does not turn it yet, so
// 100 then comes twice.
void TYRNDisplayFrame::Step() {
  position += direction == 1 ? step : -step;
  if (position > 100) {
    position = 100;
    direction = 0;
  } else if (position < 0) {
    position = 0;
    direction = 1;
  }
}

void TYRNDisplayFrame::SetFrames(XOMContainer* list) {
  frames.clear();
  // -1 means that no frame has been shown yet. hasList tells an empty list from no list, as both
  // leave frames empty. Items that are not maps are passed over, and the maps stay the property of
  // others.
  current = -1;
  hasList = list != nullptr;
  if (!list) return;
  XOMIter iter(list);
  for (XOMObject* item = iter.Current(); item; item = iter.Next())
    if (auto* map = dynamic_cast<TYRNAbstractMap*>(item)) frames.push_back(map);
}

void TYRNDisplayFrame::Arm(double seconds) { SendDelayedEvent(new XOMMessageEvent(this), seconds); }

void TYRNDisplayFrame::Start() {
  // A second Start would add the callback again and begin a second chain of ticks.
  if (animating) return;
  animating = 1;
  AddCallback(XOMMessageEvent::Code, Tick, EvImmediate, nullptr, nullptr);
  if (reference < 0) reference = NowSeconds();
  Arm(period > 0 ? period : 0.001);
}

void TYRNDisplayFrame::Stop() {
  animating = 0;
  RemoveCallback(XOMMessageEvent::Code, Tick, EvAny, nullptr, nullptr);
  // A tick still waiting would start a second chain at the next Start.
  DestroyMatchingEvents(EvAny, XOMMessageEvent::Code, this, nullptr, nullptr, nullptr);
}

void TYRNDisplayFrame::SetRate(double rate) {
  // Zero stops the animation and leaves the period alone, which also avoids the division. A rate
  // of 4 gives a period of 0.25 seconds. A tick already waiting is not moved, so a new period
  // counts from that tick on.
  if (rate == 0) {
    Stop();
    return;
  }
  period = lastRate = 1.0 / rate;
}

void TYRNDisplayFrame::UpdateSlider() {
  if (panels.controlPanel && panels.setSlider) panels.setSlider(panels.controlPanel, position);
}

void TYRNDisplayFrame::Tick(XOMEvent* event) {
  auto* self = dynamic_cast<TYRNDisplayFrame*>(event->GetTarget());
  if (!self || !self->animating) return;
  const double now = NowSeconds();
  if (self->reference < 0) self->reference = now;
  double wait = self->period > 0 ? self->period : 0.001;
  // Without a positive period a tick shows nothing and just arms the next one a millisecond later,
  // so that a rate set meanwhile is picked up.
  if (self->period > 0) {
    // Measured from the last frame shown: with a period of 0.25 and 0.20 seconds elapsed, the
    // frame is not due and the next wait is 0.05. A late frame moves the reference to now, so lost
    // time is not made up.
    const double elapsed = now - self->reference;
    if (elapsed >= self->period) {
      const double rate = elapsed > 0 ? 1.0 / elapsed : 0;
      if (self->panels.speedPanel && self->panels.setRateText)
        self->panels.setRateText(self->panels.speedPanel, MkName("%.2f", rate));
      self->lastRate = rate;
      self->reference = now;
      self->ShowNextFrame();
    } else {
      // Early by the dispatcher's rounding: wait the rest, not a whole
      // period, so that the rate stays what was asked.
      wait = self->period - elapsed;
    }
  }
  // The frame may have stopped itself (the end of a loop that does not
  // wrap) during ShowNextFrame.
  if (self->animating) self->Arm(wait);
}

// ---- loop frames ----

TYRNLoopFrames::TYRNLoopFrames(TYRNObject* view, const char* name) : TYRNDisplayFrame(view, name) {
  mcRegisterTYRNClass("TYRNLoopFrames", "TYRNDisplayFrame", nullptr);
  strategy = FrameStrategy<TYRNLoopStrategy>(view, name);
  strategy->SetFrameSource(nullptr);
}

void TYRNLoopFrames::ShowNextFrame() {
  if (!hasList) return;
  const int count = GetFrameCount();
  // With no frame shown yet, going forward starts at 0 and going backward at the last frame.
  int next = forward ? current + 1 : (current < 0 ? count - 1 : current - 1);
  if (next >= count || next < 0) {
    // An animation that does not wrap stops here with its last frame still on screen, while a step
    // by hand wraps in any case: forward through three frames, 2 leads to 3 and so to 0.
    if (!continuous && animating) {
      Stop();
      UpdateLabel();
      return;
    }
    next = forward ? 0 : count - 1;
  }
  // Has to come before the lookup: with an empty list next is 0 or -1, and neither is a valid
  // index.
  if (count == 0) return;
  current = next;
  strategy->SetFrameSource(frames[static_cast<size_t>(current)]);
  UpdateLabel();
}

void TYRNLoopFrames::UpdateLabel() {
  auto* map = dynamic_cast<TYRNMap*>(GetCurrentFrame());
  if (!panels.nameLabel || !panels.setLabel || !map) return;
  TYRNMapArea* area = map->GetCurrentArea();
  if (!area) return;
  const char* text = nullptr;
  // The loop runs to the end, so the last map layer in the area gives the text; if it has no
  // description, the label stays as it was.
  for (int i = 0; i < area->GetChildCount(); ++i)
    if (auto* layer = dynamic_cast<TYRNMapLayer*>(area->GetChild(i))) text = layer->GetDescription();
  if (text) panels.setLabel(panels.nameLabel, text);
}

// ---- merge and swipe frames ----

TYRNMergeFrames::TYRNMergeFrames(TYRNObject* view, const char* name) : TYRNDisplayFrame(view, name) {
  mcRegisterTYRNClass("TYRNMergeFrames", "TYRNDisplayFrame", nullptr);
  strategy = FrameStrategy<TYRNBlendStrategy>(view, name);
  strategy->SetFrameSources(nullptr, nullptr);
}

void TYRNMergeFrames::ShowNextFrame() {
  if (GetFrameCount() != 2) return;
  strategy->SetPercent(position);
  // The pair goes in the opposite order to the swipe's: frames[1] is the first source here.
  strategy->SetFrameSources(frames[1], frames[0]);
  UpdateSlider();
  Step();
}

TYRNSwipeFrames::TYRNSwipeFrames(TYRNObject* view, const char* name) : TYRNDisplayFrame(view, name) {
  mcRegisterTYRNClass("TYRNSwipeFrames", "TYRNDisplayFrame", nullptr);
  strategy = FrameStrategy<TYRNSwipeStrategy>(view, name);
  strategy->SetFrameSources(nullptr, nullptr);
}

void TYRNSwipeFrames::ShowNextFrame() {
  if (GetFrameCount() != 2) return;
  strategy->SetOrientation(orientation);
  strategy->SetPercent(position);
  strategy->SetFrameSources(frames[0], frames[1]);
  // Done before Step, so that the slider shows the percentage just drawn and not the next one.
  UpdateSlider();
  // A position set by hand stays where it was put; just a running animation moves it on.
  if (animating) Step();
}

void TYRNSwipeFrames::SetOrientation(int value) {
  orientation = value;
  if (!animating && hasList) ShowNextFrame();
}

// ---- cycle frames ----

TYRNChannelRange::TYRNChannelRange(int start, int end, int mode)
    : TYRNObject(nullptr, nullptr), start(start), end(end), mode(mode) {
  mcRegisterTYRNClass("TYRNChannelRange", "TYRNObject", nullptr);
  SetSerializable(0);
}

TYRNCycleFrames::TYRNCycleFrames(TYRNObject* view, const char* name) : TYRNDisplayFrame(view, name) {
  mcRegisterTYRNClass("TYRNCycleFrames", "TYRNDisplayFrame", nullptr);
  strategy = FrameStrategy<TYRNCycleStrategy>(view, name);
  strategy->SetFrameSource(nullptr);
}

// The ranges are made without a parent, so this object has to destroy them itself.
TYRNCycleFrames::~TYRNCycleFrames() { ClearRanges(); }

void TYRNCycleFrames::SetFrames(XOMContainer* list) {
  TYRNDisplayFrame::SetFrames(list);
  // The cycle works on the first map alone and changes the band inside it, so that frame counts as
  // current from the start.
  if (GetFrameCount() > 0) current = 0;
}

void TYRNCycleFrames::SetFiles(const std::vector<FMGDBFile*>& list) {
  files = list;
  file = 0;
}

void TYRNCycleFrames::SetCurrent(int fileIndex, int value) {
  file = fileIndex;
  channel = value;
}

// Gives 0 for an index out of range or a null entry, so callers need no check of their own. The
// array is released here once it has been counted.
int TYRNCycleFrames::ChannelCount(int fileIndex) {
  if (fileIndex < 0 || fileIndex >= static_cast<int>(files.size()) || !files[static_cast<size_t>(fileIndex)]) return 0;
  std::unique_ptr<XOMArray> infos(files[static_cast<size_t>(fileIndex)]->GetLayerInfos(2));
  return infos ? infos->GetCount() : 0;
}

FILE* TYRNCycleFrames::CurrentDataSet() {
  if (file < 0 || file >= static_cast<int>(files.size()) || !files[static_cast<size_t>(file)]) return nullptr;
  return files[static_cast<size_t>(file)]->GetGDBFile();
}

void TYRNCycleFrames::NextFile(int forwardStep) {
  const int count = static_cast<int>(files.size());
  if (count == 0) return;
  // Adding count keeps the remainder from going negative: backward from file 0 of 3 gives (0 - 1 +
  // 3) % 3 = 2.
  file = forwardStep ? (file + 1) % count : (file - 1 + count) % count;
}

void TYRNCycleFrames::AdvanceChannel() {
  int n = ChannelCount(file);
  if (forward) {
    // Channels count from 1 to n. Going forward from 4 in a file of four gives 5, so the channel
    // returns to 1, in the next file when cycling across files.
    if (++channel > n) {
      channel = 1;
      if (acrossFiles) NextFile(1);
    }
  } else if (--channel < 1) {
    if (acrossFiles) {
      NextFile(0);
      // Files may differ in their number of channels, so the count is read again before the last
      // channel of the new file is taken.
      n = ChannelCount(file);
    }
    channel = n;
  }
}

void TYRNCycleFrames::AdvanceInRanges() {
  if (ranges.empty()) return;
  // These are the outer limits of all ranges, which holds just when the ranges ascend without
  // overlap, the condition ValidateRanges tests.
  const int a = ranges.front()->start, b = ranges.back()->end;
  // Brings a channel far outside to the edge first, so that one step inward lands on an end: with
  // limits 2 and 9, channel 20 becomes 10 and a backward step gives 9.
  if (channel > b) channel = b + 1;
  if (channel < a) channel = a - 1;
  channel += forward ? 1 : -1;
  if (channel > b) {
    channel = a;
    if (acrossFiles) NextFile(1);
    return;
  }
  if (channel < a) {
    channel = b;
    if (acrossFiles) NextFile(0);
    return;
  }
  size_t at = ranges.size() - 1;
  // Finds the first range that ends at or after the channel; the channel lies either inside it or
  // in the gap before it.
  for (size_t i = 0; i < ranges.size(); ++i)
    if (ranges[i]->end >= channel) {
      at = i;
      break;
    }
  // Jumps the gap in the direction of travel. With ranges 2-4 and 8-9, forward from 4 gives 5 and
  // so 8; backward from 8 gives 7 and so 4.
  if (channel < ranges[at]->start) channel = forward || at == 0 ? ranges[at]->start : ranges[at - 1]->end;
}

void TYRNCycleFrames::ShowNextFrame() {
  if (GetFrameCount() == 0) return;
  current = 0;
  // The channel moves on before the band is looked up, so a band that cannot be found leaves the
  // picture as it is and the next call tries the one after it.
  if (!ranges.empty())
    AdvanceInRanges();
  else
    AdvanceChannel();
  auto* map = dynamic_cast<TYRNMap*>(frames[0]);
  auto* layer = map ? dynamic_cast<TYRNMapRGBLayer*>(map->GetCurrentLayer("TYRNMapRGBLayer")) : nullptr;
  TYRNFile* data = file >= 0 && file < static_cast<int>(files.size()) && files[static_cast<size_t>(file)]
                       ? files[static_cast<size_t>(file)]->GetTYRNFile()
                       : nullptr;
  TYRNLayer* band = data ? data->GetLayerRef(2, channel) : nullptr;
  if (!layer || !band) return;
  static const char* const kImages[] = {"RedImage", "GreenImage", "BlueImage"};
  static const char* const kLuts[] = {"RedLUT", "GreenLUT", "BlueLUT"};
  const int c = colour >= 0 && colour < 3 ? colour : 0;
  if (auto* port = dynamic_cast<TYRNMapLayerPort*>(GetNamedChildOf(layer, kImages[c]))) port->SetObject(band);
  // Empties the colour's LUT port, so that whatever table it held for the previous band is not
  // kept with the new one.
  if (auto* port = dynamic_cast<TYRNMapLayerPort*>(GetNamedChildOf(layer, kLuts[c]))) port->SetObject(nullptr);
  // SetEnhancementRange is given the colours as 1 to 3, while c runs from 0 to 2.
  layer->SetEnhancementRange(enhancementType, c + 1);
  // The map object stays the same from step to step and just its band changes, so its view layers
  // are dropped before the redraw is asked for.
  map->DestroyViewLayers();
  strategy->SetFrameSource(map);
  UpdateLabel();
}

void TYRNCycleFrames::UpdateLabel() {
  auto* map = dynamic_cast<TYRNMap*>(GetCurrentFrame());
  if (!panels.nameLabel || !panels.setLabel || !map) return;
  auto* layer = dynamic_cast<TYRNMapRGBLayer*>(map->GetCurrentLayer("TYRNMapRGBLayer"));
  static const char* const kImages[] = {"RedImage", "GreenImage", "BlueImage"};
  auto* port = layer ? dynamic_cast<TYRNMapLayerPort*>(GetNamedChildOf(layer, kImages[colour % 3])) : nullptr;
  auto* band = port ? dynamic_cast<TYRNLayer*>(port->GetObject()) : nullptr;
  if (!band) return;
  int isReal = 0;
  if (const char* text = band->GetDescriptionRef(&isReal)) panels.setLabel(panels.nameLabel, text);
}

// Makes the cycle go on from what is on screen: the file and channel are taken from the band now
// shown in that colour. Without frames the value is not stored, so SetFrames has to come first.
void TYRNCycleFrames::SetColourGun(int value) {
  if (GetFrameCount() == 0) return;
  colour = value;
  auto* map = dynamic_cast<TYRNMap*>(frames[0]);
  auto* layer = map ? dynamic_cast<TYRNMapRGBLayer*>(map->GetCurrentLayer("TYRNMapRGBLayer")) : nullptr;
  static const char* const kImages[] = {"RedImage", "GreenImage", "BlueImage"};
  auto* port = layer ? dynamic_cast<TYRNMapLayerPort*>(GetNamedChildOf(layer, kImages[colour % 3])) : nullptr;
  auto* band = port ? dynamic_cast<TYRNLayer*>(port->GetObject()) : nullptr;
  if (band) {
    for (size_t i = 0; i < files.size(); ++i)
      if (files[i] && files[i]->GetGDBFile() == band->GetFilePointer()) file = static_cast<int>(i);
    channel = band->GetIndex();
  }
  UpdateLabel();
}

void TYRNCycleFrames::ClearRanges() {
  for (TYRNChannelRange* range : ranges) range->DestroyNow();
  ranges.clear();
}

void TYRNCycleFrames::ParseRanges(const char* text) {
  ClearRanges();
  // Brings file in line with the band on screen before parsing, because the channel limit and the
  // wavelength search below both use the current file.
  SetColourGun(colour);
  if (!text) return;
  std::string all(text);
  size_t from = 0;
  // Equality is let through so that the empty field after a trailing comma is still read; the last
  // field sets from past the end, which ends the loop.
  while (from <= all.size()) {
    const size_t comma = all.find(',', from);
    const std::string token = all.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
    from = comma == std::string::npos ? all.size() + 1 : comma + 1;
    // An empty field, or blanks between two commas, asks for no range: an
    // empty field means every channel, never the invalid range 0-0.
    if (token.find_first_not_of(" \t") == std::string::npos) continue;
    const size_t dash = token.find('-');
    // Exactly one dash makes a pair. "3-5, 8" gives 3-5 and 8-8. "1-2-3" is no pair, so atoi reads
    // 1 for both ends. "-5" is a pair with an empty start and gives 0-5, which ValidateRanges
    // refuses.
    const bool pair = dash != std::string::npos && token.find('-', dash + 1) == std::string::npos;
    const std::string a = pair ? token.substr(0, dash) : token;
    const std::string b = pair ? token.substr(dash + 1) : a;
    int start = 0, end = 0;
    if (rangeMode == 0) {
      start = std::atoi(a.c_str());
      end = std::atoi(b.c_str());
      const int limit = ChannelCount(file);
      // In a file of 7 channels "1-300" becomes 1-7. The start is not cut, so "9" becomes 9-7,
      // which ValidateRanges refuses.
      if (end > limit) end = limit;
    } else {
      const float range[2] = {static_cast<float>(std::atof(a.c_str())), static_cast<float>(std::atof(b.c_str()))};
      int count = 0;
      int* bands = nullptr;
      FILE* data = CurrentDataSet();
      if (data) GDBFindBandsForWaveLengthRange(data, range, &count, &bands);
      // A wavelength that matches no band adds no range.
      if (count <= 0 || !bands) {
        std::free(bands);
        continue;
      }
      // The first and last bands found become the ends of the range, so from here on a wavelength
      // range is a channel range like any other.
      start = bands[0];
      end = bands[count - 1];
      std::free(bands);
    }
    ranges.push_back(new TYRNChannelRange(start, end, rangeMode));
  }
}

// Returns 1 when the ranges can be cycled through. ParseRanges does not call it, so a caller has
// to ask after parsing.
int TYRNCycleFrames::ValidateRanges() {
  // No ranges means that all channels are cycled through.
  if (ranges.empty()) return 1;
  int smallest = 1000000;
  // Across files the same ranges apply to each file, so the file with the fewest channels sets the
  // limit. A null entry counts 0 channels and makes any range invalid.
  if (acrossFiles) {
    for (int i = 0; i < static_cast<int>(files.size()); ++i)
      if (ChannelCount(i) < smallest) smallest = ChannelCount(i);
  } else {
    smallest = ChannelCount(file);
  }
  const TYRNChannelRange* first = ranges.front();
  if (first->start < 1 || first->start > first->end || first->end > smallest) return 0;
  for (size_t i = 1; i < ranges.size(); ++i) {
    const TYRNChannelRange* r = ranges[i];
    // Each range has to begin after the end of the one before: with 5 channels, 1-3 and 4-5 pass,
    // while 1-3 and 3-5 fail because 3 <= 3. AdvanceInRanges depends on this order.
    if (r->start > r->end || r->start <= ranges[i - 1]->end || r->end > smallest) return 0;
  }
  return 1;
}
