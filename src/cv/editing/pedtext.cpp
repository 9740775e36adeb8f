// The text manager of a viewer window and its text mode.
#include "cv/editing/pedtext.h"

#include <strings.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "base/gdb/vector/shapes.h"
#include "base/low/nls.h"
#include "base/omxrst/artpart.h"
#include "base/omxrst/artregistry.h"
#include "base/omxrst/artstyle.h"
#include "base/omxrst/fonts.h"
#include "base/omxrst/rstevents.h"
#include "base/omxrst/rsttable.h"
#include "base/omxrst/tkvlut.h"
#include "base/omxrst/vds.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/renderers/viewlayer.h"
#include "base/xom/containers.h"
#include "base/xom/rect.h"
#include "cv/app/appevents.h"
#include "cv/app/mapevents.h"
#include "cv/app/tkvapp.h"
#include "cv/editing/clickfinder.h"
#include "cv/editing/fsmped.h"
#include "cv/editing/selectioniterator.h"
#include "cv/editing/textgui.h"
#include "cv/editing/txtline.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/rst.h"
#include "cv/mapmodel/selection.h"
#include "cv/mapmodel/shapeevents.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/viewer/viewercommands.h"
#include "cv/viewer/viewwindow.h"
#include "cv/viewer/wuxview.h"
#include "wux/pixmap.h"
#include "wux/window.h"

namespace {

// The value ARTGetPrimType must return for a style part to count as text. IsTextStyle rests on
// this number, and through it the choice of default style and the closing of texts that lose their
// style.
const int kTextPrimitive = 4;

using LayerList = std::unique_ptr<XOMArray>;

// Null when no view is active, and also when the active view shows something other than a TYRNMap,
// so callers test the result once for both cases.
TYRNMap* ActiveMap() {
  TYRNWUXView* view = TYRNGetActiveWUXView();
  return view ? dynamic_cast<TYRNMap*>(view->GetMap()) : nullptr;
}

// Handed to the drawing context as a function by BindDevice, so the device is looked up from
// whichever view is active when it is asked for.
VDS_t* ActiveScreenDevice() {
  TYRNWUXView* view = TYRNGetActiveWUXView();
  return view ? view->GetScreenDevice() : nullptr;
}

// Paper to the active view's pixels, for the edit marks.
void PaperToView(void*, double x, double y, double* vx, double* vy) {
  TYRNWUXView* view = TYRNGetActiveWUXView();
  TYRNViewLayer* viewLayer = view ? view->GetViewLayerRef() : nullptr;
  // Without a view or its layer the outputs stay as they were; nothing tells the caller, who must
  // have put usable values in them beforehand.
  if (!viewLayer) return;
  double rx = 0, ry = 0;
  // Two steps: paper to the view layer's raster, then raster to view pixels. ViewToPaper runs the
  // same two steps backwards, so a change to one has to be matched in the other.
  viewLayer->MapToRaster(x, y, &rx, &ry);
  view->ViewLayerToView(rx, ry, vx, vy);
}

int IsTextStyle(const ARTStyle_t* style) {
  // The loop condition also tests the style, so a null style gives 0 and callers may pass the
  // result of a failed lookup directly. One text part is enough, whatever the other parts are;
  // empty part slots are skipped.
  for (int i = 0; style && i < style->partCount; ++i)
    if (style->parts[i] && ARTGetPrimType(style->parts[i]->primitive) == kTextPrimitive) return 1;
  return 0;
}

}  // namespace

// ---------------------------------------------------------------- manager

TextMgr::TextMgr(TYRNObject* parent, const char* name) : TYRNObject(parent, name) {
  // The class is entered in the registry once per process, by the first manager made, although a
  // manager exists for each viewer window that asks for one.
  static bool registered = false;
  if (!registered) {
    registered = true;
    GetTYRNRegistry()->RegisterClass(nullptr, "TextMgr", "TYRNObject", nullptr);
  }
  // The panel is a window of its own beside the viewer's, on its parent.
  auto* window = dynamic_cast<TYRNViewWindow*>(parent);
  // Stays null when the parent is not a viewer window or has no toolkit window yet. The manager
  // then works without a panel, which is why the other methods test panel before using it.
  WUXParent* beside = window && window->GetToolkitWindow() ? window->GetToolkitWindow()->GetParent() : nullptr;
  if (window) {
    hookedWindow = window;
    window->AddCallback(JActiveObjectChangedEvent::Code, ModelCB, EvImmediate, nullptr, this);
  }
  // Runs before the early return, so the map, its layers and the style table are followed even
  // when no panel can be made.
  BindMap(nullptr);
  if (!beside) return;
  panel = new TextGui(beside, static_cast<int>(kTXTBlockLimit));
  // Panel events carry the manager as their target, which PanelCB reads back. The map, layer and
  // table callbacks carry it as user data instead, for ModelCB; the two ways must not be mixed.
  const int codes[] = {TXTApplyChangesEvent::Code, TXTCurvedATextEvent::Code, TXTSmoothATextEvent::Code,
                       TXTStraightenATextEvent::Code, TXTSetModeEvent::Code};
  for (int code : codes) panel->AddCallback(code, PanelCB, EvNormal, this, nullptr);
}

TextMgr::~TextMgr() {
  // The texts are closed first, while the map and its layers are still bound. Then the callbacks
  // come off, so no later event of these objects can reach a destroyed manager.
  editor.CloseAll();
  Unwatch(hookedWindow);
  Unwatch(map);
  Unwatch(currentLayer);
  Unwatch(textLayer);
  Unwatch(rst);
  if (panel) {
    // Taken off before the delete, so that events raised while the panel goes down do not come
    // back here.
    panel->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    delete panel;
  }
}

// Opens the panel for the current layer's table. It is shown for a table of type 0 on a layer that
// can take new texts; otherwise it is set inactive again. CanCreate stands last in the condition
// because it shows a message when it refuses.
void TextMgr::ShowPanel() {
  if (!panel) return;
  panel->SetActive(1);
  TYRNMapVectorLayer* layer = CurrentLayer();
  // A local that hides the member of the same name: the table is read fresh from the current
  // layer, whereas the followed member prefers the layer of the selected text. Type 8 is treated
  // as having no table.
  RSTAbstract* rst = layer ? layer->GetActiveRST() : nullptr;
  if (rst && rst->GetRSTType() == 8) rst = nullptr;
  // The table first: a window built without one closes at once.
  panel->SetRST(rst);
  if (rst && !panel->GetWindow()) panel->Build();
  if (rst && rst->GetRSTType() == 0 && panel->GetWindow() && CanCreate()) {
    panel->UpdateValues();
    panel->RefreshTree();
    panel->Show();
    panel->EnableButton(1, 1);
    // The code used last is picked again if the table still offers it; otherwise the first text
    // code becomes the choice.
    if (!repCode.empty() && panel->SelectRepCode(repCode.c_str())) return;
    panel->SelectFirstTextRepCode();
  } else {
    panel->SetActive(0);
  }
}

void TextMgr::Apply() {
  if (!panel) return;
  TextGuiRepCode code;
  RSTAbstract* rst = panel->GetRST();
  // Nothing is changed unless the panel has a real choice: a selected entry, an id other than -1,
  // and a style with that id in the panel's table.
  if (!panel->GetSelectedRepCode(&code) || code.id == -1 || !rst || !rst->GetStyleById(code.id)) return;
  double angle = 0, size = 0, width = 0;
  int type = 0, source = 0;
  const char* text = nullptr;
  panel->GetSettings(&angle, &size, &width, &type, &text, &source);
  // Remembered even when no text is open, because CreateParagraph looks here for the style of the
  // next text.
  repCode = code.name;
  if (editor.Current()) {
    // The open text takes the picked code (its shape and the layer's
    // drawing code), laid out again in that style.
    editor.SetRepCode(repCode.c_str());
    // A text on a curve keeps angle 0.
    if (!editor.Current()->IsFitted()) editor.Rotate(angle);
    editor.SetJustification(type, width);
    // Source 2 means the string is the text itself; source 3 hands it to Import, with the panel
    // marked busy meanwhile. With another source the open text keeps its content and takes just
    // the style, angle and justification.
    if (text && source == 2) {
      editor.SetText(text, 0);
    } else if (text && source == 3) {
      panel->SetBusy(1);
      editor.Import(text);
      panel->SetBusy(7);
    }
    // Read back from the shape, so the panel shows what was stored, which matters most after an
    // import.
    if (TXTLayerShape* shape = editor.CurrentShape()) panel->SetText(shape->ShapeText().c_str());
  } else if (!text) {
    panel->SetText(nullptr);
  }
  // Resets the source, so a later Apply that changes the style alone does not put the same text in
  // again.
  panel->SetTextSource(0);
}

void TextMgr::PanelCB(XOMEvent* event) {
  auto* manager = static_cast<TextMgr*>(event->GetTarget());
  switch (event->GetCode()) {
    case TXTApplyChangesEvent::Code:
      manager->Apply();
      return;
    case TXTCurvedATextEvent::Code:
      manager->FitOnPickedLine(0);
      return;
    case TXTSmoothATextEvent::Code:
      manager->FitOnPickedLine(1);
      return;
    case TXTStraightenATextEvent::Code:
      manager->Straighten();
      return;
    case TXTSetModeEvent::Code: {
      TYRNViewWindow* window = ViewerWindow();
      FSMPED* machine = window ? window->GetEditMachine() : nullptr;
      auto* mode = machine ? dynamic_cast<PEDText*>(machine->GetNamedChild("PEDText")) : nullptr;
      // Activate is a toggle: called while the text mode is current it would end the mode. The
      // test makes this event start the mode and do nothing if it already runs. A mode that was
      // not created yet is not created here either.
      if (mode && machine->GetCurrentMode() != mode) manager->Activate();
      return;
    }
    default:
      return;
  }
}

// ------------------------------------------------------------ curve fitting

TYRNMapVectorLayer* TextMgr::PickedLayer() const {
  // The line is remembered by layer id and looked up again on each use, so a layer removed in the
  // meantime gives null and not a stale pointer.
  TYRNMap* map = GetMap();
  return map && pickedLayerId >= 0 ? dynamic_cast<TYRNMapVectorLayer*>(map->FindLayerById(pickedLayerId)) : nullptr;
}

// Remembers the first suitable line near a paper point, with the tolerance in paper units too, and
// returns 1 if there is one. The earlier pick is dropped in any case, so a miss leaves nothing
// picked.
int TextMgr::PickLine(double paperX, double paperY, double tolerance) {
  // Must come before the ids are reset, since it finds the old line through them.
  UnhighlightPickedLine();
  pickedLayerId = -1;
  pickedLine = -1;
  TYRNMap* map = GetMap();
  TXTLayerShape* open = editor.CurrentShape();
  if (!map || !open || !open->Layer()) return 0;
  std::unique_ptr<TYRNClickFinder> finder(TYRNClickFinder::Create(map, tolerance));
  if (!finder) return 0;
  // Only a line of the open text's own map area can carry it.
  int layerId = -1;
  for (int shape = finder->FindFirst(paperX, paperY, &layerId); shape != -1; shape = finder->FindNext(&layerId)) {
    auto* layer = dynamic_cast<TYRNMapVectorLayer*>(map->FindLayerById(layerId));
    if (!layer || layer->GetArea() != open->Layer()->GetArea()) continue;
    // Skips the open text's own shape, or a click near the text could choose the text to carry
    // itself. A shape with the same id in another layer is still accepted.
    if (layer == open->Layer() && shape == open->ShapeId()) continue;
    pickedLayerId = layerId;
    pickedLine = shape;
    return 1;
  }
  return 0;
}

// The highlight is an entry in the layer's selection and not a separate drawing. Code that counts
// selected shapes must therefore remove it first, as SyncWithSelection does.
void TextMgr::HighlightPickedLine() {
  TYRNMapVectorLayer* layer = PickedLayer();
  if (Selection* selection = layer ? layer->GetSelection() : nullptr) selection->AddShapeGroup(pickedLine);
}

void TextMgr::UnhighlightPickedLine() {
  TYRNMapVectorLayer* layer = PickedLayer();
  if (Selection* selection = layer ? layer->GetSelection() : nullptr) selection->RemoveShape(pickedLine);
}

// Works in one of two ways. With a line picked, the open text is fitted on it at once. Without
// one, pickingLine is set and the mode's clicks digitize a curve until Enter, when
// PEDText::FinishCurve does the fitting.
void TextMgr::FitOnPickedLine(int smoothFit) {
  pickingLine = 0;
  // Kept in a member because the fit may come much later: FinishCurve asks for it through
  // GetSmooth.
  smooth = smoothFit;
  if (panel) {
    panel->SetAngle(0);
    panel->DisableAngle();
  }
  if (!editor.Current()) return;
  TYRNMapVectorLayer* layer = PickedLayer();
  if (!layer) {
    pickingLine = 1;
    return;
  }
  // The highlight goes while the ids still name the line. They are cleared after the fit, so
  // pressing the button again starts a new curve and does not reuse this line.
  UnhighlightPickedLine();
  editor.FitParagraphOnCurved(layer, pickedLine, smooth);
  pickedLayerId = -1;
  pickedLine = -1;
  RefreshButtons(1);
}

// Undoes a fit and gives the angle field back, which FitOnPickedLine had set to 0 and disabled.
void TextMgr::Straighten() {
  editor.UnFitParagraphFomCurved();
  if (panel) {
    panel->SetAngle(0);
    panel->EnableAngle();
  }
  RefreshButtons(1);
}

// Returns a mask in which bit b stands for panel button b. A block with font kind 4 gives 4 + 8 =
// 12, buttons 2 and 3; a fitted text gives 64, button 6; a plain text gives 4 + 8 + 16 + 32 = 60,
// buttons 2 to 5. Blocks are tested first, so a block is not treated as fitted.
int TextMgr::ButtonsFor(const TXTParagraph* open, int fontKind) {
  if (!open) return 0;
  if (open->IsBlock()) return (1 << 2) | (fontKind == 4 || fontKind == 5 ? 1 << 3 : 0);
  if (open->IsFitted()) return 1 << 6;
  return (1 << 2) | (1 << 3) | (1 << 4) | (1 << 5);
}

void TextMgr::RefreshButtons(int enable) {
  if (!panel) return;
  // Starts from a cleared row, so the mask below has to add buttons but never take any away.
  panel->DisableButtons(0);
  if (!enable) {
    panel->EnableButton(1, 0);
    return;
  }
  panel->EnableButton(1, 1);
  // Button 1 is handled above and does not depend on the open text, so the loop starts at bit 2.
  // With no open text the mask is 0 and nothing more is enabled.
  const int buttons = ButtonsFor(editor.Current(), editor.Context().GetFontKind());
  for (int b = 2; b <= TextGui::kButtons; ++b)
    if (buttons & (1 << b)) panel->SetButtonSensitive(b, 1);
}

// Null means a text can be created; otherwise the result is a message key with its default
// wording. The first obstacle in the order of the tests is the one reported, so missing fonts are
// named before missing fields.
const char* TextMgr::CreateRefusal(int haveRst, int haveTextRepCode, int fontsLoaded, int repCodeField, int textField) {
  if (!haveRst) return "@NO_RST: There's no RST link to the current vector layer!";
  if (!haveTextRepCode) return "@NO_TEXT_REPCODE: There's no text repcode in the RST!";
  if (fontsLoaded && repCodeField && textField) return nullptr;
  if (!fontsLoaded) return "@NO_FONT: No fonts currently loaded!";
  // Here the fonts are loaded and at least one field is missing. If the repcode field exists it
  // must be the text field; if both are missing, the repcode field is the one reported.
  if (repCodeField) return "@NO_TEXT_FIELD: There's no text field in the current layer!";
  return "@NO_REPCODE_FIELD: There's no repcode field in the current layer!";
}

int TextMgr::FontsLoaded() {
  OMXInitFont();
  return OMXGetFirstFont() != nullptr;
}

ARTStyle_t* TextMgr::FirstTextStyle(RSTAbstract* rst) {
  // Follows the table's own order. Gives null for a null table as well as for one without text
  // styles, so CanCreate can call it before it knows there is a table.
  for (ARTStyle_t* s = rst ? rst->GetFirstStyle() : nullptr; s; s = rst->GetNextStyle(s))
    if (IsTextStyle(s)) return s;
  return nullptr;
}

// Falls back on the active view's map while no map is bound.
TYRNMap* TextMgr::GetMap() const { return map ? map : ActiveMap(); }

// Asks the map each time. The currentLayer member can lag behind, as it changes only in
// UpdateCurrentLayer and ForgetLayers, where its callbacks are moved along with it.
TYRNMapVectorLayer* TextMgr::CurrentLayer() const {
  TYRNMap* shown = GetMap();
  return shown ? dynamic_cast<TYRNMapVectorLayer*>(shown->GetCurrentLayer("TYRNMapVectorLayer")) : nullptr;
}

// ------------------------------------------------------- following the map

namespace {

// Treated in OnModel like a change of the window's active object: map, layer and table are all
// checked again.
const int kMapChangedCode = 1029;
const int kDestroyCode = WObjectDestroyEvent::Code;

const int kMapCodes[] = {kMapChangedCode, kDestroyCode};
const int kCurrentLayerCodes[] = {kDestroyCode,
                                  LYRRSTChangedEvent::Code,
                                  LYRPropertiesChangedEvent::Code,
                                  LYRAttributeChangedEvent::Code,
                                  VLYRRestoreStateEvent::Code,
                                  VLYRShapeModifiedEvent::Code,
                                  VLYRShapeRSTModifiedEvent::Code,
                                  VLYRShapeDeletedEvent::Code};
// For a text layer that is not the current one. Property and attribute changes are left out,
// because OnModel acts on those for the current layer alone.
const int kTextLayerCodes[] = {kDestroyCode, VLYRRestoreStateEvent::Code, VLYRShapeRSTModifiedEvent::Code,
                               VLYRREPCodeModifiedEvent::Code};

const int kRSTCodes[] = {kDestroyCode, RSTModifiedStyleEvent::Code, RSTDeleteREPCodeEvent::Code};

// Degrees in one radian. Shape angles come in radians and the panel takes degrees, so a stored
// 1.5708 is shown as about 90.
const double kDegrees = 57.29577951308232;

}  // namespace

// The null target and this as user data form the key by which Unwatch finds these callbacks again;
// both functions must use the same pair.
void TextMgr::Watch(TYRNObject* object, const int* codes, int count) {
  if (!object) return;
  // Removal is followed at once; the rest after the change is complete,
  // so that the editor's own writes have settled.
  for (int i = 0; i < count; ++i)
    object->AddCallback(codes[i], ModelCB, codes[i] == kDestroyCode ? EvImmediate : EvNormal, nullptr, this);
}

void TextMgr::Unwatch(TYRNObject* object) {
  // Code -1 and EvAny take off the manager's callbacks for all codes at once. An object watched in
  // two roles, as current layer and as text layer, would lose both, hence the comparisons of
  // textLayer and currentLayer before several calls.
  if (object) object->RemoveCallback(-1, ModelCB, EvAny, nullptr, this);
}

void TextMgr::WatchTextLayer(TYRNMapVectorLayer* layer) {
  // The current layer is watched already; its events come once.
  if (layer && layer != currentLayer) Watch(layer, kTextLayerCodes, std::size(kTextLayerCodes));
}

void TextMgr::ModelCB(XOMEvent* event) { static_cast<TextMgr*>(event->GetUserData())->OnModel(event); }

// Sorts an event by the object it came from: window, table, map, then layers. Events from an
// object that is no longer followed match none of these and are dropped.
void TextMgr::OnModel(XOMEvent* event) {
  // Only compared, never reached: a layer may be gone by the time a
  // queued event of it comes.
  const void* source = event->GetSource();
  const int code = event->GetCode();
  // The second half of the test keeps an event without a source from matching a member that is
  // null.
  if (source == hookedWindow && hookedWindow) {
    if (code == JActiveObjectChangedEvent::Code) ActiveObjectChanged();
    return;
  }
  if (source == rst && rst) {
    if (code == kDestroyCode) {
      // Cleared first, so the Unwatch inside ReacquireRST does not touch the table that is going
      // away.
      rst = nullptr;
      ReacquireRST();
    } else if (auto* changed = dynamic_cast<REPModifiedEvent*>(event)) {
      OnStyleChanged(code, changed->key);
    }
    return;
  }
  if (source == map && map) {
    if (code == kDestroyCode) {
      // As with the table, the pointer is cleared before the clean-up. The editor is released from
      // the map next, and ForgetLayers then drops the layers that belonged to it.
      map = nullptr;
      editor.SetMap(nullptr);
      ForgetLayers();
    } else if (code == kMapChangedCode) {
      ActiveObjectChanged();
    }
    return;
  }
  // One layer can have both roles, so both flags may be set for a single event.
  const bool onCurrent = source == currentLayer && currentLayer;
  const bool onText = source == textLayer && textLayer;
  if (!onCurrent && !onText) return;
  switch (code) {
    case kDestroyCode:
      ForgetLayers();
      return;
    case LYRRSTChangedEvent::Code:
      if (!onCurrent) return;
      // The selection goes first: with textLayer null, the UpdateRST inside BindMap looks at the
      // current layer, whose table has just changed.
      FlushSelection();
      BindMap(nullptr);
      RefreshInfo();
      if (panel) {
        TYRNMapVectorLayer* layer = textLayer ? textLayer : currentLayer;
        RSTAbstract* rst = layer ? layer->GetActiveRST() : nullptr;
        if (!rst || rst->GetRSTType() == 1) panel->Close();
      }
      return;
    case LYRPropertiesChangedEvent::Code:
    case LYRAttributeChangedEvent::Code:
      if (onCurrent) RefreshAngle();
      return;
    case VLYRRestoreStateEvent::Code:
      ReloadAngle();
      return;
    case VLYRShapeModifiedEvent::Code:
    case VLYRShapeRSTModifiedEvent::Code:
      // The editor's own writes arrive here too. They end without effect, because
      // ReloadSelectedText compares the stored code and text with those it already has.
      ReloadSelectedText();
      return;
    case VLYRShapeDeletedEvent::Code:
      if (panel) panel->SetText(nullptr);
      RefreshButtons(1);
      return;
    case VLYRREPCodeModifiedEvent::Code: {
      TXTLayerShape* shape = editor.CurrentShape();
      if (!onText || !shape || shape->Layer() != textLayer) return;
      // From here rst and code are locals that hide the member and the event code: the table and
      // the repcode of the open text's shape.
      RSTAbstract* rst = textLayer->GetActiveRST();
      const char* code = LUTGetRepCode2(textLayer->GetGDBLayer(), shape->ShapeId());
      ARTStyle_t* style = rst && code ? rst->GetStyleByKey(code) : nullptr;
      // Catches a missing table, a shape without a code and a code whose style has no text part,
      // since all of them end in a style that fails the test. Past this point code is therefore
      // not null, which the comparison below needs.
      if (!IsTextStyle(style)) {
        editor.Context().HideCaret();
        editor.CloseAll();
        FlushSelection();
        return;
      }
      if (strcasecmp(code, repCode.c_str()) != 0) {
        repCode = code;
        UseTextStyle(style);
        RefreshInfo();
      }
      return;
    }
    default:
      return;
  }
}

// Follows the table that matters now: that of the selected text's layer if there is one, else the
// current layer's. A table of type 8 counts as none.
void TextMgr::UpdateRST() {
  TYRNMapVectorLayer* layer = textLayer ? textLayer : currentLayer;
  RSTAbstract* candidate = layer ? layer->GetActiveRST() : nullptr;
  if (candidate && candidate->GetRSTType() == 8) candidate = nullptr;
  // Without this return a repeated call would reload the panel and register the callbacks anew for
  // no reason.
  if (candidate == rst) return;
  Unwatch(rst);
  rst = candidate;
  Watch(rst, kRSTCodes, std::size(kRSTCodes));
  // A null table is not passed on here. ReacquireRST does that and closes the panel as well.
  if (panel && rst) panel->SetRST(rst);
}

void TextMgr::ReacquireRST() {
  Unwatch(rst);
  // Forgetting the table makes UpdateRST see a change, so it watches the table again even if the
  // layer still has the same one.
  rst = nullptr;
  UpdateRST();
  if (panel) {
    panel->SetRST(rst);
    panel->Close();
  }
}

void TextMgr::OnStyleChanged(int code, const char* key) {
  if (!rst || !key) return;
  // Codes are compared without regard to case here, as in the other comparisons of repcodes in the
  // manager.
  const bool ours = !repCode.empty() && !strcasecmp(key, repCode.c_str());
  if (code == RSTDeleteREPCodeEvent::Code) {
    // If the code in use is deleted, the panel moves to the first text code; the deletion of
    // another code needs nothing.
    if (ours && panel) panel->SelectFirstTextRepCode();
    return;
  }
  ARTStyle_t* style = rst->GetStyleByKey(key);
  if (ours) {
    if (!IsTextStyle(style)) {
      // The open texts can no longer be drawn in their code.
      editor.Context().HideCaret();
      editor.CloseAll();
      return;
    }
    // The style kept its code but may have a new font or size, so the editor takes it over again
    // before the panel shows it.
    UseTextStyle(style);
    TextGuiRepCode picked;
    if (panel && panel->GetSelectedRepCode(&picked))
      panel->ShowSelectedStyle();
    else if (panel)
      panel->SelectFirstTextRepCode();
  } else if (IsTextStyle(style) && panel) {
    // Another text style changed: the tree is rebuilt and the code in use is then selected again
    // in the new tree.
    panel->RefreshTree();
    if (!repCode.empty()) panel->SelectRepCode(repCode.c_str());
  }
}

// A table of a type other than 0 closes the panel. A layer without a table goes on to RefreshInfo,
// which hides the panel only if there is no current layer at all.
void TextMgr::ActiveObjectChanged() {
  BindMap(nullptr);
  if (!panel) return;
  TYRNMapVectorLayer* layer = CurrentLayer();
  RSTAbstract* rst = layer ? layer->GetActiveRST() : nullptr;
  if (rst && rst->GetRSTType() != 0)
    panel->Close();
  else
    RefreshInfo();
}

// Null means the map of the active view. The last two calls run even when the map is the same,
// because its current layer or that layer's table may have changed on its own.
void TextMgr::BindMap(TYRNMap* newMap) {
  TYRNMap* next = newMap ? newMap : ActiveMap();
  const bool changed = next != map;
  if (changed) {
    Unwatch(map);
    map = next;
    editor.SetMap(map);
    Watch(map, kMapCodes, std::size(kMapCodes));
    // Runs before UpdateCurrentLayer, so a selected text's layer may first be watched as a text
    // layer and turn out to be the new current layer a moment later; UpdateCurrentLayer handles
    // that case.
    SyncWithSelection();
  }
  UpdateCurrentLayer();
  UpdateRST();
}

void TextMgr::UpdateCurrentLayer() {
  TYRNMapVectorLayer* now =
      map ? dynamic_cast<TYRNMapVectorLayer*>(map->GetCurrentLayer("TYRNMapVectorLayer")) : nullptr;
  if (now == currentLayer) return;
  // A layer that still holds the selected text keeps its callbacks when another layer becomes
  // current, as its text must still be followed.
  if (currentLayer != textLayer) Unwatch(currentLayer);
  currentLayer = now;
  if (currentLayer) {
    // A text layer that becomes current is watched as current from now.
    if (currentLayer == textLayer) Unwatch(currentLayer);
    Watch(currentLayer, kCurrentLayerCodes, std::size(kCurrentLayerCodes));
  }
}

void TextMgr::ForgetLayers() {
  Unwatch(currentLayer);
  Unwatch(textLayer);
  // The picked line's layer may be the one going: not reached.
  pickedLayerId = -1;
  pickedLine = -1;
  textShapeId = -1;
  // With this and the ids above reset, nothing is left that names a shape in the dropped layers.
  singleTextSelected = 0;
  currentLayer = nullptr;
  textLayer = nullptr;
  savedDrawingRepCode.clear();
  haveSavedDrawingRepCode = 0;
  // With both layers null UpdateRST finds no table, so rst ends as null and the panel is closed.
  ReacquireRST();
}

// Clears the selection in the map's vector layers that have one and forgets the selected text. The
// open text in the editor is not closed here; callers that want this do it themselves.
void TextMgr::FlushSelection() {
  if (map) {
    // The list handed out by the map is held by a unique_ptr and so deleted at the end of the
    // block.
    LayerList layers(map->GetVectorLayers());
    for (int i = 0; layers && i < layers->GetCount(); ++i)
      if (auto* layer = dynamic_cast<TYRNMapVectorLayer*>(static_cast<TYRNObject*>((*layers)[i])))
        if (Selection* selection = layer->GetSelection(); selection && selection->GetCount() > 0)
          layer->ClearSelection();
  }
  // Unwatch would also remove the callbacks of the current layer's role, and the manager would
  // stop hearing from that layer.
  if (textLayer != currentLayer) Unwatch(textLayer);
  textLayer = nullptr;
  textShapeId = -1;
  singleTextSelected = 0;
}

// Makes the map's selection the manager's text: exactly one selected shape, and a text, is taken
// over. Any other selection, such as two texts, is cleared by FlushSelection.
void TextMgr::SyncWithSelection() {
  if (!map) return;
  const TYRNMapVectorLayer* beforeLayer = textLayer;
  const int beforeId = textShapeId;
  if (textLayer != currentLayer) Unwatch(textLayer);
  textLayer = nullptr;
  textShapeId = -1;
  // Before the count, because the highlighted line is itself in a selection. One text plus a
  // picked line would otherwise count as 2, and the text would not be recognised.
  UnhighlightPickedLine();
  pickedLayerId = -1;
  pickedLine = -1;
  auto* selected = new SelectionIterator(map);
  int layerId = -1;
  const int id = selected->Count() == 1 ? selected->First(&layerId) : -1;
  selected->Destroy();
  auto* layer = id >= 0 ? dynamic_cast<TYRNMapVectorLayer*>(map->FindLayerById(layerId)) : nullptr;
  if (layer && layer->IsTextShape(id)) {
    textLayer = layer;
    textShapeId = id;
    WatchTextLayer(layer);
    singleTextSelected = 1;
    if (panel) panel->SetText(layer->GetShapeText(id));
  } else {
    // The panel's text is emptied when no single shape of a vector layer is selected. For a single
    // shape that is not a text, the panel keeps what it shows.
    if (!layer && panel) panel->SetText("");
    FlushSelection();
  }
  // Compares with the state on entry, so calling this for an unchanged selection does not rewrite
  // the panel.
  if (textLayer != beforeLayer || textShapeId != beforeId) RefreshInfo();
}

void TextMgr::RefreshAngle() {
  if (!currentLayer || !panel) return;
  if (!currentLayer->IsWritable() || !TXTLayerHasRepCodeField(currentLayer) || !TXTLayerHasTextField(currentLayer))
    panel->Close();
  double angle = 0;
  // Without an angle field the panel shows 0 and its field is disabled. With one, the field shows
  // the selected text's angle, or 0 when no text is selected.
  if (TXTLayerHasAngleField(currentLayer)) {
    if (textLayer && textShapeId >= 0) textLayer->GetShapeAngle(textShapeId, &angle);
    panel->EnableAngle();
    panel->SetAngle(angle * kDegrees);
  } else {
    panel->SetAngle(0);
    panel->DisableAngle();
  }
}

// Unlike RefreshAngle it leaves the panel alone when there is no selected text or its angle cannot
// be read, and it does not enable or disable the field.
void TextMgr::ReloadAngle() {
  TYRNMapVectorLayer* layer = textLayer ? textLayer : currentLayer;
  double angle = 0;
  if (panel && layer && textShapeId >= 0 && layer->GetShapeAngle(textShapeId, &angle))
    panel->SetAngle(angle * kDegrees);
}

void TextMgr::RefreshInfo() {
  if (!panel) return;
  if (singleTextSelected && textLayer) {
    TYRNMapVectorLayer* layer = textLayer;
    if (!layer->GetShapeRepCode(textShapeId) && currentLayer && currentLayer->GetActiveRST()) layer = currentLayer;
    double angle = 0;
    layer->GetShapeAngle(textShapeId, &angle);
    panel->ShowRepCodeInfo(LUTGetRepCode2(textLayer->GetGDBLayer(), textShapeId), angle * kDegrees, 1);
  } else if (currentLayer) {
    panel->ShowRepCodeInfo(nullptr, 0, 1);
  } else {
    panel->Hide();
  }
}

// Brings the open text into line with its stored shape after a change such as an undo. A text not
// stored yet, with a negative shape id, has nothing to compare and is left alone.
void TextMgr::ReloadSelectedText() {
  TXTLayerShape* shape = editor.CurrentShape();
  TXTParagraph* open = editor.Current();
  if (!shape || !open || !shape->Layer() || shape->ShapeId() < 0) return;
  TYRNMapVectorLayer* layer = shape->Layer();
  const int id = shape->ShapeId();
  int count = 0;
  // A shape deleted meanwhile leaves the text to the editor's own undo
  // handling.
  if (!GDBGetVerticesRef(layer->GetGDBLayer(), id, &count) || count <= 0) return;
  // The style is settled before the text, so that new text is laid out in the right font. A code
  // whose style has no text part is ignored here.
  if (const char* code = LUTGetRepCode2(layer->GetGDBLayer(), id); code && strcasecmp(code, repCode.c_str()) != 0) {
    RSTAbstract* rst = layer->GetActiveRST();
    if (ARTStyle_t* style = rst ? rst->GetStyleByKey(code) : nullptr; IsTextStyle(style)) {
      repCode = code;
      UseTextStyle(style);
    }
  }
  const char* stored = layer->GetShapeText(id);
  const std::string now = open->GetText();
  // Compared exactly: a change of letter case is a change.
  if (stored && stored != now) {
    editor.SetText(stored, 1);
    if (panel) panel->SetText(stored);
  } else if (!stored && panel) {
    panel->SetText("");
  }
}

// Called on entering the mode, since work on texts changes the layer's drawing code. The flag is
// kept beside the string so that having no code to restore is told apart from having one.
void TextMgr::RememberDrawingRepCode() {
  savedDrawingRepCode.clear();
  haveSavedDrawingRepCode = 0;
  TYRNMapVectorLayer* layer = CurrentLayer();
  if (!layer) return;
  const char* code = layer->GetDrawingRepCode();
  // This value, in any letter case, is not remembered: the layer's drawing code is cleared, and
  // RestoreDrawingRepCode then has nothing to put back.
  if (code && !strcasecmp(code, "InitialDisplay")) {
    layer->SetDrawingRepCode(nullptr);
    return;
  }
  if (code) {
    savedDrawingRepCode = code;
    haveSavedDrawingRepCode = 1;
  }
}

void TextMgr::RestoreDrawingRepCode() {
  TYRNMapVectorLayer* layer = CurrentLayer();
  // With nothing remembered, the layer keeps the drawing code it has at this moment.
  if (layer && haveSavedDrawingRepCode) layer->SetDrawingRepCode(savedDrawingRepCode.c_str());
}

// Tells the user why when it refuses, so it is meant for actions and not for silent checks. A
// missing current layer is the exception and returns 0 without a message.
int TextMgr::CanCreate() {
  TYRNMapVectorLayer* layer = CurrentLayer();
  if (!layer) return 0;
  RSTAbstract* rst = layer->GetActiveRST();
  const char* refusal = CreateRefusal(rst != nullptr, FirstTextStyle(rst) != nullptr, FontsLoaded(),
                                      TXTLayerHasRepCodeField(layer), TXTLayerHasTextField(layer));
  if (refusal) {
    ShowMessage(NLSLookup(refusal));
    return 0;
  }
  return GetMap() != nullptr;
}

int TextMgr::CanEdit(TYRNMapVectorLayer* textLayer) {
  TYRNMapVectorLayer* layer = CurrentLayer();
  if (!layer) return 0;
  // The label manager's layers keep their styles by other means.
  const char* name = textLayer ? textLayer->GetNameRef() : nullptr;
  // Looks at the first 11 characters, the length of the prefix, and ignores case, so a name such
  // as "label_layer_2" matches. Such a layer needs a text field and a table, but neither a repcode
  // field nor loaded fonts.
  if (name && !strncasecmp(name, "Label_Layer", 11))
    return TXTLayerHasTextField(textLayer) && GetMap() && textLayer->GetActiveRST();
  return FontsLoaded() && TXTLayerHasRepCodeField(layer) && TXTLayerHasTextField(layer) && GetMap() &&
         layer->GetActiveRST();
}

int TextMgr::CreateParagraph(double paperX, double paperY) {
  TYRNMapVectorLayer* layer = CurrentLayer();
  if (!layer || !CanCreate()) return 0;
  TYRNMapArea* area = layer->GetArea();
  const double at[3] = {paperX, paperY, 0};
  // The point must lie within the current layer's own map area; a click elsewhere on the paper
  // gives the message and creates nothing.
  if (!area || !area->ContainsPaperPoint(at)) {
    ShowMessage(NLSLookup("@OUTSIDE_AREA:Can not create a text outside the area."));
    return 0;
  }
  RSTAbstract* rst = layer->GetActiveRST();
  ARTStyle_t* picked = rst && !repCode.empty() ? rst->GetStyleByKey(repCode.c_str()) : nullptr;
  // The remembered code may be unknown to this layer's table or have no text part. The first text
  // style then takes its place, and CanCreate has already made sure that one exists.
  ARTStyle_t* style = IsTextStyle(picked) ? picked : FirstTextStyle(rst);
  UseTextStyle(style);
  // CreateAt answers with a negative number on failure. The buttons are refreshed either way, to
  // match whatever text is open afterwards.
  const int made = editor.CreateAt(layer, paperX, paperY, style ? style->name : nullptr) >= 0;
  RefreshButtons(1);
  return made;
}

// The font and size of the style's text part, or the first font.
void TextMgr::UseTextStyle(const ARTStyle_t* style) { editor.UseStyle(style); }

// Opens the map's selection in the editor if it is exactly one editable text. It reads the
// selection but does not change it, so the caller must have selected the text before.
int TextMgr::OpenSelectedText() {
  TYRNMap* map = GetMap();
  if (!map) return 0;
  auto* selected = new SelectionIterator(map);
  int layerId = -1;
  const int id = selected->Count() == 1 ? selected->First(&layerId) : -1;
  selected->Destroy();
  auto* layer = id >= 0 ? dynamic_cast<TYRNMapVectorLayer*>(map->FindLayerById(layerId)) : nullptr;
  if (!layer || !layer->IsTextShape(id) || !CanEdit(layer)) return 0;
  RSTComposite* tables = layer->GetComposite();
  // Set before the text is opened, so that it opens in the style of its own shape and not in the
  // one used last.
  UseTextStyle(tables ? tables->GetShapeStyle(layer->GetGDBLayer(), id, 0, 0) : nullptr);
  const int opened = editor.OpenShape(layer, id);
  if (opened && panel) {
    double angle = 0;
    // A fitted text takes its direction from the curve, so its angle is not shown.
    if (!editor.Current()->IsFitted() && layer->GetShapeAngle(id, &angle)) panel->SetAngle(angle * 57.29577951308232);
    panel->SetText(editor.CurrentShape()->ShapeText().c_str());
  }
  RefreshButtons(1);
  return opened != 0;
}

void TextMgr::ShowMessage(const char* text) {
  // Kept even without a panel. Null is stored as an empty string, because a std::string cannot be
  // built from a null pointer.
  lastMessage = text ? text : "";
  if (panel) panel->ShowMessage(text);
}

// A toggle: if the text mode is current, the machine goes back to its default mode and the panel
// closes; otherwise the mode starts.
void TextMgr::Activate() {
  TYRNViewWindow* window = ViewerWindow();
  FSMPED* machine = window ? window->GetEditMachine() : nullptr;
  if (!machine) return;
  auto* mode = dynamic_cast<PEDText*>(machine->GetNamedChild("PEDText"));
  if (mode && machine->GetCurrentMode() == mode) {
    machine->InstallDefault();
    if (panel) panel->Close();
    return;
  }
  // Created on first use as a child of the edit machine and found by its name from then on, so it
  // is made once per machine.
  if (!mode) mode = new PEDText(machine, "PEDText", this);
  // The panel comes before the mode, because EnteringMode sets the buttons of a panel that should
  // already be there.
  ShowPanel();
  machine->InstallMode(mode, 1, 1);
}

// Finds or makes the window's one manager, known by its child name, and toggles its mode. A second
// call therefore ends text editing. Returns null without a viewer window.
XOMEvObject* TextMgrStart() {
  TYRNViewWindow* window = ViewerWindow();
  if (!window) return nullptr;
  auto* manager = dynamic_cast<TextMgr*>(window->GetNamedChild("TextEditingManager"));
  if (!manager) manager = new TextMgr(window, "TextEditingManager");
  manager->Activate();
  return manager;
}

// ------------------------------------------------------------------- mode

PEDText::PEDText(TYRNObject* machine, const char* name, TextMgr* manager) : PEDMode(machine, name), manager(manager) {}

void PEDText::BindDevice() {
  TextDrawContext& context = manager->Editor().Context();
  context.SetDrawDevice(nullptr, PaperToView, nullptr);
  context.SetDeviceSource(ActiveScreenDevice);
}

namespace {

// The paper point of a view position of the active view.
int ViewToPaper(double x, double y, double* px, double* py) {
  TYRNWUXView* view = TYRNGetActiveWUXView();
  TYRNViewLayer* viewLayer = view ? view->GetViewLayerRef() : nullptr;
  // On 0 the outputs are left untouched, so callers start them at zero or test the result.
  if (!viewLayer) return 0;
  double rx = 0, ry = 0;
  view->ViewToViewLayer(x, y, &rx, &ry);
  viewLayer->RasterToMap(rx, ry, px, py);
  return 1;
}

// A length of view pixels at a view position, on paper.
double PixelsOnPaper(double x, double y, double pixels) {
  // Measures by converting two view points that lie the given pixels apart. If they land at (10,
  // 5) and (13, 9), the length is hypot(3, 4) = 5; this also holds when the view is turned.
  // Without a view both stay at zero and the result is 0.
  double ax = 0, ay = 0, bx = 0, by = 0;
  ViewToPaper(x, y, &ax, &ay);
  ViewToPaper(x + pixels, y, &bx, &by);
  return std::hypot(bx - ax, by - ay);
}

// How far a click may miss a line, on paper: the snap tolerance in pixels,
// at least two.
double PaperTolerance(double x, double y) {
  TKVApp* app = GetTKVApp();
  return PixelsOnPaper(x, y, std::fmax(app ? app->GetSnapTolerance() : 2.0, 2.0));
}

// How far a press may miss a drag grip: six pixels.
const double kGripPixels = 6;

// The event's position (on the layout grid when it snapped) on paper.
int EventOnPaper(const TKVMouseButtonEvent* event, GDBVertex* paper) {
  const double x = event->GridFlag ? event->GridX : event->RasterX;
  const double y = event->GridFlag ? event->GridY : event->RasterY;
  *paper = {0, 0, 0};
  return ViewToPaper(x, y, &paper->x, &paper->y);
}

}  // namespace

// Moves the loose end of the curve to the pointer, and only once a first point has been set;
// before that there is nothing to draw from.
int PEDText::Motion(TKVMouseButtonEvent* event) {
  if (event && manager->IsPickingLine() && curve && curve->GetVertexCount() > 0)
    curve->MoveTo(event->GridFlag ? event->GridX : event->RasterX, event->GridFlag ? event->GridY : event->RasterY);
  return 1;
}

// Runs on a press and on both kinds of release, so no drag inherits the state of the one before.
void PEDText::ClearDrag() {
  moving = rotating = applyToAll = 0;
  firstDragStep = 1;
}

// Decides what a following drag will do: move, rotate or select text. Nothing changes in the
// text's position yet. While a curve is digitized or no text is open, the press does nothing.
int PEDText::LeftButtonPressed(TKVMouseButtonEvent* event) {
  ClearDrag();
  GDBVertex at{0, 0, 0};
  if (!event || manager->IsPickingLine() || !EventOnPaper(event, &at)) return 1;
  PEDTextEditor& editor = manager->Editor();
  TXTParagraph* p = editor.Current();
  if (!p) return 1;
  last = at;
  const double grip = PixelsOnPaper(event->RasterX, event->RasterY, kGripPixels);
  // A fitted text is taken by its characters, any other text by its anchor and rotation handle.
  // Moving is tested first, so it wins where both grips lie within reach.
  if (p->IsFitted()) {
    moving = editor.GrabCharAtOrigin(at, grip);
    if (!moving) rotating = editor.GrabCharInDrawingFrame(at, grip);
  } else {
    moving = editor.HitAnchor(at, grip);
    if (!moving) rotating = editor.HitRotateHandle(at, grip);
  }
  // Has an effect on fitted texts alone: the drag then applies to all characters and not just the
  // grabbed one.
  if ((moving || rotating) && (event->Modifiers & (WUXModShift | WUXModControl))) applyToAll = 1;
  // Elsewhere in the text a drag selects.
  if (!moving && !rotating) editor.StartSelection(at);
  return 1;
}

void PEDText::DragMoveStep(const GDBVertex& at) {
  PEDTextEditor& editor = manager->Editor();
  TXTParagraph* p = editor.Current();
  if (!p) return;
  if (firstDragStep) {
    // The first step brings the anchor (or the character) under the
    // pointer.
    GDBVertex origin = last;
    // Example: the anchor lies at 100, the press was at 102 and the first step goes to 110. With
    // last set back to 100 the text moves by 10 and its anchor lands on the pointer; from the
    // press point it would move by 8 and stay 2 short.
    if (editor.GetDragOrigin(&origin, PixelsOnPaper(0, 0, kGripPixels))) last = origin;
    firstDragStep = 0;
  }
  const double dx = at.x - last.x, dy = at.y - last.y;
  if (!p->IsFitted())
    editor.DragMove(dx, dy);
  else if (applyToAll)
    editor.MoveAll(dx, dy);
  else
    editor.MoveGrabbed(dx, dy);
}

// Passes both the new and the previous point, from which the editor works out the turn of this
// step. No grip correction is needed as in DragMoveStep.
void PEDText::DragRotateStep(const GDBVertex& at) {
  PEDTextEditor& editor = manager->Editor();
  TXTParagraph* p = editor.Current();
  if (!p) return;
  if (!p->IsFitted())
    editor.DragRotate(at, last);
  else if (applyToAll)
    editor.RotateAll(at, last);
  else
    editor.RotateGrabbed(at, last);
}

// One step of the drag chosen at the press: digitizing first, then extending the text selection,
// then moving or rotating.
int PEDText::LeftDrag(TKVMouseButtonEvent* event) {
  if (!event) return 1;
  if (manager->IsPickingLine()) return Motion(event);
  GDBVertex at{0, 0, 0};
  if (!EventOnPaper(event, &at)) return 1;
  if (!moving && !rotating) {
    manager->Editor().ExtendSelection(at);
    return 1;
  }
  if (moving)
    DragMoveStep(at);
  else
    DragRotateStep(at);
  // The steps are relative to the previous one, so last must advance after each; otherwise the
  // text would run ahead of the pointer.
  last = at;
  return 1;
}

int PEDText::LeftDragReleased(TKVMouseButtonEvent* event) {
  if (!event) return 1;
  if (manager->IsPickingLine()) {
    const double x = event->GridFlag ? event->GridX : event->RasterX;
    const double y = event->GridFlag ? event->GridY : event->RasterY;
    // Made on the first point and kept for later curves; FinishCurve and CancelCurve empty it with
    // Reset.
    if (!curve) curve = std::make_unique<DigitizePolyline>(1, 0, -1, nullptr);
    curve->AddViewPoint(x, y);
    return 1;
  }
  if (moving || rotating) {
    // The release position is applied as a last step before the commit, or the text would stop at
    // the last drag event.
    LeftDrag(event);
    PEDTextEditor& editor = manager->Editor();
    editor.CommitMove("@PEDTextMoveText:Move Text");
    TXTLayerShape* shape = editor.CurrentShape();
    // The angle is read back from the stored shape after the commit, in radians, and shown in
    // degrees.
    double angle = 0;
    if (TextGui* panel = manager->GetPanel())
      if (shape && shape->Layer() && shape->Layer()->GetShapeAngle(shape->ShapeId(), &angle))
        panel->SetAngle(angle * 57.29577951308232);
  } else {
    LeftDrag(event);
  }
  ClearDrag();
  return 1;
}

// A click without a drag. The first case that applies wins: a curve point, a line picked with
// Shift or Control, the caret in the open text, opening another text, creating a new one. Without
// fonts it does nothing.
int PEDText::LeftButtonReleased(TKVMouseButtonEvent* event) {
  ClearDrag();
  if (!event || !TextMgr::FontsLoaded()) return 0;
  const double x = event->GridFlag ? event->GridX : event->RasterX;
  const double y = event->GridFlag ? event->GridY : event->RasterY;
  // While the manager waits for a curve, clicks digitize it.
  if (manager->IsPickingLine()) {
    if (!curve) curve = std::make_unique<DigitizePolyline>(1, 0, -1, nullptr);
    curve->AddViewPoint(x, y);
    return 0;
  }
  double px = 0, py = 0;
  if (!ViewToPaper(x, y, &px, &py)) return 0;
  // Before the cases below, as they may draw the caret and need the paper-to-view conversion.
  BindDevice();
  PEDTextEditor& editor = manager->Editor();
  // Shift or Control picks the line to fit the open text on.
  if (editor.Current() && (event->Modifiers & (WUXModShift | WUXModControl))) {
    double lx = 0, ly = 0;
    // Uses the raw pointer position and not the grid point, because the hit test must look where
    // the user clicked. If no line is found, the click goes on as an ordinary one.
    ViewToPaper(event->RasterX, event->RasterY, &lx, &ly);
    if (manager->PickLine(lx, ly, PaperTolerance(event->RasterX, event->RasterY))) {
      manager->HighlightPickedLine();
      if (TextGui* panel = manager->GetPanel()) {
        // While a line is picked, the row is reduced to buttons 1, 4 and 5. RefreshButtons sets it
        // by the open text again after the fit.
        panel->DisableButtons(0);
        panel->EnableButton(1, 1);
        panel->EnableButton(4, 0);
        panel->EnableButton(5, 0);
      }
      return 0;
    }
  }
  if (TXTParagraph* current = editor.Current())
    if (current->PlaceCaretAt({px, py, 0})) return 0;
  // The click was outside the open text, so its caret must go before another text is opened or
  // created.
  editor.Context().HideCaret();
  // A click on a text of the map opens it, the caret where it was clicked.
  if (SelectTextAt(event->RasterX, event->RasterY, 0, 0) &&
      (manager->SyncWithSelection(), manager->OpenSelectedText())) {
    if (TXTParagraph* opened = editor.Current()) {
      // Blocks and fitted texts open without the caret being moved to the click.
      if (!opened->IsBlock() && !opened->IsFitted()) opened->PlaceCaretAt({px, py, 0});
      opened->ShowCaret();
      editor.Context().ShowCaret();
    }
    return 0;
  }
  // Reached when no text could be opened at the click. It may still refuse, with a message, and
  // then no caret is shown.
  if (manager->CreateParagraph(px, py)) {
    editor.Current()->ShowCaret();
    editor.Context().ShowCaret();
  }
  return 0;
}

int PEDText::KeyPressed(WUXKeyEvent* key) {
  PEDTextEditor& editor = manager->Editor();
  TXTParagraph* p = editor.Current();
  // Without an open text the keys are not the mode's.
  if (!key || !p) return 0;
  switch (key->GetKey()) {
    case WUXKeyBackSpace:
      editor.Backspace();
      break;
    case WUXKeyLeft:
      p->CaretLeft();
      break;
    case WUXKeyRight:
      p->CaretRight();
      break;
    case WUXKeyUp:
      p->CaretUp();
      break;
    case WUXKeyDown:
      p->CaretDown();
      break;
    case WUXKeyHome:
      p->CaretHome();
      break;
    case WUXKeyEnd:
      p->CaretEnd();
      break;
    default:
      // Codes 32 to 255 go in as one character each, so key 65 inserts "A". Lower codes are
      // ignored; Enter and Delete have methods of their own.
      if (key->GetKey() >= 32 && key->GetKey() < 256) {
        const char one[2] = {static_cast<char>(key->GetKey()), 0};
        editor.InsertText(one);
      }
      break;
  }
  return 0;
}

// Ends the curve while one is being digitized; otherwise it starts a new line in the open text.
int PEDText::EnterPressed(WUXKeyEvent*) {
  if (manager->IsPickingLine())
    FinishCurve();
  else if (manager->Editor().Current())
    manager->Editor().InsertText("\n");
  return 0;
}

void PEDText::FinishCurve() {
  // Comes first, so Enter ends the waiting state even if no point was set.
  manager->StopPickingLine();
  if (!curve) return;
  int count = 0;
  GDBVertex* vertices = curve->GetVertices(&count);
  std::vector<GDBVertex> paper;
  for (int i = 0; vertices && i < count; ++i) {
    GDBVertex p{0, 0, 0};
    // The points were kept in view positions and are turned into paper points only now, using the
    // view as it stands at Enter.
    if (ViewToPaper(vertices[i].x, vertices[i].y, &p.x, &p.y)) paper.push_back(p);
  }
  // The array from GetVertices belongs to the caller and is released with free; free also accepts
  // null.
  free(vertices);
  // A curve needs two points. With fewer the text stays as it was, but digitizing still ends and
  // the curve is emptied.
  if (paper.size() >= 2)
    manager->Editor().FitParagraphOnCurved(paper.data(), static_cast<int>(paper.size()), manager->GetSmooth());
  manager->RefreshButtons(1);
  curve->Reset();
}

// Gives up the curve and leaves the open text unchanged.
void PEDText::CancelCurve() {
  manager->StopPickingLine();
  if (curve) curve->Reset();
}

int PEDText::DeletePressed(WUXKeyEvent*) {
  if (manager->Editor().Current()) manager->Editor().Delete();
  return 0;
}

// Works in two stages: while a curve is digitized Escape drops just the curve, and the next one
// closes the text. The mode itself stays current.
int PEDText::EscapePressed(WUXKeyEvent*) {
  if (manager->IsPickingLine())
    CancelCurve();
  else
    manager->Editor().CloseParagraph();
  return 0;
}

// The manager tells its followers (the viewer's New Text button) when
// its mode starts and ends.
void PEDText::EnteringMode() {
  PEDMode::EnteringMode();
  manager->RefreshButtons(1);
  manager->RememberDrawingRepCode();
  // Sent last, so that followers find the buttons and the drawing code already set up.
  manager->SendEvent(new PEDEnteringModeEvent(manager));
}

void PEDText::LeavingMode() {
  // Closed before the drawing code is put back, so what the editor does with its text still
  // happens under the mode's settings and the old code has the last word.
  manager->Editor().CloseParagraph();
  manager->RefreshButtons(0);
  manager->RestoreDrawingRepCode();
  PEDMode::LeavingMode();
  manager->SendEvent(new PEDLeavingModeEvent(manager));
}

// The curve being digitized is drawn inverted: before the view repaints,
// the digitizer takes off what is on screen, and after it draws itself
// again, whole after a scroll. Its points follow the view by themselves.
void PEDText::ImpendingRefresh(XOMRect* rect) {
  // The scroll offsets tell the digitizer how far the view's content has shifted since it last
  // drew.
  if (curve && curve->GetVertexCount() > 0) curve->ImpendingRefresh(rect, GetScrollX(), GetScrollY());
  // Off the screen before the repaint; CompletedRefresh puts it back if a text is open.
  manager->Editor().Context().HideCaret();
}

void PEDText::CompletedRefresh(XOMRect* rect) {
  if (curve && curve->GetVertexCount() > 0) curve->CompletedRefresh(rect, GetScrollX(), GetScrollY());
  // The base clears the scroll offsets.
  PEDMode::CompletedRefresh(rect);
  if (manager->Editor().Current()) manager->Editor().Context().ShowCaret();
}
