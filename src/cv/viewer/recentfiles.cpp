// The recent files list of the File Utility: building the items, moving a
// newly shown file to the front, storing the list and reopening an entry.
#include "cv/viewer/recentfiles.h"

#include <strings.h>

#include <cstdlib>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbopen.h"
#include "base/low/debug.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/imptrapcall.h"
#include "base/low/nls.h"
#include "base/low/paths.h"
#include "cv/viewer/legacycontext.h"
#include "gearkit/textformat.h"
#include "gearkit/wpref.h"
#include "gearkit/wuevents.h"
#include "gearkit/wuutil.h"
#include "wux/events.h"
#include "wux/menu.h"
#include "wux/parent.h"

namespace {

std::string PrefKey(int entry) { return GKFormat("RecentFile-%d", entry); }

// The name as the item shows it: at most 32 characters, the file name
// whole.
std::string Shortened(const std::string& name) {
  if (name.empty()) return {};
  IMPGlob* glob = IMPFile2Glob(name.c_str(), IMP_PATH_PARSE);
  char* shortName = glob ? IMPAbbreviatePath(glob, IMP_PATH_HOST, 32) : nullptr;
  std::string out = shortName ? shortName : name;
  std::free(shortName);
  if (glob) IMPDestroyGlob(glob);
  return out;
}

}  // namespace

RFLManager::~RFLManager() { Detach(); }

// Drops every registration the manager made on other objects.
void RFLManager::Detach() {
  if (context) context->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  context = nullptr;
  for (WUXMenuItem*& item : items) {
    if (item && !chainBroken) item->RemoveCallback(-1, nullptr, EvAny, this, this);
    item = nullptr;
  }
  for (int i = 0; i < chain.GetCount(); ++i)
    if (auto* element = static_cast<XOMEvObject*>(chain[i]))
      element->RemoveCallback(WObjectDestroyEvent::Code, ChainElementGoneCB, EvAny, this, this);
  chain.Empty();
}

RFLManager* RFLManager::Create(WUXParent* menu, Context_t* context) {
  auto* m = new RFLManager;
  m->context = context;
  for (int i = 1; i <= kSize; ++i) {
    // Only the digits 1 to 9 have a mnemonic.
    const int mnemonic = i <= 9 ? '0' + i : 0;
    m->items[i - 1] = new WUXMenuItem(menu, GKFormat("RFL-%d", i).c_str(), wuxText, GKFormat("%d.", i).c_str(),
                                      wuxMnemonic, mnemonic, wuxEnd);
    const char* stored = WPrefFetch(PrefKey(i).c_str());
    if (stored && *stored) m->names[i - 1] = stored;
  }
  if (context) {
    context->AddCallback(WFileChangeEvent::Code, FileChangeCB, EvNormal, m, nullptr);
    context->AddCallback(WObjectDestroyEvent::Code, ContextGoneCB, EvUrgent, m, nullptr);
  }
  m->AddCallback(WObjectDestroyEvent::Code, DestroyCB, EvLow, m, nullptr);
  for (WUXMenuItem* item : m->items) item->AddCallback(WUXSelectEvent::Code, SelectCB, EvNormal, m, m);
  for (WUXElement* e = menu; e; e = e->GetParent()) {
    m->chain.Add(e);
    e->AddCallback(WObjectDestroyEvent::Code, ChainElementGoneCB, EvImmediate, m, m);
  }
  m->UpdateMenuList();
  return m;
}

void RFLManager::ChainElementGoneCB(XOMEvent* event) {
  auto* m = static_cast<RFLManager*>(event->GetUserData());
  for (int i = 0; i < m->chain.GetCount(); ++i)
    if (m->chain[i] == event->GetSource()) m->chain.SetAt(i, nullptr);
  // The items went with the menu: nothing of them may be touched again.
  m->chainBroken = 1;
}

void RFLManager::UpdateMenuList() {
  if (ending) return;
  // From the top element down, each element must still be a child of the
  // one above and still a container.
  for (int i = chain.GetCount() - 1; i >= 0; --i) {
    auto* element = static_cast<WUXElement*>(chain[i]);
    auto* above = i + 1 < chain.GetCount() ? static_cast<WUXElement*>(chain[i + 1]) : nullptr;
    const bool gone =
        !element || (i + 1 < chain.GetCount() && (!above || !static_cast<WUXParent*>(above)->IsChild(element)));
    if (gone || !element->IsParent()) {
      DebugOver(1, gone ? "<RFLManager::UpdateMenuList - target widget gone!>\n"
                        : "<RFLManager::UpdateMenuList - target widget transformed!>\n");
      ending = 1;
      SendEvent(new WObjectDestroyEvent(this));
      return;
    }
  }
  for (int i = 1; i <= kSize; ++i) {
    const std::string& name = names[i - 1];
    if (items[i - 1]) items[i - 1]->SetText(GKFormat("%d. %s", i, Shortened(name).c_str()).c_str(), 0);
    if (!name.empty()) WPrefSet(PrefKey(i).c_str(), name.c_str());
  }
}

void RFLManager::FileChangeCB(XOMEvent* event) {
  auto* m = static_cast<RFLManager*>(event->GetTarget());
  if (!m || !m->context || !m->context->file) return;
  const char* name = fp2filename(m->context->file);
  if (!name || !*name) return;
  for (const std::string& entry : m->names)
    if (strcasecmp(entry.c_str(), name) == 0) return;
  for (int i = kSize - 1; i > 0; --i) m->names[i] = m->names[i - 1];
  m->names[0] = name;
  m->UpdateMenuList();
}

void RFLManager::SelectCB(XOMEvent* event) {
  auto* m = static_cast<RFLManager*>(event->GetUserData());
  if (!m) return;
  int index = -1;
  for (int i = 0; i < kSize; ++i)
    if (m->items[i] == event->GetSource()) index = i;
  if (index < 0 || m->names[index].empty()) return;
  const std::string name = m->names[index];
  FILE* file = nullptr;
  IMPTrapCallHere([&] { file = GDBOpen(name.c_str(), "r"); });
  IMPSetErrno(0);
  if (!file) {
    PopupWarningF("%s %s", NLSLookup("@RFL-CantOpen:Unable to open file "), name.c_str());
    return;
  }
  if (m->context)
    m->context->AttachFile(file, 1);
  else
    GDBClose(file);
}

void RFLManager::ContextGoneCB(XOMEvent* event) {
  auto* m = static_cast<RFLManager*>(event->GetTarget());
  if (!m) return;
  m->context = nullptr;
  m->ending = 1;
  m->SendEvent(new WObjectDestroyEvent(m));
}

void RFLManager::DestroyCB(XOMEvent* event) {
  auto* m = static_cast<RFLManager*>(event->GetTarget());
  if (!m) return;
  m->Detach();
  m->RequestDeferredDelete();
}
