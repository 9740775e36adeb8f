/*
 * Checks which window the main view factory hands out for a project. A window made current by its
 * project is given back to that project, while another project, or the same one after its window
 * is destroyed, gets a new window. The case runs in its own process because the factory is a
 * single shared instance, which the case also destroys.
 */
#include "cv/viewwindowfactory.h"

#include <gtest/gtest.h>

#include "cv/cvbase/project.h"
#include "cv/mainview.h"
#include "testsupport.h"

namespace {

TEST(ViewWindowFactoryTest, TheCurrentWindowIsHandedBackToItsOwnProjectOnlyAndNeverOnceGone) {
  IN_FRESH_PROCESS([] {
    TKVAppInstallViewWindows();
    TYRNMainViewWindowFactory* factory = TYRNMainViewWindowFactory::Instance();
    ASSERT_EQ(factory, TYRNMainViewWindowFactory::Instance());
    TYRNOwned<TYRNProject> first(new TYRNProject(nullptr, "first"));
    TYRNOwned<TYRNProject> second(new TYRNProject(nullptr, "second"));
    TYRNOwned<TYRNObject> other(new TYRNObject(nullptr, "not a project"));

    // An object of another class and null both give no window.
    EXPECT_EQ(factory->Create(other.get()), nullptr);
    EXPECT_EQ(factory->Create(nullptr), nullptr);

    TYRNViewWindow* window = factory->Create(first.get());
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->IsA("TYRNMainView"));
    EXPECT_STREQ(window->GetNameRef(), "CommonViewer");
    EXPECT_EQ(window->GetParent(), first.get());

    // The project tells the factory of the window it makes current.
    first->SetViewWindow(window);
    EXPECT_EQ(factory->GetCurrentWindow(), window);
    EXPECT_EQ(factory->Create(first.get()), window);

    // Another project gets a window of its own.
    TYRNViewWindow* secondWindow = factory->Create(second.get());
    ASSERT_NE(secondWindow, nullptr);
    EXPECT_NE(secondWindow, window);
    EXPECT_EQ(secondWindow->GetParent(), second.get());

    // A destroyed window is forgotten.
    first->SetViewWindow(nullptr);
    window->DestroyNow();
    EXPECT_EQ(factory->GetCurrentWindow(), nullptr);
    TYRNViewWindow* fresh = factory->Create(first.get());
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->GetParent(), first.get());
    // Creating a window does not make it current; that takes SetViewWindow.
    EXPECT_EQ(factory->GetCurrentWindow(), nullptr);

    // Destroying the factory clears the instance.
    factory->DestroyNow();
    // Asking again makes a new factory, which is then destroyed too.
    EXPECT_NE(TYRNMainViewWindowFactory::Instance(), nullptr);
    TYRNMainViewWindowFactory::Instance()->DestroyNow();
  });
}

}  // namespace
