// The spectra selection panel as the spectral plot's "From Spectra File"
// opens it: a library's spectra listed, the chosen ones added to the plot,
// files that are no library refused with a warning.
#include "cv/classification/selectspectrum.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/vector/gdblayer.h"
#include "classmetafixture.h"
#include "cv/classification/tyrnspectrum.h"
#include "cv/rastertools/spectralpanel.h"
#include "roieditorfixture.h"
#include "spekra/hyspec.h"
#include "testsupport.h"
#include "wux/list.h"
#include "wux/parent.h"
#include "wux/window.h"
#include "wux/yxt/yxtfilecombo.h"

namespace selectspectrum_test {
namespace {

using roieditorfixture::Find;
using roieditorfixture::Fixture;
using roieditorfixture::Pump;

// Sends the select event to the named element and pumps, so its effects can be checked on return.
// A missing name fails the test but leaves only this helper; the caller carries on.
void Press(WUXParent* window, const char* name) {
  WUXElement* e = Find(window, name);
  ASSERT_NE(e, nullptr) << name;
  e->SendEvent(new WUXSelectEvent(e));
  Pump();
}

TEST(SelectSpectrumPanel, ChosenLibrarySpectraJoinThePlot) {
  IN_FRESH_PROCESS([] {
    TempDir dir;
    Fixture f;
    ASSERT_TRUE(f.Start(dir));
    // Installed before anything can warn, so that the fixture answers the message boxes and their
    // texts can be read from gQuestions.
    WUXSetDialogShower(classmetafixture::AnswerBox);
    // A library of two spectra, in a vector format the base library writes.
    const std::string library = dir.file("minerals.shp");
    std::vector<HYBandResp> resp;
    // Two box bands centred on 450 and 550. The sensor takes a bare pointer to this vector's data,
    // so the vector must be complete before that and outlive the schema call.
    for (float w : {450.0f, 550.0f}) resp.push_back({HY_RT_BOX, w, 0, 0, 10.0f, 0, 0, nullptr});
    HYSensor sensor{};
    sensor.nNumBands = 2;
    sensor.pBandResp = resp.data();
    const int bands[2] = {0, 1};
    HYSTSchema* schema = HYSTSchemaFromProfile(&sensor, bands, 2, 1);
    GDBLayer_t* layer = HYCreateSpectraLayer(schema);
    ASSERT_NE(layer, nullptr);
    for (const char* name : {"Alunite", "Kaolinite"}) {
      auto* s = new TYRNHYSpectrum(schema);
      s->GetSpec()->pMeas->ve[0] = 0.25;
      s->GetSpec()->pMeas->ve[1] = 0.5;
      s->GetSpec()->peBandQual[0] = s->GetSpec()->peBandQual[1] = HY_BQ_PLOT;
      s->SetSpectrumName(name);
      ASSERT_EQ(s->AddToLayer(layer, schema), 0);
      // The spectrum goes before the layer is written, so the layer has to hold its record on its
      // own.
      s->DestroyNow();
    }
    ASSERT_EQ(HYWriteSpectraLayer(library.c_str(), layer, 65), 0);
    // Layer and schema are released before the panel opens, which leaves the file as the only
    // source of the names listed below.
    GDBClose(GDBLayer2fp(layer));
    HYFreeSTSchema(schema);

    f.Select("SpectralPlotMI");
    TYRNSpectralPanel* plot = TYRNSpectralPanel::Current();
    ASSERT_NE(plot, nullptr);
    // The plot may already hold spectra, so later counts are relative to this one.
    const int before = plot->GetSpectrumCount();
    Press(plot->GetWindow(), "SpecLibraryB");
    auto* selection = dynamic_cast<SelectSpectrumPanel*>(plot->GetNamedChild("SelectSpectrumPanel"));
    ASSERT_NE(selection, nullptr);
    EXPECT_STREQ(selection->GetWindow()->GetName(), "SelSpecW");
    EXPECT_TRUE(selection->GetWindow()->IsShowing());

    // A file no driver reads is refused and the list stays empty.
    const std::string text = dir.file("notes.txt");
    WriteFile(text, "no spectra here\n");
    // Earlier messages would upset the count of exactly one below.
    classmetafixture::gQuestions.clear();
    selection->GetFileSelector()->SetText(text.c_str(), 1);
    Pump();
    ASSERT_EQ(classmetafixture::gQuestions.size(), 1u);
    EXPECT_EQ(classmetafixture::gQuestions[0], "File cannot be opened.\n");
    EXPECT_EQ(selection->GetLoadedName(), nullptr);
    EXPECT_STREQ(selection->GetFileSelector()->GetText(), "");

    selection->GetFileSelector()->SetText(library.c_str(), 1);
    Pump();
    // On failure the recorded dialog texts are printed, which tells why the library was refused.
    ASSERT_NE(selection->GetLoadedName(), nullptr) << ::testing::PrintToString(classmetafixture::gQuestions);
    char** lines = selection->GetList()->GetList();
    ASSERT_NE(lines, nullptr);
    std::vector<std::string> listed;
    for (char** l = lines; *l; ++l) listed.emplace_back(*l);
    ASSERT_EQ(listed.size(), 2u);
    // Only the start of the line is compared, as more text may follow the name.
    EXPECT_EQ(listed[0].rfind("Alunite", 0), 0u) << listed[0];
    EXPECT_EQ(listed[1].rfind("Kaolinite", 0), 0u) << listed[1];

    // Nothing chosen adds nothing; the second line adds its spectrum.
    Press(selection->GetWindow(), "AddToFileB");
    EXPECT_EQ(plot->GetSpectrumCount(), before);
    // Line indices start at 0, so 1 is Kaolinite. The -1 ends the array and is not part of the
    // count of 1 passed with it.
    const int second[] = {1, -1};
    selection->GetList()->SetMultiSelection(second, 1, 0);
    Press(selection->GetWindow(), "AddToFileB");
    ASSERT_EQ(plot->GetSpectrumCount(), before + 1);
    // Indices start at 0, so the old count is the index of the spectrum just appended.
    EXPECT_STREQ(plot->GetSpectrum(before)->GetSpectrumName(), "Kaolinite");
  });
}

}  // namespace
}  // namespace selectspectrum_test
