// The hatch style list: the symbols of a style file drawn into pictures of
// a graphic list, and the selected hatch index.
#include "cv/styles/hatchstylelist.h"

#include <memory>

#include "base/low/environment.h"
#include "base/low/heap.h"
#include "base/omxrst/artstyle.h"
#include "base/omxrst/artsymbols.h"
#include "cv/mapmodel/rst.h"
#include "cv/mapmodel/rstmgr.h"
#include "cv/mapmodel/rstpreview.h"
#include "cv/styles/stylegrids.h"
#include "wux/image.h"
#include "wux/yxt/yxtpopuplist.h"
#include "wux/yxt/yxtresources.h"

namespace {

constexpr int kPreviewSize = 24;
constexpr int kPreviewGroup = 0;
constexpr int kTextInMiddle = 3;
constexpr int kOwnShapeKind = 6;

}  // namespace

HatchStyleList::HatchStyleList(WUXParent* parent, const char* name, const char* styleFile, int width)
    : YXTGraphicList(parent, name, YXTResRows, 2, YXTResColumns, 5, wuxXSize, width, wuxEnd),
      fileName(styleFile ? styleFile : "") {
  working = RSTMgr::NewWorkingRSTCopy(1, nullptr);
  if (working) working->CreateGroup("Permanent Styles", kPreviewGroup, 0);
  preview = std::make_unique<RSTPreview>(nullptr, kPreviewSize, kPreviewSize);
  // Every hatch is one of the file's: no "none" or "more" entries.
  SetStyle(YXTGLNoButtons);
  Fill();
}

HatchStyleList::~HatchStyleList() {
  if (preview) preview->Detach();
  preview.reset();
  if (working) working->DestroyNow();
}

void HatchStyleList::Fill() {
  Empty(0);
  if (!working || fileName.empty()) return;
  // As for the highlight that draws the hatch, only a file found among the
  // configuration files is listed.
  HeapText found(IMPFindFile("etc", fileName.c_str()));
  if (!found || !working->LinkSymbolDataSet(found.get())) return;
  ARTStyleList_t* list = working->GetREPStyleList();
  for (int f = 0; f < working->GetNumberOfSymbolFiles(); ++f) {
    for (int id = ARTGetFirstSymbolUsingIndex(list, f); id != -1; id = ARTGetNextSymbolUsingIndex(list, id, f)) {
      ARTStyle_t* style = MakeSymbolPreviewStyle(working, f, id, kPreviewGroup, kPreviewSize);
      const int added = style ? working->AddStyle(style, nullptr, 1) : -1;
      if (added >= 0) {
        preview->DrawPart(working, 1.0, added, -1, nullptr, 0.0, nullptr, kTextInMiddle, kOwnShapeKind);
      } else {
        // A symbol the table refuses keeps its place in the list, blank,
        // so that the indexes still count the file's symbols.
        if (style) ARTDestroyStyle(style);
        preview->DrawFrame();
      }
      std::unique_ptr<WUXImage> picture(preview->GetImage());
      Add(picture.get(), 0);
    }
  }
}

int HatchStyleList::GetSelectedIndex() const {
  const int chosen = GetSelection();
  return chosen >= 0 && chosen < GetCount() ? chosen : -1;
}

void HatchStyleList::SetSelectedIndex(int index) {
  if (index >= 0 && index < GetCount())
    SetSelection(index, 0);
  else
    ClearSelection();
}
