// The text manager, the text editor and the text mode on a view of one
// vector layer with a text field and a text style.
#include "cv/editing/pedtext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/specialfields.h"
#include "base/low/stringlist.h"
#include "base/omxrst/artstyle.h"
#include "base/omxrst/drawing.h"
#include "base/omxrst/repbuilders.h"
#include "base/omxrst/rstevents.h"
#include "base/omxrst/tkvlut.h"
#include "base/render/objects/tyrnundo.h"
#include "cv/app/mapevents.h"
#include "cv/editing/fsmped.h"
#include "cv/editing/txtchar.h"
#include "cv/editing/txtline.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/rst.h"
#include "cv/mapmodel/selection.h"
#include "cv/mapmodel/tyrnmap.h"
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
  // A shared table keyed by the "Key" field, in place of the layer's own
  // table of styles by shape id, when sharedTable is set.
  explicit TextScene(int angleField = 1, double textSize = 4, int sharedTable = 0) : layer(app.AddLayer({}, 5)) {
    GDBLayer_t* data = layer->GetGDBLayer();
    GDBAddField(data, "TextString", GDB_FIELD_STRING, nullptr, 0);
    GDBSetTextField(data, "TextString");
    if (!angleField) GDBSetAngleField(data, "NoSuchField");
    ARTStyle_t* text = ARTBuildStyle("label", 77, 0, 0, nullptr);
    OMXColor2_t black{};
    ARTAddPart(text, REPCreateVectorTextPart(1, &black, DejaVuTestFont(), textSize, nullptr));
    if (sharedTable) {
      auto* table = new RSTIndirect(1, "labels", 0);
      table->CreateGroup("Group", 0, 0);
      table->AddStyle(text, "label", 0);
      layer->SetRST(table);
    } else {
      layer->GetActiveRST()->AddStyle(text, "label", 0);
    }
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
  GDBVertex Screen(const GDBVertex& layerPoint) const {
    GDBVertex v{0, 0, 0};
    editingtest::LayerToScreen(layer, shown->view, layerPoint.x, layerPoint.y, &v.x, &v.y);
    return v;
  }
  GDBVertex PaperToScreen(const GDBVertex& paper) const {
    GDBVertex v{0, 0, 0};
    shown->view->MapToRaster(paper.x, paper.y, &v.x, &v.y);
    return v;
  }
  template <class Event>
  void Send(const GDBVertex& p, int modifiers) {
    auto* e = new Event(source);
    e->Button = 1;
    e->Modifiers = modifiers;
    e->RasterX = p.x;
    e->RasterY = p.y;
    source->SendEvent(e);
    Pump();
  }
  // Press at a, drag through the points, release at the last.
  void Drag(const GDBVertex& a, const std::vector<GDBVertex>& through, int modifiers = 0) {
    Send<CURMouseButtonMotionEvent>(a, modifiers);
    Send<CURMouseButtonPressEvent>(a, modifiers);
    for (const GDBVertex& p : through) Send<CURMouseButtonMotionEvent>(p, modifiers);
    Send<CURMouseButtonReleaseEvent>(through.back(), modifiers);
  }
  // The open text fitted on a new line shape of the layer through the
  // points (layer units), picked by a Shift-click on its first segment.
  int FitOnNewLine(const std::vector<GDBVertex>& points) {
    GDBLayer_t* data = layer->GetGDBLayer();
    const int lineId = GDBCreateShape(data, -1);
    GDBSetVertices(data, lineId, static_cast<int>(points.size()), points.data());
    const GDBVertex mid{(points[0].x + points[1].x) / 2, (points[0].y + points[1].y) / 2, 0};
    const GDBVertex at = Screen(mid);
    Send<CURMouseButtonMotionEvent>(at, WUXModShift);
    Send<CURMouseButtonPressEvent>(at, WUXModShift);
    Send<CURMouseButtonReleaseEvent>(at, WUXModShift);
    if (manager->PickedLine() != lineId) return -1;
    manager->FitOnPickedLine(0);
    return lineId;
  }
};

// The distance of a point from a polyline, and the index of the segment
// nearest to it.
double FromPolyline(const std::vector<GDBVertex>& line, const GDBVertex& p, int* segment) {
  double best = 1e300;
  for (size_t i = 0; i + 1 < line.size(); ++i) {
    const double dx = line[i + 1].x - line[i].x, dy = line[i + 1].y - line[i].y;
    double t = ((p.x - line[i].x) * dx + (p.y - line[i].y) * dy) / (dx * dx + dy * dy);
    t = std::fmax(0, std::fmin(1, t));
    const double d = std::hypot(line[i].x + t * dx - p.x, line[i].y + t * dy - p.y);
    if (d < best) best = d, *segment = static_cast<int>(i);
  }
  return best;
}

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

// A text outside the layer's area is refused with its message; a label
// layer is editable without a representation-code field, another layer
// is not.
TEST(TextMgr, OutsideTheAreaAndOnLabelLayers) {
  IN_FRESH_PROCESS([] {
    TextScene s;
    EXPECT_EQ(s.manager->CreateParagraph(-1e9, -1e9), 0);
    EXPECT_EQ(s.Shapes(), 0);
    EXPECT_EQ(s.manager->LastMessage(), "Can not create a text outside the area.");
    ASSERT_TRUE(s.manager->CanEdit(s.layer));
    GDBLayer_t* data = s.layer->GetGDBLayer();
    LUTSetRepCodeField(data, "NoSuchField");
    ASSERT_FALSE(TXTLayerHasRepCodeField(s.layer));
    for (const char* name : {"label_layer 2", "LABEL_LAYER", "Roads"}) {
      s.layer->SetName(name);
      EXPECT_EQ(s.manager->CanEdit(s.layer), name[0] != 'R') << name;
    }
  });
}

// The panel's tools that fit the open text: Text Edition, Import and the
// two curve fits for a text as typed, Straighten alone for a fitted one,
// Text Edition (and Import for glyph-placed fonts) for a block.
TEST(TextMgr, ThePanelsToolsFollowTheOpenText) {
  IN_FRESH_PROCESS([] {
    TextScene s;
    PEDTextEditor& editor = s.manager->Editor();
    EXPECT_EQ(TextMgr::ButtonsFor(editor.Current(), 0), 0);
    s.Click(30, 60);
    s.Type("Road");
    const int typed = (1 << 2) | (1 << 3) | (1 << 4) | (1 << 5);
    EXPECT_EQ(TextMgr::ButtonsFor(editor.Current(), 0), typed);
    const GDBVertex a = editor.Current()->Anchor();
    const GDBVertex path[2] = {a, {a.x + 50, a.y + 5, 0}};
    ASSERT_EQ(editor.FitParagraphOnCurved(path, 2, 0), 1);
    EXPECT_EQ(TextMgr::ButtonsFor(editor.Current(), 0), 1 << 6);
    GDBLayer_t* data = s.layer->GetGDBLayer();
    const int id = GDBCreateShape(data, -1);
    const GDBVertex at{1, 1, 0};
    GDBSetVertices(data, id, 1, &at);
    GDBSetText(data, id, std::string(2000, 'b').c_str());
    ASSERT_EQ(editor.OpenShape(s.layer, id), 2);
    EXPECT_EQ(TextMgr::ButtonsFor(editor.Current(), 0), 1 << 2);
    EXPECT_EQ(TextMgr::ButtonsFor(editor.Current(), 4), (1 << 2) | (1 << 3));
    EXPECT_EQ(TextMgr::ButtonsFor(editor.Current(), 5), (1 << 2) | (1 << 3));
  });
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

// A click on a text of the layer opens that text, with the caret where the
// click was, instead of placing a new one.
TEST(PEDText, AClickOnATextOpensItWithTheCaretThere) {
  IN_FRESH_PROCESS([] {
    TextScene s(1, 12, 1);
    s.Click(40, 60);
    s.Type("Road");
    const int id = GDBGetFirst(s.layer->GetGDBLayer());
    s.Key(WUXKeyEscape);
    ASSERT_EQ(s.manager->Editor().Current(), nullptr);
    // Just right of the anchor, a pixel up: in the first character, left
    // of its middle.
    s.Click(41, 59);
    EXPECT_EQ(s.Shapes(), 1);
    ASSERT_NE(s.manager->Editor().CurrentShape(), nullptr);
    EXPECT_EQ(s.manager->Editor().CurrentShape()->ShapeId(), id);
    s.Type("X");
    EXPECT_EQ(s.Text(id), "XRoad");
    // Away from it a new text is placed.
    s.Key(WUXKeyEscape);
    s.Click(40, 100);
    s.Type("N");
    EXPECT_EQ(s.Shapes(), 2);
    EXPECT_EQ(s.Text(id), "XRoad");
  });
}

// A drag over characters of the open text selects them: typing replaces
// them, Delete takes them away, and a text emptied so goes with its shape.
TEST(PEDText, ADraggedSelectionIsReplacedOrDeleted) {
  IN_FRESH_PROCESS([] {
    // Characters wider than the grips of the anchor and the rotate handle.
    TextScene s(1, 24);
    s.Click(30, 60);
    s.Type("Road 7");
    const int id = GDBGetFirst(s.layer->GetGDBLayer());
    TXTParagraph* p = s.manager->Editor().Current();
    ASSERT_NE(p, nullptr);
    TXTWord* road = p->LineAt(0)->WordAt(0);
    ASSERT_EQ(road->GetText(), "Road");
    // A point in a character, the fractions of its width and height in.
    const auto point = [&](TXTChar* c, double along, double up) {
      return s.PaperToScreen(
          {c->Left() + along * (c->Right() - c->Left()), c->Bottom() + up * (c->Top() - c->Bottom()), 0});
    };
    // From the end of "Road" back to its start, away from both grips.
    const GDBVertex from = point(road->CharAt(3), 0.9, 0.2), to = point(road->CharAt(0), 0.2, 0.2);
    s.Drag(from, {{(from.x + to.x) / 2, from.y, 0}, to});
    ASSERT_TRUE(s.manager->Editor().Current()->HasSelection());
    EXPECT_EQ(s.Text(id), "Road 7");
    s.Type("Lane");
    EXPECT_EQ(s.Text(id), "Lane 7");
    // The whole text, from its end back to its start, and Delete.
    p = s.manager->Editor().Current();
    TXTLine* line = p->LineAt(0);
    TXTWord* last = line->WordAt(line->WordCount() - 1);
    s.Drag(point(last->CharAt(last->Size() - 1), 0.9, 0.2), {point(line->WordAt(0)->CharAt(0), 0.1, 0.2)});
    s.Key(WUXKeyDelete);
    EXPECT_EQ(s.Text(id), "");
    EXPECT_EQ(s.Shapes(), 1);
    // Left empty, the next click elsewhere deletes it.
    s.Click(30, 100);
    EXPECT_EQ(s.Shapes(), 1);
    EXPECT_NE(GDBGetFirst(s.layer->GetGDBLayer()), id);
  });
}

// Undo and redo change the shape under the open text: typing on goes from
// what the shape then holds, and a text whose creation was undone is no
// longer open.
TEST(PEDText, AfterUndoTypingGoesOnFromWhatTheShapeHolds) {
  IN_FRESH_PROCESS([] {
    TextScene s;
    s.Click(60, 60);
    s.Type("Road");
    const int id = GDBGetFirst(s.layer->GetGDBLayer());
    TYRNUndoManager* undo = TYRNUndoManager::Get();
    ASSERT_EQ(undo->Undo(), 1);
    ASSERT_NE(s.manager->Editor().Current(), nullptr);
    EXPECT_EQ(s.manager->Editor().Current()->GetText(), "");
    s.Type("Lane");
    EXPECT_EQ(s.Text(id), "Lane");
    ASSERT_EQ(undo->Undo(), 1);
    ASSERT_EQ(undo->Redo(), 1);
    s.Type("s");
    EXPECT_EQ(s.Text(id), "Lanes");
    // Back to before the click: no shape, nothing open, keys ignored.
    while (s.Shapes() > 0 && undo->Undo() == 1) {
    }
    EXPECT_EQ(s.Shapes(), 0);
    EXPECT_EQ(s.manager->Editor().Current(), nullptr);
    s.Type("x");
    EXPECT_EQ(s.Shapes(), 0);
  });
}

// While a curve for the open text is digitized, a drag near the view's
// edge scrolls it; the refresh that follows moves the digitized points
// with the view, so the text is fitted where the user clicked on the map.
TEST(PEDText, ADigitizedCurveKeepsItsMapPlaceWhileTheViewScrolls) {
  IN_FRESH_PROCESS([] {
    TextScene s;
    s.shown->view->GetZoomer()->ZoomByFactor(4.0);
    s.Pump();
    s.Click(30, 60);
    s.Type("Road");
    const int id = GDBGetFirst(s.layer->GetGDBLayer());
    s.manager->FitOnPickedLine(0);
    ASSERT_TRUE(s.manager->IsPickingLine());
    s.Click(40, 50);
    s.Click(50, 40);
    const int x0 = s.shown->view->GetViewport().x;
    const int right = s.shown->view->GetViewport().width;
    s.Send<CURMouseButtonMotionEvent>({60, 60, 0}, 0);
    s.Send<CURMouseButtonPressEvent>({60, 60, 0}, 0);
    s.Send<CURMouseButtonMotionEvent>({right - 10.0, 60, 0}, 0);
    ASSERT_GT(s.shown->view->GetViewport().x, x0);
    // The view repaints after each scroll.
    const auto repaint = [&s] {
      s.machine->BroadcastImpendingRefresh(nullptr);
      VDS_t* device = s.shown->view->GetScreenDevice();
      OMXRedraw(device);
      OMXFlush(device);
      s.machine->BroadcastCompletedRefresh(nullptr);
      EXPECT_DOUBLE_EQ(s.machine->GetCurrentMode()->GetScrollX(), 0);
    };
    repaint();
    s.Send<CURMouseButtonReleaseEvent>({right - 10.0, 60, 0}, 0);
    repaint();
    const int scrolled = s.shown->view->GetViewport().x - x0;
    // The curve's first segment is on screen once, where its points now
    // show: drawn, not taken off by a second inverting pass.
    const std::vector<uint32_t> shown = s.shown->Pixels();
    const auto at = [&](int x, int y) { return shown[static_cast<size_t>(y * s.shown->size + x)]; };
    const int midX = 45 - scrolled, midY = 45;
    int drawn = 0;
    for (int dx = -1; dx <= 1; ++dx)
      for (int dy = -1; dy <= 1; ++dy) drawn += (at(midX + dx, midY + dy) & 0xFFFFFF) != 0xFFFFFF;
    EXPECT_GT(drawn, 0);
    s.Key(WUXKeyReturn);
    std::vector<GDBVertex> v = editingtest::Vertices(s.layer, id);
    ASSERT_EQ(v.size(), 8u);
    const GDBVertex start = s.Screen(v[0]);
    EXPECT_NEAR(start.x, 40 - scrolled, 1e-6);
    EXPECT_NEAR(start.y, 50, 1e-6);
  });
}

// Dragging the anchor carries the text (the first step puts the anchor
// under the pointer), dragging the rotate handle turns it about the
// anchor; each drag is one undo step that gives back place and angle.
TEST(PEDText, DraggingTheAnchorMovesAndTheHandleTurnsTheText) {
  IN_FRESH_PROCESS([] {
    // A text some pixels high, its grips apart.
    TextScene s(1, 12);
    s.Click(40, 60);
    s.Type("Road");
    const int id = GDBGetFirst(s.layer->GetGDBLayer());
    const GDBVertex start = editingtest::Vertices(s.layer, id)[0];
    // Pressed 3 pixels off the anchor, within its grip.
    s.Drag({43, 62, 0}, {{55, 66, 0}, {70, 75, 0}});
    std::vector<GDBVertex> v = editingtest::Vertices(s.layer, id);
    ASSERT_EQ(v.size(), 1u);
    const GDBVertex moved = s.Screen(v[0]);
    EXPECT_NEAR(moved.x, 70, 1e-6);
    EXPECT_NEAR(moved.y, 75, 1e-6);
    EXPECT_EQ(s.Text(id), "Road");
    EXPECT_EQ(TopUndo(), "Undo Move Text");
    ASSERT_EQ(TYRNUndoManager::Get()->Undo(), 1);
    v = editingtest::Vertices(s.layer, id);
    EXPECT_NEAR(v[0].x, start.x, 1e-9);
    EXPECT_NEAR(v[0].y, start.y, 1e-9);
    ASSERT_EQ(TYRNUndoManager::Get()->Redo(), 1);

    // A press away from both grips moves nothing.
    s.manager->Editor().CloseParagraph();
    ASSERT_EQ(s.manager->Editor().OpenShape(s.layer, id), 1);
    TXTParagraph* p = s.manager->Editor().Current();
    const GDBVertex anchor = s.PaperToScreen(p->Anchor());
    const GDBVertex before = editingtest::Vertices(s.layer, id)[0];
    s.Drag({anchor.x + 30, anchor.y + 30, 0}, {{anchor.x + 40, anchor.y + 40, 0}});
    EXPECT_NEAR(editingtest::Vertices(s.layer, id)[0].x, before.x, 1e-9);

    // The handle swept a quarter turn counter-clockwise about the anchor,
    // in two steps.
    const GDBVertex a = p->Anchor(), h = p->RotateHandle();
    const double hx = h.x - a.x, hy = h.y - a.y, r = std::sqrt(0.5);
    const GDBVertex half = s.PaperToScreen({a.x + r * (hx - hy), a.y + r * (hx + hy), 0});
    const GDBVertex quarter = s.PaperToScreen({a.x - hy, a.y + hx, 0});
    s.Drag(s.PaperToScreen(h), {half, quarter});
    double angle = 0;
    ASSERT_TRUE(s.layer->GetShapeAngle(id, &angle));
    EXPECT_NEAR(angle, M_PI / 2, 1e-6);
    v = editingtest::Vertices(s.layer, id);
    EXPECT_NEAR(v[0].x, before.x, 1e-9);
    EXPECT_NEAR(v[0].y, before.y, 1e-9);
    EXPECT_EQ(TopUndo(), "Undo Move Text");
    ASSERT_EQ(TYRNUndoManager::Get()->Undo(), 1);
    s.layer->GetShapeAngle(id, &angle);
    EXPECT_NEAR(angle, 0, 1e-12);
    EXPECT_EQ(s.Text(id), "Road");
  });
}

// A text fitted on a line of two segments: both points of every character
// lie on the line, a step apart and along the segment they are on, in
// order; a plain drag of a character's origin moves that character alone,
// a Shift-drag moves all of them.
TEST(PEDText, AFittedTextFollowsItsLineAndAGrabbedCharacterMovesAlone) {
  IN_FRESH_PROCESS([] {
    TextScene s(1, 12);
    s.Click(10, 90);
    s.Type("Road gate");
    const int id = GDBGetFirst(s.layer->GetGDBLayer());
    const GDBVertex a = editingtest::Vertices(s.layer, id)[0];
    const double corner = 600;
    const std::vector<GDBVertex> line = {a, {a.x + corner, a.y, 0}, {a.x + corner + 2000, a.y + 2000, 0}};
    ASSERT_GE(s.FitOnNewLine(line), 0);
    const std::vector<GDBVertex> fitted = editingtest::Vertices(s.layer, id);
    ASSERT_EQ(fitted.size(), 2 * std::string("Road gate").size());
    const double segmentAngle[] = {0, M_PI / 4};
    // The second point of a character is one step on along the line.
    const double step = std::hypot(fitted[1].x - fitted[0].x, fitted[1].y - fitted[0].y);
    ASSERT_GT(step, 0);
    int turned = 0;
    double lastAlong = -1;
    for (size_t i = 0; i < fitted.size(); i += 2) {
      int from = -1, to = -1;
      EXPECT_LT(FromPolyline(line, fitted[i], &from), 1e-6) << i;
      EXPECT_LT(FromPolyline(line, fitted[i + 1], &to), 1e-6) << i;
      const double dx = fitted[i + 1].x - fitted[i].x, dy = fitted[i + 1].y - fitted[i].y;
      EXPECT_LE(std::hypot(dx, dy), step + 1e-9) << i;
      if (from == to) EXPECT_NEAR(std::atan2(dy, dx), segmentAngle[from], 1e-6) << i;
      turned += from == 1;
      // How far along the line the origin is.
      const double along =
          from == 0 ? fitted[i].x - a.x : corner + std::hypot(fitted[i].x - a.x - corner, fitted[i].y - a.y);
      EXPECT_GT(along, lastAlong) << i;
      lastAlong = along;
    }
    EXPECT_GT(turned, 0);
    EXPECT_NEAR(fitted[0].x, a.x, 1e-6);

    // The third character by its origin, 10 pixels right and 5 up.
    const GDBVertex third = s.Screen(fitted[4]);
    s.Drag(third, {{third.x + 4, third.y - 2, 0}, {third.x + 10, third.y - 5, 0}});
    std::vector<GDBVertex> v = editingtest::Vertices(s.layer, id);
    ASSERT_EQ(v.size(), fitted.size());
    const GDBVertex at = s.Screen(v[4]);
    EXPECT_NEAR(at.x, third.x + 10, 1e-6);
    EXPECT_NEAR(at.y, third.y - 5, 1e-6);
    const double mx = v[4].x - fitted[4].x, my = v[4].y - fitted[4].y;
    EXPECT_NEAR(v[5].x - fitted[5].x, mx, 1e-9);
    EXPECT_NEAR(v[5].y - fitted[5].y, my, 1e-9);
    for (size_t i = 0; i < v.size(); ++i)
      if (i != 4 && i != 5) {
        EXPECT_NEAR(v[i].x, fitted[i].x, 1e-9) << i;
        EXPECT_NEAR(v[i].y, fitted[i].y, 1e-9) << i;
      }
    EXPECT_EQ(s.Text(id), "Road gate");
    EXPECT_EQ(TopUndo(), "Undo Move Text");

    // With Shift, grabbed by the first character, every point goes along.
    const std::vector<GDBVertex> single = v;
    const GDBVertex first = s.Screen(single[0]);
    s.Drag(first, {{first.x + 6, first.y + 8, 0}}, WUXModShift);
    v = editingtest::Vertices(s.layer, id);
    ASSERT_EQ(v.size(), single.size());
    const double ax = v[0].x - single[0].x, ay = v[0].y - single[0].y;
    EXPECT_GT(std::hypot(ax, ay), 1e-3);
    for (size_t i = 0; i < v.size(); ++i) {
      EXPECT_NEAR(v[i].x - single[i].x, ax, 1e-9) << i;
      EXPECT_NEAR(v[i].y - single[i].y, ay, 1e-9) << i;
    }
    // Each drag was a step of its own.
    ASSERT_EQ(TYRNUndoManager::Get()->Undo(), 1);
    EXPECT_NEAR(editingtest::Vertices(s.layer, id)[0].x, single[0].x, 1e-9);
    ASSERT_EQ(TYRNUndoManager::Get()->Undo(), 1);
    EXPECT_NEAR(editingtest::Vertices(s.layer, id)[4].x, fitted[4].x, 1e-9);
  });
}

// Left, centred and right justification draw each line from the anchor,
// from half its width left of it and from its full width left of it; the
// rotate handle follows the drawn frame's upper right corner.
TEST(PEDTextEditor, JustificationPlacesTheLinesAboutTheAnchor) {
  IN_FRESH_PROCESS([] {
    TextScene s;
    s.Click(60, 60);
    s.Type("AB");
    s.Key(WUXKeyReturn);
    s.Type("ABCDEF");
    PEDTextEditor& editor = s.manager->Editor();
    TXTParagraph* p = editor.Current();
    ASSERT_EQ(p->LineCount(), 2);
    const GDBVertex anchor = p->Anchor();
    const double frame = p->Frame().GetCorner(1).x - p->Frame().GetCorner(0).x;
    ASSERT_GT(frame, 0);
    for (int mode : {0, 1, 2}) {
      editor.SetJustification(mode, 0);
      for (int i = 0; i < 2; ++i) {
        TXTLine* line = p->LineAt(i);
        GDBVertex left{line->Left(), line->Bottom() + 0.01, 0};
        editor.Context().GetConverter()->EditingToDrawing(left);
        EXPECT_NEAR(left.x, anchor.x - mode * line->Width() / 2, 1e-9) << mode << " " << i;
      }
      EXPECT_NEAR(p->RotateHandle().x, anchor.x + frame - mode * frame / 2, 1e-9) << mode;
    }
    editor.SetJustification(3, 50);
    EXPECT_TRUE(p->IsTextBox());
    editor.SetJustification(0, 0);
    EXPECT_FALSE(p->IsTextBox());
  });
}

// The manager follows the map's selection: one selected text becomes its
// text, two shapes or a line leave none and clear the selection.
TEST(TextMgr, TheSelectedTextFollowsTheMapsSelection) {
  IN_FRESH_PROCESS([] {
    TextScene s(1, 4, 1);
    EXPECT_EQ(s.manager->BoundMap(), s.app.map);
    s.Click(40, 60);
    s.Type("Road");
    s.Key(WUXKeyEscape);
    const int text = GDBGetFirst(s.layer->GetGDBLayer());
    GDBLayer_t* data = s.layer->GetGDBLayer();
    const int line = GDBCreateShape(data, -1);
    const GDBVertex points[2] = {{0, 0, 0}, {1, 1, 0}};
    GDBSetVertices(data, line, 2, points);
    Selection* selection = s.layer->GetSelection();
    ASSERT_NE(selection, nullptr);

    selection->AddShapeGroup(text);
    s.manager->SyncWithSelection();
    EXPECT_EQ(s.manager->TextLayer(), s.layer);
    EXPECT_EQ(s.manager->TextShapeId(), text);
    EXPECT_EQ(s.manager->SingleTextSelected(), 1);

    struct Case {
      const char* name;
      std::vector<int> selected;
    } cases[] = {{"text and line", {text, line}}, {"a line", {line}}};
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      selection->Clear();
      for (int id : c.selected) selection->AddShapeGroup(id);
      s.manager->SyncWithSelection();
      EXPECT_EQ(s.manager->TextLayer(), nullptr);
      EXPECT_EQ(s.manager->TextShapeId(), -1);
      EXPECT_EQ(s.manager->SingleTextSelected(), 0);
      EXPECT_EQ(selection->GetCount(), 0);
    }
  });
}

// A shape changed outside the editor (an attribute table, a script) is
// read again into the open text, a change of letter case too.
TEST(TextMgr, AnOpenTextIsReadAgainWhenItsShapeChangesElsewhere) {
  IN_FRESH_PROCESS([] {
    TextScene s;
    s.Click(40, 60);
    s.Type("Road");
    const int id = GDBGetFirst(s.layer->GetGDBLayer());
    ASSERT_NE(s.manager->Editor().Current(), nullptr);
    for (const char* stored : {"Lane", "LANE"}) {
      s.layer->SetShapeText(id, stored, 1);
      s.Pump();
      ASSERT_NE(s.manager->Editor().Current(), nullptr);
      EXPECT_EQ(s.manager->Editor().Current()->GetText(), stored);
    }
    // Typing goes on from what the shape now holds.
    s.Key(WUXKeyEnd);
    s.Type("S");
    EXPECT_EQ(s.Text(id), "LANES");
  });
}

// A layer that goes is forgotten with its open texts; a map bound in
// place of the shown one takes the editor with it, and a map that goes
// leaves the manager without one.
TEST(TextMgr, LayersAndMapsThatGoAreForgotten) {
  IN_FRESH_PROCESS([] {
    TextScene s(1, 4, 1);
    s.Click(40, 60);
    s.Type("Road");
    const int id = GDBGetFirst(s.layer->GetGDBLayer());
    s.layer->GetSelection()->AddShapeGroup(id);
    s.manager->SyncWithSelection();
    ASSERT_EQ(s.manager->TextLayer(), s.layer);

    auto* other = new TYRNMap(s.app.project, "Other");
    other->NewArea(-1, -1);
    s.manager->BindMap(other);
    EXPECT_EQ(s.manager->BoundMap(), other);
    EXPECT_EQ(s.manager->Editor().Current(), nullptr);
    EXPECT_EQ(s.manager->TextLayer(), nullptr);
    other->DestroyNow();
    s.Pump();
    EXPECT_EQ(s.manager->BoundMap(), nullptr);

    s.manager->BindMap(nullptr);
    ASSERT_EQ(s.manager->BoundMap(), s.app.map);
    s.Click(40, 60);
    ASSERT_NE(s.manager->Editor().Current(), nullptr);
    s.layer->GetSelection()->AddShapeGroup(id);
    s.manager->SyncWithSelection();
    ASSERT_EQ(s.manager->TextLayer(), s.layer);
    s.layer->DestroyNow();
    s.Pump();
    EXPECT_EQ(s.manager->TextLayer(), nullptr);
    EXPECT_EQ(s.manager->TextShapeId(), -1);
    EXPECT_EQ(s.manager->Editor().Current(), nullptr);
  });
}

// The layer's drawing code comes back when the mode is left; the map's
// default set is reset on entering and nothing is brought back.
TEST(TextMgr, TheDrawingCodeIsKeptAcrossTheMode) {
  IN_FRESH_PROCESS([] {
    TextScene s;
    auto code = [&] {
      const char* now = s.layer->GetDrawingRepCode();
      return std::string(now ? now : "");
    };
    struct Case {
      const char* before;
      const char* entered;
      const char* left;
    } cases[] = {{"label", "label", "label"}, {"InitialDisplay", "", "other"}};
    for (const Case& c : cases) {
      SCOPED_TRACE(c.before);
      s.machine->InstallDefault();
      s.layer->SetDrawingRepCode(c.before);
      s.machine->InstallModeByName("PEDText", 1, 1);
      EXPECT_EQ(code(), c.entered);
      s.layer->SetDrawingRepCode("other");
      s.machine->InstallDefault();
      EXPECT_EQ(code(), c.left);
    }
  });
}

// A text shape's extent in its style: "ab" on the fixed font (glyphs half
// the size s wide) reaches from its anchor A to A + (s, s) on paper, and
// turned a quarter to A + (-s, s); given in the area's georeferencing.
TEST(TextDrawContext, ExtentsOfAStyledTextShape) {
  IN_FRESH_PROCESS([] {
    TextScene s(1, 4, 1);
    FixedTestFont();
    ARTStyle_t* style = ARTBuildStyle("fixed", 78, 0, 0, nullptr);
    OMXColor2_t black{};
    ARTAddPart(style, REPCreateVectorTextPart(1, &black, kFixedFont, 2, nullptr));
    GDBLayer_t* data = s.layer->GetGDBLayer();
    const int id = GDBCreateShape(data, -1);
    const GDBVertex at{3, 4, 0};
    GDBSetVertices(data, id, 1, &at);
    s.layer->SetShapeText(id, "ab", 0);
    TYRNMapArea* area = s.layer->GetArea();
    GDBVertex a{0, 0, 0};
    area->LayerGeorefToPaper(s.layer, at.x, at.y, &a.x, &a.y);
    TextDrawContext context;
    for (double turn : {0.0, std::acos(-1.0) / 2}) {
      SCOPED_TRACE(turn);
      s.layer->SetShapeAngle(id, turn);
      GDBVertex min{}, max{}, frame[4];
      ASSERT_TRUE(context.GetStyledTextShapeExtents(style, 0, id, s.layer, &min, &max, frame));
      const double size = context.GetSize();
      EXPECT_NEAR(size, 2 * area->GetScaleFactor(), 1e-12);
      const double left = turn == 0 ? a.x : a.x - size, right = turn == 0 ? a.x + size : a.x;
      double gx0 = 0, gy0 = 0, gx1 = 0, gy1 = 0;
      area->PaperToGeoref(left, a.y, &gx0, &gy0);
      area->PaperToGeoref(right, a.y + size, &gx1, &gy1);
      EXPECT_NEAR(min.x, std::fmin(gx0, gx1), 1e-9);
      EXPECT_NEAR(max.x, std::fmax(gx0, gx1), 1e-9);
      EXPECT_NEAR(min.y, std::fmin(gy0, gy1), 1e-9);
      EXPECT_NEAR(max.y, std::fmax(gy0, gy1), 1e-9);
    }
    ARTDestroyStyle(style);
  });
}

// The manager holds the layer's style table: a change that leaves the
// open text's code without a text part closes the text; a table that
// goes is let go.
TEST(TextMgr, AStyleThatIsNoLongerTextClosesTheOpenText) {
  IN_FRESH_PROCESS([] {
    TextScene s(1, 4, 1);
    RSTAbstract* table = s.layer->GetActiveRST();
    ASSERT_EQ(s.manager->HeldRST(), table);
    s.Click(40, 60);
    s.Type("Road");
    ASSERT_NE(s.manager->Editor().Current(), nullptr);
    ARTStyle_t* label = table->GetStyleByKey("label");
    ASSERT_NE(label, nullptr);
    // Another code changing leaves the text open.
    table->SendEvent(new RSTModifiedStyleEvent(label->id + 1, "other", -1, -1, table));
    s.Pump();
    EXPECT_NE(s.manager->Editor().Current(), nullptr);
    table->RemovePart(label, ARTGetPart(label, 0), 0);
    table->SendEvent(new RSTModifiedStyleEvent(label->id, "label", -1, -1, table));
    s.Pump();
    EXPECT_EQ(s.manager->Editor().Current(), nullptr);
  });
}

// The open text takes another text code: the shape and the layer's
// drawing code keep it and the text is laid out in its size; a code that
// is not a text style of the table changes nothing.
TEST(PEDTextEditor, AnOpenTextTakesAnotherTextCode) {
  IN_FRESH_PROCESS([] {
    TextScene s(1, 4, 1);
    ARTStyle_t* big = ARTBuildStyle("big", 79, 0, 0, nullptr);
    OMXColor2_t black{};
    ARTAddPart(big, REPCreateVectorTextPart(1, &black, DejaVuTestFont(), 8, nullptr));
    s.layer->GetActiveRST()->AddStyle(big, "big", 0);
    s.Click(40, 60);
    s.Type("Road");
    const int id = GDBGetFirst(s.layer->GetGDBLayer());
    PEDTextEditor& editor = s.manager->Editor();
    ASSERT_NE(editor.Current(), nullptr);
    const double before = editor.Context().GetStringWidth("Road");
    EXPECT_FALSE(editor.SetRepCode("nosuch"));
    ASSERT_TRUE(editor.SetRepCode("big"));
    EXPECT_STREQ(LUTGetRepCode2(s.layer->GetGDBLayer(), id), "big");
    EXPECT_STREQ(s.layer->GetDrawingRepCode(), "big");
    EXPECT_DOUBLE_EQ(editor.Context().GetSize(), 8);
    EXPECT_NEAR(editor.Context().GetStringWidth("Road"), 2 * before, 1e-6);
    ASSERT_NE(editor.Current(), nullptr);
    EXPECT_EQ(editor.Current()->GetText(), "Road");
    EXPECT_EQ(s.Text(id), "Road");
  });
}

// A changed layer gives its open text its shape's style again: the text
// part made twice as large lays the text out at the new size.
TEST(PEDTextEditor, AChangedLayerRestylesItsOpenText) {
  IN_FRESH_PROCESS([] {
    TextScene s(1, 4, 1);
    s.Click(40, 60);
    s.Type("Road");
    PEDTextEditor& editor = s.manager->Editor();
    ASSERT_NE(editor.Current(), nullptr);
    ASSERT_DOUBLE_EQ(editor.Context().GetSize(), 4);
    RSTAbstract* table = s.layer->GetActiveRST();
    ARTStyle_t* label = table->GetStyleByKey("label");
    table->RemovePart(label, ARTGetPart(label, 0), 0);
    OMXColor2_t black{};
    ARTAddPart(label, REPCreateVectorTextPart(1, &black, DejaVuTestFont(), 8, nullptr));
    s.layer->SendEvent(new LYRModifiedEvent(s.layer));
    s.Pump();
    EXPECT_DOUBLE_EQ(editor.Context().GetSize(), 8);
    ASSERT_NE(editor.Current(), nullptr);
    EXPECT_EQ(editor.Current()->GetText(), "Road");
  });
}

}  // namespace pedtext_test
