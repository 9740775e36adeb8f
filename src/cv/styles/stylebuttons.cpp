// Showing and enabling the style buttons for the current vector layer, and keeping their colours and images in
// step with the drawing settings.
#include "cv/styles/stylebuttons.h"

#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/specialfields.h"
#include "base/render/renderers/tyrncolor.h"
#include "base/xom/omxcolor.h"
#include "cv/mapmodel/drawstyleset.h"
#include "cv/mapmodel/maplayer.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/tyrnmap.h"
#include "wux/element.h"

namespace {

// Null until a manager installs its table, so each use tests the table and then the member it
// calls. Without a table the buttons keep the images they have, but their sensitivity is still
// updated.
const TYRNStyleButtonHooks* gHooks = nullptr;

const char* const kColourIcons[4] = {"cv_symbolcol.bmp", "cv_linecol.bmp", "cv_polycol.bmp", "cv_textcol.bmp"};
const char* const kStyleIcons[4] = {"cv_symbol.bmp", "cv_lstyle1L.bmp", "cv_poly.bmp", "cv_text.bmp"};
// The colour-swatch kinds of the swatch maker, by button kind.
const int kSwatchKinds[4] = {4, 0, 2, 1};

// A null image means that none could be made; the button then keeps its former one.
void Show(WUXElement* button, WUXImage* image) {
  if (!button || !image) return;
  if (gHooks && gHooks->setImage) gHooks->setImage(button, image);
}

void SetAllSensitive(TYRNStyleButtons* buttons, int flag) {
  for (int kind = 0; kind < 4; ++kind)
    for (WUXElement* button : {buttons->colour[kind], buttons->style[kind]})
      if (button) button->SetSensitive(flag);
}

// The layer's text field is an existing field.
bool HasTextField(TYRNMapVectorLayer* layer) {
  // The special fields are initialised before nTextField is read. Index 0 is a valid field, only a
  // negative one means none.
  GDBLayer_t* gdb = layer->GetGDBLayer();
  if (!gdb) return false;
  GDBInitSpecialFields(gdb);
  return gdb->nTextField >= 0;
}

// Type 0 admits every kind, though text still needs a text field. The other types admit one
// geometry: type 3 enables symbols, and text if the layer has a text field, but neither lines nor
// polygons.
bool Sensitive(int kind, unsigned type, bool textField) {
  switch (kind) {
    case kStyleSymbol:
      return type == 0 || type == 3 || type == 5;
    case kStyleText:
      return (type == 0 || type == 3 || type == 5) && textField;
    case kStyleLine:
      return type == 0 || type == 1 || type == 6;
    default:
      return type == 0 || type == 2 || type == 4;
  }
}

}  // namespace

// The table is not copied, so it must live as long as it is installed. Null takes the hooks out
// again, and handing the answer back later restores the former state.
const TYRNStyleButtonHooks* TYRNSetStyleButtonHooks(const TYRNStyleButtonHooks* hooks) {
  const TYRNStyleButtonHooks* former = gHooks;
  gHooks = hooks;
  return former;
}

void SyncDrawingColours(TYRNMapLayer* layer) {
  TYRNMap* map = layer ? layer->GetMap() : nullptr;
  const TYRNColor* colour = layer ? layer->GetColor() : nullptr;
  if (!map || !colour) return;
  DrawStyleSet& settings = map->GetDrawingSettings();
  OMXColor2_t converted{};
  colour->ConvertToOMXColor2(&converted);
  const bool bitmap = layer->IsA("TYRNMapBitmapLayer") != 0;
  // An existing colour is kept for other layers, while a bitmap layer replaces line, fill and text
  // colours on each call.
  if (!settings.GetLineColor() || bitmap) settings.SetLineColor(&converted, 0);
  if (!settings.GetFillColor() || bitmap) settings.SetFillColor(&converted, 0);
  if (!settings.GetTextColor() || bitmap) settings.SetTextColor(&converted, 0);
  if (!settings.GetPointColor()) settings.SetPointColor(&converted, 0);
}

void UpdateStyleButtons(TYRNStyleButtons* buttons, TYRNMapLayer* layer) {
  if (!buttons || !buttons->enabled || !layer) return;
  // Must come before the settings are read below, because it may give them colours they lack.
  SyncDrawingColours(layer);
  const TYRNColor* layerColour = layer->GetColor();
  auto* vector = dynamic_cast<TYRNMapVectorLayer*>(layer);
  RSTAbstract* styleSet = vector ? vector->GetRST(0) : nullptr;
  // A layer that is not a vector layer, or has no GDB layer, counts as type 0, which Sensitive
  // treats as admitting every kind.
  const unsigned type = vector && vector->GetGDBLayer() ? GDBGetLayerType(vector->GetGDBLayer(), 1) : 0;
  const bool textField = vector && HasTextField(vector);
  // SyncDrawingColours looks only at the layer's own map, so settings reached through the buttons'
  // map have not been synchronised here.
  TYRNMap* map = layer->GetMap() ? layer->GetMap() : buttons->map;
  DrawStyleSet* settings = map ? &map->GetDrawingSettings() : nullptr;
  for (int kind = 0; kind < 4; ++kind) {
    const int partType = kind + 1;
    // The settings' own colour wins over the layer's.
    const bool own = settings && settings->GetPartRecord(partType).colourValue != 0;
    // Three outcomes follow: the settings' own colour gives a swatch of it, otherwise a layer
    // colour gives a swatch of that, and with neither the plain icon is shown. The swatch hook
    // gets just one of the two colours, the other is null.
    const bool fromSettings = own || !layerColour;
    const OMXColor2_t* partColour = settings ? settings->GetPartColor(partType) : nullptr;
    WUXElement* colourButton = buttons->colour[kind];
    WUXImage* colourImage = nullptr;
    if (!gHooks)
      colourImage = nullptr;
    else if (partColour || !fromSettings)
      colourImage = gHooks->swatch
                        ? gHooks->swatch(colourButton, kSwatchKinds[kind], fromSettings ? partColour : nullptr,
                                         fromSettings ? nullptr : layerColour)
                        : nullptr;
    else
      colourImage = gHooks->icon ? gHooks->icon(colourButton, kColourIcons[kind], nullptr) : nullptr;
    Show(colourButton, colourImage);

    WUXElement* styleButton = buttons->style[kind];
    WUXImage* styleImage = nullptr;
    if (styleSet && settings && settings->HasStyle(partType)) {
      // The part takes the layer colour before its style is fetched for the preview. The flag own
      // was read earlier and keeps its value for the rest of this round.
      if (!own && layerColour) {
        OMXColor2_t converted{};
        layerColour->ConvertToOMXColor2(&converted);
        settings->SetPartColor(partType, &converted, 0);
      }
      styleImage =
          gHooks && gHooks->preview ? gHooks->preview(buttons, styleButton, settings->GetStyle(partType)) : nullptr;
    } else {
      styleImage = gHooks && gHooks->icon ? gHooks->icon(styleButton, kStyleIcons[kind], layerColour) : nullptr;
    }
    Show(styleButton, styleImage);
    // Done with or without hooks, so a button is enabled correctly even when no image can be
    // drawn.
    const int sensitive = Sensitive(kind, type, textField) ? 1 : 0;
    if (colourButton) colourButton->SetSensitive(sensitive);
    if (styleButton) styleButton->SetSensitive(sensitive);
  }
}

// No current layer fails the cast as well and greys out all eight buttons. That also happens while
// the manager is disabled, whereas a vector layer then leaves them untouched.
void RefreshStyleButtons(TYRNStyleButtons* buttons) {
  if (!buttons || !buttons->map || !buttons->window) return;
  TYRNObject* current = buttons->map->GetCurrentLayer("TYRNMapLayer");
  if (auto* vector = dynamic_cast<TYRNMapVectorLayer*>(current))
    UpdateStyleButtons(buttons, vector);
  else
    SetAllSensitive(buttons, 0);
}
