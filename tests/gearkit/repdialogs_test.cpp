/*
 * Runs the value, font, parameter and symbol dialogs with posted clicks and typing, and checks
 * both the result and the flag that says whether anything changed. The value dialogs and the
 * parameter edit do their work in the constructor, the font dialog in Run; these block, so the
 * steps are posted beforehand. The symbol list does not block: Show returns at once, the test
 * clicks directly, and a callback reports the closing.
 */
#include "gearkit/repdialogs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/omxrst/artpart.h"
#include "base/omxrst/artregistry.h"
#include "base/omxrst/artstyle.h"
#include "base/omxrst/artsymbols.h"
#include "gearkit/compat.h"
#include "legacyfixture.h"
#include "symbolfile.h"
#include "wux/list.h"
#include "wux/parent.h"

namespace repdialogs_test {

namespace {

// "Child|Grandchild" inside the newest window of the name: the windows of
// earlier questions may not be gone yet.
WUXElement* InNewest(const char* window, const char* path) {
  const WUXArray& children = WUGetPrimaryDisplay()->GetChildren();
  for (int i = children.GetCount() - 1; i >= 0; --i) {
    auto* element = static_cast<WUXElement*>(children[i]);
    if (std::string(element->GetName()) == window) return static_cast<WUXParent*>(element)->FindElement(path);
  }
  return nullptr;
}

// Returns a step instead of acting, because the window does not exist yet when the steps are
// posted; the lookup happens when the step runs. The capture copies just the pointers, so the
// strings must outlive the step, as literals do.
std::function<void()> Click(const char* window, const char* button) {
  return [=] {
    WUXElement* element = InNewest(window, button);
    ASSERT_NE(element, nullptr) << button;
    element->SendEvent(new WUXSelectEvent);
  };
}

std::function<void()> Type(const char* text) {
  return [=] {
    WUXElement* field = InNewest("REPDlgW", "REPDlgA|REPDlgTF");
    ASSERT_NE(field, nullptr);
    field->SetText(text, 1);
  };
}

std::function<void()> Choose(const char* window, const char* group, int index) {
  return [=] {
    WUXElement* radio = InNewest(window, group);
    ASSERT_NE(radio, nullptr) << group;
    radio->SetSelection(index, 1, 0);
  };
}

// Works off pending events, so that what one dialog leaves behind does not reach into the next
// case.
void Settle() { WUEnsureDispatcher()->DispatchLoop(EvLow); }

TEST_F(LegacyTest, ValueDialogsTakeWhatWasConfirmed) {
  IN_FRESH_PROCESS([] {
    StartLayer();
    // One third has no short decimal form, so the exact comparison below fails if the default is
    // read back from the field's text.
    const double third = 1.0 / 3.0;
    struct RealCase {
      std::vector<std::function<void()>> steps;
      double expected;
      int confirmed;
    } reals[] = {
        // The default exactly, not rounded to what the field shows.
        {{Click("REPDlgW", "DefaultB"), Click("REPDlgW", "DoneB")}, third, 1},
        {{Type("2.1234567"), Click("REPDlgW", "DoneB")}, 2.123457, 1},
        {{Type("7"), Click("REPDlgW", "CancelB")}, 1.5, 0},
        {{Type(""), Click("REPDlgW", "DoneB")}, 1.5, 0},
    };
    // The start value 1.5 differs from the default and from what is typed, so it shows that
    // nothing was written. Cancel and an empty field both keep it, while 2.1234567 arrives rounded
    // as 2.123457.
    for (RealCase& c : reals) {
      double value = 1.5;
      Post(c.steps);
      REPRealDialog dialog(nullptr, "Width", value, third, 0, 10);
      EXPECT_EQ(value, c.expected);
      EXPECT_EQ(dialog.confirmed, c.confirmed);
      Settle();
    }
    // Out of range: the check's own words, and the value stays.
    double value = 1.5;
    Post({Type("50"), Click("REPDlgW", "DoneB")});
    {
      REPRealDialog dialog(nullptr, "Width", value, third, 0, 10);
      EXPECT_EQ(dialog.confirmed, 0);
    }
    EXPECT_EQ(value, 1.5);
    EXPECT_NE(TakeFieldWarning(), "");

    int count = 5;
    // The default replaces the typed 8, so Done confirms 3.
    Post({Type("8"), Click("REPDlgW", "DefaultB"), Click("REPDlgW", "DoneB")});
    { REPIntegerDialog dialog(nullptr, "Count", count, 3, 0, 10); }
    EXPECT_EQ(count, 3);
    Settle();

    // A change of case is no change.
    std::string text = "Arial";
    struct TextCase {
      const char* typed;
      const char* expected;
      int confirmed;
    } texts[] = {{"ARIAL", "Arial", 0}, {"Times", "Times", 1}};
    // Both cases share text: the second starts from "Arial" because the first leaves it alone.
    for (const TextCase& c : texts) {
      Post({Type(c.typed), Click("REPDlgW", "DoneB")});
      REPTextDialog dialog(nullptr, "Text", text, "Arial");
      EXPECT_EQ(text, c.expected);
      EXPECT_EQ(dialog.confirmed, c.confirmed);
      Settle();
    }
  });
}

TEST_F(LegacyTest, TheFontDialogCountsOnlyANewFontAsAChange) {
  IN_FRESH_PROCESS([] {
    StartLayer();
    // An entry is a name, optionally with a tab and a group. The list shows names of the current
    // font's group, plus untagged ones beside the Western fonts. The result is an index into these
    // entries, not a row: row 2 of Arial, Plain, Times is Times, entry 3.
    const char* entries[] = {"Arial\tWestern", "Plain", "Kai\tChinese", "Times\tWestern", nullptr};
    StringList fonts = DuplicateStringList(const_cast<char**>(entries));
    struct Case {
      const char* current;
      int row;  // -1: the row the dialog selected
      int result, changed;
      std::vector<std::string> shown;
    } cases[] = {
        {"Plain", -1, 1, 0, {"Arial", "Plain", "Times"}},
        {"Plain\tWestern", 2, 3, 1, {"Arial", "Plain", "Times"}},
        {"Kai\tChinese", -1, 2, 0, {"Kai"}},
        // A font the list does not hold: whatever is chosen is new.
        {"Gone", -1, 0, 1, {"Arial", "Plain", "Times"}},
    };
    for (const Case& c : cases) {
      std::vector<std::string> shown;
      const int row = c.row;
      Post({[&shown, row] {
              auto* list = static_cast<WUXList*>(InNewest("ListREPW", "ListREPA|ListREPLI"));
              ASSERT_NE(list, nullptr);
              for (char** n = list->GetList(); n && *n; ++n) shown.push_back(*n);
              // With -1 the selection stays untouched, so Done confirms the row the dialog chose
              // itself.
              if (row >= 0) list->SetSelection(row, 1, 0);
            },
            Click("ListREPW", "DoneB")});
      REPFontDialog dialog(nullptr, "Font", fonts, 0);
      EXPECT_EQ(InNewest("ListREPW", "DefaultB"), nullptr);
      EXPECT_EQ(dialog.Run(c.current, nullptr), c.result) << c.current;
      EXPECT_EQ(dialog.changed, c.changed) << c.current;
      EXPECT_EQ(shown, c.shown) << c.current;
      Settle();
    }
    Post({Click("ListREPW", "CancelB")});
    REPFontDialog dialog(nullptr, "Font", fonts, 0);
    // Cancel gives back the index of the current font, here 3.
    EXPECT_EQ(dialog.Run("Times\tWestern", nullptr), 3);
    EXPECT_EQ(dialog.changed, 0);
    DestroyStringList(fonts);
  });
}

TEST_F(LegacyTest, AParameterEditWritesTheResultIntoTheStyle) {
  IN_FRESH_PROCESS([] {
    StartLayer();
    ARTInitSystem();
    ARTPart_t* lineParts[] = {ARTBuildPart(1, 1010, 0, nullptr)};
    ARTStyle_t* line = ARTBuildStyle("line", 1, 0, 1, lineParts);
    ARTPart_t* textParts[] = {ARTBuildPart(1, 310, 0, nullptr)};
    ARTStyle_t* text = ARTBuildStyle("text", 2, 0, 1, textParts);

    struct Case {
      ARTStyle_t* style;
      int parameter;
      std::vector<std::function<void()>> steps;
      int changed;
    } cases[] = {
        {line, ART_PARAM_ENDSTYLE, {Choose("EnumREPW", "EnumREPA|EnumREPRM", 1), Click("EnumREPW", "CancelB")}, 0},
        {line, ART_PARAM_ENDSTYLE, {Choose("EnumREPW", "EnumREPA|EnumREPRM", 1), Click("EnumREPW", "DoneB")}, 1},
        {line, ART_PARAM_WIDTH, {Type("2.1234567"), Click("REPDlgW", "DoneB")}, 1},
        {text, ART_PARAM_ALIGNMENT, {Type("12.5"), Click("REPDlgW", "DoneB")}, 1},
        // A colour has no dialog here.
        {line, ART_PARAM_COLOR, {}, 0},
    };
    std::vector<int> ends;
    for (Case& c : cases) {
      // The colour case posts no steps: the edit has to return by itself, as nothing would answer
      // a dialog.
      Post(c.steps);
      REPParamEdit edit(nullptr, c.style, ARTGetPart(c.style, 0), c.parameter);
      EXPECT_EQ(edit.changed, c.changed) << c.parameter;
      // Read from line after each case, also when text was edited: 0 after the cancel, 1 after
      // Done, and still 1 after the later edits. The -1 would show a call that wrote nothing.
      int32_t end = -1;
      ARTGetStyleParam(line, 0, ART_PARAM_ENDSTYLE, &end);
      ends.push_back(end);
      Settle();
    }
    EXPECT_EQ(ends, (std::vector<int>{0, 1, 1, 1, 1}));
    double width = 0;
    ARTGetStyleParam(line, 0, ART_PARAM_WIDTH, &width);
    EXPECT_EQ(width, 2.123457);
    // A width given justifies the text to it.
    const ARTAnchor_t* anchor = nullptr;
    ARTGetStyleParam(text, 0, ART_PARAM_ALIGNMENT, &anchor);
    ASSERT_NE(anchor, nullptr);
    EXPECT_EQ(anchor->alignment, 3);
    EXPECT_EQ(anchor->value, 12.5);
    ARTDestroyStyle(line);
    ARTDestroyStyle(text);
  });
}

int gClosed = 0;
void ClosedCB(XOMEvent*) { ++gClosed; }

TEST_F(LegacyTest, TheSymbolListAnswersTheSymbolOfItsOwnFile) {
  IN_FRESH_PROCESS([] {
    StartLayer();
    ARTInitSystem();
    const std::vector<const char*> fields = {"REPCode", "GroupId", "TextString"};
    WriteSymbolFile("first.zyq", fields, {{1, "one"}, {2, "two"}});
    WriteSymbolFile("second.zyq", fields, {{7, "seven"}, {9, "nine"}});
    ARTStyleList_t* set = ARTAllocStyleList();
    ASSERT_EQ(ARTOpenSymbolDataSet(set, "first.zyq", "r"), 1);
    ASSERT_EQ(ARTOpenSymbolDataSet(set, "second.zyq", "r"), 1);

    auto* symbols = new SYMList(nullptr);
    AddCompatCallback(symbols, 1203, ClosedCB, nullptr);
    EXPECT_LT(symbols->Show(set, 1, "third.zyq"), 0);
    EXPECT_FALSE(symbols->GetWindow()->IsShowing());
    EXPECT_EQ(symbols->Show(set, 9, "second.zyq"), 1);
    auto* list = static_cast<WUXList*>(InNewest("SymbolW", "SymbolLST"));
    ASSERT_NE(list, nullptr);
    EXPECT_STREQ(list->GetList()[0], "    7  seven");
    // Id 9 is row 1 within second.zyq; counted through both files it would be row 3.
    EXPECT_EQ(list->GetSelection(), 1);
    list->SetSelection(0, 1, 0);
    // Click only builds the step; the second pair of parentheses runs it at once.
    Click("SymbolW", "SYMListDoneB")();
    EXPECT_EQ(gClosed, 1);
    EXPECT_EQ(symbols->GetSelectedId(), 7);
    EXPECT_EQ(symbols->changed, 1);
    EXPECT_FALSE(symbols->GetWindow()->IsShowing());
    // Cancel leaves the id shown.
    symbols->Show(set, 9, "second.zyq");
    // The list pointer from the first showing still serves, since Done hid the window and did not
    // destroy it.
    list->SetSelection(0, 1, 0);
    Click("SymbolW", "SYMListCancelB")();
    // The callback runs for Cancel as well as Done, so the call alone does not tell a caller which
    // it was.
    EXPECT_EQ(gClosed, 2);
    EXPECT_EQ(symbols->GetSelectedId(), 9);
    delete symbols;
    ARTDestroyStyleList(set);
  });
}

}  // namespace

}  // namespace repdialogs_test
