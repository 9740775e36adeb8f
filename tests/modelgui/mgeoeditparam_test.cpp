/*
 * Builds a one-module model from definition text, opens the georeferencing control on its only
 * parameter and checks that fields, size and value text agree. A width typed into the field passes
 * through the control into the text, which is parsed back to read it. The fixture swaps in element
 * factories for the test and puts the former ones back once the control is gone.
 */
#include "modelgui/mgeoeditparam.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../model/modeltest.h"
#include "../wux/yxt/panelfixture.h"
#include "base/proj/projinfo.h"
#include "gearkit/geoedit.h"
#include "gearkit/legacygeoref.h"
#include "gearkit/wuutil.h"
#include "model/m_model.h"
#include "model/m_module.h"
#include "model/m_parameter.h"
#include "wux/label.h"
#include "wux/parent.h"

namespace mgeoeditparam_test {

namespace {

// Wraps a constructor as a plain function, since a constructor's address cannot be taken for the
// factory table.
template <class T>
WUXElement* MakeGeoParamElement(WUXParent* parent, const char* name, const WUXResList& resources) {
  return new T(parent, name, resources);
}

class GeoEditParamTest : public PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    // TearDown makes the same check, so a skipped test does not put back factories it never
    // replaced.
    if (IsSkipped()) return;
    // Static because the toolkit is handed a pointer to the table, which is used long after SetUp
    // returns.
    static WUElementFactories factories = {};
    factories.label = MakeGeoParamElement<WUXLabel>;
    factories.textField = MakeGeoParamElement<WUXTextField>;
    former_ = WUSetElementFactories(&factories);
  }
  void TearDown() override {
    if (!IsSkipped()) {
      // The control works on a parameter of the model's module, so it goes before the model; the
      // factories change back only after both.
      control_.reset();
      model_.reset();
      WUSetElementFactories(former_);
    }
    PanelTest::TearDown();
  }
  // Builds definition, model, module and control anew on each call. The extra text is pasted into
  // the parameter's subtree, so it must be complete lines in the definition syntax.
  MGeoEditMCPParameter* Control(const std::string& extra) {
    definition_.reset(
        modeltest::MakeDefinition("(Name String \"Georeferenced\")\n" +
                                  modeltest::InputGroup(modeltest::Parameter(
                                      "(Name String \"Geo\")\n(ControlType String \"GeoEdit\")\n" + extra))));
    model_ = std::make_unique<MModel>(nullptr, "geo.mod");
    module_ = new MModule(model_->GetNewModuleId(), definition_.get(), nullptr);
    model_->AddModule(module_);
    control_ = std::make_unique<MGeoEditMCPParameter>(module_->GetInputParameter(0));
    control_->Create(OpenWindow(500, 400), 0);
    Show();
    return control_.get();
  }
  // Null means either that the control has no area or that it made no element of that name, which
  // is how the tests see that a field was left out.
  WUXElement* Find(const char* name) {
    return control_->GetArea() ? static_cast<WUXParent*>(control_->GetArea())->FindElement(name) : nullptr;
  }

  const WUElementFactories* former_ = nullptr;
  std::unique_ptr<MStaticModule> definition_;
  std::unique_ptr<MModel> model_;
  MModule* module_ = nullptr;
  std::unique_ptr<MGeoEditMCPParameter> control_;
};

}  // namespace

// An empty value starts as 512 by 512 pixels; typing a width keeps the
// height and reaches the value text.
TEST_F(GeoEditParamTest, AnEmptyValueStartsAsPixelsAndTheWidthIsTyped) {
  MGeoEditMCPParameter* c = Control("");
  ASSERT_NE(c->GetEditor(), nullptr);
  EXPECT_EQ(c->GetGeoref()->kind, 5);
  EXPECT_EQ(c->GetWidth(), 512);
  EXPECT_EQ(c->GetHeight(), 512);
  ASSERT_NE(Find("XDBSize"), nullptr);
  EXPECT_STREQ(Find("XDBSize")->GetText(), "512");
  EXPECT_NE(c->GetEditor()->ulxField, nullptr);
  ProjInfo_t info;
  int pixels = 0, lines = 0;
  ASSERT_TRUE(ParseGeoEditValue(c->GetText(), &info, &pixels, &lines)) << c->GetText();
  EXPECT_EQ(pixels, 512);
  EXPECT_EQ(lines, 512);

  Find("XDBSize")->SetText("1024", 1);
  EXPECT_EQ(c->GetWidth(), 1024);
  EXPECT_EQ(c->GetHeight(), 512);
  ASSERT_TRUE(ParseGeoEditValue(c->GetText(), &info, &pixels, &lines));
  EXPECT_EQ(pixels, 1024);
  EXPECT_EQ(lines, 512);
}

// The value list's words leave out the corners or the size fields.
TEST_F(GeoEditParamTest, OptionWordsLeaveOutCornersOrSizes) {
  MGeoEditMCPParameter* c = Control("(ValueList String \"one NOPIXELSIZE two\")\n");
  // The words beside NOPIXELSIZE add no flag, so the value is exactly 8; NOCORNERS gives 2.
  EXPECT_EQ(c->GetOptionFlags(), 8);
  EXPECT_EQ(Find("XDBSize"), nullptr);
  EXPECT_EQ(Find("DBSizeL"), nullptr);
  EXPECT_EQ(c->GetEditor()->pixelSizeXValue, nullptr);
  // The next call replaces the model whose parameter this control uses, so the control has to go
  // first.
  control_.reset();
  MGeoEditMCPParameter* d = Control("(ValueList String \"NOCORNERS\")\n");
  EXPECT_EQ(d->GetOptionFlags(), 2);
  EXPECT_EQ(d->GetEditor()->ulxField, nullptr);
  EXPECT_NE(Find("XDBSize"), nullptr);
}

}  // namespace mgeoeditparam_test
