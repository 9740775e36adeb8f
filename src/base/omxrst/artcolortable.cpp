// Style colour tables and pseudo-colour table conversions.
#include "base/omxrst/artcolortable.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/low/debug.h"
#include "base/omxrst/artregistry.h"
#include "base/omxrst/artstyle.h"

namespace {

// Slots added each time the pointer array grows, and the size of the first array. The default
// table holds 601 colours, so filling an empty list grows the array nine times, from 64 to 640
// slots.
const int kGrowth = 64;

OMXColor2_t Rgb(int r, int g, int b) { return ARTRgbColor(r, g, b); }

// Stores a private heap copy of the colour at the end of the table. The array always keeps a null
// slot behind the last colour, because ARTPutColorTable walks tables up to a null pointer. Hence
// the test for two free slots: with capacity 64, the 64th colour (count 63) already grows the
// array to 128.
void Append(ARTStyleList_t* list, const OMXColor2_t& color) {
  if (list->colorCapacity < list->colorCount + 2) {
    const int capacity = list->colorCapacity + kGrowth;
    OMXPalette_t grown = static_cast<OMXPalette_t>(std::realloc(*list->colorTable, sizeof(OMXColor2_t*) * capacity));
    // realloc leaves the new slots undefined; clearing them keeps the null end mark in place.
    for (int i = list->colorCapacity; i < capacity; ++i) grown[i] = nullptr;
    *list->colorTable = grown;
    // Only the inner array moves on growth. The outer cell that list->colorTable points at stays
    // where it is, so colours whose palette refers to it still reach the table.
    list->colorCapacity = capacity;
  }
  OMXColor2_t* copy = static_cast<OMXColor2_t*>(std::malloc(sizeof(OMXColor2_t)));
  *copy = color;
  (*list->colorTable)[list->colorCount++] = copy;
}

// Appends 601 colours: 18 greys (indices 0 to 17), then ramps of 52 colours each, save one of 11.
// Ramps may meet in the same colour: indices 69 and 70 are both (0, 255, 255). Indices depend on
// the order of these loops, so reordering them changes what a stored index shows.
void FillDefault(ARTStyleList_t* list) {
  for (int v = 0; v <= 255; v += 15) Append(list, Rgb(v, v, v));
  for (int v = 0; v <= 255; v += 5) Append(list, Rgb(0, v, 255));
  for (int v = 255; v >= 0; v -= 5) Append(list, Rgb(0, 255, v));
  for (int v = 0; v <= 250; v += 25) Append(list, Rgb(v, 255, 0));
  for (int v = 255; v >= 0; v -= 5) Append(list, Rgb(255, v, 0));
  for (int v = 0; v <= 255; v += 5) Append(list, Rgb(255, 0, v));
  for (int v = 255; v >= 0; v -= 5) Append(list, Rgb(v, 0, 255));
  for (int v = 0; v <= 255; v += 5) Append(list, Rgb(v, 255 - v, 255));
  for (int v = 0; v <= 255; v += 5) Append(list, Rgb(255, v, 255 - v));
  for (int v = 0; v <= 255; v += 5) Append(list, Rgb(255 - v, 255, v));
  for (int v = 0; v <= 255; v += 5) Append(list, Rgb(v, 0, 255 - v));
  for (int v = 0; v <= 255; v += 5) Append(list, Rgb(255 - v, v, 0));
  for (int v = 0; v <= 255; v += 5) Append(list, Rgb(0, 255 - v, v));
}

// Empties the table but keeps its array and capacity for refilling; the slots are nulled so that
// the null end mark holds for the shorter table too.
void RemoveAll(ARTStyleList_t* list) {
  for (int i = 0; i < list->colorCount; ++i) {
    std::free((*list->colorTable)[i]);
    (*list->colorTable)[i] = nullptr;
  }
  list->colorCount = 0;
}

// Also answers false for a null list or one without a table, so callers need no tests of their own
// before indexing.
bool InTable(const ARTStyleList_t* list, int index) {
  return list && list->colorTable && index >= 0 && index < list->colorCount;
}

void SetModified(ARTStyleList_t* list) { ARTStyleListSetModifiedFlag(list, 1); }

}  // namespace

// Components are cut to their low eight bits, not clamped: 300 becomes 44. The zeroed record
// leaves the palette null.
OMXColor2_t ARTRgbColor(int red, int green, int blue) {
  OMXColor2_t c{};
  c.space = OMX_RGB;
  c.c.byte[0] = static_cast<uint8_t>(red);
  c.c.byte[1] = static_cast<uint8_t>(green);
  c.c.byte[2] = static_cast<uint8_t>(blue);
  return c;
}

// Expects a list without a table, as its callers here make sure by testing colorTable first. The
// table is a cell holding the array pointer, so that the array can move while the cell's address
// stays valid.
int ARTCreateColorTable(ARTStyleList_t* list) {
  if (!list) return 0;
  list->colorTable = static_cast<OMXPalette_t*>(std::malloc(sizeof(OMXPalette_t)));
  *list->colorTable = static_cast<OMXPalette_t>(std::calloc(kGrowth, sizeof(OMXColor2_t*)));
  list->colorCount = 0;
  list->colorCapacity = kGrowth;
  return 1;
}

// Frees the colours, then the array, then the cell. Palettes that still refer to this cell dangle
// afterwards, so they must not be read once the table is gone.
void ARTDestroyColorTable(ARTStyleList_t* list) {
  if (!list || !list->colorTable) return;
  RemoveAll(list);
  std::free(*list->colorTable);
  std::free(list->colorTable);
  list->colorTable = nullptr;
  list->colorCapacity = 0;
}

// Answers the index of the new colour, or -1 for a null argument. Equal colours are not merged;
// each call adds an entry.
int ARTAddColor(ARTStyleList_t* list, const OMXColor2_t* color) {
  if (!list || !color) return -1;
  if (!list->colorTable) ARTCreateColorTable(list);
  SetModified(list);
  Append(list, *color);
  return list->colorCount - 1;
}

// Overwrites the record in place, so pointers obtained from ARTGetColor see the new colour.
int ARTModifyColor(ARTStyleList_t* list, int index, const OMXColor2_t* color) {
  if (!InTable(list, index) || !color) return 0;
  SetModified(list);
  *(*list->colorTable)[index] = *color;
  return 1;
}

int ARTRemoveColor(ARTStyleList_t* list, int index) {
  if (!InTable(list, index)) return 0;
  SetModified(list);
  OMXPalette_t colors = *list->colorTable;
  std::free(colors[index]);
  // Closes the gap, so every later colour drops by one index: removing index 2 of 5 moves 3 and 4
  // to 2 and 3. An index kept elsewhere then means another colour.
  std::memmove(colors + index, colors + index + 1, sizeof(OMXColor2_t*) * (list->colorCount - index - 1));
  colors[--list->colorCount] = nullptr;
  return 1;
}

int ARTCountColor(const ARTStyleList_t* list) { return list ? list->colorCount : 0; }

OMXPalette_t* ARTGetColorTable(const ARTStyleList_t* list) { return list ? list->colorTable : nullptr; }

OMXColor2_t* ARTGetColor(const ARTStyleList_t* list, int index) {
  return InTable(list, index) ? (*list->colorTable)[index] : nullptr;
}

// Replaces the contents with copies of the given null-terminated table, or with the default
// colours when the table is null.
int ARTPutColorTable(ARTStyleList_t* list, OMXPalette_t* table) {
  if (!list) return 0;
  if (!list->colorTable) ARTCreateColorTable(list);
  SetModified(list);
  // Setting a list's own table must stop here: RemoveAll would free the very colours about to be
  // copied.
  if (table == list->colorTable) return 1;
  RemoveAll(list);
  if (!table) {
    FillDefault(list);
    return 1;
  }
  for (OMXPalette_t c = table && *table ? *table : nullptr; c && *c; ++c) Append(list, **c);
  return 1;
}

// Fills only an empty table, so colours already present are kept. Answers 1 even for a null list.
int ARTUseDefaultColorTable(ARTStyleList_t* list) {
  if (list && list->colorCount == 0) {
    if (!list->colorTable) ARTCreateColorTable(list);
    FillDefault(list);
  }
  return 1;
}

// Goes through the parts and skips those whose primitive takes no "Color" parameter.
void ARTSetColorTable(ARTStyleList_t* list, ARTStyle_t* style) {
  if (!list || !style) return;
  for (int i = 0; i < style->partCount; ++i) {
    const ARTPart_t* part = style->parts[i];
    const ARTPrimitiveDeclr_t* prim = part ? ARTGetPrimitiveById(part->primitive) : nullptr;
    const int slot = ARTGetPrimParamIndex(prim, ART_PARAM_COLOR);
    // The slot is checked against the primitive's own parameter list before it is used to index
    // the part's values.
    if (slot < 0 || !prim || prim->params[slot] != ART_PARAM_COLOR) continue;
    const ARTParameter_t* value = part->values ? part->values[slot] : nullptr;
    // A missing or default value carries no colour record, so black stands in and can still be
    // given the palette. The colour is copied because the record may be shared with other parts.
    OMXColor2_t color = value && !value->isDefault && value->payload ? *ARTParamColor(value) : Rgb(0, 0, 0);
    // Already tied to this table; setting it again would only make another value.
    if (color.palette == list->colorTable) continue;
    color.palette = list->colorTable;
    ARTSetPartParam(style, i, ART_PARAM_COLOR, ART_TYPE_COLOR, ARTValue_t::Ptr(&color));
  }
}

OMXPalette_t ARTColorTableFromOMXColor2(const OMXColor2_t* color) {
  return color && color->palette ? *color->palette : nullptr;
}

OMXColor2_t** GetListOfColorbyRST(const ARTStyleList_t* list, int colorSpace, int* count) {
  int used = 0, capacity = 10;
  // One slot more than the capacity, so that the array stays null-terminated when full; with no
  // match the result is an empty array, not null.
  OMXColor2_t** colors = static_cast<OMXColor2_t**>(std::calloc(capacity + 1, sizeof(OMXColor2_t*)));
  const ARTParamDeclr_t* declr = ARTGetParamDeclrByIndex(ART_PARAM_COLOR);
  if (list && list->styles && declr && declr->type == ART_TYPE_COLOR) {
    for (int b = 0; b < list->styles->bucketCount; ++b)
      for (const HashTableNode_t* n = list->styles->buckets[b].next; n; n = n->next) {
        const ARTStyle_t* style = static_cast<const ARTStyle_t*>(n->entry->value);
        for (int i = 0; i < style->partCount; ++i) {
          const OMXColor2_t* color = nullptr;
          if (ARTGetPartParam(style->parts[i], ART_PARAM_COLOR, &color) != 0 || !color) continue;
          if (color->space != colorSpace) continue;
          if (used == capacity) {
            capacity += 10;
            colors = static_cast<OMXColor2_t**>(std::realloc(colors, sizeof(OMXColor2_t*) * (capacity + 1)));
          }
          // The pointers lead into the parts' own values and are valid only as long as those are.
          // Parts sharing a pooled value yield the same pointer more than once.
          colors[used++] = const_cast<OMXColor2_t*>(color);
          colors[used] = nullptr;
        }
      }
  }
  if (count) *count = used;
  return colors;
}

// Makes one style per table entry, with the entry's index as style id, which is how
// ARTBuildPCTFromART finds it again. Without a primitive "Solid-Fill" is used; one that is not of
// the raster type gives null.
ARTStyleList_t* ARTBuildARTFromPCT(const uint8_t* pct, const ARTPrimitiveDeclr_t* primitive) {
  if (!pct) return nullptr;
  if (!primitive) primitive = ARTGetPrimitiveByName(ARTLookupNewPrimName("Solid-Fill"));
  if (!primitive || primitive->type != ART_PRIM_RASTER) return nullptr;
  ARTStyleList_t* list = ARTAllocStyleList();
  ARTSetVectorART(list, 0);
  for (int i = 0; i < 256; ++i) {
    // The three planes are joined into one number: red 255, green 128 and blue 0 give 0xFF8000.
    const int32_t packed = pct[i] << 16 | pct[256 + i] << 8 | pct[512 + i];
    const ARTParamArg_t arg = {"RGBColor", ART_TYPE_PACKED_COLOR, ARTValue_t::Ptr(&packed)};
    ARTPart_t* part = ARTBuildPart(0, primitive->id, 1, &arg);
    char name[32];
    std::snprintf(name, sizeof name, "PCT %d", i);
    ARTAddStyle(list, ARTBuildStyle(name, i, 0, 1, &part));
  }
  return list;
}

// Entries without a usable style or colour stay 0 in all three planes, that is black; a null list
// gives a wholly black table.
uint8_t* ARTBuildPCTFromART(const ARTStyleList_t* list) {
  uint8_t* pct = static_cast<uint8_t*>(std::calloc(768, 1));
  for (int i = 0; list && i < 256; ++i) {
    const ARTStyle_t* style = ARTGetStyleById(list, i);
    if (!style) continue;
    const OMXColor2_t* color = nullptr;
    if (ARTGetStyleParam(style, 0, ART_PARAM_COLOR, &color) != 0 || !color) {
      Debug("Missing REPCode value for %d in ART\n", i);
      continue;
    }
    OMXColor2_t rgb = *color;
    // An impossible colour space is set first, so that a conversion that leaves the record
    // untouched shows up in the test below.
    rgb.space = static_cast<OMXColorSpace>(-1);
    OMXConvertColor(color, &rgb, OMX_RGB);
    if (rgb.space != OMX_RGB) {
      Debug("Color Error for %d in ART\n", i);
      continue;
    }
    pct[i] = rgb.c.byte[0];
    pct[256 + i] = rgb.c.byte[1];
    pct[512 + i] = rgb.c.byte[2];
  }
  return pct;
}
