// The help shower and the colour-panel hooks, each replaceable by the
// program; without a shower of its own a help request goes to the
// toolkit's help.
#include "wux/yxt/yxthelp.h"

#include "base/low/debug.h"
#include "wux/htmlhelp.h"
#include "wux/yxt/yxtcolorsel.h"

namespace {
YXTHelpShower gHelp = nullptr;
// The toolkit's own colour panel until a program installs another.
const YXTColorPanelHooks* gColorPanel = YXTColorPanelStandardHooks();
}  // namespace

YXTHelpShower YXTSetHelpShower(YXTHelpShower shower) {
  const YXTHelpShower former = gHelp;
  gHelp = shower;
  return former;
}

void YXTShowHelp(const char* topic) {
  if (gHelp) {
    gHelp(topic ? topic : "");
    return;
  }
  DebugOver(1, "<YXTShowHelp> %s\n", topic ? topic : "");
  WUXHelpSetTopic(topic, nullptr);
}

const YXTColorPanelHooks* YXTSetColorPanelHooks(const YXTColorPanelHooks* hooks) {
  const YXTColorPanelHooks* former = gColorPanel;
  gColorPanel = hooks;
  return former;
}

const YXTColorPanelHooks* YXTGetColorPanelHooks() { return gColorPanel; }
