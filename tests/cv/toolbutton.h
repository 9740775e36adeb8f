// The tool button of a viewer command as a person finds it on the started
// program's bars.
#pragma once

#include <memory>
#include <string>

#include "base/xom/containers.h"
#include "cv/viewer/toolbarconfig.h"
#include "cv/viewer/toolbars.h"
#include "wux/yxt/yxtbutcon.h"
#include "wux/yxt/yxtbutconbar.h"
#include "wux/yxt/yxtbutcondefn.h"

// The tool button of a command on any bar of the viewer window.
inline YXTButcon* ToolButton(const std::string& command) {
  TBToolbarConfig* config = TBToolbarConfig::OfCurrentWindow();
  std::unique_ptr<XOMArray> bars(config ? config->GetToolbars() : nullptr);
  for (int i = 0; bars && i < bars->GetCount(); ++i) {
    YXTButconBar* bar = static_cast<TBToolbar*>((*bars)[i])->GetElement();
    for (int b = 0; bar && b < bar->GetButcons().GetCount(); ++b) {
      auto* button = static_cast<YXTButcon*>(bar->GetButcons()[b]);
      const char* name = button->GetDefinition() ? button->GetDefinition()->GetName() : nullptr;
      const std::string defined = name ? name : "";
      if (defined.size() > command.size() &&
          defined.compare(defined.size() - command.size(), command.size(), command) == 0 &&
          defined[defined.size() - command.size() - 1] == '-')
        return button;
    }
  }
  return nullptr;
}
