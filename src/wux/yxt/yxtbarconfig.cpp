// The bars' configuration entries: the set and order of each bar's
// buttons, and the saved list that bars and definitions made later apply.
#include <strings.h>

#include <string>
#include <vector>

#include "base/low/impexit.h"
#include "base/low/sidefile.h"
#include "wux/yxt/yxtbutcon.h"
#include "wux/yxt/yxtbutconbar.h"
#include "wux/yxt/yxtbutcondefn.h"
#include "wux/yxt/yxtevents.h"

namespace {

StringList gSaved = nullptr;
bool gExitHook = false;

std::string PositionKey(const char* bar, int position) {
  return std::string(bar) + "*ButconDefn*" + std::to_string(position);
}

// Sets a flag for the duration of a call, also when an error unwinds.
struct Applying {
  int* flag;
  int former;
  Applying(int* flag, int on) : flag(flag), former(*flag) {
    if (on) *flag = 1;
  }
  ~Applying() { *flag = former; }
};

}  // namespace

StringList YXTButconBar::GetSavedConfig() { return gSaved; }

void YXTButconBar::FreeAllBCBConfig() {
  DestroyStringList(gSaved);
  gSaved = nullptr;
}

StringList YXTButconBar::GetConfig(StringList list, int onlyIfModified) {
  if (onlyIfModified && !modified) return list;
  for (int i = 0; i < butcons.GetCount(); ++i) {
    auto* b = static_cast<YXTButcon*>(butcons[i]);
    if (b->GetDefinition())
      list = SetAuxEntry(list, PositionKey(GetName(), i + 1).c_str(), b->GetDefinition()->GetName());
  }
  return list;
}

void YXTButconBar::SetConfig(const StringList list, int fromPrimary) {
  if (!list || YXTButconDefn::GetDefnCount() == 0) return;
  Applying applying(&applyingConfig, fromPrimary);
  std::vector<std::string> names;
  for (int i = 1;; ++i) {
    const char* value = FetchAuxEntry(list, PositionKey(GetName(), i).c_str());
    if (!value) break;
    names.emplace_back(value);
  }
  if (names.empty()) return;
  auto listed = [&](const char* name) {
    for (const std::string& n : names)
      if (name && strcasecmp(n.c_str(), name) == 0) return true;
    return false;
  };
  YXTButconBar* target = Primary();
  for (int i = target->butcons.GetCount() - 1; i >= 0; --i) {
    YXTButconDefn* d = static_cast<YXTButcon*>(target->butcons[i])->GetDefinition();
    if (d && !listed(d->GetName())) RemoveButcon(d, 1);
  }
  for (size_t i = 0; i < names.size(); ++i) {
    YXTButconDefn* d = YXTButconDefn::FindDefnByName(names[i].c_str());
    if (!d) continue;
    AddButcon(d, 1);
    SetButconIndex(d, static_cast<int>(i));
  }
  // A bar set from saved entries keeps them at the next save, even where
  // they matched what it showed: else saving would drop the user's set-up.
  if (!fromPrimary) target->modified = 1;
  target->needsClear = 1;
  target->SendEvent(new YXTConfigChangeEvent);
}

StringList YXTButconBar::GetAllBCBConfig(StringList list) {
  for (int i = 0; i < GetBarCount(); ++i) {
    YXTButconBar* b = GetBar(i);
    if (!b->isClone && !b->quiet && !b->isExpandedBCB) list = b->GetConfig(list, 1);
  }
  return YXTButconDefn::GetAllGroupsConfig(list);
}

void YXTButconBar::SetAllBCBConfig(const StringList list) {
  YXTButconDefn::SetAllGroupsConfig(list);
  // A snapshot: applying may make or drop bars.
  std::vector<YXTButconBar*> bars;
  for (int i = 0; i < GetBarCount(); ++i) bars.push_back(GetBar(i));
  for (YXTButconBar* b : bars)
    if (!b->isClone && !b->quiet && !b->isExpandedBCB) b->SetConfig(list, 0);
  StringList copy = DuplicateStringList(list);
  FreeAllBCBConfig();
  gSaved = copy;
  if (!gExitHook) {
    gExitHook = true;
    IMPAtExit(FreeAllBCBConfig);
  }
}

void YXTButconBar::GenerateGroup(const char* group) {
  if (!group) return;
  YXTButconDefn::RemoveGroup(group, 0);
  for (int i = 0; i < butcons.GetCount(); ++i)
    if (YXTButconDefn* d = static_cast<YXTButcon*>(butcons[i])->GetDefinition()) d->AddToGroup(group, 1);
}

void YXTButconBar::AddButconsFromGroup(const char* group, int replace) {
  const XOMArray* members = YXTButconDefn::GetGroupMembers(group);
  if (replace) {
    YXTButconBar* target = Primary();
    for (int i = target->butcons.GetCount() - 1; i >= 0; --i) {
      YXTButconDefn* d = static_cast<YXTButcon*>(target->butcons[i])->GetDefinition();
      if (d && (!members || !d->BelongsToGroup(group))) RemoveButcon(d, 1);
    }
  }
  if (!members) return;
  // A copy: adding sends events whose listeners may change the group.
  std::vector<YXTButconDefn*> list;
  for (int i = 0; i < members->GetCount(); ++i) list.push_back(static_cast<YXTButconDefn*>((*members)[i]));
  for (size_t i = 0; i < list.size(); ++i) {
    AddButcon(list[i], 1);
    if (replace) SetButconIndex(list[i], static_cast<int>(i));
  }
}
