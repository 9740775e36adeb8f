#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/low/directory.h"
#include "base/low/diskfile.h"
#include "base/low/heap.h"
#include "base/low/nls.h"
#include "base/omxrst/artpart.h"
#include "base/omxrst/artregistry.h"
#include "base/omxrst/artstyle.h"
#include "base/render/objects/tyrnregistry.h"
#include "cv/mapmodel/rst.h"
#include "cv/mapmodel/rstmgr.h"
#include "styletablefixture.h"

namespace rstclipboard_test {

namespace {

using styletabletest::kStyleLayer;
using styletabletest::StyleFileProject;

// The application clipboard as far as the style tables use it: a list of
// entries with a scan by kind. It releases its tables when emptied.
struct StandInClipBoard {
  static inline std::vector<TKVClipBoardEntry*> entries;
  static inline size_t cursor = 0;
  static void Reset() {
    // The registry confirms an entry as an RST before it is destroyed; one it does not confirm is
    // only dropped from the list.
    for (TKVClipBoardEntry* entry : entries)
      if (GetTYRNRegistry()->Verify(static_cast<RST*>(entry), "RST")) static_cast<RST*>(entry)->DestroyNow();
    // The pointers are dropped with their tables, so a second Reset, such as the destructor's,
    // finds nothing to destroy twice.
    entries.clear();
    cursor = 0;
  }
  static void Add(TKVClipBoardEntry* entry) { entries.push_back(entry); }
  // Only rewinds the scan: the entries stay until Reset.
  static void Clear() { cursor = 0; }
  static int HasKind(int kind) {
    // The rewind lets a NextOfKind loop that follows start at the first entry, whatever an earlier
    // scan had reached.
    cursor = 0;
    for (TKVClipBoardEntry* entry : entries)
      if (entry->nKind == kind) return 1;
    return 0;
  }
  // Each call resumes behind the last entry returned and steps over other kinds. After null the
  // cursor stands at the end, so another scan needs Clear or HasKind first.
  static TKVClipBoardEntry* NextOfKind(int kind) {
    while (cursor < entries.size())
      if (TKVClipBoardEntry* entry = entries[cursor++]; entry->nKind == kind) return entry;
    return nullptr;
  }
  StandInClipBoard() {
    // Static storage keeps the address valid for as long as the hooks are registered, which is
    // longer than the constructor runs.
    static const TKVClipBoardHooks hooks{Reset, Add, Clear, HasKind, NextOfKind};
    TKVSetClipBoardHooks(&hooks);
  }
  ~StandInClipBoard() {
    // Entries are released while the hooks are still in place; afterwards the library has no
    // clipboard.
    Reset();
    TKVSetClipBoardHooks(nullptr);
  }
};

// A table with group 0 and one style per (code, key), each of the given
// primitives' parts.
RSTIndirect* Table(int isVector, std::vector<std::pair<int, const char*>> styles, std::vector<int> primitives = {}) {
  auto* table = new RSTIndirect(isVector, "Table", 0);
  RSTMgr::Instance()->RegisterRST(table);
  table->CreateGroup("Group", 0, 0);
  for (const auto& style : styles) {
    // The style must be in the table before its parts, because AddPart finds it by code.
    table->AddStyle(ARTBuildStyle(style.second, style.first, 0, 0, nullptr), style.second, 0);
    // A fresh priority each time: a built part equal to one a style holds
    // would be that style's pooled record.
    static int priority = 100;
    for (int primitive : primitives) table->AddPart(style.first, ARTBuildPart(++priority, primitive, 0, nullptr), 0);
  }
  return table;
}

// Lists the primitives in part order. An unknown code and a style without parts both give an empty
// list.
std::vector<int> Primitives(const RSTAbstract* table, int code) {
  std::vector<int> ids;
  const ARTStyle_t* style = table->GetStyleById(code);
  for (int i = 0; style && i < style->partCount; ++i) ids.push_back(ARTGetPart(style, i)->primitive);
  return ids;
}

TEST(StyleClipboard, PastingAStyleAgainGivesNumberedCopyKeys) {
  IN_FRESH_PROCESS([] {
    ARTInitSystem();
    StandInClipBoard clipboard;
    TYRNOwned<RSTIndirect> source(Table(1, {{3, "K"}}, {1010}));
    TYRNOwned<RSTIndirect> target(Table(1, {{7, "K"}}));
    // Kind 6 carries a whole style, here the one with code 3; below, 7 carries a style's parts, 9
    // a single part and 5 a group.
    ASSERT_EQ(source->CopyToClipboard(6, 3, 0, nullptr), 1);
    ASSERT_EQ(target->CanPaste(6), 1);
    // One copy serves all three pastes, since pasting leaves the entry on the clipboard. The
    // numbered keys end in a space, which the lookup has to match.
    for (const char* key : {"Copy of K", "Copy (2) of K ", "Copy (3) of K "}) {
      ASSERT_EQ(target->PasteFromClipboard(6, 0, 0), 1);
      const int code = target->GetREPCodeByKey(key);
      ASSERT_GE(code, 0) << "'" << key << "'";
      EXPECT_EQ(Primitives(target.get(), code), std::vector<int>{1010}) << key;
    }
    // The target's own K plus three pasted copies.
    EXPECT_EQ(target->GetNumREPStyles(), 4);
    EXPECT_EQ(target->PasteFromClipboard(9, 0, 7), 0) << "no part on the clipboard";
  });
}

TEST(StyleClipboard, CuttingAStylesPartsAndPastingThemReplacesTheTargetsParts) {
  IN_FRESH_PROCESS([] {
    ARTInitSystem();
    StandInClipBoard clipboard;
    TYRNOwned<RSTIndirect> source(Table(1, {{3, "Road"}}, {1010, 25}));
    TYRNOwned<RSTIndirect> other(Table(1, {{5, "Path"}}, {40}));
    ASSERT_EQ(source->CutToClipboard(7, 3, 0, nullptr), 1);
    EXPECT_EQ(Primitives(source.get(), 3), std::vector<int>{}) << "the style stays, without parts";
    ASSERT_EQ(other->PasteFromClipboard(7, 0, 5), 1);
    // The pasted pair takes the place of the former 40 and keeps its order.
    EXPECT_EQ(Primitives(other.get(), 5), (std::vector<int>{1010, 25}));
    // One part more, to the end of the style.
    ASSERT_EQ(other->CopyToClipboard(9, 0, 5, nullptr), 1);
    ASSERT_EQ(other->PasteFromClipboard(9, 0, 5), 1);
    // Part 0 of style 5 was copied, so a second 1010 follows 25; unlike kind 7, kind 9 replaces
    // nothing.
    EXPECT_EQ(Primitives(other.get(), 5), (std::vector<int>{1010, 25, 1010}));
    EXPECT_EQ(source->CutToClipboard(6, 99, 0, nullptr), 0) << "a missing style";
  });
}

TEST(StyleClipboard, ARasterTablesContentCannotBePastedIntoAVectorTable) {
  IN_FRESH_PROCESS([] {
    ARTInitSystem();
    {
      // Without a clipboard a cut keeps what it could not put anywhere.
      TYRNOwned<RSTIndirect> table(Table(0, {{3, "Water"}}));
      EXPECT_EQ(table->CutToClipboard(6, 3, 0, nullptr), 0);
      EXPECT_NE(table->GetStyleById(3), nullptr);
    }
    // Constructed only now, so that the cut in the block above ran with no hooks set.
    StandInClipBoard clipboard;
    TYRNOwned<RSTIndirect> raster(Table(0, {{3, "Water"}}));
    TYRNOwned<RSTIndirect> otherRaster(Table(0, {}));
    TYRNOwned<RSTIndirect> vector(Table(1, {}));
    ASSERT_EQ(raster->CopyToClipboard(6, 3, 0, nullptr), 1);
    EXPECT_EQ(vector->CanPaste(6), 0);
    EXPECT_EQ(otherRaster->CanPaste(6), 1);
    EXPECT_EQ(otherRaster->CanPaste(5), 0) << "no group on the clipboard";
  });
}

TEST(StyleTableUtilities, PartLabelsCountEachPrimitiveWithinAStyle) {
  IN_FRESH_PROCESS([] {
    ARTInitSystem();
    TYRNOwned<RSTIndirect> table(Table(1, {{3, "A"}, {4, "B"}}, {1010, 1010}));
    std::vector<std::string> labels;
    for (int code : {3, 4})
      for (int i = 0; i < 2; ++i) {
        // GetPartLabel returns heap text the caller must free, hence the HeapText.
        HeapText label(table->GetPartLabel(table->GetStyleById(code), i));
        labels.push_back(label ? label.get() : "(null)");
      }
    EXPECT_EQ(labels,
              (std::vector<std::string>{"Line - Solid #1", "Line - Solid #2", "Line - Solid #1", "Line - Solid #2"}));
    EXPECT_EQ(table->GetPartLabel(table->GetStyleById(3), 2), nullptr) << "no such part";
  });
}

TEST(StyleTableUtilities, ClassificationAttributesBelongToClassificationTablesOnly) {
  IN_FRESH_PROCESS([] {
    ARTInitSystem();
    TYRNOwned<RSTIndirect> table(Table(1, {}));
    EXPECT_EQ(table->SetClassificationClassCount(5), 0);
    EXPECT_EQ(table->GetClassificationClassCount(), 0);
    EXPECT_EQ(table->GetClassificationMethod(), -1);
    // Until this call the setters refuse with 0 and the method reads as -1.
    table->SetClassificationRST();
    ASSERT_EQ(table->SetClassificationClassCount(5), 1);
    EXPECT_EQ(table->SetClassificationClassCount(0), 0) << "at least one class";
    // The refused 0 left the earlier count in place.
    EXPECT_EQ(table->GetClassificationClassCount(), 5);
    ASSERT_EQ(table->SetClassificationMethod(2), 1);
    ASSERT_EQ(table->SetClassificationValue(9), 1);
    ASSERT_EQ(table->SetClassificationOption(1), 1);
    EXPECT_EQ(table->GetClassificationMethod(), 2);
    EXPECT_EQ(table->GetClassificationValue(), 9);
    EXPECT_EQ(table->GetClassificationOption(), 1);
    EXPECT_EQ(table->GetModifiedFlag(), 1);
  });
}

TEST(StyleTableUtilities, UnitNamesAndTableFileNames) {
  IN_FRESH_PROCESS([] {
    ARTInitSystem();
    TYRNOwned<RSTIndirect> table(Table(1, {}));
    // Indexed by unit: 1 to 4 have names, while 0 and 5 lie just outside and give null.
    const char* expected[] = {nullptr, "@@Millimeters", "@@Meters", "@@Feets", "@@Inches", nullptr};
    for (int unit = 0; unit <= 5; ++unit) {
      table->SetRstUnit(REPUnits_t{1, unit});
      if (expected[unit])
        EXPECT_STREQ(table->GetUnitName(), NLSLookup(expected[unit])) << unit;
      else
        EXPECT_EQ(table->GetUnitName(), nullptr) << unit;
    }
    const std::string cwd = IMPGetCWD();
    struct Case {
      const char* project;
      const char* defaultName;
      const char* suffix;
      const char* extension;
      std::string expected;
    } cases[] = {
        {"<unnamed project>", nullptr, nullptr, nullptr, cwd + "/new_rst.rst"},
        {"<Unnamed Project>", "mine.rst", "x", "rst", cwd + "/mine.rst"},
        {"/data/maps/city.prj", nullptr, "styles", "rst", "/data/maps/city_styles.rst"},
        {"/data/maps/city.prj", nullptr, nullptr, "rst", "/data/maps/city.rst"},
    };
    // An unnamed project, matched in either case, uses the working directory and takes the default
    // name whole, ignoring suffix "x". A named one loses ".prj" and gains "_styles" and ".rst".
    for (const Case& c : cases) {
      HeapText name(MakeRSTFileName(c.project, c.defaultName, c.suffix, c.extension));
      EXPECT_EQ(std::string(name ? name.get() : "(null)"), c.expected) << c.project;
    }
  });
}

TEST(StyleTableUtilities, ANewSymbolFileGoesBesideTheTablesFileNumberedWhenTaken) {
  IN_FRESH_PROCESS([] {
    StyleFileProject project;
    const int fileId = project.Files()->OpenFile(project.path.c_str(), "r+");
    ASSERT_NE(fileId, -1);
    RSTIndirect* table = RSTMgr::GetIndirectRSTForFile(fileId, kStyleLayer);
    ASSERT_NE(table, nullptr);
    const int first = table->AddSymbolFile(nullptr, 60);
    ASSERT_GE(first, 0);
    EXPECT_STREQ(table->GetSymbolFileName(first), project.dir.file("NewSymbol.sym").c_str());
    // Taken by the table, and on disk: both are passed over.
    WriteFile(project.dir.file("NewSymbol(2).sym"), "");
    // NewSymbol.sym and NewSymbol(2).sym are both taken, so the number goes up to 3.
    const int second = table->AddSymbolFile(nullptr, 60);
    ASSERT_GE(second, 0);
    EXPECT_NE(second, first);
    EXPECT_STREQ(table->GetSymbolFileName(second), project.dir.file("NewSymbol(3).sym").c_str());
    table->DestroyNow();
  });
}

}  // namespace

}  // namespace rstclipboard_test
