// The help viewer's tests: a small help document written to the scratch
// folder and found there, the viewer on the headless screen, its buttons
// pressed and its texts read back.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "base/help/helpprepro.h"
#include "base/low/directory.h"
#include "base/low/diskfile.h"
#include "base/low/environment.h"
#include "base/low/heap.h"
#include "wux/help.h"
#include "wux/list.h"
#include "wux/textblock.h"
#include "wux/titlebar.h"
#include "yxt/panelfixture.h"

// "a": b with the subtopics c, alpha, Zulu and ALPHA and one see-also
// link, x after b; "a|b|c" shows "File: a  Topic: c".
inline const char kHelpDocument[] =
    "@title{a}{The fixture}\n"
    "Top text.\n"
    "1 b\n"
    "Text of b.\n"
    "See Also: {a|x}Xray\n"
    "2 c\n"
    "Text of c.\n"
    "2 alpha\n"
    "Text of alpha.\n"
    "2 Zulu\n"
    "Text of Zulu.\n"
    "2 ALPHA\n"
    "Text of the other alpha.\n"
    "1 x\n"
    "Text of x.\n";

class HelpTest : public PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    if (IsSkipped()) return;
    HLPSetPreproMacro(nullptr, nullptr);
    WriteFile(scratch_.file("A.HLP"), kHelpDocument);
    folder = scratch_.path();
    former_ = IMPOverrideFindFileFunc(Find);
    OpenDisplay();
  }
  void TearDown() override {
    if (!folder.empty()) IMPOverrideFindFileFunc(former_);
    PanelTest::TearDown();
  }
  static char* Find(const char* subdirectory, const char* name) {
    const std::string path = folder + "/" + name + ".HLP";
    return std::string(subdirectory) == "hlp" && DKCheck(path.c_str()) ? _HString(path.c_str()) : nullptr;
  }
  WUXHelp* MakeViewer() {
    viewer_ = new WUXHelp(display_, "TestHLP", wuxEnd);
    return viewer_;
  }
  static void Press(WUXParent* window, const char* name) {
    WUXElement* element = window->FindElement(name);
    ASSERT_NE(element, nullptr) << name;
    element->SendEvent(new WUXSelectEvent);
  }
  std::string Title() const { return viewer_->GetTitleBar()->GetText(); }
  int Sensitive(const char* name) const { return viewer_->FindElement(name)->IsSensitive(); }
  std::vector<std::string> HistoryEntries() const {
    std::vector<std::string> out;
    for (int n = 0; n < viewer_->GetHistory()->GetCount(); ++n) out.push_back(viewer_->GetHistory()->GetEntry(n));
    return out;
  }
  static std::vector<std::string> Entries(const WUXList* list) {
    std::vector<std::string> out;
    for (char** e = list->GetList(); e && *e; ++e) out.push_back(*e);
    return out;
  }

  WUXHelp* viewer_ = nullptr;
  static inline std::string folder;

 private:
  IMPFindFileFunc former_ = nullptr;
};
