// The small widgets that drive one display frame from the visualisation
// tools: the speed entry with the measured rate, the Stop / Play / Next
// buttons, the position slider, the step size and the label naming what
// is on top. Each keeps a pointer to its frame and never owns it.
#pragma once

#include "platform/export/zyqapi.h"
#include "wux/parent.h"

class REPSliderTextField;
class TYRNDisplayFrame;
class WUXButton;
class WUXLabel;
class WUXTextField;
class XOMEvent;

class ZYQ_API TYRNWUXSpeedFrame : public WUXArea {
 public:
  TYRNWUXSpeedFrame(WUXParent* parent, const char* name, TYRNDisplayFrame* frame);
  const char* GetClassName() const override { return "TYRNWUXSpeedFrame"; }
  // A speed of zero or less, or no number, becomes 0.1 frames a second.
  void SetSpeedText(const char* text);
  void ShowActualSpeed(const char* text);
  WUXTextField* GetField() const { return field; }
  WUXLabel* GetActualLabel() const { return actual; }

 private:
  static void TypedCB(XOMEvent* event);
  TYRNDisplayFrame* frame;
  WUXTextField* field = nullptr;
  WUXLabel* actual = nullptr;
};

class ZYQ_API TYRNWUXControlFrame : public WUXArea {
 public:
  // colourSource: the element whose background replaces the icons' cyan.
  TYRNWUXControlFrame(WUXParent* parent, const char* name, TYRNDisplayFrame* frame, int withStep, const char* stopHint,
                      const char* startHint, const char* stepHint, WUXElement* colourSource);
  const char* GetClassName() const override { return "TYRNWUXControlFrame"; }
  WUXButton* GetNextButton() const { return next; }

 private:
  static void StopCB(XOMEvent* event);
  static void PlayCB(XOMEvent* event);
  static void NextCB(XOMEvent* event);
  TYRNDisplayFrame* frame;
  WUXButton* next = nullptr;
  int withStep;
};

class ZYQ_API TYRNWUXPositionFrame : public WUXArea {
 public:
  TYRNWUXPositionFrame(WUXParent* parent, const char* name, TYRNDisplayFrame* frame);
  const char* GetClassName() const override { return "TYRNWUXPositionFrame"; }
  // Hands the position to the frame, which moves the slider.
  void SetPosition(int percent);
  // Makes this slider the one the frame moves to every new position.
  void BecomePositionWidget();
  REPSliderTextField* GetSlider() const { return slider; }

 private:
  static void MovedCB(XOMEvent* event);
  TYRNDisplayFrame* frame;
  REPSliderTextField* slider = nullptr;
};

class ZYQ_API TYRNWUXStepSize : public WUXArea {
 public:
  TYRNWUXStepSize(WUXParent* parent, const char* name, TYRNDisplayFrame* frame);
  const char* GetClassName() const override { return "TYRNWUXStepSize"; }
  void SetStep(int percent);
  // Clamped to 1..100.
  void SetStepText(const char* text);
  int GetStep() const { return step; }
  WUXTextField* GetField() const { return field; }

 private:
  static void TypedCB(XOMEvent* event);
  int step = 1;
  WUXTextField* field = nullptr;
  TYRNDisplayFrame* frame;
};

class ZYQ_API WUXFrameLabel : public WUXArea {
 public:
  WUXFrameLabel(WUXParent* parent, const char* name, TYRNDisplayFrame* frame);
  const char* GetClassName() const override { return "WUXFrameLabel"; }
  void SetDescription(const char* text);
  // Makes this label the one the frame names its top layer or channel in.
  void BecomeFrameLabel();
  WUXLabel* GetDescriptionLabel() const { return description; }

 private:
  WUXLabel* fixed = nullptr;
  WUXLabel* description = nullptr;
  TYRNDisplayFrame* frame;
};
