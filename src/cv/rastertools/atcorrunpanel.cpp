// The atmospheric correction run panel: output names checked for
// overwriting, the output files made from the input's size, type, metadata
// and georeferencing, the library's run, and the result slots.
#include "cv/rastertools/atcorrunpanel.h"

#include <strings.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chanio.h"
#include "base/low/diskfile.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/paths.h"
#include "base/low/stringlist.h"
#include "base/low/vocabulary.h"
#include "base/proj/projinfo.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnregistry.h"
#include "cv/mapmodel/maplayer.h"
#include "cv/rastertools/atcorlib.h"
#include "cv/rastertools/atcormetalayer.h"
#include "cv/rastertools/atcorpanel.h"
#include "cv/rastertools/atcorsupport.h"
#include "gearkit/compat.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/window.h"
#include "wux/yxt/yxtfilecombo.h"
#include "wux/yxt/yxthelp.h"
#include "wux/yxt/yxtresources.h"

namespace {

using atcorsupport::CloseQuietly;
using atcorsupport::Lists;
using atcorsupport::Printf;
using atcorsupport::RemoveSlotLayer;
using atcorsupport::Text;

// One row per value-added check box. The box string is the element name, the key in fields and the
// callback data at once, and the member pointer lets Run set the matching want field of the set-up
// without a switch. Rows marked thermal count only while thermalOn is at least 1.
struct Product {
  const char* box;
  const char* text;
  int32_t AtcorParams::*flag;
  bool thermal;
};
// The row order is the order of the check boxes from top to bottom. Control also tests for LaiCB
// and FparCB by name, so a change to either string has to be made there too.
const Product kProducts[] = {
    {"SaviCB", "@ATC-SaviCB:Soil Adjusted Vegetation Index(SAVI)", &AtcorParams::wantSavi, false},
    {"LaiCB", "@ATC-LaiCB:Leaf Area Index(LAI)", &AtcorParams::wantLai, false},
    {"FparCB", "@ATC-FparCB:Fraction of Absorbed Radiation(FPAR)", &AtcorParams::wantFpar, false},
    {"AlbedoCB", "@ATC-AlbedoCB:Surface Albedo", &AtcorParams::wantAlbedo, false},
    {"SolarRadCB", "@ATC-SolarRadCB:Absorbed Solar Radiation", &AtcorParams::wantAbsorbedSolar, false},
    {"TFluxCB", "@ATC-TFluxCB:Thermal Flux Difference", &AtcorParams::wantThermalFlux, true},
    {"HFluxCB", "@ATC-HFluxCB:Ground Heat Flux", &AtcorParams::wantGroundHeat, true},
    {"LatentCB", "@ATC-LatentCB:Latent Heat", &AtcorParams::wantLatentHeat, true},
    {"SensibleCB", "@ATC-SensibleCB:Sensible Heat", &AtcorParams::wantSensibleHeat, true},
    {"NetRadCB", "@ATC-NetRadCB:Net Radiation", &AtcorParams::wantNetRadiation, true},
};

// The name an output is checked under: its extension made "zyq".
std::string NativeName(const std::string& name) {
  // An empty name stays empty instead of becoming a bare extension, so it cannot match a real file
  // name in the comparisons. A name such as "scene.tif" is checked as "scene.zyq"; if no changed
  // name comes back, the name is used as given.
  if (name.empty()) return name;
  HeapText changed(IMPSetExtension(name.c_str(), "zyq"));
  return changed ? changed.get() : name;
}

}  // namespace

// Builds the whole window at once and records under its element name each control that is needed
// later. Control, the change handlers and Run find their controls through those keys, so a key
// missing here would give them a null pointer from the map.
TYRNATRunPanel::TYRNATRunPanel(TYRNAtcorMetaLayer* meta)
    : TYRNAtcorSubPanel(meta, "RunPanel", TYRNAtcorMetaLayer::kRunPanel) {
  // The class is registered when the first panel is made; the test keeps later panels from
  // registering it again.
  if (!GetTYRNRegistry()->IsClassRegistered("TYRNATRunPanel"))
    GetTYRNRegistry()->RegisterClass(nullptr, "TYRNATRunPanel", "TYRNObject", nullptr);
  window = new WUXWindow(WUXDisplay::GetDefaultDisplay(), "ATRunW", wuxTitle, "@ATC-ATRunW:Run Atmospheric Correction",
                         wuxEnd);
  Watch(window);
  // A request to close the window arrives under the name of the Cancel button, so both ways of
  // leaving run the same branch of Control.
  window->AddCallback(WUXCloseRequestEvent::Code, ControlCB, EvImmediate, this, const_cast<char*>("CancelB"));
  struct Action {
    const char* name;
    const char* text;
  } const actions[] = {{"RunB", "@ATC-Run:Run Correction"}, {"CancelB", "@@Cancel"}, {"HelpB", "@@Help"}};
  // Each name serves as element name, as map key and as callback data; the last is the string
  // Control compares.
  for (const Action& a : actions)
    fields[a.name] =
        window->AddActionButton(a.name, wuxText, a.text, wuxCallbackCode, WUXSelectEvent::Code, wuxCallbackFunction,
                                ControlCB, wuxCallbackTarget, this, wuxCallbackData, const_cast<char*>(a.name), wuxEnd);
  // The run needs an output name, and the field starts empty. OnOutputChanged switches the button
  // on once a name is accepted.
  fields["RunB"]->SetSensitive(0);

  auto* type = new WUXArea(window, "CorrTypeA", wuxTitle, "@CorrectionType:Correction Type", wuxEnd);
  auto* types = new WUXRadioManager(type, "CorrTypeRM", wuxEnd);
  auto* constant = new WUXRadioButton(type, "ConstAtmRB", wuxText, "@ATC-ConstAtmRB:Constant Conditions", wuxEnd);
  auto* varying = new WUXRadioButton(type, "VaryAtmRB", wuxText, "@ATC-VaryAtmRB:Spatially Varying Conditions", wuxEnd);
  types->AddRadioButton(constant);
  types->AddRadioButton(varying);
  WUXArrangeGrid(WUXOVertical, 2, 0, 0, wuxElement, constant, wuxElement, varying, wuxEnd);
  fields["CorrTypeRM"] = types;
  fields["ConstAtmRB"] = constant;
  // Visibility values read from a file rule out the constant correction: its button is disabled
  // and the second one, index 1, is chosen. Run turns that index into correction type 2.
  if (params && params->visibilityFromFile) {
    constant->SetSensitive(0);
    types->SetSelection(1, 0, 0);
  } else {
    types->SetSelection(0, 0, 0);
  }

  auto* output =
      new WUXArea(window, "CorrOutputA", wuxTitle, "@ATC-CorrOutputA:Corrected Output", wuxTopAttach, type, wuxEnd);
  auto* outputL = new WUXLabel(output, "OutputFileL", wuxText, "@@File", wuxEnd);
  auto* outputCB =
      new YXTFileComboSelector(output, "OutputFileCB", "*.*", YXTResEditable, 1, wuxLeftAttach, outputL, wuxEnd);
  fields["OutputFileCB"] = outputCB;

  auto* flux =
      new WUXArea(window, "OutFluxA", wuxTitle, "@ATC-OutFluxA:Value-Added Data Output", wuxTopAttach, output, wuxEnd);
  auto* info = new WUXLabel(flux, "OutFileL", wuxText, "@ATC-OutFileL:Choose Output File and Desired Data", wuxEnd);
  auto* fileL = new WUXLabel(flux, "FileL", wuxText, "@@File", wuxTopAttach, info, wuxEnd);
  auto* fluxCB = new YXTFileComboSelector(flux, "FluxFileCB", "*.*", YXTResEditable, 1, wuxTopAttach, info,
                                          wuxLeftAttach, fileL, wuxEnd);
  fields["FluxFileCB"] = fluxCB;
  WUXElement* above = fluxCB;
  // The boxes form a chain, each attached below the one before, and above ends at the last box so
  // that the two option buttons hang under it.
  for (const Product& product : kProducts) {
    auto* box = new WUXCheckBox(flux, product.box, wuxText, product.text, wuxTopAttach, above, wuxEnd);
    fields[product.box] = box;
    if (product.thermal && (!params || params->thermalOn < 1)) box->SetSensitive(0);
    // Every box reports its presses, but Control has a branch for just the LAI and FPAR boxes. The
    // state of the others is read when Run starts.
    box->AddCallback(WUXSelectEvent::Code, ControlCB, EvImmediate, this, const_cast<char*>(product.box));
    above = box;
  }
  auto* lai = new WUXButton(flux, "LaiSetupB", wuxText, "@ATC-LaiSetupB:LAI Options...", wuxTopAttach, above, wuxEnd);
  auto* fpar = new WUXButton(flux, "FparSetupB", wuxText, "@ATC-FparSetupB:FPAR Options", wuxTopAttach, above,
                             wuxLeftAttach, lai, wuxEnd);
  fields["LaiSetupB"] = lai;
  fields["FparSetupB"] = fpar;
  // The option buttons follow their check boxes, which start unpressed; Control switches them as
  // the boxes change.
  lai->SetSensitive(0);
  fpar->SetSensitive(0);
  for (const char* name : {"LaiSetupB", "FparSetupB"})
    fields[name]->AddCallback(WUXSelectEvent::Code, ControlCB, EvImmediate, this, const_cast<char*>(name));
  for (const char* name : {"OutputFileCB", "FluxFileCB"})
    fields[name]->AddCallback(WUXValueChangedEvent::Code, ControlCB, EvImmediate, this, const_cast<char*>(name));
}

// The model windows carry callbacks that point at this panel, so they are closed before the panel
// is gone.
TYRNATRunPanel::~TYRNATRunPanel() { CloseExtras(); }

void TYRNATRunPanel::CloseExtras() {
  CloseModel(laiWindow, "Lai:");
  CloseModel(fparWindow, "Fpar:");
}

// Forgets a model window that went away by itself, so that CloseModel and the Apply methods do not
// touch a deleted window. The pointer is compared and not followed.
void TYRNATRunPanel::WindowGone(XOMEvObject* gone) {
  if (gone == laiWindow) laiWindow = nullptr;
  if (gone == fparWindow) fparWindow = nullptr;
}

// Receives the events of the main window and of both model windows, told apart by the callback
// data alone. That is why the model windows' buttons have Lai or Fpar in their tags: a plain
// "CancelB" would close the whole panel. An unknown name does nothing.
void TYRNATRunPanel::Control(const char* name) {
  if (!strcmp(name, "RunB")) {
    Run();
  } else if (!strcmp(name, "CancelB")) {
    Close();
  } else if (!strcmp(name, "HelpB")) {
    YXTShowHelp("Vezide_Rozezi|Run_Atm_Corr");
  } else if (!strcmp(name, "OutputFileCB")) {
    OnOutputChanged();
  } else if (!strcmp(name, "FluxFileCB")) {
    OnValueAddedChanged();
  } else if (!strcmp(name, "LaiCB") || !strcmp(name, "FparCB")) {
    // The option button takes over the pressed state of its box: pressing LaiCB enables LaiSetupB,
    // releasing it disables the button again.
    const bool lai = !strcmp(name, "LaiCB");
    fields[lai ? "LaiSetupB" : "FparSetupB"]->SetSensitive(static_cast<WUXCheckBox*>(fields[name])->GetPressed());
  } else if (!strcmp(name, "LaiSetupB")) {
    OpenLaiSetup();
  } else if (!strcmp(name, "FparSetupB")) {
    OpenFparSetup();
  } else if (!strcmp(name, "LaiOKB")) {
    ApplyLai();
  } else if (!strcmp(name, "LaiCancelB")) {
    CloseModel(laiWindow, "Lai:");
  } else if (!strcmp(name, "FparOKB")) {
    ApplyFpar();
  } else if (!strcmp(name, "FparCancelB")) {
    CloseModel(fparWindow, "Fpar:");
  } else if (!strcmp(name, "LaiRestoreB")) {
    // Changes the text fields and not the set-up, so Cancel still keeps the former values and OK
    // stores these. In the equation the window shows, they give for an LAI of 1 the value 0.75 -
    // 0.65*exp(-0.6), about 0.393.
    fields["Lai:A0TF"]->SetText("0.750", 0);
    fields["Lai:A1TF"]->SetText("0.650", 0);
    fields["Lai:A2TF"]->SetText("0.600", 0);
  } else if (!strcmp(name, "FparRestoreB")) {
    // As with LAI, the set-up changes on OK. With these values an LAI of 2 gives 1*[1 -
    // 1*exp(-0.8)], about 0.551.
    fields["Fpar:ATF"]->SetText("1.000", 0);
    fields["Fpar:BTF"]->SetText("0.400", 0);
    fields["Fpar:CTF"]->SetText("1.000", 0);
  } else if (!strcmp(name, "LaiHelpB")) {
    YXTShowHelp("Vezide_Rozezi|Run_Atm_Corr|LAI_Model");
  } else if (!strcmp(name, "FparHelpB")) {
    YXTShowHelp("Vezide_Rozezi|Run_Atm_Corr|FPAR_Model");
  }
}

// ------------------------------------------------------------ output names

void TYRNATRunPanel::OnOutputChanged() {
  if (!params) return;
  AtcorParams& p = *params;
  const std::string typed = Text(fields["OutputFileCB"]);
  WUXElement* run = fields["RunB"];
  // Empty text leaves before the question is reached, so clearing the field further down cannot
  // make this handler ask a second time.
  if (typed.empty()) {
    run->SetSensitive(0);
    return;
  }
  // The disk is checked for the native name and not for the typed one: typing "out.tif" asks about
  // an existing "out.zyq".
  const std::string name = NativeName(typed);
  if (access(name.c_str(), F_OK) != 0) {
    run->SetSensitive(1);
    return;
  }
  // The first button, Yes, answers 1. Any other answer counts as a refusal: the name is cleared
  // and the run is switched off until another name is given.
  if (PopupQuestion("@OverwriteQuestion:Do you really want to overwrite?", "@@Yes", "@@No", nullptr) != 1) {
    fields["OutputFileCB"]->SetText("", 0);
    run->SetSensitive(0);
    return;
  }
  IMPFatalScope quiet(0);
  // The file may still be open from an earlier run and on show in a slot. The layer goes first,
  // then the handle, then the file on disk; in another order the layer would be left drawing from
  // a closed file.
  if (name == p.correctedFileName) {
    RemoveSlotLayer(metaLayer, "Corrected Image");
    CloseQuietly(p.correctedFile);
  }
  // The old file is deleted as soon as the user agrees, not when the run starts, so cancelling the
  // panel afterwards does not bring it back.
  DKDelete(name.c_str());
  run->SetSensitive(1);
}

void TYRNATRunPanel::OnValueAddedChanged() {
  if (!params) return;
  AtcorParams& p = *params;
  const std::string typed = Text(fields["FluxFileCB"]);
  // The Run button is left alone here, because value-added output is optional. Run itself asks for
  // this name when a product box is pressed.
  if (typed.empty()) return;
  const std::string name = NativeName(typed);
  const std::string corrected = NativeName(Text(fields["OutputFileCB"]));
  // The two outputs must not share a file. Both names are compared in native form and without
  // regard to case, so "Out.tif" and "out.dat" collide as "out.zyq"; the field is then cleared
  // without a message.
  if (strcasecmp(name.c_str(), corrected.c_str()) == 0) {
    fields["FluxFileCB"]->SetText("", 0);
    return;
  }
  if (access(name.c_str(), F_OK) != 0) return;
  if (PopupQuestion("@OverwriteQuestion:Do you really want to overwrite?", "@@Yes", "@@No", nullptr) != 1) {
    fields["FluxFileCB"]->SetText("", 0);
    return;
  }
  IMPFatalScope quiet(0);
  // The same order as for the corrected file: layer, handle, file.
  if (name == p.valueAddedFileName) {
    RemoveSlotLayer(metaLayer, "Flux Image");
    CloseQuietly(p.valueAddedFile);
  }
  DKDelete(name.c_str());
}

// ------------------------------------------------------------ the run

int TYRNATRunPanel::Run() {
  // Carries out the correction and returns 1 when it ran through and the slots were renewed, 0
  // when it stopped early. The checks up to the progress block come before any file is made, so a
  // stop there leaves the disk untouched.
  if (!params || !metaLayer || !metaLayer->GetAtcorLib()) return 0;
  AtcorParams& p = *params;
  AtcorLib& lib = *metaLayer->GetAtcorLib();
  bool products = false;
  for (const Product& product : kProducts)
    products = products || static_cast<WUXCheckBox*>(fields[product.box])->GetPressed();
  if (products && Text(fields["FluxFileCB"]).empty()) {
    PopupWarning("@ATC-War12:The Value-Added Data Output File Name must be selected.", nullptr);
    return 0;
  }
  // The radio index counts from 0 and the correction type from 1: index 0, constant, gives 1 and
  // index 1, varying, gives 2.
  p.correctionType = fields["CorrTypeRM"]->GetSelection() == 1 ? 2 : 1;
  // The library looks for the bands before the test below reads the found flags. Only the varying
  // correction depends on both of them at this point.
  lib.FindBand();
  if (p.correctionType == 2 && (!p.nirBandFound || !p.redBandFound)) {
    PopupWarning(
        "@ATC-War2:Missing NIR/RED Band(s).\nCannot perform VARYING Atmosphere correction.\n Only CONSTANT "
        "correction possible.\n",
        nullptr);
    return 0;
  }
  // Kept because the value is reset below and has to be put back if the varying correction fails
  // for lack of reference points.
  const int32_t formerCreated = p.valueAddedCreated;
  std::string correctedName, valueAddedName;
  {
    // The library holds the address of this object while it works, so the hook must be cleared
    // before the block ends. The early return inside the block does this as well as the normal way
    // out.
    TYRNAtcorProgress progress("AtcorM", "@ATC-AtcorM:Run ATCOR (Please Wait)");
    lib.SetIMPProgFunc(TYRNAtcorProgress::Progress, &progress);
    correctedName = Text(fields["OutputFileCB"]);
    p.correctedFileName = correctedName;
    int type = 1;
    {
      IMPFatalScope quiet(0);
      // The first usable input channel decides the output type: with input channels 0, 3, 1 it is
      // the type of channel 3. Without an input file or a channel of at least 1, the type stays 1.
      for (size_t i = 0; i < p.inputChannels.size(); ++i)
        if (p.inputChannels[i] >= 1 && p.inputFile) {
          type = GDBChanType(p.inputFile, p.inputChannels[i]);
          break;
        }
    }
    progress.Say("Create ATCOR File(s)", 0);
    {
      IMPFatalScope quiet(0);
      p.correctedFile = GDBCreate(GDB_FORMAT_NATIVE, correctedName.c_str(), p.imageWidth, p.imageHeight,
                                  p.outputBandCount, type, nullptr);
    }
    if (!p.correctedFile) {
      lib.SetIMPProgFunc(nullptr, nullptr);
      PopupWarning(("Could not create " + correctedName).c_str(), nullptr);
      return 0;
    }
    // Taken from the same type the file was created with, so that scale and stored samples agree.
    p.outputScale = AtcorOutputScale(type);
    {
      IMPFatalScope quiet(0);
      if (p.inputFile) {
        // The second argument tells reading, 0, from writing, 1. File metadata is copied first,
        // then that of each channel, and what cannot be read is left out.
        HeapList fileData(GDBMetaDataIO(p.inputFile, 0, 1, 0, nullptr));
        if (fileData) GDBMetaDataIO(p.correctedFile, 1, 1, 0, fileData.get());
        // Both tables are indexed by band, and the loop ends with the shorter one. With input
        // channels 4, 3, 2 and output numbers 1, 0, 2, the metadata of channel 4 goes to output 1,
        // that of 3 is skipped and that of 2 goes to output 2.
        for (size_t i = 0; i < p.inputChannels.size() && i < p.outputNumbers.size(); ++i) {
          const int c = p.inputChannels[i], o = p.outputNumbers[i];
          // A 0 on either side means the band has no channel there, and a number past the band
          // count has no channel in the new file.
          if (c == 0 || o == 0 || o > p.outputBandCount) continue;
          HeapList channelData(GDBMetaDataIO(p.inputFile, 0, 2, c, nullptr));
          if (channelData) GDBMetaDataIO(p.correctedFile, 1, 2, o, channelData.get());
        }
        ProjInfo_t projection{};
        if (GDBProjectionIO(p.inputFile, 0, &projection)) GDBProjectionIO(p.correctedFile, 1, &projection);
      }
      GDBSync(p.correctedFile);
    }
    // Both are counted afresh, so nothing from an earlier run decides the size of the new file or
    // whether its slot is shown.
    p.productCount = 0;
    p.valueAddedCreated = 0;
    for (const Product& product : kProducts) {
      auto* box = static_cast<WUXCheckBox*>(fields[product.box]);
      // The set-up may have lost its thermal band since the window was built, so this is tested
      // again. A thermal box that is still pressed is then not counted: SAVI, LAI and a thermal
      // flux pressed with thermalOn at 0 make a product count of 2.
      if (product.thermal && p.thermalOn < 1) {
        box->SetSensitive(0);
        continue;
      }
      if (!box->GetPressed()) continue;
      p.*product.flag = 1;
      ++p.productCount;
    }
    // The library's band numbers index the output table: outside it there
    // is no red or near-infrared output.
    auto outputOf = [&](int band) {
      // With output numbers 0, 1, 2, band 2 gives 2, while band 5 and band -1 give 0. A band
      // inside the table without an output also gives 0, so the test below treats both cases
      // alike.
      return band >= 0 && static_cast<size_t>(band) < p.outputNumbers.size() ? p.outputNumbers[band] : 0;
    };
    // The products need red and near-infrared among the outputs. Without them the run is not
    // stopped: the count drops to 0, no second file is made and the correction goes on.
    if (p.productCount > 0 && (outputOf(p.redBand) == 0 || outputOf(p.nirBand) == 0)) {
      PopupWarning(
          "@ATC-War3:Missing Output NIR/RED Band(s).\n nessesary to run Add Value product(s).\n Add Value "
          "product(s) file will not be created.\n",
          nullptr);
      p.productCount = 0;
    }
    if (p.productCount > 0) {
      valueAddedName = Text(fields["FluxFileCB"]);
      p.valueAddedFileName = valueAddedName;
      // Set in advance and taken back if the file cannot be created; the correction then runs
      // without value-added output, and the flux slot is removed afterwards.
      p.valueAddedCreated = 1;
      progress.Say("Create ATCOR File(s)", 0);
      IMPFatalScope quiet(0);
      // One channel per counted product, in the fixed type 3, whereas the corrected file takes
      // over the input's type.
      p.valueAddedFile =
          GDBCreate(GDB_FORMAT_NATIVE, valueAddedName.c_str(), p.imageWidth, p.imageHeight, p.productCount, 3, nullptr);
      if (p.valueAddedFile) {
        ProjInfo_t projection{};
        // Just the georeferencing is copied here, since the product channels do not correspond to
        // input channels.
        if (p.inputFile && GDBProjectionIO(p.inputFile, 0, &projection))
          GDBProjectionIO(p.valueAddedFile, 1, &projection);
        GDBSync(p.valueAddedFile);
      } else {
        p.valueAddedCreated = 0;
      }
    }
    // Both output files and the product count are in the set-up by now, so they must stay ahead of
    // this call.
    lib.Run();
    lib.SetIMPProgFunc(nullptr, nullptr);
  }
  // The number of reference points is judged after the run, when the output files already exist.
  // They are closed before they are deleted, under their native names. A constant correction
  // passes with any count.
  if (p.referencePointCount < 2 && p.correctionType == 2) {
    PopupWarning(
        "@ATC-War8:Not Enough Reference Point Found\nCannot perform VARYING Atmosphere correction.\n Only "
        "CONSTANT correction possible.\n",
        nullptr);
    CloseQuietly(p.correctedFile);
    DKDelete(NativeName(correctedName).c_str());
    if (p.valueAddedCreated) {
      CloseQuietly(p.valueAddedFile);
      DKDelete(NativeName(valueAddedName).c_str());
    }
    p.valueAddedCreated = formerCreated;
    return 0;
  }

  TYRNAtcorMetaLayer* meta = metaLayer;
  TYRNMap* map = meta->GetMap();
  // The former slot names are read before the list is built anew, because they decide which mask
  // slots stay listed.
  StringList old = meta->GetChannelNames();
  HeapList names(AddStringToList(nullptr, "RGB Slot"));
  struct Mask {
    FILE* file;
    const char* slot;
  } const masks[] = {{p.hazeFile, "Haze Mask"}, {p.cloudFile, "Cloud Mask"}};
  // Without a mask file its layer is removed. With one, the name is carried over if the slot was
  // listed before, and the layer itself is not remade here.
  for (const Mask& mask : masks) {
    if (!mask.file)
      RemoveSlotLayer(meta, mask.slot);
    else if (Lists(old, mask.slot))
      names.reset(AddStringToList(names.release(), mask.slot));
  }
  // The slot functions consume the list they are given, so release hands it over and reset takes
  // charge of the answer; passing get instead would leave two owners of one list.
  if (p.visibilityFile)
    names.reset(TYRNAtcorPanel::AddVisibilitySlot(names.release(), map, meta));
  else
    RemoveSlotLayer(meta, "Visual Channel");
  if (p.valueAddedCreated)
    names.reset(TYRNAtcorPanel::AddFluxSlot(names.release(), map, meta));
  else
    RemoveSlotLayer(meta, "Flux Image");
  // Added last and therefore first in the list, since each slot function puts its name in front.
  // With all the files there the order starts with the corrected image, the flux image and the
  // visual channel.
  names.reset(TYRNAtcorPanel::AddCorrectedSlot(names.release(), map, meta));
  meta->SetChannelNames(names.get());
  // The slot layers show the new files through the set-up's handles, so
  // those stay open with the layers.
  Close();
  return 1;
}

// ------------------------------------------------------------ model windows

void TYRNATRunPanel::CloseModel(WUXWindow*& model, const char* prefix) {
  // Closes one model window and forgets its controls. The pointer is passed by reference, so the
  // panel's own member becomes null and a second call does nothing.
  if (!model) return;
  // The panel's callbacks are taken off first, so that popping down and deleting the window do not
  // call back into it.
  model->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  if (model->IsShowing()) model->Popdown();
  // The deletion is deferred because this is reached from the window's own OK and Cancel buttons,
  // whose event is still being handled.
  model->RequestDeferredDelete();
  model = nullptr;
  // Drops the keys that begin with the prefix, as their controls go with the window. The colon
  // matters: "Lai:A0TF" is erased, while "LaiCB" and "LaiSetupB" of the main window stay. Erase
  // answers the next position, which keeps the loop valid.
  for (auto it = fields.begin(); it != fields.end();)
    it = it->first.rfind(prefix, 0) == 0 ? fields.erase(it) : std::next(it);
}

namespace {

// The action buttons of a model window, each tagged by the window's prefix.
void AddModelButtons(WUXWindow* window, const char* tag, XOMEventCallback callback, TYRNObject* target) {
  // The element names are the same in both windows and the tags differ, because Control sees the
  // tag and not the window.
  static const char* const kNames[][2] = {{"OKB", "@@OK"}, {"CancelB", "@@Cancel"}, {"HelpB", "@@Help"}};
  static const char* const kTags[2][3] = {{"LaiOKB", "LaiCancelB", "LaiHelpB"},
                                          {"FparOKB", "FparCancelB", "FparHelpB"}};
  // Any tag other than "Lai" selects the FPAR row.
  const int which = strcmp(tag, "Lai") == 0 ? 0 : 1;
  for (int i = 0; i < 3; ++i)
    window->AddActionButton(kNames[i][0], wuxText, kNames[i][1], wuxCallbackCode, WUXSelectEvent::Code,
                            wuxCallbackFunction, callback, wuxCallbackTarget, target, wuxCallbackData,
                            const_cast<char*>(kTags[which][i]), wuxEnd);
}

}  // namespace

void TYRNATRunPanel::OpenLaiSetup() {
  if (!params) return;
  // Opening again replaces a window that is still up. Edits not confirmed with OK are lost, as the
  // new fields are filled from the set-up.
  CloseModel(laiWindow, "Lai:");
  laiWindow = new WUXWindow(WUXDisplay::GetDefaultDisplay(), "LaiSetupW", wuxTitle,
                            "@ATC-LaiSetupW:LEAF AREA INDEX Model", wuxEnd);
  Watch(laiWindow);
  AddModelButtons(laiWindow, "Lai", ControlCB, this);
  auto* info =
      new WUXLabel(laiWindow, "LaiInfoL", wuxText, "@ATC-LaiInfoL:Choose equation to use  for LAI calculation", wuxEnd);
  auto* equations = new WUXRadioManager(laiWindow, "LaiRM", wuxEnd);
  auto* savi = new WUXRadioButton(laiWindow, "SaviRB", wuxText, "@ATC-saviRB:SAVI = a0-a1*exp(-a2*LAI)", wuxTopAttach,
                                  info, wuxEnd);
  auto* ndvi = new WUXRadioButton(laiWindow, "ndviRB", wuxText, "@ATC-ndviRB:NDVI = a0-a1*exp(-a2*LAI)", wuxTopAttach,
                                  savi, wuxEnd);
  equations->AddRadioButton(savi);
  equations->AddRadioButton(ndvi);
  equations->SetSelection(0, 0, 0);
  fields["Lai:LaiRM"] = equations;
  auto* cal = new WUXLabel(laiWindow, "CalL", wuxText, "@ATC-CalL:Enter values for use in LAI calculation",
                           wuxTopAttach, ndvi, wuxEnd);
  WUXElement* above = cal;
  const struct {
    const char* label;
    const char* text;
    const char* field;
    float value;
  } rows[] = {{"A0L", "@ATC-A0L:a0", "A0TF", params->laiA0},
              {"A1L", "@ATC-A1L:a1", "A1TF", params->laiA1},
              {"A2L", "@ATC-A2L:a2", "A2TF", params->laiA2}};
  for (const auto& r : rows) {
    auto* label = new WUXLabel(laiWindow, r.label, wuxText, r.text, wuxTopAttach, above, wuxEnd);
    // The set-up's value is shown with six decimals, so 0.75 reads "0.750000". The temporary
    // string lives until the constructor has returned, which makes passing its characters
    // possible.
    auto* field = new WUXTextField(laiWindow, r.field, wuxText, Printf("%f", r.value).c_str(), wuxTopAttach, above,
                                   wuxLeftAttach, label, wuxEnd);
    // The prefix keeps these keys apart from the main window's and lets CloseModel find them.
    fields[std::string("Lai:") + r.field] = field;
    above = field;
  }
  auto* restore =
      new WUXButton(laiWindow, "RestoreB", wuxText, "@ATC-RestoreB:Restore Defaults", wuxTopAttach, above, wuxEnd);
  // Both model windows name this button RestoreB, so the callback data has to say which defaults
  // are meant.
  restore->AddCallback(WUXSelectEvent::Code, ControlCB, EvImmediate, this, const_cast<char*>("LaiRestoreB"));
  laiWindow->Popup(0, static_cast<const WUXArray*>(nullptr));
}

void TYRNATRunPanel::ApplyLai() {
  // Stores the fields in the set-up. The values must be read before CloseModel, which erases the
  // keys used here.
  if (!laiWindow || !params) return;
  // Index 0 is the SAVI equation, stored as 1, and index 1 the NDVI equation, stored as 2.
  params->laiEquation = fields["Lai:LaiRM"]->GetSelection() == 1 ? 2 : 1;
  // The leading number of the text is taken: "0.75x" gives 0.75, and empty text or text without a
  // number gives 0.
  params->laiA0 = static_cast<float>(std::atof(Text(fields["Lai:A0TF"]).c_str()));
  params->laiA1 = static_cast<float>(std::atof(Text(fields["Lai:A1TF"]).c_str()));
  params->laiA2 = static_cast<float>(std::atof(Text(fields["Lai:A2TF"]).c_str()));
  CloseModel(laiWindow, "Lai:");
}

void TYRNATRunPanel::OpenFparSetup() {
  if (!params) return;
  CloseModel(fparWindow, "Fpar:");
  fparWindow =
      new WUXWindow(WUXDisplay::GetDefaultDisplay(), "FparSetupW", wuxTitle, "@ATC-FparSetupW:FPAR Model", wuxEnd);
  Watch(fparWindow);
  AddModelButtons(fparWindow, "Fpar", ControlCB, this);
  WUXElement* above = new WUXLabel(fparWindow, "FparInfoL", wuxText,
                                   "@ATC-FparInfo1L:Set the parameters for FPAR calculation,\nwhich is done using the "
                                   "following equation\n\n   FPAR = c*[1 - a*exp(-b*LAI)]",
                                   wuxEnd);
  // The rows follow the order of the letters in the equation above them. ApplyFpar reads by key,
  // so the order on screen has no bearing on what is stored.
  const struct {
    const char* label;
    const char* text;
    const char* field;
    float value;
  } rows[] = {{"CL", "@ATC-CL:c =", "CTF", params->fparC},
              {"AL", "@ATC-AL:a =", "ATF", params->fparA},
              {"BL", "@ATC-BL:b =", "BTF", params->fparB}};
  for (const auto& r : rows) {
    auto* label = new WUXLabel(fparWindow, r.label, wuxText, r.text, wuxTopAttach, above, wuxEnd);
    auto* field = new WUXTextField(fparWindow, r.field, wuxText, Printf("%f", r.value).c_str(), wuxWidthInChars, 6,
                                   wuxTopAttach, above, wuxLeftAttach, label, wuxEnd);
    fields[std::string("Fpar:") + r.field] = field;
    above = field;
  }
  auto* restore =
      new WUXButton(fparWindow, "RestoreB", wuxText, "@ATC-RestoreB:Restore Defaults", wuxTopAttach, above, wuxEnd);
  restore->AddCallback(WUXSelectEvent::Code, ControlCB, EvImmediate, this, const_cast<char*>("FparRestoreB"));
  fparWindow->Popup(0, static_cast<const WUXArray*>(nullptr));
}

void TYRNATRunPanel::ApplyFpar() {
  // Works like ApplyLai: the three fields are read first, then the window and its keys go.
  if (!fparWindow || !params) return;
  params->fparA = static_cast<float>(std::atof(Text(fields["Fpar:ATF"]).c_str()));
  params->fparB = static_cast<float>(std::atof(Text(fields["Fpar:BTF"]).c_str()));
  params->fparC = static_cast<float>(std::atof(Text(fields["Fpar:CTF"]).c_str()));
  CloseModel(fparWindow, "Fpar:");
}

// Keeps one run panel per meta layer, found by the child name the constructor gives it. The cast
// yields null both for a missing child and for one of another class, and a new panel is made then.
// A panel already there is popped up with its controls as they are; without a meta layer the
// answer is null.
TYRNATRunPanel* OpenAtcorRunPanel(TYRNAtcorMetaLayer* metaLayer) {
  if (!metaLayer) return nullptr;
  auto* panel = dynamic_cast<TYRNATRunPanel*>(metaLayer->GetNamedChild("RunPanel"));
  if (!panel) panel = new TYRNATRunPanel(metaLayer);
  panel->Popup();
  return panel;
}
