// The cursor options: the project's cursor shown and changed through a
// shape menu, a size field and a colour list, with its preview.
#include "cv/attrtables/cursoroptiontab.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/low/nls.h"
#include "base/xom/events.h"
#include "base/xom/rect.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/project.h"
#include "cv/panels/graphiclistpanel.h"
#include "cv/viewer/appoptionpages.h"
#include "cv/viewer/cursormap.h"
#include "gearkit/wpref.h"
#include "wux/drawcontext.h"
#include "wux/events.h"
#include "wux/image.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/pixmap.h"

namespace {

// An entry's position in this list is the cursor type itself: ShapeChanged takes the menu's
// selection straight as the shape, and Apply stores that number. Reordering or inserting entries
// would change what stored preferences mean.
constexpr const char* kShapes = "@@None|@@Cross|@EmptyCross:Empty Cross|@@Target|@BracketTarget:Bracket Target|@@Dot";

// Looked up again at each use instead of being kept, so Apply acts on the project that is there at
// that moment. The result is null without an application, without a project, or when the project's
// cursor map is of another class.
TYRNCursorMap* ProjectCursor() {
  TKVApp* app = GetTKVApp();
  TYRNProject* project = app ? app->GetProject(0) : nullptr;
  return project ? dynamic_cast<TYRNCursorMap*>(project->GetCursorMap()) : nullptr;
}

WUXLabel* ColonLabel(WUXParent* parent, const char* name, const char* key) {
  return new WUXLabel(parent, name, wuxText, OptionLabelText(key).c_str(), wuxEnd);
}

void StoreNumber(const char* key, const char* format, int value) {
  char text[32];
  std::snprintf(text, sizeof text, format, value);
  WPrefSet(key, text);
}

}  // namespace

TYRNCursorOptionTab::TYRNCursorOptionTab(WUXParent* parent)
    : WUXArea(parent, "CursorOptionA", wuxTitle, "@@Cursor", wuxEnd), colour(0, 255, 0) {
  // Without a cursor the constructor stops here and the widget pointers stay null. Apply,
  // DrawPreview and the destructor test for that.
  TYRNCursorMap* cursor = ProjectCursor();
  if (!cursor) return;
  // From here on the tab edits its own copies. The project's cursor changes only in Apply.
  shape = cursor->GetType();
  size = cursor->GetSize();
  autoColor = cursor->GetAutoColor();
  colour = cursor->GetColor();

  auto* options = new WUXArea(this, "OptionsA", wuxEnd);
  auto* shapeLabel = ColonLabel(options, "ShapeL", "@@Shape");
  shapeMenu = new WUXOptionMenu(options, "ShapeOM", wuxTokenString, kShapes, wuxEnd);
  // Each control gets its starting value before its callback is added, so filling in the tab does
  // not run the change handlers.
  shapeMenu->SetSelection(shape, 0, 0);
  shapeMenu->AddCallback(WUXValueChangedEvent::Code, ShapeCB, EvImmediate, this, nullptr);
  auto* sizeLabel = ColonLabel(options, "SizeL", "@@Size");
  char text[32];
  std::snprintf(text, sizeof text, "%d", size);
  // Starting at 1 and stepping by 2 keeps clicked sizes odd (1, 3, 5 up to 49), which gives the
  // cursor a centre pixel. The maximum equals PreviewSize.
  sizeField = new WUXTextField(options, "SizeTF", wuxText, text, wuxFieldType, 1, wuxClickInc, 2.0, wuxMin, 1.0, wuxMax,
                               49.0, wuxWidthInChars, 4, wuxEnd);
  sizeField->AddCallback(WUXValueChangedEvent::Code, SizeCB, EvImmediate, this, nullptr);
  auto* colourLabel = ColonLabel(options, "ColorL", "@@Color");
  colourList = GraphicListPanel::Create(options, "ColorGL", WUXResList(wuxKeyFromList, wuxXSize, 128, wuxEnd));
  colourList->SetNoneText(NLSLookup("@@Automatic"));
  colourList->SetSelectionColor(colour);
  // The list's none entry stands for the automatic colour. It is selected after the colour is set,
  // so it is what the list shows when autoColor is on.
  if (autoColor) colourList->SetSelection(GraphicListPanel::kNone, 0);
  colourList->AddCallback(WUXSelectEvent::Code, ColourCB, EvNormal, this, nullptr);
  WUXArrangeGrid(WUXOHorizontal, 2, 0, 0, wuxElement, shapeLabel, wuxElement, shapeMenu, wuxElement, sizeLabel,
                 wuxElement, sizeField, wuxElement, colourLabel, wuxElement, colourList, wuxEnd);

  preview = new WUXPixmap(this, "CursorP", wuxXSize, static_cast<int>(PreviewSize), wuxYSize,
                          static_cast<int>(PreviewSize), wuxEnd);
  context = new WUXDrawContext(preview, wuxEnd);
  preview->AddCallback(WUXExposeEvent::Code, ExposeCB, EvImmediate, this, nullptr);
  // Three planes of 49 x 49 = 2401 bytes, 7203 in all, with red at 0, green at 2401 and blue at
  // 4802. The image is built on pointers into this vector and DrawPreview rewrites the bytes in
  // place, so the vector must not be resized afterwards.
  planes.assign(3 * PreviewSize * PreviewSize, 0);
  image = new WUXImage(WUXImageRGB, PreviewSize, PreviewSize, planes.data(), planes.data() + PreviewSize * PreviewSize,
                       planes.data() + 2 * PreviewSize * PreviewSize, 0);
  pattern = new TYRNCursorMap(size, shape);
  // The options and the preview side by side, centred in the parent.
  const int parentWidth = parent ? parent->GetXSize() : 0;
  // With a parent 400 wide and options 200 wide the offset is (400 - 49 - 200) / 2 = 75. A narrow
  // or null parent gives a negative value, which is placed at 0.
  const int offset = (parentWidth - PreviewSize - options->GetXSize()) / 2;
  options->Place(wuxLeftFlush, offset > 0 ? offset : 0, wuxEnd);
  preview->Place(wuxLeftAttach, options, wuxEnd);
  DrawPreview();
}

TYRNCursorOptionTab::~TYRNCursorOptionTab() {
  // The expose callback goes first, so that no late expose draws with the context, image or
  // pattern deleted below.
  if (preview) preview->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  delete context;
  delete image;
  if (pattern) pattern->DestroyNow();
}

void TYRNCursorOptionTab::Apply() {
  TYRNCursorMap* cursor = ProjectCursor();
  if (!cursor || !shapeMenu) return;
  cursor->SetAppearance(shape, size, autoColor, colour);
  StoreNumber("CursorType", "%d", shape);
  StoreNumber("CursorSize", "%d", size);
  // Stored the other way round: autoColor 1 is written as CursorUseColor 0. The three colour
  // components are stored in both cases.
  StoreNumber("CursorUseColor", "%d", autoColor ? 0 : 1);
  char text[32];
  const unsigned components[3] = {static_cast<unsigned>(colour.red), static_cast<unsigned>(colour.green),
                                  static_cast<unsigned>(colour.blue)};
  const char* keys[3] = {"CursorRedColor", "CursorGreenColor", "CursorBlueColor"};
  for (int i = 0; i < 3; ++i) {
    std::snprintf(text, sizeof text, "%u", components[i]);
    WPrefSet(keys[i], text);
  }
}

void TYRNCursorOptionTab::ShapeChanged() {
  shape = shapeMenu->GetSelection();
  DrawPreview();
}

void TYRNCursorOptionTab::SizeChanged() {
  const char* typed = sizeField->GetText();
  int value = std::atoi(typed ? typed : "");
  // Even sizes go up to the next odd one before the limits apply: 12 becomes 13, 60 becomes 61 and
  // then 49, and text without a number reads as 0 and becomes 1. Both limits are odd, so the
  // result stays odd.
  if (value % 2 == 0) ++value;
  if (value < 1) value = 1;
  if (value > PreviewSize) value = PreviewSize;
  char text[32];
  std::snprintf(text, sizeof text, "%d", value);
  // The field is rewritten only when its text differs from the accepted value, as with "07" for 7.
  if (!typed || text != std::string(typed)) sizeField->SetText(text, 0);
  size = value;
  DrawPreview();
}

void TYRNCursorOptionTab::ColourChanged() {
  if (colourList->GetSelection() == -1) return;
  const XOMColor* chosen = colourList->GetItemColor();
  if (chosen) {
    colour = *chosen;
    autoColor = 0;
  } else {
    // The none entry has no colour. The last chosen colour is kept, and only the flag says that it
    // is not in use.
    autoColor = 1;
  }
  DrawPreview();
}

void TYRNCursorOptionTab::DrawPreview() {
  if (!pattern) return;
  const int n = PreviewSize;
  unsigned char* red = planes.data();
  unsigned char* green = red + n * n;
  unsigned char* blue = green + n * n;
  // Half black, half white along the diagonal, so the automatic colour
  // shows over both.
  for (int row = 0; row < n; ++row)
    for (int column = 0; column < n; ++column)
      red[row * n + column] = green[row * n + column] = blue[row * n + column] = row + column > n - 1 ? 255 : 0;
  pattern->SetType(shape, 0);
  pattern->SetSize(size, 0);
  pattern->SetAutoColor(autoColor, 0);
  pattern->SetColor(colour, 0);
  // The cursor is drawn into the planes over the fresh background, so the background has to be
  // refilled on each call or earlier cursors would remain. The centre is 49 / 2 = 24, the middle
  // of 0 to 48.
  pattern->DrawCursor(n / 2, n / 2, XOMRect(0, 0, n, n), red, green, blue);
  // The planes are up to date even before the widget is realized; only the drawing on screen
  // waits, and the expose callback then does it.
  if (context && preview->IsRealized()) context->DrawImage(image, 0, 0, 0, 0, n, n);
}

void TYRNCursorOptionTab::ShapeCB(XOMEvent* event) {
  if (auto* tab = static_cast<TYRNCursorOptionTab*>(event->GetTarget())) tab->ShapeChanged();
}

void TYRNCursorOptionTab::SizeCB(XOMEvent* event) {
  if (auto* tab = static_cast<TYRNCursorOptionTab*>(event->GetTarget())) tab->SizeChanged();
}

void TYRNCursorOptionTab::ColourCB(XOMEvent* event) {
  if (auto* tab = static_cast<TYRNCursorOptionTab*>(event->GetTarget())) tab->ColourChanged();
}

void TYRNCursorOptionTab::ExposeCB(XOMEvent* event) {
  if (auto* tab = static_cast<TYRNCursorOptionTab*>(event->GetTarget())) tab->DrawPreview();
}
