/*
 * Checks that one call, InstallWidgetFactories, fills the process-wide factory seams through which
 * lower layers make their widgets. The first test keeps the former factories, installs the
 * toolkit's, makes widgets through each seam and looks at their class and content, then puts the
 * former ones back. The second follows button definitions between a preference file and a button
 * bar, in a process of its own. There the order matters: file written, preferences loaded, bar and
 * definitions made, and the bar then built anew to show what the file asked for.
 */
#include "cv/shell/widgetfactories.h"

#include <gtest/gtest.h>

#include "cv/mapmodel/messagecentre.h"
#include "cv/mapmodel/panel.h"
#include "cv/mapmodel/tyrnaction.h"
#include "gearkit/wpref.h"
#include "gearkit/wuutil.h"
#include "testsupport.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/fileselector.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/window.h"
#include "wux/yxt/yxtbutcon.h"
#include "wux/yxt/yxtbutconbar.h"
#include "wux/yxt/yxtbutcondefn.h"

namespace widgetfactories_test {

namespace {

TEST(WidgetFactories, TheSeamsMakeTheToolkitsWidgets) {
  const WUElementFactories* formerElements = WUGetElementFactories();
  const PANWidgetFactories* formerPanels = PANGetWidgetFactories();
  const TYRNActionItemFactory* formerItems = TYRNGetActionItemFactory();
  // Setting this factory returns the one before it, so passing null both saves the former value
  // and empties the seam. A button found to be real further down therefore comes from
  // InstallWidgetFactories and not from an earlier case.
  WUXActionButtonFactory formerButtons = WUXSetActionButtonFactory(nullptr);
  TYRNTextBlockFactory formerBlocks = TYRNSetTextBlockFactory(nullptr);
  InstallWidgetFactories();
  auto* display = new WUXDisplay("Screen", wuxEnd);
  auto* window = new WUXWindow(display, "W", wuxEnd);

  const WUElementFactories* elements = WUGetElementFactories();
  ASSERT_NE(elements, nullptr);
  WUXElement* label = elements->label(window, "L", WUXResList(wuxText, "Name:", wuxEnd));
  ASSERT_NE(label, nullptr);
  // The class index tells which toolkit class stands behind the base pointer. The checks need it
  // because the factories return a plain WUXElement.
  EXPECT_EQ(label->GetClassIndex(), 5);
  EXPECT_STREQ(label->GetText(), "Name:");
  WUXElement* field = elements->textField(window, "F", WUXResList(wuxText, "value", wuxEnd));
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->GetClassIndex(), 17);
  EXPECT_STREQ(field->GetText(), "value");
  // Text blocks for the legacy windows and the message centre.
  WUXElement* block = elements->textBlock(window, "B", WUXResList(wuxHeightInChars, 3, wuxEnd));
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(block->GetClassIndex(), 16);
  // This one call does two things: it restores the former text block factory and hands back the
  // installed one, which the next lines try out. That is why the clean-up at the end has no line
  // for it.
  TYRNTextBlockFactory centreBlocks = TYRNSetTextBlockFactory(formerBlocks);
  ASSERT_NE(centreBlocks, nullptr);
  EXPECT_EQ(centreBlocks(window, "C", WUXResList(wuxEnd))->GetClassIndex(), 16);

  const PANWidgetFactories* panels = PANGetWidgetFactories();
  ASSERT_NE(panels, nullptr);
  WUXElement* list = panels->list(window, "List", WUXResList(wuxTokenString, "a|b", wuxEnd));
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->GetClassIndex(), 6);
  // The null at the end marks the length, as no count is passed to setList.
  char* items[] = {const_cast<char*>("one"), const_cast<char*>("two"), const_cast<char*>("three"), nullptr};
  panels->setList(list, items);
  char** now = static_cast<WUXList*>(list)->GetList();
  // The list must keep an array of its own, since this one lives on the test's stack. The texts
  // are then compared up to the closing null at index 3.
  ASSERT_NE(now, items);
  ASSERT_NE(now[2], nullptr);
  EXPECT_STREQ(now[2], "three");
  EXPECT_EQ(now[3], nullptr);
  // Anything but a list is left alone.
  panels->setList(label, items);
  EXPECT_STREQ(label->GetText(), "Name:");

  // The file chooser of the panels is the toolkit's selector, answering a
  // replayed response.
  WUXElement* selector = panels->fileSelector(
      window, "FS", WUXResList(wuxFileSelectorType, 1, wuxTitle, "Save", wuxFileMask, "*.zyq", wuxEnd));
  ASSERT_NE(selector, nullptr);
  EXPECT_STREQ(selector->GetClassName(), "WUXFileSelector");
  EXPECT_EQ(static_cast<WUXFileSelector*>(selector)->GetType(), 1);
  // The flag is static, set on the class and not on one selector. Asking with the label must still
  // give 0, which shows that usedOther looks at the kind of element before it reads the flag.
  WUXFileSelector::SetUsedOther(1);
  EXPECT_EQ(panels->usedOther(selector), 1);
  EXPECT_EQ(panels->usedOther(label), 0);
  WUXFileSelector::SetUsedOther(0);
  EXPECT_EQ(panels->usedOther(selector), 0);
  // The response has to be queued before the popup: popupSelector takes it as the user's answer,
  // and the path becomes the selector's text by the time the call returns.
  WUXFileSelector::PushResponse("/out/result.zyq");
  panels->popupSelector(selector, 1);
  EXPECT_STREQ(selector->GetText(), "/out/result.zyq");

  // Action rows get real buttons; the program's check boxes are the
  // toolkit's.
  WUXElement* ok = window->AddActionButton("OK", WUXResList(wuxText, "OK", wuxEnd));
  ASSERT_NE(ok, nullptr);
  EXPECT_EQ(ok->GetClassIndex(), 3);
  EXPECT_STREQ(ok->GetText(), "OK");
  ASSERT_NE(TYRNGetActionItemFactory(), nullptr);
  WUXElement* box = TYRNGetActionItemFactory()->checkBox(window, "Box", WUXResList(wuxText, "Grid", wuxEnd));
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->GetClassIndex(), 23);
  // Menus: the program's menu items and cascades and its pop-up entries.
  WUXParent* cascade = elements->cascade(window, "FileMI", WUXResList(wuxEnd));
  ASSERT_NE(cascade, nullptr);
  EXPECT_EQ(cascade->GetClassIndex(), 7);
  WUXElement* item = elements->menuItem(cascade, "SaveMI", WUXResList(wuxEnd));
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->GetClassIndex(), 7);
  EXPECT_EQ(TYRNGetActionItemFactory()->menuItem(cascade, "Open", WUXResList(wuxEnd))->GetClassIndex(), 7);
  EXPECT_EQ(TYRNGetActionItemFactory()->popupItem(window, "Pop", WUXResList(wuxEnd))->GetClassIndex(), 21);

  // The window goes before the display it was made on, and the former factories return last so
  // that later cases in this process find the seams as they were.
  window->DestroyNow();
  delete display;
  WUXSetActionButtonFactory(formerButtons);
  TYRNSetActionItemFactory(formerItems);
  WUSetElementFactories(formerElements);
  PANSetWidgetFactories(formerPanels);
}

// The bars and the preference store share process-wide state.
TEST(WidgetFactories, ActionsMakeDefinitionsAndTheBarsKeepTheirEntriesInThePreferences) {
  IN_FRESH_PROCESS([] {
    TempDir dir;
    ScopedEnv user("ZYQUSER", dir.path().c_str());
    ScopedEnv group("ZYQGROUP", dir.file("none").c_str());
    ScopedEnv master("ZYQMASTER", dir.file("none").c_str());
    const std::string file = dir.file("brisel.prf");
    // Three numbered entries: Save first, Open second, and Gone, for which no definition is ever
    // made.
    WriteFile(file,
              "Main*ButconDefn*1: Main-Save\nMain*ButconDefn*2: Main-Open\nMain*ButconDefn*3: Main-Gone\n"
              "Other: x\n");
    InstallWidgetFactories();
    // Whatever preferences were loaded before are dropped first, so that WPrefInit reads the file
    // just written, with the environment variables already pointing at the test's directory.
    WPrefFree();
    WPrefInit("brisel", nullptr);
    auto* display = new WUXDisplay("Screen", wuxEnd);
    auto* window = new WUXWindow(display, "W", wuxEnd);
    auto* bar = new YXTButconBar(window, "Main", wuxEnd);
    const TYRNActionItemFactory* items = TYRNGetActionItemFactory();
    ASSERT_NE(items->buttonDefinition, nullptr);
    EXPECT_STREQ(items->barName(bar), "Main");
    // Open is defined before Save, the reverse of the file's order, so that the order checked
    // later cannot come from the order of creation.
    XOMEvObject* open = items->buttonDefinition(bar, "Main-Open", WUXResList(wuxText, "Open", wuxEnd));
    XOMEvObject* save = items->buttonDefinition(bar, "Main-Save", WUXResList(wuxText, "Save", wuxEnd));
    ASSERT_NE(open, nullptr);
    EXPECT_STREQ(open->GetClassName(), "YXTButconDefn");
    // The lookup ignores case: "main-open" finds the definition named "Main-Open".
    EXPECT_EQ(items->findButtonDefinition(bar, "main-open"), open);
    EXPECT_EQ(items->findButtonDefinition(bar, "Main-None"), nullptr);
    // A bar built after the preferences were applied shows their order.
    bar->DestroyNow();
    // Open is passed first here too, yet the file's number 1 puts Save at index 0. The count is 2
    // and not 3 because the entry for Gone has no definition to show.
    bar = new YXTButconBar(window, "Main", wuxElement, open, wuxElement, save, wuxEnd);
    ASSERT_EQ(bar->GetButcons().GetCount(), 2);
    EXPECT_STREQ(static_cast<YXTButcon*>(bar->GetButcons()[0])->GetDefinition()->GetName(), "Main-Save");
    // With Open removed, the save writes Save alone as number 1. Open and the unmatched Gone both
    // leave the file, while the unrelated "Other" line is kept.
    bar->RemoveButcon(static_cast<YXTButconDefn*>(open), 1);
    WPrefSave();
    EXPECT_EQ(ReadFile(file), "AuxilaryTarget: brisel\nOther: x\nMain*ButconDefn*1: Main-Save\n");
    window->DestroyNow();
    delete display;
  });
}

}  // namespace

}  // namespace widgetfactories_test
