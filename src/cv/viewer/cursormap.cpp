// The cursor map: its preferences, its mask and drawing it into a block
// of pixels.
#include "cv/viewer/cursormap.h"

#include <cstdlib>

#include "base/render/objects/tyrnevents.h"
#include "gearkit/wpref.h"

// Keeps a cross-hair shape as a square mask of zeros and ones and paints it into three separate
// colour planes. A change of type or size only marks the mask stale; GetMask rebuilds it on the
// next use, so several changes cost one rebuild. DrawCursor fetches the mask that way, clips it to
// the block and writes either the fixed colour or one picked per pixel. Construction tries the
// preferences first, and the fall-back values then replace whatever was loaded if a required key
// is absent.
TYRNCursorMap::TYRNCursorMap(int fallbackSize, int fallbackType)
    : TYRNObject(nullptr, "TYRNCursorMap"), colour(0, 255, 0) {
  if (!LoadPreferences()) SetAll(fallbackType, fallbackSize, 1, XOMColor(0, 255, 0));
}

TYRNCursorMap::~TYRNCursorMap() = default;

void TYRNCursorMap::Changed() { SendEvent(new JCursorMapChangeEvent(this)); }

void TYRNCursorMap::SetType(int value, int notify) {
  type = value;
  dirty = 1;
  if (notify) Changed();
}

void TYRNCursorMap::SetSize(int value, int notify) {
  // The cursor needs a middle pixel, so the size is odd.
  if (value % 2 == 0) ++value;
  // Both limits are odd, so clamping after the step above cannot make the size even again: 12
  // becomes 13, 0 becomes 1, and 50 becomes 51 and then 49.
  if (value < 1) value = 1;
  if (value > MaxSize) value = MaxSize;
  size = value;
  dirty = 1;
  if (notify) Changed();
}

void TYRNCursorMap::SetAutoColor(int flag, int notify) {
  autoColor = flag;
  if (notify) Changed();
}

void TYRNCursorMap::SetColor(const XOMColor& value, int notify) {
  colour = value;
  if (notify) Changed();
}

void TYRNCursorMap::SetAll(int newType, int newSize, int flag, const XOMColor& value) {
  SetType(newType, 0);
  SetSize(newSize, 0);
  SetAutoColor(flag, 0);
  SetColor(value, 0);
  Changed();
}

int TYRNCursorMap::LoadPreferences() {
  const char* sizeText = WPrefFetch("CursorSize");
  if (sizeText) SetSize(std::atoi(sizeText), 1);
  if (const char* typeText = WPrefFetch("CursorType")) SetType(std::atoi(typeText), 1);
  const char* useColor = WPrefFetch("CursorUseColor");
  // The stored flag has the opposite sense: 0 turns automatic colour on, another number turns it
  // off.
  if (useColor) SetAutoColor(!std::atoi(useColor), 1);
  const char* red = WPrefFetch("CursorRedColor");
  const char* green = WPrefFetch("CursorGreenColor");
  const char* blue = WPrefFetch("CursorBlueColor");
  const int hasColour = red && green && blue;
  if (hasColour) SetColor(XOMColor(std::atoi(red), std::atoi(green), std::atoi(blue)), 1);
  // The type is not counted: without its key the current type stays and the load can still
  // succeed.
  return sizeText && useColor && hasColour;
}

int TYRNCursorMap::FillCentre(int n, int value) {
  // Centres the square: size 13 and n 3 give offset 5, so rows and columns 5 to 7 are set. The
  // offset is answered even when the check below leaves the mask alone.
  const int offset = (size - n) / 2;
  if (n <= 0 || n > size || static_cast<int>(mask.size()) != size * size) return offset;
  for (int row = offset; row < offset + n; ++row)
    for (int column = offset; column < offset + n; ++column) mask[static_cast<size_t>(row) * size + column] = value;
  return offset;
}

void TYRNCursorMap::BuildMask() {
  mask.assign(static_cast<size_t>(size) * size, 0);
  // Cleared before the type check, so an unknown type keeps an all-zero mask that draws nothing
  // and is not rebuilt on each call.
  dirty = 0;
  if (type < 1 || type > 5) return;
  auto cell = [this](int row, int column) -> int32_t& { return mask[static_cast<size_t>(row) * size + column]; };
  if (size == 1) {
    cell(0, 0) = 1;
    return;
  }
  int gap = 0;
  if (type >= 2 && type <= 4) {
    // An odd gap in an odd size leaves equal arms on both sides: size 13 gives 2, cut to 1, and
    // size 25 gives 5. Below size 5 there is no gap.
    gap = size / 5;
    if (gap != 0 && gap % 2 == 0) --gap;
  }
  const int middle = size / 2;
  const int last = size - 1;
  switch (type) {
    case 1:
    case 2:
      for (int i = 0; i < size; ++i) cell(middle, i) = cell(i, middle) = 1;
      if (type == 2) FillCentre(gap, 0);
      break;
    case 3:
      for (int i = 0; i < size; ++i) cell(0, i) = cell(last, i) = cell(i, 0) = cell(i, last) = 1;
      // With size 25 and gap 5 the lines run from 5 to 19, clear of the frame; emptying cells 10
      // to 14 then leaves four short arms.
      for (int i = gap; i <= size - gap - 1; ++i) cell(middle, i) = cell(i, middle) = 1;
      FillCentre(gap, 0);
      break;
    case 4: {
      // Corner brackets: each border line without its middle stretch.
      const int before = (size - gap) / 2;
      // For size 25 and gap 5 the cells 10 to 14 of each border line stay empty.
      const int after = (size + gap) / 2;
      for (int i = 0; i < size; ++i) {
        if (i >= before && i < after) continue;
        cell(0, i) = cell(last, i) = cell(i, 0) = cell(i, last) = 1;
      }
      FillCentre(gap, 1);
      break;
    }
    case 5:
      mask.assign(mask.size(), 1);
      break;
    default:
      break;
  }
}

const std::vector<int32_t>& TYRNCursorMap::GetMask() {
  if (dirty || static_cast<int>(mask.size()) != size * size) BuildMask();
  return mask;
}

void TYRNCursorMap::DrawCursor(int x, int y, const XOMRect& rect, uint8_t* red, uint8_t* green, uint8_t* blue) {
  if (!red || !green || !blue || rect.width <= 0 || rect.height <= 0) return;
  const std::vector<int32_t>& cells = GetMask();
  // The size is odd, so half of it, rounded down, puts the middle cell exactly on (x, y).
  const int left = x - size / 2;
  const int top = y - size / 2;
  if (left + size <= rect.x || top + size <= rect.y || left >= rect.x + rect.width || top >= rect.y + rect.height)
    return;
  for (int row = 0; row < size; ++row) {
    const int py = top + row;
    if (py < rect.y || py >= rect.y + rect.height) continue;
    for (int column = 0; column < size; ++column) {
      const int px = left + column;
      if (!cells[static_cast<size_t>(row) * size + column] || px < rect.x || px >= rect.x + rect.width) continue;
      // The planes start at the rectangle's corner, not at the view's origin, and one row is
      // rect.width bytes.
      const size_t at = static_cast<size_t>(py - rect.y) * static_cast<size_t>(rect.width) + (px - rect.x);
      if (!autoColor) {
        red[at] = static_cast<uint8_t>(colour.red);
        green[at] = static_cast<uint8_t>(colour.green);
        blue[at] = static_cast<uint8_t>(colour.blue);
        continue;
      }
      // A light cursor over dark pixels and a blue one over light pixels.
      const double luminance = 0.30 * red[at] + 0.59 * green[at] + 0.11 * blue[at];
      if (luminance < 192) {
        red[at] = 225, green[at] = 255, blue[at] = 99;
      } else {
        red[at] = 0, green[at] = 0, blue[at] = 255;
      }
    }
  }
}
