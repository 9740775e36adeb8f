// The menu item's resources, standard entries and mnemonics, the batching
// of menu changes for one window, the pop-up item shown at a point, and a
// chosen entry's command sent on as its select event.
#include "wux/menu.h"

#include <strings.h>

#include <cctype>

#include "base/low/debug.h"
#include "wux/button.h"
#include "wux/events.h"
#include "wux/image.h"
#include "wux/window.h"

namespace {

const WUXResList* gPopupDefaults = nullptr;

// Resetting to null makes the next pop-up item constructed build the defaults again instead of
// attaching a deleted list.
void CleanupPopupDefaults() {
  delete gPopupDefaults;
  gPopupDefaults = nullptr;
}

// The standard entries: their catalogue text, mnemonic and Ctrl key.
struct Standard {
  const char* name;
  const char* text;
  char mnemonic;
  char key;
};
// SetResources takes the first row whose name matches, whatever its case. A key of 0 gives the
// entry no accelerator. Mnemonics may repeat across rows (Print and Paste both have P), because a
// lookup only compares the children of one item.
const Standard kStandard[] = {
    {"FileMI", "@@File", 'F', 0},     {"NewMI", "@@New", 'N', 'N'},   {"OpenMI", "@@Open...", 'O', 'O'},
    {"CloseMI", "@@Close", 'C', 0},   {"SaveMI", "@@Save", 'S', 'S'}, {"SaveAsMI", "@SaveAsLLL:Save As...", 'A', 0},
    {"PrintMI", "@@Print", 'P', 'P'}, {"ExitMI", "@@Exit", 'x', 'X'}, {"EditMI", "@@Edit", 'E', 0},
    {"UndoMI", "@@Undo", 'U', 0},     {"CutMI", "@@Cut", 't', 0},     {"CopyMI", "@@Copy", 'C', 0},
    {"PasteMI", "@@Paste", 'P', 0},   {"ClearMI", "@@Clear", 'e', 0}, {"DeleteMI", "@@Delete", 'D', 0},
};

// The window whose bar redraws are held back, or null when no batch is open; there is one batch at
// a time for the whole process.
WUXWindow* gMenuWindow = nullptr;

}  // namespace

// --- menu item --------------------------------------------------------------

WUXMenuItem::WUXMenuItem(WUXParent* parent, const char* name, const WUXResList& resources) : WUXParent(parent, name) {
  SetResources(resources);
}

WUXMenuItem::~WUXMenuItem() {
  DebugOver(3, "<Destroy %s>\n", name);
  delete image;
  image = nullptr;
  DestroyChildren();
  if (IsRealized()) NTVDestroy();
}

// Later sources override earlier ones: zeros, then the standard row for the name, then the
// resources given. An item named "OpenMI" with only wuxMnemonic 'n' keeps the text "@@Open..." and
// Ctrl+O but answers to n. On a second call a missing mnemonic or accelerator falls back to the
// standard one, while menuHasImage keeps its old value.
void WUXMenuItem::SetResources(const WUXResList& resources) {
  resources.SetupCallbacks(this);
  mnemonic = 0;
  acceleratorModifiers = 0;
  accelerator = 0;
  for (const Standard& s : kStandard) {
    if (!name || strcasecmp(name, s.name) != 0) continue;
    _SetText(s.text, 0);
    mnemonic = s.mnemonic;
    if (s.key) {
      acceleratorModifiers = 4;
      accelerator = s.key;
    }
    break;
  }
  if (resources.Exist(wuxText)) _SetText(static_cast<const char*>(resources.GetPtr(wuxText, nullptr)), 0);
  if (resources.Exist(wuxMnemonic)) mnemonic = static_cast<char>(resources.GetInt(wuxMnemonic, 0));
  if (resources.Exist(wuxAcceleratorModifiers)) acceleratorModifiers = resources.GetInt(wuxAcceleratorModifiers, 0);
  if (resources.Exist(wuxAccelerator)) accelerator = static_cast<char>(resources.GetInt(wuxAccelerator, 0));
  if (resources.Exist(MenuHasImageKey)) menuHasImage = resources.GetInt(MenuHasImageKey, 0);
  delete image;
  image = nullptr;
  // The list's image is copied, so the caller keeps its own; SetImage instead takes over the very
  // object passed.
  if (auto* source = static_cast<const WUXImage*>(resources.GetPtr(wuxImage, nullptr))) image = new WUXImage(*source);
}

void WUXMenuItem::SetImage(WUXImage* newImage) {
  // Without this test, passing the current image again would delete it and then keep the dangling
  // pointer.
  if (newImage == image) return;
  delete image;
  image = newImage;
}

int WUXMenuItem::GetPositionOfMenuWithMnemonic(char ch) const {
  // The cast matters for characters above 127: a negative char passed to toupper or tolower is
  // undefined behaviour.
  const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  // A hidden menu item has no entry: the entries after it sit one higher.
  int position = 0;
  for (int i = 0; i < children.GetCount(); ++i, ++position) {
    const WUXElement* child = children[i];
    char m = 0;
    if (child->GetClassIndex() == 7 && !child->IsVisible()) {
      // Cancels the loop's increment. With File, a hidden Edit and View as children, 'v' matches
      // at i = 2 but returns position 1.
      --position;
      continue;
    }
    if (child->GetClassIndex() == 7)
      m = static_cast<const WUXMenuItem*>(child)->GetMnemonic();
    else if (child->GetClassIndex() == 23)
      m = static_cast<const WUXCheckBox*>(child)->GetMnemonic();
    else
      continue;
    // The test for 0 keeps a ch of 0 from matching an entry that has no mnemonic.
    if (m != 0 && (m == upper || m == lower)) return position;
  }
  return -1;
}

// An entry is greyed as soon as it or one of its ancestors is insensitive, so the whole chain of
// parents is walked.
int WUXMenuItem::Grayed() const {
  for (const WUXElement* e = this; e; e = e->GetParent())
    if (!e->IsSensitive()) return 1;
  return 0;
}

void WUXMenuItem::StartMenuChanges(WUXWindow* w) {
  // Moving to another window closes the earlier batch, which redraws that window's bar. Calls for
  // the same window do not nest: one EndMenuChanges ends them all.
  if (gMenuWindow && gMenuWindow != w) EndMenuChanges();
  gMenuWindow = w;
}

WUXWindow* WUXMenuItem::GetBatchedWindow() { return gMenuWindow; }

void WUXMenuItem::EndMenuChanges() {
  WUXWindow* w = gMenuWindow;
  // Cleared before the redraw, because RedrawMenuBar holds back while the window is still the
  // batched one.
  gMenuWindow = nullptr;
  if (w) RedrawMenuBar(w);
}

// --- pop-up item ------------------------------------------------------------

WUXPopupItem::WUXPopupItem(WUXParent* parent, const char* name, const WUXResList& resources) : WUXParent(parent, name) {
  // The first pop-up item makes the defaults; later ones attach the same list.
  if (!gPopupDefaults) gPopupDefaults = WUXMakeClassDefaults(CleanupPopupDefaults);
  resources.SetupCallbacks(this);
  menuHasImage = resources.GetInt(WUXMenuItem::MenuHasImageKey, 0);
  if (auto* source = static_cast<const WUXImage*>(resources.GetPtr(wuxImage, nullptr))) image = new WUXImage(*source);
  ownResources.AttachResList(gPopupDefaults);
  _SetText(static_cast<const char*>(resources.GetPtr(wuxText, const_cast<char*>(""))), 0);
}

WUXPopupItem::~WUXPopupItem() {
  DebugOver(3, "<Destroy %s>\n", name);
  DestroyChildren();
  if (native) NTVDestroy();
  delete image;
}

void WUXPopupItem::SetImage(WUXImage* newImage) {
  if (newImage == image) return;
  delete image;
  image = newImage;
}

void WUXPopupItem::Popup(int px, int py, int button) {
  // Only an item lying directly in its window is shown; one nested in another item has that item
  // as its parent and returns here.
  if (!parent || parent != static_cast<WUXParent*>(window)) return;
  NTVPopup(px, py, button);
}

// --- commands ---------------------------------------------------------------

int WUXMenuCommand(WUXElement* element) {
  if (!element) return 0;
  // 7 is a menu item and 21 a pop-up item. Other classes, such as a check box (23), get 0 and no
  // event from here.
  switch (element->GetClassIndex()) {
    case 7:
    case 21:
      element->SendRecordableEvent(new WUXSelectEvent);
      return 1;
    default:
      return 0;
  }
}
