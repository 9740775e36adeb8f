// The style table selector's window, its tree kept filling the window,
// and its OK, Apply, Cancel and Help buttons.
#include "cv/viewer/rstselector.h"

#include "base/omxrst/rsttable.h"
#include "base/render/objects/tyrnregistry.h"
#include "cv/app/appevents.h"
#include "cv/styles/rsttreeitems.h"
#include "wux/events.h"
#include "wux/htmlhelp.h"
#include "wux/window.h"
#include "wux/yxt/yxttree.h"

namespace {

const int kSelectCode = 213;

void HelpCB(XOMEvent*) { WUXHelpSetTopic("RUZedo|Browse_RST_Panel", nullptr); }

}  // namespace

RSTSelector::RSTSelector(WUXParent* parent, RSTAbstract* rst, int value, int panelArgument, int options)
    : Panel(parent, panelArgument), rst(rst), value(value), options(options) {
  mcRegisterTYRNClass("RSTSelector", "Panel", nullptr);
}

RSTSelector::~RSTSelector() {
  delete root;
  root = nullptr;
  if (pWindow) {
    WUXWindow* window = pWindow;
    ForgetWindow();
    window->RemoveCallback(WUXGeometryEvent::Code, GeometryCB, EvAny, this, nullptr);
    window->Destroy();
  }
}

void RSTSelector::Popup() {
  if (!pWindow) {
    auto* window = new WUXWindow(pParentElement, "BrowseRST", wuxTitle, "Browse RST", wuxEnd);
    window->AddCallback(WUXGeometryEvent::Code, GeometryCB, EvImmediate, this, nullptr);
    window->AddActionButton("PropOkB", wuxText, "@@OK", wuxCallbackCode, kSelectCode, wuxCallbackFunction, OkCB,
                            wuxCallbackTarget, this, wuxEnd);
    window->AddActionButton("PropApplyB", wuxText, "@@Apply", wuxCallbackCode, kSelectCode, wuxCallbackFunction,
                            ApplyCB, wuxCallbackTarget, this, wuxEnd);
    window->AddActionButton("PropCancelB", wuxText, "@@Cancel", wuxCallbackCode, kSelectCode, wuxCallbackFunction,
                            CancelCB, wuxCallbackTarget, this, wuxEnd);
    window->AddActionButton("PropHelpB", wuxText, "@@Help", wuxCallbackCode, kSelectCode, wuxCallbackFunction, HelpCB,
                            wuxCallbackTarget, this, wuxEnd);
    pWindow = window;
    BuildContents();
  }
  // The owner keeps working in its own window while the table is shown.
  bModal = 0;
  Panel::Popup();
}

void RSTSelector::BuildContents() {
  if (!pWindow || tree) return;
  tree = new YXTTree(pWindow, "MainTree", wuxXSize, 250, wuxYSize, 250, wuxEnd);
  root = new RSTRSTItem(tree, rst, rst ? rst->GetName() : "", 0, options);
  tree->RemakeTree();
  treeWidth = tree->GetXSize();
  treeHeight = tree->GetYSize();
}

void RSTSelector::Apply() { SendEvent(new PANApplyEvent(this)); }

void RSTSelector::Popdown() { Panel::Popdown(); }

void RSTSelector::GeometryCB(XOMEvent* event) {
  auto* self = static_cast<RSTSelector*>(event->GetTarget());
  if (!self || !self->pWindow || !self->tree) return;
  self->treeWidth = self->pWindow->GetClientXSize();
  self->treeHeight = self->pWindow->GetClientYSize();
  self->tree->Resize(self->treeWidth, self->treeHeight);
}

void RSTSelector::OkCB(XOMEvent* event) { static_cast<RSTSelector*>(event->GetTarget())->Ok(); }
void RSTSelector::ApplyCB(XOMEvent* event) { static_cast<RSTSelector*>(event->GetTarget())->Apply(); }
void RSTSelector::CancelCB(XOMEvent* event) { static_cast<RSTSelector*>(event->GetTarget())->Cancel(); }
