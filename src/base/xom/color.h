// Colours of the foundation classes.
//
// XOMColor is an RGB colour with a process-wide table of named colours
// whose names follow the message catalogue's language. XOMColorEx keeps a
// colour in one of the spaces grey, RGB, CMYK or HLS as an output colour
// record and offers it through the colour interface.
#pragma once

#include <cstdio>

#include "base/xom/colorif.h"
#include "base/xom/object.h"
#include "base/xom/omxcolor.h"
#include "base/xom/xomstring.h"
#include "platform/export/zyqapi.h"

class ZYQ_API XOMColor : public XOMObject {
 public:
  XOMColor() = default;
  XOMColor(int red, int green, int blue) : red(red), green(green), blue(blue) {}
  XOMColor(const XOMColor& other) = default;
  XOMColor& operator=(const XOMColor& other) = default;

  const char* GetClassName() const override { return "XOMColor"; }
  // "<XOMColor:r,g,b>" and a newline.
  void Dump(FILE* file) const override;

  void SetRGB(int r, int g, int b) {
    red = r;
    green = g;
    blue = b;
  }
  int GetRed() const { return red; }
  int GetGreen() const { return green; }
  int GetBlue() const { return blue; }

  // A catalogue colour name (in the current language, case ignored), a
  // text holding "RGB:" and three numbers, or an English colour name.
  // 1 when the colour was set; 0 leaves it unchanged.
  int SetByName(const char* name);
  // The name of the first named colour with these components, else
  // "(RGB:r g b)".
  XOMString GetName() const;
  XOMString GetRGBName() const;

  int red = 0;
  int green = 0;
  int blue = 0;
};

ZYQ_API int operator==(const XOMColor& a, const XOMColor& b);

// Gives a name (looked up in the catalogue) the colour's components: an
// existing entry of that name is changed, else one is added.
ZYQ_API void AddNamedColor(const char* name, const XOMColor& color);
// A new null-terminated array of the table's names. The array is the
// caller's to free (free()); the names remain the table's.
ZYQ_API char** GetNamedColors();
// Frees the named-colour table (the exit function); the next use builds it
// again in the catalogue's current language.
void XOMFreeNamedColors();

class ZYQ_API XOMColorEx : public XOMObject, public ColorIF {
 public:
  XOMColorEx();  // RGB black
  explicit XOMColorEx(unsigned char grey);
  XOMColorEx(unsigned char red, unsigned char green, unsigned char blue);
  XOMColorEx(int red, int green, int blue);
  XOMColorEx(unsigned char cyan, unsigned char magenta, unsigned char yellow, unsigned char black);
  // Components out of their ranges (hue 0..360, the others 0..100) become 0.
  XOMColorEx(float hue, float lightness, float saturation);
  explicit XOMColorEx(const XOMColor* color);      // RGB; black for none
  explicit XOMColorEx(const OMXColor2_t* record);  // a copy; a zeroed record for none
  // The other colour in its own space; grey 0 for none.
  explicit XOMColorEx(const ColorIF* other);
  XOMColorEx(const XOMColorEx& other);
  XOMColorEx& operator=(const XOMColorEx& other);
  ~XOMColorEx() override;

  const char* GetClassName() const override { return "XOMColorEx"; }

  // Setters keep the colour's space: components of another space are
  // converted into it.
  void SetGreyColor(unsigned char grey) override;
  void SetRGBColor(unsigned char red, unsigned char green, unsigned char blue) override;
  void SetCMYKColor(unsigned char cyan, unsigned char magenta, unsigned char yellow,
                    unsigned char black) override;
  void SetHLSColor(float hue, float lightness, float saturation) override;
  void SetColorSpace(OMXColorSpace space) override;
  void SetColor(const ColorIF* other) override;
  void SetColorAndSpace(const ColorIF* other) override;
  // Getters write nothing when any out-parameter is null.
  void GetRGBColor(unsigned char* red, unsigned char* green, unsigned char* blue) const override;
  void GetCMYKColor(unsigned char* cyan, unsigned char* magenta, unsigned char* yellow,
                    unsigned char* black) const override;
  void GetHLSColor(float* hue, float* lightness, float* saturation) const override;
  void GetGreyColor(unsigned char* grey) const override;
  OMXColorSpace GetColorSpace() const override;
  // The other's components read in this colour's space and compared there.
  int IsEqual(const ColorIF* other) const override;
  // Output-colour equality: colours in different spaces are not equal.
  int operator==(const ColorIF& other) const override;

  XOMColor GetXOMColor() const;
  // A new heap copy of the record (free()), converted into the space when
  // one is given.
  OMXColor2_t* GetOMXColor() const;
  OMXColor2_t* GetOMXColor(OMXColorSpace space) const;

 private:
  void Take(const ColorIF* other, OMXColorSpace space);
  OMXColor2_t Converted(OMXColorSpace space) const;
  void Store(const OMXColor2_t& components);

  OMXColor2_t* record_;
};
