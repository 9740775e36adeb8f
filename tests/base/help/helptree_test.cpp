/*
 * Builds small dn trees by hand and checks the operations on them: deleting and unlinking, copying
 * and level shifting, trimming text nodes and loading a plain text file, along with the string
 * helpers for brace arguments and labels. Node creates a child and fills it in, and Children reads
 * a child list back as texts while checking the parent links. The tests own the trees they build
 * and delete them before ending, so a memory checker can report a leak or a double free. No tree
 * passes from one test to another.
 */
#include "base/help/helptree.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "testsupport.h"

namespace helptree_test {

namespace {

dn* Node(dn* parent, uint32_t type, const char* text, int level = 0) {
  dn* node = NewDNode(parent, type);
  SetDNodeText(node, text);
  node->level = level;
  return node;
}

// The texts of a node's children, in order.
std::vector<std::string> Children(const dn* node) {
  std::vector<std::string> texts;
  for (const dn* c = node->child; c; c = c->next) {
    // A node can sit in the right place in the list and still point at the wrong parent, so the
    // back link is checked too.
    EXPECT_EQ(c->parent, node);
    texts.push_back(c->text ? c->text : "");
  }
  return texts;
}

}  // namespace

TEST(HelpTree, DeleteRelinksSiblingsAndFreesWholeForests) {
  dn* root = Node(nullptr, DN_TOPIC, "ROOT");
  Node(root, DN_TEXT, "a");
  dn* middle = Node(root, DN_TOPIC, "b", 1);
  Node(middle, DN_TEXT, "inside b");
  Node(root, DN_TEXT, "c");
  // Takes "inside b" along with its parent and must join "a" directly to "c".
  DeleteDNode(middle);
  EXPECT_EQ(Children(root), (std::vector<std::string>{"a", "c"}));
  // Appending after the last child went or was taken out.
  DeleteDNode(root->child->next);
  Node(root, DN_TEXT, "d");
  dn* taken = Node(root, DN_TEXT, "e");
  // Unlinking only detaches the node: it stays allocated and belongs to the test, which deletes it
  // separately below.
  UnlinkDNode(taken);
  Node(root, DN_TEXT, "f");
  EXPECT_EQ(Children(root), (std::vector<std::string>{"a", "d", "f"}));
  DeleteDNode(taken);
  // A forest with several trees goes at once; the sanitizer sees every byte.
  dn* forest = InitHelpTrees();
  EXPECT_EQ(forest->type, DN_FOREST_ROOT);
  for (const char* name : {"ONE", "TWO"}) {
    dn* tree = Node(forest, DN_TOPIC, name);
    Node(Node(tree, DN_TOPIC, "t", 1), DN_VERBATIM, "v");
  }
  // The old root is spliced in by hand as the forest's first child, so the single delete has to
  // free it together with ONE and TWO.
  UnlinkDNode(root);
  root->parent = forest;
  root->next = forest->child;
  forest->child = root;
  DeleteDNode(forest);
}

TEST(HelpTree, CopyAppendsSiblingsWithSubtreesAndShiftMovesTopicLevels) {
  dn* source = Node(nullptr, DN_TOPIC, "SRC");
  dn* first = Node(source, DN_TOPIC, "one", 4);
  Node(Node(first, DN_TOPIC, "one.a", 5), DN_TEXT, "deep");
  dn* title = NewDNode(source, DN_TITLE);
  const std::string longDescription(249, 'd');
  SetDNTitle(title, "name", longDescription.c_str());
  Node(source, DN_TEXT, "three");

  dn* target = Node(nullptr, DN_TOPIC, "DST");
  Node(target, DN_TEXT, "before");
  // Copies the given node and the siblings after it, subtrees included, behind "before", and
  // returns the first new node.
  dn* copy = CopyDNodeList(target, first);
  ASSERT_NE(copy, first);
  EXPECT_EQ(Children(target), (std::vector<std::string>{"before", "one", "name", "three"}));
  // The child list shows a title as its name alone, so the description needs its own check.
  EXPECT_EQ(std::string(DNTitleDescription(copy->next)), longDescription);
  EXPECT_EQ(std::string(copy->child->child->text), "deep");
  EXPECT_NE(copy->child, first->child);
  EXPECT_EQ(Children(source), (std::vector<std::string>{"one", "name", "three"}));
  EXPECT_EQ(CopyDNodeList(target, nullptr), nullptr);

  // Shifting the copy alone (its next cleared) leaves its siblings be.
  dn* savedNext = copy->next;
  copy->next = nullptr;
  ShiftDNodeLevels(copy, 2);
  copy->next = savedNext;
  // Levels 4 and 5 become 2 and 3, the text node stays at 0, and the source keeps its 4.
  EXPECT_EQ(copy->level, 2);
  EXPECT_EQ(copy->child->level, 3);
  EXPECT_EQ(copy->child->child->level, 0);
  EXPECT_EQ(first->level, 4);
  // Counts "one", "one.a" and "deep", but not the siblings of the node.
  EXPECT_EQ(DNodeTextLength(first, 0), 3u + 5u + 4u);
  // Deleting both trees would free twice anything the copy shared with its source.
  DeleteDNode(source);
  DeleteDNode(target);
}

TEST(HelpTree, TextHelpersFollowTheirExamples) {
  char out[64];
  const char* title = "@title{NAME}{The description}\n";
  EXPECT_EQ(GetBraceArgument(title, out, 2, sizeof out), 1);
  EXPECT_STREQ(out, "The description");
  // Old content shows that a missing argument empties the buffer instead of leaving it alone.
  std::strcpy(out, "stale");
  EXPECT_EQ(GetBraceArgument(title, out, 3, sizeof out), 0);
  EXPECT_STREQ(out, "");
  // An unclosed brace takes the rest of the string, newline included.
  EXPECT_EQ(GetBraceArgument("@include{A|B\n", out, 1, sizeof out), 1);
  EXPECT_STREQ(out, "A|B\n");
  EXPECT_EQ(GetBraceArgument("@keyword{}", out, 1, sizeof out), 1);
  EXPECT_STREQ(out, "");
  // A brace with nothing after it counts as no argument, while "{}" above is a found, empty one.
  EXPECT_EQ(GetBraceArgument("@keyword{a}{", out, 2, sizeof out), 0);
  char small[4];
  // Four bytes hold three characters and the terminator; a cut argument still returns 1.
  EXPECT_EQ(GetBraceArgument("{abcdef}", small, 1, sizeof small), 1);
  EXPECT_STREQ(small, "abc");

  char names[][16] = {"PRINT()", "PRINT(x)", "()", "P"};
  const char* stripped[] = {"PRINT", "PRINT(x)", "", "P"};
  for (int i = 0; i < 4; ++i) EXPECT_STREQ(StripEmptyParens(names[i]), stripped[i]);

  const char* label = nullptr;
  const char* rest = nullptr;
  EXPECT_EQ(SplitFieldLabel("  Name: value", &label, &rest), 1);
  EXPECT_STREQ(label, "Name");
  EXPECT_STREQ(rest, "value");
  // Without a colon the label becomes an empty string, not null, and the rest is the whole line.
  EXPECT_EQ(SplitFieldLabel("no colon here", &label, &rest), 0);
  EXPECT_STREQ(label, "");
  EXPECT_STREQ(rest, "no colon here");

  EXPECT_TRUE(IsBlankLine(""));
  EXPECT_TRUE(IsBlankLine(" \t\n"));
  EXPECT_FALSE(IsBlankLine("  x\n"));
}

TEST(HelpTree, MassageVerbatimTrimsBlankLinesAndDropsEmptyNodes) {
  dn* root = Node(nullptr, DN_TOPIC, "ROOT");
  // Blank lines go at both ends and so do the blanks after "text", but the indentation of the
  // first real line stays, since it matters in verbatim text.
  dn* kept = Node(root, DN_VERBATIM, "\n  \n   text  \n\n");
  Node(root, DN_TEXT, " \n\t\n");
  dn* topic = Node(root, DN_TOPIC, "t", 1);
  Node(topic, DN_VERBATIM, "\n");
  Node(topic, DN_TEXT, "para\n");
  EXPECT_EQ(MassageVerbatim(root), 0);
  EXPECT_STREQ(kept->text, "   text\n");
  EXPECT_EQ(Children(root), (std::vector<std::string>{"   text\n", "t"}));
  EXPECT_EQ(Children(topic), (std::vector<std::string>{"para\n"}));
  // A program's name line before a short title goes.
  dn* program = NewDNode(nullptr, DN_TOPIC);
  Node(program, DN_VERBATIM, "PROG");
  Node(program, DN_TEXT, "body");
  DropProgramName(program);
  EXPECT_EQ(Children(program), (std::vector<std::string>{"body"}));
  DeleteDNode(program);
  DeleteDNode(root);
}

TEST(HelpTree, PlainTextFilesBecomeOneVerbatimTopic) {
  TempDir dir;
  struct Case {
    const char* bytes;
    const char* text;
  } cases[] = {{"one\r\ntwo\r\n", "one\ntwo\n"}, {"one\ntwo\n", "one\ntwo\n"}, {"", ""}};
  for (const Case& c : cases) {
    const std::string path = dir.file("topic.txt");
    WriteFile(path, c.bytes);
    dn* tree = HLPReadTextFile(path.c_str());
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->type, DN_TOPIC);
    EXPECT_EQ(std::string(tree->text), path);
    ASSERT_NE(tree->child, nullptr);
    EXPECT_EQ(tree->child->type, DN_VERBATIM);
    EXPECT_STREQ(tree->child->text, c.text);
    EXPECT_EQ(tree->child->next, nullptr);
    DeleteDNode(tree);
  }
  // A missing file gives null, unlike the empty file above, which gives a topic with an empty
  // verbatim child.
  EXPECT_EQ(HLPReadTextFile(dir.file("missing.txt").c_str()), nullptr);
}

}  // namespace helptree_test
