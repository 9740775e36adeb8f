// Tool-button definitions: one command that tool-button bars can show, with
// its label, hint, image, style and the groups it belongs to. The
// application listens on the definition; its state (sensitive, pressed) is
// set here for every tool button that shows it. The named groups are
// application groups, declared with the definitions, and user groups, which
// the user makes and the bars save among their configuration entries.
#pragma once

#include "base/low/stringlist.h"
#include "wux/element.h"
#include "wux/resources.h"
#include "wux/wuxapi.h"
#include "wux/yxt/yxtresources.h"

class WUXImage;
class XOMArray;
class YXTButcon;
class YXTButconBar;

class WUX_API YXTButconDefn : public WUXElement {
 public:
  // Keys: 69 hint, 37 label, 36 type (5 flat), 90 combo mode, 1052
  // separator before, 1024 a group (repeatable), 18 an image the definition
  // takes over, and the usual callback keys.
  template <class... A>
  YXTButconDefn(WUXParent* parent, const char* name, A... args)
      : YXTButconDefn(parent, name, ParseResources(args...)) {}
  YXTButconDefn(WUXParent* parent, const char* name, const WUXResList& resources);
  ~YXTButconDefn() override;
  // It owns its image.
  YXTButconDefn(const YXTButconDefn&) = delete;
  YXTButconDefn& operator=(const YXTButconDefn&) = delete;

  const char* GetClassName() const override { return "YXTButconDefn"; }
  int GetClassIndex() const override { return 33; }
  int IsRealized() const override { return 0; }
  void NTVRealize() override {}
  // Every bar's tool button, and the definition's own sensitivity.
  void SetSensitive(int flag) override;
  virtual void ChangeGeometry();

  // A null bar name stands for every bar; a name no bar has changes nothing.
  void SetSensitive(int flag, const char* barName);
  void SetPressed(int flag, const char* barName);
  // With a bar name the state in that bar; without, 1 when any bar shows the
  // tool button pressed.
  int IsPressed(const char* barName) const;
  // The visible tool button of this definition in the bar or in the bar's
  // expand window; null when none.
  YXTButcon* FindButcon(const YXTButconBar* bar) const;
  static YXTButconDefn* FindDefnByName(const char* name);
  static int GetDefnCount();
  static YXTButconDefn* GetDefn(int index);

  WUXImage* GetImage() const { return image; }
  int IsFlat() const { return flat; }
  int GetComboMode() const { return combo; }
  int GetSpacingBefore() const { return spacingBefore; }
  void SetSpacingBefore(int spacing) { spacingBefore = spacing; }

  // Groups; names compare ignoring case.
  int BelongsToGroup(const char* group) const;
  // A new group takes the flag; an existing group keeps its own.
  void AddToGroup(const char* group, int user);
  // An emptied group goes as RemoveGroup does with the same flag.
  void RemoveFromGroup(const char* group, int force);
  // An application group stays unless forced; members stay alive.
  static void RemoveGroup(const char* group, int force);
  static int IsUserGroup(const char* group);
  static int IsApplicationGroup(const char* group);
  static StringList GetAllAppGroupNames(StringList list);
  static StringList GetAllUserGroupNames(StringList list);
  // The members in the order they joined; null for an unknown group.
  static const XOMArray* GetGroupMembers(const char* group) { return GetGroupBCDArray(group); }

 private:
  friend class YXTButconBar;
  template <class... A>
  static WUXResList ParseResources(A... args) {
    YXTRegisterResources();
    return WUXResList(wuxKeyFromList, args...);
  }
  static int GetGroupIndex(const char* group);
  static XOMArray* GetGroupBCDArray(const char* group);
  // "ButconGroup%d" and "ButconGroup%d.%d" entries of the user groups.
  static StringList GetAllGroupsConfig(StringList list);
  static void SetAllGroupsConfig(const StringList list);
  void SetGroupsFromConfig(const StringList list);

  WUXImage* image = nullptr;
  int flat = 0;
  int combo = 0;
  int spacingBefore = 0;
};
