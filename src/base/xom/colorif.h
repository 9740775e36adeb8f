// The colour interface that every colour class offers, whatever space it
// keeps its colour in: set and read the colour as grey, RGB, CMYK or HLS,
// change the space, copy from another colour, compare. Colour classes of
// different libraries convert to one another through it, so the order of
// its operations is part of the plug-in interface and must not change.
#pragma once

#include "base/xom/omxcolor.h"
#include "platform/export/zyqapi.h"

class ZYQ_API ColorIF {
 public:
  virtual ~ColorIF() {}

  virtual void SetGreyColor(unsigned char grey) = 0;
  virtual void SetRGBColor(unsigned char red, unsigned char green, unsigned char blue) = 0;
  virtual void SetCMYKColor(unsigned char cyan, unsigned char magenta, unsigned char yellow,
                            unsigned char black) = 0;
  virtual void SetHLSColor(float hue, float lightness, float saturation) = 0;
  virtual void SetColorSpace(OMXColorSpace space) = 0;
  virtual void SetColor(const ColorIF* other) = 0;
  virtual void SetColorAndSpace(const ColorIF* other) = 0;
  virtual void GetRGBColor(unsigned char* red, unsigned char* green, unsigned char* blue) const = 0;
  virtual void GetCMYKColor(unsigned char* cyan, unsigned char* magenta, unsigned char* yellow,
                            unsigned char* black) const = 0;
  virtual void GetHLSColor(float* hue, float* lightness, float* saturation) const = 0;
  virtual void GetGreyColor(unsigned char* grey) const = 0;
  virtual OMXColorSpace GetColorSpace() const = 0;
  virtual int IsEqual(const ColorIF* other) const = 0;
  virtual int operator==(const ColorIF& other) const = 0;

 protected:
  ColorIF() {}
  ColorIF(const ColorIF&) {}
  ColorIF& operator=(const ColorIF&) { return *this; }
};
