// The definition registry by name, the state set on the buttons of one bar
// or of every bar, application and user groups with their members, and the
// groups read from and written to configuration entries.
#include "wux/yxt/yxtbutcondefn.h"

#include <strings.h>

#include <string>
#include <vector>

#include "base/low/debug.h"
#include "base/low/nls.h"
#include "base/low/sidefile.h"
#include "base/xom/containers.h"
#include "wux/image.h"
#include "wux/yxt/yxtbutcon.h"
#include "wux/yxt/yxtbutconbar.h"

namespace {

// One named group. Its members are bare pointers the record does not own: deleting a record leaves
// the definitions alive, and a definition leaves its groups in its own destructor.
struct YXTButconGroup_t {
  std::string name;
  XOMArray members;
  int user = 0;
};

// Both registries live while they hold something.
std::vector<YXTButconDefn*>* gDefns = nullptr;
std::vector<YXTButconGroup_t*>* gGroups = nullptr;

// A null on either side is no match, so two nulls do not count as the same name.
bool Same(const char* a, const char* b) { return a && b && strcasecmp(a, b) == 0; }

// Groups and members are numbered from 1: the third member of group 2 is stored under
// "ButconGroup2.3".
std::string GroupKey(int group) { return "ButconGroup" + std::to_string(group); }
std::string MemberKey(int group, int member) { return GroupKey(group) + "." + std::to_string(member); }

}  // namespace

// Declared groups are joined before saved ones. A new group named in both is therefore created as
// an application group, and the later AddToGroup call neither changes its flag nor adds the
// definition twice.
YXTButconDefn::YXTButconDefn(WUXParent* parent, const char* name, const WUXResList& resources)
    : WUXElement(parent, name) {
  YXTRegisterResources();
  SetHintText(static_cast<const char*>(resources.GetPtr(wuxHintText, const_cast<char*>(""))));
  SetText(NLSLookup(static_cast<const char*>(resources.GetPtr(wuxText, const_cast<char*>("")))), 0);
  flat = resources.GetInt(wuxButtonStyle, 0) == 5;
  combo = resources.GetInt(wuxComboMode, 0);
  spacingBefore = resources.GetInt(YXTResGapBefore, 0);
  image = static_cast<WUXImage*>(resources.GetPtr(wuxImage, nullptr));
  resources.SetupCallbacks(this);
  // The default group is used only when the key gives no array; an array whose first entry is the
  // closing null leaves the definition in no declared group. The array is freed here, its strings
  // are not.
  if (void** groups = resources.GetPtrArray(YXTResGroup, nullptr)) {
    for (void** g = groups; *g; ++g) AddToGroup(NLSLookup(static_cast<const char*>(*g)), 0);
    std::free(groups);
  } else {
    AddToGroup(NLSLookup("@DefaultGroup:Default Group"), 0);
  }
  SetGroupsFromConfig(YXTButconBar::GetSavedConfig());
  if (!gDefns) gDefns = new std::vector<YXTButconDefn*>;
  gDefns->push_back(this);
}

YXTButconDefn::~YXTButconDefn() {
  // No bar may keep a button that names a definition that is gone.
  for (int i = 0; i < YXTButconBar::GetBarCount(); ++i) YXTButconBar::GetBar(i)->DropDefinition(this);
  if (gGroups) {
    // Copies of the names: leaving may free the group record.
    std::vector<std::string> mine;
    for (YXTButconGroup_t* g : *gGroups)
      if (g->members.IsMember(this)) mine.push_back(g->name);
    // Forced, so an application group also goes when this was its last member.
    for (const std::string& g : mine) RemoveFromGroup(g.c_str(), 1);
  }
  // The constructor took this pointer over without copying it, so the caller must not delete the
  // image as well.
  delete image;
  image = nullptr;
  if (gDefns) {
    for (size_t i = 0; i < gDefns->size(); ++i)
      if ((*gDefns)[i] == this) {
        // Later definitions move down by one, so an index for GetDefn does not stay valid across a
        // destruction.
        gDefns->erase(gDefns->begin() + static_cast<std::ptrdiff_t>(i));
        break;
      }
    if (gDefns->empty()) {
      delete gDefns;
      gDefns = nullptr;
    }
  }
}

void YXTButconDefn::ChangeGeometry() { DebugOver(2, "<YXTButconDefn::ChangeGeometry> %s\n", GetName()); }

int YXTButconDefn::GetDefnCount() { return gDefns ? static_cast<int>(gDefns->size()) : 0; }

YXTButconDefn* YXTButconDefn::GetDefn(int index) {
  return index >= 0 && index < GetDefnCount() ? (*gDefns)[static_cast<size_t>(index)] : nullptr;
}

// When names differ only in case, the definition constructed first is returned.
YXTButconDefn* YXTButconDefn::FindDefnByName(const char* name) {
  if (!name || !gDefns) return nullptr;
  for (YXTButconDefn* d : *gDefns)
    if (Same(d->GetName(), name)) return d;
  return nullptr;
}

// Searches the bar's own tool buttons first, then those of its expand window. Definitions are
// matched by name, not by address, and invisible buttons are passed over, so the state setters
// built on this leave those unchanged.
YXTButcon* YXTButconDefn::FindButcon(const YXTButconBar* bar) const {
  if (!bar) return nullptr;
  const XOMArray* lists[2] = {&bar->GetButcons(), bar->GetExpandWindowButtons()};
  for (const XOMArray* list : lists) {
    if (!list) continue;
    for (int i = 0; i < const_cast<XOMArray*>(list)->GetMaxIndex(); ++i) {
      auto* b = static_cast<YXTButcon*>((*list)[i]);
      if (b && b->IsVisible() && b->GetDefinition() && Same(b->GetDefinition()->GetName(), GetName())) return b;
    }
  }
  return nullptr;
}

// The null name reaches every bar through ForBars. Only this form stores the flag in the
// definition; setting a bar by name leaves the stored value alone.
void YXTButconDefn::SetSensitive(int flag) {
  SetSensitive(flag, nullptr);
  sensitive = flag;
}

namespace {

// The named bar (the first of that name), or every bar.
template <class F>
void ForBars(const char* barName, F f) {
  if (barName) {
    for (int i = 0; i < YXTButconBar::GetBarCount(); ++i)
      if (Same(YXTButconBar::GetBar(i)->GetName(), barName)) {
        f(YXTButconBar::GetBar(i));
        return;
      }
    // Without this return an unknown name would fall through to the loop over every bar.
    return;
  }
  for (int i = 0; i < YXTButconBar::GetBarCount(); ++i) f(YXTButconBar::GetBar(i));
}

}  // namespace

void YXTButconDefn::SetSensitive(int flag, const char* barName) {
  ForBars(barName, [&](YXTButconBar* bar) {
    if (YXTButcon* b = FindButcon(bar)) b->SetSensitive(flag);
  });
}

void YXTButconDefn::SetPressed(int flag, const char* barName) {
  ForBars(barName, [&](YXTButconBar* bar) {
    if (YXTButcon* b = FindButcon(bar)) b->SetPressed(flag);
  });
}

int YXTButconDefn::IsPressed(const char* barName) const {
  int pressed = 0;
  ForBars(barName, [&](YXTButconBar* bar) {
    // Each state is reduced to 0 or 1 before merging, so the result is 1 for any nonzero state.
    if (YXTButcon* b = FindButcon(bar)) pressed |= b->GetPressed() != 0;
  });
  return pressed;
}

// ---- groups ----

int YXTButconDefn::GetGroupIndex(const char* group) {
  if (!group || !gGroups) return -1;
  for (size_t i = 0; i < gGroups->size(); ++i)
    if (Same((*gGroups)[i]->name.c_str(), group)) return static_cast<int>(i);
  return -1;
}

// The pointer leads into the group record and dies with it, so do not hold it across a call that
// may remove the group.
XOMArray* YXTButconDefn::GetGroupBCDArray(const char* group) {
  const int i = GetGroupIndex(group);
  return i < 0 ? nullptr : &(*gGroups)[static_cast<size_t>(i)]->members;
}

int YXTButconDefn::BelongsToGroup(const char* group) const {
  XOMArray* members = GetGroupBCDArray(group);
  return members && members->IsMember(const_cast<YXTButconDefn*>(this));
}

void YXTButconDefn::AddToGroup(const char* group, int user) {
  // The membership test keeps a definition from being listed twice in one group.
  if (!group || BelongsToGroup(group)) return;
  if (GetGroupIndex(group) < 0) {
    if (!gGroups) gGroups = new std::vector<YXTButconGroup_t*>;
    auto* record = new YXTButconGroup_t;
    record->name = group;
    record->user = user;
    gGroups->push_back(record);
  }
  GetGroupBCDArray(group)->Add(this);
}

void YXTButconDefn::RemoveFromGroup(const char* group, int force) {
  XOMArray* members = GetGroupBCDArray(group);
  if (!members || !members->IsMember(this)) return;
  members->Remove(this);
  members->Pack();
  // This may delete the record that holds members, so the pointer must not be used afterwards.
  if (members->GetCount() == 0) RemoveGroup(group, force);
}

void YXTButconDefn::RemoveGroup(const char* group, int force) {
  const int i = GetGroupIndex(group);
  if (i < 0) return;
  YXTButconGroup_t* record = (*gGroups)[static_cast<size_t>(i)];
  // With force 0 an application group stays registered even when it has no members left.
  if (!record->user && !force) return;
  // The name argument is not read after the index lookup, so a caller may pass the string stored
  // in the record being deleted.
  gGroups->erase(gGroups->begin() + i);
  delete record;
  if (gGroups->empty()) {
    delete gGroups;
    gGroups = nullptr;
  }
}

int YXTButconDefn::IsUserGroup(const char* group) {
  const int i = GetGroupIndex(group);
  return i >= 0 && (*gGroups)[static_cast<size_t>(i)]->user;
}

int YXTButconDefn::IsApplicationGroup(const char* group) {
  const int i = GetGroupIndex(group);
  return i >= 0 && !(*gGroups)[static_cast<size_t>(i)]->user;
}

namespace {

StringList GroupNames(StringList list, int user) {
  // The flag is compared by value, so groups have to be stored with exactly 0 or 1 to be listed.
  if (gGroups)
    for (YXTButconGroup_t* g : *gGroups)
      if (g->user == user) list = AddStringToList(list, g->name.c_str());
  return list;
}

}  // namespace

StringList YXTButconDefn::GetAllAppGroupNames(StringList list) { return GroupNames(list, 0); }
StringList YXTButconDefn::GetAllUserGroupNames(StringList list) { return GroupNames(list, 1); }

StringList YXTButconDefn::GetAllGroupsConfig(StringList list) {
  if (!gGroups) return list;
  int k = 0;
  for (YXTButconGroup_t* g : *gGroups) {
    if (!g->user) continue;
    // Only user groups are counted, so the numbers have no gaps. With an application group
    // followed by user groups A and B, A is written as ButconGroup1 and B as ButconGroup2.
    ++k;
    list = SetAuxEntry(list, GroupKey(k).c_str(), g->name.c_str());
    int m = 0;
    for (int i = 0; i < g->members.GetMaxIndex(); ++i)
      if (auto* d = static_cast<YXTButconDefn*>(g->members[i]))
        list = SetAuxEntry(list, MemberKey(k, ++m).c_str(), d->GetName());
  }
  return list;
}

void YXTButconDefn::SetAllGroupsConfig(const StringList list) {
  if (!gDefns) return;
  // The names are collected first because RemoveGroup erases from gGroups and may delete the
  // vector itself.
  std::vector<std::string> users;
  if (gGroups)
    for (YXTButconGroup_t* r : *gGroups)
      if (r->user) users.push_back(r->name);
  for (const std::string& g : users) RemoveGroup(g.c_str(), 0);
  // Reading stops at the first missing number, which is why the writer must number groups and
  // members without gaps.
  for (int k = 1;; ++k) {
    const char* group = FetchAuxEntry(list, GroupKey(k).c_str());
    if (!group) break;
    const std::string name(group);
    for (int m = 1;; ++m) {
      const char* member = FetchAuxEntry(list, MemberKey(k, m).c_str());
      if (!member) break;
      // A saved member without a definition is skipped, and a group is created only once one of
      // its members is found. If the name belongs to an application group, that group gains the
      // member and stays an application group.
      if (YXTButconDefn* d = FindDefnByName(member)) d->AddToGroup(name.c_str(), 1);
    }
  }
}

// Adds this one definition and removes nothing, so a definition constructed after the
// configuration was loaded still joins its saved groups.
void YXTButconDefn::SetGroupsFromConfig(const StringList list) {
  for (int k = 1;; ++k) {
    const char* group = FetchAuxEntry(list, GroupKey(k).c_str());
    if (!group) break;
    for (int m = 1;; ++m) {
      const char* member = FetchAuxEntry(list, MemberKey(k, m).c_str());
      if (!member) break;
      if (Same(member, GetName())) {
        DebugOver(1, "Adding %s to group %s\n", GetName(), group);
        AddToGroup(group, 1);
      }
    }
  }
}
