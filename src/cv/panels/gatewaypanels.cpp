// The file and layer properties panels: which panel an object gets, the
// common General, History and MetaData pages with their Apply, and the
// rows each kind of object adds to the General page.
#include "cv/panels/gatewaypanels.h"

#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <set>
#include <string>
#include <vector>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/layerref.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdb/topo/topology.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/sidefile.h"
#include "base/low/stringlist.h"
#include "base/low/utilities.h"
#include "base/low/vocabulary.h"
#include "base/render/objects/tyrnbitmaplayer.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrngcp.h"
#include "base/render/objects/tyrngeoref.h"
#include "base/render/objects/tyrnlayer.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/objects/tyrnvectorlayer.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/fmentries.h"
#include "cv/mapmodel/project.h"
#include "gearkit/geoedit.h"
#include "gearkit/yxtgeoedit.h"
#include "wux/button.h"
#include "wux/element.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/parent.h"
#include "wux/window.h"
#include "wux/yxt/yxtevents.h"
#include "wux/yxt/yxthelp.h"
#include "wux/yxt/yxtresources.h"
#include "wux/yxt/yxttabcontrol.h"
#include "wux/yxt/yxttable.h"

namespace {

// Keys in this form have to pass through NLSLookup before they are shown. SetInfo does that
// itself, while code that calls SetText directly, as for the description and name fields, has to
// do the lookup first.
const char kUnavailable[] = "@InfoUnavail:Information not available";
const char kNotApplicable[] = "@NA:N/A";
// These are compared with the subject's GetType() in FillGeneralPage: 1 takes the file branch, 2
// the channel branch, and other values, 116 included, the segment branch. 116 also gives the
// General page its Name row and serves as the layer type in metadata and file manager lookups.
const int kVectorSegment = 116;
const int kImageChannel = 2;
const int kFileItself = 1;
// The segment name field of a native file holds eight characters.
const int kSegmentNameSize = 8;

// Numbering starts at 1, so no button's tag is a null pointer.
enum MetaButton { kAdd = 1, kDelete, kDeleteAll };
// Packs the button code into the callback's user data pointer. MetaDataButtonCB undoes it with the
// reverse casts through intptr_t, so both places must change together.
void* Tag(MetaButton b) { return reinterpret_cast<void*>(static_cast<intptr_t>(b)); }

// Null text counts as no match. Because case is ignored, the "Field_" test used for hiding
// metadata also catches "FIELD_" and "field_".
bool StartsWithNoCase(const char* text, const char* prefix) {
  return text && strncasecmp(text, prefix, std::strlen(prefix)) == 0;
}

// Strips white space at the end and leaves leading blanks alone; FillHistoryPage depends on this,
// since it tests the first character of the result. The cast to unsigned char is needed because
// isspace is undefined for negative char values.
std::string Trimmed(const std::string& text) {
  size_t end = text.size();
  while (end > 0 && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
  return text.substr(0, end);
}

// For 512 pixels and 256 lines this gives "512P by 256L" when the three lookups return P, by and
// L. Very long translations are cut at the buffer's size instead of running over it.
std::string SizeText(int pixels, int lines) {
  char text[128];
  std::snprintf(text, sizeof text, "%d%s %s %d%s", pixels, NLSLookup("@@P"), NLSLookup("@@by"), lines,
                NLSLookup("@@L"));
  return text;
}

// Bytes per sample, used to work out the disk size of a channel. A type not listed gives 0, so the
// size shown for such a channel is 0 as well.
int SampleBytes(int dataType) {
  switch (dataType) {
    case GDB_CHAN_8U:
      return 1;
    case GDB_CHAN_16S:
    case GDB_CHAN_16U:
      return 2;
    case GDB_CHAN_32R:
      return 4;
    default:
      return 0;
  }
}

// "%16.16s" of a 16-character header field, which need not end.
std::string HeaderField(const char* header, int offset) { return std::string(header + offset, 16); }

}  // namespace

// ================================================================ helpers

StringList ReadVisibleMetaData(FILE* fp, int layerType, int number, int showAll) {
  // The caller owns the returned list and releases it with DestroyStringList. The result is null
  // when the object has no metadata, and also when every entry is hidden, so callers must test it
  // before indexing.
  StringList all = IMPWithoutFatal([&] { return GDBMetaDataIO(fp, 0, layerType, number, nullptr); });
  if (!all || showAll) return all;
  StringList shown = nullptr;
  for (int i = 0; all[i]; ++i) {
    // Names beginning with an underscore or "Field_" are the hidden ones. Apply repeats the same
    // two tests to keep these entries, so a change to the rule here has to be made there too, or
    // hidden entries would be lost on Apply.
    if (StartsWithNoCase(all[i], "_") || StartsWithNoCase(all[i], "Field_")) continue;
    shown = AddStringToList(shown, all[i]);
  }
  // The visible entries have been added to the new list by now, so the full one can go. When
  // nothing was filtered, the early return above hands over the full list itself.
  DestroyStringList(all);
  return shown;
}

// Writes the size in the largest unit that gives at least 1, followed by the exact byte count.
// 1536 becomes "1.50 Kilobytes (1 536 bytes)"; anything below one kilobyte stays in kilobytes, so
// 512 shows as 0.50. The caller's buffer is returned so that the call can be nested in SetInfo.
char* FormatDiskSize(char* buffer, size_t size, double bytes) {
  const double giga = std::ldexp(1.0, 30), mega = std::ldexp(1.0, 20), kilo = 1024.0;
  double scaled = bytes / kilo;
  const char* unit = "@@Kilobytes";
  if (bytes / giga >= 1.0) {
    scaled = bytes / giga;
    unit = "@@Gigabytes";
  } else if (bytes / mega >= 1.0) {
    scaled = bytes / mega;
    unit = "@@Megabytes";
  }
  char digits[64];
  // Printed from the double without decimals, so sizes beyond the range of a 32-bit integer come
  // out in full.
  std::snprintf(digits, sizeof digits, "%.0f", bytes);
  std::string grouped;
  const size_t n = std::strlen(digits);
  for (size_t i = 0; i < n; ++i) {
    // A space goes in wherever the number of digits still to come is a multiple of three, except
    // before the first digit. For 1048576, with seven digits, that happens at i = 1 and i = 4,
    // giving "1 048 576".
    if (i > 0 && (n - i) % 3 == 0) grouped += ' ';
    grouped += digits[i];
  }
  std::snprintf(buffer, size, "%.2f %s (%s %s)", scaled, NLSLookup(unit), grouped.c_str(), NLSLookup("@@bytes"));
  return buffer;
}

// Makes a 16-character header date readable. The field need not be terminated, so at most 16
// characters are read; a null field yields an empty text.
char* FormatHeaderDate(char* buffer, size_t size, const char* field) {
  char date[17] = {};
  std::snprintf(date, sizeof date, "%.16s", field ? field : "");
  const size_t length = std::strlen(date);
  // The fixed offsets below fit just one layout. A text with a dash is in another form, and one
  // shorter than 15 characters would have them reach past its end, so both are shown as they
  // stand.
  if (std::strchr(date, '-') || length < 15) {
    std::snprintf(buffer, size, "%.16s", date);
    return buffer;
  }
  // Takes the time from offset 0, the day from 6, the month from 8 and the year from 11: "12:34
  // 05JAN1996" becomes "12:34  05 JAN 1996".
  std::snprintf(buffer, size, "%5.5s  %2.2s %3.3s %4.4s", date, date + 6, date + 8, date + 11);
  return buffer;
}

// Raises the object's existing panel if it has one, and otherwise builds the kind that suits the
// object. Objects that are not layers are ignored, because the gateway panels work on a TYRNLayer.
void ShowPropertiesPanel(TYRNObject* object) {
  if (!object) return;
  // The panel is looked up by the child name "Properties". ChangeParent in the panel's constructor
  // puts it under the object, which is what lets a second request find it instead of opening
  // another.
  if (auto* open = dynamic_cast<TYRNPropertiesPanel*>(object->GetNamedChild("Properties"))) {
    if (WUXWindow* window = open->GetWindow()) window->Popup(0, static_cast<const WUXArray*>(nullptr));
    return;
  }
  auto* layer = dynamic_cast<TYRNLayer*>(object);
  if (!layer) return;
  TYRNGatewayPropertiesPanel* panel = nullptr;
  // The first class that matches wins, so if a class is added that also passes one of these
  // checks, the more specific test must come first.
  if (object->Verify("TYRNFile")) {
    panel = new TYRNFilePropertiesPanel(layer, "@FProp-Title:File Properties");
  } else if (object->Verify("TYRNImageLayer")) {
    panel = new TYRNImageLayerPropertiesPanel(layer, "@IProp-Title:Raster Properties");
  } else if (object->Verify("TYRNBitmapLayer")) {
    panel = new TYRNBitmapLayerPropertiesPanel(layer, "@BProp-Title:Bitmap Properties");
  } else if (object->Verify("TYRNVectorLayer")) {
    panel = new TYRNVectorLayerPropertiesPanel(layer, "@VProp-Title:Vector Properties");
  } else if (object->Verify("TYRNGCPLayer")) {
    panel = new TYRNGCPLayerPropertiesPanel(layer, "@GProp-Title:Ground Control Point Properties");
  } else {
    // The remaining kinds share one panel class and differ just in the title, chosen by segment
    // type. Types not listed keep the plain "Properties" title.
    const char* title = "@@Properties";
    switch (layer->GetType()) {
      case 121:
        title = "@SProp-Title:Signature Properties";
        break;
      case 140:
        title = "@TProp-Title:Text Properties";
        break;
      case 160:
        title = "@OProp-Title:Orbit Properties";
        break;
      case 170:
      case 172:
        title = "@LProp-Title:Look-Up Table Properties";
        break;
      case 171:
      case 173:
        title = "@PProp-Title:Pseudo-Color Table Properties";
        break;
      case 181:
        title = "@AProp-Title:Array Properties";
        break;
      default:
        break;
    }
    panel = new TYRNGenericLayerPropertiesPanel(layer, title);
  }
  // The constructors have already built and filled the pages, so the window appears with its
  // contents in place.
  if (WUXWindow* window = panel->GetWindow()) window->Popup(0, static_cast<const WUXArray*>(nullptr));
}

// ================================================================ base

TYRNGatewayPropertiesPanel::TYRNGatewayPropertiesPanel(TYRNLayer* shown, const char* title, const char* helpTopic)
    : TYRNPropertiesPanel(title, helpTopic), subject(shown) {
  // This constructor builds no pages. BuildPages and the Build and Fill methods are overridden by
  // the derived panels, and a virtual call made here would reach the base versions, so each
  // derived constructor calls BuildPages itself.
  mcRegisterTYRNClass("TYRNGatewayPropertiesPanel", "TYRNPropertiesPanel", nullptr);
  ChangeParent(subject);
  // Changes made to the subject elsewhere, or by Apply, come back through these events, and
  // SubjectChangedCB refreshes the page concerned. The panel is the callback target, which is why
  // the destructor has to remove the callbacks.
  for (int code :
       {int(JDescriptionChangedEvent::Code), int(JHistoryChangedEvent::Code), int(JMetaDataChangedEvent::Code)})
    subject->AddCallback(code, SubjectChangedCB, EvNormal, this, nullptr);
  // The driver record tells which kinds of information the format can store. It may be null, so
  // users test it before looking at its function pointers.
  driverRecord = IMPWithoutFatal([&] { return GDBGetFormatInfo(subject->GetFileType()); });
}

// Takes the panel out of the subject's callback list before it goes; otherwise a later event on
// the subject would call into a destroyed panel.
TYRNGatewayPropertiesPanel::~TYRNGatewayPropertiesPanel() {
  if (subject) subject->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  ForgetProjectionPage();
}

// ================================================================ projection

void TYRNGatewayPropertiesPanel::AddProjectionPage(TYRNGeoref* original, int editorFlags, const char* helpOwnerName,
                                                   const char* helpTopic) {
  // Without an original georeference there is no Projection page, and georefCopy stays null; the
  // Apply methods use that as the sign to leave the projection alone. The tab control must exist
  // already, so this runs after the base BuildPages.
  if (!original || !tabControl) return;
  // The panel's own: the object changes only on Apply.
  georefCopy = new TYRNGeoref(nullptr, "GeorefCopy");
  // The copy is filled before the change callbacks are attached further down, so this first fill
  // does not mark the panel as modified.
  georefCopy->SetFrom(original);
  projectionPage = new WUXArea(tabControl, "ProjA", wuxText, NLSLookup("@@Projection"), wuxResizable, 1, wuxEnd);
  helpTopics.Add(helpOwnerName, NLSLookup("@@Projection"), (std::string(helpTopic) + "|Projection").c_str());
  WUXResList resources(wuxKeyFromList, wuxResizable, 1, wuxEnd);
  // The editor is given the copy, not the original, through the resource list. Its edits therefore
  // land in georefCopy and reach the real object when a derived Apply hands them over.
  resources.AddPtr(kYXTGeoEditGeorefKey, georefCopy);
  resources.AddInt(kYXTGeoEditFlagsKey, editorFlags);
  georefEditor = new YXTGeoEdit(projectionPage, "GeoEditGE", resources);
  // The window may take the editor with it before the panel goes.
  georefEditor->AddCallback(WObjectDestroyEvent::Code, GeorefGoneCB, EvImmediate, this, nullptr);
  // The original belongs to the subject and may go before the panel does. GeorefGoneCB then clears
  // the pointer, so that OnGeorefChanged and ForgetProjectionPage do not touch a dead object.
  watchedGeoref = original;
  watchedGeoref->AddCallback(WObjectDestroyEvent::Code, GeorefGoneCB, EvImmediate, this, nullptr);
  // Both objects report to the same handler, which tells them apart by event source: a change of
  // the copy is an edit, a change of the original refreshes the copy.
  for (TYRNGeoref* g : {watchedGeoref, georefCopy})
    for (int code : {int(JProjectionChangedEvent::Code), int(JTransformChangedEvent::Code), int(JResizeEvent::Code)})
      g->AddCallback(code, GeorefChangedCB, EvImmediate, this, nullptr);
}

// Undoes AddProjectionPage and can be called when no page was ever added, since each pointer is
// tested. Callbacks are removed before anything is destroyed, so the destruction does not call
// back into the panel, and the pointers are cleared so that a second call does nothing.
void TYRNGatewayPropertiesPanel::ForgetProjectionPage() {
  if (watchedGeoref) watchedGeoref->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  watchedGeoref = nullptr;
  if (georefCopy) georefCopy->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  // The editor follows the copy: it goes first.
  if (georefEditor) {
    georefEditor->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    georefEditor->DestroyNow();
    georefEditor = nullptr;
  }
  if (georefCopy) georefCopy->DestroyNow();
  georefCopy = nullptr;
}

// Clears whichever pointer refers to the object being destroyed, so ForgetProjectionPage skips it
// instead of destroying the editor twice or removing callbacks from an object that is gone.
void TYRNGatewayPropertiesPanel::GeorefGoneCB(XOMEvent* event) {
  auto* panel = static_cast<TYRNGatewayPropertiesPanel*>(event->GetTarget());
  if (event->GetSource() == panel->georefEditor) panel->georefEditor = nullptr;
  if (event->GetSource() == panel->watchedGeoref) panel->watchedGeoref = nullptr;
}

void TYRNGatewayPropertiesPanel::GeorefChangedCB(XOMEvent* event) {
  static_cast<TYRNGatewayPropertiesPanel*>(event->GetTarget())->OnGeorefChanged(event);
}

void TYRNGatewayPropertiesPanel::OnGeorefChanged(XOMEvent* event) {
  // Setting the copy from the object announces the copy's change, which
  // must not count as the user's edit.
  static std::set<const TYRNGatewayPropertiesPanel*> inside;
  // Panels that are in the middle of a change are listed in the set, so the guard is per panel: a
  // nested event for this panel is dropped while another panel can still handle its own.
  if (inside.count(this)) return;
  inside.insert(this);
  // A change of the original from outside replaces the copy's contents, including edits not yet
  // applied, and leaves the modified flag as it was. An edit of the copy sets the flag and leaves
  // the original alone.
  if (event->GetSource() == georefCopy)
    modified = 1;
  else if (georefCopy && watchedGeoref)
    georefCopy->SetFrom(watchedGeoref);
  // Must be reached on every way out once the panel has been inserted; a return added in between
  // would make the panel ignore georeference changes from then on, and a later panel at the same
  // address too.
  inside.erase(this);
}

namespace {

// Depth-first search by element name; the first match in child order is returned. For a child that
// is no container the dynamic_cast gives null, and the loop condition then ends the recursion at
// once.
WUXElement* FindBelow(const WUXParent* parent, const char* name) {
  for (int i = 0; parent && i < parent->GetNumChildren(); ++i) {
    WUXElement* child = parent->GetChildren()[i];
    if (child && child->GetName() && !std::strcmp(child->GetName(), name)) return child;
    if (WUXElement* below = FindBelow(dynamic_cast<const WUXParent*>(child), name)) return below;
  }
  return nullptr;
}

}  // namespace

// Returns a copy of the text, so the result stays valid when the element changes. A missing
// element and one without text both give an empty string.
std::string TYRNGatewayPropertiesPanel::TextOf(const char* elementName) const {
  WUXElement* element = FindBelow(GetWindow(), elementName);
  return element && element->GetText() ? element->GetText() : "";
}

// Tests the open handle, not the permissions on disk: a file opened for reading counts as not
// writable, and so does a missing handle.
int TYRNGatewayPropertiesPanel::IsWritableFile() const {
  FILE* fp = subject->GetFilePointer();
  return fp && fpTestFlag(fp, FPF_WRITE) ? 1 : 0;
}

// Guards the code that reads or writes header blocks directly. The offsets used there hold for
// this format alone.
int TYRNGatewayPropertiesPanel::IsNativeFile() const { return subject->GetFileType() == GDB_FORMAT_NATIVE; }

// Names the owner under which HelpCB looks up the page topics. Existing select callbacks on the
// Help button are removed first, so one press shows one topic. Derived constructors call this
// before BuildPages.
void TYRNGatewayPropertiesPanel::SetHelpOwner(const char* owner) {
  helpOwner = owner ? owner : "";
  if (WUXElement* help = GetHelpButton()) {
    help->RemoveCallback(WUXSelectEvent::Code, nullptr, EvAny, nullptr, nullptr);
    help->AddCallback(WUXSelectEvent::Code, HelpCB, EvImmediate, this, nullptr);
  }
}

void TYRNGatewayPropertiesPanel::HelpCB(XOMEvent* event) {
  auto* panel = static_cast<TYRNGatewayPropertiesPanel*>(event->GetTarget());
  WUXElement* tab = panel->tabControl ? panel->tabControl->GetSelectedTabElement() : nullptr;
  const char* text = tab && tab->GetText() ? tab->GetText() : "";
  // The MetaData and History topics are registered with a null owner because all the panels share
  // them, so they must be looked up with a null owner as well. The other tabs are found under the
  // panel's own owner name.
  const bool generic = !strcasecmp(text, NLSLookup("@@MetaData")) || !strcasecmp(text, NLSLookup("@@History"));
  // The tab's visible text serves as the key. It matches because topics are registered with the
  // same NLSLookup result that labels the tab.
  const std::string topic = panel->helpTopics.Lookup(generic ? nullptr : panel->helpOwner.c_str(), text);
  YXTShowHelp(topic.c_str());
}

// Each page is built and then filled at once, as the Fill methods write to widgets that the Build
// methods create. General comes first and so has tab index 0, which the vector panel's
// OnTabSelected relies on. Derived panels add their Projection page after this.
void TYRNGatewayPropertiesPanel::BuildPages() {
  tabControl = new YXTTabControl(GetWindow(), "GeneralTC", wuxEnd);
  BuildGeneralPage();
  FillGeneralPage();
  BuildHistoryPage();
  FillHistoryPage();
  BuildMetaDataPage();
  FillMetaDataPage();
}

// Null is shown as an empty text, and a missing label is ignored. The text goes through NLSLookup,
// so callers may pass a message key or a finished text.
void TYRNGatewayPropertiesPanel::SetInfo(WUXLabel* label, const char* text) {
  if (label) label->SetText(NLSLookup(text ? text : ""), 0);
}

// Creates a heading and an empty value label and returns the value label for the Fill methods.
// With join 0 the pair is created but kept out of gridElements, which lets the vector panel decide
// later whether the row takes part in the layout; headLabel then gives access to the heading.
WUXLabel* TYRNGatewayPropertiesPanel::AddGeneralRow(const char* headName, const char* headText, const char* valueName,
                                                    WUXLabel** headLabel, int join) {
  auto* head = new WUXLabel(generalPage, headName, wuxText, NLSLookup(headText), wuxEnd);
  auto* value = new WUXLabel(generalPage, valueName, wuxWidthInChars, 50, wuxText, "", wuxEnd);
  if (join) {
    gridElements.push_back(head);
    gridElements.push_back(value);
  }
  if (headLabel) *headLabel = head;
  return value;
}

// Lays out the collected elements two to a line, so gridElements must hold complete heading and
// value pairs in display order. Derived panels append their rows and call this again; the whole
// list is passed each time, the base rows included.
void TYRNGatewayPropertiesPanel::ArrangeGeneralPage() {
  WUXResList list;
  for (WUXElement* e : gridElements) list.AddPtr(wuxElement, e);
  WUXArrangeGrid(WUXOHorizontal, 2, 0, 1, list);
}

void TYRNGatewayPropertiesPanel::BuildGeneralPage() {
  generalPage = new WUXArea(tabControl, "GeneralA", wuxText, NLSLookup("@@General"), wuxEnd);
  auto* descHead = new WUXLabel(generalPage, "DescHeadL", wuxText, NLSLookup("@DescriptionL:Description:"), wuxEnd);
  descriptionField = new WUXTextField(generalPage, "DescInfoL", wuxWidthInChars, 50, wuxEnd);
  // Typing sets the modified flag through ChangedCB. Without that Apply would return early and the
  // new description would be lost.
  descriptionField->AddCallback(WUXValueChangedEvent::Code, ChangedCB, EvImmediate, this, nullptr);
  gridElements.push_back(descHead);
  gridElements.push_back(descriptionField);
  // nameField stays null for other kinds of subject, so later code tests it before use.
  if (subject->GetType() == kVectorSegment) {
    auto* nameHead = new WUXLabel(generalPage, "NameHeadL", wuxText, NLSLookup("@NameL:Name:"), wuxEnd);
    nameField = new WUXTextField(generalPage, "NameInfoL", wuxWidthInChars, kSegmentNameSize, wuxEnd);
    nameField->AddCallback(WUXValueChangedEvent::Code, ChangedCB, EvImmediate, this, nullptr);
    gridElements.push_back(nameHead);
    gridElements.push_back(nameField);
  }
  typeInfo = AddGeneralRow("TypeHeadL", "@TypeL:Type:", "TypeInfoL");
  diskSizeInfo = AddGeneralRow("DiskSizeHeadL", "@DiskSize:Size on disk:", "DiskSizeInfoL");
  creationDateInfo = AddGeneralRow("CreationDateHeadL", "@CreationDate:Creation date:", "CreationDateInfoL");
  lastUpdateInfo = AddGeneralRow("LastUpdateHeadL", "@LastUpdate:Last update:", "LastUpdateInfoL");
  if (!subject->IsEditable()) descriptionField->SetSensitive(0);
  ArrangeGeneralPage();
}

// Fills the common rows from the best source each kind offers: header blocks for native files, the
// file system for other formats, and "not available" where neither applies. It runs once the page
// is built, and the derived versions call it before filling their own rows.
void TYRNGatewayPropertiesPanel::FillGeneralPage() {
  FILE* fp = subject->GetFilePointer();
  const int type = subject->GetType();
  char text[256];
  int real = 0;
  const char* description = subject->GetDescriptionRef(&real);
  if (type == kFileItself) {
    std::snprintf(text, sizeof text, "%s (%s)", driverRecord ? driverRecord->ShortName : "",
                  driverRecord && driverRecord->Description ? driverRecord->Description : "");
    SetInfo(typeInfo, text);
    FMFileManager* files = GetProjectFileManager();
    // The file manager's description takes precedence over the subject's own. Without a project
    // file manager, or for a file it does not know, the id is -1 and the subject's description is
    // used.
    const int id = files ? files->GetFileIdOfHandle(fp) : -1;
    const char* held = files && id >= 0 ? files->GetFileDescription(id) : nullptr;
    descriptionField->SetText(held ? held : description ? description : "", 0);
    if (IsNativeFile()) {
      char block[512] = {};
      // The disk layer counts blocks from 1.
      if (DKGet(fp, 1, 1, block) == 0) {
        char size[128];
        // The 16 characters at offset 16 hold the file size in blocks of 512 bytes: a value of
        // 2048 means 1048576 bytes, shown as 1.00 Megabytes. It is scanned as a double, so the
        // product cannot overflow an integer.
        FormatDiskSize(size, sizeof size, ScanDouble(block + 16, 16) * 512.0);
        SetInfo(diskSizeInfo, size);
        FormatHeaderDate(text, sizeof text, block + 272);
        SetInfo(creationDateInfo, text);
        FormatHeaderDate(text, sizeof text, block + 288);
        SetInfo(lastUpdateInfo, text);
      } else {
        for (WUXLabel* l : {diskSizeInfo, creationDateInfo, lastUpdateInfo}) SetInfo(l, kUnavailable);
      }
    } else {
      struct stat status {};
      const char* name = subject->GetFilename();
      // DKStat reports success with a non-zero value, the opposite of DKGet above, which returns
      // 0.
      if (name && DKStat(name, &status)) {
        char size[128];
        FormatDiskSize(size, sizeof size, static_cast<double>(status.st_size));
        SetInfo(diskSizeInfo, size);
        for (auto [label, when] : {std::pair<WUXLabel*, std::time_t>{creationDateInfo, status.st_ctime},
                                   std::pair<WUXLabel*, std::time_t>{lastUpdateInfo, status.st_mtime}}) {
          // ctime returns a shared static buffer that the next call overwrites, so the text is
          // copied at once. Its closing newline is removed because the label shows a single line.
          std::string shown = std::ctime(&when);
          if (!shown.empty() && shown.back() == '\n') shown.pop_back();
          SetInfo(label, shown.c_str());
        }
      } else {
        for (WUXLabel* l : {diskSizeInfo, creationDateInfo, lastUpdateInfo}) SetInfo(l, kUnavailable);
      }
    }
  } else if (type == kImageChannel) {
    SetInfo(typeInfo, GDBLayerTypeToLongName(type));
    // The description can be kept either in a channel description or in metadata. A driver with
    // neither cannot store one, so the field says so and is disabled to keep the user from typing
    // into it.
    if (driverRecord && (driverRecord->ChanDescIO || driverRecord->MetaDataIO)) {
      descriptionField->SetText(description ? description : "", 0);
    } else {
      descriptionField->SetText(NLSLookup(kUnavailable), 0);
      descriptionField->SetSensitive(0);
    }
    char header[1024] = {};
    // A non-zero result means the header was read. The two dates at offsets 128 and 144 are shown
    // as stored, without the reformatting that the file header dates get.
    if (IsNativeFile() && IMPWithoutFatal([&] { return IDBImageHeaderIO(fp, 0, subject->GetIndex(), header); })) {
      SetInfo(creationDateInfo, HeaderField(header, 128).c_str());
      SetInfo(lastUpdateInfo, HeaderField(header, 144).c_str());
      auto* raster = dynamic_cast<TYRNRasterLayer*>(subject);
      const int chanType = IMPWithoutFatal([&] { return GDBChanType(fp, subject->GetIndex()); });
      // The size is computed from the raster's dimensions, not read from the header: a 1000 by
      // 1000 channel of 16-bit samples gives 2000000 bytes. Converting to double first keeps large
      // rasters from overflowing int.
      const double bytes = static_cast<double>(SampleBytes(chanType)) * (raster ? raster->GetXSize() : 0) *
                           (raster ? raster->GetYSize() : 0);
      char size[128];
      SetInfo(diskSizeInfo, FormatDiskSize(size, sizeof size, bytes));
    } else {
      for (WUXLabel* l : {diskSizeInfo, creationDateInfo, lastUpdateInfo}) SetInfo(l, kUnavailable);
    }
  } else {
    SetInfo(typeInfo, GDBLayerTypeToLongName(type));
    GDBLayer_t* vector =
        type == kVectorSegment ? IMPWithoutFatal([&] { return GDBGetLayer(fp, subject->GetIndex()); }) : nullptr;
    // The same rule as for channels, with the segment description function. The vector name shares
    // the condition, and shows as not applicable when the description cannot be stored.
    if (driverRecord && (driverRecord->SegDescIO || driverRecord->MetaDataIO)) {
      descriptionField->SetText(description ? description : "", 0);
      if (nameField) nameField->SetText(vector && vector->pszName ? vector->pszName : "", 0);
    } else {
      descriptionField->SetText(NLSLookup(kUnavailable), 0);
      descriptionField->SetSensitive(0);
      if (nameField) {
        nameField->SetText(NLSLookup(kNotApplicable), 0);
        nameField->SetSensitive(0);
      }
    }
    int start = 0, blocks = 0;
    char state = 0;
    // The third argument 0 asks for a read; Apply passes 1 to write. The segment's start block and
    // length come back through the last two arguments, and an entry in state 'E' is treated as
    // having no information.
    if (IsNativeFile() && IDBSegInfoIO(fp, subject->GetIndex(), 0, &state, nullptr, nullptr, &start, &blocks) == 0 &&
        state != 'E') {
      char size[128];
      SetInfo(diskSizeInfo, FormatDiskSize(size, sizeof size, static_cast<double>(blocks) * 512.0));
      char header[1024] = {};
      // Two blocks of 512 bytes exactly fill the 1024-byte header buffer, so a larger count here
      // needs a larger buffer.
      if (DKGet(fp, start, 2, header) == 0) {
        SetInfo(creationDateInfo, HeaderField(header, 128).c_str());
        SetInfo(lastUpdateInfo, HeaderField(header, 144).c_str());
      } else {
        for (WUXLabel* l : {creationDateInfo, lastUpdateInfo}) SetInfo(l, kUnavailable);
      }
    } else {
      for (WUXLabel* l : {diskSizeInfo, creationDateInfo, lastUpdateInfo}) SetInfo(l, kUnavailable);
    }
  }
  // Comes last so that it overrides the branches above: whatever the driver could store, a file
  // opened for reading leaves nothing to edit.
  if (!IsWritableFile()) {
    descriptionField->SetSensitive(0);
    if (nameField) nameField->SetSensitive(0);
  }
}

void TYRNGatewayPropertiesPanel::BuildHistoryPage() {
  historyPage = new WUXArea(tabControl, "HistoryA", wuxText, NLSLookup("@@History"), wuxEnd);
  helpTopics.Add(nullptr, NLSLookup("@@History"), "Vezide_Rozezi|Gateway_Layer_Properties_Panel|History");
  historyTable = new YXTTable(historyPage, "HistoryT", wuxXSize, 600, wuxYSize, 200, YXTResGridStyle, 6);
  // The history table has one data column. The record names go into the row heading, which is
  // addressed as column -1.
  historyTable->SetContainerMode(1);
  historyTable->SetSize(1, 0);
}

// Reads up to eight history records and splits each at its first colon into a heading and a text,
// so "PROG:Done at 12:30" gives "PROG" and "Done at 12:30". It also runs whenever the history
// changes, so it resizes the table to the new count.
void TYRNGatewayPropertiesPanel::FillHistoryPage() {
  std::vector<std::pair<std::string, std::string>> rows;
  for (int n = 1; n <= 8; ++n) {
    const char* record = subject->GetHistoryRef(n);
    if (!record) continue;
    const char* colon = std::strchr(record, ':');
    if (colon) {
      rows.emplace_back(Trimmed(std::string(record, colon - record)), Trimmed(colon + 1));
      continue;
    }
    const std::string text = Trimmed(record);
    // A record without a colon is kept with a blank heading, unless it is empty or begins with
    // white space; those are skipped.
    if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) continue;
    rows.emplace_back(" ", text);
  }
  // Counted after the filtering, so the table has no empty rows for skipped records.
  historyCount = static_cast<int>(rows.size());
  historyTable->SetSize(1, historyCount);
  int nameWidth = 0, textWidth = 0;
  for (int r = 0; r < historyCount; ++r) {
    historyTable->SetCellValues(-1, r, wuxText, rows[r].first.c_str(), wuxEnd);
    historyTable->SetCellValues(0, r, wuxText, rows[r].second.c_str(), wuxEnd);
    int w = 0, h = 0;
    // Measures each text in the table's own font and keeps the widest, so the columns fit their
    // contents without cutting text.
    WUXStringSize(historyTable, rows[r].first.c_str(), &w, &h, 0);
    nameWidth = std::max(nameWidth, w);
    WUXStringSize(historyTable, rows[r].second.c_str(), &w, &h, 0);
    textWidth = std::max(textWidth, w);
  }
  if (historyCount) {
    // With no rows both measured widths are 0, and applying them would collapse the columns, so
    // the old widths are kept.
    historyTable->SetContentWidth(-1, nameWidth);
    historyTable->SetContentWidth(0, textWidth);
  }
  historyTable->Draw(0);
}

void TYRNGatewayPropertiesPanel::BuildMetaDataPage() {
  metaDataPage = new WUXArea(tabControl, "MetaDataA", wuxText, NLSLookup("@@MetaData"), wuxEnd);
  helpTopics.Add(nullptr, NLSLookup("@@MetaData"), "Vezide_Rozezi|Gateway_Layer_Properties_Panel|MetaData");
  metaDataTable = new YXTTable(metaDataPage, "MetaDataT", wuxXSize, 600, wuxYSize, 200, YXTResGridStyle, 6);
  metaDataTable->SetContainerMode(1);
  metaDataTable->SetSize(2, 0);
  // Edits in cells mark the panel as modified, while the update event just refreshes the buttons,
  // since the active cell decides whether Delete is available.
  metaDataTable->AddCallback(YXTCellChangeEvent::Code, ChangedCB, EvImmediate, this, nullptr);
  metaDataTable->AddCallback(YXTUpdateEvent::Code, MetaDataUpdateCB, EvUrgent, this, nullptr);
  auto* buttons = new WUXArea(metaDataPage, "ButtonsA", wuxEnd);
  addButton = new WUXButton(buttons, "AddB", wuxText, NLSLookup("@@Add"), wuxEnd);
  deleteButton = new WUXButton(buttons, "DeleteB", wuxText, NLSLookup("@@Delete"), wuxEnd);
  deleteAllButton = new WUXButton(buttons, "DeleteAllB", wuxText, NLSLookup("@DeleteAll:Delete All"), wuxEnd);
  addButton->AddCallback(WUXSelectEvent::Code, MetaDataButtonCB, EvUrgent, this, Tag(kAdd));
  deleteButton->AddCallback(WUXSelectEvent::Code, MetaDataButtonCB, EvUrgent, this, Tag(kDelete));
  deleteAllButton->AddCallback(WUXSelectEvent::Code, MetaDataButtonCB, EvUrgent, this, Tag(kDeleteAll));
  WUXArrangeGrid(WUXOHorizontal, 3, 0, 0, wuxElement, addButton, wuxElement, deleteButton, wuxElement, deleteAllButton,
                 wuxEnd);
  WUXArrangeGrid(WUXOVertical, 2, 0, 0, wuxElement, metaDataTable, wuxElement, buttons, wuxEnd);
  // For a subject that cannot be edited, the table and its buttons are disabled here once;
  // UpdateMetaDataButtons returns early in that case, so it does not enable them again.
  if (!subject->IsEditable()) {
    metaDataTable->SetFocusRect(3, 11);
    for (WUXElement* e : {static_cast<WUXElement*>(metaDataTable), static_cast<WUXElement*>(addButton),
                          static_cast<WUXElement*>(deleteButton), static_cast<WUXElement*>(deleteAllButton)})
      e->SetSensitive(0);
  }
}

// Writes one row: a heading that counts from 1 in column -1, the name in column 0 and the value in
// column 1. Both cells get the same editable state, and callers that need them to differ set the
// cells again afterwards.
void TYRNGatewayPropertiesPanel::SetMetaDataRow(int row, const char* name, const char* value, int editable) {
  char label[16];
  std::snprintf(label, sizeof label, "%d", row + 1);
  metaDataTable->SetCellValues(-1, row, wuxText, label, wuxEnd);
  metaDataTable->SetCellValues(0, row, wuxText, name ? name : "", wuxIsEditable, editable, wuxEnd);
  metaDataTable->SetCellValues(1, row, wuxText, value ? value : "", wuxIsEditable, editable, wuxEnd);
}

// Rebuilds the table from the metadata of the file. It also runs when the subject's metadata
// changes, and then replaces whatever was typed in the table. With debug mode on, the entries that
// are normally hidden are listed too.
void TYRNGatewayPropertiesPanel::FillMetaDataPage() {
  const int writable = IsWritableFile();
  StringList list =
      ReadVisibleMetaData(subject->GetFilePointer(), subject->GetType(), subject->GetIndex(), GetDebugMode() > 0);
  std::vector<std::pair<std::string, std::string>> entries;
  for (int i = 0; list && list[i]; ++i) {
    // Splits at the first colon and drops one blank after it: "Source: a:b" gives the name
    // "Source" and the value "a:b". Further blanks are kept as part of the value.
    const char* colon = std::strchr(list[i], ':');
    if (!colon) continue;
    const char* value = colon + 1;
    if (*value == ' ') ++value;
    entries.emplace_back(std::string(list[i], colon - list[i]), value);
  }
  // The entries were copied into strings above, so the list can be released before the table is
  // filled.
  DestroyStringList(list);
  metaDataCount = static_cast<int>(entries.size());
  // Shrinking to zero rows first discards the old cells, so none of their contents or settings
  // carry over to the new rows.
  metaDataTable->SetSize(2, 0);
  metaDataTable->SetSize(2, metaDataCount);
  metaDataTable->SetCellValues(0, -1, wuxText, NLSLookup("@@Name"), wuxEnd);
  metaDataTable->SetCellValues(1, -1, wuxText, NLSLookup("@@Value"), wuxEnd);
  int w = 0, h = 0;
  WUXStringSize(metaDataTable, NLSLookup("@@Name"), &w, &h, 0);
  // The column headings set the minimum width when there are rows. An empty table gets a fixed 200
  // for both columns so that it stays usable.
  int nameWidth = metaDataCount ? w : 200;
  WUXStringSize(metaDataTable, NLSLookup("@@Value"), &w, &h, 0);
  int valueWidth = metaDataCount ? w : 200;
  for (int r = 0; r < metaDataCount; ++r) {
    // The name of an existing entry is fixed; its value can be edited if the file is writable.
    // Rows the user adds have both cells editable.
    SetMetaDataRow(r, entries[r].first.c_str(), entries[r].second.c_str(), 0);
    metaDataTable->SetCellValues(1, r, wuxIsEditable, writable, wuxEnd);
    WUXStringSize(metaDataTable, entries[r].first.c_str(), &w, &h, 0);
    nameWidth = std::max(nameWidth, w);
    WUXStringSize(metaDataTable, entries[r].second.c_str(), &w, &h, 0);
    valueWidth = std::max(valueWidth, w);
  }
  metaDataTable->SetContentWidth(-1, 50);
  metaDataTable->SetContentWidth(0, nameWidth);
  metaDataTable->SetContentWidth(1, valueWidth);
  metaDataTable->Draw(0);
  UpdateMetaDataButtons();
}

// Opens an empty row at the active cell's position, or at the end when no valid row is active.
// With three rows and row 1 active, the table grows to four, row 2 moves to 3, row 1 moves to 2,
// and row 1 becomes blank.
void TYRNGatewayPropertiesPanel::InsertMetaDataRow() {
  const int rows = metaDataTable->GetRows();
  int column = -1, current = -1;
  metaDataTable->GetActiveCell(&column, &current);
  const int at = current >= 0 && current < rows ? current : rows;
  metaDataTable->SetSize(2, rows + 1);
  // Runs from the bottom up, because each row is overwritten with the one above it; going down
  // would copy the first moved row over all the others.
  for (int r = rows; r > at; --r) {
    const char* name = static_cast<const char*>(metaDataTable->GetCellValue(0, r - 1, wuxText));
    const char* value = static_cast<const char*>(metaDataTable->GetCellValue(1, r - 1, wuxText));
    const int nameEditable = metaDataTable->GetCellValue(0, r - 1, wuxIsEditable) != nullptr;
    const int valueEditable = metaDataTable->GetCellValue(1, r - 1, wuxIsEditable) != nullptr;
    // The cell pointers belong to the table, so the texts are copied before the table is changed.
    const std::string n = name ? name : "", v = value ? value : "";
    SetMetaDataRow(r, n.c_str(), v.c_str(), 1);
    // The editable state travels with the row. SetMetaDataRow has just made both cells editable,
    // so the states read from the source row are put back here; otherwise the name of an existing
    // entry would become editable by being moved.
    metaDataTable->SetCellValues(0, r, wuxIsEditable, nameEditable, wuxEnd);
    metaDataTable->SetCellValues(1, r, wuxIsEditable, valueEditable, wuxEnd);
  }
  SetMetaDataRow(at, "", "", 1);
  metaDataTable->Draw(0);
}

void TYRNGatewayPropertiesPanel::DeleteMetaDataRow() {
  int column = -1, current = -1;
  metaDataTable->GetActiveCell(&column, &current);
  // With no active row, or a stale index beyond the last one, nothing is deleted.
  if (current < 0 || current >= metaDataTable->GetRows()) return;
  metaDataTable->DeleteRow(current);
  char label[16];
  // The row headings are plain texts, so the remaining rows are numbered again from 1 to close the
  // gap.
  for (int r = 0; r < metaDataTable->GetRows(); ++r) {
    std::snprintf(label, sizeof label, "%d", r + 1);
    metaDataTable->SetCellValues(-1, r, wuxText, label, wuxEnd);
  }
  metaDataTable->Draw(0);
}

// Affects just the table. The stored metadata changes on Apply, which then finds no rows to write.
void TYRNGatewayPropertiesPanel::DeleteAllMetaDataRows() {
  metaDataTable->SetSize(2, 0);
  metaDataTable->Draw(0);
}

// Delete needs a valid active row, Delete All at least one row. Called after a fill, after each
// button action and on the table's update events, so the buttons follow the table's state.
void TYRNGatewayPropertiesPanel::UpdateMetaDataButtons() {
  if (!subject->IsEditable() || !metaDataTable) return;
  int column = -1, current = -1;
  metaDataTable->GetActiveCell(&column, &current);
  deleteButton->SetSensitive(current >= 0 && current < metaDataTable->GetRows());
  deleteAllButton->SetSensitive(metaDataTable->GetRows() > 0);
}

// Writes the description, the vector name and the metadata back to the subject, and does nothing
// when the panel is unmodified or the subject is not editable. Derived versions call this first
// and then do their own steps, which run even when this one returned early.
void TYRNGatewayPropertiesPanel::Apply() {
  if (!modified || !subject->IsEditable()) return;
  const char* typed = descriptionField && descriptionField->GetText() ? descriptionField->GetText() : "";
  subject->SetDescription(typed);
  FILE* fp = subject->GetFilePointer();
  if (nameField && subject->GetType() == kVectorSegment && IsNativeFile()) {
    // The name field of the segment table holds eight characters: a longer
    // name would run into the next field of the entry.
    char name[kSegmentNameSize + 1] = {};
    // Cuts the text to eight characters and a terminator, so "ROADSNETWORK" is stored as
    // "ROADSNET".
    std::snprintf(name, sizeof name, "%s", nameField->GetText() ? nameField->GetText() : "");
    IMPWithoutFatal([&] { return IDBSegInfoIO(fp, subject->GetIndex(), 1, nullptr, nullptr, name, nullptr, nullptr); });
    GDBLayer_t* layer = IMPWithoutFatal([&] { return GDBGetLayer(fp, subject->GetIndex()); });
    // The layer held in memory has its own copy of the name, allocated with malloc, so it is freed
    // and replaced with strdup. The field is then set to the shortened name, and the event tells
    // other listeners of the change.
    if (layer && (!layer->pszName || strcasecmp(layer->pszName, name) != 0)) {
      std::free(layer->pszName);
      layer->pszName = strdup(name);
      nameField->SetText(name, 0);
      subject->SendEvent(new JDescriptionChangedEvent(subject));
    }
  }
  // Entries the page did not list stay as they are: a user cannot see
  // them to keep them.
  StringList list = nullptr;
  if (!showingAll) {
    char** held = subject->GetMetaDataRef();
    for (int i = 0; held && held[i]; ++i)
      if (StartsWithNoCase(held[i], "_") || StartsWithNoCase(held[i], "Field_")) list = AddStringToList(list, held[i]);
  }
  // Rows lacking a name or a value are left out, so a row that was added but not completed is not
  // stored.
  for (int r = 0; metaDataTable && r < metaDataTable->GetRows(); ++r) {
    const char* name = static_cast<const char*>(metaDataTable->GetCellValue(0, r, wuxText));
    const char* value = static_cast<const char*>(metaDataTable->GetCellValue(1, r, wuxText));
    if (name && *name && value && *value) list = SetAuxEntry(list, name, value);
  }
  // The complete list replaces the subject's metadata, so entries whose rows were deleted
  // disappear. It is assembled before this call because a metadata event refills the table the
  // rows were read from.
  subject->SetMetaData(list);
  DestroyStringList(list);
  // Cleared last, so that change callbacks set off by the calls above do not leave the panel
  // marked as edited.
  modified = 0;
}

// Shared by the description and name fields and the metadata cells; it records that something
// changed, not what.
void TYRNGatewayPropertiesPanel::ChangedCB(XOMEvent* event) {
  static_cast<TYRNGatewayPropertiesPanel*>(event->GetTarget())->modified = 1;
}

// Refreshes just the part that the event concerns. The events can arrive before the description
// field exists, hence the test on it.
void TYRNGatewayPropertiesPanel::SubjectChangedCB(XOMEvent* event) {
  auto* panel = static_cast<TYRNGatewayPropertiesPanel*>(event->GetTarget());
  const int code = event->GetCode();
  if (code == JDescriptionChangedEvent::Code && panel->descriptionField) {
    int real = 0;
    const char* description = panel->subject->GetDescriptionRef(&real);
    panel->descriptionField->SetText(description ? description : "", 0);
  } else if (code == JHistoryChangedEvent::Code) {
    panel->FillHistoryPage();
  } else if (code == JMetaDataChangedEvent::Code) {
    panel->FillMetaDataPage();
  }
}

void TYRNGatewayPropertiesPanel::MetaDataButtonCB(XOMEvent* event) {
  auto* panel = static_cast<TYRNGatewayPropertiesPanel*>(event->GetTarget());
  switch (static_cast<MetaButton>(reinterpret_cast<intptr_t>(event->GetUserData()))) {
    case kAdd:
      panel->InsertMetaDataRow();
      break;
    case kDelete:
      panel->DeleteMetaDataRow();
      break;
    case kDeleteAll:
      panel->DeleteAllMetaDataRows();
      break;
  }
  // The button states are brought up to date after the rows have changed, since they depend on the
  // row count and the active cell.
  panel->UpdateMetaDataButtons();
  panel->modified = 1;
}

void TYRNGatewayPropertiesPanel::MetaDataUpdateCB(XOMEvent* event) {
  static_cast<TYRNGatewayPropertiesPanel*>(event->GetTarget())->UpdateMetaDataButtons();
}

// ================================================================ kinds

TYRNFilePropertiesPanel::TYRNFilePropertiesPanel(TYRNLayer* file, const char* title)
    : TYRNGatewayPropertiesPanel(file, title, "Vezide_Rozezi|Gateway_File_Properties_Panel") {
  mcRegisterTYRNClass("TYRNFilePropertiesPanel", "TYRNGatewayPropertiesPanel", nullptr);
  if (FMFileManager* files = GetProjectFileManager()) {
    // The name and id are settled before BuildPages, because FillGeneralPage shows fileName in the
    // path row. The file manager's name is preferred, and the subject's own name fills in when the
    // manager is absent or has none.
    fileId = files->GetFileIdOfHandle(file->GetFilePointer());
    const char* name = fileId >= 0 ? files->GetFileName(fileId) : nullptr;
    fileName = name ? name : "";
  }
  if (fileName.empty() && file->GetFilename()) fileName = file->GetFilename();
  SetHelpOwner("TYRNFilePropertiesPanel");
  BuildPages();
}

// Appends its rows to those of the base page and arranges again, so the whole grid includes them.
void TYRNFilePropertiesPanel::BuildGeneralPage() {
  TYRNGatewayPropertiesPanel::BuildGeneralPage();
  helpTopics.Add("TYRNFilePropertiesPanel", NLSLookup("@@General"), "Vezide_Rozezi|Gateway_File_Properties_Panel");
  rasterSizeInfo = AddGeneralRow("RasterSizeHeadL", "@RasterSize_Colon:Raster Size:", "RasterSizeL");
  interleaveInfo = AddGeneralRow("IntLeavTypeHeadL", "@InterLeavingType:Interleaving type:", "IntLeavTypeL");
  pathInfo = AddGeneralRow("PathHeadL", "@PathName:Pathname:", "PathInfoL");
  ArrangeGeneralPage();
}

void TYRNFilePropertiesPanel::FillGeneralPage() {
  TYRNGatewayPropertiesPanel::FillGeneralPage();
  FILE* fp = subject->GetFilePointer();
  // Raster size and interleaving make sense if the driver can read image channels or bitmaps; for
  // other formats both rows show as not applicable.
  if (driverRecord &&
      (driverRecord->ByteChanIO || driverRecord->IntChanIO || driverRecord->RealChanIO || driverRecord->BitmapIO)) {
    int pixels = 0, lines = 0, channels = 0;
    IMPWithoutFatal([&] { return GDBSizeInfo(fp, &pixels, &lines, &channels); });
    SetInfo(rasterSizeInfo, SizeText(pixels, lines).c_str());
    const int interleave = IMPWithoutFatal([&] { return GDBHint(fp); });
    // Indexed by the value GDBHint returns, so the order of the texts matters. Values outside 0 to
    // 4 show as unknown.
    static const char* const kInterleave[] = {"@@Pixel", "@@Line", "@@Band", "@@File", "@@Tiled"};
    SetInfo(interleaveInfo, interleave >= 0 && interleave <= 4 ? kInterleave[interleave] : "@@Unknown");
  } else {
    SetInfo(rasterSizeInfo, kNotApplicable);
    SetInfo(interleaveInfo, kNotApplicable);
  }
  // Set directly and not through SetInfo, so the path is not treated as a message key.
  if (pathInfo) pathInfo->SetText(fileName.c_str(), 0);
}

void TYRNFilePropertiesPanel::BuildPages() {
  TYRNGatewayPropertiesPanel::BuildPages();
  BuildProjectionPage();
}

void TYRNFilePropertiesPanel::BuildProjectionPage() {
  auto* file = dynamic_cast<TYRNFile*>(subject);
  TYRNGeoref* original = file ? file->GetGeorefRef() : nullptr;
  // Rotation can be edited if the file is open for writing and its driver has a projection
  // function; otherwise the page is read only.
  const int editable = IsWritableFile() && driverRecord && driverRecord->ProjectionIO;
  AddProjectionPage(original, editable ? kGeoEditRotation : kGeoEditReadOnly, "TYRNFilePropertiesPanel",
                    "Vezide_Rozezi|Gateway_File_Properties_Panel");
}

void TYRNFilePropertiesPanel::Apply() {
  TYRNGatewayPropertiesPanel::Apply();
  FMFileManager* files = GetProjectFileManager();
  // The manager is told the name only if it differs from the one it holds for this file id.
  const char* held = files && fileId >= 0 ? files->GetFileName(fileId) : nullptr;
  if (held && fileName != held) files->SetFileName(fileId, fileName.c_str());
  // Written on every Apply, edited or not: the copy is what the page shows.
  TYRNFile* file = georefCopy ? fp2TYRNFile(subject->GetFilePointer()) : nullptr;
  if (file && IsWritableFile()) file->SetGeoref(georefCopy);
}

TYRNImageLayerPropertiesPanel::TYRNImageLayerPropertiesPanel(TYRNLayer* channel, const char* title)
    : TYRNGatewayPropertiesPanel(channel, title, "Vezide_Rozezi|Gateway_Image_Layer_Properties_Panel") {
  mcRegisterTYRNClass("TYRNImageLayerPropertiesPanel", "TYRNGatewayPropertiesPanel", nullptr);
  SetHelpOwner("TYRNImageLayerPropertiesPanel");
  BuildPages();
}

void TYRNImageLayerPropertiesPanel::BuildGeneralPage() {
  TYRNGatewayPropertiesPanel::BuildGeneralPage();
  helpTopics.Add("TYRNImageLayerPropertiesPanel", NLSLookup("@@General"),
                 "Vezide_Rozezi|Gateway_Image_Layer_Properties_Panel");
  auto* lockingHead =
      new WUXLabel(generalPage, "LockingStatusHeadL", wuxText, NLSLookup("@LockingStatus:Locking Status:"), wuxEnd);
  lockingBox = new WUXCheckBox(generalPage, "LockingCheckB", wuxText, "", wuxEnd);
  lockingBox->AddCallback(WUXSelectEvent::Code, LockToggledCB, EvImmediate, this, nullptr);
  gridElements.push_back(lockingHead);
  gridElements.push_back(lockingBox);
  rasterSizeInfo = AddGeneralRow("RasterSizeHeadL", "@RasterSize_Colon:Raster Size:", "RasterSizeInfoL");
  dataTypeInfo = AddGeneralRow("DataTypeHeadL", "@DataTypeL:Data Type:", "DataTypeInfoL");
  overviewInfo = AddGeneralRow("OverviewHeadL", "@Overviews_Colon:Overviews:", "OverviewInfoL");
  ArrangeGeneralPage();
}

void TYRNImageLayerPropertiesPanel::FillGeneralPage() {
  TYRNGatewayPropertiesPanel::FillGeneralPage();
  FILE* fp = subject->GetFilePointer();
  const int editable = subject->IsEditable();
  char header[1024] = {};
  // For a native file the lock state comes from the channel header. Other formats have no such
  // state here, so the box shows as not applicable and is disabled.
  if (IsNativeFile() && IMPWithoutFatal([&] { return IDBImageHeaderIO(fp, 0, subject->GetIndex(), header); })) {
    // The box shows locked when byte 200 of the header is 'W', and also when the subject cannot be
    // edited, whatever the header says.
    lockState = header[200] == 'W' || !editable ? 1 : 0;
    lockingBox->SetText(NLSLookup(lockState ? "@GenT-WriteLockL:Write Locked. Read only access"
                                            : "@GenT-NotLockL:Not locked. Read/Write access"),
                        0);
    lockingBox->SetPressed(lockState, 0);
  } else {
    lockingBox->SetText(NLSLookup(kNotApplicable), 0);
    lockingBox->SetSensitive(0);
  }
  if (!editable) descriptionField->SetSensitive(0);
  if (!IsWritableFile()) lockingBox->SetSensitive(0);
  auto* image = dynamic_cast<TYRNImageLayer*>(subject);
  SetInfo(dataTypeInfo, image ? GDBChanTypeDescriptionRef(image->GetDataType()) : kNotApplicable);
  auto* raster = dynamic_cast<TYRNRasterLayer*>(subject);
  // The temporary string made by SizeText lives until the end of the full statement, so its c_str
  // is still valid while SetInfo runs. Splitting this into two statements would leave a dangling
  // pointer.
  SetInfo(rasterSizeInfo, raster ? SizeText(raster->GetXSize(), raster->GetYSize()).c_str() : kNotApplicable);
  int count = 0;
  GDBOverview* overviews = IMPWithoutFatal([&] { return GDBGetOverviews(fp, &count); });
  // Smallest reduction first, whatever order the file keeps them in.
  std::vector<int> factors;
  for (int i = 0; overviews && i < count; ++i) {
    // The list covers the whole file, so entries for other channels are skipped, as are overviews
    // held in compressed memory.
    if (overviews[i].baseChannel != subject->GetIndex()) continue;
    if (overviews[i].file && fp2type(overviews[i].file) == GDB_FORMAT_COMPRESSED_MEMORY) continue;
    // Rounds the level to the nearest whole number: 3.9 becomes 4 and is shown as "1/4".
    factors.push_back(static_cast<int>(overviews[i].level + 0.5));
  }
  std::sort(factors.begin(), factors.end());
  std::string shown;
  for (int factor : factors) shown += "1/" + std::to_string(factor) + " ";
  std::free(overviews);
  SetInfo(overviewInfo, shown.empty() ? "@GenT-NoOverviewError:No overviews available for this layer" : shown.c_str());
}

// Flips the state the panel keeps and changes the text to match. The channel itself is locked or
// unlocked in Apply.
void TYRNImageLayerPropertiesPanel::LockToggledCB(XOMEvent* event) {
  auto* panel = static_cast<TYRNImageLayerPropertiesPanel*>(event->GetTarget());
  const int wasLocked = panel->lockState;
  panel->lockState = !panel->lockState;
  panel->lockingBox->SetText(NLSLookup(wasLocked ? "@GenT-NotLockL:Not locked. Read/Write access"
                                                 : "@GenT-WriteLockL:Write Locked. Read only access"),
                             0);
  panel->modified = 1;
}

void TYRNImageLayerPropertiesPanel::Apply() {
  TYRNGatewayPropertiesPanel::Apply();
  // Locking is limited to native files, so other formats stop after the base Apply.
  if (!IsNativeFile()) return;
  subject->SetLocked(lockState);
  if (auto* raster = dynamic_cast<TYRNRasterLayer*>(subject)) raster->RemoveJoin();
}

TYRNBitmapLayerPropertiesPanel::TYRNBitmapLayerPropertiesPanel(TYRNLayer* bitmap, const char* title)
    : TYRNGatewayPropertiesPanel(bitmap, title, "Vezide_Rozezi|Gateway_Bitmap_Layer_Properties_Panel") {
  mcRegisterTYRNClass("TYRNBitmapLayerPropertiesPanel", "TYRNGatewayPropertiesPanel", nullptr);
  SetHelpOwner("TYRNBitmapLayerPropertiesPanel");
  BuildPages();
}

void TYRNBitmapLayerPropertiesPanel::BuildGeneralPage() {
  TYRNGatewayPropertiesPanel::BuildGeneralPage();
  helpTopics.Add("TYRNBitmapLayerPropertiesPanel", NLSLookup("@@General"),
                 "Vezide_Rozezi|Gateway_Bitmap_Layer_Properties_Panel");
  rasterSizeInfo = AddGeneralRow("RasterSizeHeadL", "@RasterSize_Colon:Raster Size:", "RasterSizeInfoL");
  ArrangeGeneralPage();
}

void TYRNBitmapLayerPropertiesPanel::FillGeneralPage() {
  TYRNGatewayPropertiesPanel::FillGeneralPage();
  auto* raster = dynamic_cast<TYRNRasterLayer*>(subject);
  SetInfo(rasterSizeInfo, raster ? SizeText(raster->GetXSize(), raster->GetYSize()).c_str() : kNotApplicable);
}

TYRNVectorLayerPropertiesPanel::TYRNVectorLayerPropertiesPanel(TYRNLayer* vector, const char* title)
    : TYRNGatewayPropertiesPanel(vector, title, "Vezide_Rozezi|Gateway_Vector_Layer_Properties_Panel") {
  mcRegisterTYRNClass("TYRNVectorLayerPropertiesPanel", "TYRNGatewayPropertiesPanel", nullptr);
  SetHelpOwner("TYRNVectorLayerPropertiesPanel");
  BuildPages();
}

// The Projection page needs the tab control that the base version creates, and so does the tab
// callback.
void TYRNVectorLayerPropertiesPanel::BuildPages() {
  TYRNGatewayPropertiesPanel::BuildPages();
  BuildProjectionPage();
  tabControl->AddCallback(YXTTabSelectEvent::Code, TabSelectedCB, EvUrgent, this, nullptr);
}

void TYRNVectorLayerPropertiesPanel::BuildGeneralPage() {
  TYRNGatewayPropertiesPanel::BuildGeneralPage();
  helpTopics.Add("TYRNVectorLayerPropertiesPanel", NLSLookup("@@General"),
                 "Vezide_Rozezi|Gateway_Vector_Layer_Properties_Panel");
  // The three reference rows are created with join 0, so they stay out of the grid until the layer
  // turns out to have the related layers. Their labels exist for every vector layer, and
  // FillGeneralPage shows or hides them.
  layerTypeInfo = AddGeneralRow("LayerTypeHeadL", "@DataTypeL:Data Type:", "LayerTypeInfoL");
  shapeCountInfo = AddGeneralRow("EntityCountHeadL", "@ShpCount:Shape Count:", "EntityCountInfoL");
  nodeRefInfo =
      AddGeneralRow("NodeRefHeadL", "@NodeLayerReference:Node Layer Reference:", "NodeRefInfoL", &nodeRefHead, 0);
  arcRefInfo = AddGeneralRow("ArcRefHeadL", "@LineLayerReference:Line Layer Reference:", "ArcRefInfoL", &arcRefHead, 0);
  areaRefInfo =
      AddGeneralRow("AreaRefHeadL", "@PolygonLayerReference:Polygon Layer Reference:", "AreaRefInfoL", &areaRefHead, 0);
  GDBLayer_t* layer = IMPWithoutFatal([&] { return GDBGetLayer(subject->GetFilePointer(), subject->GetIndex()); });
  const unsigned type = layer ? IMPWithoutFatal([&] { return GDBGetLayerType(layer, 0); }) : 0;
  // A range test, so it relies on the numeric order of the topology constants. A missing layer
  // gives type 0, which must stay outside the range because the branch below dereferences the
  // layer.
  topological = type >= GDB_TOPO_ARCS && type <= GDB_TOPO_NODES ? 1 : 0;
  if (topological) {
    IMPWithoutFatal([&] {
      // The layer is passed in the position for its own kind and the other two are null. The
      // linked partners are then read from psTopo, which may still be null.
      return GDBLinkTopoLayers(type == GDB_TOPO_ARCS ? layer : nullptr, type == GDB_TOPO_NODES ? layer : nullptr,
                               type == GDB_TOPO_AREAS ? layer : nullptr);
    });
    const GDBTopoLink* link = layer->psTopo;
    const struct {
      GDBLayer_t* member;
      WUXLabel* head;
      WUXLabel* info;
    } rows[] = {{link ? link->psNodeLayer : nullptr, nodeRefHead, nodeRefInfo},
                {link ? link->psArcLayer : nullptr, arcRefHead, arcRefInfo},
                {link ? link->psAreaLayer : nullptr, areaRefHead, areaRefInfo}};
    for (const auto& row : rows) {
      // Skips absent partners and the layer itself, so an arc layer does not list a reference to
      // itself.
      if (!row.member || row.member == layer) continue;
      gridElements.push_back(row.head);
      gridElements.push_back(row.info);
    }
  }
  ArrangeGeneralPage();
}

void TYRNVectorLayerPropertiesPanel::FillGeneralPage() {
  TYRNGatewayPropertiesPanel::FillGeneralPage();
  GDBLayer_t* layer = IMPWithoutFatal([&] { return GDBGetLayer(subject->GetFilePointer(), subject->GetIndex()); });
  char text[32];
  std::snprintf(text, sizeof text, "%d", layer ? GDBGetNumShapes(layer) : 0);
  SetInfo(shapeCountInfo, text);
  const char* type = layer ? GDBGetLayerTypeName(layer) : nullptr;
  SetInfo(layerTypeInfo, type ? type : kNotApplicable);
  const unsigned kind = layer ? IMPWithoutFatal([&] { return GDBGetLayerType(layer, 0); }) : 0;
  // Each kind refers to the two others: arcs show nodes and areas, areas show nodes and arcs,
  // nodes show arcs and areas. For a layer without topology all three rows are hidden.
  const struct {
    WUXLabel* head;
    WUXLabel* info;
    const char* entry;
    bool shown;
  } rows[] = {{nodeRefHead, nodeRefInfo, "NODE_REF", kind == GDB_TOPO_ARCS || kind == GDB_TOPO_AREAS},
              {arcRefHead, arcRefInfo, "ARC_REF", kind == GDB_TOPO_AREAS || kind == GDB_TOPO_NODES},
              {areaRefHead, areaRefInfo, "AREA_REF", kind == GDB_TOPO_ARCS || kind == GDB_TOPO_NODES}};
  for (const auto& row : rows) {
    if (row.shown) {
      FillReferenceRow(row.head, row.info, row.entry);
    } else {
      row.head->SetVisible(0);
      row.info->SetVisible(0);
    }
  }
}

// Shows the description of the layer that the given metadata entry refers to. The row is hidden
// when the entry is missing or cannot be parsed, and shows as not applicable when the reference is
// valid but the file manager does not find the layer.
void TYRNVectorLayerPropertiesPanel::FillReferenceRow(WUXLabel* head, WUXLabel* info, const char* entry) {
  FILE* fp = subject->GetFilePointer();
  const char* text =
      IMPWithoutFatal([&] { return GDBFetchMetaDataEntry(fp, kVectorSegment, subject->GetIndex(), entry); });
  GDBLRef* ref = text ? IMPWithoutFatal([&] { return GDBParseREF(fp, text); }) : nullptr;
  if (!ref) {
    head->SetVisible(0);
    info->SetVisible(0);
    return;
  }
  FMFileManager* files = GetProjectFileManager();
  const int id = files ? files->GetFileIdOfHandle(fp) : -1;
  // An id of 0 or more implies that the file manager exists, so it is used here without another
  // test.
  FMLayerInfo* found = id >= 0 ? files->FindLayer(id, kVectorSegment, ref->number) : nullptr;
  const char* description = found ? found->GetFullDescription() : nullptr;
  SetInfo(info, description ? description : kNotApplicable);
  // The parsed reference belongs to this method, and its number is not needed after the lookup
  // above.
  GDBDestroyLRef(ref);
}

void TYRNVectorLayerPropertiesPanel::TabSelectedCB(XOMEvent* event) {
  static_cast<TYRNVectorLayerPropertiesPanel*>(event->GetTarget())->OnTabSelected();
}

void TYRNVectorLayerPropertiesPanel::OnTabSelected() {
  // When the General tab, index 0, is selected, the reference labels of a layer without topology
  // are hidden again. Topological layers are left alone, since FillGeneralPage has decided about
  // each of their rows.
  if (!tabControl || tabControl->GetSelectedTabIndex() != 0 || topological) return;
  for (WUXLabel* label : {nodeRefHead, nodeRefInfo, arcRefHead, arcRefInfo, areaRefHead, areaRefInfo})
    if (label) label->SetVisible(0);
}

void TYRNVectorLayerPropertiesPanel::BuildProjectionPage() {
  auto* vector = dynamic_cast<TYRNVectorLayer*>(subject);
  TYRNGeoref* original = vector ? vector->GetGeorefRef() : nullptr;
  // Vector layers use the editor without bounds in both cases; a file that is not writable adds
  // the read-only flag.
  AddProjectionPage(original, IsWritableFile() ? kGeoEditNoBounds : kGeoEditNoBounds | kGeoEditReadOnly,
                    "TYRNVectorLayerPropertiesPanel", "Vezide_Rozezi|Gateway_Vector_Layer_Properties_Panel");
}

void TYRNVectorLayerPropertiesPanel::Apply() {
  TYRNGatewayPropertiesPanel::Apply();
  if (!georefCopy || !IsWritableFile()) return;
  GDBLayer_t* layer = IMPWithoutFatal([&] { return GDBGetLayer(subject->GetFilePointer(), subject->GetIndex()); });
  ProjInfo_t projection;
  // The structure is a plain local, so it is initialised before the copy's projection is read into
  // it.
  InitProjInfo(&projection, 0);
  georefCopy->GetProjectionRef(&projection);
  if (layer) IMPWithoutFatal([&] { return GDBSetProjectionInfo(layer, &projection); });
}

TYRNGCPLayerPropertiesPanel::TYRNGCPLayerPropertiesPanel(TYRNLayer* gcps, const char* title)
    : TYRNGatewayPropertiesPanel(gcps, title, "Vezide_Rozezi|Gateway_GCP_Layer_Properties_Panel") {
  mcRegisterTYRNClass("TYRNGCPLayerPropertiesPanel", "TYRNGatewayPropertiesPanel", nullptr);
  SetHelpOwner("TYRNGCPLayerPropertiesPanel");
  BuildPages();
}

void TYRNGCPLayerPropertiesPanel::BuildGeneralPage() {
  TYRNGatewayPropertiesPanel::BuildGeneralPage();
  helpTopics.Add("TYRNGCPLayerPropertiesPanel", NLSLookup("@@General"),
                 "Vezide_Rozezi|Gateway_GCP_Layer_Properties_Panel");
  gcpCountInfo = AddGeneralRow("GCPCountHeadL", "@NumberOfGCPs:Number of GCPs:", "GCPCountInfoL");
  ArrangeGeneralPage();
}

void TYRNGCPLayerPropertiesPanel::FillGeneralPage() {
  TYRNGatewayPropertiesPanel::FillGeneralPage();
  auto* layer = dynamic_cast<TYRNGCPLayer*>(subject);
  TYRNGCPSet* set = layer ? layer->GetGCPSetRef() : nullptr;
  char text[32];
  // The row shows 0 when the subject has no set of control points.
  std::snprintf(text, sizeof text, "%d", set ? set->GetNumGCPs() : 0);
  SetInfo(gcpCountInfo, text);
}

TYRNGenericLayerPropertiesPanel::TYRNGenericLayerPropertiesPanel(TYRNLayer* layer, const char* title)
    : TYRNGatewayPropertiesPanel(layer, title, "Vezide_Rozezi|Gateway_Generic_Layer_Properties_Panel") {
  mcRegisterTYRNClass("TYRNGenericLayerPropertiesPanel", "TYRNGatewayPropertiesPanel", nullptr);
  SetHelpOwner("TYRNGenericLayerPropertiesPanel");
  BuildPages();
  // This panel adds no rows of its own, so the topic for General is registered here and not in a
  // BuildGeneralPage. HelpCB looks topics up when Help is pressed, so adding it after BuildPages
  // is early enough.
  helpTopics.Add("TYRNGenericLayerPropertiesPanel", NLSLookup("@@General"),
                 "Vezide_Rozezi|Gateway_Generic_Layer_Properties_Panel");
}
