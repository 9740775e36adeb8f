// The legend element's settings, quick-style copying and storage, its group of default styles, and the
// quick style classes of information containers and legends.
#include "cv/layout/srdlegend.h"

#include "base/low/debug.h"
#include "base/low/nls.h"
#include "base/omxrst/rsttable.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/xom/parsetree.h"
#include "cv/layout/srdgenttle.h"
#include "cv/layout/srdlgditem.h"
#include "cv/layout/srdsection.h"
#include "cv/layout/srdstyles.h"

namespace {

// Builds the legend's default styles, carries its settings between legends, quick styles and
// stored trees, and registers the create functions. A legend starts as a copy, from a quick style,
// from explicit values or bare. The quick-style and explicit-value constructors end by building
// the contents from the map, while a bare one is filled by Deserialize, called from
// CreateFromTree. The methods that copy, store and read settings treat the two legend values first
// and then hand over to SRDInfoCont for the shared part.
const char* Text(const char* text) { return text ? text : ""; }
int HasKey(const PTNSubTree* tree, const char* key) { return tree && tree->GetChild(key) != nullptr; }

}  // namespace

// Handed as a function to SRDInfoCont by the constructor that takes explicit values, so the styles
// belong to the legend being made. The group's number comes back only when the titles, the border
// and the symbol frame were all recorded.
int CreateLegendStyles(RSTAbstract* rst, SRDObject* element) {
  if (!rst || !element) return -1;
  // The legend's own code; a second legend of the table takes the next
  // free one rather than going without styles.
  int group = rst->GetGroupById(10025) ? -1 : rst->CreateGroup("@@Legend", 10025, 1);
  // Also reached when the table has no group 10025 but creating it gave -1, so there are two tries
  // before giving up.
  if (group == -1) group = rst->CreateGroup("@@Legend", -1, 1);
  if (group == -1) return -1;
  const char* const names[4] = {"BaskerVille-Bold:Left (Legend Title) Canadian Standard 1:50000",
                                "BaskerVille-Bold:Centre (Legend Title) Canadian Standard 1:50000",
                                "BaskerVille-Bold:Right (Legend Title) Canadian Standard 1:50000",
                                "BaskerVille-Bold:Justify (Legend Title) Canadian Standard 1:50000"};
  // Runs parallel to names, left, centre, right, justify. The strings must equal those answered by
  // SRDLegend's GetTitle...Key methods, or the title would look for a style that was not recorded.
  const char* const keys[4] = {"LgdLftTtle", "LgdCtrTtle", "LgdRgtTtle", "LgdJstTtle"};
  const int titles = RecordCornerTextStyles(rst, group, "@@Legend", "Baskerville-Bold", 5.1, 100, 0, 0, 0, 0.0, 0.0,
                                            -1.0, names, keys, element);
  const int border = RecordSolidLineStyle(rst, group, "@@Legend", "Legend Column's Border - Canadian Standard 1:50000",
                                          100, 0, 0, 0, 0.2, 0, element, "LgdBorder");
  // Both results are tested together, so the border is recorded even when the titles failed.
  if (!titles || !border) return -1;
  if (!RecordSolidLineStyle(rst, group, "@@Legend", "Legend_Shape_Border - Canadian Standard 1:50000", 101, 0, 0, 0,
                            0.0, 0.0, element, "LgdShapeBrd"))
    return -1;
  return group;
}

// ---------------------------------------------------------------- legend

SRDLegend::SRDLegend(TYRNObject* parent, const char* name) : SRDInfoCont(parent, name) {
  mcRegisterTYRNClass("SRDLegend", "SRDInfoCont", CreateFromTree);
  SetNumberOfColumns(5);
}

SRDLegend::SRDLegend(TYRNObject* parent, const char* name, SRDLegend* source, const char* label, RSTAbstract* rst)
    : SRDInfoCont(parent, name, source, label ? label : "@@Legend", rst, nullptr, source != nullptr) {
  mcRegisterTYRNClass("SRDLegend", "SRDInfoCont", CreateFromTree);
  // The fields are set directly rather than through the setters, so copying them does not itself
  // mark the new legend as changed. The column count is set here only without a source; with one
  // it is left to SRDInfoCont, which gets the source.
  if (source) {
    useTextRepStyle = source->useTextRepStyle;
    drawShapeBorder = source->drawShapeBorder;
  } else {
    SetNumberOfColumns(5);
  }
}

// A quick style that is null, or whose element is not a legend, gives a null source, and the
// legend then starts with five columns and the default settings.
SRDLegend::SRDLegend(TYRNObject* parent, const char* name, SRDQuickStyle* quickStyle, const char* label,
                     RSTAbstract* rst)
    : SRDInfoCont(parent, name, quickStyle ? dynamic_cast<SRDLegend*>(quickStyle->GetElement()) : nullptr,
                  label ? label : "@@Legend", rst, nullptr,
                  quickStyle && dynamic_cast<SRDLegend*>(quickStyle->GetElement())) {
  mcRegisterTYRNClass("SRDLegend", "SRDInfoCont", CreateFromTree);
  if (auto* source = quickStyle ? dynamic_cast<SRDLegend*>(quickStyle->GetElement()) : nullptr)
    CopyLegendSettings(source);
  else
    SetNumberOfColumns(5);
  // Comes last so that the column count and the copied settings are in place when the map's
  // contents are built.
  BuildFromMap();
}

SRDLegend::SRDLegend(TYRNObject* parent, const char* name, RSTAbstract*, const char* titleText, int32_t titleShown,
                     int32_t titlePlaceOnTop, double titleDistance, const char* units, int32_t titleAlignment,
                     int32_t columnCount, int32_t onTop, int32_t border, double offsetX, double offsetY,
                     int32_t shapeBorder, int32_t useText, int32_t masterAnchor, int32_t myAnchor, int32_t moved,
                     int32_t resized, int32_t rescaled, int32_t deleted)
    : SRDInfoCont(parent, name, nullptr, CreateLegendStyles, offsetX, offsetY, masterAnchor, myAnchor, moved, resized,
                  rescaled, deleted, titleText, titleShown, titlePlaceOnTop, titleDistance, units, titleAlignment,
                  onTop, border) {
  mcRegisterTYRNClass("SRDLegend", "SRDInfoCont", CreateFromTree);
  SetNumberOfColumns(columnCount);
  drawShapeBorder = shapeBorder;
  useTextRepStyle = useText;
  BuildFromMap();
}

// Setting the value already held returns early, so copying equal settings does not ask for a new
// drawing.
void SRDLegend::SetUseTextRepStyle(int32_t value) {
  if (value == useTextRepStyle) return;
  useTextRepStyle = value;
  SetChanged();
  SetNeedsRegeneration();
}

void SRDLegend::SetDrawShapeBorder(int32_t value) {
  if (value == drawShapeBorder) return;
  drawShapeBorder = value;
  SetChanged();
  SetNeedsRegeneration();
}

// Goes through the setters, so the legend is marked for regeneration here only where one of the
// two values really differs; SetValuesFrom then takes the rest from the source.
void SRDLegend::CopyLegendSettings(SRDLegend* source) {
  if (!source) return;
  SetUseTextRepStyle(source->useTextRepStyle);
  SetDrawShapeBorder(source->drawShapeBorder);
  SetValuesFrom(source);
}

// Answers 0 and leaves the legend untouched when the quick style holds something other than a
// legend; otherwise the base's result counts.
int SRDLegend::SetFromQuickStyle(TYRNObject* quickStyle) {
  DebugOver(1, "%s::SetFromQuickStyle() called on <%s>\n", GetClassName(), Text(GetNameRef()));
  auto* source = dynamic_cast<SRDLegend*>(GetQuickStyleElement(quickStyle));
  if (!source) return 0;
  CopyLegendSettings(source);
  return SRDInfoCont::SetFromQuickStyle(quickStyle);
}

int SRDLegend::CommonSerialize(PTNSubTree* tree) const {
  DebugOver(1, "<%s::CommonSerialize(PTNSubTree*) called>\n", GetClassName());
  if (!tree) return 0;
  tree->AddChild(new PTNInteger("Srd_Lgd_Use_Text_RepStyle", useTextRepStyle));
  tree->AddChild(new PTNInteger("Srd_Lgd_Draw_Shape_Border", drawShapeBorder));
  return SRDInfoCont::CommonSerialize(tree);
}

int SRDLegend::CommonDeserialize(const PTNSubTree* tree) {
  DebugOver(1, "<%s::CommonDeserialize(PTNSubTree*) called>\n", GetClassName());
  // A null tree counts as success here, whereas Deserialize has already refused it with 0.
  if (!tree) return 1;
  // Brings the bare constructor's five columns down to one before the base reads the tree.
  SetNumberOfColumns(1);
  // A tree without the key leaves the value as it was, which for a fresh legend is 0 here and 1
  // for the symbol frame.
  if (HasKey(tree, "Srd_Lgd_Use_Text_RepStyle")) useTextRepStyle = tree->GetChildAsInteger("Srd_Lgd_Use_Text_RepStyle");
  if (HasKey(tree, "Srd_Lgd_Draw_Shape_Border")) drawShapeBorder = tree->GetChildAsInteger("Srd_Lgd_Draw_Shape_Border");
  return SRDInfoCont::CommonDeserialize(tree);
}

// The parent decides which placement data is read first. With another kind of parent a message is
// logged and reading goes on with the common part.
int SRDLegend::Deserialize(const PTNSubTree* tree) {
  DebugOver(1, "%s::Deserialize() called on <%s>\n", "SRDLegend", Text(GetNameRef()));
  if (!tree) return 0;
  if (IsParentSurround()) {
    if (!SRDSurroundDeserialize(tree)) return 0;
  } else if (IsParentQuickStyle()) {
    if (!QuickStyleDeserialize(tree)) return 0;
  } else {
    DebugOver(1, "During deserialization an\nSRDObject's parent must be a\nSRDSurround or a SRDQuickStyle\n");
  }
  return CommonDeserialize(tree);
}

// A legend that could not be read is destroyed here, so the caller gets a complete legend or null.
TYRNObject* SRDLegend::CreateFromTree(TYRNObject* parent, const char* name, PTNSubTree* tree) {
  auto* legend = new SRDLegend(parent, name);
  if (!legend->Deserialize(tree)) {
    legend->DestroyNow();
    return nullptr;
  }
  return legend;
}

// ----------------------------------------------------------- quick styles

QSTInfoCont::QSTInfoCont(TYRNObject* parent, const char* name, int deletable) : SRDQuickStyle(parent, name, deletable) {
  mcRegisterTYRNClass("QSTInfoCont", "SRDQuickStyle", nullptr);
}

QSTInfoCont::QSTInfoCont(TYRNObject* parent, const char* name) : SRDQuickStyle(parent, name) {
  mcRegisterTYRNClass("QSTInfoCont", "SRDQuickStyle", nullptr);
}

QSTLegend::QSTLegend(TYRNObject* parent, const char* name, SRDObject* legend, int deletable)
    : QSTInfoCont(parent, name, deletable) {
  mcRegisterTYRNClass("QSTLegend", "QSTInfoCont", CreateFromTree);
  auto* source = dynamic_cast<SRDLegend*>(legend);
  // The copy's parent is this quick style, and it draws with GetRST(), not with the source's
  // table. Without a legend the positional values mean: title shown and on top, 0.5 mm from the
  // columns, alignment 1, five columns aligned on top with a border, offset 15 by 0, symbol frames
  // on and text styles off.
  SetElement(source ? new SRDLegend(this, "@@Legend", source, "@@Legend", GetRST())
                    : new SRDLegend(this, "@@Legend", GetRST(), "@@Legend", 1, 1, 0.5, SRDMillimeters(), 1, 5, 1, 1,
                                    15.0, 0.0, 1, 0, 2, 0, 1, 1, 2, 4));
}

QSTLegend::QSTLegend(TYRNObject* parent, const char* name) : QSTInfoCont(parent, name) {
  mcRegisterTYRNClass("QSTLegend", "QSTInfoCont", CreateFromTree);
}

TYRNObject* QSTLegend::CreateFromTree(TYRNObject* parent, const char* name, PTNSubTree* tree) {
  auto* style = new QSTLegend(parent, name);
  if (!style->Deserialize(tree)) {
    style->DestroyNow();
    return nullptr;
  }
  return style;
}

// Names the create functions up front, so they are known before an object of these classes has
// been constructed. QSTInfoCont is absent because it has no create function.
void RegisterLegendClasses() {
  struct Entry {
    const char* name;
    const char* base;
    TYRNCreateFunc create;
  };
  static const Entry kEntries[] = {
      {"SRDGenTitle", "TYRNObject", SRDGenTitle::CreateFromTree},
      {"SRDColumn", "SRDCloneItem", SRDColumn::CreateFromTree},
      {"SRDDelimeter", "SRDCloneItem", SRDDelimeter::CreateFromTree},
      {"SRDSectionTitle", "SRDCloneItem", SRDSectionTitle::CreateFromTree},
      {"SRDSection", "SRDRowItem", SRDSection::CreateFromTree},
      {"SRDLegendItem", "SRDGenItem", SRDLegendItem::CreateFromTree},
      {"SRDLegend", "SRDInfoCont", SRDLegend::CreateFromTree},
      {"QSTLegend", "QSTInfoCont", QSTLegend::CreateFromTree},
  };
  TYRNRegistry* registry = GetTYRNRegistry();
  for (const Entry& entry : kEntries) registry->RegisterClass(nullptr, entry.name, entry.base, entry.create);
}
