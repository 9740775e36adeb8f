// The symbol-file properties panel: its General page with the description, file name and date, and Apply of the
// description to the symbol layer.
#include "cv/panels/symbolpropertiespanel.h"

#include <strings.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <ctime>

#include "base/gdb/vector/gdblayer.h"
#include "base/low/diskfile.h"
#include "base/low/heap.h"
#include "base/omxrst/artsymbols.h"
#include "base/omxrst/rsttable.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/objects/tyrnvectorlayer.h"
#include "base/xom/events.h"
#include "cv/panels/propertypages.h"
#include "wux/label.h"
#include "wux/parent.h"
#include "wux/resources.h"
#include "wux/yxt/yxttabcontrol.h"

namespace {

// Shows and edits the description of one symbol file of a style table, next to the file's name and
// modification time. BuildPages creates the widgets, Refresh fills them from the table, and Apply
// writes the typed text into the symbol layer and tells that layer's owner. The widget pointers
// stay null until the page exists and are null again after DestroyRespond, so Refresh and Apply
// test descriptionField first. The panel watches its table and destroys itself when the table
// goes.
const char kHelpTopic[] = "Vezide_Rozezi|Symbol_Properties_Panel";

}  // namespace

SymbolPropertiesPanel::SymbolPropertiesPanel(RSTAbstract* rst, int index, WUXParent* parent, const char* title)
    : PropertiesPanel(parent, title, 0, kHelpTopic, 1), styleTable(rst), symbolFileIndex(index) {
  mcRegisterTYRNClass("SymbolPropertiesPanel", "PropertiesPanel", nullptr);
  // Without this callback styleTable would dangle once the table is destroyed. A null table is
  // accepted, and then Refresh and Apply do nothing.
  if (rst) rst->AddCallback(WObjectDestroyEvent::Code, TableGoneCB, EvImmediate, this, nullptr);
}

SymbolPropertiesPanel::~SymbolPropertiesPanel() {
  if (styleTable) styleTable->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
}

void SymbolPropertiesPanel::DestroyRespond() {
  if (styleTable) styleTable->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  // Nulling the table keeps the destructor, which tests the same pointer, from removing the
  // callbacks a second time.
  styleTable = nullptr;
  descriptionField = nullptr;
  fileNameLabel = dateLabel = nullptr;
  PropertiesPanel::DestroyRespond();
}

void SymbolPropertiesPanel::TableGoneCB(XOMEvent* event) {
  auto* panel = static_cast<SymbolPropertiesPanel*>(event->GetTarget());
  // The panel lets go of the table before Destroy, so that neither DestroyRespond nor the
  // destructor reaches back into a table that is itself being destroyed.
  panel->styleTable->RemoveCallback(-1, nullptr, EvAny, panel, nullptr);
  panel->styleTable = nullptr;
  panel->Destroy();
}

std::string SymbolPropertiesPanel::ShownFileName(const char* name) {
  const std::string whole(name ? name : "");
  if (whole.size() < 25) return whole;
  // A name of 40 characters loses its first 18 and comes out as 3 dots plus 22 characters, 25 in
  // all. The end is kept because it holds the file's own name and extension.
  return "..." + whole.substr(whole.size() - 22);
}

void SymbolPropertiesPanel::BuildPages() {
  if (!GetTabs()) return;
  auto* page = new WUXArea(GetTabs(), "GeneralA", wuxText, "@@General", wuxEnd);
  auto* generic = new WUXArea(page, "GenericA", wuxTitle, "@@Generic", wuxFrame, 1, wuxEnd);
  auto* descLabel = new WUXLabel(generic, "DescriptionL", wuxText, "@@Description", wuxEnd);
  descriptionField = new WUXTextField(generic, "DescriptionTF", wuxWidthInChars, 30, wuxRightStretch, 1, wuxEnd);
  descriptionField->Place(wuxLeftAttach, descLabel);
  const PANFileInfoLabels info = PANBuildFileInfoArea(
      page, "SymbolPropGeneralFileInfoA", generic, "MAPPropGeneralCreateFileDateL", "@DateLastMod:Date last modified");
  fileNameLabel = info.name;
  dateLabel = info.date;
}

void SymbolPropertiesPanel::Update(XOMEvent* event) {
  // Only a call without an event refills the page; a real event leaves the user's typing alone.
  if (!event) Refresh();
}

void SymbolPropertiesPanel::Refresh() {
  if (!styleTable || !descriptionField) return;
  const char* name = styleTable->GetSymbolFileName(symbolFileIndex);
  // An index for which the table gives no name shows "N/A" and leaves the file labels as they
  // were.
  if (!name) {
    descriptionField->SetText("N/A", 0);
    return;
  }
  if (GDBLayer_t* layer = styleTable->GetSymbolGDBLayer(name))
    descriptionField->SetText(layer->pszDescription ? layer->pszDescription : "", 0);
  struct stat status {};
  if (!DKStat(name, &status)) return;
  fileNameLabel->SetText(ShownFileName(name).c_str(), 0);
  dateLabel->SetText(PANFileTimeText(status.st_mtime).c_str(), 0);
}

void SymbolPropertiesPanel::Apply() {
  if (!styleTable || !descriptionField) return;
  // Both the symbol set and its layer may be absent, and then there is nothing to store the text
  // in.
  ARTSymbolDataSet_t* set = ARTGetSymbolDataSet(styleTable->GetREPStyleList(), symbolFileIndex);
  GDBLayer_t* layer = set ? set->layer : nullptr;
  if (!layer) return;
  const char* typed = descriptionField->GetText() ? descriptionField->GetText() : "";
  if (strcasecmp(typed, layer->pszDescription ? layer->pszDescription : "") == 0) return;
  // The layer owns its description as a heap string, so the old one is freed and a fresh copy
  // takes its place. The comparison above has to come first because it still reads the old text.
  std::free(layer->pszDescription);
  layer->pszDescription = _HString(typed);
  // The symbol file is written with its changed description at its save.
  layer->nFlags |= GDB_LAYER_MODIFIED;
  if (layer->poOwner) layer->poOwner->SendEvent(new JDescriptionChangedEvent(nullptr));
}
