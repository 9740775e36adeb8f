// The text editor: opening, creating and closing text shapes and the
// writes of their text, anchor and angle with undo.
#include "cv/editing/pedtexteditor.h"

#include <cmath>
#include <cstring>

#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/omxrst/artpart.h"
#include "base/omxrst/artregistry.h"
#include "base/omxrst/artstyle.h"
#include "base/omxrst/fonts.h"
#include "base/omxrst/rsttable.h"
#include "base/render/objects/tyrnundo.h"
#include "base/xom/events.h"
#include "cv/app/mapevents.h"
#include "cv/editing/txtline.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/rst.h"

namespace {

// The values start at 1 so that 0 in lastStep matches no kind. Setting lastStep to 0 therefore
// makes the next Step open a new undo step whatever its kind.
enum { kStepText = 1, kStepAngle = 2, kStepMove = 3, kStepCreate = 4, kStepFit = 5 };

GDBLayer_t* DataOf(TYRNMapVectorLayer* layer) { return layer ? layer->GetGDBLayer() : nullptr; }

}  // namespace

// A field index below 0 means that the layer has no such field; 0 is a valid index. A null layer,
// or one without layer data, also answers 0, so callers need no null check of their own.
int TXTLayerHasTextField(TYRNMapVectorLayer* layer) {
  GDBLayer_t* gdb = DataOf(layer);
  return gdb && gdb->nTextField >= 0;
}

int TXTLayerHasRepCodeField(TYRNMapVectorLayer* layer) {
  GDBLayer_t* gdb = DataOf(layer);
  return gdb && gdb->nREPCodeField >= 0;
}

int TXTLayerHasAngleField(TYRNMapVectorLayer* layer) {
  GDBLayer_t* gdb = DataOf(layer);
  return gdb && gdb->nAngleField >= 0;
}

// ------------------------------------------------------------ shape store

void TXTLayerShape::Step(int kind, const char* label) {
  // Consecutive writes of one kind share an undo step. Three text writes in a row call
  // StartNewUndoStep once but UndoMark three times, and an angle write after them opens the next
  // step. The layer is dereferenced here unchecked, so each writer tests it before calling.
  if (lastStep != kind)
    if (TYRNUndoManager* undo = TYRNUndoManager::Get()) undo->StartNewUndoStep(label, layer);
  lastStep = kind;
  layer->UndoMark();
}

// The result is a copy, and a null text from the layer becomes an empty string, so a caller cannot
// tell a shape without text from one with an empty text.
std::string TXTLayerShape::ShapeText() {
  const char* text = layer ? layer->GetShapeText(shapeId) : nullptr;
  return text ? text : "";
}

int TXTLayerShape::WriteShapeText(const char* text) {
  if (!layer || shapeId < 0 || !TXTLayerHasTextField(layer)) return 0;
  Step(kStepText, "@TextEditorSetText:Type Text");
  layer->SetShapeText(shapeId, text, 1);
  return 1;
}

int TXTLayerShape::WriteAngle(double angle) {
  if (!layer || shapeId < 0 || !TXTLayerHasAngleField(layer)) return 0;
  double old = 0;
  // An angle within 1e-9 of the stored one counts as unchanged and returns 0 before Step, so it
  // leaves no empty step in the undo list. Rotate sees the same 0 as for a layer without an angle
  // field.
  if (layer->GetShapeAngle(shapeId, &old) && std::fabs(old - angle) < 1e-9) return 0;
  Step(kStepAngle, "@TextEditorRotate:Rotate Text");
  layer->SetShapeAngle(shapeId, angle);
  return 1;
}

int TXTLayerShape::WriteAnchor(const GDBVertex& paper) {
  TYRNMapArea* area = layer ? layer->GetArea() : nullptr;
  if (!area || shapeId < 0) return 0;
  GDBVertex v{0, 0, 0};
  // The editor works in paper units while shapes hold the layer's own coordinates, so each write
  // converts on the way in and PaperVertices converts on the way out.
  area->PaperToLayerGeoref(paper.x, paper.y, layer, &v.x, &v.y);
  Step(kStepMove, "@TextEditorMove:Move Text");
  layer->SetShapeVertices(shapeId, 1, &v);
  return 1;
}

int TXTLayerShape::WriteMoved(const GDBVertex& paper, double angle, const char* label) {
  TYRNMapArea* area = layer ? layer->GetArea() : nullptr;
  if (!area || shapeId < 0) return 0;
  GDBVertex v{0, 0, 0};
  area->PaperToLayerGeoref(paper.x, paper.y, layer, &v.x, &v.y);
  // Clearing lastStep before Step stops this move from joining an earlier one, and clearing it
  // again afterwards stops a later move from joining this one. Anchor and angle are both written
  // after that single Step, so one undo takes back both.
  lastStep = 0;
  Step(kStepMove, label);
  lastStep = 0;
  layer->SetShapeVertices(shapeId, 1, &v);
  if (TXTLayerHasAngleField(layer)) layer->SetShapeAngle(shapeId, angle);
  return 1;
}

// Replaces all vertices of the shape. With move set, the write may join a preceding move step;
// otherwise it gets a step of its own. No points, no area or no shape returns 0 with nothing
// changed.
int TXTLayerShape::WriteVertices(const std::vector<GDBVertex>& paper, const char* label, int move) {
  TYRNMapArea* area = layer ? layer->GetArea() : nullptr;
  if (!area || shapeId < 0 || paper.empty()) return 0;
  std::vector<GDBVertex> v(paper.size(), GDBVertex{0, 0, 0});
  for (size_t i = 0; i < paper.size(); ++i) area->PaperToLayerGeoref(paper[i].x, paper[i].y, layer, &v[i].x, &v[i].y);
  if (move) {
    Step(kStepMove, label);
  } else {
    // Each fit or straightening is a step of its own.
    lastStep = 0;
    Step(kStepFit, label);
    lastStep = 0;
  }
  layer->SetShapeVertices(shapeId, static_cast<int>(v.size()), v.data());
  // For a fitted text the direction of each character lies in its points, and a straightened text
  // starts level, so an angle left from before must not stay in the field.
  if (TXTLayerHasAngleField(layer)) layer->SetShapeAngle(shapeId, 0);
  return 1;
}

// Returns an empty vector when the layer, its area or the shape is missing, so callers can loop
// over the result without a check.
std::vector<GDBVertex> TXTLayerShape::PaperVertices() const {
  std::vector<GDBVertex> paper;
  TYRNMapArea* area = layer ? layer->GetArea() : nullptr;
  int count = 0;
  const GDBVertex* v = area && shapeId >= 0 ? GDBGetVerticesRef(layer->GetGDBLayer(), shapeId, &count) : nullptr;
  for (int i = 0; v && i < count; ++i) {
    GDBVertex p{0, 0, 0};
    area->LayerGeorefToPaper(layer, v[i].x, v[i].y, &p.x, &p.y);
    paper.push_back(p);
  }
  return paper;
}

// ----------------------------------------------------------------- editor

PEDTextEditor::PEDTextEditor(TYRNMap* map)
    : map(map), context(map, &converter), allocator(std::make_unique<TXTAllocator>()) {
  converter.Create(&context, nullptr);
}

PEDTextEditor::~PEDTextEditor() {
  UnwatchAll();
  // The paragraphs give their lines back to the allocator before it goes.
  open.clear();
}

void PEDTextEditor::SetMap(TYRNMap* newMap) {
  if (newMap == map) return;
  // The open texts must be closed while their layers are still watched and in use, since closing
  // an empty text deletes its shape from the layer.
  CloseAll();
  UnwatchAll();
  map = newMap;
}

void PEDTextEditor::LayerCB(XOMEvent* event) {
  auto* editor = static_cast<PEDTextEditor*>(event->GetUserData());
  auto* layer = dynamic_cast<TYRNMapVectorLayer*>(event->GetSource());
  // One callback serves three events. A restored state reopens the current text, a modified layer
  // restyles it, and the remaining one, the layer's destruction, drops everything held for it.
  if (!layer) return;
  if (event->GetCode() == VLYRRestoreStateEvent::Code)
    editor->ReopenCurrent(layer);
  else if (event->GetCode() == LYRModifiedEvent::Code)
    editor->Restyle(layer);
  else
    editor->ForgetLayer(layer);
}

void PEDTextEditor::Watch(TYRNMapVectorLayer* layer) {
  if (!layer) return;
  // A layer is entered once however many of its texts are opened; a second registration would run
  // LayerCB twice for each event.
  for (TYRNMapVectorLayer* w : watched)
    if (w == layer) return;
  watched.push_back(layer);
  layer->AddCallback(VLYRRestoreStateEvent::Code, LayerCB, EvImmediate, nullptr, this);
  layer->AddCallback(WObjectDestroyEvent::Code, LayerCB, EvImmediate, nullptr, this);
  layer->AddCallback(LYRModifiedEvent::Code, LayerCB, EvNormal, nullptr, this);
}

void PEDTextEditor::UnwatchAll() {
  // One call with code -1 and EvAny takes back the three registrations made in Watch, which differ
  // in code and in phase.
  for (TYRNMapVectorLayer* layer : watched) layer->RemoveCallback(-1, LayerCB, EvAny, nullptr, this);
  watched.clear();
}

void PEDTextEditor::ReopenCurrent(TYRNMapVectorLayer* layer) {
  // Only the current text is read again, and only when the restored layer is its own. If the undo
  // removed the shape, the text stays closed.
  if (!current || current->shape->Layer() != layer) return;
  const int id = current->shape->ShapeId();
  int count = 0;
  const bool exists = id >= 0 && GDBGetVerticesRef(layer->GetGDBLayer(), id, &count) && count > 0;
  // Dropped without the empty-text rule: the undo decides what the shape
  // holds.
  const int caret = context.IsCaretShown();
  // The caret state is read before this call because Drop hides the caret. Since current is null
  // afterwards, the CloseParagraph inside OpenShape returns at once and cannot delete the shape
  // that was just restored.
  Drop(current);
  if (exists && OpenShape(layer, id) && caret) context.ShowCaret();
}

void PEDTextEditor::ForgetLayer(TYRNMapVectorLayer* layer) {
  // Drop erases from the vector being walked. Going from the end keeps the indexes still to be
  // visited valid. Nothing is written to the layer, which may be on its way out.
  for (size_t i = open.size(); i-- > 0;)
    if (open[i]->shape->Layer() == layer) Drop(open[i].get());
  for (auto it = watched.begin(); it != watched.end(); ++it)
    if (*it == layer) {
      layer->RemoveCallback(-1, LayerCB, EvAny, nullptr, this);
      watched.erase(it);
      return;
    }
}

// Makes the entry for a shape and sets it as current. The caller must already have closed or
// dropped the previous text, because current is simply overwritten here.
PEDTextEditor::Open* PEDTextEditor::Build(TYRNMapVectorLayer* layer, int shapeId, const GDBVertex& anchor,
                                          const std::string& text) {
  auto entry = std::make_unique<Open>();
  entry->shape = std::make_unique<TXTLayerShape>(layer, shapeId);
  // A text shorter than kTXTEditableLimit gets the allocator for its lines; one of exactly that
  // length or longer gets none and is handled as a block. Import uses the same strict comparison,
  // so both agree at the limit.
  TXTAllocator* pool = text.size() < kTXTEditableLimit ? allocator.get() : nullptr;
  double angle = 0;
  if (layer && shapeId >= 0 && layer->GetShapeAngle(shapeId, &angle))
    context.SetAngle(angle);
  else
    context.SetAngle(0);
  entry->paragraph = std::make_unique<TXTParagraph>(&context, pool, entry->shape.get(), anchor);
  Open* made = entry.get();
  open.push_back(std::move(entry));
  Watch(layer);
  current = made;
  converter.SetParagraph(made->paragraph.get());
  if (!text.empty()) made->paragraph->SetText(text.c_str());
  made->paragraph->CaretEnd();
  return made;
}

// Destroys the entry without writing to the shape or applying the empty-text rule. The converter
// and the caret are released first, as they would otherwise refer to a paragraph that is gone.
// Pointers to the entry's paragraph or shape are invalid afterwards.
void PEDTextEditor::Drop(Open* entry) {
  if (!entry) return;
  if (entry == current) {
    current = nullptr;
    converter.SetParagraph(nullptr);
    context.HideCaret();
  }
  for (auto it = open.begin(); it != open.end(); ++it)
    if (it->get() == entry) {
      open.erase(it);
      return;
    }
}

int PEDTextEditor::CreateAt(TYRNMapVectorLayer* layer, double paperX, double paperY, const char* repCode) {
  // The open text is closed before the checks, so a refused creation ends it too. The result is
  // the new shape's id, or -1 when refused; 0 can be a valid id.
  CloseParagraph();
  TYRNMapArea* area = layer ? layer->GetArea() : nullptr;
  if (!area || !TXTLayerHasTextField(layer)) return -1;
  GDBVertex v{0, 0, 0};
  area->PaperToLayerGeoref(paperX, paperY, layer, &v.x, &v.y);
  if (TYRNUndoManager* undo = TYRNUndoManager::Get())
    undo->StartNewUndoStep("@TextMgrCreateParagraph:Create Text", layer);
  layer->UndoMark();
  int id = layer->AddShape(-1, 1, &v, repCode, 0);
  if (id < 0) return -1;
  Build(layer, id, {paperX, paperY, 0}, "");
  return id;
}

int PEDTextEditor::OpenShape(TYRNMapVectorLayer* layer, int shapeId) {
  GDBLayer_t* gdb = DataOf(layer);
  TYRNMapArea* area = layer ? layer->GetArea() : nullptr;
  if (!gdb || !area || shapeId < 0) return 0;
  const char* stored = layer->GetShapeText(shapeId);
  std::string text = stored ? stored : "";
  // Tested before CloseParagraph, so a text that is too long is refused while the current one
  // stays open. A length of exactly kTXTBlockLimit is still accepted.
  if (text.size() > kTXTBlockLimit) return 0;
  CloseParagraph();
  int count = 0;
  const GDBVertex* v = GDBGetVerticesRef(gdb, shapeId, &count);
  GDBVertex anchor{0, 0, 0};
  if (v && count > 0) area->LayerGeorefToPaper(layer, v[0].x, v[0].y, &anchor.x, &anchor.y);
  Open* made = Build(layer, shapeId, anchor, text);
  // A text on a curve keeps two points per character.
  if (count > 1 && !made->paragraph->IsBlock()) made->paragraph->LayOutFitted(made->shape->PaperVertices());
  return made->paragraph->IsBlock() ? 2 : 1;
}

void PEDTextEditor::CloseParagraph() {
  if (!current) return;
  Open* entry = current;
  TXTParagraph* p = entry->paragraph.get();
  TXTLayerShape* s = entry->shape.get();
  // A text placed and never typed into leaves no empty shape behind.
  if (!p->IsBlock() && p->IsEmpty() && s->Layer() && s->ShapeId() >= 0) {
    if (TYRNUndoManager* undo = TYRNUndoManager::Get())
      undo->StartNewUndoStep("@TextEditorDeleteEmpty:Delete Empty Text", s->Layer());
    s->Layer()->UndoMark();
    s->Layer()->DeleteShape(s->ShapeId());
  }
  // The shape object belongs to the entry, so it has to be closed before Drop destroys both.
  s->Close();
  Drop(entry);
}

void PEDTextEditor::CloseAll() {
  // Only the current text goes through the empty-text rule; other entries are released as they
  // are.
  CloseParagraph();
  current = nullptr;
  open.clear();
}

int PEDTextEditor::InsertText(const char* bytes) {
  // Typing replaces a selection. DeleteSelection rebuilds the paragraph through SetText, so
  // Current() is asked for only afterwards.
  DeleteSelection();
  return Current() ? Current()->InsertText(bytes) : TXT_REFUSED;
}

int PEDTextEditor::Backspace() {
  if (DeleteSelection()) return TXT_DELETED;
  return Current() ? Current()->Backspace() : TXT_REFUSED;
}

int PEDTextEditor::Delete() {
  if (DeleteSelection()) return TXT_DELETED;
  return Current() ? Current()->Delete() : TXT_REFUSED;
}

int PEDTextEditor::StartSelection(const GDBVertex& paper) { return Current() && Current()->StartSelection(paper); }

void PEDTextEditor::ExtendSelection(const GDBVertex& paper) {
  if (TXTParagraph* p = Current()) p->ExtendSelection(paper);
}

int PEDTextEditor::DeleteSelection() {
  TXTParagraph* p = Current();
  if (!p || p->IsBlock() || p->IsFitted() || !p->HasSelection()) return 0;
  // The anchor is only a starting value; TextWithoutSelection receives the address and can put the
  // place of the first removed character there, which is needed once the old paragraph is gone.
  GDBVertex first = p->Anchor();
  const std::string text = p->TextWithoutSelection(&first);
  p->ClearHighlights();
  SetText(text.c_str(), 1);
  // Just above the baseline, at the left edge of the first character gone.
  if (TXTParagraph* rebuilt = Current())
    if (!rebuilt->IsBlock()) rebuilt->PlaceCaretAt({first.x, first.y + 1e-6, 0});
  return 1;
}

// Replaces the whole text by dropping the current entry and building a new one on the same shape
// and anchor. Without force, a text equal to the stored one returns 0 and keeps the entry. After a
// 1, paragraph and shape pointers taken earlier are invalid and must be fetched again.
int PEDTextEditor::SetText(const char* text, int force) {
  if (!current || !text) return 0;
  TXTLayerShape* s = current->shape.get();
  if (!force && s->ShapeText() == text) return 0;
  if (std::strlen(text) > kTXTBlockLimit) return 0;
  TYRNMapVectorLayer* layer = s->Layer();
  int id = s->ShapeId();
  GDBVertex anchor = current->paragraph->Anchor();
  // Layer, id and anchor are copied out above because the entry that holds them ends here.
  Drop(current);
  // The text goes to the shape first, so that a block keeps it too.
  TXTLayerShape writer(layer, id);
  writer.WriteShapeText(text);
  Build(layer, id, anchor, text);
  return 1;
}

namespace {

const ARTPart_t* TextPartOf(const ARTStyle_t* style) {
  for (int i = 0; style && i < style->partCount; ++i)
    if (style->parts[i] && ARTGetPrimType(style->parts[i]->primitive) == 4) return style->parts[i];
  return nullptr;
}

}  // namespace

void PEDTextEditor::UseStyle(const ARTStyle_t* style) {
  const ARTPart_t* part = TextPartOf(style);
  const char* font = nullptr;
  // ARTGetPartParam reports success as 0. A style without a usable font falls back to the first
  // registered one, while a missing or non-positive size leaves the context's size as it was.
  if (!(part && ARTGetPartParam(part, 16, &font) == 0 && font && context.SetFont(font)))
    if (OMXFont_t* first = OMXGetFirstFont()) context.SetFont(first->name);
  double size = 0;
  if (part && ARTGetPartParam(part, 17, &size) == 0 && size > 0) context.SetSize(size);
}

int PEDTextEditor::SetRepCode(const char* name) {
  if (!name) {
    repCode.clear();
    return 0;
  }
  // The name is kept even when no text is open or its style has no text part; in those cases the
  // result is 0 and no shape is touched.
  repCode = name;
  TXTLayerShape* s = CurrentShape();
  TYRNMapVectorLayer* layer = s ? s->Layer() : nullptr;
  RSTAbstract* rst = layer ? layer->GetActiveRST() : nullptr;
  ARTStyle_t* style = rst ? rst->GetStyleByKey(name) : nullptr;
  if (!TextPartOf(style)) return 0;
  layer->SetDrawingRepCode(name);
  layer->SetShapeRepCode(s->ShapeId(), name);
  UseStyle(style);
  // Laid out again in the new font and size; the text itself is unchanged
  // and so writes nothing.
  SetText(s->ShapeText().c_str(), 1);
  return 1;
}

void PEDTextEditor::Restyle(TYRNMapVectorLayer* layer) {
  TXTLayerShape* s = CurrentShape();
  if (!s || s->Layer() != layer || !layer) return;
  RSTComposite* tables = layer->GetComposite();
  ARTStyle_t* style = tables ? tables->GetShapeStyle(layer->GetGDBLayer(), s->ShapeId(), 0, 0) : nullptr;
  if (!TextPartOf(style)) return;
  UseStyle(style);
  // The text is the stored one, so without force SetText would return early and the new font and
  // size would not be laid out.
  SetText(s->ShapeText().c_str(), 1);
}

int PEDTextEditor::Import(const char* bytes) {
  if (!current || !bytes) return 0;
  std::string text = current->shape->ShapeText();
  if (text.size() + std::strlen(bytes) > kTXTBlockLimit) return 0;
  // The old and new lengths are added up. Below the editable limit the bytes are typed in glyph by
  // glyph at the caret, without carriage returns; from the limit on they are appended to the
  // stored text and the whole is set at once.
  if (text.size() + std::strlen(bytes) < kTXTEditableLimit && !current->paragraph->IsBlock()) {
    for (const char* p = bytes; *p;) {
      char glyph[3];
      int n = TXTNextGlyph(p, glyph);
      if (glyph[0] != '\r') current->paragraph->InsertText(glyph);
      p += n;
    }
    return 1;
  }
  return SetText((text + bytes).c_str(), 1);
}

int PEDTextEditor::Rotate(double angle) {
  if (!current) return 0;
  // The shape is written first, and the paragraph turns only if that succeeded, so the screen does
  // not show an angle the layer did not take.
  if (!current->shape->WriteAngle(angle)) return 0;
  current->paragraph->SetAngle(angle);
  return 1;
}

int PEDTextEditor::MoveBy(double dx, double dy) {
  if (!current) return 0;
  TXTParagraph* p = current->paragraph.get();
  p->MoveBy(dx, dy);
  // A fitted text has two points per character, so every stored point is shifted and written back;
  // any other text needs only its anchor. Successive calls can share one undo step, as both
  // writers use the move kind.
  if (p->IsFitted()) {
    std::vector<GDBVertex> points = current->shape->PaperVertices();
    for (GDBVertex& v : points) v.x += dx, v.y += dy;
    return current->shape->WriteVertices(points, "@TextEditorMove:Move Text", 1);
  }
  return current->shape->WriteAnchor(p->Anchor());
}

int PEDTextEditor::FitParagraphOnCurved(TYRNMapVectorLayer* lineLayer, int lineId, int smooth) {
  TYRNMapArea* area = lineLayer ? lineLayer->GetArea() : nullptr;
  if (!area || lineId < 0) return 0;
  int count = 0;
  const GDBVertex* v = GDBGetVerticesRef(lineLayer->GetGDBLayer(), lineId, &count);
  if (!v || count < 2) return 0;
  std::vector<GDBVertex> paper(count, GDBVertex{0, 0, 0});
  // The line may lie in another layer than the text, with other coordinates. Paper units are the
  // common ground on which the fit is computed.
  for (int i = 0; i < count; ++i) area->LayerGeorefToPaper(lineLayer, v[i].x, v[i].y, &paper[i].x, &paper[i].y);
  return FitParagraphOnCurved(paper.data(), count, smooth);
}

int PEDTextEditor::FitParagraphOnCurved(const GDBVertex* paper, int count, int smooth) {
  TXTParagraph* paragraph = Current();
  TXTLayerShape* shape = CurrentShape();
  if (!paragraph || !shape || !paper || count < 2) return 0;
  std::vector<GDBVertex> placed;
  // Nothing is written when the fit fails, so the shape keeps its former points.
  if (!paragraph->FitOnCurve(paper, count, smooth, &placed)) return 0;
  shape->WriteVertices(placed, "TextEditor::FitParagraphOnCurved()");
  shape->Close();
  return 1;
}

int PEDTextEditor::UnFitParagraphFomCurved() {
  TXTParagraph* paragraph = Current();
  TXTLayerShape* shape = CurrentShape();
  if (!paragraph || !shape) return 0;
  // A text box is laid out again from its text; any other text only when
  // it was fitted.
  const int straightened = paragraph->Straighten();
  if (!straightened && !paragraph->IsTextBox()) return 0;
  // One vertex replaces the two per character. OpenShape tells a fitted text by a count above 1,
  // so the text will open as a straight one from now on.
  shape->WriteVertices({paragraph->Anchor()}, "TextEditor::UnFitParagraphFomCurved()");
  if (paragraph->IsTextBox()) SetText(paragraph->GetText().c_str(), 1);
  shape->Close();
  paragraph->ShowCaret();
  return 1;
}

void PEDTextEditor::SetJustification(int mode, double width) {
  context.SetTextBoxMode(mode, width);
  // The mode goes to the shared context even with no text open; of its values only 3 turns the
  // current text into a text box.
  if (TXTParagraph* paragraph = Current()) paragraph->SetTextBox(mode == 3);
}

// ------------------------------------------------------------------ drags

namespace {

// Angle in radians from before to now, seen from centre: around (0,0), going from (1,0) to (0,1)
// gives about 1.571. It is not normalized, so a step from 3.1 to -3.1 gives -6.2, which turns to
// the same place as about 0.083.
double Swept(const GDBVertex& now, const GDBVertex& before, const GDBVertex& centre) {
  return std::atan2(now.y - centre.y, now.x - centre.x) - std::atan2(before.y - centre.y, before.x - centre.x);
}

}  // namespace

int PEDTextEditor::HitAnchor(const GDBVertex& paper, double tolerance) {
  TXTParagraph* p = Current();
  return p && !p->IsFitted() && p->HitAnchor(paper, tolerance);
}

int PEDTextEditor::HitRotateHandle(const GDBVertex& paper, double tolerance) {
  TXTParagraph* p = Current();
  // Without an angle field the turn could not be stored, so the handle is not offered. A fitted
  // text is turned by its characters instead.
  return p && !p->IsFitted() && TXTLayerHasAngleField(CurrentShape()->Layer()) && p->HitRotateHandle(paper, tolerance);
}

int PEDTextEditor::GrabCharAtOrigin(const GDBVertex& paper, double tolerance) {
  TXTParagraph* p = Current();
  return p && p->IsFitted() && !p->IsBlock() && p->GrabCharAtOrigin(paper, tolerance);
}

int PEDTextEditor::GrabCharInDrawingFrame(const GDBVertex& paper, double tolerance) {
  TXTParagraph* p = Current();
  return p && p->IsFitted() && !p->IsBlock() && p->GrabCharInDrawingFrame(paper, tolerance);
}

int PEDTextEditor::GetDragOrigin(GDBVertex* paper, double tolerance) {
  TXTParagraph* p = Current();
  return p && p->DragOrigin(paper, tolerance);
}

void PEDTextEditor::DragMove(double dx, double dy) {
  // Moves only the paragraph on screen. The shape keeps its old place until CommitMove, which is
  // what lets a drag be abandoned.
  if (TXTParagraph* p = Current(); p && !p->IsFitted()) {
    p->MoveBy(dx, dy);
    p->ShowCaret();
  }
}

void PEDTextEditor::MoveGrabbed(double dx, double dy) {
  if (TXTParagraph* p = Current()) p->MoveGrabbed(dx, dy);
}

void PEDTextEditor::MoveAll(double dx, double dy) {
  if (TXTParagraph* p = Current()) p->MoveAll(dx, dy);
}

void PEDTextEditor::DragRotate(const GDBVertex& now, const GDBVertex& before) {
  TXTParagraph* p = Current();
  if (!p || p->IsFitted()) return;
  const GDBVertex centre = p->Anchor();
  p->DragRotate(Swept(now, before, centre), centre);
  p->ShowCaret();
}

void PEDTextEditor::RotateGrabbed(const GDBVertex& now, const GDBVertex& before) {
  TXTParagraph* p = Current();
  if (!p || p->Grabbed() < 0) return;
  // Fitted points come in pairs, the character's origin first. Character 3 has points 6 and 7, and
  // turns about point 6. A negative Grabbed() means none is held and must not reach this index.
  const GDBVertex centre = p->FittedPoints()[2 * static_cast<size_t>(p->Grabbed())];
  p->RotateGrabbed(Swept(now, before, centre));
}

void PEDTextEditor::RotateAll(const GDBVertex& now, const GDBVertex& before) {
  if (TXTParagraph* p = Current()) p->RotateAll(Swept(now, before, p->Anchor()));
}

int PEDTextEditor::CommitMove(const char* label) {
  TXTParagraph* p = Current();
  TXTLayerShape* s = CurrentShape();
  TYRNMapVectorLayer* layer = s ? s->Layer() : nullptr;
  TYRNMapArea* area = layer ? layer->GetArea() : nullptr;
  if (!p || !area) return 0;
  const double at[3] = {p->Anchor().x, p->Anchor().y, 0};
  // An anchor dropped outside the area cancels the whole drag and returns 0.
  if (!area->ContainsPaperPoint(at)) {
    // Read back from the shape, which still holds the place before the drag.
    const int id = s->ShapeId();
    OpenShape(layer, id);
    return 0;
  }
  s->Close();
  // A fitted text writes all its points, any other its anchor together with its angle, so one
  // commit covers both a move and a turn.
  const int written =
      p->IsFitted() ? s->WriteVertices(p->FittedPoints(), label, 1) : s->WriteMoved(p->Anchor(), p->GetAngle(), label);
  s->Close();
  p->Ungrab();
  return written;
}
