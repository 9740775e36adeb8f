// Characters, words, lines and paragraphs of the text model, measured with
// the fixed-advance test font: every character is 1 unit wide and 2 high.
#include <gtest/gtest.h>

#include <string>

#include "cv/editing/txtchar.h"
#include "cv/editing/txtconverter.h"
#include "cv/editing/txtdraw.h"
#include "cv/editing/txtline.h"
#include "cv/editing/txtparagraph.h"
#include "cv/editing/txtpool.h"
#include "txtfixture.h"

namespace {

struct FakeStore : TXTShapeStore {
  std::string text;
  int writes = 0;
  std::string ShapeText() override { return text; }
  int WriteShapeText(const char* t) override {
    text = t;
    ++writes;
    return 1;
  }
};

class TextModel : public ::testing::Test {
 protected:
  TextModel() : context(nullptr, &converter) { UseFixedFont(context); }
  TXTParagraph* Paragraph(const char* text = nullptr) {
    paragraph = std::make_unique<TXTParagraph>(&context, &allocator, &store, GDBVertex{0, 0, 0});
    converter.Create(&context, paragraph.get());
    if (text) paragraph->SetText(text);
    return paragraph.get();
  }
  void Type(const char* text) {
    for (const char* p = text; *p; ++p) {
      const char one[2] = {*p, 0};
      paragraph->InsertText(one);
    }
  }
  std::string Words(int line = 0) {
    std::string out;
    TXTLine* l = paragraph->LineAt(line);
    for (int i = 0; i < l->WordCount(); ++i) out += "[" + l->WordAt(i)->GetText() + "]";
    return out;
  }

  TXTConverter converter;
  TextDrawContext context;
  TXTAllocator allocator;
  FakeStore store;
  std::unique_ptr<TXTParagraph> paragraph;
};

}  // namespace

TEST_F(TextModel, ACharacterTakesTheCaretBeforeItAtItsExactMiddle) {
  TXTChar c;
  c.Init(&context, "a", {4, 0, 0});
  EXPECT_DOUBLE_EQ(c.Right(), 5);
  EXPECT_DOUBLE_EQ(c.Top(), 2);
  struct Case {
    double x;
    double caretX;
    int column;
  } cases[] = {{4.5, 4, 0}, {4.2, 4, 0}, {4.50001, 5, 1}, {5, 5, 1}};
  for (const Case& k : cases) {
    GDBVertex p{k.x, 1, 0};
    int column = 0;
    ASSERT_TRUE(c.CaretFromPoint(p, &column)) << k.x;
    EXPECT_DOUBLE_EQ(p.x, k.caretX) << k.x;
    EXPECT_DOUBLE_EQ(p.y, 0);
    EXPECT_EQ(column, k.column) << k.x;
  }
  GDBVertex outside{7, 1, 0};
  EXPECT_FALSE(c.CaretFromPoint(outside, nullptr));
  c.DropLastByte();
  EXPECT_STREQ(c.Bytes(), "a");
  c.AppendBytes("\xcc\x81");
  c.DropFirstByte();
  EXPECT_EQ(c.ByteCount(), 2);
  c.Transform(nullptr);
  EXPECT_DOUBLE_EQ(c.Left(), 4);
}

TEST_F(TextModel, ASelectionOverThreeLinesHighlightsFromTheStartToTheEnd) {
  // Three lines of four characters, baselines at 4, 2 and 0.
  TXTChar chars[3][4];
  for (int line = 0; line < 3; ++line)
    for (int i = 0; i < 4; ++i) chars[line][i].Init(nullptr, "x", {0, 0, 0});
  for (int line = 0; line < 3; ++line)
    for (int i = 0; i < 4; ++i) {
      chars[line][i].Init(&context, "x", {double(i), 4.0 - 2 * line, 0});
      chars[line][i].HighlightRange(1.6, 5, 2.4, 1, 0);
    }
  const int want[3][4] = {{0, 0, 1, 1}, {1, 1, 1, 1}, {1, 1, 0, 0}};
  for (int line = 0; line < 3; ++line)
    for (int i = 0; i < 4; ++i) EXPECT_EQ(chars[line][i].IsHighlighted(), want[line][i]) << line << "," << i;
  // On one line only the characters whose middles lie strictly inside.
  for (int i = 0; i < 4; ++i) chars[0][i].HighlightRange(2.5, 5, 0.5, 5, 1);
  EXPECT_EQ(chars[0][0].IsHighlighted(), 0);
  EXPECT_EQ(chars[0][1].IsHighlighted(), 1);
  EXPECT_EQ(chars[0][2].IsHighlighted(), 0);
}

TEST_F(TextModel, BlanksSplitAndJoinWords) {
  Paragraph("abcd");
  EXPECT_EQ(Words(), "[abcd]");
  paragraph->CaretLeft();
  paragraph->CaretLeft();
  Type(" ");
  EXPECT_EQ(Words(), "[ab][ ][cd]");
  EXPECT_EQ(paragraph->CaretIndex(), 3);
  // The words are laid one after the other.
  EXPECT_DOUBLE_EQ(paragraph->LineAt(0)->WordAt(2)->Left(), 3);
  paragraph->Backspace();
  EXPECT_EQ(Words(), "[abcd]");
  EXPECT_EQ(paragraph->CaretIndex(), 2);
  // A letter between two blanks splits the blank word the same way.
  Paragraph("a  b");
  paragraph->CaretHome();
  paragraph->CaretRight();
  paragraph->CaretRight();
  Type("x");
  EXPECT_EQ(Words(), "[a][ ][x][ ][b]");
  EXPECT_EQ(store.text, "a x b");
}

TEST_F(TextModel, LineEndsAnswerTheirCodes) {
  Paragraph("ab");
  TXTLine* line = paragraph->LineAt(0);
  EXPECT_EQ(line->Delete(), TXT_AT_LINE_END);
  line->CaretHome();
  EXPECT_EQ(line->Backspace(), TXT_AT_LINE_START);
  // At the start of the first line a backspace removes nothing.
  EXPECT_EQ(paragraph->Backspace(), TXT_AT_LINE_START);
  EXPECT_EQ(paragraph->GetText(), "ab");
  EXPECT_EQ(paragraph->CharCount(), 2);
}

TEST_F(TextModel, ReturnStartsALineWithABreakWordAndBackspaceJoinsThem) {
  Paragraph("ab");
  EXPECT_EQ(paragraph->InsertText("\r"), TXT_REFUSED);
  EXPECT_EQ(paragraph->InsertText("\n"), TXT_NEWLINE);
  Type("cd");
  ASSERT_EQ(paragraph->LineCount(), 2);
  EXPECT_EQ(paragraph->GetText(), "ab\ncd");
  EXPECT_EQ(store.text, "ab\ncd");
  TXTLine* first = paragraph->LineAt(0);
  ASSERT_TRUE(first->EndsInBreak());
  EXPECT_EQ(first->WordAt(first->WordCount() - 1)->GetText(), "\n");
  EXPECT_EQ(first->WordAt(first->WordCount() - 1)->Size(), 1);
  // The second line lies one line height below the first.
  EXPECT_DOUBLE_EQ(paragraph->LineAt(1)->Bottom(), -2);
  EXPECT_DOUBLE_EQ(paragraph->Frame().GetCorner(0).y, -2);
  paragraph->CaretHome();
  paragraph->Backspace();
  EXPECT_EQ(paragraph->LineCount(), 1);
  EXPECT_EQ(paragraph->GetText(), "abcd");
  EXPECT_EQ(Words(), "[abcd]");
  EXPECT_EQ(paragraph->CaretIndex(), 2);
  // Return in the middle of a word splits it over the two lines.
  paragraph->InsertText("\n");
  EXPECT_EQ(paragraph->GetText(), "ab\ncd");
  // Delete at the end of the first line joins them again.
  paragraph->CaretUp();
  paragraph->CaretEnd();
  paragraph->Delete();
  EXPECT_EQ(paragraph->GetText(), "abcd");
}

TEST_F(TextModel, ACaretPlacedByAPointAndMovedByKeys) {
  Paragraph("ab\ncde");
  // Frame from y -2 to 2; the second line's third character is x 2..3.
  EXPECT_TRUE(paragraph->PlaceCaretAt({2.5, -1, 0}));
  EXPECT_EQ(paragraph->CaretIndex(), 5);
  EXPECT_DOUBLE_EQ(context.GetSecondPoint().x, 2);
  EXPECT_DOUBLE_EQ(context.GetSecondPoint().y, -2);
  EXPECT_FALSE(paragraph->PlaceCaretAt({9, 9, 0}));
  paragraph->CaretUp();
  EXPECT_EQ(paragraph->CaretIndex(), 2);
  paragraph->CaretRight();
  EXPECT_EQ(paragraph->CaretIndex(), 3);
  paragraph->CaretLeft();
  EXPECT_EQ(paragraph->CaretIndex(), 2);
}

TEST_F(TextModel, AnEditOfLetterCaseAloneIsWritten) {
  store.text = "Road 7";
  Paragraph("Road 7");
  EXPECT_EQ(store.writes, 0);
  store.text = "ROAD 7";
  EXPECT_EQ(paragraph->WriteBack(), 1);
  EXPECT_EQ(store.text, "Road 7");
  EXPECT_FALSE(paragraph->IsEmpty());
}

TEST_F(TextModel, OnlyAOneLineTextIsFittedOnACurveAndStraightenedBack) {
  GDBVertex curve[3] = {{0, 0, 0}, {10, 0, 0}, {20, 5, 0}};
  std::vector<GDBVertex> placed;
  Paragraph("ab\ncd");
  EXPECT_FALSE(paragraph->FitOnCurve(curve, 3, 0, &placed));
  EXPECT_FALSE(paragraph->IsFitted());
  EXPECT_FALSE(paragraph->Straighten());
  Paragraph("abcd");
  paragraph->SetAngle(0.5);
  ASSERT_TRUE(paragraph->FitOnCurve(curve, 3, 0, &placed));
  ASSERT_EQ(placed.size(), 8u);
  // The text starts at the curve's start, each character's second point
  // a tenth on along the curve, and a text on a curve has no angle.
  EXPECT_DOUBLE_EQ(paragraph->Anchor().x, 0);
  EXPECT_DOUBLE_EQ(paragraph->Anchor().y, 0);
  EXPECT_NEAR(placed[1].x - placed[0].x, 0.1, 1e-9);
  EXPECT_DOUBLE_EQ(paragraph->GetAngle(), 0);
  // The last character stands on the rising segment.
  EXPECT_GT(placed[6].x, 10);
  EXPECT_NEAR(placed[6].y, (placed[6].x - 10) / 2, 1e-9);
  // Smoothing gives another path through the same ends.
  std::vector<GDBVertex> smoothed;
  Paragraph("abcd");
  ASSERT_TRUE(paragraph->FitOnCurve(curve, 3, 1, &smoothed));
  ASSERT_EQ(smoothed.size(), 8u);
  EXPECT_NE(smoothed[6].y, placed[6].y);
  EXPECT_TRUE(paragraph->Straighten());
  EXPECT_FALSE(paragraph->IsFitted());
  EXPECT_DOUBLE_EQ(paragraph->LineAt(0)->Bottom(), 0);
  EXPECT_DOUBLE_EQ(paragraph->LineAt(0)->Left(), 0);
}

TEST_F(TextModel, ABlockParagraphHoldsNoText) {
  TXTParagraph block(&context, nullptr, &store, {1, 2, 0});
  block.SetText("abc");
  EXPECT_TRUE(block.IsBlock());
  EXPECT_EQ(block.LineCount(), 0);
  EXPECT_EQ(block.InsertText("x"), TXT_REFUSED);
  EXPECT_EQ(store.writes, 0);
}

// In a text box ten units wide the word that passes the width starts the
// next line; the lines before are justified to the width, the last line
// and a line the user ended are not; soft breaks add nothing to the text,
// and they go when the box is given up.
TEST_F(TextModel, ATextBoxWrapsItsLastWordAndLeavesItsLastLineAsTyped) {
  TXTParagraph* p = Paragraph();
  context.SetTextBoxMode(3, 10);
  p->SetTextBox(1);
  Type("the quick brown fox");
  ASSERT_EQ(p->LineCount(), 2);
  EXPECT_EQ(Words(0), "[the][ ][quick][ ]");
  EXPECT_EQ(Words(1), "[brown][ ][fox]");
  EXPECT_EQ(store.text, "the quick brown fox");
  // The one inner blank of the first line takes the free unit.
  EXPECT_DOUBLE_EQ(p->LineAt(0)->WordAt(2)->Left(), 5);
  EXPECT_DOUBLE_EQ(p->LineAt(0)->WordAt(2)->Right(), 10);
  EXPECT_DOUBLE_EQ(p->LineAt(1)->WordAt(2)->Left(), 6);
  EXPECT_DOUBLE_EQ(p->LineAt(1)->Bottom(), -2);
  // The caret stays after the last character typed.
  EXPECT_EQ(p->CaretLine(), p->LineAt(1));
  EXPECT_EQ(p->CaretIndex(), 19);

  // A line ended by the user is left as typed.
  Type("\nab cd");
  ASSERT_EQ(p->LineCount(), 3);
  EXPECT_DOUBLE_EQ(p->LineAt(1)->WordAt(2)->Left(), 6);
  EXPECT_EQ(store.text, "the quick brown fox\nab cd");

  // Deleting back over the wrapped words joins the lines again.
  for (int i = 0; i < 6; ++i) p->Backspace();
  for (int i = 0; i < 10; ++i) p->Backspace();
  ASSERT_EQ(p->LineCount(), 1);
  EXPECT_EQ(store.text, "the quick");
  EXPECT_DOUBLE_EQ(p->LineAt(0)->WordAt(2)->Left(), 4);

  Type(" brown fox");
  ASSERT_EQ(p->LineCount(), 2);
  p->SetTextBox(0);
  ASSERT_EQ(p->LineCount(), 1);
  EXPECT_EQ(Words(0), "[the][ ][quick][ ][brown][ ][fox]");
  EXPECT_DOUBLE_EQ(p->LineAt(0)->WordAt(2)->Left(), 4);
  EXPECT_EQ(store.text, "the quick brown fox");
}

// A word wider than the box is split where it stops fitting, on as many
// lines as it takes; the text keeps it whole.
TEST_F(TextModel, AWordWiderThanTheBoxIsSplitWhereItStopsFitting) {
  TXTParagraph* p = Paragraph();
  context.SetTextBoxMode(3, 3);
  p->SetTextBox(1);
  Type("abcdefg");
  ASSERT_EQ(p->LineCount(), 3);
  EXPECT_EQ(Words(0), "[abc]");
  EXPECT_EQ(Words(1), "[def]");
  EXPECT_EQ(Words(2), "[g]");
  EXPECT_EQ(store.text, "abcdefg");
  p->SetTextBox(0);
  ASSERT_EQ(p->LineCount(), 1);
  EXPECT_EQ(Words(0), "[abcdefg]");
}
