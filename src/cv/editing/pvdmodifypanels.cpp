// The modify-properties panels: the shared apply over the selected shapes, the line and fill colour choosers
// with their default styles, and their place behind the viewer's "More Colors...".
#include "cv/editing/pvdmodifypanels.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/stylepools.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/low/nls.h"
#include "base/omxrst/artpart.h"
#include "base/omxrst/artregistry.h"
#include "base/omxrst/artstyle.h"
#include "base/omxrst/repbuilders.h"
#include "base/omxrst/tkvlut.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnpct.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/renderers/tyrncolor.h"
#include "base/xom/color.h"
#include "base/xom/omxcolor.h"
#include "cv/editing/pvdpopups.h"
#include "cv/editing/selectioniterator.h"
#include "cv/editing/selectionstyles.h"
#include "cv/mapmodel/drawstyleset.h"
#include "cv/mapmodel/mappctlayer.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/rst.h"
#include "cv/mapmodel/shapeevents.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/panels/fieldlist.h"
#include "cv/viewer/viewwindow.h"
#include "wux/drawcontext.h"
#include "wux/events.h"
#include "wux/image.h"
#include "wux/label.h"
#include "wux/parent.h"
#include "wux/pixmap.h"
#include "wux/region.h"
#include "wux/window.h"
#include "wux/yxt/yxtcolorsel.h"
#include "wux/yxt/yxttable.h"

namespace {

// The part type of the map's current style a kind colours.
int KindPartType(int kind) {
  // Kinds 2 and 3 share part type 3. A kind outside 0 to 4 gets type 2, the same answer as kind 0.
  static const int kParts[] = {2, 4, 3, 3, 1};
  return kind >= 0 && kind <= 4 ? kParts[kind] : 2;
}

// Unlike KindPartType, a kind outside 0 to 4 has no fallback here: the settings stay as they were.
void SetKindColour(DrawStyleSet& settings, int kind, const OMXColor2_t* colour) {
  switch (kind) {
    case 0:
      settings.SetLineColor(colour, 1);
      break;
    case 1:
      settings.SetTextColor(colour, 1);
      break;
    case 2:
      settings.SetFillColor(colour, 1);
      break;
    case 3:
      settings.SetPatternColor(colour, 1);
      break;
    case 4:
      settings.SetPointColor(colour, 1);
      break;
    default:
      break;
  }
}

// A one-part style of the type, as the panels give a shape without a style
// of its own: 1 to 3 dashed and dotted lines, 11 a fill, 12 a pattern, 20
// spaced symbols, any other a solid line.
ARTStyle_t* BuildPanelStyle(int type) {
  struct Shape {
    int type;
    int part;
    const char* primitive;
    ARTParamArg_t args[3];
  };
  // Argument slots left out of an entry are value-initialized, so their name is null. The count
  // below relies on that to find where the arguments end.
  static const Shape kShapes[] = {
      {1,
       3,
       "Line - Dash",
       {{"Space-Length", 2, ARTValue_t::Double(2.0)}, {"Dash-Length", 2, ARTValue_t::Double(8.0)}}},
      {2,
       3,
       "Line - Dash",
       {{"Space-Length", 2, ARTValue_t::Double(2.0)}, {"Dash-Length", 2, ARTValue_t::Double(2.0)}}},
      {3, 3, "Line - Dotted", {{"Diameter", 2, ARTValue_t::Double(1.0)}, {"Step", 2, ARTValue_t::Double(2.0)}}},
      {11, 1, "Polygon - Fill", {}},
      {12, 2, "Polygon - Patterned Fill", {}},
      {20, 3, "Line - Spaced Symbols", {}},
  };
  // Used for type 0 and for each type the table does not list.
  const Shape solid{0, 3, "Line - Solid", {}};
  const Shape* shape = &solid;
  for (const Shape& s : kShapes)
    if (s.type == type) shape = &s;
  // Counts the leading named arguments, at most two: type 1 gives 2, type 11 gives 0.
  int count = 0;
  while (count < 2 && shape->args[count].name) ++count;
  ARTPart_t* part = ARTBuildPart(shape->part, ARTGetPrimIdByName(shape->primitive), count, shape->args);
  return part ? ARTBuildStyle("PVDLinePanel-Style", 1, 0, 1, &part) : nullptr;
}

// Files the built style under the code in the table's group; 1 when the
// table took it.
int AddPanelStyle(RSTAbstract* rst, ARTStyle_t* style, int repCode, int group) {
  // The style is taken over in each case: it ends up in the table or is destroyed here, so a
  // caller must not use or free its pointer after a 0. A null style, as from a failed build, is
  // accepted and answers 0.
  if (!rst || !style) {
    if (style) ARTDestroyStyle(style);
    return 0;
  }
  // Id and name must agree, because callers look the style up again by the code. Code 57 is filed
  // under id 57 and name "57".
  style->id = repCode;
  style->group = group;
  char name[16];
  std::snprintf(name, sizeof name, "%d", repCode);
  // The name is a C heap string, so the old one is freed and the new one made with strdup rather
  // than with new.
  std::free(style->name);
  style->name = strdup(name);
  if (rst->AddStyle(style, name, 1) < 0) {
    ARTDestroyStyle(style);
    return 0;
  }
  return 1;
}

}  // namespace

// ================================================================= the shared apply

PVDModifyPropertiesPanel::PVDModifyPropertiesPanel(WUXParent* parent, XOMEvObject* targetOf, TYRNMap* mapOf, int kindOf,
                                                   void* argument)
    : Panel(parent, 0), target(targetOf), map(mapOf), kind(kindOf), popupArgument(argument) {
  mcRegisterTYRNClass("PVDModifyPropertiesPanel", "Panel", nullptr);
  // Built even for a null map; ApplyToSelection returns before using it in that case.
  iterator = new SelectionIterator(map);
}

PVDModifyPropertiesPanel::~PVDModifyPropertiesPanel() { delete iterator; }

// Kind 3 is looked up as kind 2, so both search for the same primitive kind.
ARTPart_t* PVDModifyPropertiesPanel::FindKindPart(RSTAbstract* rst, ARTStyle_t* style) {
  return rst->FindPartByPrimitive(style, SelectionStyleKind(kind == 3 ? 2 : kind), 0);
}

// Gives each selected shape a style in its layer's working table, then has the subclass change
// that style through ApplyToStyle and announces the change. The answer is the number of shapes
// selected, including those the loop skips, and 0 when there is no map or no selection.
int PVDModifyPropertiesPanel::ApplyToSelection() {
  if (!map) return 0;
  struct Picked {
    int layerId, shapeId;
  };
  // The selection is read to its end first, so that the styles changed and the events sent below
  // cannot disturb the iterator halfway.
  std::vector<Picked> picked;
  int layerId = -1;
  for (int id = iterator->First(&layerId); id != -1; id = iterator->Next(&layerId)) picked.push_back({layerId, id});
  // With nothing selected the subclass still gets one call, with no layer and no style, so the
  // choice can go to the map's drawing settings.
  if (picked.empty()) {
    ApplyToStyle(nullptr, -1, nullptr, -1);
    return 0;
  }
  for (const Picked& p : picked) {
    // A negative layer or shape id gives no layer, as does a layer that is not a vector layer;
    // such entries are passed over below.
    auto* layer =
        p.layerId >= 0 && p.shapeId >= 0 ? dynamic_cast<TYRNMapVectorLayer*>(map->FindLayerById(p.layerId)) : nullptr;
    GDBLayer_t* gdb = layer ? layer->GetGDBLayer() : nullptr;
    RST* working = layer ? GetLayerWorkingRST(layer) : nullptr;
    TKVLutGroup_t* group = working ? working->GetFirstGroup() : nullptr;
    if (!gdb || !working || !group) continue;
    // Copied into a string at once, and a missing code becomes an empty key, since the key is
    // still needed for the event after the tables have changed.
    const char* shapeKey = LUTGetRepCode2(gdb, p.shapeId);
    std::string key = shapeKey ? shapeKey : "";
    auto* defining = dynamic_cast<RST*>(layer->GetShapeRepCode(p.shapeId));
    RSTComposite* composite = layer->GetComposite();
    ARTStyle_t* style =
        composite ? composite->GetShapeStyle(gdb, p.shapeId, 0, layer->GetVertexForm(p.shapeId)) : nullptr;
    RST* announced = defining;
    if (style && defining) {
      // The copy below needs the key under which the defining table holds this style, which may
      // differ from the shape's own code.
      if (const char* own = defining->GetKeyByREPCode(style->id)) key = own;
      // When the defining table already is the working one no copy is made, and the style is
      // edited in place.
      if (defining != working) {
        // A style other layers may share is copied, so that only this
        // shape changes.
        char name[16];
        // The copy takes the shape id as both its name and its code, so shape 57 gets a style
        // named "57".
        std::snprintf(name, sizeof name, "%d", p.shapeId);
        const char* copied =
            working->CloneStyleOrCopyOverExisting(defining, key.c_str(), group->id, name, nullptr, p.shapeId, 1);
        // A failed copy leaves no style; ApplyToStyle is still called and has to cope with null.
        style = copied ? working->GetStyleByKey(copied) : nullptr;
      }
      announced = working;
    } else {
      // Reached when the shape has no style or its code comes from no table. The shape id serves
      // as the style's code, which is how the next lookup finds it.
      CreateDefaultStyle(working, p.shapeId, group->id);
      // The new style is the one the chosen colour goes to.
      style = working->GetStyleById(p.shapeId);
      announced = working;
    }
    ApplyToStyle(layer, p.shapeId, style, 0);
    // The key sent is the one from before the copy, while the table sent is the working one that
    // now holds the style.
    layer->SendEvent(new VLYRShapeRSTModifiedEvent(layer, p.shapeId, -1, key.c_str(), announced));
  }
  return static_cast<int>(picked.size());
}

// ================================================================= the colour choosers

PVDModifyColorPanel::PVDModifyColorPanel(WUXParent* parent, XOMEvObject* targetOf, TYRNMap* mapOf, int kindOf,
                                         void* argument, XOMEvObject* buttonOf, int, const TYRNColor* colour)
    : PVDModifyPropertiesPanel(parent, targetOf, mapOf, kindOf, argument), button(buttonOf) {
  mcRegisterTYRNClass("PVDModifyColorPanel", "PVDModifyPropertiesPanel", nullptr);
  // Red is the last resort: a colour passed in comes first, then the map's present colour for this
  // kind.
  XOMColorEx start(255, 0, 0);
  if (colour) {
    start = XOMColorEx(colour);
  } else if (const OMXColor2_t* present = map ? map->GetDrawingSettings().GetPartColor(KindPartType(kind)) : nullptr) {
    const TYRNColor converted(nullptr, "TYRNColorFromOMXColor2", *present);
    start = XOMColorEx(&converted);
  }
  chooser = new YXTColorPanel(parent, "MoreColorsP", &start, wuxTitle, "@ChangeColour:Change Color", wuxEnd);
  // The chooser doubles as the panel's window, so the base class shows and hides it.
  pWindow = chooser;
  chooser->AddCallback(WUXValueChangedEvent::Code, ChooserChangedCB, EvNormal, this, button);
  chooser->AddCallback(WUXPopdownEvent::Code, ChooserClosedCB, EvNormal, this, button);
  // Registered as immediate, unlike the two above: it clears the chooser pointer, so that later
  // calls such as Popup do not reach a destroyed window.
  chooser->AddCallback(WObjectDestroyEvent::Code, ChooserGoneCB, EvImmediate, this, nullptr);
}

PVDModifyColorPanel::~PVDModifyColorPanel() {
  if (YXTColorPanel* own = chooser) {
    // Callbacks go before the pop-down; otherwise closing the chooser would call Cancel on a panel
    // that is being destroyed. The local pointer is needed because ReleaseChooser clears the
    // member.
    ReleaseChooser();
    own->Popdown();
    own->RequestDeferredDelete();
  }
}

// Serves both ends of the relation: the panel's destructor and the chooser's own destruction.
// Callbacks are removed while the pointer is still set, and a second call finds it null and skips
// that step.
void PVDModifyColorPanel::ReleaseChooser() {
  if (chooser) chooser->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  chooser = nullptr;
  ForgetWindow();
}

void PVDModifyColorPanel::Popup() {
  Panel::Popup();
  // Shown here only if the base class has not already done so. The cast on the null picks the
  // overload of Popup.
  if (chooser && !chooser->IsShowing()) chooser->Popup(0, static_cast<const WUXArray*>(nullptr));
}

// Answers 0 and leaves the result untouched when there is no chooser or it has no colour, so
// callers must test the answer before using the colour.
int PVDModifyColorPanel::ChosenColour(OMXColor2_t* colour) const {
  const ColorIF* chosen = chooser ? chooser->GetColorRef() : nullptr;
  if (!chosen) return 0;
  const XOMColor rgb = XOMColorEx(chosen).GetXOMColor();
  const TYRNColor converted(nullptr, "PVDChosenColor", &rgb);
  converted.ConvertToOMXColor2(colour);
  return 1;
}

// Puts the chosen colour in the map's drawing settings first, then in the shape's style or,
// without one, in the settings' own style for this kind. It runs once for each shape handled, so
// three shapes set the same settings three times and send the target three events.
void PVDModifyColorPanel::ApplyToStyle(TYRNMapVectorLayer* layer, int, ARTStyle_t* style, int partIndex) {
  OMXColor2_t colour{};
  if (!map || !ChosenColour(&colour)) return;
  DrawStyleSet& settings = map->GetDrawingSettings();
  SetKindColour(settings, kind, &colour);
  // This local hides the member of the same name, which is why the event below goes through
  // GetTarget.
  ARTStyle_t* target = style ? style : settings.GetStyle(KindPartType(kind));
  if (target && target->partCount > 0) {
    // A part index of -1, passed when nothing is selected, means the first part. The value is
    // passed as a pointer to a local, valid for this call.
    ARTSetPartParam(target, partIndex < 0 ? 0 : partIndex, 1, ART_TYPE_COLOR, ARTValue_t::Ptr(&colour));
    // Only a shape's own style marks the layer's table as modified; a change to the settings'
    // style does not.
    if (style && layer)
      if (RST* working = layer->GetDirectRST()) working->SetModifiedFlag(1);
  }
  // The set no longer is one of the named sets.
  settings.SetName(nullptr);
  if (GetTarget()) GetTarget()->SendEvent(new WUXValueChangedEvent(GetTarget()));
}

void PVDModifyColorPanel::TakeColorFromShape(int layerId, int shapeId) {
  auto* layer = map ? dynamic_cast<TYRNMapVectorLayer*>(map->FindLayerById(layerId)) : nullptr;
  GDBLayer_t* gdb = layer ? layer->GetGDBLayer() : nullptr;
  RSTComposite* composite = layer ? layer->GetComposite() : nullptr;
  ARTStyle_t* style =
      composite && gdb ? composite->GetShapeStyle(gdb, shapeId, 0, layer->GetVertexForm(shapeId)) : nullptr;
  const void* value = nullptr;
  // The tests run in this order so that the first part is read only after the style is known to
  // have one. On a failure the chooser keeps the colour it shows.
  if (!chooser || !style || style->partCount < 1 || ARTGetPartParam(style->parts[0], 1, &value) != 0 || !value) return;
  const TYRNColor colour(nullptr, "PVDShapeColor", *static_cast<const OMXColor2_t*>(value));
  const XOMColorEx shown(&colour);
  chooser->SetColorRef(&shown);
}

// Type 0 is not in the table of shapes, so this gives a solid line.
void PVDModifyColorPanel::CreateDefaultStyle(RSTAbstract* rst, int repCode, int group) {
  AddPanelStyle(rst, BuildPanelStyle(0), repCode, group);
}

// Applies the colour to the selection, closes the panel, then repaints the button that opened it.
// The colour is fetched before the pop-down and kept in a local for the button.
void PVDModifyColorPanel::ChooserChangedCB(XOMEvent* event) {
  auto* panel = static_cast<PVDModifyColorPanel*>(event->GetTarget());
  if (!panel) return;
  panel->ApplyToSelection();
  OMXColor2_t colour{};
  const int chosen = panel->ChosenColour(&colour);
  panel->Popdown();
  // The tool-bar button shows the colour now in use.
  auto* region = dynamic_cast<WUXRegion*>(panel->button);
  if (!chosen || !region) return;
  OMXColor2_t rgb{};
  // The chosen colour may be in another colour model; after the conversion bytes 0 to 2 are red,
  // green and blue, as the picture builder takes them.
  OMXConvertColor(&colour, &rgb, OMX_RGB);
  if (WUXImage* picture = GetColourButtonImage(region, panel->kind, rgb.c.byte[0], rgb.c.byte[1], rgb.c.byte[2])) {
    region->SetImage(picture, 1, 1);
    // The picture belongs to this function, which deletes it after handing it to the region.
    delete picture;
  }
}

void PVDModifyColorPanel::ChooserClosedCB(XOMEvent* event) {
  if (auto* panel = static_cast<PVDModifyColorPanel*>(event->GetTarget())) panel->Cancel();
}

void PVDModifyColorPanel::ChooserGoneCB(XOMEvent* event) {
  if (auto* panel = static_cast<PVDModifyColorPanel*>(event->GetTarget())) panel->ReleaseChooser();
}

// A shape without a style gets a filled polygon plus a solid red outline as a second part. If the
// table refuses the fill there is no style to add to, so the outline is skipped.
void PVDModifyFillColorPanel::CreateDefaultStyle(RSTAbstract* rst, int repCode, int group) {
  if (!AddPanelStyle(rst, BuildPanelStyle(11), repCode, group)) return;
  // Kept in a named local because the outline argument holds its address, which must stay valid
  // until the part is built.
  const OMXColor2_t red = [] {
    const TYRNColor colour(nullptr, "Red", static_cast<unsigned char>(255), static_cast<unsigned char>(0),
                           static_cast<unsigned char>(0));
    OMXColor2_t device{};
    colour.ConvertToOMXColor2(&device);
    return device;
  }();
  const ARTParamArg_t outline[] = {{"Color", ART_TYPE_COLOR, ARTValue_t::Ptr(&red)}};
  if (ARTPart_t* part = ARTBuildPart(3, ARTGetPrimIdByName("Line - Solid"), 1, outline)) rst->AddPart(repCode, part, 1);
}

// Looks for kind 3 whatever the panel's own kind is, in place of the base class's mapping.
ARTPart_t* PVDModifyFillColorPanel::FindKindPart(RSTAbstract* rst, ARTStyle_t* style) {
  return rst->FindPartByPrimitive(style, 3, 0);
}

// ================================================================= the colour-table chooser

namespace {

// Boxes start at x 4 and, for up to 256 entries, take at most 256 pixels, so they end by x 260
// within the 265. The rows from y 16 down are left for the marker.
constexpr int kStripWidth = 265;
constexpr int kStripX = 4;
constexpr int kBoxHeight = 16;

void Fill(WUXPixmap* swatch, const XOMColor& colour) {
  if (!swatch) return;
  swatch->SetColor(nullptr, &colour);
  // Before the swatch is realized there is nothing to paint on, so only its colour is set;
  // afterwards it is also filled at once.
  if (swatch->IsRealized()) {
    WUXDrawContext paint(swatch, wuxForeground, &colour, wuxEnd);
    paint.FillRectangle(0, 0, swatch->GetXSize(), swatch->GetYSize());
  }
}

XOMColor EntryColour(const TYRNPCTEntry* entry) { return XOMColor(entry->red, entry->green, entry->blue); }

}  // namespace

PVDPCTPanel::PVDPCTPanel(TYRNObject* viewWindowOf, WUXParent* parent, int kindOf, TYRNObject* sourceOf,
                         const TYRNColor* colour, void* popupArgument)
    : Panel(parent, 0), source(sourceOf), viewWindow(viewWindowOf), kind(kindOf) {
  mcRegisterTYRNClass("PVDPCTPanel", "Panel", nullptr);
  (void)popupArgument;
  // The source and its table are watched separately, since either may be destroyed while the panel
  // is open; both lead to GoneCB.
  if (source) source->AddCallback(WObjectDestroyEvent::Code, GoneCB, EvImmediate, this, nullptr);
  pct = PVDPCTPopupWindow::LayerPCT(source);
  if (pct) {
    pct->AddCallback(JPCTChangedEvent::Code, ChangedCB, EvUrgent, this, nullptr);
    pct->AddCallback(WObjectDestroyEvent::Code, GoneCB, EvImmediate, this, nullptr);
  }
  const XOMColor start = colour ? colour->GetXOMColor() : XOMColor(255, 0, 0);
  Build(start);
  int first = 0;
  // The first entry of equal colour wins, so red, blue, blue with a blue start selects entry 1.
  // Without a colour or a match, entry 0 is selected.
  for (int i = 0; colour && pct && i < pct->GetSize(); ++i)
    if (EntryColour(pct->GetEntryRef(i)) == start) {
      first = i;
      break;
    }
  SelectEntry(first);
}

PVDPCTPanel::~PVDPCTPanel() {
  // Callbacks stop first, so none reaches a half-destroyed panel. The drawing context goes before
  // the window because it draws on the strip inside it.
  Unwatch();
  delete context;
  if (WUXWindow* window = pWindow) {
    ForgetWindow();
    if (window->IsShowing()) window->Popdown();
    window->RequestDeferredDelete();
  }
}

// Clearing both pointers matters as much as dropping the callbacks: the drawing and selection
// methods test the table pointer and do nothing once it is null.
void PVDPCTPanel::Unwatch() {
  if (source) source->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  if (pct) pct->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  source = nullptr;
  pct = nullptr;
}

// Stacks the entry table, the colour strip and the value field, with the old and new swatches
// beneath. The action buttons carry the panel as user data while the other widgets carry it as
// callback target, so the handlers must fetch it by the matching getter.
void PVDPCTPanel::Build(const XOMColor& start) {
  auto* window = new WUXWindow(GetParentElement(), "PCTColorW", wuxTitle, "PCT Color", wuxEnd);
  pWindow = window;
  window->AddActionButton("PropOkB", wuxText, "@@OK", wuxCallbackCode, WUXSelectEvent::Code, wuxCallbackFunction, OkCB,
                          wuxCallbackData, this, wuxEnd);
  window->AddActionButton("PropCancelB", wuxText, "@@Cancel", wuxCallbackCode, WUXSelectEvent::Code,
                          wuxCallbackFunction, CancelCB, wuxCallbackData, this, wuxEnd);
  auto* area = new WUXArea(window, "Area", wuxEnd);
  table = new YXTTable(area, "CurrentPCTT", wuxYSize, 150);
  table->SetContainerMode(1);
  table->AddCallback(WUXSelectEvent::Code, RowCB, EvImmediate, this, nullptr);
  FillTable();
  strip = new WUXPixmap(area, "ColorArrayP", wuxXSize, kStripWidth, wuxYSize, 30, wuxEnd);
  strip->Place(wuxTopAttach, table, wuxEnd);
  context = new WUXDrawContext(strip, wuxEnd);
  // The braces turn the three event codes into plain ints, so that the list has a single element
  // type.
  for (int code : {int{WUXButtonPressEvent::Code}, int{WUXButtonMotionEvent::Code}, int{WUXExposeEvent::Code}})
    strip->AddCallback(code, StripCB, EvImmediate, this, nullptr);
  auto* label = new WUXLabel(area, "PCTValueL", wuxText, "@PCTValueL:Find Value:", wuxEnd);
  label->Place(wuxTopAttach, strip, wuxEnd);
  valueField = new WUXTextField(area, "PCTValueTF", wuxWidthInChars, 12, wuxEnd);
  valueField->Place(wuxTopAttach, strip, wuxLeftAttach, label, wuxEnd);
  valueField->AddCallback(WUXValueChangedEvent::Code, ValueCB, EvImmediate, this, nullptr);
  auto* colours = new WUXArea(window, "ColorA", wuxEnd);
  colours->Place(wuxTopAttach, area, wuxEnd);
  auto* oldLabel = new WUXLabel(colours, "OldColorL", wuxText, "@@Old", wuxEnd);
  oldSwatch = new WUXPixmap(colours, "OldColorP", wuxXSize, 36, wuxYSize, 36, wuxBackground, &start, wuxEnd);
  newSwatch = new WUXPixmap(colours, "NewColorP", wuxXSize, 36, wuxYSize, 36, wuxBackground, &start, wuxEnd);
  auto* newLabel = new WUXLabel(colours, "NewColorL", wuxText, "@@New", wuxEnd);
  oldSwatch->Place(wuxLeftAttach, oldLabel, wuxEnd);
  newSwatch->Place(wuxLeftAttach, oldSwatch, wuxEnd);
  newLabel->Place(wuxLeftAttach, newSwatch, wuxEnd);
}

void PVDPCTPanel::FillTable() {
  if (!table) return;
  const int size = pct ? pct->GetSize() : 0;
  // Size, headings and widths are redone only when the number of entries changes. The cells below
  // are rewritten on each call, which covers colours and breakpoints edited in place.
  if (size != shownRows) {
    table->SetSize(5, size);
    shownRows = size;
    static const char* const kHeadings[] = {"@@Color", "@@Breakpoint", "@@R", "@@G", "@@B"};
    for (int c = 0; c < 5; ++c) {
      table->SetCellValues(c, -1, wuxText, NLSLookup(kHeadings[c]), wuxEnd);
      int width = 0, height = 0;
      // The R, G and B columns are measured by the word for colour, so that four of the five
      // columns come out equally wide.
      WUXStringSize(table, NLSLookup(c == 1 ? "@@Breakpoint" : "@@Color"), &width, &height, 0);
      table->SetWidth(c, width + 8);
    }
  }
  for (int i = 0; i < size; ++i) {
    const TYRNPCTEntry* entry = pct->GetEntryRef(i);
    const XOMColor colour = EntryColour(entry);
    char text[64];
    table->SetCellValues(0, i, wuxText, "", wuxBackground, &colour, wuxEnd);
    std::snprintf(text, sizeof text, "%lf", entry->dfBoundary);
    table->SetCellValues(1, i, wuxText, text, wuxEnd);
    const int channels[3] = {entry->red, entry->green, entry->blue};
    for (int c = 0; c < 3; ++c) {
      std::snprintf(text, sizeof text, "%d", channels[c]);
      table->SetCellValues(2 + c, i, wuxText, text, wuxEnd);
    }
  }
}

int PVDPCTPanel::BoxWidth() const {
  const int size = pct ? pct->GetSize() : 0;
  // A table of more than 256 entries still gets one-pixel boxes, over the
  // first entries only: a box without width could not be clicked.
  return size > 0 ? std::max(1, 256 / size) : 0;
}

// Inverse of the layout in DrawStrip. With 100 entries a box is 2 wide, so x 11 gives (11 - 4) / 2
// = entry 3, and x 204, just past the last box, gives -1. SelectEntry ignores -1.
int PVDPCTPanel::EntryAt(int x) const {
  const int box = BoxWidth();
  if (!box || x < kStripX) return -1;
  const int index = (x - kStripX) / box;
  return index < pct->GetSize() ? index : -1;
}

void PVDPCTPanel::DrawStrip() {
  if (!context || !strip->IsRealized() || !pct) return;
  const int box = BoxWidth();
  // Boxes starting at or beyond the strip's width are not drawn: with 300 entries the loop stops
  // after entry 260.
  for (int i = 0; i < pct->GetSize() && kStripX + i * box < kStripWidth; ++i) {
    const XOMColor colour = EntryColour(pct->GetEntryRef(i));
    context->Change(wuxForeground, &colour, wuxEnd);
    context->FillRectangle(kStripX + i * box, 0, box, kBoxHeight);
  }
  DrawMarker();
}

void PVDPCTPanel::DrawMarker() {
  if (!context || !strip->IsRealized() || !pct || current < 0 || current >= pct->GetSize()) return;
  const int box = BoxWidth();
  // Middle of the current box: entry 3 of 16 starts at 4 + 48 = 52, so the marker stands at x 60.
  const int x = kStripX + current * box + box / 2;
  // Wipes the whole band under the boxes, because the previous marker may be anywhere along it.
  context->ClearArea(0, kBoxHeight, kStripWidth, 17);
  const XOMColor colour = EntryColour(pct->GetEntryRef(current));
  const XOMColor black(0, 0, 0);
  context->Change(wuxForeground, &colour, wuxEnd);
  context->FillRectangle(x - 4, 21, 9, 9);
  context->Change(wuxForeground, &black, wuxEnd);
  context->DrawRectangle(x - 4, 21, 9, 9);
  context->DrawLine(x, kBoxHeight, x, 21);
}

// The meeting point of strip, table and value field: whichever the user touched, this brings the
// others into line. An index out of range or already current changes nothing.
void PVDPCTPanel::SelectEntry(int index) {
  if (selecting || !pct || index < 0 || index >= pct->GetSize() || index == current) return;
  // Setting the text and the highlight can fire ValueCB and RowCB, which lead back here. The flag
  // makes those inner calls return; without it the text, rounded to two decimals, could move the
  // selection to another entry.
  selecting = 1;
  const TYRNPCTEntry* entry = pct->GetEntryRef(index);
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", entry->dfBoundary);
  if (valueField) valueField->SetText(text, 0);
  if (table) {
    // The old highlight is cleared before the new row is marked, so that a single row stays
    // highlighted.
    table->SetHighlight(-1, -1, -1, -1, 0, 1);
    table->MakeCellVisible(0, index);
    table->SetHighlight(-1, index, -1, 1, 1, 0);
  }
  // Must be set before DrawMarker, which reads it for its position and colour.
  current = index;
  DrawMarker();
  Fill(newSwatch, EntryColour(entry));
  selecting = 0;
}

// Walks from the current entry towards the value, selecting every match on the way, so the last
// match stays. With boundaries 10, 20, 30, the value 25 from entry 0 ends on 20, the highest not
// above it; the value 15 from entry 2 also ends on 20, the lowest not below it. This reading needs
// ascending boundaries.
void PVDPCTPanel::FindValue(double value) {
  if (!pct || current < 0) return;
  if (pct->GetEntryRef(current)->dfBoundary > value) {
    for (int i = current; i >= 0; --i)
      if (pct->GetEntryRef(i)->dfBoundary >= value) SelectEntry(i);
  } else {
    for (int i = current; i < pct->GetSize(); ++i)
      if (pct->GetEntryRef(i)->dfBoundary <= value) SelectEntry(i);
  }
}

// Changes only the map's drawing settings, not the selected shapes, and tells the view window. The
// panel closes even when there was no entry or no map to apply to.
void PVDPCTPanel::Apply() {
  auto* window = dynamic_cast<TYRNViewWindow*>(viewWindow);
  TYRNMap* map = window ? window->GetMap() : nullptr;
  if (pct && current >= 0 && current < pct->GetSize() && map) {
    const TYRNPCTEntry* entry = pct->GetEntryRef(current);
    const TYRNColor chosen(nullptr, "NewPCTColor", entry->red, entry->green, entry->blue);
    OMXColor2_t device{};
    chosen.ConvertToOMXColor2(&device);
    SetKindColour(map->GetDrawingSettings(), kind, &device);
    window->SendEvent(new WUXValueChangedEvent(window));
  }
  Popdown();
}

void PVDPCTPanel::Popup() {
  Panel::Popup();
  // Drawn after the base class has shown the window, since DrawStrip does nothing while the strip
  // is not realized.
  DrawStrip();
}

void PVDPCTPanel::OkCB(XOMEvent* event) {
  if (auto* panel = static_cast<PVDPCTPanel*>(event->GetUserData())) panel->Ok();
}

void PVDPCTPanel::CancelCB(XOMEvent* event) {
  if (auto* panel = static_cast<PVDPCTPanel*>(event->GetUserData())) panel->Cancel();
}

void PVDPCTPanel::GoneCB(XOMEvent* event) {
  auto* panel = static_cast<PVDPCTPanel*>(event->GetTarget());
  if (!panel) return;
  // Let go of source and table before cancelling, so that nothing run by the cancel touches the
  // object being destroyed.
  panel->Unwatch();
  panel->Cancel();
}

// The selection index is kept; only the rows, the strip and the marker are brought up to date.
void PVDPCTPanel::ChangedCB(XOMEvent* event) {
  auto* panel = static_cast<PVDPCTPanel*>(event->GetTarget());
  if (!panel) return;
  panel->FillTable();
  panel->DrawStrip();
}

void PVDPCTPanel::StripCB(XOMEvent* event) {
  auto* panel = static_cast<PVDPCTPanel*>(event->GetTarget());
  if (!panel) return;
  if (event->GetCode() == WUXExposeEvent::Code) {
    panel->DrawStrip();
    return;
  }
  auto* button = static_cast<WUXButtonEvent*>(event);
  // Motion counts only with a button held, so dragging along the strip selects while mere hovering
  // does not. The cast above is valid because expose events have already returned.
  if (event->GetCode() == WUXButtonMotionEvent::Code && !button->GetButton()) return;
  panel->SelectEntry(panel->EntryAt(button->GetXPos()));
}

void PVDPCTPanel::ValueCB(XOMEvent* event) {
  auto* panel = static_cast<PVDPCTPanel*>(event->GetTarget());
  const char* text = panel && panel->valueField ? panel->valueField->GetText() : nullptr;
  // Text that is not a number reads as 0, so the search then runs for 0.
  if (text) panel->FindValue(std::atof(text));
}

void PVDPCTPanel::RowCB(XOMEvent* event) {
  auto* panel = static_cast<PVDPCTPanel*>(event->GetTarget());
  if (!panel || !panel->table) return;
  int count = 0;
  int* rows = panel->table->GetHighlightedRows(&count);
  // With several rows highlighted the last one counts. None gives -1, which SelectEntry ignores.
  const int last = rows && count > 0 ? rows[count - 1] : -1;
  // The row array is the caller's to free; a null one is harmless here.
  std::free(rows);
  panel->SelectEntry(last);
}

// ================================================================= behind "More Colors..."

namespace {

TYRNObject* CreateColourPanel(int fill, WUXParent* parent, XOMEvObject* element, TYRNMap* map, int buttonType,
                              XOMEvObject* button, int) {
  // A pseudo-colour layer offers the entries of its own table.
  TYRNProject* project = TYRNGetCurrentProject();
  TYRNObject* active = project ? project->GetActiveObject("MapActiveLayer") : nullptr;
  // Both tests are needed: a pseudo-colour layer without a table falls through to the ordinary
  // choosers.
  if (dynamic_cast<TYRNMapPCTLayer*>(active) && PVDPCTPopupWindow::LayerPCT(active)) {
    const OMXColor2_t* present = map ? map->GetDrawingSettings().GetPartColor(KindPartType(buttonType)) : nullptr;
    const TYRNColor colour = present ? TYRNColor(nullptr, "TmpColor", *present) : TYRNColor(nullptr, "TmpColor");
    // The panel reads the colour only during construction, so the address of a local is enough.
    // Null tells it that no present colour is known, and it starts from red and entry 0.
    return new PVDPCTPanel(dynamic_cast<TYRNObject*>(element), parent, buttonType, active, present ? &colour : nullptr,
                           nullptr);
  }
  // No colour is passed, so the panel takes the map's present one for this kind.
  if (fill) return new PVDModifyFillColorPanel(parent, element, map, buttonType, nullptr, button, 0, nullptr);
  return new PVDModifyColorPanel(parent, element, map, buttonType, nullptr, button, 0, nullptr);
}

void ShowPanel(TYRNObject* panel) {
  if (auto* shown = dynamic_cast<Panel*>(panel)) shown->Popup();
}

}  // namespace

// Replaces two hooks and keeps the rest. The former set is copied into a local first, so a
// repeated call, where the former set is the static one below, still works.
void PVDInstallModifyPanels() {
  TYRNSelectionStyleHooks hooks{};
  if (const TYRNSelectionStyleHooks* former = TYRNSetSelectionStyleHooks(nullptr)) hooks = *former;
  hooks.createColorPanel = CreateColourPanel;
  hooks.show = ShowPanel;
  // Static because the registration takes an address and later hands it back as the former set, so
  // the object must outlive this call.
  static TYRNSelectionStyleHooks installed;
  installed = hooks;
  TYRNSetSelectionStyleHooks(&installed);
}
