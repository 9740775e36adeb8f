// The title tab: its General page with the texts, alignment, spacing and the two style fields, loading and
// writing them, and its registration.
#include "cv/layout/srdtitletab.h"

#include <strings.h>

#include <string>

#include "base/low/nls.h"
#include "base/low/stringlist.h"
#include "base/low/units.h"
#include "base/omxrst/rsttable.h"
#include "base/render/objects/tyrnregistry.h"
#include "cv/layout/srdquickstylelist.h"
#include "cv/layout/srdrepcodeitem.h"
#include "cv/layout/srdtitle.h"
#include "gearkit/unitswidget.h"
#include "wux/button.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/parent.h"
#include "wux/yxt/yxttabcontrol.h"

namespace {

// The unit in which SRDTitle holds its spacing here: LoadValues writes the field and
// ApplyToElement reads it through Mm(), whatever unit the menu shows. The element therefore gets
// the same number whether the user works in millimetres or in another paper unit.
constexpr char kMillimetres[] = "@@Millimeters";
const char* Mm() { return NLSLookup(kMillimetres); }

// The virtual keys of each alignment: left, centre, right.
const char* const kTitleKeys[3] = {"LftTtl", "CtrTtl", "RgtTtl"};
// An alignment value indexes this array and kTitleKeys alike, and it is also the radio button's
// position, so the three orders must change together. Alignment 2 stands for "RgtTtl" and
// "RgtSub".
const char* const kSubtitleKeys[3] = {"LftSub", "CtrSub", "RgtSub"};

}  // namespace

SRDTitleTab::SRDTitleTab(TYRNMapArea* area, WUXParent* owner, const char* title, int modal, SRDObject* element,
                         SRDQuickStyleManager* manager, int withApply, int regenerateOnApply)
    : SurroundElementTab(area, owner, title, modal, "Vezide_Rozezi|SRDTitle:Adding_Titles", element, manager, withApply,
                         regenerateOnApply) {
  mcRegisterTYRNClass("SRDTitleTab", "SurroundElementTab", nullptr);
  if (manager) SetQuickStyleList(manager->GetList(7));
}

SRDTitleTab::~SRDTitleTab() {
  // Repeats the delete of DestroyRespond for a tab that is deleted without passing through it;
  // after DestroyRespond the pointer is null and the delete does nothing.
  delete units;
  units = nullptr;
}

// Frees the units helper and forgets the widgets before the base class tears down the rest. The
// null titleField matters afterwards: LoadValues and ApplyToElement test it and then leave the
// other widget pointers alone.
void SRDTitleTab::DestroyRespond() {
  delete units;
  units = nullptr;
  titleField = subtitleField = spacingField = nullptr;
  alignment = nullptr;
  unitsMenu = nullptr;
  styleFields[0] = styleFields[1] = nullptr;
  browse[0] = browse[1] = nullptr;
  SurroundElementTab::DestroyRespond();
}

void SRDTitleTab::CreateElementPages() {
  // Without a tab control no widget is made and titleField stays null, the state in which loading
  // and applying do nothing.
  if (!GetTabs()) return;
  auto* page = new WUXArea(GetTabs(), "QSTTitleBarTab", wuxText, "@@General", wuxEnd);
  auto* inner = new WUXArea(page, "QSTTitleBarGeneralTab", wuxEnd);
  auto* texts = new WUXArea(inner, "TextsA", wuxEnd);
  auto* titleLabel = new WUXLabel(texts, "SRDTitleL", wuxText, "@TitleL:Title:", wuxEnd);
  titleField = new WUXTextField(texts, "GenTitleTF", wuxWidthInChars, 50, wuxEnd);
  auto* subtitleLabel = new WUXLabel(texts, "SRDSubTitleL", wuxText, "@SRDSubTitleL:Subtitle:", wuxEnd);
  subtitleField = new WUXTextField(texts, "GenSubTitleTF", wuxWidthInChars, 50, wuxEnd);
  WUXArrangeGrid(WUXOHorizontal, 2, 0, 0, wuxElement, titleLabel, wuxElement, titleField, wuxElement, subtitleLabel,
                 wuxElement, subtitleField, wuxEnd);

  auto* align = new WUXArea(inner, "AlignA", wuxTitle, "@TitleAlignment:Title alignment", wuxFrame, 1, wuxEnd);
  // The buttons join the manager in the order left, centre, right, giving the selection numbers 0,
  // 1 and 2 that are passed to and from the title's alignment.
  alignment = new WUXRadioManager(align, "AlignRM", wuxEnd);
  auto* left = new WUXRadioButton(align, "LeftRB", wuxText, "@@Left", wuxEnd);
  auto* centre = new WUXRadioButton(align, "CenterRB", wuxText, "@@Center", wuxEnd);
  auto* right = new WUXRadioButton(align, "RightRB", wuxText, "@@Right", wuxEnd);
  for (WUXRadioButton* button : {left, centre, right}) alignment->AddRadioButton(button);
  WUXArrangeGrid(WUXOHorizontal, 3, 0, 0, wuxElement, left, wuxElement, centre, wuxElement, right, wuxEnd);

  auto* spacing = new WUXArea(inner, "SpacingA", wuxEnd);
  auto* spacingLabel = new WUXLabel(spacing, "SpacingL", wuxText, "@SRDTtlSpacingL:Spacing:", wuxEnd);
  spacingField = new WUXTextField(spacing, "GenUnitsTF", wuxWidthInChars, 8, wuxFieldType, 1, wuxMin, 0.0, wuxClickInc,
                                  1.0, wuxText, "0.000", wuxEnd);
  StringList paperUnits = GetPaperUnitsList();
  unitsMenu = new WUXOptionMenu(spacing, "UnitsOM", wuxStringList, paperUnits, wuxEnd);
  DestroyStringList(paperUnits);
  unitsMenu->AddCallback(WUXValueChangedEvent::Code, UnitsCB, EvImmediate, this, nullptr);
  WUXArrangeGrid(WUXOHorizontal, 3, 0, 0, wuxElement, spacingLabel, wuxElement, spacingField, wuxElement, unitsMenu,
                 wuxEnd);
  // Held by this tab rather than by the page, hence the explicit deletes in DestroyRespond and the
  // destructor. It converts the spacing field between the shown unit and millimetres.
  units = new UpdateUnitsWidget(0);
  units->AddField(spacingField, 0, 0, 0);
  units->SetValue(Mm(), spacingField, 0.0);

  auto* styles = new WUXArea(inner, "RepCodeA", wuxTitle, "@@RepCodes", wuxFrame, 1, wuxEnd);
  auto* styleTitle = new WUXLabel(styles, "TitleL", wuxText, "@TitleL:Title:", wuxEnd);
  // Both style fields refuse typing. Their text is set by LoadValues and ChooseStyle, while the
  // code that gets applied comes from the item GetRepCodeItem finds for the field, so edited text
  // would have no effect.
  styleFields[0] = new WUXTextField(styles, "GenRepTitleTF", wuxWidthInChars, 35, wuxIsEditable, 0, wuxEnd);
  browse[0] = new WUXButton(styles, "BrowseButtonA", wuxText, "@@Browse...", wuxEnd);
  auto* styleSubtitle = new WUXLabel(styles, "SubTitleL", wuxText, "@SRDSubTitleL:Subtitle:", wuxEnd);
  styleFields[1] = new WUXTextField(styles, "GenRepSubTitleTF", wuxWidthInChars, 35, wuxIsEditable, 0, wuxEnd);
  browse[1] = new WUXButton(styles, "BrowseButtonB", wuxText, "@@Browse...", wuxEnd);
  AttachBrowse(browse[0], styleFields[0], 0);
  AttachBrowse(browse[1], styleFields[1], 0);
  WUXArrangeGrid(WUXOHorizontal, 3, 0, 0, wuxElement, styleTitle, wuxElement, styleFields[0], wuxElement, browse[0],
                 wuxElement, styleSubtitle, wuxElement, styleFields[1], wuxElement, browse[1], wuxEnd);
  WUXArrangeGrid(WUXOHorizontal, 1, 0, 0, wuxElement, texts, wuxElement, align, wuxElement, spacing, wuxElement, styles,
                 wuxEnd);
}

// Falls back to millimetres when the menu is missing or has no text, so the units helper is not
// handed a null or empty name.
const char* SRDTitleTab::ShownUnits() const {
  const char* text = unitsMenu ? unitsMenu->GetText() : nullptr;
  return text && *text ? text : Mm();
}

// The menu already shows the new unit when this runs, so SetUnits finds the names equal, leaves
// the menu alone and just converts the field.
void SRDTitleTab::UnitsCB(XOMEvent* event) {
  auto* tab = static_cast<SRDTitleTab*>(event->GetTarget());
  tab->SetUnits(tab->ShownUnits());
}

// Sets the menu only when its text differs, ignoring case, and then reads the unit back from the
// menu. The field thus follows what the menu really shows, even if that is not the name asked for.
// A null name keeps the menu's present unit.
void SRDTitleTab::SetUnits(const char* shown) {
  if (!units) return;
  if (unitsMenu && shown && (!unitsMenu->GetText() || strcasecmp(unitsMenu->GetText(), shown) != 0))
    unitsMenu->SetText(shown, 0);
  units->SetUnits(ShownUnits());
}

// An alignment outside 0 to 2 is shown as centred: a stored 5 becomes 1, which selects the middle
// button and the keys "CtrTtl" and "CtrSub". The element itself is not changed by this.
void SRDTitleTab::LoadValues() {
  auto* title = dynamic_cast<SRDTitle*>(GetShownElement());
  if (!title || !titleField) return;
  titleField->SetText(title->GetTitle().c_str(), 0);
  subtitleField->SetText(title->GetSubtitle().c_str(), 0);
  const int align = title->GetAlignment() >= 0 && title->GetAlignment() <= 2 ? title->GetAlignment() : 1;
  alignment->SetSelection(align, 0, 0);
  units->SetValue(Mm(), spacingField, title->GetSpacing());
  const char* const keys[2] = {kTitleKeys[align], kSubtitleKeys[align]};
  for (int which = 0; which < 2; ++which) {
    styleFields[which]->SetText(GetRepCodeDescription(title, keys[which]).c_str(), 0);
    // An element without a style for the key leaves this empty, and the preview is then given a
    // null code instead of an empty one.
    std::string key;
    title->GetREPStyleKey(keys[which], &key);
    SetStylePreview(styleFields[which], key.empty() ? nullptr : key.c_str(), title->GetRST());
  }
  SetUnits(ShownUnits());
}

// With a table the field reads as the code, " -" and the description: code "12" described as
// "Bold" gives "12 -Bold", and a missing description gives "12 -". Without a table the text stays
// as it was, yet the code is still passed on to the preview.
void SRDTitleTab::ChooseStyle(int which, const char* code, RSTAbstract* table) {
  if (which < 0 || which > 1 || !styleFields[which] || !code) return;
  if (table) {
    const char* description = table->GetREPCodeDescByKey(code);
    const std::string shown = std::string(code) + " -" + (description ? description : "");
    styleFields[which]->SetText(shown.c_str(), 0);
  }
  SetStylePreview(styleFields[which], code, table);
}

void SRDTitleTab::SetTextREPStyle(SRDObject* element, const char* const keys[3], const char* code, RSTAbstract* table) {
  if (!element || !code) return;
  for (int i = 0; i < 3; ++i) element->SetREPStyle(keys[i], code, table);
}

// The texts and the spacing are written each time, a null text as an empty one. A selection
// outside 0 to 2 leaves the element's alignment as it is.
void SRDTitleTab::ApplyToElement(SRDObject* element) {
  auto* title = dynamic_cast<SRDTitle*>(element);
  if (!title || !titleField) return;
  const double spacing = units->GetValueAsDouble(Mm(), spacingField);
  title->SetSpacing(spacing);
  title->SetTitle(titleField->GetText() ? titleField->GetText() : "");
  title->SetSubtitle(subtitleField->GetText() ? subtitleField->GetText() : "");
  const int align = alignment->GetSelection();
  if (align >= 0 && align <= 2) title->SetAlignment(align);
  const char* const* keys[2] = {kTitleKeys, kSubtitleKeys};
  for (int which = 0; which < 2; ++which) {
    SRDRepCodeRSTItem* item = GetRepCodeItem(styleFields[which]);
    // Unmodified styles are skipped on purpose: LoadValues shows just the current alignment's
    // style, and writing it back would spread it over the other two alignments although the user
    // chose nothing.
    if (item && item->IsModified()) SetTextREPStyle(title, keys[which], item->GetCode(), item->GetStyleTable());
  }
}

namespace {

SurroundElementTab* MakeTitleTab(TYRNMapArea* area, WUXParent* owner, const char* title, int modal, SRDObject* element,
                                 SRDQuickStyleManager* manager, int withApply, int regenerateOnApply) {
  return new SRDTitleTab(area, owner, title, modal, element, manager, withApply, regenerateOnApply);
}

}  // namespace

// The tab is found by the element's class name, so the string has to equal what
// SRDTitle::GetClassName answers.
void SRDRegisterTitleTab() { SRDRegisterElementTab("SRDTitle", MakeTitleTab); }
