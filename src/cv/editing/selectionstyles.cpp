// The restyling of the selected shapes: the style and colour choosers, the resetting of each kind's direct
// styles, and the applying of a chosen style or colour with a notice to each layer.
#include "cv/editing/selectionstyles.h"

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "base/low/nls.h"
#include "base/omxrst/artstyle.h"
#include "base/omxrst/tkvlut.h"
#include "base/render/objects/tyrnvectorlayer.h"
#include "base/render/renderers/tyrncolor.h"
#include "cv/app/appevents.h"
#include "cv/app/tkvapp.h"
#include "cv/app/uniquepanel.h"
#include "cv/editing/selectioniterator.h"
#include "cv/mapmodel/drawstyleset.h"
#include "cv/mapmodel/maprgblayer.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/rst.h"
#include "cv/mapmodel/shapeevents.h"
#include "cv/mapmodel/tyrnmap.h"
#include "wux/events.h"

namespace {

// All entries are null here, so with no hooks installed a chooser or colour panel request answers
// null, and show and raise are skipped.
TYRNSelectionStyleHooks gNoHooks{};
// Never null, because the setter swaps a null table for gNoHooks. The callers therefore test
// single entries of the table and not the pointer itself.
const TYRNSelectionStyleHooks* gHooks = &gNoHooks;

struct SelectedShape {
  TYRNMapVectorLayer* layer;
  int shapeId;
};

// The selected shapes of the map's vector layers, taken before any of
// them changes.
std::vector<SelectedShape> SelectedShapes(TYRNMap* map) {
  std::vector<SelectedShape> shapes;
  // The walk runs to its end before a caller touches a style, so deleting or adding styles cannot
  // disturb the iterator. The result keeps the walk's order, which later fixes the order in which
  // layers get their events.
  SelectionIterator walk(map);
  int layerId = -1;
  for (int id = walk.First(&layerId); id != -1; id = walk.Next(&layerId)) {
    if (layerId == -1) continue;
    // The cast drops ids of layers that are not vector layers, as well as ids the map no longer
    // resolves.
    if (auto* layer = dynamic_cast<TYRNMapVectorLayer*>(map->FindLayerById(layerId))) shapes.push_back({layer, id});
  }
  return shapes;
}

TYRNObject* ActiveLayer(TYRNMap* map) {
  // The project is looked up through the map's parent first. The current project steps in when the
  // map is null or its parent is no project, so a null map can still yield an active layer;
  // callers that need the map must test it themselves.
  auto* project = map ? dynamic_cast<TYRNProject*>(map->GetParent()) : nullptr;
  if (!project) project = TYRNGetCurrentProject();
  return project ? project->GetActiveObject("MapActiveLayer") : nullptr;
}

// The style that draws the shape now, and the table that answers for it.
ARTStyle_t* ShapeStyle(TYRNMapVectorLayer* layer, int shapeId, RST** table) {
  // Both the data layer and the composite are needed. Without either one the style and the table
  // come back null, and the callers skip the shape on the null style.
  GDBLayer_t* gdb = layer->GetGDBLayer();
  RSTComposite* composite = layer->GetComposite();
  *table = composite && gdb ? composite->FindShapeRST(gdb, shapeId) : nullptr;
  return composite && gdb ? composite->GetShapeStyle(gdb, shapeId, 0, layer->GetVertexForm(shapeId)) : nullptr;
}

// Only the first part decides the kind of a composite style. A missing or empty style gives 0,
// which matches none of the kinds 1 to 4.
int FirstPartKind(const ARTStyle_t* style) {
  return style && style->partCount > 0 ? ARTGetPartType(style->parts[0]) : 0;
}

// The user data is cast straight back to TYRNObject*, so whoever registers this callback must pass
// exactly that pointer type and not one to a derived class.
void DestroyPanelCB(XOMEvent* event) {
  if (auto* panel = static_cast<TYRNObject*>(event->GetUserData())) panel->Destroy();
}

// A closed or ended panel goes.
void ShowAndDestroyWhenClosed(TYRNObject* panel) {
  // Both callbacks are in place before the panel is shown, so a close that happens while it is
  // being shown is still caught.
  panel->AddCallback(WUXPopdownEvent::Code, DestroyPanelCB, EvLow, nullptr, panel);
  panel->AddCallback(PANTerminateEvent::Code, DestroyPanelCB, EvNormal, nullptr, panel);
  if (gHooks->show) gHooks->show(panel);
}

// Callers may pass a null element when no control is waiting for the news.
void ValueChanged(XOMEvObject* element) {
  if (element) element->SendEvent(new WUXValueChangedEvent(element));
}

// Gives the selected shapes of the kind a copy of the style that make
// answers for each (given the shape's present style), filed by the
// scratch set; one event to each layer, in the order the layers came
// first.
template <class MakeStyle>
void RestyleSelection(TYRNMap* map, int kind, DrawStyleSet& scratch, MakeStyle make) {
  // A plain vector searched linearly keeps the layers in first-met order, which a map keyed by
  // pointer would not. Shapes from layers A, B, A give two events: A's with two entries, then B's
  // with one.
  std::vector<std::pair<TYRNMapVectorLayer*, VLYRSelectionRSTModifiedEvent*>> events;
  for (const SelectedShape& shape : SelectedShapes(map)) {
    RST* table = nullptr;
    ARTStyle_t* present = ShapeStyle(shape.layer, shape.shapeId, &table);
    // The kind is tested on the style that draws the shape now, wherever it comes from, so a shape
    // that has no style of its own yet is restyled too.
    if (!present || FirstPartKind(present) != kind) continue;
    // This may create the layer's own table. It also ensures the first group that AddToRST below
    // reads without a check.
    RST* direct = GetLayerWorkingRST(shape.layer);
    if (!direct) continue;
    VLYRSelectionRSTModifiedEvent* event = nullptr;
    for (auto& seen : events)
      if (seen.first == shape.layer) event = seen.second;
    if (!event) {
      // The event is made on the layer's first matching shape, so a layer whose selected shapes
      // are all of another kind gets no event and keeps its drawing code.
      event = new VLYRSelectionRSTModifiedEvent(shape.layer);
      events.emplace_back(shape.layer, event);
      shape.layer->SetDrawingRepCode("");
    }
    // The key is read and copied into a string before the style is deleted, since it belongs to
    // the table that is about to change. A shape without a key is reported with an empty one.
    const char* key = table ? table->GetKeyByREPCode(present->id) : nullptr;
    const std::string previous = key ? key : "";
    // This must come before DeleteStyle, because make may read the present style, as the colour
    // change does to keep everything but the colour.
    const ARTStyle_t* style = make(present);
    // A shape has one style of its own: the new one takes the old one's
    // place.
    if (table && table->GetKindCode() == 1) table->DeleteStyle(present, nullptr, 1);
    // The shape id in decimal serves as the style's name: shape 42 is filed as "42". Sixteen
    // characters hold any 32-bit int with sign and terminator.
    char name[16];
    std::snprintf(name, sizeof name, "%d", shape.shapeId);
    scratch.AddToRST(direct, style, name, shape.shapeId, -1, direct->GetFirstGroup()->id,
                     shape.layer->GetVertexForm(shape.shapeId));
    event->Add(direct, shape.shapeId, previous.c_str());
  }
  // The events go out only after every shape is done, so a listener sees the finished tables and
  // not a half-restyled selection.
  for (auto& seen : events) seen.first->SendEvent(seen.second);
}

}  // namespace

// The answer can still be null, for a null layer or when the layer has no data layer to build the
// table from, so callers must check it.
RST* GetLayerWorkingRST(TYRNMapVectorLayer* layer) {
  if (!layer) return nullptr;
  if (!layer->GetDirectRST())
    if (GDBLayer_t* gdb = layer->GetGDBLayer()) layer->CreateDirectRST(gdb);
  RST* direct = layer->GetDirectRST();
  if (direct && !direct->GetFirstGroup()) direct->CreateGroup("Group", 0, 0);
  return direct;
}

// Type 3 falls to the default, so the colour and style setters do nothing for it. They must reject
// 0 themselves, because ResetSelectionStyles reads kind 0 as every kind.
int SelectionStyleKind(int buttonType) {
  switch (buttonType) {
    case 0:
      return 2;
    case 1:
      return 4;
    case 2:
      return 3;
    case 4:
      return 1;
    default:
      return 0;
  }
}

// Only the pointer is kept, so the table must outlive its installation. The answer is never null,
// and passing it back later restores the earlier state, including the state with no hooks.
const TYRNSelectionStyleHooks* TYRNSetSelectionStyleHooks(const TYRNSelectionStyleHooks* hooks) {
  const TYRNSelectionStyleHooks* former = gHooks;
  gHooks = hooks ? hooks : &gNoHooks;
  return former;
}

TYRNObject* OpenStyleChooser(int kind, WUXParent* parent, TYRNMap* map) {
  TKVApp* app = GetTKVApp();
  auto* layer = dynamic_cast<TYRNMapLayer*>(ActiveLayer(map));
  // The active layer must be a map layer of some type; only then is it asked whether it is a
  // vector layer.
  if (!map || !app || !layer) return nullptr;
  auto* vector = dynamic_cast<TYRNMapVectorLayer*>(layer);
  if (kind == 3) {
    // The remapped kind also goes into the qualifier below. An area request is thus filed under
    // "3" over a vector layer and "5" over another layer, and the two never answer for each other.
    // A caller passing 5 directly gets null.
    kind = vector ? 3 : 5;
  } else if (kind == 1 || kind == 2 || kind == 4) {
    // Line, text and point styles need a vector layer, and point styles also need one that already
    // has its own table. It is not created here.
    if (!vector || (kind == 1 && !vector->GetDirectRST())) return nullptr;
  } else {
    return nullptr;
  }
  char qualifier[16];
  std::snprintf(qualifier, sizeof qualifier, "%d", kind);
  UniquePanel* registry = app->GetUniquePanel();
  if (auto* open =
          registry ? dynamic_cast<TYRNObject*>(registry->Find("CREStyleChooserPanel", app, qualifier)) : nullptr) {
    if (gHooks->raise) gHooks->raise(open);
    return open;
  }
  if (!gHooks->createStyleChooser) return nullptr;
  // Kind 5 has no entry in the drawing settings, so its chooser starts without a style. For the
  // others a copy is handed over, which leaves the map's current style untouched while the user
  // edits.
  ARTStyle_t* current = kind <= 4 ? map->GetDrawingSettings().GetStyle(kind) : nullptr;
  ARTStyle_t* copy = current ? ARTCreateStyleCopy(current) : nullptr;
  TYRNObject* chooser =
      gHooks->createStyleChooser(kind, parent, map, NLSLookup("@CREStyleEditor:Style Selector"), copy);
  if (!chooser) return nullptr;
  // Registering under the same name, owner and qualifier as the lookup above is what lets the next
  // request find and raise this chooser.
  if (registry) registry->Add(chooser, app, qualifier);
  ShowAndDestroyWhenClosed(chooser);
  return chooser;
}

TYRNObject* OpenModifyColorPanel(XOMEvObject* element, TYRNMap* map, WUXParent* parent, int buttonType,
                                 XOMEvObject* button) {
  // Type 3 is accepted here although it has no style kind.
  if (!map || map->GetAreaCount() < 1 || buttonType < 0 || buttonType > 4 || !gHooks->createColorPanel) return nullptr;
  auto* rgb = dynamic_cast<TYRNMapRGBLayer*>(ActiveLayer(map));
  // The active layer is looked at only for this: an RGB layer that is grey restricts the panel to
  // greys, while any other layer, or none, gives mode 0.
  const int mode = rgb && rgb->IsGreyLayer() ? 3 : 0;
  const int fill = buttonType == 2 || buttonType == 3;
  TYRNObject* panel = gHooks->createColorPanel(fill, parent, element, map, buttonType, button, mode);
  if (panel) ShowAndDestroyWhenClosed(panel);
  return panel;
}

namespace {

// The map's current style of the kind goes back to the one its records
// build, its colour no longer the user's choice.
void ResetCurrentStyle(TYRNMap* map, int kind) {
  DrawStyleSet& settings = map->GetDrawingSettings();
  settings.SetName(nullptr);
  settings.SetStyle(nullptr, kind, 0, 0);
  // Lines and areas carry a second colour flag on the settings besides the one in the part record,
  // so both are cleared for them.
  settings.GetPartRecord(kind).colourSet = 0;
  if (kind == 2) settings.SetLineColourSet(0);
  if (kind == 3) settings.SetFillColourSet(0);
}

// The selected shapes are reset before the current style, and the element hears of it last, so a
// listener reads settings that are already back to their defaults. The text reset passes notify as
// 0 and sends nothing.
void ResetKind(XOMEvObject* element, TYRNMap* map, int kind, int notify) {
  if (!map) return;
  ResetSelectionStyles(element, map, kind);
  ResetCurrentStyle(map, kind);
  if (notify) ValueChanged(element);
}

}  // namespace

void ResetLineStyles(XOMEvObject* element, TYRNMap* map) { ResetKind(element, map, 2, 1); }
void ResetAreaStyles(XOMEvObject* element, TYRNMap* map) { ResetKind(element, map, 3, 1); }
void ResetTextStyles(XOMEvObject* element, TYRNMap* map) { ResetKind(element, map, 4, 0); }
void ResetPointStyles(XOMEvObject* element, TYRNMap* map) { ResetKind(element, map, 1, 1); }

void ResetSelectionStyles(XOMEvObject*, TYRNMap* map, int kind) {
  if (!map) return;
  for (const SelectedShape& shape : SelectedShapes(map)) {
    RST* table = nullptr;
    ARTStyle_t* style = ShapeStyle(shape.layer, shape.shapeId, &table);
    // Kind 0 skips the kind test, but a shape without a style is passed over in either case.
    if (!style || (kind != 0 && FirstPartKind(style) != kind)) continue;
    // A style in a direct table is the shape's own and is deleted. In any other table it may serve
    // other shapes too, so only this shape's code is cleared and the table is left alone.
    if (table && dynamic_cast<RSTDirect*>(table)) {
      table->DeleteStyle(style, nullptr, 1);
      char name[16];
      std::snprintf(name, sizeof name, "%d", shape.shapeId);
      shape.layer->SendEvent(new VLYRShapeRSTModifiedEvent(shape.layer, shape.shapeId, 0, name, table));
      if (GDBLayer_t* gdb = shape.layer->GetGDBLayer()) TYRNVectorLayerChange(gdb, shape.shapeId, nullptr, nullptr);
    } else {
      shape.layer->SetShapeRepCode(shape.shapeId, "");
    }
  }
  // This happens even when nothing was selected, and only for the active layer, not for each layer
  // that had a shape reset.
  if (auto* active = dynamic_cast<TYRNMapVectorLayer*>(ActiveLayer(map))) active->SetDrawingRepCode("InitialDisplay");
}

void SetSelectionColor(XOMEvObject* element, TYRNMap* map, const TYRNColor* colour, int buttonType) {
  const int kind = SelectionStyleKind(buttonType);
  if (!map || !kind) return;
  DrawStyleSet& settings = map->GetDrawingSettings();
  // Zero-initialised, so the value is defined even when no colour was given and the settings hold
  // none for the kind.
  OMXColor2_t chosen{};
  if (colour) {
    const TYRNColor converted(nullptr, "SelectionColor", colour);
    converted.ConvertToOMXColor2(&chosen);
  } else if (const OMXColor2_t* current = settings.GetPartColor(kind)) {
    chosen = *current;
  }
  settings.SetName(nullptr);
  DrawStyleSet scratch;
  scratch.SetPartColor(kind, &chosen, 1);
  RestyleSelection(map, kind, scratch, [&](ARTStyle_t* present) -> const ARTStyle_t* {
    // SetStyle puts the shape's present style into the scratch set, so the colour has to be set
    // again after it for every shape. A line's other properties thus survive a change of its
    // colour.
    scratch.SetStyle(present, kind, 0, 0);
    scratch.SetPartColor(kind, &chosen, 1);
    return scratch.GetStyle(kind);
  });
  // Only a colour given by the caller becomes the map's current one; with null it was read from
  // there in the first place.
  if (colour) settings.SetPartColor(kind, &chosen, 1);
  ValueChanged(element);
}

void ApplyStyleToSelection(XOMEvObject* element, TYRNMap* map, const ARTStyle_t* style, int buttonType) {
  const int kind = SelectionStyleKind(buttonType);
  if (!map || !style || !kind) return;
  // The active layer's drawing code is cleared even when no shape matches, since the chosen style
  // also becomes the map's current one.
  if (auto* active = dynamic_cast<TYRNMapVectorLayer*>(ActiveLayer(map))) active->SetDrawingRepCode("");
  DrawStyleSet& settings = map->GetDrawingSettings();
  settings.SetName(nullptr);
  DrawStyleSet scratch;
  // Each shape is given the same style whatever it had before, so the present style is ignored.
  RestyleSelection(map, kind, scratch, [style](ARTStyle_t*) { return style; });
  settings.GetStyle(kind);
  settings.SetStyle(style, kind, 0, 0);
  ValueChanged(element);
}
