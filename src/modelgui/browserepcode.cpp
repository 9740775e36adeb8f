// The representation-code browser's window, its tree filled from the
// owner's style table and kept filling the window, and the pick.
#include "modelgui/browserepcode.h"

#include <cstdint>
#include <cstdlib>

#include "base/low/vocabulary.h"
#include "base/omxrst/rsttable.h"
#include "base/render/objects/tyrnregistry.h"
#include "cv/app/appevents.h"
#include "cv/mapmodel/maplayer.h"
#include "wux/events.h"
#include "wux/window.h"
#include "wux/yxt/yxthelp.h"
#include "wux/yxt/yxttree.h"

namespace {

// Builds a window with a tree of representation codes and passes on the one picked. The
// constructor finds the style table behind the owner, fills the tree from it and hooks up the
// buttons, whose callbacks carry these values as user data. Apply copies the selected item into
// picked and then sends the event, while GeometryCB keeps the tree at the window's client size.
enum Role : intptr_t { kOk = 0, kCancel = 1, kHelp = 2 };

// A null owner, or one of another type, fails both casts and gives null; the constructor then
// leaves the tree without a root item.
RSTAbstract* StyleTableOf(TYRNObject* owner) {
  if (auto* rst = dynamic_cast<RSTAbstract*>(owner)) return rst;
  if (auto* layer = dynamic_cast<TYRNMapLayer*>(owner)) return layer->GetRST(0);
  return nullptr;
}

}  // namespace

BrowseRepCode::BrowseRepCode(WUXParent* parent, TYRNObject* given, const char* title, const char* topic, int value)
    : Panel(parent, 0), owner(given), mode(value), helpTopic(IMPCopyText(topic)) {
  mcRegisterTYRNClass("BrowseRepCode", "Panel", nullptr);
  // Without a parent there is no window, tree or style table, which is why Apply and the
  // destructor test for them.
  if (!parent) return;
  auto* window = new WUXWindow(parent, "BrowseRepCodeW", wuxTitle, title ? title : "", wuxWindowStyle, 1, wuxEnd);
  pWindow = window;
  const struct {
    const char *name, *text;
    Role role;
  } buttons[] = {{"PropOkB", "@@OK", kOk}, {"PropCancelB", "@@Cancel", kCancel}, {"PropHelpB", "@@Help", kHelp}};
  for (const auto& b : buttons)
    window->AddActionButton(b.name, wuxText, b.text, wuxCallbackCode, WUXSelectEvent::Code, wuxCallbackFunction,
                            ButtonCB, wuxCallbackTarget, this, wuxCallbackData, reinterpret_cast<void*>(b.role),
                            wuxEnd);
  // Hooked up before the tree exists, so GeometryCB must cope with a null tree.
  window->AddCallback(WUXGeometryEvent::Code, GeometryCB, EvImmediate, this, nullptr);
  tree = new YXTTree(window, "MainTree", wuxXSize, 250, wuxYSize, 250, wuxEnd);
  rst = StyleTableOf(owner);
  if (rst) root = new RSTRSTItem(tree, rst, rst->GetName() ? rst->GetName() : "", mode, 0);
  tree->RemakeTree();
  treeWidth = tree->GetXSize();
  treeHeight = tree->GetYSize();
}

BrowseRepCode::~BrowseRepCode() {
  // The root item refers to the tree, so it goes before the window that holds the tree is
  // destroyed.
  delete root;
  root = nullptr;
  std::free(helpTopic);
  if (WUXWindow* window = pWindow) {
    ForgetWindow();
    window->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    window->Destroy();
  }
}

void BrowseRepCode::Apply() {
  if (!tree || tree->GetSelectionCount() != 1) return;
  YXTTreeItem* item = tree->GetSelection()[0];
  RSTItemInfo info{-1, -1, -1, nullptr, -1, nullptr};
  if (!GetItemInfo(item, &info)) return;
  // Stored before the event is sent, so a handler calling GetPicked sees the new choice.
  picked = info;
  SendEvent(new PANApplyEvent(this));
}

void BrowseRepCode::ButtonCB(XOMEvent* event) {
  auto* self = static_cast<BrowseRepCode*>(event->GetTarget());
  if (!self) return;
  switch (reinterpret_cast<intptr_t>(event->GetUserData())) {
    case kOk:
      return self->Ok();
    case kCancel:
      return self->Cancel();
    default:
      YXTShowHelp(self->helpTopic);
  }
}

void BrowseRepCode::GeometryCB(XOMEvent* event) {
  auto* self = static_cast<BrowseRepCode*>(event->GetTarget());
  if (!self || !self->pWindow || !self->tree) return;
  self->treeWidth = self->pWindow->GetClientXSize();
  self->treeHeight = self->pWindow->GetClientYSize();
  self->tree->Resize(self->treeWidth, self->treeHeight);
}
