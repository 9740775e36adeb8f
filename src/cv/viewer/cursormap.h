// The shape and colour of the cross-hair drawn over a view's image: one
// per project, read from the cursor preferences, announced to the views
// with JCursorMapChangeEvent when it changes.
#pragma once

#include <cstdint>
#include <vector>

#include "base/render/objects/tyrnobject.h"
#include "base/xom/color.h"
#include "base/xom/rect.h"
#include "platform/export/zyqapi.h"

class ZYQ_API TYRNCursorMap : public TYRNObject {
 public:
  enum { MaxSize = 49 };
  // Reads the preferences; when they are incomplete the fall-back type and
  // size, automatic colour and green are set at once with one event.
  TYRNCursorMap(int fallbackSize, int fallbackType);
  ~TYRNCursorMap() override;

  const char* GetClassName() const override { return "TYRNCursorMap"; }

  // Each marks the mask for rebuilding; with notify, JCursorMapChangeEvent.
  void SetType(int type, int notify);
  // An even size gains 1, then 1 to 49.
  void SetSize(int size, int notify);
  void SetAutoColor(int flag, int notify);
  void SetColor(const XOMColor& colour, int notify);
  // The four without events, then one event.
  void SetAll(int type, int size, int autoColor, const XOMColor& colour);
  // What the cursor options give it: the same as SetAll.
  void SetAppearance(int type, int size, int autoColor, const XOMColor& colour) {
    SetAll(type, size, autoColor, colour);
  }
  // 1 when size, use-colour and the three colour keys were all found.
  int LoadPreferences();

  // Colours the cursor centred on (x, y) into planes of one byte per pixel
  // of the rectangle, row by row; pixels outside the rectangle stay.
  void DrawCursor(int x, int y, const XOMRect& rect, uint8_t* red, uint8_t* green, uint8_t* blue);
  // Sets the central n x n square of the mask; answers its offset.
  int FillCentre(int n, int value);

  int GetType() const { return type; }
  int GetSize() const { return size; }
  int GetAutoColor() const { return autoColor; }
  XOMColor GetColor() const { return colour; }
  // The size x size mask, row by row, rebuilt when it is out of date.
  const std::vector<int32_t>& GetMask();

 private:
  void BuildMask();
  void Changed();

  int type = 1;
  int size = 13;
  int autoColor = 1;
  XOMColor colour;
  std::vector<int32_t> mask;
  int dirty = 1;
};
