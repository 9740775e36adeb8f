// The options window's page of the default styles new vector layers get (points, lines, polygons): a preview of
// each, a chooser to change it, and whether new layers cycle its colour.
#include "cv/styles/defaultreppage.h"

#include <cstdint>
#include <string>

#include "base/low/debug.h"
#include "base/low/nls.h"
#include "base/omxrst/artpart.h"
#include "base/omxrst/artstyle.h"
#include "base/xom/omxcolor.h"
#include "cv/app/appevents.h"
#include "cv/app/tkvapp.h"
#include "cv/app/uniquepanel.h"
#include "cv/mapmodel/initialdisplay.h"
#include "cv/mapmodel/rstdefault.h"
#include "cv/mapmodel/rstpreview.h"
#include "cv/styles/chooserpanels.h"
#include "cv/viewer/appoptionpages.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/pixmap.h"

namespace {

// A row's index is the kind number the whole page runs on: it picks the widgets and the chooser
// slot, travels through callbacks as user data, and serves as the style's code in the default
// table. Reordering the rows therefore means checking StoredCycleFlag and the codes behind the
// keys as well.
struct Kind {
  const char* key;
  const char* radioName;
  // The radio button's text, also the change button's before "...".
  const char* text;
  const char* changeName;
  const char* checkName;
};
const Kind kKindRows[DefaultRepPreviewArea::kKinds] = {
    {"Default-Point", "PointRB", "@@Points", "PointChangeB", "PointCK"},
    {"Default-Line", "LineRB", "@@Lines", "LineChangeB", "LineCK"},
    {"Default-Polygon", "PolyRB", "@@Polygons", "AreaChangeB", "PolyCK"},
};
constexpr int kPreviewSize = 150;
// Any family: the chooser takes it from the style of the code.
constexpr int kAnyFamily = 6;
constexpr const char* kChooserClass = "CREStyleChooserPanel";

TYRNInitialDisplay* Display() { return TYRNInitialDisplay::GetInitialDisplay(); }

// Kinds other than 0 and 1 fall through to the polygon switch, so callers pass a kind already in
// range.
int StoredCycleFlag(int kind) {
  TYRNInitialDisplay* display = Display();
  if (kind == 0) return display->GetPointCycleColour();
  if (kind == 1) return display->GetLineCycleColour();
  return display->GetAreaCycleColour();
}

}  // namespace

DefaultRepPreviewArea::DefaultRepPreviewArea(WUXParent* parent, const char* name, const char* title)
    : AppOptionPage(parent, name, title) {
  SetHelpTopic("Vezide_Rozezi|App_Option_Panel|Default_Representation");
  auto* types = new WUXArea(this, "DataTypeA", wuxTitle, "@DataType:Data Type", wuxEnd);
  kinds = new WUXRadioManager(types, "PrimitiveRM", wuxEnd);
  auto* cycleLabel = new WUXLabel(types, "CheckBoxL", wuxText, "@InitialDisplay-CheckBox-CoCycle:Cycle colors", wuxEnd);
  WUXRadioButton* radios[kKinds] = {};
  for (int i = 0; i < kKinds; ++i) {
    radios[i] = new WUXRadioButton(types, kKindRows[i].radioName, wuxText, kKindRows[i].text, wuxEnd);
    kinds->AddRadioButton(radios[i]);
    // The lookup gets the bare key, such as "@@Points", and the dots are added to its result; with
    // the dots attached it would be a different key.
    const std::string text = std::string(NLSLookup(kKindRows[i].text)) + "...";
    change[i] = new WUXButton(types, kKindRows[i].changeName, wuxText, text.c_str(), wuxEnd);
    cycle[i] = new WUXCheckBox(types, kKindRows[i].checkName, wuxText, "", wuxEnd);
  }
  auto* blank = new WUXLabel(types, "BlankL", wuxText, "", wuxEnd);
  auto* blank2 = new WUXLabel(types, "Blank2L", wuxText, "", wuxEnd);
  // Three elements make a row: the two blank labels push the cycle heading over the third column,
  // where the check boxes of the following rows stand.
  WUXArrangeGrid(WUXOHorizontal, 3, 0, 0, wuxElement, blank, wuxElement, blank2, wuxElement, cycleLabel, wuxElement,
                 radios[0], wuxElement, change[0], wuxElement, cycle[0], wuxElement, radios[1], wuxElement, change[1],
                 wuxElement, cycle[1], wuxElement, radios[2], wuxElement, change[2], wuxElement, cycle[2], wuxEnd);
  auto* previewArea = new WUXArea(this, "PreviewA", wuxTitle, "@@Preview", wuxEnd);
  pixmap = new WUXPixmap(previewArea, "ImagePixmapViewer", wuxEnd);
  pixmap->Resize(kPreviewSize, kPreviewSize);
  WUXArrangeGrid(WUXOHorizontal, 2, 0, 0, wuxElement, types, wuxElement, previewArea, wuxEnd);

  kinds->AddCallback(WUXValueChangedEvent::Code, KindCB, EvImmediate, this, nullptr);
  for (int i = 0; i < kKinds; ++i) {
    // The kind travels in the user data pointer and ChangeCB casts it back. The check boxes pass
    // nothing, since CycleCB asks for the current kind.
    change[i]->AddCallback(WUXSelectEvent::Code, ChangeCB, EvImmediate, this, reinterpret_cast<void*>(intptr_t(i)));
    cycle[i]->AddCallback(WUXSelectEvent::Code, CycleCB, EvImmediate, this, nullptr);
  }
  pixmap->AddCallback(WUXExposeEvent::Code, ExposeCB, EvImmediate, this, nullptr);
  Reset();
}

DefaultRepPreviewArea::~DefaultRepPreviewArea() {
  // Choosers go first, because their callbacks hold this page as target and would otherwise reach
  // it after its deletion.
  for (Panel*& chooser : choosers) DropChooser(chooser);
  delete drawer;
  drawer = nullptr;
  ARTDestroyStyle(edited);
  edited = nullptr;
}

void DefaultRepPreviewArea::Reset() {
  kinds->SetSelection(0, 0, 0);
  for (int i = 0; i < kKinds; ++i) cycle[i]->SetPressed(StoredCycleFlag(i), 0);
  // The working copy is reloaded before drawing: GetTable hands out the pointer it already has, so
  // DrawKind alone would show the earlier edits again.
  ShowKind(0);
  BeginEdit();
  DrawKind(0);
}

// Only the selected kind's change button and check box stay usable, which lets CycleCB take the
// current kind for the one whose box was toggled.
void DefaultRepPreviewArea::ShowKind(int kind) {
  for (int i = 0; i < kKinds; ++i) {
    change[i]->SetSensitive(i == kind);
    cycle[i]->SetSensitive(i == kind);
  }
}

// A selection outside the rows, such as -1, counts as kind 0, so the result can index the arrays
// directly.
int DefaultRepPreviewArea::CurrentKind() const {
  const int kind = kinds->GetSelection();
  return kind >= 0 && kind < kKinds ? kind : 0;
}

// Asking the template for its working copy reloads it: that happens here
// only, so that what the choosers change stays until Apply.
void DefaultRepPreviewArea::BeginEdit() { working = Display()->GetWorkingDefault(); }

RSTAbstract* DefaultRepPreviewArea::GetTable() {
  if (!working) BeginEdit();
  return working;
}

ARTStyle_t* DefaultRepPreviewArea::GetStyle(const char* kindName) {
  RSTAbstract* table = GetTable();
  const int code = RSTDefault::GetDefaultIndexByName(kindName);
  return table && code >= 0 ? table->GetStyleById(code) : nullptr;
}

void DefaultRepPreviewArea::DrawKind(int kind) {
  if (kind < 0 || kind >= kKinds) return;
  RSTAbstract* table = GetTable();
  ARTStyle_t* style = GetStyle(kKindRows[kind].key);
  if (!table || !style) return;
  if (cycle[kind]->GetPressed()) {
    // The next cycle colour is shown on a copy: the stored style keeps its
    // own colour, which only a new layer replaces.
    ARTStyle_t* copy = table->CreateStyleCopy(style);
    OMXColor2_t next{};
    // Without a next colour the copy is drawn with the colour it was copied with.
    if (copy && Display()->GetNextCycleColour(&next)) ARTSetStyleParam(copy, 0, 1, 14, ARTValue_t::Ptr(&next));
    DrawPreview(table, copy ? copy : style, kind);
    // The comparison gets the stored style, not the recoloured copy; otherwise the cycle colour
    // itself would count as a user's edit.
    NoteChange(style, 1);
    ARTDestroyStyle(copy);
    return;
  }
  DrawPreview(table, style, kind);
  NoteChange(style, 0);
}

// Compares the style with the copy OpenChooser took, and does nothing when there is none. A
// difference sets modified, which stays set until ApplyDefaults even if the style is changed back.
// With keep 0 the copy is then released, ending the comparison; with keep 1 it remains for later
// drawings.
void DefaultRepPreviewArea::NoteChange(ARTStyle_t* style, int keep) {
  if (!edited) return;
  if (ARTCompare2Style(edited, style) != 0) {
    modified = 1;
    if (keep) return;
    ARTDestroyStyle(edited);
    edited = nullptr;
  }
}

void DefaultRepPreviewArea::DrawPreview(RSTAbstract* table, ARTStyle_t* style, int repCode) {
  const OMXColor2_t* colour = nullptr;
  // The colour is noted before the pixmap is checked, so GetDrawnColour can answer even while
  // nothing can be painted yet.
  lastDrawn = style && ARTGetStyleParam(style, 0, 1, &colour) == 0 && colour;
  // Kept by value, because a cycling copy is destroyed right after its drawing.
  if (lastDrawn) lastColour = *colour;
  if (!pixmap->IsRealized()) return;
  // Created at the first drawing on a realized pixmap, whose size it takes, and reused until the
  // destructor deletes it.
  if (!drawer) drawer = new RSTPreview(pixmap, pixmap->GetXSize(), pixmap->GetYSize());
  // The preview draws a style of its table by code: the shown style, a
  // cycling copy perhaps, stands in for the code's own while it draws.
  ARTStyle_t* own = table->GetStyleById(repCode);
  // Identity is tested, not content: a copy goes through the part below even when it equals the
  // table's style.
  if (style == own) {
    drawer->DrawStyle(table, 1.0, repCode, -1, nullptr, 0.0, nullptr, 0, 6);
    return;
  }
  ARTPart_t* part = ARTGetPart(style, 0);
  drawer->DrawStyle(table, 1.0, repCode, -1, part, 0.0, nullptr, 0, 6);
}

int DefaultRepPreviewArea::ApplyDefaults() {
  TYRNInitialDisplay* display = Display();
  int flagsChanged = 0;
  for (int i = 0; i < kKinds; ++i) {
    const int pressed = cycle[i]->GetPressed() ? 1 : 0;
    // Compared before the new value is stored, while the old one can still be read.
    if (pressed != StoredCycleFlag(i)) flagsChanged = 1;
    display->SetCycleColour(i, pressed);
  }
  if (modified) {
    modified = 0;
    return display->Commit();
  }
  // The switches live in the same file: without writing it they would be
  // gone at the next start.
  if (flagsChanged) display->Save("initialdisplay");
  return 0;
}

Panel* DefaultRepPreviewArea::OpenChooser(int kind) {
  RSTAbstract* table = GetTable();
  if (!table || kind < 0 || kind >= kKinds) return nullptr;
  // One comparison copy serves all kinds, so opening a chooser replaces the copy taken for the
  // previous one.
  ARTDestroyStyle(edited);
  ARTStyle_t* style = table->GetStyleById(kind);
  edited = style ? table->CreateStyleCopy(style) : nullptr;
  // The default table's codes keep no keys of their own: the kind's name
  // tells its chooser apart.
  const char* key = kKindRows[kind].key;
  UniquePanel* open = GetTKVApp() ? GetTKVApp()->GetUniquePanel() : nullptr;
  // A panel found under the key but of another type gives null here, and a new chooser is made.
  auto* chooser =
      open ? static_cast<Panel*>(dynamic_cast<CREChooserPanel*>(open->Find(kChooserClass, table, key))) : nullptr;
  if (!chooser) {
    chooser = new CREStyleChooserPanel(WUXDisplay::GetDefaultDisplay(), "@CREStyleEditor:Style Selector", table, kind,
                                       kAnyFamily, 0);
    if (open) open->Add(chooser, table, key);
    void* tag = reinterpret_cast<void*>(intptr_t(kind));
    const int codes[] = {PANApplyEvent::Code, WUXPopdownEvent::Code, PANTerminateEvent::Code,
                         WObjectDestroyEvent::Code};
    // Registered only on creation, so reopening a chooser that is still up does not make each
    // event arrive twice.
    for (int code : codes) chooser->AddCallback(code, ChooserCB, EvImmediate, this, tag);
    choosers[kind] = chooser;
  }
  chooser->Popup();
  return chooser;
}

void DefaultRepPreviewArea::DropChooser(Panel*& chooser) {
  if (!chooser) return;
  Panel* going = chooser;
  // The slot is emptied before Destroy, so a ChooserCB arriving meanwhile finds null and returns.
  chooser = nullptr;
  going->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  going->Destroy();
}

void DefaultRepPreviewArea::KindCB(XOMEvent* event) {
  auto* page = static_cast<DefaultRepPreviewArea*>(event->GetTarget());
  const int kind = page->CurrentKind();
  page->ShowKind(kind);
  page->DrawKind(kind);
}

void DefaultRepPreviewArea::ChangeCB(XOMEvent* event) {
  auto* page = static_cast<DefaultRepPreviewArea*>(event->GetTarget());
  page->OpenChooser(static_cast<int>(reinterpret_cast<intptr_t>(event->GetUserData())));
}

void DefaultRepPreviewArea::CycleCB(XOMEvent* event) {
  auto* page = static_cast<DefaultRepPreviewArea*>(event->GetTarget());
  page->DrawKind(page->CurrentKind());
}

// Drawings requested before the pixmap was realized painted nothing; this event brings the picture
// up.
void DefaultRepPreviewArea::ExposeCB(XOMEvent* event) {
  auto* page = static_cast<DefaultRepPreviewArea*>(event->GetTarget());
  page->DrawKind(page->CurrentKind());
}

void DefaultRepPreviewArea::ChooserCB(XOMEvent* event) {
  auto* page = static_cast<DefaultRepPreviewArea*>(event->GetTarget());
  const int kind = static_cast<int>(reinterpret_cast<intptr_t>(event->GetUserData()));
  if (kind < 0 || kind >= kKinds || !page->choosers[kind]) return;
  Panel*& chooser = page->choosers[kind];
  const int code = event->GetCode();
  if (code == PANApplyEvent::Code) {
    // The redraw also runs NoteChange, which is how an applied edit becomes known to
    // ApplyDefaults.
    page->DrawKind(page->CurrentKind());
  } else if (code == WObjectDestroyEvent::Code) {
    // The panel is already being destroyed, so the page only lets go of it; DropChooser would call
    // Destroy again.
    chooser->RemoveCallback(-1, nullptr, EvAny, page, nullptr);
    chooser = nullptr;
  } else {
    // Popping down or terminating ends the chooser for good: the next OpenChooser builds a new
    // one.
    page->DropChooser(chooser);
  }
}

AppOptionPage* MakeAppInitialDisplayArea(WUXParent* parent, const char* name, const char* title) {
  return new DefaultRepPreviewArea(parent, name, title);
}
