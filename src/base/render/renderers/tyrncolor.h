// A colour that is also a node of the object tree: named, parented,
// registered by class name and serialized into parse trees. It holds one
// colour value and forwards every colour operation to it; unlike the plain
// value, its setters first switch the colour into the setter's own space.
// Layer, legend, style and chart colours travel as these objects and become
// device colours with ConvertToOMXColor2 before they are drawn.
#pragma once

#include "platform/export/zyqapi.h"

#include "base/render/objects/tyrnobject.h"
#include "base/xom/color.h"
#include "base/xom/colorif.h"
#include "base/xom/omxcolor.h"

class PTNSubTree;

class ZYQ_API TYRNColor : public TYRNObject, public ColorIF {
 public:
  // A null name gives the constructor's default name ("TYRNColor - Black",
  // "TYRNColor - Gray", "TYRNColor - RGB", ...).
  explicit TYRNColor(TYRNObject* parent = nullptr, const char* name = nullptr);  // RGB black
  TYRNColor(TYRNObject* parent, const char* name, unsigned char grey);
  TYRNColor(TYRNObject* parent, const char* name, unsigned char red, unsigned char green, unsigned char blue);
  TYRNColor(TYRNObject* parent, const char* name, unsigned char cyan, unsigned char magenta, unsigned char yellow,
            unsigned char black);
  // Components out of range (hue 0..360, the others 0..100) become 0.
  TYRNColor(TYRNObject* parent, const char* name, float hue, float lightness, float saturation);
  TYRNColor(TYRNObject* parent, const char* name, const XOMColor* color);   // black for none
  TYRNColor(TYRNObject* parent, const char* name, const TYRNColor* other);  // grey 0 for none
  // Grey, RGB, CMYK and HLS records are taken as they are; any other space
  // (a palette colour, whose palette is not followed) gives RGB black.
  TYRNColor(TYRNObject* parent, const char* name, OMXColor2_t record);
  // A copy carries the name and the colour but stands outside the tree:
  // a second child of the same parent would share its identity.
  TYRNColor(const TYRNColor& other);
  // Takes the other's colour; name and place in the tree stay.
  TYRNColor& operator=(const TYRNColor& other);
  ~TYRNColor() override;

  const char* GetClassName() const override { return "TYRNColor"; }
  int Serialize(PTNSubTree* instanceInfo) const override;
  int Deserialize(const PTNSubTree* node) override;

  // The registry's create function: a default colour read from the tree,
  // null (and nothing left behind) when the tree holds no colour.
  static TYRNObject* CreateTYRNColor(TYRNObject* parent, const char* name, PTNSubTree* instanceInfo);

  // ---- colour interface; setters switch to their own space first ----
  void SetGreyColor(unsigned char grey) override;
  void SetRGBColor(unsigned char red, unsigned char green, unsigned char blue) override;
  void SetCMYKColor(unsigned char cyan, unsigned char magenta, unsigned char yellow, unsigned char black) override;
  void SetHLSColor(float hue, float lightness, float saturation) override;
  void SetColorSpace(OMXColorSpace space) override;
  void SetColor(const ColorIF* other) override;
  void SetColorAndSpace(const ColorIF* other) override;
  void GetRGBColor(unsigned char* red, unsigned char* green, unsigned char* blue) const override;
  void GetCMYKColor(unsigned char* cyan, unsigned char* magenta, unsigned char* yellow,
                    unsigned char* black) const override;
  void GetHLSColor(float* hue, float* lightness, float* saturation) const override;
  void GetGreyColor(unsigned char* grey) const override;
  OMXColorSpace GetColorSpace() const override;
  // 0 for colours of different spaces; HLS components within 1e-9.
  int IsEqual(const ColorIF* other) const override;
  int operator==(const ColorIF& other) const override;

  void SetGrayColor(unsigned char grey) { SetGreyColor(grey); }
  void GetGrayColor(unsigned char* grey) const { GetGreyColor(grey); }
  XOMColor GetXOMColor() const;
  // Writes the colour in its own space, with no palette and a cleared last
  // word; for a space outside grey..HLS only the last word is cleared.
  void ConvertToOMXColor2(OMXColor2_t* out) const;

  // Conversions with exactly the output-device colour conversion's results.
  static void Rgb2Gray(unsigned char r, unsigned char g, unsigned char b, unsigned char* grey);
  static void Gray2Rgb(unsigned char grey, unsigned char* r, unsigned char* g, unsigned char* b);
  static void Gray2Cmyk(unsigned char grey, unsigned char* c, unsigned char* m, unsigned char* y, unsigned char* k);
  static void Cmyk2Gray(unsigned char c, unsigned char m, unsigned char y, unsigned char k, unsigned char* grey);
  static void Cmyk2Rgb(unsigned char c, unsigned char m, unsigned char y, unsigned char k, unsigned char* r,
                       unsigned char* g, unsigned char* b);
  static void Rgb2Cmyk(unsigned char r, unsigned char g, unsigned char b, unsigned char* c, unsigned char* m,
                       unsigned char* y, unsigned char* k);
  static void Rgb2Hls(unsigned char r, unsigned char g, unsigned char b, float* h, float* l, float* s);
  static void Hls2Rgb(float h, float l, float s, unsigned char* r, unsigned char* g, unsigned char* b);
  static void Cmyk2Hls(unsigned char c, unsigned char m, unsigned char y, unsigned char k, float* h, float* l,
                       float* s);
  static void Hls2Cmyk(float h, float l, float s, unsigned char* c, unsigned char* m, unsigned char* y,
                       unsigned char* k);
  static void Hls2Gray(float h, float l, float s, unsigned char* grey);
  static void Gray2Hls(unsigned char grey, float* h, float* l, float* s);

 private:
  // Takes ownership of a colour made by the constructor (null when its
  // allocation failed: the colour is then empty).
  void Adopt(XOMColorEx* made);

  XOMColorEx* color = nullptr;
};
