/*
 * Checks that an owner answers with its newest file manager, saves that manager as a child node,
 * and announces its modified flag on real changes alone. The first case creates managers with the
 * owner as parent and sees which one the owner gives back; the second counts events in a callback
 * without captures, which is why its counter is static.
 */
#include "cv/mapmodel/fmowner.h"

#include <gtest/gtest.h>

#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/xom/parsetree.h"
#include "cv/mapmodel/filemanager.h"

namespace fmowner_test {

namespace {

TEST(TYRNFMOwner, OwnsOneFileManagerAndForgetsOneDestroyedFirst) {
  TYRNOwned<TYRNFMOwner> owner(new TYRNFMOwner(nullptr, "project.gpr"));
  FMFileManager* first = owner->GetFileManager();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetOwner(), owner.get());
  EXPECT_STREQ(first->GetNameRef(), "FM");
  EXPECT_STREQ(owner->GetPath(), "project.gpr");

  // A new manager replaces the old one, which goes at once.
  auto* second = new FMFileManager(owner.get(), "FM2");
  EXPECT_EQ(owner->GetFileManager(), second);
  EXPECT_FALSE(GetTYRNRegistry()->Verify(first, "FMFileManager"));

  // A manager without files still writes its InstanceInfo, with a FileCount of 0.
  PTNSubTree node("TYRNFMOwner");
  owner->PreSerializeChildren(&node);
  auto* saved = static_cast<PTNSubTree*>(node.GetChild("FMFileManager", "PTNSubTree"));
  ASSERT_NE(saved, nullptr);
  auto* info = static_cast<PTNSubTree*>(saved->GetChild("InstanceInfo", "PTNSubTree"));
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->GetChildAsInteger("FileCount"), 0);

  // The owner has to drop its pointer here, or it would go on answering with a destroyed manager.
  second->DestroyNow();
  EXPECT_EQ(owner->GetFileManager(), nullptr);
  owner.reset();
}

TEST(TYRNFMOwner, ModifiedIsAnnouncedOnlyWhenItChanges) {
  TYRNOwned<TYRNFMOwner> owner(new TYRNFMOwner(nullptr, nullptr));
  static int told;
  told = 0;
  owner->AddCallback(
      JMiscEvent::Code, [](XOMEvent*) { ++told; }, EvImmediate, nullptr, nullptr);
  struct Step {
    int flag;
    int told;
  } steps[] = {{0, 0}, {1, 1}, {1, 1}, {0, 2}};
  for (const Step& s : steps) {
    SetModifiedAndNotify(owner.get(), s.flag);
    EXPECT_EQ(owner->IsModified(), s.flag);
    EXPECT_EQ(told, s.told) << s.flag;
  }
  SetModifiedAndNotify(nullptr, 1);
}

}  // namespace

}  // namespace fmowner_test
