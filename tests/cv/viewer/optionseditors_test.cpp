// The creation option editors over the native driver's options and a
// stand-in JPEG 2000 driver: the option string from the settings and back,
// the native layout's hold on compression and encryption, and the quality
// that a lossless file puts aside.

#include "cv/viewer/optionseditors.h"

#include <gtest/gtest.h>
#include <strings.h>

#include <string>

#include "base/gdb/core/gdbinfo.h"
#include "base/low/stringlist.h"
#include "base/low/vocabulary.h"
#include "projectfixture.h"

namespace optionseditors_test {

namespace {

StringList List(std::initializer_list<const char*> items) {
  StringList list = nullptr;
  for (const char* item : items) list = AddStringToList(list, item);
  return list;
}

StringList Jp2Keywords() { return List({"Lossless", "QualityPercent", "Rweight", "ROI", "Progression"}); }
StringList Jp2Values(const char* keyword) {
  if (!strcasecmp(keyword, "Lossless")) return List({"Y", "N"});
  if (!strcasecmp(keyword, "Progression")) return List({"DEFAULT", "LRCP", "RLCP"});
  return nullptr;
}
const char* Jp2Default(const char* keyword) {
  if (!strcasecmp(keyword, "Lossless")) return "N";
  if (!strcasecmp(keyword, "Progression")) return "DEFAULT";
  return "";
}

class OptionsEditorTest : public projectfixture::ProjectFixture {
 protected:
  void SetUp() override {
    ProjectFixture::SetUp();
    // The program's own JPEG 2000 record (its plug-in stub) when it has one:
    // its option slots stand in for the test and are given back after it.
    jp2 = GDBRegister(172);
    if (!jp2) jp2 = GDBGetFormatInfo(172);
    if (jp2) {
      saved = *jp2;
      jp2->GetOptionKeywords = Jp2Keywords;
      jp2->GetOptionKeywordValues = Jp2Values;
      jp2->GetOptionKeywordDefault = Jp2Default;
    }
  }
  void TearDown() override {
    if (editor) editor->DestroyNow();
    if (jp2) {
      jp2->GetOptionKeywords = saved.GetOptionKeywords;
      jp2->GetOptionKeywordValues = saved.GetOptionKeywordValues;
      jp2->GetOptionKeywordDefault = saved.GetOptionKeywordDefault;
    }
    ProjectFixture::TearDown();
  }
  GDBInfo_s* jp2 = nullptr;
  GDBInfo_s saved{};
  YXTGDBOptionsEditor* Make(int format) {
    editor = CreateGDBOptionsEditor(window, "OptionsT", format, WUXResList(wuxEnd));
    return editor;
  }
  YXTGDBOptionsEditor* editor = nullptr;
};

}  // namespace

TEST_F(OptionsEditorTest, TheNativeLayoutDecidesWhetherCompressionAndEncryptionCount) {
  Make(GDB_FORMAT_NATIVE);
  ASSERT_STREQ(editor->GetClassName(), "YXTPIXOptionsEditor");
  const int layout = editor->FindKeyword("Layout"), encrypt = editor->FindKeyword("Encrypt");
  const int compression = editor->FindKeyword("Compression");
  ASSERT_GE(layout, 0);
  // Five layouts, TILED taking a tile size; three compressions, JPEG a
  // quality: two number rows, under their keywords.
  EXPECT_EQ(editor->GetRows(), 5);
  EXPECT_EQ(editor->RowHeading(editor->KeywordRow(layout, 2)), " Tile Size");
  EXPECT_EQ(editor->RowHeading(editor->KeywordRow(compression, 2)), " JPEG Quality");
  EXPECT_EQ(editor->RowKeyword(editor->KeywordRow(layout, 2)), -1);
  EXPECT_EQ(editor->RowKeyword(editor->KeywordRow(compression, -1)), compression);

  EXPECT_EQ(editor->GetOptions(), "BAND");
  EXPECT_EQ(editor->CellEditable(editor->KeywordRow(encrypt, -1)), 0);

  editor->SelectValue(layout, 2);
  const int tileRow = editor->KeywordRow(layout, 2);
  EXPECT_EQ(editor->CellText(editor->KeywordRow(layout, -1)), "TILED");
  EXPECT_EQ(editor->CellEditable(tileRow), 1);
  editor->SetOptions("TILED512");
  EXPECT_EQ(editor->GetOptions(), "TILED512");
  EXPECT_EQ(editor->CellEditable(editor->KeywordRow(encrypt, -1)), 1);
  editor->SetText(encrypt, "secret");
  editor->SelectValue(compression, 2);
  EXPECT_EQ(editor->GetOptions(), "TILED512 JPEG75 Encrypt=secret");

  // Another layout greys them and leaves them out.
  editor->SelectValue(layout, 1);
  EXPECT_EQ(editor->GetOptions(), "PIXEL");
  EXPECT_EQ(editor->CellEditable(tileRow), 0);
  EXPECT_EQ(editor->CellEditable(editor->KeywordRow(encrypt, -1)), 0);

  editor->SetOptions("TILED256");
  EXPECT_EQ(editor->CellText(tileRow), "256");
  EXPECT_EQ(editor->GetOptions(), "TILED256 JPEG75 Encrypt=secret");
}

TEST_F(OptionsEditorTest, DefaultChoicesAndNoFlagsGiveNothingAndAKeywordMustMatchWhole) {
  Make(172);
  ASSERT_STREQ(editor->GetClassName(), "YXTJP2OptionsEditor");
  EXPECT_EQ(editor->GetOptions(), "");
  // "ROIX=1" names no keyword; "ROI=5" does.
  editor->SetOptions("ROIX=1 RLCP");
  EXPECT_EQ(editor->GetOptions(), "RLCP");
  editor->SetOptions("ROI=5 Lossless");
  EXPECT_EQ(editor->GetOptions(), "Lossless RLCP") << "a lossless file has no region of interest";
}

TEST_F(OptionsEditorTest, LosslessPutsTheQualityAsideAndBringsItBack) {
  Make(172);
  const int lossless = editor->FindKeyword("Lossless"), quality = editor->FindKeyword("QualityPercent");
  editor->SetText(quality, "40");
  EXPECT_EQ(editor->GetOptions(), "QualityPercent=40");
  editor->SetFlag(lossless, 1);
  EXPECT_EQ(editor->CellText(editor->KeywordRow(quality, -1)), "");
  EXPECT_EQ(editor->CellEditable(editor->KeywordRow(quality, -1)), 0);
  EXPECT_EQ(editor->GetOptions(), "Lossless");
  editor->SetFlag(lossless, 0);
  EXPECT_EQ(editor->CellText(editor->KeywordRow(quality, -1)), "40");
  EXPECT_EQ(editor->GetOptions(), "QualityPercent=40");
}

}  // namespace optionseditors_test
