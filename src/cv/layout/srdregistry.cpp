// The layout's classes by name, so that layouts, projects and quick style
// files can be read before any layout object was made. The names are those
// stored in the files ("SRDDelimeter" is spelled so).
#include <cstdlib>

#include "base/low/nls.h"
#include "base/render/objects/tyrnregistry.h"
#include "cv/layout/srddivision.h"
#include "cv/layout/srdfactories.h"
#include "cv/layout/srdgridcross.h"
#include "cv/layout/srdlegend.h"
#include "cv/layout/srdlogo.h"
#include "cv/layout/srdneatline.h"
#include "cv/layout/srdnortharrow.h"
#include "cv/layout/srdobject.h"
#include "cv/layout/srdquickstyle.h"
#include "cv/layout/srdquickstylelist.h"
#include "cv/layout/srdscalebar.h"
#include "cv/layout/srdsurround.h"
#include "cv/layout/srdtitle.h"
#include "cv/mapmodel/activeobjects.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/maplayer.h"
#include "cv/mapmodel/savelayers.h"

namespace {

// Makes the layout's classes known by name and plugs layout behaviour into the map area and
// layer-saving code. RegisterSurroundClasses walks a constant table into the shared registry, then
// calls the legend and factory registrations. SRDInstallSurroundHooks is a separate entry point:
// it hands over small functions that create, attach and detach surrounds and answer questions
// about an element's layer. These functions take general object or element pointers, so they check
// for null or the wrong type before using a surround.
struct SurroundClass {
  const char* name;
  // The parent class is given as a string, so the compiler does not check it against the real C++
  // base. A change of inheritance in a class must be repeated here by hand.
  const char* base;
  // Null where the table supplies no create function. SRDPositionable, for example, is entered
  // with its base SRDObject but nothing to build it, while SRDTitle brings its CreateFromTree.
  TYRNCreateFunc create;
};

// In this order; a kind's create function is added here when the kind is
// built.
const SurroundClass kSurroundClasses[] = {
    {"TYRNFactoryBuilder", "TYRNUndo", nullptr},
    {"SRDSurround", "TYRNFactoryBuilder", SRDSurround::CreateFromTree},
    {"SRDObject", "TYRNFactoryBuilder", nullptr},
    {"SRDPositionable", "SRDObject", nullptr},
    {"SRDOverlayable", "SRDObject", nullptr},
    {"SRDQuickStyle", "TYRNObject", nullptr},
    {"SRDQuickStyleList", "TYRNObject", nullptr},
    {"SRDCommonDivision", "TYRNObject", nullptr},
    {"SRDMainDivision", "SRDCommonDivision", SRDMainDivision::CreateFromTree},
    {"SRDSubDivision", "SRDCommonDivision", SRDSubDivision::CreateFromTree},
    {"SRDArrowHeading", "TYRNObject", SRDArrowHeading::CreateFromTree},
    {"SRDBaseArrow", "TYRNObject", nullptr},
    {"SRDTrueNorthArrow", "SRDBaseArrow", SRDTrueNorthArrow::CreateFromTree},
    {"SRDGridNorthArrow", "SRDBaseArrow", SRDGridNorthArrow::CreateFromTree},
    {"SRDMagneticNorthArrow", "SRDBaseArrow", SRDMagneticNorthArrow::CreateFromTree},
    {"SRDNeatline", "SRDOverlayable", SRDNeatline::CreateFromTree},
    {"SRDBorder", "SRDOverlayable", SRDBorder::CreateFromTree},
    {"SRDGrid", "SRDOverlayable", SRDGrid::CreateFromTree},
    {"SRDCross", "TYRNObject", SRDCross::CreateFromTree},
    {"SRDGridLabel", "TYRNObject", SRDGridLabel::CreateFromTree},
    {"SRDTitle", "SRDPositionable", SRDTitle::CreateFromTree},
    {"SRDScalebar", "SRDPositionable", SRDScalebar::CreateFromTree},
    {"SRDNorthArrow", "SRDPositionable", SRDNorthArrow::CreateFromTree},
    {"SRDLogo", "SRDPositionable", SRDLogo::CreateFromTree},
    {"SRDCloneItem", "TYRNObject", nullptr},
    {"SRDRowItem", "SRDCloneItem", nullptr},
    {"SRDSection", "SRDRowItem", nullptr},
    {"SRDGenItem", "SRDRowItem", nullptr},
    {"SRDLegendItem", "SRDGenItem", nullptr},
    {"SRDSectionTitle", "SRDCloneItem", nullptr},
    {"SRDDelimeter", "SRDCloneItem", nullptr},
    {"SRDColumn", "SRDCloneItem", nullptr},
    {"SRDGenTitle", "TYRNObject", nullptr},
    {"SRDInfoCont", "SRDPositionable", nullptr},
    {"SRDLegend", "SRDInfoCont", nullptr},
    {"QSTNeatline", "SRDQuickStyle", QSTNeatline::CreateFromTree},
    {"QSTBorder", "SRDQuickStyle", QSTBorder::CreateFromTree},
    {"QSTTitle", "SRDQuickStyle", QSTTitle::CreateFromTree},
    {"QSTGrid", "SRDQuickStyle", QSTGrid::CreateFromTree},
    {"QSTScalebar", "SRDQuickStyle", QSTScalebar::CreateFromTree},
    {"QSTNorthArrow", "SRDQuickStyle", QSTNorthArrow::CreateFromTree},
    {"QSTLogo", "SRDQuickStyle", QSTLogo::CreateFromTree},
    {"QSTInfoCont", "SRDQuickStyle", nullptr},
    {"QSTLegend", "QSTInfoCont", nullptr},
    {"SRDQuickStyleManager", "TYRNObject", nullptr},
    {"SRDNeatlineQSTList", "SRDQuickStyleList", SRDNeatlineQSTList::CreateFromTree},
    {"SRDBorderQSTList", "SRDQuickStyleList", SRDBorderQSTList::CreateFromTree},
    {"SRDTitleQSTList", "SRDQuickStyleList", SRDTitleQSTList::CreateFromTree},
    {"SRDGridQSTList", "SRDQuickStyleList", SRDGridQSTList::CreateFromTree},
    {"SRDScalebarQSTList", "SRDQuickStyleList", SRDScalebarQSTList::CreateFromTree},
    {"SRDNorthArrowQSTList", "SRDQuickStyleList", SRDNorthArrowQSTList::CreateFromTree},
    {"SRDLogoQSTList", "SRDQuickStyleList", SRDLogoQSTList::CreateFromTree},
    {"SRDLegendQSTList", "SRDQuickStyleList", SRDLegendQSTList::CreateFromTree},
};
// The count is the array's size divided by that of one entry, so adding or dropping a row stops
// the build until the number here is changed as well.
static_assert(sizeof(kSurroundClasses) / sizeof(kSurroundClasses[0]) == 53, "the layout has 53 classes");

// Gives null both for a null element and for one whose parent surround is null, so the save hooks
// below need only one test.
SRDSurround* SurroundOf(SRDObject* element) { return element ? element->GetParentSurround() : nullptr; }

}  // namespace

// Fills the registry only; the hooks are installed by SRDInstallSurroundHooks.
void RegisterSurroundClasses() {
  TYRNRegistry* registry = GetTYRNRegistry();
  // Entries go in from top to bottom, and a base that is itself in the table stands above the
  // classes derived from it: SRDObject, then SRDPositionable, then SRDTitle. Keep a new row below
  // its base.
  for (const SurroundClass& entry : kSurroundClasses)
    registry->RegisterClass(nullptr, entry.name, entry.base, entry.create);
  RegisterLegendClasses();
  SRDRegisterSurroundFactories();
}

void SRDInstallSurroundHooks() {
  SRDQuickStyle::InstallHooks();
  // Starts from the hooks already in force and replaces three of them, so the other members keep
  // their values when the set is handed back below.
  TYRNMapAreaHooks area = GetMapAreaHooks();
  area.createSurround = [](TYRNMapArea* applyArea, const char* name, int32_t flag) -> TYRNObject* {
    // A null name falls back to the message key "@Surround:Surround". A given name goes through
    // the same lookup, so a message key may be passed as well.
    return new SRDSurround(applyArea, NLSLookup(name ? name : "@Surround:Surround"), flag);
  };
  area.attachSurround = [](TYRNObject* object, TYRNMapArea*) {
    auto* surround = dynamic_cast<SRDSurround*>(object);
    // Answers 0 for null, for an object that is not a surround and for an incomplete one. The
    // generated elements are counted only once the surround is complete, and then the answer is 1.
    if (!surround || !surround->IsComplete()) return 0;
    surround->CountGeneratedElements();
    return 1;
  };
  area.detachSurround = [](TYRNObject* object) {
    // An object of another type, or null, is passed over silently.
    if (auto* surround = dynamic_cast<SRDSurround*>(object)) surround->Degenerate();
  };
  TYRNSetMapAreaHooks(&area);

  // Static because its address is handed over below and must stay valid after this function
  // returns.
  static const SVLSurroundHooks kSave = {[](SRDObject* element, const char* projectFileName) -> char* {
                                           SRDSurround* surround = SurroundOf(element);
                                           // Without a surround there is no file name, and the
                                           // caller gets null.
                                           return surround ? surround->MakeLayerFileName(projectFileName) : nullptr;
                                         },
                                         [](SRDObject* element) {
                                           SRDSurround* surround = SurroundOf(element);
                                           // -1 stands for an element without a surround.
                                           return surround ? surround->GetLayerFileId() : -1;
                                         }};
  SVLSetSurroundHooks(&kSave);
  TYRNSetSurroundLayerLookup([](TYRNObject* object) -> TYRNObject* {
    // The lookup receives a general object, so the cast sorts out those that are not layout
    // elements; they get null instead of a layer.
    auto* element = dynamic_cast<SRDObject*>(object);
    return element ? static_cast<TYRNObject*>(element->GetGenerationLayer()) : nullptr;
  });
}
