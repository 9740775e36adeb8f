// The default drawing styles of a map: the style new points, lines,
// polygons and texts get when they are drawn without a representation
// code, and the colours the user picked for them. Each of the four part
// types (1 point symbol, 2 line, 3 polygon fill, 4 text) keeps a part
// record from which a one-part style is built on first use.
#pragma once

#include <cstdint>
#include <string>

#include "base/gdb/core/stylepools.h"
#include "base/omxrst/vds.h"
#include "base/xom/omxcolor.h"
#include "platform/export/zyqapi.h"

class RSTAbstract;
struct ARTPart_t;
struct ARTStyle_t;

struct ZYQ_API DrawPartStyle {
  double lineWidth = 0.0;
  int32_t colourSet = 0;
  int32_t colourValue = 0;
  OMXColor2_t colour{};
  double lineKind = 0.0;
  double further[3] = {0, 0, 0};
  ARTSymbolStruct_t symbol{7, nullptr};
  int32_t furtherWord = 0;
  double symbolScale = 5.0;
  double furtherValue = 1.0;
  double symbolAngleOffset = 0.0;
  double furtherAfterSymbol[3] = {0, 0, 0};
  std::string fontName;
  double textSize = 5.0;
  OMXAnchor2_t alignment{0, 0.0001};
  double furtherAfterText[2] = {0, 0};
  int32_t symbolSet = 0;

  DrawPartStyle() = default;
  DrawPartStyle(const DrawPartStyle&) = delete;
  DrawPartStyle& operator=(const DrawPartStyle&) = delete;
  ~DrawPartStyle();

  void SetDefaults();
  // Without a colour the colour is cleared and counts as not set.
  void SetColor(const OMXColor2_t* colour, int value);
  const OMXColor2_t* ColourIfSet() const { return colourSet ? &colour : nullptr; }
  // Any earlier symbol file name is freed.
  void SetSymbol(int number, const char* fileName);
  ARTPart_t* CreateLinePart(int index) const;
  ARTPart_t* CreateFillPart(int index) const;
  ARTPart_t* CreatePointPart(int index);
  ARTPart_t* CreateTextPart(int index) const;
};

class ZYQ_API DrawStyleSet {
 public:
  DrawStyleSet();
  ~DrawStyleSet();
  DrawStyleSet(const DrawStyleSet&) = delete;
  DrawStyleSet& operator=(const DrawStyleSet&) = delete;

  // The defaults again, then the other set's values when one is given.
  void Reset(const DrawStyleSet* other);
  void Free();
  void SetDefaults();
  int SetName(const char* name);
  const char* GetName() const { return name.c_str(); }
  int IsNamed() const { return named; }

  // Replaces the built style of the part type by a copy of the given one,
  // only when one was built and the given one is of that type.
  int SetStyle(const ARTStyle_t* style, int partType, int clearFlags, int recolour);
  // The built style of the type (1 to 4), built first when missing.
  ARTStyle_t* GetStyle(int partType);
  // Whether the type's style has been built, without building it.
  int HasStyle(int partType) const;
  // Copies the caller owns.
  ARTStyle_t* CopyLineStyle() { return Copy(2); }
  ARTStyle_t* CopyFillStyle() { return Copy(3); }
  ARTStyle_t* CopyPointStyle() { return Copy(1); }
  ARTStyle_t* CopyTextStyle() { return Copy(4); }
  // The copy the table now holds, or none.
  ARTStyle_t* AddToRST(RSTAbstract* rst, const ARTStyle_t* style, const char* key, int repCodeId, int number, int group,
                       int shapeType);

  void SetLineColourSet(int on) { lineColourSet = on; }
  void SetFillColourSet(int on) { fillColourSet = on; }
  void SetPatternColourSet(int on) { patternColourSet = on; }
  int SetTextActive(int on) { return textActive = on; }
  int GetTextActive() const { return textActive; }
  void SetSpareFlag(int on) { spareFlag = on; }
  int GetSpareFlag() const { return spareFlag; }

  void SetLineColor(const OMXColor2_t* colour, int value);
  void SetFillColor(const OMXColor2_t* colour, int value);
  void SetPatternColor(const OMXColor2_t* colour, int value);
  void SetTextColor(const OMXColor2_t* colour, int value);
  void SetPointColor(const OMXColor2_t* colour, int value);
  int SetPartColor(int partType, const OMXColor2_t* colour, int value);
  const OMXColor2_t* GetPartColor(int partType);
  // The records' colours, none while not set.
  const OMXColor2_t* GetLineColor() const { return line.ColourIfSet(); }
  const OMXColor2_t* GetFillColor() const { return fill.ColourIfSet(); }
  const OMXColor2_t* GetPatternColor() const { return pattern.ColourIfSet(); }
  const OMXColor2_t* GetTextColor() const { return text.ColourIfSet(); }
  const OMXColor2_t* GetPointColor() const { return point.ColourIfSet(); }
  const ARTSymbolStruct_t* GetPointSymbol() const { return point.symbolSet ? &point.symbol : nullptr; }
  const ARTSymbolStruct_t* GetPatternSymbol() const { return pattern.symbolSet ? &pattern.symbol : nullptr; }
  DrawPartStyle& GetPartRecord(int partType);

  int GetRepCodeNumber() const { return repCodeNumber; }
  void CopyFrom(const DrawStyleSet* other);

 private:
  ARTStyle_t*& Held(int partType);
  ARTStyle_t* Copy(int partType);

  std::string name;
  int32_t named = 0;
  int32_t values[2] = {0, 0};
  int32_t lineColourSet = 0;
  int32_t fillColourSet = 0;
  int32_t patternColourSet = 0;
  int32_t textActive = 0;
  int32_t spareFlag = 0;
  int32_t value = 0;
  DrawPartStyle line;
  DrawPartStyle fill;
  DrawPartStyle pattern;
  DrawPartStyle text;
  DrawPartStyle point;
  ARTStyle_t* pointStyle = nullptr;
  ARTStyle_t* lineStyle = nullptr;
  ARTStyle_t* fillStyle = nullptr;
  ARTStyle_t* textStyle = nullptr;
  int32_t repCodeNumber = 1000;
  int32_t smallValues[5] = {2, 0, 1, 4, 3};
};
