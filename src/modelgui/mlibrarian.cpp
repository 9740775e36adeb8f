// The module librarian window: its category, sub-category and module
// lists, the picture of the chosen module, the name search and the
// example models looked for in the local, group, system and master model
// folders.
#include "modelgui/mlibrarian.h"

#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/low/debug.h"
#include "base/low/environment.h"
#include "base/low/impexit.h"
#include "base/low/paths.h"
#include "base/low/prmfile.h"
#include "base/low/stringlist.h"
#include "base/low/vocabulary.h"
#include "gearkit/compat.h"
#include "gearkit/wuutil.h"
#include "model/m_event.h"
#include "model/m_model.h"
#include "model/m_module.h"
#include "model/m_staticmodule.h"
#include "model/m_staticport.h"
#include "modelgui/mcanvas.h"
#include "modelgui/mdrawprims.h"
#include "modelgui/mmodelview.h"
#include "modelgui/modelapp.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/drawcontext.h"
#include "wux/events.h"
#include "wux/htmlhelp.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/parent.h"
#include "wux/pixmap.h"
#include "wux/window.h"

namespace {

// Resize derives the smallest window and the column widths from this size, and UpdateModuleView
// centres the module in it, so a change here moves the whole layout.
const int kPictureWidth = 128;
const int kPictureHeight = 150;
const int kSpacing = 8;

// Compares only as many characters as the prefix has, so an empty prefix matches every text.
bool StartsIgnoringCase(const char* text, const char* prefix) {
  return strncasecmp(text, prefix, std::strlen(prefix)) == 0;
}

// The four folders example models are looked for in, read once.
struct ExampleFolders {
  // In the order FindExampleModel tries them. An empty string means there is no such folder and it
  // is skipped; Folders gives local and system a fallback, so only group and master can stay
  // empty.
  std::string local, group, system, master;
};

// An unset or empty variable gives an empty string, which lets the caller fall back to something
// else. A value of /data/x becomes /data/x/models/ before the expansion; the closing slash matters
// because FindExampleModel appends the file name directly.
std::string FolderFromVariable(const char* variable) {
  const char* value = std::getenv(variable);
  if (!value || !*value) return std::string();
  std::string folder = std::string(value) + "/models/";
  // The expanded text is allocated for the caller and has to be freed here; when there is none,
  // the unexpanded folder is kept.
  if (char* normal = IMPGlobber(folder.c_str(), 0, 0)) {
    folder = normal;
    std::free(normal);
  }
  return folder;
}

// A key that is not found and one with an empty value both give an empty string, so callers need a
// single test before using their default.
std::string Parameter(const char* key) {
  char buffer[1024];
  if (IMPGetChar(key, buffer, sizeof buffer) && buffer[0]) return buffer;
  return std::string();
}

// Built on the first call and kept until exit, so later changes to the environment or the
// parameters are not seen. The exit handler also clears the pointer, so that it never refers to
// the deleted folders.
const ExampleFolders& Folders() {
  static ExampleFolders* folders = nullptr;
  if (!folders) {
    folders = new ExampleFolders;
    folders->local = Parameter("E_LCLTF");
    if (folders->local.empty()) folders->local = "./";
    folders->group = FolderFromVariable("ZYQGROUP");
    // The environment variable wins; the parameter is asked only when the variable yields nothing.
    if (folders->group.empty()) folders->group = Parameter("E_GRPTF");
    folders->system = Parameter("E_SYSTF");
    // The variable stays unexpanded in this default; FindExampleModel expands each candidate path
    // before testing it.
    if (folders->system.empty()) folders->system = "$ZYQHOME/models/";
    folders->master = FolderFromVariable("ZYQMASTER");
    IMPAtExit([] {
      delete folders;
      folders = nullptr;
    });
  }
  return *folders;
}

// The list text of a module: the name cut to 12 characters after one
// blank, padded to 13, then the description.
std::string ItemText(const MStaticModule* definition) {
  char name[32];
  std::snprintf(name, sizeof name, " %.12s", definition->GetShortName());
  std::string text = name;
  // Padding lines up the bars of all rows: Add takes 4 characters with its blank and gains 9,
  // while a name of 12 or more already fills the 13. UpdateView also sorts on the text before the
  // bar.
  text.resize(std::max<size_t>(text.size(), 13), ' ');
  return text + "| " + definition->GetComment();
}

}  // namespace

// The repaint callback is registered first because SetCategory sends a repaint event. With no
// window yet UpdateView does nothing, but the chosen category is kept for the first opening.
ModuleLibrarian::ModuleLibrarian(ModelApp* app) : app_(app) {
  AddCallback(MRepaintEvent::Code, RepaintCB, EvLow, this, this);
  XOMArray* tops = MCategory::GetCategoryList();
  if (tops && tops->GetCount() > 0) SetCategory(static_cast<MCategory*>((*tops)[0]));
}

ModuleLibrarian::~ModuleLibrarian() {
  // The application may be going away itself: it is told nothing.
  app_ = nullptr;
  // With app_ already null, CloseWindow sends no popdown event to the application, even in
  // single-module mode.
  CloseWindow();
  DestroyShownModule();
  // The application is looked up afresh, since it may no longer exist. The panels are removed
  // before the modules they show are destroyed.
  if (ModelApp* app = FindModelApp())
    for (MModule* m : opened_) app->RemoveModuleControlPanel(m);
  for (MModule* m : opened_) m->DestroyNow();
}

// Does nothing when a librarian is already installed, so a repeated call neither replaces nor
// leaks one. The application reaches the window only through the three functions stored here, each
// of which casts the stored object back.
void ModuleLibrarian::Install(ModelApp* app) {
  if (!app || app->Librarian().object) return;
  MEditorWindow& w = app->Librarian();
  w.object = new ModuleLibrarian(app);
  w.open = [](XOMEvObject* o) { static_cast<ModuleLibrarian*>(o)->OpenWindow(); };
  w.close = [](XOMEvObject* o) { static_cast<ModuleLibrarian*>(o)->CloseWindow(); };
  w.isOpen = [](XOMEvObject* o) { return static_cast<ModuleLibrarian*>(o)->IsUp(); };
}

int ModuleLibrarian::IsUp() const { return window_ && window_->IsVisible() ? 1 : 0; }

// Gives null before Build and after CloseWindow, and for names that were not built, such as
// LoadExampleB in single-module mode; callers have to test the result.
WUXElement* ModuleLibrarian::Find(const char* name) const {
  if (!window_) return nullptr;
  if (WUXElement* found = window_->FindElement(name)) return found;
  // The status label sits in its framed area.
  auto* status = dynamic_cast<WUXParent*>(window_->FindElement("StatusA"));
  return status ? status->FindElement(name) : nullptr;
}

void ModuleLibrarian::Repaint() { SendEvent(new MRepaintEvent(this)); }

void ModuleLibrarian::RepaintCB(XOMEvent* event) { static_cast<ModuleLibrarian*>(event->GetUserData())->UpdateView(); }

// Clearing the pointer makes a second call harmless, as happens when the destructor runs this
// after CloseWindow already has.
void ModuleLibrarian::DestroyShownModule() {
  if (shown_) shown_->DestroyNow();
  shown_ = nullptr;
}

// ----------------------------------------------------------------- window

void ModuleLibrarian::OpenWindow() {
  if (!app_ || !app_->GetDisplay()) return;
  if (auto* canvas = dynamic_cast<MCanvas*>(app_->GetCurrentCanvas()))
    canvas->SetStatusHint("Opening Module Librarian Window");
  // CloseWindow destroys the window, so opening after a close builds every element again, while
  // opening one that still exists only lays it out, pops it up and repaints it.
  if (!window_) Build();
  Resize();
  window_->Popup(0, static_cast<const WUXArray*>(nullptr));
  Resize();
  Repaint();
}

// The element names given here are the keys by which Resize, UpdateView, Search and ModuleSelect
// look elements up through Find. A renamed element is silently left unplaced or without its text
// until those calls are changed as well.
void ModuleLibrarian::Build() {
  const int single = app_->IsSingleModule();
  window_ = new WUXWindow(app_->GetDisplay(), "MainW", wuxTitle, "@MainT-ModuleLib:Module Librarian", wuxResizable, 3,
                          wuxEnd);
  // A popdown, a close request and the Close button all end in CloseCB, so single-module mode
  // exits whichever way the window is closed.
  window_->AddCallback(WUXPopdownEvent::Code, CloseCB, EvImmediate, this, this);
  window_->AddCallback(WUXCloseRequestEvent::Code, CloseCB, EvImmediate, this, this);
  window_->AddCallback(WUXGeometryEvent::Code, MainPanelResizeCB, EvImmediate, this, this);
  window_->AddActionButton("CloseB", wuxText, single ? "@@Exit" : "@@Close", wuxCallbackCode, WUXSelectEvent::Code,
                           wuxCallbackFunction, CloseCB, wuxCallbackData, this, wuxEnd);
  window_->AddActionButton("HelpB", wuxText, "@@Help", wuxCallbackCode, WUXSelectEvent::Code, wuxCallbackFunction,
                           WUHelpTopicCB, wuxCallbackData, "MODELLER|ModuleLibrarian", wuxEnd);
  new WUXLabel(window_, "GroupsL", wuxText, "@MainMI-PackagesL:Categories", wuxEnd);
  auto makeList = [this](const char* name) {
    auto* list = new WUXList(window_, name, wuxWidthInChars, 30, wuxHeightInChars, 8, wuxTokenString,
                             "Common|Application|Packages", wuxEnd);
    return list;
  };
  topPane_ = makeList("TopPane");
  topPane_->AddCallback(WUXValueChangedEvent::Code, TopPaneCB, EvImmediate, this, this);
  new WUXLabel(window_, "Tasks2L", wuxText, "@MainMI-TasksL:Tasks", wuxEnd);
  bottomPane_ = makeList("BottomPane");
  bottomPane_->AddCallback(WUXValueChangedEvent::Code, BottomPaneCB, EvImmediate, this, this);
  new WUXLabel(window_, "Tasks3L", wuxText, "@MainMI-TasksL:Tasks", wuxEnd);
  endPane_ = makeList("EndPane");
  // Both events lead to the same handler, which reads the current selection from the list instead
  // of relying on the event.
  endPane_->AddCallback(WUXSelectEvent::Code, ModuleSelectCB, EvImmediate, this, this);
  endPane_->AddCallback(WUXValueChangedEvent::Code, ModuleSelectCB, EvImmediate, this, this);
  endPane_->AddCallback(WUXDoubleButtonPressEvent::Code, ModuleDoubleClickCB, EvImmediate, this, this);
  new WUXLabel(window_, "ModuleDisplayL", wuxText, "@MainMI-ModuleDisplay:Selected Module", wuxEnd);
  // Static because the pixmap is given its address, which therefore stays valid after Build
  // returns.
  static XOMColor white(255, 255, 255);
  picture_ = new WUXPixmap(window_, "ModuleViewP", wuxXSize, kPictureWidth, wuxYSize, kPictureHeight, wuxBackground,
                           &white, wuxEnd);
  picture_->AddCallback(WUXButtonPressEvent::Code, ModuleSelectCB, EvImmediate, this, this);
  picture_->AddCallback(WUXDoubleButtonPressEvent::Code, ModuleDoubleClickCB, EvImmediate, this, this);
  picture_->AddCallback(WUXExposeEvent::Code, ModuleViewExposeCB, EvImmediate, this, this);
  if (!single) {
    auto* example = new WUXButton(window_, "LoadExampleB", wuxText, "Load Example", wuxEnd);
    example->AddCallback(WUXSelectEvent::Code, LoadExampleCB, EvImmediate, this, this);
  }
  // The view draws through this context and transform onto the picture. The librarian owns all
  // three and deletes them in CloseWindow, the view first because it was built on the other two.
  dc_ = new WUXDrawContext(picture_, wuxEnd);
  transform_ = new MViewTransform;
  view_ = new MModuleView(dc_, transform_, nullptr);
  auto* status = new WUXArea(window_, "StatusA", wuxFrame, 1, wuxEnd);
  new WUXLabel(status, "StatusL", wuxText, " ", wuxXOff, 4, wuxYOff, 2, wuxEnd);
  auto* search = new WUXButton(window_, "SearchB", wuxText, "Search", wuxEnd);
  search->AddCallback(WUXSelectEvent::Code, SearchCB, EvImmediate, this, this);
  auto* field = new WUXTextField(window_, "SearchTF", wuxWidthInChars, 20, wuxEnd);
  field->AddCallback(WUXSelectEvent::Code, SearchCB, EvImmediate, this, this);
}

// Can be called with no window open. The chosen category and sub-category survive, so reopening
// returns to them; the shown module does not, so the picture starts empty.
void ModuleLibrarian::CloseWindow() {
  DebugOver(2, "<ModuleLibrarian::CloseWindow>\n");
  if (window_) {
    // The callbacks go before the window does, so that a popdown or geometry event raised while it
    // is torn down cannot lead back into CloseCB or Resize.
    window_->RemoveCallback(-1, nullptr, EvAny, this, this);
    window_->Destroy();
  }
  window_ = nullptr;
  topPane_ = bottomPane_ = endPane_ = nullptr;
  picture_ = nullptr;
  DestroyShownModule();
  delete view_;
  view_ = nullptr;
  delete dc_;
  dc_ = nullptr;
  delete transform_;
  transform_ = nullptr;
  items_.clear();
  if (app_ && app_->IsSingleModule()) app_->SendEvent(new WUXPopdownEvent);
  DebugOver(2, "<ModuleLibrarian::CloseWindow done>\n");
}

void ModuleLibrarian::CloseCB(XOMEvent* event) {
  auto* self = static_cast<ModuleLibrarian*>(event->GetUserData());
  // In single-module mode the librarian stands for the whole application: closing it closes the
  // models and exits instead of just taking down the window.
  if (self->app_ && self->app_->IsSingleModule()) {
    self->app_->CloseAllModels();
    self->app_->Exit();
    return;
  }
  self->CloseWindow();
}

void ModuleLibrarian::MainPanelResizeCB(XOMEvent* event) {
  static_cast<ModuleLibrarian*>(event->GetUserData())->Resize();
}

// Lays everything out by hand from the client width and the window height: three list columns, the
// picture at their right, then the status line and the search row below.
void ModuleLibrarian::Resize() {
  // Growing the window further down can raise a geometry event that calls this method again; the
  // flag makes that inner call return. Any new early return after this point must reset it.
  if (!window_ || resizing_) return;
  resizing_ = 1;
  const int s = kSpacing, pw = kPictureWidth, ph = kPictureHeight;
  // A missing element counts as 0, so without LoadExampleB no height is set aside for the button.
  auto height = [this](const char* name) {
    WUXElement* e = Find(name);
    return e ? e->GetYSize() : 0;
  };
  auto width = [this](const char* name) {
    WUXElement* e = Find(name);
    return e ? e->GetXSize() : 0;
  };
  int w = window_->GetClientXSize(), h = window_->GetYSize();
  const int labelH = height("GroupsL");
  const int reserve = 2 * s + height("SearchTF") + height("StatusA") + labelH;
  // Comes to 3 * 8 + 3 * 128 = 408 pixels.
  const int minW = 3 * s + 3 * pw;
  const int minH = s + ph + height("LoadExampleB") + 3 * labelH + reserve;
  if (w < minW || h < minH) {
    // Too small a window is grown first; its new geometry lays it out.
    window_->ResizeClientRegion(std::max(w, minW), std::max(h, minH));
    // The rest of this pass works with the grown size, since the nested call for the new geometry
    // is turned away by the flag.
    w = std::max(w, minW);
    h = std::max(h, minH);
  }
  // The first two columns share the width but stop growing at (24 + 640) / 3 = 221 pixels: a
  // window 408 wide gives (408 - 152) / 3 = 85, and the limit is reached at 815.
  const int u = std::min((3 * s + 5 * pw) / 3, (w - pw - 3 * s) / 3);
  const int listH = h - reserve;
  // A width of 0 only moves the element, and a height of 0 keeps the height it has. Elements that
  // do not exist are skipped.
  auto place = [this](const char* name, int x, int y, int cw, int ch) {
    if (WUXElement* e = Find(name)) {
      e->Move(x, y);
      if (cw > 0) e->Resize(cw, ch > 0 ? ch : e->GetYSize());
    }
  };
  place("GroupsL", s, 0, u, 0);
  place("TopPane", s, labelH, u, listH);
  place("Tasks2L", s + u, 0, u, 0);
  place("BottomPane", s + u, labelH, u, listH);
  // The module list takes what the other columns and the picture leave, up to 450 pixels: at a
  // width of 1000 it is 1000 - 152 - 442 = 406. The picture then starts at 860 and ends at 988.
  const int v = std::min(w - 3 * s - pw - 2 * u, 450);
  place("Tasks3L", s + 2 * u, 0, v, 0);
  place("EndPane", s + 2 * u, labelH, v, listH);
  const int px = s + 2 * u + v + s / 2, py = labelH + std::max(0, (listH - ph) / 2);
  place("ModuleViewP", px, py, 0, 0);
  // Centred over the picture, but a heading wider than the picture starts at its left edge instead
  // of running back over the module list.
  place("ModuleDisplayL", std::max(px, px + (pw - width("ModuleDisplayL")) / 2), py - s - labelH, 0, 0);
  place("LoadExampleB", px + (pw - width("LoadExampleB")) / 2, py + ph + s, 0, 0);
  const int statusY = labelH + listH + s / 2;
  place("StatusA", s, statusY, w - 20 + s / 2, 0);
  if (WUXElement* label = Find("StatusL")) label->Resize(std::max(1, w - 20 - 8), label->GetYSize());
  const int searchY = statusY + height("StatusA") + s / 2;
  place("SearchB", s, searchY, 0, 0);
  // Ends 8 pixels short of the right edge, matching the left margin, unless the minimum of 40
  // applies.
  place("SearchTF", s + width("SearchB") + 4, searchY, std::max(40, w - width("SearchB") - 12 - s), 0);
  resizing_ = 0;
}

// ------------------------------------------------------------- categories

void ModuleLibrarian::SetCategory(MCategory* g) {
  // A category with a parent becomes the sub-category under that parent; one without becomes the
  // top category, and a sub-category is chosen for it.
  if (!g) return;
  MCategory *t, *s;
  // Children may be modules as well as categories, so the class name is checked before the cast.
  // Without a child category the result is null, and the module list is then empty.
  auto firstChild = [](MCategory* c) -> MCategory* {
    XOMArray& children = c->GetChildren();
    for (int i = 0; i < children.GetCount(); ++i)
      if (std::strcmp(children[i]->GetClassName(), "MCategory") == 0) return static_cast<MCategory*>(children[i]);
    return nullptr;
  };
  if (g->GetParent()) {
    t = g->GetParent();
    s = g;
  } else if (g == top_) {
    t = g;
    // Choosing the current top category again keeps the sub-category in use; its first child is
    // taken only when there is none.
    s = sub_ ? sub_ : firstChild(g);
  } else {
    t = g;
    s = firstChild(g);
  }
  // Without this return, a list that reports a selection made by UpdateView would cause another
  // repaint, and that one another.
  if (t == top_ && s == sub_) return;
  top_ = t;
  sub_ = s;
  Repaint();
}

namespace {

// The categories among a list, in its order.
std::vector<MCategory*> Categories(XOMArray* list) {
  std::vector<MCategory*> out;
  // A null list gives an empty result. Anything that is not a category is left out, so an index
  // here is the row shown in the pane, not an index in the source list.
  for (int i = 0; list && i < list->GetCount(); ++i)
    if (std::strcmp((*list)[i]->GetClassName(), "MCategory") == 0) out.push_back(static_cast<MCategory*>((*list)[i]));
  return out;
}

// The caller destroys the returned list. chosen becomes the row of current, or -1 when it is not
// among the categories.
StringList Names(const std::vector<MCategory*>& categories, MCategory* current, int* chosen) {
  StringList rows = nullptr;
  *chosen = -1;
  for (size_t i = 0; i < categories.size(); ++i) {
    // A category without a name still gets an empty row; leaving it out would shift the rows
    // against the categories they stand for.
    rows = AddStringToList(rows, categories[i]->GetName() ? categories[i]->GetName() : "");
    if (categories[i] == current) *chosen = static_cast<int>(i);
  }
  return rows;
}

}  // namespace

void ModuleLibrarian::TopPaneCB(XOMEvent* event) {
  auto* self = static_cast<ModuleLibrarian*>(event->GetUserData());
  const int n = self->topPane_ ? self->topPane_->GetSelection() : -1;
  // Filtered the same way as when UpdateView filled the pane, so the row number picks the same
  // category. The range check covers no selection and a list that has become shorter.
  std::vector<MCategory*> tops = Categories(MCategory::GetCategoryList());
  if (n >= 0 && n < static_cast<int>(tops.size())) self->SetCategory(tops[n]);
}

void ModuleLibrarian::BottomPaneCB(XOMEvent* event) {
  auto* self = static_cast<ModuleLibrarian*>(event->GetUserData());
  if (!self->top_ || !self->bottomPane_) return;
  const int n = self->bottomPane_->GetSelection();
  std::vector<MCategory*> subs = Categories(&self->top_->GetChildren());
  if (n >= 0 && n < static_cast<int>(subs.size())) self->SetCategory(subs[n]);
}

// Refreshes the picture, then fills the panes from top_ down to the modules of sub_. Until the
// window is built it does nothing, so repaint events may arrive at any time.
void ModuleLibrarian::UpdateView() {
  if (!window_) return;
  UpdateModuleView();
  int chosen = -1;
  StringList rows = Names(Categories(MCategory::GetCategoryList()), top_, &chosen);
  topPane_->SetList(0, wuxStringList, rows, wuxEnd);
  DestroyStringList(rows);
  if (chosen >= 0) topPane_->SetSelection(chosen, 0, 0);
  rows = Names(top_ ? Categories(&top_->GetChildren()) : std::vector<MCategory*>(), sub_, &chosen);
  bottomPane_->SetList(0, wuxStringList, rows, wuxEnd);
  DestroyStringList(rows);
  if (chosen >= 0) bottomPane_->SetSelection(chosen, 0, 0);

  // Each item keeps its definition, so that a name the list cuts short is
  // still the module it stands for.
  items_.clear();
  // Without a sub-category the module list stays empty; children that are not module definitions
  // are left out.
  if (sub_) {
    XOMArray& children = sub_->GetChildren();
    for (int i = 0; i < children.GetCount(); ++i)
      if (auto* definition = dynamic_cast<MStaticModule*>(children[i])) items_.push_back(definition);
  }
  // The key is the name as displayed, cut to 12 characters and compared without case.
  // LongModuleNameA and LongModuleNameB both become LongModuleNa and count as equal, so the stable
  // sort keeps them in library order.
  std::stable_sort(items_.begin(), items_.end(), [](MStaticModule* a, MStaticModule* b) {
    const std::string x = ItemText(a).substr(1), y = ItemText(b).substr(1);
    const std::string kx = x.substr(0, x.find('|')), ky = y.substr(0, y.find('|'));
    return strcasecmp(kx.c_str(), ky.c_str()) < 0;
  });
  rows = nullptr;
  int selection = -1;
  for (size_t i = 0; i < items_.size(); ++i) {
    const std::string text = ItemText(items_[i]);
    DebugOver(3, "<ModuleLibrarian::UpdateView Item #%d %s>\n", static_cast<int>(i), text.c_str());
    rows = AddStringToList(rows, text.c_str());
    // Matched by name because shown_ is a module of its own, not one of the listed definitions.
    // The row is selected again since refilling the list replaces its rows.
    if (shown_ && shown_->GetDefinition() && IMPSameName(items_[i]->GetShortName(), shown_->GetShortName()))
      selection = static_cast<int>(i);
  }
  endPane_->SetList(0, wuxStringList, rows, wuxEnd);
  DestroyStringList(rows);
  DebugOver(3, "<ModuleLibrarian::UpdateView iSelection = %d>\n", selection);
  if (selection >= 0) endPane_->SetSelection(selection, 0, 0);
  // Each heading takes its text from the parent of what the list holds: the top category names the
  // second list and the sub-category the third.
  if (WUXElement* l = Find("Tasks2L")) l->SetText(top_ ? top_->GetChildrenType() : "", 0);
  if (WUXElement* l = Find("Tasks3L")) l->SetText(sub_ ? sub_->GetChildrenType() : "", 0);
}

void ModuleLibrarian::UpdateModuleView() {
  if (!window_ || !dc_) return;
  const int pw = kPictureWidth, ph = kPictureHeight;
  // The frame and bevel are drawn even when no module is shown, so an expose event always restores
  // the empty picture.
  dc_->ClearArea(0, 0, pw, ph);
  XOMColor black(0, 0, 0), white(255, 255, 255);
  dc_->Change(wuxDrawColor, &black, wuxDrawFunction, WUXDrawCopy, wuxEnd);
  dc_->DrawRectangle(0, 0, pw - 1, ph - 1);
  DrawBevel(dc_, XOMRect(1, 1, pw - 2, ph - 2), 3, 1, 25, 130);
  if (!shown_) return;
  const MBBox box = shown_->GetBBox();
  // Centred, then raised by 8 pixels to make room for the name below. A box of 40 by 30 goes to x
  // = 64 - 20 = 44 and y = 75 - 15 - 8 = 52.
  shown_->MoveTopLeft(MPoint(pw / 2 - box.width / 2, ph / 2 - box.height / 2 - 8));
  shown_->SetSensitive(1);
  view_->DrawModule(shown_);
  // The box is read again because the move changed it, and the label hangs 5 pixels below its new
  // bottom.
  const MBBox at = shown_->GetBBox();
  const char* name = shown_->GetShortName();
  // The width is estimated at 7 pixels a character plus 8 for the margins, not measured: a name of
  // 5 characters gets a label 43 wide and 21 high.
  const int tw = 7 * static_cast<int>(std::strlen(name)) + 8, th = 13 + 8;
  const XOMRect label(pw / 2 - tw / 2, at.y + at.height + 5, tw, th);
  dc_->Change(wuxDrawColor, &white, wuxEnd);
  // Filled before the outline and the text are drawn, since filling later would cover them.
  dc_->FillRectangle(label.x, label.y, label.width, label.height);
  dc_->Change(wuxDrawColor, &black, wuxEnd);
  dc_->DrawRectangle(label.x, label.y, label.width - 1, label.height - 1);
  dc_->DrawText(&label, 0, name);
}

void ModuleLibrarian::ModuleViewExposeCB(XOMEvent* event) {
  static_cast<ModuleLibrarian*>(event->GetUserData())->UpdateModuleView();
}

// --------------------------------------------------------------- modules

MModule* ModuleLibrarian::GetSelectedModule(int item) {
  // An index outside the list gives null without a warning; only a name the library no longer
  // knows brings one up.
  if (item < 0 || item >= static_cast<int>(items_.size())) return nullptr;
  MStaticModule* kept = items_[item];
  // The library may have been read again since the list was filled.
  MStaticModule* definition = MStaticModule::GetNamedStaticModule(kept->GetShortName());
  if (!definition) {
    PopupWarningF("Unable to find %s", kept->GetShortName());
    return nullptr;
  }
  MModel* model = app_ ? app_->GetCurrentModel() : nullptr;
  // The id comes from the current model when there is one, else it is 1, but the module is not
  // added to that model. The caller has to destroy it, hand it on or keep it.
  auto* module = new MModule(model ? model->GetNewModuleId() : 1, definition, nullptr);
  if (model) module->SetCompactLook(model->IsCompactLook());
  return module;
}

void ModuleLibrarian::ModuleSelect(int fromPixmap) {
  const int item = endPane_ ? endPane_->GetSelection() : -1;
  if (item < 0) return;
  MModule* r = GetSelectedModule(item);
  auto* canvas = app_ ? dynamic_cast<MCanvas*>(app_->GetCurrentCanvas()) : nullptr;
  // A module still waiting to be placed is dropped before the new one takes over, unless it has a
  // control panel open.
  if (canvas && r && canvas->GetMode() == MCanvas::kPlacementMode && canvas->GetModuleToPlace() &&
      !app_->GetModuleControlPanel(canvas->GetModuleToPlace())) {
    canvas->EndPlacingModuleMode(0);
    canvas->SetModuleToPlace(nullptr);
  }
  if (!r) {
    if (canvas) canvas->SetMode(MCanvas::kNormalMode);
    return;
  }
  // Only a click on the picture starts placement, and only in a model that has permissions. An
  // example opened by LoadExample has them set to 0, so there the click merely shows the module.
  if (canvas && fromPixmap && canvas->GetModel() && canvas->GetModel()->GetPermissions())
    canvas->SetMode(MCanvas::kPlacementMode);
  DestroyShownModule();
  // The picture gets a module of its own, because UpdateModuleView moves the one it draws while r
  // may go to the canvas.
  shown_ = new MModule(r->GetModuleId(), r->GetDefinition(), nullptr);
  UpdateModuleView();
  if (WUXHelpIsShowing()) WUXHelpSetTopic(r->GetDefinition()->GetHelpFile(), nullptr);
  if (WUXElement* status = Find("StatusL")) {
    const std::string text = std::string(r->GetShortName()) + " " + r->GetDefinition()->GetComment();
    status->SetText(text.c_str(), 0);
  }
  if (canvas && canvas->GetModel()) {
    r->SetCompactLook(canvas->GetModel()->IsCompactLook());
    // From here on r is left to the canvas and the librarian keeps no pointer to it; without a
    // canvas and model nobody would take it, so it is destroyed.
    canvas->SetModuleToPlace(r);
  } else {
    r->DestroyNow();
  }
}

void ModuleLibrarian::ModuleSelectCB(XOMEvent* event) {
  auto* self = static_cast<ModuleLibrarian*>(event->GetUserData());
  XOMEvObject* source = event->GetSource();
  // The list and the picture share this handler; the class of the event's source tells which was
  // used, and only the picture may start placement.
  self->ModuleSelect(source && IMPSameName(source->GetClassName(), "WUXPixmap") ? 1 : 0);
}

void ModuleLibrarian::ModuleDoubleClick() {
  auto* canvas = app_ ? dynamic_cast<MCanvas*>(app_->GetCurrentCanvas()) : nullptr;
  // An earlier click on the picture may have started placement, which is ended here because the
  // double click opens the control panel instead.
  if (canvas && canvas->GetMode() == MCanvas::kPlacementMode) canvas->EndPlacingModuleMode(0);
  const int item = endPane_ ? endPane_->GetSelection() : -1;
  if (item < 0) return;
  MModule* q = GetSelectedModule(item);
  if (!q) return;
  // The single model is preferred over the current one. Setting it gives the module its model
  // without adding the module to that model.
  q->SetModel(app_->GetSingleModel() ? app_->GetSingleModel() : app_->GetCurrentModel());
  // It belongs to no model: the librarian keeps it for its panel.
  opened_.push_back(q);
  app_->OpenModuleControlPanel(q);
}

void ModuleLibrarian::ModuleDoubleClickCB(XOMEvent* event) {
  static_cast<ModuleLibrarian*>(event->GetUserData())->ModuleDoubleClick();
}

// Returns at the first folder that has the file, so a local example hides a system one of the same
// name. path may be null, and is left untouched when nothing is found. The name is used as given,
// and LoadExample puts it in lower case first.
int ModuleLibrarian::FindExampleModel(const char* name, std::string* path) {
  if (!name || !*name) return 0;
  const ExampleFolders& f = Folders();
  for (const std::string* folder : {&f.local, &f.group, &f.system, &f.master}) {
    if (folder->empty()) continue;
    std::string candidate = *folder + name + ".mod";
    // The expansion may grow the path; room is made for it.
    std::vector<char> buffer(candidate.begin(), candidate.end());
    buffer.resize(candidate.size() + 4096, '\0');
    // When the expansion fails, the path is tried as it was written.
    if (IMPPathExpand(buffer.data(), buffer.size())) candidate = buffer.data();
    struct stat st {};
    // A directory that happens to bear the name is passed over, and the search goes on in the next
    // folder.
    if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
      if (path) *path = candidate;
      return 1;
    }
  }
  return 0;
}

void ModuleLibrarian::LoadExample() {
  const int item = endPane_ ? endPane_->GetSelection() : -1;
  if (item < 0) return;
  MModule* r = GetSelectedModule(item);
  if (!r) return;
  auto* canvas = app_ ? dynamic_cast<MCanvas*>(app_->GetCurrentCanvas()) : nullptr;
  // The name is copied before the module is destroyed, as it is all that is needed from the
  // module.
  std::string name = r->GetShortName();
  r->DestroyNow();
  if (!canvas) return;
  if (canvas->GetMode() == MCanvas::kPlacementMode) canvas->EndPlacingModuleMode(0);
  for (char& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  std::string path;
  // With no example found, the bare lower-case name still goes to OpenModel, which decides the
  // outcome.
  if (!FindExampleModel(name.c_str(), &path)) path = name;
  if (canvas->OpenModel(path.c_str()) && app_->GetCurrentModel()) {
    // Done only after a successful open; otherwise the model that was current before would lose
    // its permissions.
    app_->GetCurrentModel()->SetPermissions(0);
    canvas->SetStateText(" ReadOnly");
  }
}

void ModuleLibrarian::LoadExampleCB(XOMEvent* event) {
  static_cast<ModuleLibrarian*>(event->GetUserData())->LoadExample();
}

// Takes the first item in list order whose name begins with the text, ignoring case. An empty
// field therefore picks the first module, and the message appears only when nothing matches.
void ModuleLibrarian::Search() {
  WUXElement* field = Find("SearchTF");
  if (!field || !endPane_) return;
  const char* text = field->GetText() ? field->GetText() : "";
  // Matched against the full names the items keep, not their cut text.
  for (size_t i = 0; i < items_.size(); ++i)
    if (StartsIgnoringCase(items_[i]->GetShortName(), text)) {
      endPane_->SetSelection(static_cast<int>(i), 1, 0);
      return;
    }
  if (WUXElement* status = Find("StatusL")) status->SetText("Module Not Found!", 0);
}

void ModuleLibrarian::SearchCB(XOMEvent* event) { static_cast<ModuleLibrarian*>(event->GetUserData())->Search(); }
