/*
 * Checks a reader that cuts a text file into named sections, and the three ways a section's lines
 * are read: by key, by walking the keys, and as a parse tree. Each case writes its text to a
 * temporary file, opens it again and reads it through a SectionFile. Walks over sections and keys
 * keep their position between calls, so the order of the expectations matters.
 */
#include "cv/layout/sectionfile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/xom/parsetree.h"
#include "testsupport.h"

namespace sectionfile_test {
namespace {

// Owns a string the section allocated and frees it with the temporary, so a lookup fits in one
// expectation. A null result reads as "(null)", because building a std::string from null is
// undefined.
struct Text {
  char* text;
  explicit Text(char* t) : text(t) {}
  ~Text() { std::free(text); }
  std::string str() const { return text ? text : "(null)"; }
};

// Reads the text as a file of '[' ']' sections with "=" and ";#".
struct Reader {
  TempDir dir;
  FILE* file = nullptr;
  std::unique_ptr<SectionFile> sections;
  explicit Reader(const std::string& content) {
    const std::string path = dir.file("styles.qst");
    FILE* out = std::fopen(path.c_str(), "w");
    std::fputs(content.c_str(), out);
    std::fclose(out);
    file = std::fopen(path.c_str(), "r");
    sections = std::make_unique<SectionFile>(file, '[', ']', "=", ";#");
  }
  // The sections were built on this FILE, so they end before it is closed.
  ~Reader() {
    sections.reset();
    if (file) std::fclose(file);
  }
};

TEST(SectionFile, SectionsAreNamedByTheirLineAndLinesBeforeTheFirstAreDropped) {
  Reader reader(
      "stray=1\n"
      "[QuickStyles1.00]\n"
      "Count=2\n"
      "[]\n"
      "Under=previous\n"
      "[abc\n"
      "Name=Town\n");
  ASSERT_EQ(reader.sections->GetSectionCount(), 2);
  FileSection* first = reader.sections->NextSection();
  ASSERT_NE(first, nullptr);
  EXPECT_STREQ(first->GetName(), "QuickStyles1.00");
  // The two lines are Count=2 and Under=previous; the [] between them neither counts nor ends the
  // section.
  EXPECT_EQ(first->GetLineCount(), 2) << "an empty name starts nothing";
  EXPECT_EQ(Text(first->GetValue("stray")).str(), "(null)");
  FileSection* second = reader.sections->NextSection();
  ASSERT_NE(second, nullptr);
  // "[abc" has no closing bracket and still starts a section, named by the rest of the line.
  EXPECT_STREQ(second->GetName(), "abc");
  EXPECT_EQ(reader.sections->NextSection(), nullptr);
  EXPECT_EQ(reader.sections->NextSection(), first) << "the walk starts again";
  reader.sections->RewindSections();
  EXPECT_EQ(reader.sections->NextSection(), first);
}

TEST(SectionFile, ValuesMatchTheWholeKeyAndCommentsAreSkipped) {
  Reader reader(
      "[Styles]\n"
      "Names=Both\n"
      "name=Town\n"
      "\n"
      "; a comment\n"
      "# another\n");
  FileSection* section = reader.sections->NextSection();
  ASSERT_NE(section, nullptr);
  EXPECT_EQ(Text(section->GetValue("Name")).str(), "Town") << "not the Names line; case ignored";
  EXPECT_EQ(Text(section->GetValue("NAMES")).str(), "Both");
  EXPECT_EQ(Text(section->GetValue("Missing")).str(), "(null)") << "comments at the end are not read past";
  EXPECT_EQ(Text(section->GetValue("; a")).str(), "(null)");

  const char* keys[] = {"Names", "name", nullptr, "Names"};
  // The null in the list is the end of the walk, reported once; the next call begins again at
  // Names.
  for (const char* key : keys) EXPECT_EQ(Text(section->GetNextKey(0)).str(), key ? key : "(null)");
  // A nonzero argument rewinds and answers null. The loop stopped after Names, so without the
  // rewind the next key would be name.
  EXPECT_EQ(section->GetNextKey(1), nullptr);
  EXPECT_EQ(Text(section->GetNextKey(0)).str(), "Names");
  section->GetNextKey(1);
}

TEST(SectionFile, TheTreeIsBuiltOnceFromTheFirstIndexGiven) {
  Reader reader(
      "[Styles]\n"
      "Version=1\n"
      "(Styles SubTree\n"
      "  (Count Integer 2)\n"
      ")\n"
      "(Other SubTree\n"
      "  (Count Integer 3)\n"
      ")\n");
  FileSection* section = reader.sections->NextSection();
  ASSERT_NE(section, nullptr);
  // Index 1 steps over the Version=1 line to where the tree text begins.
  PTNSubTree* tree = section->GetTree(nullptr, 1);
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(tree->GetChildAsInteger("Count"), 2);
  // The index 3 has no effect, since the tree already exists; the name picks the subtree.
  PTNSubTree* other = section->GetTree("Other", 3);
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(other->GetChildAsInteger("Count"), 3);
  EXPECT_EQ(section->GetTree(nullptr, 5), tree) << "the same tree";
  EXPECT_EQ(section->GetTree("Nothing", 1), nullptr);
}

TEST(SectionFile, AnEmptyOrMissingFileHasNoSections) {
  Reader reader("");
  EXPECT_EQ(reader.sections->GetSectionCount(), 0);
  EXPECT_EQ(reader.sections->NextSection(), nullptr);
  SectionFile none(nullptr, '[', ']', "=", ";#");
  EXPECT_EQ(none.GetSectionCount(), 0);
}

}  // namespace
}  // namespace sectionfile_test
