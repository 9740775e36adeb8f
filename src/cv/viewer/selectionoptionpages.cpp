// The selection pages of the options window: how area selection decides what
// it takes, and the colours, widths and marks that show selected points,
// lines, polygons, texts and raster cells.
#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "base/xom/color.h"
#include "cv/app/appevents.h"
#include "cv/app/tkvapp.h"
#include "cv/app/tkvprefs.h"
#include "cv/mapmodel/project.h"
#include "cv/panels/graphiclistpanel.h"
#include "cv/styles/hatchstylelist.h"
#include "cv/viewer/appoptionpages.h"
#include "cv/viewer/appoptionspanel.h"
#include "wux/button.h"
#include "wux/events.h"
#include "wux/label.h"

namespace {

using Prefs = TKVAppPreferences;
using ColourGetter = XOMColor* (*)();
using ColourSetter = int (*)(const XOMColor*);

// A number field with up and down arrows: it shows its own value, takes a
// typed value only inside its range and steps by one.
class SelectionNumber {
 public:
  // The widgets belong to the area, while this object only keeps pointers to them and the accepted
  // value. The initial value is shown without a range check; the range applies to what is typed or
  // stepped later.
  SelectionNumber(WUXParent* parent, const char* name, double value, double maximum, int percent)
      : value(value), maximum(maximum), percent(percent) {
    area = new WUXArea(parent, name, wuxEnd);
    const std::string fieldName = std::string(name) + "-TF";
    field = new WUXTextField(area, fieldName.c_str(), wuxMaxChars, 8, wuxEnd);
    up = new WUXButton(area, "UpB", wuxArrow, 0, wuxXSize, 16, wuxYSize, 12, wuxEnd);
    down = new WUXButton(area, "DownB", wuxArrow, 1, wuxXSize, 16, wuxYSize, 12, wuxEnd);
    WUXArrangeGrid(WUXOHorizontal, 3, 0, 0, wuxElement, field, wuxElement, up, wuxElement, down, wuxEnd);
    Show();
    // Typed text is taken when the field reports a selection and also when it loses the focus, so
    // leaving the field by mouse does not drop the entry. Each callback carries this object as its
    // user data.
    field->AddCallback(WUXSelectEvent::Code, TypedCB, EvImmediate, nullptr, this);
    field->AddCallback(WUXLoseFocusEvent::Code, TypedCB, EvImmediate, nullptr, this);
    up->AddCallback(WUXSelectEvent::Code, StepCB, EvImmediate, nullptr, this);
    down->AddCallback(WUXSelectEvent::Code, StepCB, EvImmediate, nullptr, this);
  }
  // The callbacks hold this object's address, so a copy or a move would leave them pointing at the
  // old one.
  SelectionNumber(const SelectionNumber&) = delete;
  SelectionNumber& operator=(const SelectionNumber&) = delete;

  WUXArea* GetArea() const { return area; }
  // What the field shows now, a typed text taken first.
  double Value() {
    // Apply can run while the field still has the focus and its text has not been taken yet.
    Take();
    return value;
  }

 private:
  // The shown text is what the next Take reads back, so the display format also limits the
  // precision of the value: a percent of 42.7 shows as "42 %" and is then 42, and 0.12345 shows as
  // 0.123 and becomes that.
  void Show() {
    char text[64];
    if (percent)
      std::snprintf(text, sizeof text, "%d %%", static_cast<int>(value));
    else
      std::snprintf(text, sizeof text, "%.3f", value);
    field->SetText(text, 0);
  }
  // Parses the field into value, or keeps the old value when the text is unusable. Either way it
  // ends by showing the value, so a rejected entry is visibly replaced.
  void Take() {
    const char* text = field->GetText();
    if (!text) return Show();
    char* end = nullptr;
    const double typed = std::strtod(text, &end);
    while (end && (*end == ' ' || (percent && *end == '%'))) ++end;
    // Needs at least one parsed character, nothing left over but spaces or percent signs, and a
    // number from 0 to the maximum. With a maximum of 100, "50 %" is accepted as 50, while "",
    // "50x" and "150" keep the old value. A NaN fails the comparisons and is refused too.
    if (end != text && end && !*end && typed >= 0.0 && typed <= maximum) value = typed;
    Show();
  }
  // Steps from the typed text rather than from the last accepted value, and stops at the ends
  // instead of wrapping or overshooting: with a maximum of 100, 99.5 goes up to 100, and 0.5 goes
  // down to 0.
  void Step(int upwards) {
    Take();
    if (upwards)
      value = value > maximum - 1.0 ? maximum : value + 1.0;
    else
      value = value >= 1.0 ? value - 1.0 : 0.0;
    Show();
  }
  static void TypedCB(XOMEvent* event) { static_cast<SelectionNumber*>(event->GetUserData())->Take(); }
  // Both arrows share this callback; the source of the event tells which was pressed, and anything
  // other than the up button counts as down.
  static void StepCB(XOMEvent* event) {
    auto* self = static_cast<SelectionNumber*>(event->GetUserData());
    self->Step(event->GetSource() == self->up);
  }

  WUXArea* area = nullptr;
  WUXTextField* field = nullptr;
  WUXButton* up = nullptr;
  WUXButton* down = nullptr;
  // The last accepted value; it changes only through Take and Step once the field is built.
  double value;
  double maximum;
  // Nonzero shows whole numbers with a percent sign and lets Take accept that sign after a number.
  int percent;
};

// Upper limit of the line widths and also of the raster size field; the polygon opacity has its
// own limit of 100.
constexpr double kMaxWidth = 2000.0;

// Builds a colour list that starts on the stored colour. No stored colour is a valid state of its
// own and is shown as the list's "none" entry, not as some default colour.
GraphicListPanel* SelectionColourList(WUXParent* parent, const char* name, ColourGetter get) {
  GraphicListPanel* list = GraphicListPanel::Create(parent, name, WUXResList(wuxKeyFromList, wuxXSize, 128, wuxEnd));
  list->SetStyle(YXTGLBothButtons);
  // The getter hands over a colour object the caller must delete, or null when none is stored; the
  // unique_ptr does that here and in StoreColourIfChanged.
  std::unique_ptr<XOMColor> stored(get());
  if (stored)
    list->SetSelectionColor(*stored);
  else
    list->SetSelection(GraphicListPanel::kNone, 0);
  return list;
}

// Stores the colour only when it differs from the stored one (its presence or
// any component), so that an unchanged page writes nothing and tells nobody.
int StoreColourIfChanged(ColourGetter get, ColourSetter set, const XOMColor* colour) {
  // Only red, green and blue are compared. When a colour is stored and none is picked, the setter
  // gets null, which clears the setting; when both are absent nothing is called. The setter's
  // result goes back to the caller, who merges it into the page's changed flag.
  std::unique_ptr<XOMColor> stored(get());
  const bool same =
      (!stored && !colour) || (stored && colour && stored->GetRed() == colour->GetRed() &&
                               stored->GetGreen() == colour->GetGreen() && stored->GetBlue() == colour->GetBlue());
  return same ? 0 : set(colour);
}

// The key is turned into the displayed text through OptionLabelText, so the pages pass keys such
// as "@@Width" and not finished captions.
WUXLabel* SelectionLabel(WUXParent* parent, const char* name, const char* key) {
  const std::string text = OptionLabelText(key);
  return new WUXLabel(parent, name, wuxText, text.c_str(), wuxEnd);
}

// A colour list and a number field, each after its label, two by two in a
// grid on the box: the row of most selection pages.
struct ColourAndNumber {
  // Creates label, colour list, label and number field in the box and lays them out in two
  // columns: two rows normally, three with a leading row. The leading label and widget must
  // already be children of the same box, and the leading row is used only when both are given.
  ColourAndNumber(WUXArea* box, const char* colourLabel, const char* listName, ColourGetter stored,
                  const char* numberLabel, const char* numberKey, const char* numberArea, double value, double maximum,
                  int percent, WUXElement* leadLabel = nullptr, WUXElement* leadWidget = nullptr) {
    auto* first = SelectionLabel(box, colourLabel, "@@Color");
    colour = SelectionColourList(box, listName, stored);
    auto* second = SelectionLabel(box, numberLabel, numberKey);
    number = std::make_unique<SelectionNumber>(box, numberArea, value, maximum, percent);
    // A leading row (the raster page's hatches) goes above the colour.
    if (leadLabel && leadWidget)
      WUXArrangeGrid(WUXOHorizontal, 2, 0, 0, wuxElement, leadLabel, wuxElement, leadWidget, wuxElement, first,
                     wuxElement, colour, wuxElement, second, wuxElement, number->GetArea(), wuxEnd);
    else
      WUXArrangeGrid(WUXOHorizontal, 2, 0, 0, wuxElement, first, wuxElement, colour, wuxElement, second, wuxElement,
                     number->GetArea(), wuxEnd);
  }
  // A widget of the box, so it is not deleted here.
  GraphicListPanel* colour = nullptr;
  // Not a widget itself but the target of its field's and arrows' callbacks, so it needs an owner;
  // the page keeps it by keeping this struct.
  std::unique_ptr<SelectionNumber> number;
};

WUXCheckBox* SelectionBox(WUXParent* parent, const char* name, const char* text, int on) {
  auto* box = new WUXCheckBox(parent, name, wuxText, text, wuxEnd);
  box->SetPressed(on, 0);
  return box;
}

// Open views redraw their selections when a setting changed.
void TellProjectOfSelection(int changed) {
  if (!changed) return;
  TKVApp* app = GetTKVApp();
  if (TYRNProject* project = app ? app->GetProject(0) : nullptr)
    project->SendEvent(new JSelectionPreferenceChangeEvent(project));
}

// ------------------------------------------------------------ rules

class SelectionOptionArea : public AppOptionPage {
 public:
  // The boxes start from the stored preferences; nothing is written back until Apply.
  SelectionOptionArea(WUXParent* parent, const char* name, const char* title) : AppOptionPage(parent, name, title) {
    SetHelpTopic("Vezide_Rozezi|App_Options_Panel|Selection_Window");
    interior = SelectionBox(this, "ConsiderInteriorCB", "@ConsiderInterior:Consider interior of polygon",
                            Prefs::GetSelectionConsiderInterior());
    contained = SelectionBox(this, "FullyContainedCB", "@FullyContained:Select only if fully contained",
                             Prefs::GetSelectionFullyContained());
    WUXArrangeGrid(WUXOHorizontal, 1, 0, 0, wuxElement, interior, wuxElement, contained, wuxEnd);
  }
  void Apply() override {
    int changed = Prefs::SetSelectionConsiderInterior(interior->GetPressed());
    // Merged with |= and not with ||, which would skip this setter as soon as the first one had
    // reported a change. The Apply methods of the other pages depend on the same thing.
    changed |= Prefs::SetSelectionFullyContained(contained->GetPressed());
    TellProjectOfSelection(changed);
  }

 private:
  WUXCheckBox* interior = nullptr;
  WUXCheckBox* contained = nullptr;
};

// ------------------------------------------------------------ points

class PointSelectionOptionArea : public AppOptionPage {
 public:
  // The box with colour and width comes first, then the two marks, one below the other. The width
  // is a plain number from 0 to 2000 shown with three decimals, since the last argument of the row
  // is 0.
  PointSelectionOptionArea(WUXParent* parent, const char* name, const char* title)
      : AppOptionPage(parent, name, title) {
    SetHelpTopic("Vezide_Rozezi|App_Options_Panel|Point_Selection_Window");
    auto* box = new WUXArea(this, "ColorBoxA", wuxEnd);
    row = std::make_unique<ColourAndNumber>(box, "ViexBoxColorL", "ColorBoxGL", Prefs::GetPointSelectionColor,
                                            "DefaultWidthL", "@@Width", "SelectionWidthA",
                                            Prefs::GetPointSelectionWidth(), kMaxWidth, 0);
    point = SelectionBox(this, "HighlightPointCB", "@HighlightPoint:Highlight insertion point",
                         Prefs::GetPointSelectionHighlightPoint());
    vertices = SelectionBox(this, "HighlightVerticesCB", "@HighlightVertices:Highlight symbol vertices",
                            Prefs::GetPointSelectionHighlightVertices());
    WUXArrangeGrid(WUXOHorizontal, 1, 0, 0, wuxElement, box, wuxElement, point, wuxElement, vertices, wuxEnd);
  }
  // GetItemColor may answer null for the "none" entry, and that counts as a change only if a
  // colour was stored before.
  void Apply() override {
    int changed =
        StoreColourIfChanged(Prefs::GetPointSelectionColor, Prefs::SetPointSelectionColor, row->colour->GetItemColor());
    changed |= Prefs::SetPointSelectionHighlightPoint(point->GetPressed());
    changed |= Prefs::SetPointSelectionHighlightVertices(vertices->GetPressed());
    // Value takes a width that is still being typed; an entry out of range falls back to the last
    // accepted width before it is stored.
    changed |= Prefs::SetPointSelectionWidth(row->number->Value());
    TellProjectOfSelection(changed);
  }

 private:
  std::unique_ptr<ColourAndNumber> row;
  WUXCheckBox* point = nullptr;
  WUXCheckBox* vertices = nullptr;
};

// ------------------------------------------------------------ lines

class LineSelectionOptionArea : public AppOptionPage {
 public:
  // The page holds a single box, whose grid the row lays out itself, so no page grid follows as on
  // the other pages.
  LineSelectionOptionArea(WUXParent* parent, const char* name, const char* title) : AppOptionPage(parent, name, title) {
    SetHelpTopic("Vezide_Rozezi|App_Options_Panel|Line_Selection_Window");
    auto* box = new WUXArea(this, "LineSelectionColorA", wuxEnd);
    row = std::make_unique<ColourAndNumber>(box, "LineSelectionColorL", "LineSelectionColorGL",
                                            Prefs::GetLineSelectionColor, "DefaultWidthL", "@@Width", "SelectionWidthA",
                                            Prefs::GetLineSelectionWidth(), kMaxWidth, 0);
  }
  void Apply() override {
    int changed =
        StoreColourIfChanged(Prefs::GetLineSelectionColor, Prefs::SetLineSelectionColor, row->colour->GetItemColor());
    // Runs even when the colour is unchanged; the setter's result decides whether the width counts
    // as a change.
    changed |= Prefs::SetLineSelectionWidth(row->number->Value());
    TellProjectOfSelection(changed);
  }

 private:
  std::unique_ptr<ColourAndNumber> row;
};

// ------------------------------------------------------------ polygons

class PolygonSelectionOptionArea : public AppOptionPage {
 public:
  // Two titled boxes, each with its own colour and number: the outline with a width up to 2000,
  // the fill with an opacity from 0 to 100 in percent. Widget names such as the label's may repeat
  // because the rows sit in different areas.
  PolygonSelectionOptionArea(WUXParent* parent, const char* name, const char* title)
      : AppOptionPage(parent, name, title) {
    SetHelpTopic("Vezide_Rozezi|App_Options_Panel|Polygon_Selection_Window");
    auto* outlineArea = new WUXArea(this, "OutlineA", wuxTitle, "@@Outline", wuxEnd);
    outline = std::make_unique<ColourAndNumber>(outlineArea, "OutlineColorL", "OutlineColorGL",
                                                Prefs::GetPolygonSelectionOutlineColor, "DefaultWidthL", "@@Width",
                                                "SelectionWidthA", Prefs::GetPolygonSelectionWidth(), kMaxWidth, 0);
    auto* fillArea = new WUXArea(this, "FillA", wuxTitle, "@@Fill", wuxEnd);
    fill = std::make_unique<ColourAndNumber>(fillArea, "FillColorL", "FillColorGL", Prefs::GetPolygonSelectionFillColor,
                                             "DefaultOpacityL", "@@Opacity", "SelectionOpacityA",
                                             Prefs::GetPolygonSelectionOpacity(), 100.0, 1);
    WUXArrangeGrid(WUXOHorizontal, 1, 0, 0, wuxElement, outlineArea, wuxElement, fillArea, wuxEnd);
  }
  // Outline and fill are compared and stored separately, so changing only the fill colour leaves
  // the stored outline colour untouched, yet the views hear of it through one event.
  void Apply() override {
    int changed = StoreColourIfChanged(Prefs::GetPolygonSelectionOutlineColor, Prefs::SetPolygonSelectionOutlineColor,
                                       outline->colour->GetItemColor());
    changed |= Prefs::SetPolygonSelectionWidth(outline->number->Value());
    changed |= StoreColourIfChanged(Prefs::GetPolygonSelectionFillColor, Prefs::SetPolygonSelectionFillColor,
                                    fill->colour->GetItemColor());
    // Opacity is kept in whole percent.
    changed |= Prefs::SetPolygonSelectionOpacity(static_cast<double>(static_cast<int>(fill->number->Value())));
    TellProjectOfSelection(changed);
  }

 private:
  std::unique_ptr<ColourAndNumber> outline;
  std::unique_ptr<ColourAndNumber> fill;
};

// ------------------------------------------------------------ texts

class TextSelectionOptionArea : public AppOptionPage {
 public:
  // Texts have a colour but no width, so this page lays out the label and list itself instead of
  // using ColourAndNumber. The inner grid arranges the box, the second one the page.
  TextSelectionOptionArea(WUXParent* parent, const char* name, const char* title) : AppOptionPage(parent, name, title) {
    SetHelpTopic("Vezide_Rozezi|App_Options_Panel|Text_Selection_Window");
    auto* box = new WUXArea(this, "ColorBoxA", wuxEnd);
    auto* colourLabel = SelectionLabel(box, "ViexBoxColorL", "@@Color");
    colour = SelectionColourList(box, "ColorBoxGL", Prefs::GetTextSelectionColor);
    WUXArrangeGrid(WUXOHorizontal, 2, 0, 0, wuxElement, colourLabel, wuxElement, colour, wuxEnd);
    point = SelectionBox(this, "HighlightPointCB", "@HighlightPoint:Highlight insertion point",
                         Prefs::GetTextSelectionHighlightPoint());
    text =
        SelectionBox(this, "HighlightTextCB", "@HighlightText:Highlight text", Prefs::GetTextSelectionHighlightText());
    WUXArrangeGrid(WUXOHorizontal, 1, 0, 0, wuxElement, box, wuxElement, point, wuxElement, text, wuxEnd);
  }
  // The colour and the two marks are stored independently; turning off both marks does not clear
  // the colour.
  void Apply() override {
    int changed =
        StoreColourIfChanged(Prefs::GetTextSelectionColor, Prefs::SetTextSelectionColor, colour->GetItemColor());
    changed |= Prefs::SetTextSelectionHighlightPoint(point->GetPressed());
    changed |= Prefs::SetTextSelectionHighlightText(text->GetPressed());
    TellProjectOfSelection(changed);
  }

 private:
  GraphicListPanel* colour = nullptr;
  WUXCheckBox* point = nullptr;
  WUXCheckBox* text = nullptr;
};

// ------------------------------------------------------------ raster

class RasterSelectionOptionArea : public AppOptionPage {
 public:
  // The hatch label and list are made first because the row needs them as its leading pair; it
  // then arranges all six widgets of the box in one grid of three rows.
  RasterSelectionOptionArea(WUXParent* parent, const char* name, const char* title)
      : AppOptionPage(parent, name, title) {
    SetHelpTopic("Vezide_Rozezi|App_Options_Panel|Raster_Selection_Window");
    auto* box = new WUXArea(this, "OutlineA", wuxEnd);
    // The hatches come first in the box, each row a label and its widget.
    auto* label = SelectionLabel(box, "HatchesL", "@@Hatches");
    // A null or an empty stored name both fall back to "hatches.sym". Apply uses the same fallback
    // in its comparison, so the two must be changed together.
    const char* file = Prefs::GetRasterSelectionHatchesFile();
    hatches = new HatchStyleList(box, "HatchesGL", file && *file ? file : "hatches.sym", 128);
    // The index refers to the list just loaded from that file, so the file has to be settled
    // before the selection.
    hatches->SetSelectedIndex(Prefs::GetRasterSelectionHatches());
    row = std::make_unique<ColourAndNumber>(box, "ColorL", "ColorGL", Prefs::GetRasterSelectionColor, "DefaultSizeL",
                                            "@@Size", "SelectionSizeA", Prefs::GetRasterSelectionSize(), kMaxWidth, 0,
                                            label, hatches);
  }
  void Apply() override {
    int changed = StoreColourIfChanged(Prefs::GetRasterSelectionColor, Prefs::SetRasterSelectionColor,
                                       row->colour->GetItemColor());
    // A negative index means that no hatch is selected; the stored index is then kept rather than
    // overwritten.
    if (hatches->GetSelectedIndex() >= 0) changed |= Prefs::SetRasterSelectionHatches(hatches->GetSelectedIndex());
    // The list names "hatches.sym" when no file is stored: that is no change.
    const char* stored = Prefs::GetRasterSelectionHatchesFile();
    // Names that differ only in case count as the same file. With nothing stored and the default
    // list shown, the comparison gives 0 and the preference stays unset.
    if (strcasecmp(stored && *stored ? stored : "hatches.sym", hatches->GetFileName()) != 0)
      changed |= Prefs::SetRasterSelectionHatchesFile(hatches->GetFileName());
    // The size shares the 2000 limit of the widths and is stored as typed, without the
    // whole-number cut of the polygon opacity.
    changed |= Prefs::SetRasterSelectionSize(row->number->Value());
    TellProjectOfSelection(changed);
  }

 private:
  // Created as a child of the page's box and merely referenced here, whereas the row below is
  // owned.
  HatchStyleList* hatches = nullptr;
  std::unique_ptr<ColourAndNumber> row;
};

}  // namespace

// The page classes are local to this file, so these functions are how other code creates them.
// Each call makes a new page that reads the preferences at that moment; the caller sees only
// AppOptionPage and stores the settings through its virtual Apply.
AppOptionPage* MakeSelectionOptionArea(WUXParent* parent, const char* name, const char* title) {
  return new SelectionOptionArea(parent, name, title);
}
AppOptionPage* MakePointSelectionOptionArea(WUXParent* parent, const char* name, const char* title) {
  return new PointSelectionOptionArea(parent, name, title);
}
AppOptionPage* MakeLineSelectionOptionArea(WUXParent* parent, const char* name, const char* title) {
  return new LineSelectionOptionArea(parent, name, title);
}
AppOptionPage* MakePolygonSelectionOptionArea(WUXParent* parent, const char* name, const char* title) {
  return new PolygonSelectionOptionArea(parent, name, title);
}
AppOptionPage* MakeTextSelectionOptionArea(WUXParent* parent, const char* name, const char* title) {
  return new TextSelectionOptionArea(parent, name, title);
}
// Also loads the hatch list, as the page's constructor opens it under the stored or the default
// file name.
AppOptionPage* MakeRasterSelectionOptionArea(WUXParent* parent, const char* name, const char* title) {
  return new RasterSelectionOptionArea(parent, name, title);
}
