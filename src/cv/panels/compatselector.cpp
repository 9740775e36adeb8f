// The compatible file selector's areas, buttons and summary fields, its
// filling from the project and from Browse, and Remove of a file item.
#include "cv/panels/compatselector.h"

#include <strings.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/proj/projinfo.h"
#include "base/proj/userproj.h"
#include "base/render/objects/tyrngeoref.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/fmentries.h"
#include "cv/mapmodel/messagecentre.h"
#include "cv/mapmodel/project.h"
#include "gearkit/sfselector.h"
#include "gearkit/wuutil.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/resources.h"
#include "wux/yxt/yxttree.h"

namespace {

// Builds a file selector from a button row, a tree of files and a summary of projection, extents
// and pixel size. Adding files to the tree and counting the checked ones are left to this hook
// table, which the selectors share; it must be set before a selector is constructed for its create
// entry to count. Files come once from the project and singly from Browse, both through addFile
// under the same root item. The summary fields are not kept as members but looked up by element
// name at each use.
const YXTCompatibleTreeHooks* gTreeHooks = nullptr;

const int kSelectCode = 213;

// The summary's value fields by their short names.
struct SummaryField {
  const char* key;
  const char* element;
};
// The element names must match those given to ValueField in the constructor, otherwise the lookup
// fails and the text is silently dropped. PSX is the pixel size in X, PS the one in Y.
const SummaryField kFields[] = {
    {"Project", "YXTCompatibleProjectTF"}, {"ULX", "YXTCompatibleULXTF"}, {"ULY", "YXTCompatibleULYTF"},
    {"LRX", "YXTCompatibleLRXTF"},         {"LRY", "YXTCompatibleLRYTF"}, {"PSX", "YXTCompatiblePSXTF"},
    {"PS", "YXTCompatiblePSTF"},
};

// Gives null when the factory table or the entry is absent, so the constructor tests each element
// before placing it or attaching others to it.
WUXElement* Make(WUXElement* (*factory)(WUXParent*, const char*, const WUXResList&), WUXParent* parent,
                 const char* name, const WUXResList& resources) {
  return factory ? factory(parent, name, resources) : nullptr;
}

WUXElement* Label(WUXParent* parent, const char* name, const char* text, WUXElement* below) {
  const WUElementFactories* f = WUGetElementFactories();
  return Make(f ? f->label : nullptr, parent, name,
              below ? WUXResList(wuxText, text, wuxTopAttach, below, wuxEnd) : WUXResList(wuxText, text, wuxEnd));
}

// With a label given, the field stands to its right with the tops aligned; without one the caller
// has to place it.
WUXElement* ValueField(WUXParent* parent, const char* name, WUXElement* beside) {
  const WUElementFactories* f = WUGetElementFactories();
  return Make(f ? f->textField : nullptr, parent, name,
              beside ? WUXResList(wuxWidthInChars, 14, wuxLeftAttach, beside, wuxTopAlign, beside, wuxEnd)
                     : WUXResList(wuxWidthInChars, 14, wuxEnd));
}

// Writes six decimals, so 30 becomes 30.000000. Very large values are cut to the 63 characters
// that fit.
std::string Format(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%f", value);
  return text;
}

}  // namespace

// Returns the former table so that a caller can put it back later. Only the pointer is kept, so
// the table must live as long as it is set.
const YXTCompatibleTreeHooks* YXTSetCompatibleTreeHooks(const YXTCompatibleTreeHooks* hooks) {
  const YXTCompatibleTreeHooks* former = gTreeHooks;
  gTreeHooks = hooks;
  return former;
}

YXTCompatibleFileSelector::YXTCompatibleFileSelector(WUXParent* parent, const char* name, const char*,
                                                     const WUXResList& resources)
    : WUXArea(parent, name, resources) {
  const char* mask = static_cast<const char*>(resources.GetPtr(wuxFileMask, nullptr));
  // Kept as the filter that Browse passes to the file dialog.
  filter = mask ? mask : "*.*";
  WUXDisplay* display = GetDisplay() ? GetDisplay() : WUXDisplay::GetDefaultDisplay();
  const int spacing = display ? display->GetIndent() : 3;

  auto* buttons = new WUXArea(this, "AddRemoveA", wuxFrameStyle, 1, wuxRightStretch, 1, wuxEnd);
  WUXElement* description =
      Label(buttons, "YXTCompatibleDescL",
            "@YXTCompatibleTitle:In the Available Files/Layers list, select the layers of your choice.", nullptr);
  // The width scales with the display's indent: with the fallback of 3 it is 4 * 3 * 5 = 60.
  browseButton = new WUXButton(buttons, "YXTCompatibleAddB", wuxText, "@@Browse...", wuxXSize, 4 * spacing * 5, wuxEnd);
  if (description) browseButton->Place(wuxLeftAttach, description, wuxEnd);
  removeButton =
      new WUXButton(buttons, "YXTCompatibleRemoveB", wuxText, "@@Remove", wuxLeftAttach, browseButton, wuxEnd);
  // Nothing is selected yet; SetRemoveSensitive switches the button later.
  removeButton->SetSensitive(0);
  // The selector goes in as the target and not as user data, because both callbacks get it back
  // with GetTarget.
  browseButton->AddCallback(kSelectCode, BrowseCB, EvImmediate, this, nullptr);
  removeButton->AddCallback(kSelectCode, RemoveCB, EvImmediate, this, nullptr);

  treeArea =
      new WUXArea(this, "FileLayerTA", wuxTitle, "@AvFiles:Available Files/Layers", wuxTopAttach, buttons, wuxEnd);
  const WUXResList treeResources(wuxKeyFromList, wuxXSize, 320, wuxYSize, 270, YXTResReadOnly, 1, YXTResUseCheckMark, 1,
                                 YXTResCellHeight2, 17, YXTResItemSpacing, 0, YXTResBoxSize, 9, YXTResChildIndent, 22,
                                 YXTResBoxToIcon, 0, YXTResIconToText, 2, YXTResImageAlignment, 6, YXTResImageXSize, 29,
                                 wuxEnd);
  // Without a create hook a plain YXTTree is used. The hook may also return null, so the tree and
  // the root are tested wherever they are used.
  tree = gTreeHooks && gTreeHooks->create ? gTreeHooks->create(treeArea, "FileTree", treeResources, this)
                                          : new YXTTree(treeArea, "FileTree", treeResources, 0);
  // The parent of the file items added later; it has no check box of its own.
  if (tree) root = new YXTTreeItem(tree, "Root_Tree", YXTResImageName, "tl_file.bmp", YXTResShowCheckBox, 0, wuxEnd);

  summaryArea =
      new WUXArea(this, "SummaryA", wuxTitle, "@@Summary", wuxTopAttach, buttons, wuxLeftAttach, treeArea, wuxEnd);
  WUXElement* statement =
      Label(summaryArea, "YXTCompatibleSumDescL",
            "@YXTCompatibleProjectionStatement:Selected layers must\nhave the same projection,\nand "
            "rasters the same\nextent and pixel size",
            nullptr);
  // Hidden, but still the element the projection label is attached below.
  if (statement) statement->SetVisible(0);
  WUXElement* projection =
      Label(summaryArea, "YXTCompatibleProjectionL", "@YXTCompatibleProjection:Projection:", statement);
  WUXElement* projectionField = ValueField(summaryArea, "YXTCompatibleProjectTF", nullptr);
  if (projectionField && projection) projectionField->Place(wuxTopAttach, projection, wuxEnd);
  WUXElement* extents =
      Label(summaryArea, "YXTCompatibleRasterExtL",
            "@YXTCompatibleRasterExt:Raster Extents:", projectionField ? projectionField : projection);
  // Holds the lowest element so far, so each row hangs under the one before it: the ULX label
  // under the heading, the ULY label under the ULX field. Where no field could be made, the label
  // takes its place in the chain.
  WUXElement* above = extents;
  const char* extentLabels[4][2] = {{"@YXTCompatibleULX:ULX:", "YXTCompatibleULXTF"},
                                    {"@YXTCompatibleULY:ULY:", "YXTCompatibleULYTF"},
                                    {"@YXTCompatibleLRX:LRX:", "YXTCompatibleLRXTF"},
                                    {"@YXTCompatibleLRY:LRY:", "YXTCompatibleLRYTF"}};
  for (const auto& row : extentLabels) {
    WUXElement* label = Label(summaryArea, nullptr, row[0], above);
    WUXElement* field = ValueField(summaryArea, row[1], label);
    above = field ? field : label;
  }
  WUXElement* pixel = Label(summaryArea, "YXTCompatiblePixSizeL", "@PixelSizeL:Pixel Size:", above);
  above = pixel;
  const char* pixelLabels[2][2] = {{"@XL:X:", "YXTCompatiblePSXTF"}, {"@YL:Y:", "YXTCompatiblePSTF"}};
  for (const auto& row : pixelLabels) {
    WUXElement* label = Label(summaryArea, nullptr, row[0], above);
    WUXElement* field = ValueField(summaryArea, row[1], label);
    above = field ? field : label;
  }
  // The tree and the summary stand side by side, equally tall.
  const int tall = std::max(treeArea->GetYSize(), summaryArea->GetYSize());
  treeArea->Resize(treeArea->GetXSize(), tall);
  summaryArea->Resize(summaryArea->GetXSize(), tall);
  // Comes after the areas are resized, since the tree takes its size from the client size of its
  // area.
  if (tree) tree->Resize(treeArea->GetClientXSize(), treeArea->GetClientYSize());
}

YXTCompatibleFileSelector::~YXTCompatibleFileSelector() = default;

// Fills the tree only once. The mark is set even if there was no project or file manager, so a
// call made too early leaves the tree without the project's files for good. Entries are read from
// index 0 up to the first null.
void YXTCompatibleFileSelector::FillFromProject() {
  if (filled) return;
  TYRNProject* project = TYRNGetCurrentProject();
  FMFileManager* manager = project ? project->GetFileManager() : nullptr;
  for (int n = 0; manager && manager->GetEntryAt(n); ++n)
    if (gTreeHooks && gTreeHooks->addFile && root) gTreeHooks->addFile(this, root, manager->GetEntryAt(n), 0);
  filled = 1;
  if (tree) {
    tree->RemakeTree();
    tree->Draw();
  }
}

void YXTCompatibleFileSelector::SetRemoveSensitive(int flag) {
  if (removeButton) removeButton->SetSensitive(flag);
}

int YXTCompatibleFileSelector::GetCheckedCount() {
  return gTreeHooks && gTreeHooks->checkedCount ? gTreeHooks->checkedCount(this) : 0;
}

// Null for an unknown short name and for a field that was never made; SetField then does nothing
// and GetSummaryText returns null.
WUXElement* YXTCompatibleFileSelector::Field(const char* field) const {
  for (const SummaryField& f : kFields)
    if (std::strcmp(f.key, field) == 0 && summaryArea) return summaryArea->FindElement(f.element);
  return nullptr;
}

void YXTCompatibleFileSelector::SetField(const char* field, const char* text) {
  if (WUXElement* element = Field(field)) element->SetText(text, 0);
}

const char* YXTCompatibleFileSelector::GetSummaryText(const char* field) const {
  WUXElement* element = Field(field);
  return element ? element->GetText() : nullptr;
}

// Without a georeference all fields are emptied. For a kind other than 2 only the projection
// changes and the extents and pixel sizes keep their former text, so a caller that wants them
// blank calls ClearSummary with the georeference.
void YXTCompatibleFileSelector::ShowSummary(TYRNGeoref* georef, int kind) {
  if (!georef) {
    ClearSummary(nullptr);
    return;
  }
  const ProjInfo_t* projection = georef->GetProjectionRef();
  char name[256] = "";
  // A user projection's name comes first, and geosys is used only if none is found. Without a
  // projection the name stays empty and clears the field.
  if (projection && !GetUserProjectionName(projection, name))
    std::snprintf(name, sizeof name, "%s", projection->geosys);
  SetField("Project", name);
  if (kind != 2) return;
  double ulx = 0, uly = 0, psx = 0, psy = 0;
  // Raster position 0, 0 gives the upper left corner, from which the lower right one is worked out
  // below.
  georef->RasterToGeoref(0.0, 0.0, &ulx, &uly);
  georef->GetXYRawPixelSize(&psx, &psy);
  // The sign is dropped because the direction is put in by hand below: X grows with the columns, Y
  // falls with the rows.
  psx = std::fabs(psx);
  psy = std::fabs(psy);
  const int columns = static_cast<int>(georef->GetXSize());
  const int rows = static_cast<int>(georef->GetYSize());
  SetField("ULX", Format(ulx).c_str());
  SetField("ULY", Format(uly).c_str());
  // With ulx 500000, 100 columns and a pixel size of 30 this shows 503000.000000.
  SetField("LRX", Format(ulx + columns * psx).c_str());
  SetField("LRY", Format(std::fabs(uly - rows * psy)).c_str());
  SetField("PSX", Format(psx).c_str());
  SetField("PS", Format(psy).c_str());
}

// The argument only decides about the projection: with a georeference its text stays, with null it
// is emptied too.
void YXTCompatibleFileSelector::ClearSummary(TYRNGeoref* georef) {
  for (const char* field : {"ULX", "ULY", "LRX", "LRY", "PSX", "PS"}) SetField(field, "");
  if (!georef) SetField("Project", "");
}

// Takes the first selected item whose class is FileTI and passes over the others, so one call
// removes at most one file even if several are selected.
void YXTCompatibleFileSelector::Remove() {
  if (!tree) return;
  YXTTreeItem** selected = tree->GetSelection();
  YXTTreeItem* file = nullptr;
  for (int i = 0; selected && selected[i] && !file; ++i)
    if (std::strcmp(selected[i]->GetClassName(), "FileTI") == 0) file = selected[i];
  if (!file) return;
  // Done before the delete, so that the tree's selection does not keep a pointer to the item that
  // is gone.
  tree->FlushSelection(nullptr);
  // The item's destructor takes it from its parent and its layer items
  // with it; the file stays registered in the project.
  delete file;
  tree->RemakeTree();
  tree->Draw();
  // The selection is empty now, so the button stays off until something is selected again.
  SetRemoveSensitive(0);
}

// A file that cannot be opened leaves the tree as it was. The hook gets 1 as its last argument
// here, where FillFromProject passes 0.
void YXTCompatibleFileSelector::AddFile(const char* path) {
  TYRNProject* project = TYRNGetCurrentProject();
  FMFileManager* manager = project ? project->GetFileManager() : nullptr;
  if (!manager || !path) return;
  FMGDBFile* entry = manager->FindOrOpenForDisplay(path);
  if (!entry) return;
  if (gTreeHooks && gTreeHooks->addFile && root) gTreeHooks->addFile(this, root, entry, 1);
  if (tree) {
    tree->RemakeTree();
    tree->Draw();
  }
}

void YXTCompatibleFileSelector::BrowseCB(XOMEvent* event) {
  auto* self = static_cast<YXTCompatibleFileSelector*>(event->GetTarget());
  SFSelector::Open(130, self->filter.c_str(), ChosenCB, self, "Vezide_Rozezi|File_Open_Add", 0, 0, nullptr);
  // Asked for after Open returns; a message is posted only if there is a report.
  if (const char* report = SFSelector::GetMultiSelectReport()) PostMessageText(report);
}

// The cast relies on BrowseCB handing its selector to Open as the object that comes back here.
void YXTCompatibleFileSelector::ChosenCB(const char* path, XOMEvObject* selector) {
  static_cast<YXTCompatibleFileSelector*>(selector)->AddFile(path);
}

void YXTCompatibleFileSelector::RemoveCB(XOMEvent* event) {
  static_cast<YXTCompatibleFileSelector*>(event->GetTarget())->Remove();
}
