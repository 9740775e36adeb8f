/*
 * Checks the definitions behind the buttons and the groups they belong to. Groups are kept
 * class-wide and come in two kinds: application groups, which are made with the definitions, and
 * user groups, which can be removed freely and are written to the configuration. The cases make
 * definitions through a helper that destroys them at the end, then add, remove, save and reload
 * groups and look at the memberships.
 */
#include "wux/yxt/yxtbutcondefn.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/low/stringlist.h"
#include "base/xom/containers.h"
#include "wux/yxt/yxtbutconbar.h"

namespace yxtbutcondefn_test {

namespace {

// Definitions made by a case, destroyed with it so that the class-wide
// registries start empty for the next one.
struct Defns {
  std::vector<YXTButconDefn*> made;
  template <class... A>
  YXTButconDefn* Make(const char* name, A... args) {
    made.push_back(new YXTButconDefn(nullptr, name, args..., wuxEnd));
    return made.back();
  }
  // The entry is set to null before the definition goes, so that the destructor skips it and does
  // not destroy it twice.
  void Destroy(YXTButconDefn* d) {
    for (auto& m : made)
      if (m == d) m = nullptr;
    d->DestroyNow();
  }
  ~Defns() {
    for (YXTButconDefn* d : made)
      if (d) d->DestroyNow();
  }
};

// Only reads the list, which stays with the caller; null gives an empty vector. Names below is for
// lists the caller has to free.
std::vector<std::string> Entries(StringList list) {
  std::vector<std::string> out;
  for (char** e = list; e && *e; ++e) out.emplace_back(*e);
  return out;
}

std::vector<std::string> Names(StringList list) {
  HeapList owned(list);
  return Entries(owned.get());
}

TEST(YXTButconDefn, JoinsTheDefaultGroupOrEachNamedGroupAsApplicationGroups) {
  Defns defns;
  YXTButconDefn* plain = defns.Make("File-Open", wuxText, "Open", wuxHintText, "Open a file");
  EXPECT_STREQ(plain->GetText(), "Open");
  EXPECT_STREQ(plain->GetHintText(), "Open a file");
  EXPECT_EQ(plain->GetClassIndex(), 33);
  EXPECT_TRUE(plain->BelongsToGroup("default group"));
  EXPECT_TRUE(YXTButconDefn::IsApplicationGroup("Default Group"));
  YXTButconDefn* grouped =
      defns.Make("View-Zoom", YXTResGroup, "View", YXTResGroup, "Zoom", YXTResGroup, "Tools", wuxButtonStyle, 5);
  EXPECT_TRUE(grouped->IsFlat());
  // Naming a group keeps a definition out of the default one. The group key may be repeated, and
  // each use adds a membership.
  EXPECT_FALSE(grouped->BelongsToGroup("Default Group"));
  EXPECT_EQ(Names(YXTButconDefn::GetAllAppGroupNames(nullptr)),
            (std::vector<std::string>{"Default Group", "View", "Zoom", "Tools"}));
  EXPECT_EQ(YXTButconDefn::FindDefnByName("view-zoom"), grouped);
  EXPECT_EQ(YXTButconDefn::FindDefnByName(nullptr), nullptr);
  EXPECT_EQ(YXTButconDefn::GetGroupMembers("Nothing"), nullptr);
}

TEST(YXTButconDefn, ApplicationGroupsStayUnlessForcedAndGoWithTheirLastMember) {
  Defns defns;
  YXTButconDefn* zoom = defns.Make("View-Zoom", YXTResGroup, "View");
  YXTButconDefn* pan = defns.Make("View-Pan", YXTResGroup, "View");
  // A user group named like an application group joins it.
  pan->AddToGroup("VIEW", 1);
  // The 1 asks for a user group, but the name matches "View" without regard to case, so no second
  // group appears and the member count stays 2.
  zoom->AddToGroup("view", 1);
  EXPECT_TRUE(YXTButconDefn::IsApplicationGroup("View"));
  EXPECT_EQ(Names(YXTButconDefn::GetAllAppGroupNames(nullptr)), (std::vector<std::string>{"View"}));
  EXPECT_EQ(YXTButconDefn::GetGroupMembers("View")->GetCount(), 2);
  YXTButconDefn::RemoveGroup("View", 0);
  EXPECT_TRUE(YXTButconDefn::IsApplicationGroup("View"));
  zoom->AddToGroup("Mine", 1);
  // The same call with 0 that left "View" alone removes a user group, along with the membership of
  // its definitions.
  YXTButconDefn::RemoveGroup("Mine", 0);
  EXPECT_FALSE(YXTButconDefn::IsUserGroup("Mine"));
  EXPECT_FALSE(zoom->BelongsToGroup("Mine"));
  // Zoom still belongs to "View", so the group stays until that definition is destroyed as well.
  defns.Destroy(pan);
  EXPECT_TRUE(YXTButconDefn::IsApplicationGroup("View"));
  defns.Destroy(zoom);
  EXPECT_FALSE(YXTButconDefn::IsApplicationGroup("View"));
  YXTButconDefn* again = defns.Make("View-Zoom", YXTResGroup, "View");
  YXTButconDefn::RemoveGroup("View", 1);
  EXPECT_FALSE(again->BelongsToGroup("View"));
}

TEST(YXTButconDefn, UserGroupsAreNumberedInTheirOwnOrderInTheConfiguration) {
  Defns defns;
  YXTButconDefn* zoom = defns.Make("View-Zoom", YXTResGroup, "View");
  YXTButconDefn* pan = defns.Make("View-Pan");
  zoom->AddToGroup("Mine", 1);
  pan->AddToGroup("Mine", 1);
  pan->AddToGroup("Other", 1);
  HeapList config(YXTButconBar::GetAllBCBConfig(nullptr));
  // A group has one number and its members a second one after the dot, both from 1. Pan is
  // therefore 1.2 in "Mine" and 2.1 in "Other". "View" and the default group are application
  // groups and do not appear.
  EXPECT_EQ(Entries(config.get()),
            (std::vector<std::string>{"ButconGroup1: Mine", "ButconGroup1.1: View-Zoom", "ButconGroup1.2: View-Pan",
                                      "ButconGroup2: Other", "ButconGroup2.1: View-Pan"}));

  // Reading them back rebuilds the user groups; unknown members are
  // skipped, and a group of unknown members is not made.
  const char* entries[] = {
      "ButconGroup1: Theirs", "ButconGroup1.1: view-pan", "ButconGroup1.2: Gone-Away", "ButconGroup2: Empty",
      "ButconGroup2.1: Gone", "ButconGroup4: AfterAGap",  "ButconGroup4.1: View-Zoom", nullptr};
  HeapList list(DuplicateStringList(const_cast<StringList>(entries)));
  YXTButconBar::SetAllBCBConfig(list.get());
  // "Mine" and "Other" are replaced by what was read. "Empty" has no known member, and group 4 is
  // not reached because number 3 is missing.
  EXPECT_EQ(Names(YXTButconDefn::GetAllUserGroupNames(nullptr)), (std::vector<std::string>{"Theirs"}));
  EXPECT_TRUE(pan->BelongsToGroup("Theirs"));
  EXPECT_TRUE(YXTButconDefn::IsApplicationGroup("View"));
  // A definition made later joins the saved group that names it.
  YXTButconDefn* later = defns.Make("Gone-Away");
  EXPECT_TRUE(later->BelongsToGroup("theirs"));
  // The saved entries are class-wide, and definitions made by a later case could otherwise join
  // "Theirs".
  YXTButconBar::FreeAllBCBConfig();
}

}  // namespace

}  // namespace yxtbutcondefn_test
