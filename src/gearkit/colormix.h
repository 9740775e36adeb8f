// The colour mixer: sliders and fields for red, green and blue, a swatch
// of the colour and an optional ramp to pick from, editing a colour of its
// caller and telling the caller of every change.
#pragma once

#include "base/xom/color.h"
#include "base/xom/events.h"

class WUXArea;
class WUXDrawContext;
class WUXElement;
class WUXLabel;
class WUXParent;
class WUXPixmap;
class WUXSlider;
class WUXTextField;
class WUXWindow;

// Creation flags.
enum {
  kColorMixIHS = 0x04,          // the controls edit intensity, hue and saturation
  kColorMixGrey = 0x20,         // every change gives a grey; the ramp is grey
  kColorMixSample = 0x40,       // the ramp above the sliders
  kColorMixLongSliders = 0x80,  // sliders of 200 pixels instead of 128
  kColorMixGreyRamp = 0x100     // the ramp is grey
};

class ColorMix_t : public XOMEvObject {
 public:
  ColorMix_t() = default;
  ~ColorMix_t() override;
  const char* GetClassName() const override { return "ColorMix_t"; }

  // Makes the colour the current one: 1 when it changed (a change event is
  // then sent to the mixer), else 0. Grey mode turns it grey first.
  int SetColor(const XOMColor& colour);
  const XOMColor& GetColor() const { return current; }

  int flags = 0;
  XOMColor* callerColour = nullptr;
  XOMEvObject* notifyTarget = nullptr;
  XOMColor current = XOMColor(255, 255, 255);
  XOMColor shown;
  WUXArea* area = nullptr;
  WUXLabel* labels[3] = {};
  WUXSlider* sliders[3] = {};
  WUXTextField* fields[3] = {};
  WUXPixmap* sample = nullptr;
  WUXPixmap* swatch = nullptr;
  WUXDrawContext* sampleContext = nullptr;
  WUXDrawContext* swatchContext = nullptr;
  WUXWindow* window = nullptr;

  // The colour a pick at column x of the ramp selects: columns below 1
  // give column 1, columns past the last give the last.
  XOMColor PickAt(int x) const;
  // Component k (0 red, 1 green, 2 blue) replaced by the value, as the
  // sliders and fields change it (all three in grey mode).
  XOMColor WithComponent(int k, int value) const;
};

// Entry n (0 to 255) of the colour ramp, or of the grey ramp.
XOMColor ColorMixRampEntry(int entry, int grey);

// Builds the mixer in the parent.
ColorMix_t* CreateColorMix(WUXParent* parent, int flags, XOMColor* callerColour, XOMEvObject* notifyTarget);
// A window of its own with Close and Help; shown and hidden by the
// mixer's WPopupEvent and WPopdownEvent.
ColorMix_t* CreateColorMixWindow(const char* name, const char* title, int flags, XOMColor* callerColour,
                                 XOMEvObject* notifyTarget, const char* helpTopic, WUXWindow* parentWindow);
