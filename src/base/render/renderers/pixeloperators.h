// Pixel operators: how a rendered pixel is combined with what already lies
// in the output tiles. A byte render that has an operator writes no byte
// itself; for every pixel it would write it hands the operator the output
// buffers, the bytes under the pixel, the bytes it computed and the raw
// input values (-1.0 where it has none). Operators are children of the
// layer they belong to; renderers and decorators only borrow them.
//
// The order of the virtual operations is part of the interface: the main
// program derives its own operators.
#pragma once

#include "platform/export/zyqapi.h"

#include "base/render/objects/tyrnobject.h"

class PTNSubTree;
class XOMColorEx;

// The channel of the single-channel DrawPixel.
enum PIXELRawValue { PIXELRawRed = 0, PIXELRawGreen = 1, PIXELRawBlue = 2 };

class ZYQ_API TYRNPixelOperator : public TYRNObject {
 public:
  TYRNPixelOperator(TYRNObject* parent, const char* name);
  ~TYRNPixelOperator() override;
  const char* GetClassName() const override { return "TYRNPixelOperator"; }
  // Adds nothing.
  int Serialize(PTNSubTree* instanceInfo) const override;

  virtual void DrawPixel(unsigned char* out, int index, unsigned char under, unsigned char over, double raw,
                         PIXELRawValue channel) = 0;
  virtual void DrawPixel(unsigned char* outRed, unsigned char* outGreen, unsigned char* outBlue, int index,
                         unsigned char underRed, unsigned char underGreen, unsigned char underBlue,
                         unsigned char overRed, unsigned char overGreen, unsigned char overBlue, double rawRed,
                         double rawGreen, double rawBlue) = 0;
  virtual int GetValue() const = 0;
  // Reads nothing; 1.
  virtual int Deserialize(PTNSubTree* tree);
  // What the registry calls when a project is read: an operator restored
  // by its create function keeps what that function read; 1.
  int Deserialize(const PTNSubTree* node) override;
};

// Passes every pixel on to the operator it wraps (borrowed; none draws
// nothing).
class ZYQ_API TYRNPixelDecorator : public TYRNPixelOperator {
 public:
  TYRNPixelDecorator(TYRNObject* parent, const char* name, TYRNPixelOperator* wrapped);
  ~TYRNPixelDecorator() override;
  const char* GetClassName() const override { return "TYRNPixelDecorator"; }

  void DrawPixel(unsigned char* out, int index, unsigned char under, unsigned char over, double raw,
                 PIXELRawValue channel) override;
  void DrawPixel(unsigned char* outRed, unsigned char* outGreen, unsigned char* outBlue, int index,
                 unsigned char underRed, unsigned char underGreen, unsigned char underBlue, unsigned char overRed,
                 unsigned char overGreen, unsigned char overBlue, double rawRed, double rawGreen,
                 double rawBlue) override;
  // The wrapped operator's value; -1 without one.
  int GetValue() const override;
  virtual void SetPixelOperator(TYRNPixelOperator* wrapped);

 protected:
  TYRNPixelOperator* GetWrapped() const { return wrapped; }

 private:
  TYRNPixelOperator* wrapped;
};

// Draws with an opacity: under * (1 - w) + over * w, w = percent / 100.
class ZYQ_API TYRNPixelBlend : public TYRNPixelOperator {
 public:
  // The percentage is clamped to 0..100.
  TYRNPixelBlend(TYRNObject* parent, const char* name, int percent);
  ~TYRNPixelBlend() override;
  const char* GetClassName() const override { return "TYRNPixelBlend"; }
  int Serialize(PTNSubTree* instanceInfo) const override;

  void DrawPixel(unsigned char* out, int index, unsigned char under, unsigned char over, double raw,
                 PIXELRawValue channel) override;
  void DrawPixel(unsigned char* outRed, unsigned char* outGreen, unsigned char* outBlue, int index,
                 unsigned char underRed, unsigned char underGreen, unsigned char underBlue, unsigned char overRed,
                 unsigned char overGreen, unsigned char overBlue, double rawRed, double rawGreen,
                 double rawBlue) override;
  // The opacity in per cent.
  int GetValue() const override;

  // Restores a blend named "BLEND_PIXEL" from its "AlphaBlending" leaf;
  // null without it.
  static TYRNObject* CreateTYRNPixelBlend(TYRNObject* parent, const char* name, PTNSubTree* tree);

 private:
  int percent;
  double overWeight;
  double underWeight;
};

// Paints input values that equal a channel's no-data value (within 1e-9)
// in a replacement colour, then lets the wrapped operator combine the
// result with the output.
class ZYQ_API TYRNPixelNoDataValueColor : public TYRNPixelDecorator {
 public:
  // The colour is copied; without one the replacement colour is black.
  TYRNPixelNoDataValueColor(TYRNObject* parent, const char* name, TYRNPixelOperator* wrapped, XOMColorEx* colour,
                            double redValue, double greenValue, double blueValue);
  ~TYRNPixelNoDataValueColor() override;
  const char* GetClassName() const override { return "TYRNPixelNoDataValueColor"; }
  int Serialize(PTNSubTree* instanceInfo) const override;

  void DrawPixel(unsigned char* out, int index, unsigned char under, unsigned char over, double raw,
                 PIXELRawValue channel) override;
  void DrawPixel(unsigned char* outRed, unsigned char* outGreen, unsigned char* outBlue, int index,
                 unsigned char underRed, unsigned char underGreen, unsigned char underBlue, unsigned char overRed,
                 unsigned char overGreen, unsigned char overBlue, double rawRed, double rawGreen,
                 double rawBlue) override;
  // Always -1.
  int GetValue() const override;

  // The owned colour copy, or null.
  XOMColorEx* GetColorEx() const { return colour; }

  // Restores an operator named "VIEW_NO_DATA_PIXEL" without a wrapped
  // operator from its six leaves; null when any is missing.
  static TYRNObject* CreateTYRNPixelNoDataValueColor(TYRNObject* parent, const char* name, PTNSubTree* tree);

 private:
  double noData[3];
  unsigned char replacement[3] = {0, 0, 0};
  XOMColorEx* colour = nullptr;
};
