// The new file creation manager: finding or making the manager of a
// context, the file type selector with its lists of formats, the direct
// creation of the simple vector formats and the hand-over of new files.
#include "cv/viewer/dbcreate.h"

#include <strings.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdbfrmts/dlg/dlg.h"
#include "base/low/diskfile.h"
#include "base/low/imperror.h"
#include "base/low/imptrapcall.h"
#include "base/low/nls.h"
#include "base/low/stringlist.h"
#include "cv/app/tkvapp.h"
#include "cv/viewer/fileselect.h"
#include "cv/viewer/legacycontext.h"
#include "gearkit/compat.h"
#include "gearkit/geoedit.h"
#include "gearkit/legacygeoref.h"
#include "gearkit/wuevents.h"
#include "gearkit/wuutil.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/parent.h"
#include "wux/window.h"
#include "wux/yxt/yxthelp.h"

namespace {

// Holds the manager opened without a context. OpenCreationManager sets it, and both ManagerGoneCB
// and the destructor clear it, so a later call with a null context cannot find a deleted manager.
DBCreate_t* gProgramManager = nullptr;

// One radio entry of the type selector. A nonzero format goes straight into the manager, while a
// zero format makes TypeChoiceCB read one of the two menus, picked by the vector flag.
struct Choice {
  const char* text;
  int format;  // 0: taken from the menu of further formats
  int vector;  // for the two further-format choices: which menu
};

const Choice kZyqdsk = {"@New-ZyqdskR:ZYQDSK (.zyq)", 3, 0};
const Choice kTiff = {"@@TIFF", 7, 0};
const Choice kSun = {"@New-SunR:Sun Rasterfile", 14, 0};
const Choice kLaser = {"@New-LaserR:Laser Scan", 37, 0};
const Choice kErdas = {"@New-ErdasR:Erdas .LAN/.GIS", 9, 0};
const Choice kAuto = {"@New-AutoR:AutoCAD DXF", 15, 0};
const Choice kArc = {"@New-ArcR:ARC/Info Generate", 12, 0};
const Choice kUsgs = {"@New-UsgR:USGS DLG", 21, 0};
const Choice kOtherVector = {"@New-OtherV:Other Vector Format", 0, 1};
const Choice kOtherRaster = {"@New-OtherR:Other Raster Format", 0, 0};

bool Registered(int format) { return GDBGetFormatInfo(format) != nullptr; }

// The choices of a kind of list; a format without a driver in this
// installation is not offered.
std::vector<Choice> ChoicesOf(int kind) {
  // The order here is the order on screen, and TypeChoiceCB calls this function again to turn a
  // radio index back into a choice. Both calls must therefore give the same list for the same
  // kind.
  std::vector<Choice> all;
  if (kind == 1)
    all = {kZyqdsk, kTiff, kSun, kLaser, kErdas, kOtherRaster};
  else if (kind == 2)
    all = {kZyqdsk, kAuto, kArc, kOtherVector};
  else
    all = {kZyqdsk, kTiff, kLaser, kSun, kErdas, kArc, kAuto, kUsgs, kOtherVector, kOtherRaster};
  std::vector<Choice> offered;
  // Entries with format 0 stay in whatever drivers are present, because they stand for a menu.
  // Dropping an entry shifts the later indexes: for kind 2 without a driver for 15, index 2 is the
  // further-vector choice instead of DXF.
  for (const Choice& c : all)
    if (!c.format || Registered(c.format)) offered.push_back(c);
  return offered;
}

// The formats of a further-format menu, in format order.
std::vector<int> OtherFormats(bool vector) {
  // Formats kept out of each menu. Of these, 3, 7, 9, 12, 14, 15, 21 and 37 have radio choices of
  // their own in ChoicesOf, so a new direct choice normally needs its number added here too.
  static const int kVectorListed[] = {3, 12, 15, 21, 52};
  static const int kRasterListed[] = {3, 7, 9, 14, 26, 37};
  std::vector<int> formats;
  for (int f = 0; f < DBCreate_t::kFormats; ++f) {
    const GDBInfo_s* info = GDBGetFormatInfo(f);
    // Empty slots, drivers that have no create function and drivers that ask not to be listed are
    // passed over.
    if (!info || !info->Create || info->Caps.NoCreateList) continue;
    bool listed = false;
    for (int l : vector ? std::vector<int>(std::begin(kVectorListed), std::end(kVectorListed))
                        : std::vector<int>(std::begin(kRasterListed), std::end(kRasterListed)))
      listed = listed || l == f;
    if (listed) continue;
    // What a driver can hold is judged by the functions it supplies. One that has both vector and
    // channel functions can appear in both menus.
    const bool readsVectors = info->VectorInfo || info->GetLayer;
    const bool readsRaster = info->ByteChanIO || info->IntChanIO || info->RealChanIO;
    if (vector ? readsVectors : readsRaster) formats.push_back(f);
  }
  return formats;
}

// Keeps the order of the formats, so that entry n of a menu stands for formats[n]. A missing
// description leaves just the short name and the colon.
std::vector<std::string> MenuTexts(const std::vector<int>& formats) {
  std::vector<std::string> texts;
  for (int f : formats) {
    const GDBInfo_s* info = GDBGetFormatInfo(f);
    texts.push_back(std::string(info->ShortName) + ": " + (info->Description ? info->Description : ""));
  }
  return texts;
}

// The menu starts insensitive with its first entry selected. TypeChoiceCB makes it sensitive once
// the matching further-format radio choice is picked.
WUXOptionMenu* MakeFormatMenu(WUXParent* parent, const char* name, const std::vector<int>& formats) {
  StringList items = nullptr;
  for (const std::string& text : MenuTexts(formats)) items = AddStringToList(items, text.c_str());
  auto* menu = new WUXOptionMenu(parent, name, wuxStringList, items, wuxEnd);
  DestroyStringList(items);
  menu->SetSelection(0, 0, 0);
  menu->SetSensitive(0);
  return menu;
}

WUXDisplay* Display() {
  TKVApp* app = GetTKVApp();
  return app && app->GetDisplay() ? app->GetDisplay() : WUXDisplay::GetDefaultDisplay();
}

// The further formats of each menu, kept per manager by the menu's name.
std::vector<int> FormatsOfMenu(const WUXOptionMenu* menu) {
  // The list is worked out again from the driver records instead of being stored. The widget name
  // must stay the one BuildTypeSelector gives the vector menu; another name, or a null menu,
  // yields the raster list.
  return OtherFormats(menu && menu->GetName() && std::strcmp(menu->GetName(), "OtherVecOM") == 0);
}

// Serves the radio list and both menus, so a change in one of them reads the radio choice first.
// With every driver present, index 5 of kind 1 is the further-raster choice, and entry 2 of that
// menu then sets the format to formats[2].
void TypeChoiceCB(XOMEvent* event) {
  auto* m = static_cast<DBCreate_t*>(event->GetUserData());
  if (!m || !m->typeChoice) return;
  const std::vector<Choice> choices = ChoicesOf(m->kind);
  const int index = m->typeChoice->GetSelection();
  if (index < 0 || index >= static_cast<int>(choices.size())) return;
  const Choice& c = choices[index];
  if (c.format) {
    m->format = c.format;
    return;
  }
  // Either menu may be null, since a raster selector has no vector menu and a vector selector has
  // no raster menu.
  WUXOptionMenu* chosen = c.vector ? m->otherVector : m->otherRaster;
  WUXOptionMenu* other = c.vector ? m->otherRaster : m->otherVector;
  if (chosen) chosen->SetSensitive(1);
  if (other) other->SetSensitive(0);
  const std::vector<int> formats = FormatsOfMenu(chosen);
  // With no menu, or a selection outside the list, the manager keeps the format it had before.
  const int entry = chosen ? chosen->GetSelection() : -1;
  if (entry >= 0 && entry < static_cast<int>(formats.size())) m->format = formats[entry];
}

// Keeps the manager's name in step with the field while the user types. A null text is stored as
// an empty name, which CreateFromTypeCB then turns down.
void NameChangedCB(XOMEvent* event) {
  auto* m = static_cast<DBCreate_t*>(event->GetUserData());
  if (m && m->nameField) m->name = m->nameField->GetText() ? m->nameField->GetText() : "";
}

enum Button { kOk, kCancel, kHelp };

// For the action buttons the manager is the event's target and the user data carries the button
// number. The value callbacks above are registered the other way, with the manager as user data.
void SelectorButtonCB(XOMEvent* event) {
  auto* m = static_cast<DBCreate_t*>(event->GetTarget());
  switch (static_cast<int>(reinterpret_cast<intptr_t>(event->GetUserData()))) {
    case kOk:
      CreateFromTypeCB(m);
      break;
    case kCancel:
      CreationCancelCB(m);
      break;
    default:
      YXTShowHelp("gear|data file|file cre");
      break;
  }
}

void SelectorCloseCB(XOMEvent* event) { CreationCancelCB(static_cast<DBCreate_t*>(event->GetTarget())); }

// Without a display this returns before anything is built and typeSelector stays null, which
// OpenCreationManager tests before showing the window.
void BuildTypeSelector(DBCreate_t* m, int kind) {
  WUXDisplay* display = Display();
  if (!display) return;
  // TypeChoiceCB needs the kind to rebuild the same list of choices, so it is stored with the
  // window that shows them.
  m->kind = kind;
  const char* title = kind == 1   ? "@New-TitleRasterW:New Raster File"
                      : kind == 2 ? "@New-TitleVectorW:New Vector File"
                                  : "@New-TitleW:New File Type Selector";
  auto* w = new WUXWindow(display, "NewW", wuxTitle, title, wuxEnd);
  m->typeSelector = w;
  // The manager is given as the callback's target, which is what the destructor's RemoveCallback
  // matches on.
  w->AddCallback(WUXCloseRequestEvent::Code, SelectorCloseCB, EvNormal, m, nullptr);
  const struct {
    const char* name;
    const char* text;
    const char* hint;
    Button button;
  } kButtons[] = {{"NewB", "@@OK", "@New-OkHint:Accept Selected File Format", kOk},
                  {"CancelB", "@@Cancel", "@New-CancelHint:Cancel File Creation", kCancel},
                  {"HelpB", "@@Help", "@New-HelpHint:Help For File Creation", kHelp}};
  for (const auto& b : kButtons)
    w->AddActionButton(b.name, wuxText, b.text, wuxHintText, b.hint, wuxCallbackCode, int(WUXSelectEvent::Code),
                       wuxCallbackFunction, SelectorButtonCB, wuxCallbackTarget, m, wuxCallbackData,
                       reinterpret_cast<void*>(intptr_t(b.button)), wuxEnd);
  auto* nameRow = new WUXArea(w, "FileA", wuxEnd);
  auto* label = new WUXLabel(nameRow, "FileL", wuxText, "@FilenameL:Filename:", wuxEnd);
  m->nameField = new WUXTextField(nameRow, "FileTX", wuxXSize, 250, wuxEnd);
  m->nameField->AddCallback(WUXValueChangedEvent::Code, NameChangedCB, EvImmediate, nullptr, m);
  WUXArrangeGrid(WUXOHorizontal, 2, 0, 0, wuxElement, label, wuxElement, m->nameField, wuxEnd);
  auto* frame = new WUXArea(w, "FrameA", wuxTitle, "@New-FileFormatL:File Format", wuxEnd);
  std::string tokens;
  // The tokens are joined with a bar in the order of ChoicesOf, so the radio index equals the
  // choice index. A choice text must therefore contain no bar itself.
  for (const Choice& c : ChoicesOf(kind)) tokens += (tokens.empty() ? "" : "|") + std::string(c.text);
  m->typeChoice = new WUXRadioManager(frame, "FileTypeR", wuxTokenString, tokens.c_str(), wuxEnd);
  // The first entry is selected before the callback is attached, so building the window does not
  // run TypeChoiceCB. The format stays at the manager's current value, initially 3, the number of
  // the first entry in each list.
  m->typeChoice->SetSelection(0, 0, 0);
  m->typeChoice->AddCallback(WUXValueChangedEvent::Code, TypeChoiceCB, EvImmediate, nullptr, m);
  if (kind != 1) {
    m->otherVector = MakeFormatMenu(frame, "OtherVecOM", OtherFormats(true));
    m->otherVector->AddCallback(WUXValueChangedEvent::Code, TypeChoiceCB, EvImmediate, nullptr, m);
  }
  if (kind != 2) {
    m->otherRaster = MakeFormatMenu(frame, "OtherRasterOM", OtherFormats(false));
    m->otherRaster->AddCallback(WUXValueChangedEvent::Code, TypeChoiceCB, EvImmediate, nullptr, m);
  }
  WUXArrangeGrid(WUXOHorizontal, 1, 0, 0, wuxElement, nameRow, wuxElement, frame, wuxEnd);
}

// Windows are only hidden here. They and their fields are kept for the next opening and destroyed
// with the manager.
void PopdownAll(DBCreate_t* m) {
  if (m->typeSelector) PopdownElement(m->typeSelector);
  for (WUXWindow* panel : m->panels)
    if (panel) PopdownElement(panel);
}

// Runs on a manager's destroy event. Comparing the pointers matters because managers of contexts
// register this callback too, and their end must not clear the program's manager.
void ManagerGoneCB(XOMEvent* event) {
  auto* m = static_cast<DBCreate_t*>(event->GetUserData());
  if (m == gProgramManager) gProgramManager = nullptr;
}

// The context's width, height and georeferencing, taken again at every
// opening.
void FollowContext(DBCreate_t* m) {
  Context_t* c = m->context;
  // A context without an image size changes nothing, so the manager keeps its earlier size, 512 by
  // 512 at the start, and its georeferencing.
  if (!c || c->width <= 0 || c->height <= 0) return;
  m->pixels = c->width;
  m->lines = c->height;
  // Panels that already exist have their editors updated as well, because GenericCreateCB takes
  // the size back from the editor and would otherwise restore the old one.
  for (GeoEdit_t* editor : m->geoEdits)
    if (editor) SetGeoEditImageSize(editor, m->pixels, m->lines);
  // The contents are copied into the manager's own object, so the two objects stay separate and
  // the manager can destroy its own later.
  if (c->georef && m->georef) GeorefCopy(c->georef, m->georef);
}

// The vector formats created at once, without a panel of their own.
void CreateSimpleVector(DBCreate_t* m) {
  const char* success = m->format == 12   ? "@New-ArcSuccessQ:Requested ARC/Info Generate file created."
                        : m->format == 15 ? "@New-AutoSuccessQ:Requested AutoCAD DXF file created."
                                          : "@New-UsgSuccesssQ:Requested USGS DLG file created.";
  const char* failure = m->format == 12   ? "@New-ArcFailQ:Unable to create ARC/Info Generate Vector file."
                        : m->format == 15 ? "@New-AutoFailQ:Unable to create AutoCAD DXF Vector file."
                                          : "@New-UsgFailQ:Unable to create USGS DLG Vector file.";
  FILE* made = nullptr;
  {
    // The inner block limits this scope to the create call, so it has ended before the result is
    // examined and a warning is shown.
    IMPFatalScope quiet(0);
    if (m->format == 21)
      made = DLGCreate(m->name.c_str(), 1, 1, 0, 1, "");
    else
      made = GDBCreate(m->format, m->name.c_str(), 1, 1, 0, 1, "");
  }
  if (!made) {
    // The reason is fetched before the error number is reset below. The joined string is a
    // temporary that lives until the PopupWarning call is complete, so its c_str() stays valid for
    // that call.
    const char* reason = IMPErrno() ? IMPErrString() : nullptr;
    PopupWarning(reason && *reason ? (std::string(NLSLookup(failure)) + "\n" + reason).c_str() : NLSLookup(failure),
                 nullptr);
    IMPSetErrno(0);
    return;
  }
  // Only the program's own manager reports success in a message. With a context, NotifyCreated
  // passes the file on instead.
  if (!m->context) PopupMessage(NLSLookup(success), nullptr);
  NotifyCreated(m, made);
}

}  // namespace

// The panel records go first; they merely point at their windows, which are reached through
// panels[] and destroyed afterwards.
DBCreate_t::~DBCreate_t() {
  for (DBGenericCreatePanel*& panel : genericPanels) {
    delete panel;
    panel = nullptr;
  }
  for (DBFormatPanel*& panel : formatPanels) {
    delete panel;
    panel = nullptr;
  }
  for (WUXWindow*& panel : panels)
    if (panel) {
      // Callbacks aimed at this manager are removed before the window is destroyed, so that events
      // sent during its destruction cannot call into an object that is being torn down.
      panel->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
      panel->DestroyNow();
      panel = nullptr;
    }
  if (typeSelector) {
    typeSelector->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    typeSelector->DestroyNow();
  }
  // The georeferencing made in OpenCreationManager ends through a destroy event instead of a
  // delete.
  if (georef) georef->SendEvent(new WObjectDestroyEvent(georef));
  if (gProgramManager == this) gProgramManager = nullptr;
}

// The search goes by class name, so the string must match what GetClassName returns. The result is
// null when the context has no manager yet.
DBCreate_t* FindCreationManager(Context_t* context) {
  if (!context) return gProgramManager;
  return dynamic_cast<DBCreate_t*>(context->FindObjectByClass("DBCreate_t"));
}

// An existing manager is reused with its windows, its chosen format and its channel counts. The
// name is set again on each call, and the size and georeferencing follow the context when it has
// an image.
DBCreate_t* OpenCreationManager(Context_t* context, const char* name, int kind) {
  DBCreate_t* m = FindCreationManager(context);
  if (!m) {
    m = new DBCreate_t;
    m->context = context;
    m->georef = CreateGeoref();
    m->AddCallback(WObjectDestroyEvent::Code, ManagerGoneCB, EvImmediate, nullptr, m);
    if (context)
      context->AddObject(m);
    else
      gProgramManager = m;
  }
  if (name) {
    // HandingSelector tests nameGiven: only a name passed in by the caller makes the file go back
    // to the context's file selection.
    m->name = name;
    m->nameGiven = 1;
  } else {
    m->name = NLSLookup("@Gear-untitled:untitled.zyq");
    m->nameGiven = 0;
  }
  FollowContext(m);
  // The kind takes effect when the window is first built. Later calls show that same window
  // whatever kind they pass.
  if (!m->typeSelector) BuildTypeSelector(m, kind);
  if (m->nameField) m->nameField->SetText(m->name.c_str(), 0);
  if (m->typeSelector) PopupElement(m->typeSelector);
  return m;
}

void NewFileCB(XOMEvent* event) {
  // A target that is not a Context_t gives null, which opens the program's own manager.
  OpenCreationManager(dynamic_cast<Context_t*>(static_cast<XOMEvObject*>(event->GetTarget())), nullptr, 0);
}

void CreateFromTypeCB(DBCreate_t* m) {
  if (!m) return;
  // The field is read once more, so the name tested is what the window shows. A missing field, or
  // one with a null text, leaves the stored name in use.
  if (m->nameField && m->nameField->GetText()) m->name = m->nameField->GetText();
  // A name that begins with a blank is treated as no name at all.
  if (m->name.empty() || m->name[0] == ' ') {
    PopupWarning(NLSLookup("@New-NoFileNameM:Specify a File Name before creation."), nullptr);
    return;
  }
  // An existing file ends the attempt while the selector is still up, so the user can type another
  // name.
  if (DKCheck(m->name.c_str())) {
    PopupWarningF("@New-AlreadExistM:File %s already exists.", m->name.c_str());
    return;
  }
  if (m->typeSelector) PopdownElement(m->typeSelector);
  // Format 3, the simple vectors, Erdas and Sun have their own route. The rest, such as TIFF (7)
  // and the entries of the further-format menus, go to the generic panel.
  switch (m->format) {
    case 3:
      ShowZyqdskPanel(m);
      break;
    case 12:
    case 15:
    case 21:
      CreateSimpleVector(m);
      break;
    case 9:
      ShowErdasPanel(m);
      break;
    case 14:
      ShowSunPanel(m);
      break;
    default:
      ShowGenericPanel(m);
      break;
  }
}

// The context database selector that handed the name over, if any.
static XOMEvObject* HandingSelector(DBCreate_t* m) {
  // A manager without a context, or one opened with the default name, has no selector to return
  // to.
  return m->nameGiven && m->context ? m->context->FindObjectByClass("FileSelect_t") : nullptr;
}

// Hides the windows and leaves the manager in place for another opening. The popdown event at the
// end tells listeners that the creation is over.
void CreationCancelCB(DBCreate_t* m) {
  if (!m) return;
  PopdownAll(m);
  // The file selection of the context comes back.
  if (XOMEvObject* selector = HandingSelector(m)) selector->SendEvent(new WPopupEvent(selector));
  m->SendEvent(new WPopdownEvent(m));
}

void NotifyCreated(DBCreate_t* m, FILE* file) {
  if (!m || !file) return;
  // The file is flushed before anyone else receives it. The error number is then cleared, so an
  // error left by the flush is not reported by a later, unrelated step.
  IMPTrapCallHere([&] { GDBSync(file); });
  IMPSetErrno(0);
  PopdownAll(m);
  // The file goes either to the selector or directly to the context, not to both, so it is
  // attached once.
  if (auto* selector = dynamic_cast<FileSelect_t*>(HandingSelector(m))) {
    // The selector binds the file and hides itself.
    selector->file = file;
    selector->plain = 0;
    // The event comes after file and plain are set, so its handler finds the new values.
    selector->SendEvent(new WFileChangeEvent(selector));
  } else if (m->context) {
    m->context->AttachFile(file, 1);
  }
  m->SendEvent(new WPopdownEvent(m));
}
