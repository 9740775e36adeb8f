// The colour legend entries: the bitmap entry's label, swatch and colour
// panel; the RGB channel entry following its band's look-up table; the
// ramp drawn through that table.
#include "cv/viewer/colourlegenditems.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "base/gdb/core/gdbmetadata.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/paths.h"
#include "base/low/sidefile.h"
#include "base/low/stringlist.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnlut.h"
#include "base/render/objects/tyrnpct.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "cv/app/appevents.h"
#include "cv/app/mapevents.h"
#include "cv/app/tkvapp.h"
#include "cv/app/tkvprefs.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/fmowner.h"
#include "cv/mapmodel/layerport.h"
#include "cv/mapmodel/mapbitmaplayer.h"
#include "cv/mapmodel/mappctlayer.h"
#include "cv/mapmodel/maprgblayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/panels/colorselect.h"
#include "cv/rastertools/luteditor.h"
#include "cv/viewer/layercolorcallbacks.h"
#include "cv/viewer/treepopups.h"
#include "wux/drawcontext.h"
#include "wux/events.h"
#include "wux/menu.h"
#include "wux/window.h"
#include "wux/yxt/yxttree.h"

// The label is settled at construction, so the item has its text from the start. UpdateLabel sets
// no text when the layer offers no description at all.
TYRNMapLayerBitmapLegendTI::TYRNMapLayerBitmapLegendTI(TYRNProjectView* view, const XOMColor& c, YXTTreeItem* parent,
                                                       const char* icon)
    : TYRNMapLayerLegendTI(view, parent, icon, 0), colour(c) {
  UpdateLabel();
}

// A label already held is shown as it is. Otherwise the layer's own description comes first, then
// that of its "BitmapImage" port, with an empty port description replaced by the translated
// "Foreground". A null port description leaves the item's text untouched.
void TYRNMapLayerBitmapLegendTI::UpdateLabel() {
  auto* layer = dynamic_cast<TYRNMapBitmapLayer*>(GetLayer());
  if (label.empty() && layer) {
    const char* own = layer->GetBitmapDescription();
    if (own && *own) {
      label = own;
    } else {
      const char* source = layer->GetPortLayerDescription("BitmapImage");
      if (!source) return;
      label = *source ? source : NLSLookup("@Foreground:Foreground");
      // The derived label is stored in the layer, so the next look-up finds it as the layer's own
      // description and doesn't go to the port again.
      layer->SetBitmapDescription(label.c_str());
    }
  }
  SetText(label.c_str(), 1);
}

// The cached label has to be cleared first: UpdateLabel asks the layer only while the label is
// empty, and would otherwise show the old text again.
void TYRNMapLayerBitmapLegendTI::RefreshLabel() {
  label.clear();
  UpdateLabel();
  SetModifiedAndNotify(GetProject(), 1);
}

// The edited text goes to both the cached label and the layer, so a later RefreshLabel reads the
// same name back. A null text counts as an empty one.
void TYRNMapLayerBitmapLegendTI::ActionWhenNameChanged() {
  label = GetText() ? GetText() : "";
  if (auto* layer = dynamic_cast<TYRNMapBitmapLayer*>(GetLayer())) layer->SetBitmapDescription(label.c_str());
  SetModifiedAndNotify(GetProject(), 1);
}

// No menu is built outside a tree, without a layer, or when the layer belongs to a meta layer.
void TYRNMapLayerBitmapLegendTI::BuildPopupMenu() {
  TYRNMapLayer* layer = GetLayer();
  if (!GetTree() || !layer || layer->GetMetaLayer()) return;
  if (!NewTreePopup(this, popupMenu, GetTree(), "BitmapLegendItemPopup")) return;
  BuildRenameItem(popupMenu);
  AddSeparator(popupMenu);
  char text[256];
  // In English the item reads "Solid Fill #1 Color...". The two words are translated separately,
  // and the number is fixed at 1.
  std::snprintf(text, sizeof text, "%s #%d %s", NLSLookup("@BIT_SolidFill:Solid Fill"), 1,
                NLSLookup("@ColorDotted:Color..."));
  AddCommand(popupMenu, "Popup2", text, kColourCommand);
}

// The properties command opens the same colour panel as the colour command; other commands go to
// the base class.
void TYRNMapLayerBitmapLegendTI::RunCommand(int command) {
  if (command == kColourCommand || command == TYRNMapLayerTI::kProperties) {
    OpenColourPanel();
    return;
  }
  TYRNMapLayerLegendTI::RunCommand(command);
}

ColorPanel* TYRNMapLayerBitmapLegendTI::OpenColourPanel() {
  return LayerColorCallbacks::OpenColorPanelFor(GetLayer(), "@ChangeBitmapColor:Change Bitmap Layer Color", colour);
}

// ------------------------------------------------------------ pseudo-colour

namespace {

// Gives null both for no layer and for a layer of another kind, so callers need a single test
// before using the table.
TYRNPCT* PCTOf(TYRNMapLayer* layer) {
  auto* pct = dynamic_cast<TYRNMapPCTLayer*>(layer);
  return pct ? pct->GetPCT() : nullptr;
}

// The swatch of a colour entry, inset by 2 at its left and top.
void FillSwatch(WUXDrawContext* dc, const XOMRect* rect, const XOMColor& colour, int outline) {
  // The context's draw colour is saved here and put back at the end, because the same context goes
  // on to be used by whoever called for the drawing.
  const XOMColor before = dc->GetDCAttrib()->color;
  dc->Change(wuxDrawColor, &colour, wuxEnd);
  dc->FillRectangle(rect->x + 2, rect->y + 2, rect->width - 2, rect->height - 2);
  if (outline) {
    const XOMColor black(0, 0, 0);
    dc->Change(wuxDrawColor, &black, wuxEnd);
    dc->DrawRectangle(rect->x + 2, rect->y + 2, rect->width - 2, rect->height - 2);
  }
  dc->Change(wuxDrawColor, &before, wuxEnd);
}

}  // namespace

// The check box starts from the entry's visibility in the table. Without a table the box keeps the
// state the base class gave it.
TYRNMapLayerPCTLegendTI::TYRNMapLayerPCTLegendTI(TYRNProjectView* view, const XOMColor& c, int index,
                                                 YXTTreeItem* parent, const char* icon, int checkBox)
    : TYRNMapLayerLegendTI(view, parent, icon, checkBox), colour(c), entryIndex(index) {
  if (TYRNPCT* table = PCTOf(GetLayer())) SetChecked(table->GetEntryVisibility(entryIndex) ? 1 : 0, 1);
}

// The callback is removed before the panel is destroyed; otherwise the destroy event would reach
// PanelCB with an item that is already being torn down.
TYRNMapLayerPCTLegendTI::~TYRNMapLayerPCTLegendTI() {
  if (!panel) return;
  panel->RemoveCallback(-1, PanelCB, EvAny, nullptr, this);
  panel->Destroy();
}

// Both sides are reduced to yes or no before they are compared, so a visibility of 1 against a
// stored 2 counts as no change and the table isn't written.
void TYRNMapLayerPCTLegendTI::ShowEntry(int visible) {
  TYRNPCT* table = PCTOf(GetLayer());
  if (table && (table->GetEntryVisibility(entryIndex) != 0) != (visible != 0))
    table->SetEntryVisibility(entryIndex, visible);
}

// A label in the table wins. Failing that, a whole boundary value is looked up in the image's
// metadata, and the last resort is the number itself. A text found in either of these ways is
// written back to the table, so the next call takes the first path. Nothing changes without a
// table, a "PCTImage" object or the entry.
void TYRNMapLayerPCTLegendTI::RefreshText() {
  TYRNMapLayer* layer = GetLayer();
  TYRNMapLayerPort* port = layer ? layer->FindPort("PCTImage") : nullptr;
  auto* image = port ? dynamic_cast<TYRNLayer*>(port->GetObject()) : nullptr;
  TYRNPCT* table = PCTOf(layer);
  const TYRNPCTEntry* entry = table && image ? table->GetEntryRef(entryIndex) : nullptr;
  if (!entry) return;
  if (entry->label && *entry->label) {
    SetText(entry->label, 1);
    return;
  }
  std::string text;
  const double value = entry->dfBoundary;
  const double fraction = value - std::trunc(value);
  // Class names exist for whole numbers only, with a tolerance for rounding. A boundary of 12
  // looks for "Class_12_Desc" and then "Class_12_Name"; a boundary of 2.5 skips the metadata and
  // shows as "2.5".
  if (fraction > -1e-9 && fraction < 1e-9) {
    HeapList meta(IMPWithoutFatal(
        [&] { return GDBMetaDataIO(image->GetFilePointer(), 0, image->GetType(), image->GetIndex(), nullptr); }));
    char field[64];
    for (const char* form : {"Class_%d_Desc", "Class_%d_Name"}) {
      std::snprintf(field, sizeof field, form, static_cast<int>(value));
      const char* found = meta ? FetchAuxEntry(meta.get(), field) : nullptr;
      if (found && *found) {
        text = found;
        break;
      }
    }
  }
  if (text.empty()) {
    char number[64];
    std::snprintf(number, sizeof number, "%g", value);
    text = number;
  }
  SetText(text.c_str(), 1);
  WriteLabel();
}

// Changes are made on a copy and handed over through SetEntry, since the table lends its entry as
// const. The copy carries the colour and boundary along unchanged.
void TYRNMapLayerPCTLegendTI::WriteLabel() {
  TYRNPCT* table = PCTOf(GetLayer());
  const TYRNPCTEntry* stored = table ? table->GetEntryRef(entryIndex) : nullptr;
  if (!stored) return;
  TYRNPCTEntry entry(*stored);
  const char* text = GetText() ? GetText() : "";
  if (!entry.label || strcasecmp(entry.label, text) != 0) entry.SetLabel(text);
  table->SetEntry(entryIndex, &entry);
}

// The order matters: WriteLabel stores the typed text, then RefreshText reads the table again. If
// the user empties the name, RefreshText finds no label and fills in the class name or the
// boundary value instead.
void TYRNMapLayerPCTLegendTI::ActionWhenNameChanged() {
  WriteLabel();
  RefreshText();
  SetModifiedAndNotify(GetProject(), 1);
}

void TYRNMapLayerPCTLegendTI::BuildPopupMenu() {
  TYRNMapLayer* layer = GetLayer();
  if (!GetTree() || !layer || layer->GetMetaLayer()) return;
  if (!NewTreePopup(this, popupMenu, GetTree(), "PCTLegendItemPopup")) return;
  BuildRenameItem(popupMenu);
  AddCommand(popupMenu, "Delete", "@@Delete", kDeleteCommand);
  AddSeparator(popupMenu);
  char text[256];
  std::snprintf(text, sizeof text, "%s #%d %s", NLSLookup("@BIT_SolidFill:Solid Fill"), 1,
                NLSLookup("@ColorDotted:Color..."));
  AddCommand(popupMenu, "Popup2", text, kColourCommand);
}

void TYRNMapLayerPCTLegendTI::RunCommand(int command) {
  if (command == kColourCommand) {
    ChangeColour();
  } else if (command == kDeleteCommand) {
    if (TYRNPCT* table = PCTOf(GetLayer())) table->RemoveEntry(entryIndex);
  } else {
    TYRNMapLayerLegendTI::RunCommand(command);
  }
}

// Returns the width taken by the swatch, or -1 when there is nothing to draw on. The outline is
// drawn here, unlike for the bitmap entry.
int TYRNMapLayerPCTLegendTI::DrawOnTopOfIcon(WUXDrawContext* dc, XOMRect* rect) {
  if (!dc || !rect) return -1;
  FillSwatch(dc, rect, colour, 1);
  return rect->width;
}

// One panel at most belongs to an item: an earlier one is detached and destroyed before the new
// one is made. Returns null without an active window or a layer. The chosen colour is applied
// later, by PanelCB, when the panel pops down.
ColorPanel* TYRNMapLayerPCTLegendTI::ChangeColour() {
  WUXWindow* active = WUXWindow::GetActiveWindow();
  if (!active || !GetLayer()) return nullptr;
  if (panel) {
    panel->RemoveCallback(-1, PanelCB, EvAny, nullptr, this);
    panel->Destroy();
  }
  // Cleared for each new panel, so that closing it without picking a colour leaves the entry as it
  // was.
  chosen = 0;
  panel = new ColorPanel(active, nullptr, "LayerColorPanel", "Change PCT Entry Color", &colour);
  panel->AddCallback(WUXValueChangedEvent::Code, PanelCB, EvImmediate, nullptr, this);
  panel->AddCallback(WObjectDestroyEvent::Code, PanelCB, EvImmediate, nullptr, this);
  panel->Popup(1);
  panel->AddCallback(WUXPopdownEvent::Code, PanelCB, EvLow, nullptr, this);
  return panel;
}

// Handles three events. Destruction drops the pointer, a value change just notes that a colour was
// picked, and popping down writes the colour to the table. Events from a panel other than the
// current one are ignored.
void TYRNMapLayerPCTLegendTI::PanelCB(XOMEvent* event) {
  auto* self = static_cast<TYRNMapLayerPCTLegendTI*>(event->GetUserData());
  if (!self || event->GetSource() != self->panel) return;
  if (event->GetCode() == WObjectDestroyEvent::Code) {
    self->panel = nullptr;
    return;
  }
  if (event->GetCode() == WUXValueChangedEvent::Code) {
    self->chosen = 1;
    return;
  }
  // Popped down: an accepted colour becomes the entry's; the panel goes.
  ColorPanel* done = self->panel;
  // The item lets go of the panel before the table is changed. From SetEntry on, the local pointer
  // alone is used, so the panel is still destroyed properly here, and not a second time by the
  // item's destructor, should the change remove the item.
  self->panel = nullptr;
  done->RemoveCallback(-1, PanelCB, EvAny, nullptr, self);
  TYRNPCT* table = PCTOf(self->GetLayer());
  const TYRNPCTEntry* stored = table && self->GetParent() ? table->GetEntryRef(self->entryIndex) : nullptr;
  if (self->chosen && stored) {
    XOMColor picked;
    done->GetColor(&picked);
    // Starting from a copy of the stored entry keeps its label and boundary; the three colour
    // parts alone are replaced.
    TYRNPCTEntry entry(*stored);
    entry.red = picked.GetRed();
    entry.green = picked.GetGreen();
    entry.blue = picked.GetBlue();
    table->SetEntry(self->entryIndex, &entry);
  }
  done->Destroy();
}

int TYRNMapLayerBitmapLegendTI::DrawOnTopOfIcon(WUXDrawContext* dc, XOMRect* rect) {
  if (!dc || !rect) return -1;
  FillSwatch(dc, rect, colour, 0);
  return rect->width;
}

// ------------------------------------------------------------ RGB channel

namespace {

// The pop-up lists the channels of files with up to 19 of them; from 20 on no menu is made.
constexpr int kChooserChannels = 20;

// The band's ports: its channel and its look-up table.
const char* ImagePortOf(int band) { return band == 2 ? "GreenImage" : band == 3 ? "BlueImage" : "RedImage"; }
// Band 2 is green and band 3 is blue; any other number falls back to red, here as for the image
// port.
const char* LUTPortOf(int band) { return band == 2 ? "GreenLUT" : band == 3 ? "BlueLUT" : "RedLUT"; }

// The stretch's input range as the table's first and last break points;
// -1 for both without a table.
void StretchRange(const TYRNLUT* lut, int* low, int* high) {
  *low = *high = -1;
  // Break points are cut to whole numbers, so a table running from 0.5 to 254.9 gives 0 to 254. A
  // table of one entry gives the same number twice.
  if (!lut || lut->GetSize() < 1 || !lut->GetEntriesRef()) return;
  *low = static_cast<int>(lut->GetEntriesRef()[0].dfBoundary);
  *high = static_cast<int>(lut->GetEntriesRef()[lut->GetSize() - 1].dfBoundary);
}

}  // namespace

TYRNMapLayerRGBLegendTI::TYRNMapLayerRGBLegendTI(TYRNProjectView* view, TYRNMapLayerPort* port, int b,
                                                 YXTTreeItem* parent, const char* icon)
    : TYRNMapLayerLegendTI(view, parent, icon, 0), channelPort(port), band(b) {
  SetEditable(0);
  RefreshText();
  // The layer is remembered so that the destructor takes the callback off the very layer it was
  // added to, without asking GetLayer again.
  watchedLayer = GetLayer();
  if (watchedLayer) watchedLayer->AddCallback(LYRModifiedEvent::Code, LayerCB, EvUrgent, nullptr, this);
}

// The item may be registered with the look-up table, the application and the layer. Each
// registration carries a pointer to this item, so all three must go before it does.
TYRNMapLayerRGBLegendTI::~TYRNMapLayerRGBLegendTI() {
  ForgetLUT();
  StopWaitingForRefresh();
  if (watchedLayer) watchedLayer->RemoveCallback(-1, LayerCB, EvAny, nullptr, this);
}

// Shows the shortened path and the channel's description, as in "path : description". When there
// is no file name, or the file manager marks the file as hidden, the description stands alone
// after a space.
void TYRNMapLayerRGBLegendTI::RefreshText() {
  TYRNMapLayer* layer = GetLayer();
  const char* description = layer ? layer->GetPortLayerDescription(ImagePortOf(band)) : nullptr;
  const char* path = channelPort ? channelPort->GetFileName() : nullptr;
  if (!description) description = "";
  FMFileManager* files = GetProject() ? GetProject()->GetFileManager() : nullptr;
  std::string text;
  if (!path || !*path || (files && channelPort && files->IsHidden(channelPort->GetFileId()) == 1)) {
    text = std::string(" ") + description;
  } else {
    GlobPtr glob(IMPFile2Glob(path, 3));
    char* shortened = glob ? IMPAbbreviatePath(glob.get(), 3, 14) : nullptr;
    text = std::string(shortened ? shortened : path) + " : " + description;
    // The shortened path is owned here and released with free, after its text has been copied; a
    // null one does no harm.
    std::free(shortened);
  }
  SetText(text.c_str(), 1);
}

// The ramp is made on demand. If the layer's map is the current one, or there is no current map,
// the children are rebuilt when the legend is missing, a placeholder or empty, and otherwise kept.
// For a map that isn't current, a placeholder replaces the children.
void TYRNMapLayerRGBLegendTI::ActionWhenExpanded() {
  auto* owner = dynamic_cast<TYRNMapLayerTI*>(GetParent());
  if (!owner) return;
  TYRNProject* project = GetProject();
  TYRNObject* activeMap = project ? project->GetCurrentMap() : nullptr;
  if (!activeMap || activeMap == owner->GetMap()) {
    if (owner->GetLegendState() == TYRNMapLayerTI::kNoLegend ||
        owner->GetLegendState() == TYRNMapLayerTI::kPlaceholderLegend || !GetCount()) {
      if (TYRNMapLayer* layer = GetLayer()) {
        while (GetCount() > 0) delete GetItem(GetCount() - 1);
        BuildRamp(layer, band);
      }
    }
    return;
  }
  while (GetCount() > 0) delete GetItem(GetCount() - 1);
  AddPlaceholder();
}

void TYRNMapLayerRGBLegendTI::BuildPopupMenu() {
  TYRNMapLayer* layer = GetLayer();
  TYRNFile* file = channelPort && channelPort->GetObject() ? channelPort->GetFile() : nullptr;
  if (!GetTree() || !layer || !file || layer->GetMetaLayer()) return;
  // Files of many channels are left to the layer chooser.
  if (file->GetChanNum() >= kChooserChannels) return;
  if (!NewTreePopup(this, popupMenu, GetTree(), "ImagePortPM")) return;
  // Numbering starts at 1 and doubles as the command offset: the third channel gets
  // kFirstChannelCommand + 3, which RunCommand turns back into channel 3. Both sides must keep the
  // same count.
  int number = 1;
  for (TYRNLayer* channel = file->GetLayerRef(2, -1); channel; channel = file->GetNextLayerRef(channel), ++number) {
    auto* raster = dynamic_cast<TYRNRasterLayer*>(channel);
    const int type = raster ? raster->GetDataType() : 0;
    // The codes are padded to three characters to line up in the menu. A channel that isn't a
    // raster has type 0 and shows as "UNK".
    const char* code = type == 1 ? " 8U" : type == 2 ? "16S" : type == 3 ? "16U" : type == 4 ? "32R" : "UNK";
    const char* description = channel->GetDescriptionRef(nullptr);
    char text[512];
    std::snprintf(text, sizeof text, "%3d [%s] %s", number, code, description ? description : "");
    AddCommand(popupMenu, "LayerTI", text, kFirstChannelCommand + number);
  }
}

// With a file bound, any number above kFirstChannelCommand is taken as a channel choice and goes
// no further, even if the file has no such channel.
void TYRNMapLayerRGBLegendTI::RunCommand(int command) {
  TYRNFile* file = channelPort ? channelPort->GetFile() : nullptr;
  if (command > kFirstChannelCommand && file) {
    if (TYRNLayer* channel = file->GetLayerRef(2, command - kFirstChannelCommand)) SetChannel(channel);
    return;
  }
  TYRNMapLayerLegendTI::RunCommand(command);
}

// A grey layer shows one channel through all three colours, so the three image ports are changed
// together; changing one alone would tint the picture.
void TYRNMapLayerRGBLegendTI::SetChannel(TYRNObject* channel) {
  auto* rgb = dynamic_cast<TYRNMapRGBLayer*>(GetLayer());
  if (!channel || !channelPort) return;
  if (rgb && rgb->IsGreyLayer()) {
    for (const char* name : {"RedImage", "GreenImage", "BlueImage"})
      if (TYRNMapLayerPort* port = rgb->FindPort(name)) port->SetObject(channel);
    return;
  }
  channelPort->SetObject(channel);
}

void TYRNMapLayerRGBLegendTI::BuildRamp(TYRNMapLayer* layer, int b) {
  if (!TKVAppPreferences::GetShowTreeListLegend() || !layer) return;
  // Band, table and ramp depend on one another in this order: WatchLUT picks the port by band, and
  // the ramp's constructor already reads the range that WatchLUT sets. The ramp is handed to the
  // tree as a child of this item and is deleted with the other children in ActionWhenExpanded.
  band = b;
  WatchLUT(layer);
  new TYRNMapLayerRampLegendTI(GetProjectView(), band, this, "tl_grey.bmp");
}

void TYRNMapLayerRGBLegendTI::AddPlaceholder() {
  if (!TKVAppPreferences::GetShowTreeListLegend()) return;
  auto* placeholder = new TYRNMapLayerLegendTI(GetProjectView(), this, "tl_10x16_dots.bmp", 0);
  placeholder->SetText("@DummyLegend:No Legend to Display", 0);
  if (YXTTree* tree = GetTree()) tree->RemakeTree();
}

void TYRNMapLayerRGBLegendTI::WatchLUT(TYRNMapLayer* layer) {
  lutPort = layer ? layer->FindPort(LUTPortOf(band)) : nullptr;
  if (lutPort) FollowLUT();
  StretchRange(watchedLUT, &rangeLow, &rangeHigh);
}

// Can be called repeatedly; with no table watched it does nothing. The pointer is cleared so that
// the callback isn't removed twice.
void TYRNMapLayerRGBLegendTI::ForgetLUT() {
  if (watchedLUT) watchedLUT->RemoveCallback(-1, LUTCB, EvAny, nullptr, this);
  watchedLUT = nullptr;
}

// The old table is let go before the port is read again, which keeps repeated calls from piling up
// callbacks. If the port holds no table, none is watched, and StretchRange then gives -1 for both
// ends.
void TYRNMapLayerRGBLegendTI::FollowLUT() {
  if (!lutPort) return;
  ForgetLUT();
  // A file's look-up table layer shows the table it holds.
  TYRNObject* bound = lutPort->GetObject();
  auto* fileTable = dynamic_cast<TYRNLUTLayer*>(bound);
  watchedLUT = fileTable ? fileTable->GetLUTRef() : dynamic_cast<TYRNLUT*>(bound);
  if (!watchedLUT) return;
  watchedLUT->AddCallback(WObjectDestroyEvent::Code, LUTCB, EvImmediate, nullptr, this);
  watchedLUT->AddCallback(JLUTChangedEvent::Code, LUTCB, EvLow, nullptr, this);
}

// When the table is destroyed the item just forgets it, leaving the stored range as it was until
// the next refresh; a changed table redraws the ramp.
void TYRNMapLayerRGBLegendTI::LUTCB(XOMEvent* event) {
  auto* self = static_cast<TYRNMapLayerRGBLegendTI*>(event->GetUserData());
  if (!self || event->GetSource() != self->watchedLUT) return;
  if (event->GetCode() == WObjectDestroyEvent::Code) {
    self->ForgetLUT();
    return;
  }
  self->RefreshRamp();
}

// The port is followed again first, as another table may have been bound since. The range must be
// read before the ramp items refresh, because their text is taken from it.
void TYRNMapLayerRGBLegendTI::RefreshRamp() {
  if (!TKVAppPreferences::GetShowTreeListLegend() || !GetLayer()) return;
  FollowLUT();
  StretchRange(watchedLUT, &rangeLow, &rangeHigh);
  for (int i = 0; i < GetCount(); ++i)
    if (auto* ramp = dynamic_cast<TYRNMapLayerRampLegendTI*>(GetItem(i))) ramp->RefreshText();
  if (YXTTree* tree = GetTree()) tree->RemakeTree();
}

void TYRNMapLayerRGBLegendTI::LayerCB(XOMEvent* event) {
  auto* self = static_cast<TYRNMapLayerRGBLegendTI*>(event->GetUserData());
  if (!self || !self->GetLayer()) return;
  self->RefreshText();
  self->RefreshRamp();
  // The stretch may be made again while the view redraws: the range is read
  // once more when that redraw is done.
  self->StopWaitingForRefresh();
  // The earlier wait has just been cancelled, so however often the layer changes before the redraw
  // is done, one callback at most is pending.
  self->waitingOn = GetTKVApp();
  if (self->waitingOn) self->waitingOn->AddCallback(JCompletedRefreshEvent::Code, RefreshedCB, EvLow, nullptr, self);
}

void TYRNMapLayerRGBLegendTI::StopWaitingForRefresh() {
  if (waitingOn) waitingOn->RemoveCallback(JCompletedRefreshEvent::Code, RefreshedCB, EvAny, nullptr, this);
  waitingOn = nullptr;
}

// Serves one redraw: the callback is taken off before the ramp is refreshed, and the next layer
// change sets it up again.
void TYRNMapLayerRGBLegendTI::RefreshedCB(XOMEvent* event) {
  auto* self = static_cast<TYRNMapLayerRGBLegendTI*>(event->GetUserData());
  if (!self || event->GetSource() != self->waitingOn) return;
  self->StopWaitingForRefresh();
  self->RefreshRamp();
}

// ------------------------------------------------------------ ramp

TYRNMapLayerRampLegendTI::TYRNMapLayerRampLegendTI(TYRNProjectView* view, int b, TYRNMapLayerRGBLegendTI* parent,
                                                   const char* icon)
    : TYRNMapLayerLegendTI(view, parent, icon, 0), band(b) {
  SetEditable(0);
  RefreshText();
}

TYRNMapLayerRGBLegendTI* TYRNMapLayerRampLegendTI::Channel() const {
  return dynamic_cast<TYRNMapLayerRGBLegendTI*>(GetParent());
}

// The ramp has no layer of its own to name; it uses that of the channel item above it, and has
// none when its parent is of another kind.
TYRNMapLayer* TYRNMapLayerRampLegendTI::GetLayer() const {
  TYRNMapLayerRGBLegendTI* channel = Channel();
  return channel ? channel->GetLayer() : nullptr;
}

// Reads for example "0 to 255", or "-1 to -1" when there is no channel item or no table behind it.
void TYRNMapLayerRampLegendTI::RefreshText() {
  TYRNMapLayerRGBLegendTI* channel = Channel();
  char text[128];
  std::snprintf(text, sizeof text, "%d %s %d", channel ? channel->GetRangeLow() : -1, NLSLookup("@@to"),
                channel ? channel->GetRangeHigh() : -1);
  SetText(text, 0);
}

// Draws sixteen stripes of 3, 48 across, running from the table's output at the low end of the
// range to that at the high end. Returns that width, or -1 with nothing drawn when the layer, the
// table or either output is missing.
int TYRNMapLayerRampLegendTI::DrawOnTopOfIcon(WUXDrawContext* dc, XOMRect* rect) {
  TYRNMapLayerRGBLegendTI* channel = Channel();
  const TYRNLUT* lut = channel ? channel->GetWatchedLUT() : nullptr;
  if (!dc || !rect || !GetLayer() || !lut) return -1;
  const int low = static_cast<int>(lut->LookUp(channel->GetRangeLow()));
  const int high = static_cast<int>(lut->LookUp(channel->GetRangeHigh()));
  if (low == -1 || high == -1) return -1;
  const XOMColor before = dc->GetDCAttrib()->color;
  constexpr int kStripes = 16, kStripe = 3;
  for (int c = 0; c < kStripes; ++c) {
    // Dividing by 15, not 16, makes the first stripe exactly the low output and the last exactly
    // the high one. With outputs 0 and 200, stripe 1 gets 13.33, cut to 13.
    const double t = c / 15.0;
    // Held to 0 to 255 because the value is narrowed to a byte next, where 256 would wrap round to
    // 0.
    const int e = std::clamp(static_cast<int>((1.0 - t) * low + t * high), 0, 255);
    const auto v = static_cast<unsigned char>(e);
    // The band's own part stays at 255 while the other two rise, so the ramp goes from the full
    // colour towards white: on band 1 a value of 13 gives (255, 13, 13). Other band numbers give
    // plain grey.
    const XOMColor shade = band == 1   ? XOMColor(255, v, v)
                           : band == 2 ? XOMColor(v, 255, v)
                           : band == 3 ? XOMColor(v, v, 255)
                                       : XOMColor(v, v, v);
    dc->Change(wuxDrawColor, &shade, wuxEnd);
    dc->FillRectangle(rect->x + c * kStripe, rect->y + 2, kStripe, rect->height - 2);
  }
  const XOMColor black(0, 0, 0);
  dc->Change(wuxDrawColor, &black, wuxEnd);
  dc->DrawRectangle(rect->x, rect->y + 2, kStripes * kStripe, rect->height - 2);
  dc->Change(wuxDrawColor, &before, wuxEnd);
  return kStripes * kStripe;
}

// The editor gets the object bound to the port, which may be a file's look-up table layer and not
// the table inside it that the ramp is drawn from.
void TYRNMapLayerRampLegendTI::ActionWhenDoubleClicked() {
  TYRNMapLayerRGBLegendTI* channel = Channel();
  if (GetLayer() && channel && channel->GetLUTPort()) TYRNOpenLUTEditor(channel->GetLUTPort()->GetObject());
}
