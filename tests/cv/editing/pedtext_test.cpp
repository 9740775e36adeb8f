// The text manager, the text editor and the text mode on a view of one
// vector layer with a text field and a text style.
#include "cv/editing/pedtext.h"

#include <gtest/gtest.h>

#include <string>

#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/specialfields.h"
#include "base/low/stringlist.h"
#include "base/omxrst/artstyle.h"
#include "base/omxrst/repbuilders.h"
#include "base/render/objects/tyrnundo.h"
#include "cv/editing/fsmped.h"
#include "cv/editing/txtline.h"
#include "cv/mapmodel/rst.h"
#include "editingfixture.h"
#include "txtfixture.h"
#include "wux/pixmap.h"

namespace pedtext_test {
namespace {

using editingtest::EditingApp;
using editingtest::ScreenView;

std::string TopUndo() {
  StringList undo = TYRNUndoManager::Get()->GetUndoList();
  const std::string top = undo ? undo[0] : "";
  DestroyStringList(undo);
  return top;
}

// A writable layer with "TextString", "Key" and "Angle" fields whose style
// table has the text style "label" on the DejaVu test font.
struct TextScene : editingtest::MachineDriver {
  EditingApp app;
  TYRNMapVectorLayer* layer;
  std::unique_ptr<ScreenView> shown;
  TextMgr* manager = nullptr;
  explicit TextScene(int angleField = 1) : layer(app.AddLayer({}, 5)) {
    GDBLayer_t* data = layer->GetGDBLayer();
    GDBAddField(data, "TextString", GDB_FIELD_STRING, nullptr, 0);
    GDBSetTextField(data, "TextString");
    if (!angleField) GDBSetAngleField(data, "NoSuchField");
    ARTStyle_t* text = ARTBuildStyle("label", 77, 0, 0, nullptr);
    OMXColor2_t black{};
    ARTAddPart(text, REPCreateVectorTextPart(1, &black, DejaVuTestFont(), 4, nullptr));
    layer->GetActiveRST()->AddStyle(text, "label", 0);
    shown = std::make_unique<ScreenView>(app.map, layer->GetArea(), 120);
    app.project->SetActiveObject(layer->GetArea());
    TYRNUndoManager::Get()->EnableUndo();
    Start();
    manager = new TextMgr(nullptr, "TextEditingManager");
    new PEDText(machine, "PEDText", manager);
    machine->InstallModeByName("PEDText", 1, 1);
  }
  ~TextScene() {
    Stop();
    manager->DestroyNow();
  }
  int Shapes() { return GDBGetNumShapes(layer->GetGDBLayer()); }
  void Type(const char* text) {
    for (const char* p = text; *p; ++p) Key(static_cast<unsigned char>(*p));
  }
  std::string Text(int id) {
    const char* t = layer->GetShapeText(id);
    return t ? t : "";
  }
};

}  // namespace

TEST(TextMgr, CreationRefusalsComeInTheirOrder) {
  struct Case {
    int rst, textRep, fonts, repField, textField;
    const char* message;
  } cases[] = {
      {0, 0, 0, 0, 0, "@NO_RST: There's no RST link to the current vector layer!"},
      {1, 0, 0, 0, 0, "@NO_TEXT_REPCODE: There's no text repcode in the RST!"},
      {1, 1, 0, 1, 1, "@NO_FONT: No fonts currently loaded!"},
      {1, 1, 1, 1, 0, "@NO_TEXT_FIELD: There's no text field in the current layer!"},
      {1, 1, 1, 0, 1, "@NO_REPCODE_FIELD: There's no repcode field in the current layer!"},
      {1, 1, 1, 1, 1, nullptr},
  };
  for (const Case& c : cases) {
    const char* got = TextMgr::CreateRefusal(c.rst, c.textRep, c.fonts, c.repField, c.textField);
    EXPECT_STREQ(got, c.message) << c.rst << c.textRep << c.fonts << c.repField << c.textField;
  }
}

TEST(PEDText, AClickTypingAndUndoLandInTheTextShape) {
  IN_FRESH_PROCESS([] {
    TextScene s;
    // Keys before any text is placed are not the mode's.
    s.Type("x");
    EXPECT_EQ(s.Shapes(), 0);
    s.Click(60, 60);
    ASSERT_EQ(s.Shapes(), 1) << s.manager->LastMessage();
    const int id = GDBGetFirst(s.layer->GetGDBLayer());
    s.Type("Road 7");
    EXPECT_EQ(s.Text(id), "Road 7");
    // The anchor is where the click was.
    const std::vector<GDBVertex> v = editingtest::Vertices(s.layer, id);
    ASSERT_EQ(v.size(), 1u);
    double vx = 0, vy = 0;
    editingtest::LayerToScreen(s.layer, s.shown->view, v[0].x, v[0].y, &vx, &vy);
    EXPECT_NEAR(vx, 60, 0.5);
    EXPECT_NEAR(vy, 60, 0.5);
    // Typing the whole text is one undo step, which takes it back.
    EXPECT_EQ(TopUndo(), "Undo Type Text");
    ASSERT_EQ(TYRNUndoManager::Get()->Undo(), 1);
    EXPECT_EQ(s.Text(id), "");
    // Escape ends the text and stays in the mode.
    s.Key(WUXKeyEscape);
    EXPECT_EQ(s.machine->GetCurrentMode(), s.machine->GetNamedChild("PEDText"));
  });
}

TEST(PEDText, ATextLeftEmptyIsDeletedByTheNextClick) {
  IN_FRESH_PROCESS([] {
    TextScene s;
    s.Click(30, 30);
    ASSERT_EQ(s.Shapes(), 1);
    s.Click(90, 90);
    EXPECT_EQ(s.Shapes(), 1);
    s.Type("A");
    s.Click(30, 90);
    EXPECT_EQ(s.Shapes(), 2);
    // Return starts a second line.
    s.Type("B");
    s.Key(WUXKeyReturn);
    s.Type("C");
    TXTParagraph* p = s.manager->Editor().Current();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->LineCount(), 2);
    EXPECT_EQ(p->GetText(), "B\nC");
  });
}

TEST(PEDTextEditor, SizeLimitsSameTextAndImport) {
  IN_FRESH_PROCESS([] {
    TextScene s;
    PEDTextEditor& editor = s.manager->Editor();
    GDBLayer_t* data = s.layer->GetGDBLayer();
    struct Case {
      size_t bytes;
      int opened;
    } cases[] = {{1999, 1}, {2000, 2}, {32000, 2}, {32001, 0}};
    for (const Case& c : cases) {
      const int id = GDBCreateShape(data, -1);
      const GDBVertex at{1, 1, 0};
      GDBSetVertices(data, id, 1, &at);
      GDBSetText(data, id, std::string(c.bytes, 'a').c_str());
      EXPECT_EQ(editor.OpenShape(s.layer, id), c.opened) << c.bytes;
    }
    // The same text again writes nothing unless forced.
    const int id = GDBCreateShape(data, -1);
    const GDBVertex at{1, 1, 0};
    GDBSetVertices(data, id, 1, &at);
    GDBSetText(data, id, std::string(1500, 'b').c_str());
    ASSERT_EQ(editor.OpenShape(s.layer, id), 1);
    const std::string before = TopUndo();
    EXPECT_EQ(editor.SetText(std::string(1500, 'b').c_str(), 0), 0);
    EXPECT_EQ(TopUndo(), before);
    // 600 bytes more make a block of 2100.
    EXPECT_EQ(editor.Import(std::string(600, 'c').c_str()), 1);
    ASSERT_NE(editor.Current(), nullptr);
    EXPECT_TRUE(editor.Current()->IsBlock());
    EXPECT_EQ(s.Text(id).size(), 2100u);
    EXPECT_EQ(editor.Import(std::string(31000, 'd').c_str()), 0);
  });
}

TEST(PEDTextEditor, RotatingIsOneUndoStepWhereTheLayerKeepsAngles) {
  for (int angleField : {1, 0}) {
    IN_FRESH_PROCESS([angleField] {
      TextScene s(angleField);
      s.Click(60, 60);
      s.Type("N");
      const int id = GDBGetFirst(s.layer->GetGDBLayer());
      const std::string before = TopUndo();
      PEDTextEditor& editor = s.manager->Editor();
      EXPECT_EQ(editor.Rotate(0.5), angleField);
      EXPECT_EQ(editor.Rotate(0.75), angleField);
      if (!angleField) {
        EXPECT_EQ(TopUndo(), before);
        return;
      }
      EXPECT_EQ(TopUndo(), "Undo Rotate Text");
      double angle = 0;
      ASSERT_TRUE(s.layer->GetShapeAngle(id, &angle));
      EXPECT_DOUBLE_EQ(angle, 0.75);
      ASSERT_EQ(TYRNUndoManager::Get()->Undo(), 1);
      s.layer->GetShapeAngle(id, &angle);
      EXPECT_DOUBLE_EQ(angle, 0);
      EXPECT_EQ(s.Text(id), "N");
    });
  }
}

// A Shift-click picks a line for the open text, Curved Text fits the text
// on it as one undo step and Straighten puts it back; without a picked
// line the text waits for a digitized curve, which Return uses and Escape
// drops.
TEST(PEDText, TextsAreFittedOnPickedAndDigitizedCurvesAndStraightened) {
  IN_FRESH_PROCESS([] {
    TextScene s;
    s.Click(30, 60);
    s.Type("Road");
    GDBLayer_t* data = s.layer->GetGDBLayer();
    const int text = GDBGetFirst(data);
    const GDBVertex anchor = editingtest::Vertices(s.layer, text)[0];
    // A line from the anchor to the right and up, in the text's own area.
    const GDBVertex line[3] = {anchor, {anchor.x + 40, anchor.y, 0}, {anchor.x + 60, anchor.y + 20, 0}};
    const int lineId = GDBCreateShape(data, -1);
    GDBSetVertices(data, lineId, 3, line);
    double vx = 0, vy = 0;
    editingtest::LayerToScreen(s.layer, s.shown->view, anchor.x + 20, anchor.y, &vx, &vy);
    const auto shiftClick = [&](double x, double y) {
      for (int kind = 0; kind < 3; ++kind) {
        TKVMouseButtonEvent* e = kind == 0 ? static_cast<TKVMouseButtonEvent*>(new CURMouseButtonMotionEvent(s.source))
                                 : kind == 1 ? static_cast<TKVMouseButtonEvent*>(new CURMouseButtonPressEvent(s.source))
                                             : new CURMouseButtonReleaseEvent(s.source);
        e->Button = 1;
        e->Modifiers = WUXModShift;
        e->RasterX = x;
        e->RasterY = y;
        s.source->SendEvent(e);
        s.Pump();
      }
    };
    shiftClick(vx, vy);
    ASSERT_EQ(s.manager->PickedLine(), lineId);
    EXPECT_EQ(s.layer->GetSelection()->IndexOf(lineId) >= 0, true);
    s.manager->FitOnPickedLine(0);
    std::vector<GDBVertex> fitted = editingtest::Vertices(s.layer, text);
    ASSERT_EQ(fitted.size(), 8u);
    EXPECT_NEAR(fitted[0].x, anchor.x, 1e-6);
    EXPECT_NEAR(fitted[0].y, anchor.y, 1e-6);
    for (const GDBVertex& v : fitted) EXPECT_GE(v.x, anchor.x - 1e-6);
    EXPECT_EQ(s.Text(text), "Road");
    EXPECT_EQ(s.manager->PickedLine(), -1);
    EXPECT_EQ(s.layer->GetSelection()->IndexOf(lineId) >= 0, false);
    EXPECT_EQ(TopUndo(), "Undo TextEditor::FitParagraphOnCurved()");
    // Undo takes the fit back whole, Redo gives it again.
    ASSERT_EQ(TYRNUndoManager::Get()->Undo(), 1);
    EXPECT_EQ(editingtest::Vertices(s.layer, text).size(), 1u);
    ASSERT_EQ(TYRNUndoManager::Get()->Redo(), 1);
    EXPECT_EQ(editingtest::Vertices(s.layer, text).size(), 8u);
    // Opened again it is still on its curve, and a move takes every point.
    PEDTextEditor& editor = s.manager->Editor();
    editor.CloseParagraph();
    ASSERT_EQ(editor.OpenShape(s.layer, text), 1);
    EXPECT_TRUE(editor.Current()->IsFitted());
    ASSERT_EQ(editor.MoveBy(1, 2), 1);
    const std::vector<GDBVertex> moved = editingtest::Vertices(s.layer, text);
    ASSERT_EQ(moved.size(), 8u);
    for (size_t i = 1; i < moved.size(); ++i) {
      EXPECT_NEAR(moved[i].x - fitted[i].x, moved[0].x - fitted[0].x, 1e-6);
      EXPECT_NEAR(moved[i].y - fitted[i].y, moved[0].y - fitted[0].y, 1e-6);
    }
    EXPECT_GT(moved[0].x, fitted[0].x);
    ASSERT_EQ(TYRNUndoManager::Get()->Undo(), 1);
    EXPECT_NEAR(editingtest::Vertices(s.layer, text)[0].x, fitted[0].x, 1e-9);
    editor.CloseParagraph();
    ASSERT_EQ(editor.OpenShape(s.layer, text), 1);

    s.manager->Straighten();
    std::vector<GDBVertex> straight = editingtest::Vertices(s.layer, text);
    ASSERT_EQ(straight.size(), 1u);
    EXPECT_NEAR(straight[0].x, anchor.x, 1e-6);
    EXPECT_NEAR(straight[0].y, anchor.y, 1e-6);
    EXPECT_FALSE(s.manager->Editor().Current()->IsFitted());

    // No line picked: Smooth Curved Text waits for one to be digitized.
    s.manager->FitOnPickedLine(1);
    ASSERT_TRUE(s.manager->IsPickingLine());
    s.Click(vx, vy);
    s.Click(vx + 30, vy);
    s.Key(WUXKeyEscape);
    EXPECT_FALSE(s.manager->IsPickingLine());
    EXPECT_EQ(editingtest::Vertices(s.layer, text).size(), 1u);
    EXPECT_EQ(s.Text(text), "Road");
    s.manager->FitOnPickedLine(1);
    s.Click(vx, vy);
    s.Click(vx + 30, vy - 10);
    s.Click(vx + 60, vy);
    EXPECT_EQ(s.Shapes(), 2);
    s.Key(WUXKeyReturn);
    EXPECT_FALSE(s.manager->IsPickingLine());
    EXPECT_EQ(editingtest::Vertices(s.layer, text).size(), 8u);
    EXPECT_EQ(s.Text(text), "Road");
  });
}

}  // namespace pedtext_test
