// Where the started program's viewer shows a pull-down button of one of
// its tool bars.
#pragma once

#include <memory>
#include <string>

#include "base/xom/containers.h"
#include "cv/editing/pullicon.h"
#include "cv/viewer/toolbarconfig.h"
#include "cv/viewer/toolbars.h"
#include "wux/yxt/yxtbutcon.h"
#include "wux/yxt/yxtbutconbar.h"
#include "wux/yxt/yxtbutcondefn.h"

namespace pulliconfixture {

// The pull icon of the tool bar's button, the button and its bar.
inline JTPullIcon* PullIconOf(const char* barName, const char* buttonName, YXTButcon** shown, YXTButconBar** onBar) {
  TBToolbarConfig* config = TBToolbarConfig::OfCurrentWindow();
  std::unique_ptr<XOMArray> bars(config ? config->GetToolbars() : nullptr);
  for (int i = 0; bars && i < bars->GetCount(); ++i) {
    auto* toolbar = static_cast<TBToolbar*>((*bars)[i]);
    if (std::string(toolbar->GetNameRef()) != barName) continue;
    for (int c = 0; c < toolbar->GetChildCount(); ++c) {
      TYRNObject* child = toolbar->GetChild(c);
      if (!child->Verify("TBPulldownButton") || std::string(child->GetNameRef()) != buttonName) continue;
      TYRNFactory* made = static_cast<TBButton*>(child)->GetFactoryRef();
      if (!made || !made->Verify("TBPulldownButtonFactory")) return nullptr;
      JTPullIcon* icon = static_cast<TBPulldownButtonFactory*>(made)->GetPullIcon();
      *onBar = toolbar->GetElement();
      *shown = icon && toolbar->GetElement() ? icon->GetDefinition()->FindButcon(toolbar->GetElement()) : nullptr;
      return icon;
    }
  }
  return nullptr;
}

}  // namespace pulliconfixture
