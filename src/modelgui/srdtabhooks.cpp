// What the surround element tabs take from the model editor: the representation-code browser behind their
// Browse buttons and the handle frames of their position preview, installed when the program starts.
#include <string>

#include "cv/layout/srdelementtab.h"
#include "modelgui/browserepcode.h"
#include "modelgui/srdhandleframe.h"

namespace {

class HandlePreviewFrame : public SRDPreviewFrame {
 public:
  explicit HandlePreviewFrame(WUXPixmap* pixmap) : frame(pixmap) {}
  void Place(int x, int y, int width, int height) override {
    // The frame's own rectangle sits 5 pixels inside the region it moves.
    if (!placed) {
      frame.Setup(x, y, width, height);
      placed = 1;
      frame.SelectHandle(anchor);
    } else {
      frame.Move(x - 5, y - 5);
    }
  }
  void SelectAnchor(int index) override {
    if (index < 0 || index > 8) return;
    anchor = index;
    if (placed) frame.SelectHandle(index);
  }
  int GetAnchor() const override { return placed ? frame.GetSelectedHandle() : anchor; }
  void GetAnchorPoint(int* x, int* y) const override { frame.GetAnchorPoint(x, y); }
  void SetDraggable(int on) override { frame.SetDraggable(on); }
  void SetHandleColours(const XOMColor& chosen, const XOMColor& others) override {
    frame.SetHandleColours(chosen, others);
  }
  void Draw() override { frame.Redraw(); }

 private:
  SRDHandleFrame frame;
  int placed = 0;
  int anchor = 0;
};

Panel* OpenBrowser(WUXParent* parent, TYRNObject* owner, const char* title, const char* helpTopic, int mode) {
  return parent ? new BrowseRepCode(parent, owner, title, helpTopic, mode) : nullptr;
}

int PickedCode(Panel* panel, std::string* code, RSTAbstract** table) {
  auto* browser = dynamic_cast<BrowseRepCode*>(panel);
  if (!browser) return 0;
  const RSTItemInfo& picked = browser->GetPicked();
  if (picked.kind != 2 || !picked.key) return 0;
  if (code) *code = picked.key;
  if (table) *table = picked.rst ? picked.rst : browser->GetStyleTable();
  return 1;
}

SRDPreviewFrame* NewFrame(WUXPixmap* pixmap) { return pixmap ? new HandlePreviewFrame(pixmap) : nullptr; }

const SRDElementTabHooks kTabHooks = {OpenBrowser, PickedCode, NewFrame};

struct InstallTabHooks {
  InstallTabHooks() {
    if (!SRDGetElementTabHooks()) SRDSetElementTabHooks(&kTabHooks);
  }
} gInstallTabHooks;

}  // namespace
