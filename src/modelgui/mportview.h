// How the model drawing shows a port: a bevelled box with an icon of its
// layer type coloured by its state, a shaded wedge for the ports of the
// merge and split modules, and a label box underneath. The process-wide
// table of port icons serves the canvas and the control panels alike.
#pragma once

#include "base/xom/color.h"
#include "base/xom/events.h"
#include "base/xom/rect.h"

class MImageContainer;
class MPort;
class MViewTransform;
class WUXDrawContext;
class WUXElement;
class WUXImage;

class MPortBitmaps {
 public:
  enum { kRows = 18 };
  // Null containers are made; given ones are taken over, and icons they
  // hold already keep their pictures.
  explicit MPortBitmaps(MImageContainer* mandatory = nullptr, MImageContainer* other = nullptr);
  ~MPortBitmaps();
  MPortBitmaps(const MPortBitmaps&) = delete;
  MPortBitmaps& operator=(const MPortBitmaps&) = delete;

  WUXImage* GetPortImage(int layerType, double scale, int fat, int darkened, int tall, int mandatory, int output);
  void SetMandatoryColour(const XOMColor& colour);
  void SetOtherColour(const XOMColor& colour);
  MImageContainer* GetContainer(int mandatory) const { return mandatory ? mandatory_ : other_; }
  // How often a container's icons were recoloured, for watching that an
  // unchanged colour costs nothing.
  int GetRecolourCount(int mandatory) const { return mandatory ? mandatoryRecolours_ : otherRecolours_; }
  // The icon file names of a layer type: square, wide, tall; null without.
  static const char* const* IconNames(int layerType);

 private:
  void Recolour(MImageContainer* container, const XOMColor& colour);

  MImageContainer* mandatory_;
  MImageContainer* other_;
  XOMColor mandatoryColour_{255, 255, 255};
  XOMColor otherColour_{255, 255, 255};
  int mandatoryRecolours_ = 0;
  int otherRecolours_ = 0;
};

void MCreatePortBitmaps();
void MDestroyPortBitmaps();
MPortBitmaps* MGetPortBitmaps();
// Installs a table made elsewhere (the process-wide one is deleted first).
void MSetPortBitmaps(MPortBitmaps* table);

// The palette index of a layer type's pipes when no preference applies.
int GetDefaultPipeColourIndex(int layerType);

// The pale yellow label with the text under the box (pixels); answers
// the label's box.
XOMRect MDrawHoverLabel(WUXDrawContext* dc, WUXElement* measure, const char* text, const XOMRect& over);

class MPortView : public XOMEvObject {
 public:
  // Without an element to measure text with, ports are drawn without labels.
  MPortView(WUXDrawContext* dc, const MViewTransform* transform, WUXElement* measure = nullptr);
  const char* GetClassName() const override { return "MPortView"; }

  void Draw(MPort* port, int drawIcon);
  void DrawPortLabel(MPort* port);
  // The scale at which icons are taken, the canvas's zoom.
  void SetScale(double scale) { scale_ = scale; }
  // The pipe colour of a layer type, the canvas's when one is set.
  void SetPipeColourIndex(int (*indexOf)(int layerType)) { pipeColour_ = indexOf; }

 private:
  void DrawPlainPort(MPort* port, int drawIcon);
  void DrawMergeSplitPort(MPort* port);

  WUXDrawContext* dc_;
  const MViewTransform* transform_;
  WUXElement* measure_;
  double scale_ = 1.0;
  int (*pipeColour_)(int) = nullptr;
};
