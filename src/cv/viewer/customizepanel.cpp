// The customize panel "CPWindow": its configuration tree of the menus and tool bars, the property fields of
// the chosen entry's action with their edits, the tree's add and remove buttons and the panel's layout.
#include "cv/viewer/customizepanel.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/low/nls.h"
#include "cv/mapmodel/tyrnaction.h"
#include "cv/shellbase/guiconfig.h"
#include "cv/shellbase/guiconfigtree.h"
#include "cv/shellbase/menuitems.h"
#include "cv/viewer/mainview.h"
#include "cv/viewer/toolbarconfig.h"
#include "cv/viewer/viewwindow.h"
#include "gearkit/iconmanager.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/image.h"
#include "wux/label.h"
#include "wux/parent.h"
#include "wux/window.h"

namespace {

// Builds a window that pairs a tree of menu and tool-bar entries with text fields bound to the
// action of the chosen entry. Choosing an entry leads through the tree hook to ShowItem and
// ShowAction, which remember the action and fill the fields; typing comes back through FieldCB to
// FieldEdited, which writes straight to that action. Adding and removing work on tree items alone.
// The pointer kept here is what Current answers, and Open uses it to delete the previous panel
// before it makes the next.
CustomizePanel* gPanel = nullptr;

const int kSelectCode = 213;
const int kMinWidth = 600;
const int kMinHeight = 500;
const WUXDialogType kWarningDialog = 3;

// The role travels as the callback's user data, so one handler serves both the tree buttons and
// the closing buttons; the intptr_t base lets it pass through a pointer and back.
enum Button : intptr_t { kAdd = 1, kRemove = 2, kOk = 3, kCancel = 4 };

void Show(CustomizePanel* panel, YXTTreeItem* item) { panel->ShowItem(item); }

const GUIConfigTreeHooks kTreeHooks{Show, nullptr};

// The caption with "&" before each character of the mnemonic.
std::string MarkedCaption(const char* label, char mnemonic) {
  std::string text;
  for (const char* c = label ? label : ""; *c; ++c) {
    // Every match is marked, with case respected: "Save as" with 'a' gives "S&ave &as". All marks
    // carry the same character, so FieldEdited reads the same mnemonic back from the last one.
    if (mnemonic && *c == mnemonic) text += '&';
    text += *c;
  }
  return text;
}

}  // namespace

CustomizePanel::CustomizePanel(WUXParent* parent, TYRNObject* const* roots, int count) {
  gPanel = this;
  // Installed before the tree is made, so that a choice in it can already reach ShowItem.
  GUISetConfigTreeHooks(&kTreeHooks);
  window = new WUXWindow(parent, "CPWindow", wuxTitle, "Customize", wuxResizable, 3, wuxXSize, kMinWidth, wuxYSize,
                         kMinHeight, wuxEnd);
  window->AddCallback(WUXGeometryEvent::Code, GeometryCB, EvImmediate, this, nullptr);
  window->AddCallback(WUXCloseRequestEvent::Code, CloseCB, EvNormal, this, nullptr);
  new WUXLabel(window, "CPTreeTitleL", wuxText, "@AAD_TreeTitle:Current Menu and Toolbars", wuxEnd);
  auto* treeArea = new WUXArea(window, "CPTreeA", wuxResizable, 3, wuxFrameStyle, 6, wuxMargin, 0, wuxEnd);
  tree = new GUIConfigTree(this, treeArea, "CP_ConfigTree", wuxResizable, 3, wuxHasScrollBar, 3);
  rootItem = new YXTTreeItem(tree, "Root_Tree");
  for (int i = 0; i < count; ++i) {
    TYRNObject* root = roots[i];
    YXTTreeItem* branch = nullptr;
    if (root && root->IsA("MenuGUIConfig")) {
      branch = new MenuGuiConfigTI(rootItem, "Menu", YXTResDisplayable, 1);
      FillBranch(branch, root);
    } else if (root && root->IsA("TBToolbarConfig")) {
      branch = new ToolbarGuiConfigTI(rootItem, "Toolbars", YXTResDisplayable, 1);
      FillBranch(branch, root);
      for (const char* name : {"child_1", "child_2"}) new YXTTreeItem(branch, name, YXTResImageName, "check.bmp");
    } else if (root && root->IsA("PopupItemGUIConfig")) {
      branch = new PopupGuiConfigTI(rootItem, "Toolbars", YXTResDisplayable, 1);
      for (const char* name : {"child_5", "child_6"}) new YXTTreeItem(branch, name);
    }
    // A null root or one of another class has made no branch and is passed over.
    if (!branch) continue;
    branch->SetState(YXTCollapsed, 0);
    branch->SetChecked(1, 0);
  }
  const struct {
    const char* name;
    const char* icon;
    const char* fallback;
    Button role;
  } treeButtons[] = {{"CPAddB", "as_plus.bmp", "+", kAdd}, {"CPRemoveB", "as_minus.bmp", "-", kRemove}};
  for (const auto& b : treeButtons) {
    // Without the bitmap the button falls back to its plain text. The picture is owned by this
    // loop and deleted on both paths, null included.
    WUXImage* picture = PrepareIcon(b.icon);
    auto* button = picture ? new WUXButton(window, b.name, wuxImage, picture, wuxXSize, 25, wuxYSize, 26, wuxEnd)
                           : new WUXButton(window, b.name, wuxText, b.fallback, wuxXSize, 25, wuxYSize, 26, wuxEnd);
    delete picture;
    button->AddCallback(WUXSelectEvent::Code, ButtonCB, EvNormal, this, reinterpret_cast<void*>(b.role));
  }
  auto* properties =
      new WUXArea(window, "CPPreportiseArea", wuxTitle, "@@Properties", wuxFrame, 1, wuxResizable, 3, wuxEnd);
  // Two pairs of the fields share their names; the panel holds them by
  // their place.
  const struct {
    const char* label;
    const char* labelText;
    const char* field;
  } rows[kFields] = {{"CPCaptionL", "@CP_Caption:Caption", "CP_CaptionTF"},
                     {"CP_ScreentipL", "@CP_ScreenTip:Screen tip", "CP_CaptionTF"},
                     {"CP_ShortcutL", "@CP_Shortcut:Shortcut key", "CP_ShortcutTF"},
                     {"CP_ArgumentsL", "@CP_Arguments:Argument(s)", "CP_ShortcutTF"}};
  // The rows must stay in the order of the Field enum: the index is both the place in fields and
  // the user data that FieldCB hands to FieldEdited. Swapping two rows would write one property's
  // text into another.
  for (int i = 0; i < kFields; ++i) {
    new WUXLabel(properties, rows[i].label, wuxText, rows[i].labelText, wuxEnd);
    fields[i] = new WUXTextField(properties, rows[i].field, wuxResizable, 1, wuxRightStretch, 1, wuxEnd);
    fields[i]->AddCallback(WUXValueChangedEvent::Code, FieldCB, EvImmediate, this,
                           reinterpret_cast<void*>(static_cast<intptr_t>(i)));
  }
  const struct {
    const char* name;
    const char* text;
    Button role;
  } actions[] = {{"OkB", "@@OK", kOk}, {"CancelB", "@@Cancel", kCancel}};
  for (const auto& a : actions)
    window->AddActionButton(a.name, wuxText, a.text, wuxCallbackCode, kSelectCode, wuxCallbackFunction, ButtonCB,
                            wuxCallbackTarget, this, wuxCallbackData, reinterpret_cast<void*>(a.role), wuxEnd);
  // Edits go to the actions at once: Apply has nothing left to do.
  applyButton = window->AddActionButton("CancelB", wuxText, "@@Apply", wuxEnd);
  if (applyButton) applyButton->SetSensitive(0);
  window->AddActionButton("HelpB", wuxText, "@@Help", wuxEnd);
  // Needs all the fields to exist; it leaves them empty and insensitive until an entry is chosen.
  ShowAction(nullptr);
  window->Popup(0, static_cast<const WUXArray*>(nullptr));
  Layout();
  tree->RemakeTreeCB();
  tree->Draw();
}

CustomizePanel::~CustomizePanel() {
  // Another panel may have become the current one since, and its pointer must survive this
  // destructor.
  if (gPanel == this) gPanel = nullptr;
  if (WUXWindow* gone = window) {
    // The member is emptied first, so a Layout call arriving during the teardown finds no window
    // and returns.
    window = nullptr;
    // The callbacks that target this panel go before the window is popped down and destroyed, as
    // either step could otherwise send an event to an object half gone.
    gone->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    for (WUXTextField* field : fields)
      if (field) field->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    if (gone->IsShowing()) gone->Popdown();
    gone->DestroyNow();
  }
}

CustomizePanel* CustomizePanel::Current() { return gPanel; }

CustomizePanel* CustomizePanel::Open(TYRNViewWindow* viewer) {
  WUXWindow* parent = viewer ? viewer->GetToolkitWindow() : nullptr;
  // Without a toolkit window nothing is opened, and a panel that is already up stays.
  if (!parent) return nullptr;
  std::vector<TYRNObject*> roots;
  // A main view supplies its own menu and tool-bar configurations. For another viewer only the
  // current window's tool bars are considered, and only if they belong to that viewer; with
  // neither, the panel opens with an empty tree.
  if (auto* main = dynamic_cast<TYRNMainView*>(viewer)) {
    if (main->GetMenuConfig()) roots.push_back(main->GetMenuConfig());
    if (main->GetToolbarConfig()) roots.push_back(main->GetToolbarConfig());
  } else if (TBToolbarConfig* toolbars = TBToolbarConfig::OfCurrentWindow()) {
    if (toolbars->GetWindow() == viewer) roots.push_back(toolbars);
  }
  // Must come before the new panel is made: the constructor stores itself in gPanel, so a later
  // delete would destroy the new panel.
  delete gPanel;
  return new CustomizePanel(parent, roots.data(), static_cast<int>(roots.size()));
}

// Walks the configuration recursively. A CMenuItem gets a tree item and its children go below
// that; another customizable item gets none, and its children move up into the current branch. A
// child that is not customizable is skipped with all it contains.
void CustomizePanel::FillBranch(YXTTreeItem* branch, TYRNObject* config) {
  for (int i = 0; config && i < config->GetChildCount(); ++i) {
    auto* item = dynamic_cast<CustomizableItem*>(config->GetChild(i));
    if (!item) continue;
    const char* name = item->GetNameRef() ? item->GetNameRef() : "";
    // A name that contains "SEPARATOR" anywhere is shown as a dashed line instead.
    const bool separator = std::string(name).find("SEPARATOR") != std::string::npos;
    const char* text = separator ? "-----------" : name;
    if (item->IsA("CMenuItem")) {
      auto* made = new CustomMenuTI(item, branch, text, YXTResDisplayable, 1);
      made->SetState(YXTCollapsed, 0);
      made->SetChecked(1, 0);
      FillBranch(made, item);
    } else {
      FillBranch(branch, item);
    }
  }
}

void CustomizePanel::ShowItem(YXTTreeItem* item) {
  auto* entry = dynamic_cast<CustomTI*>(item);
  // Only an entry without children shows an action. A parent, a null item or an entry made by
  // AddItem, which has no object behind it, ends in a null action and so empties the fields.
  auto* configured = entry && item->GetCount() == 0 ? dynamic_cast<CustomizableItem*>(entry->GetObject()) : nullptr;
  ShowAction(configured ? configured->GetCommand() : nullptr);
}

void CustomizePanel::ShowAction(TYRNAction* action) {
  shown = action;
  // While this is set FieldEdited returns at once, so a change event raised by filling the fields
  // is not written back to the action as if the user had typed it.
  filling = 1;
  // Held in a local string because texts keeps a pointer into it until the loop is done.
  const std::string caption = action ? MarkedCaption(action->GetUserNameRef(), action->GetMnemonic()) : "";
  const char* texts[kFields] = {caption.c_str(), action && action->GetHintTextRef() ? action->GetHintTextRef() : "",
                                action && action->GetAcceleratorText() ? action->GetAcceleratorText() : "",
                                action && action->GetArgumentsRef() ? action->GetArgumentsRef() : ""};
  for (int i = 0; i < kFields; ++i) {
    fields[i]->SetText(texts[i], 0);
    fields[i]->SetSensitive(action != nullptr);
  }
  filling = 0;
}

void CustomizePanel::FieldEdited(int field) {
  if (filling || !shown || field < 0 || field >= kFields) return;
  const char* text = fields[field]->GetText() ? fields[field]->GetText() : "";
  switch (field) {
    case kCaption: {
      std::string label;
      char mnemonic = 0;
      for (const char* c = text; *c; ++c) {
        // No "&" reaches the label. "&File" gives "File" with 'F', "S&ave &as" gives "Save as"
        // with 'a', and a trailing "&" is just dropped. Text without any mark leaves the mnemonic
        // at 0, which clears the action's old one.
        if (*c == '&') {
          if (c[1] && c[1] != '&') mnemonic = c[1];
          continue;
        }
        label += *c;
      }
      shown->SetUserName(label.c_str());
      shown->SetMnemonic(mnemonic);
      // Keeps the tree in step with the new label, but only if the current item is also selected.
      if (YXTTreeItem* selected = tree->GetCurrentItem())
        if (selected->IsSelected()) selected->SetText(label.c_str(), 0);
      break;
    }
    case kScreenTip:
      shown->SetHintText(text);
      break;
    case kShortcut:
      shown->SetAcceleratorText(text);
      break;
    // The range check at the top leaves only kArguments for this case.
    default:
      shown->SetArguments(text);
      break;
  }
  if (applyButton) applyButton->SetSensitive(1);
}

void CustomizePanel::Warn(const char* text) {
  // The default display stands in when the window is gone; without any display the warning is
  // silently dropped.
  WUXDisplay* display = window ? window->GetDisplay() : WUXDisplay::GetDefaultDisplay();
  if (display) display->PopupDialog(kWarningDialog, "@@Warning", NLSLookup(text), "Ok", 1);
}

void CustomizePanel::AddItem() {
  const int selected = tree->GetSelectionCount();
  if (selected == 0) return Warn("@CP_NoneSelected:Select a item in configuration tree to sure where to add ");
  if (selected > 1) return Warn("@CP_MoreThanOneSelected:Can not select more than one item in configuration tree");
  // The two checks above guarantee exactly one selected item, so the first element exists.
  YXTTreeItem* under = tree->GetSelection()[0];
  auto* made = new CustomTI(nullptr, under, "New Menu Item", YXTResDisplayable, 1);
  // The selection moves from the parent to the new entry, so pressing the button again adds below
  // that entry, not beside it.
  under->SetSelected(0, 0);
  made->SetChecked(1, 0);
  made->SelectAndHighligth(0);
  if (applyButton) applyButton->SetSensitive(1);
}

void CustomizePanel::RemoveItems() {
  if (tree->GetSelectionCount() == 0)
    return Warn("@CP_NoSelectedforDelete:Select a item in configuration tree to delete ");
  std::vector<YXTTreeItem*> going;
  // The selection ends with a null pointer. It is copied because deleting tree items may change
  // the tree's own list.
  for (YXTTreeItem** s = tree->GetSelection(); s && *s; ++s) going.push_back(*s);
  // A child goes with its parent: only the topmost selected ones are
  // destroyed themselves.
  for (YXTTreeItem* item : going) {
    bool underAnother = false;
    for (YXTTreeItem* up = item->GetParent(); up && !underAnother; up = up->GetParent())
      underAnother = std::find(going.begin(), going.end(), up) != going.end();
    if (!underAnother && item != rootItem) delete item;
  }
  // The action on show may belong to an entry just removed; with none shown, edits are ignored
  // until another entry is chosen.
  ShowAction(nullptr);
  if (applyButton) applyButton->SetSensitive(1);
}

void CustomizePanel::Layout() {
  if (!window) return;
  const int w = window->GetXSize(), h = window->GetYSize();
  // Each side is raised on its own: 500 x 700 becomes 600 x 700. A geometry event caused by this
  // resize finds both sides large enough and ends there.
  if (w < kMinWidth || h < kMinHeight) window->Resize(std::max(w, kMinWidth), std::max(h, kMinHeight));
}

void CustomizePanel::FieldCB(XOMEvent* event) {
  if (auto* self = static_cast<CustomizePanel*>(event->GetTarget()))
    self->FieldEdited(static_cast<int>(reinterpret_cast<intptr_t>(event->GetUserData())));
}

void CustomizePanel::ButtonCB(XOMEvent* event) {
  auto* self = static_cast<CustomizePanel*>(event->GetTarget());
  if (!self) return;
  switch (reinterpret_cast<intptr_t>(event->GetUserData())) {
    case kAdd:
      self->AddItem();
      break;
    case kRemove:
      self->RemoveItems();
      break;
    default:
      // OK and Cancel both close: the edits are on the actions already.
      self->Destroy();
      break;
  }
}

void CustomizePanel::GeometryCB(XOMEvent* event) {
  if (auto* self = static_cast<CustomizePanel*>(event->GetTarget())) self->Layout();
}

void CustomizePanel::CloseCB(XOMEvent* event) {
  if (auto* self = static_cast<CustomizePanel*>(event->GetTarget())) self->Destroy();
}
