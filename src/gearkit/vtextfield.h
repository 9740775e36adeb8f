// Text fields that keep their text within an integer or real range, and
// the slider paired with such a field for one integer value.
#pragma once

#include "platform/export/zyqapi.h"
#include "wux/label.h"
#include "wux/parent.h"

class WUXSlider;

// Checks a field's text against a range and corrects a text into it.
class ZYQ_API TextFieldValidator {
 public:
  explicit TextFieldValidator(WUXTextField* field) : field(field) {}
  virtual ~TextFieldValidator();
  TextFieldValidator(const TextFieldValidator&) = delete;
  TextFieldValidator& operator=(const TextFieldValidator&) = delete;
  // 1 when the field's text is in range; report 1 shows why not.
  virtual int Check(int report) = 0;
  // The text when it is in range, else the bound it lies beyond; owned by
  // the validator until the next call.
  virtual const char* Correct(const char* text) = 0;

 protected:
  const char* Keep(const char* text);

  WUXTextField* field;
  char* corrected = nullptr;
};

class ZYQ_API IntRangeValidator : public TextFieldValidator {
 public:
  IntRangeValidator(WUXTextField* field, int minimum, int maximum)
      : TextFieldValidator(field), minimum(minimum), maximum(maximum) {}
  int Check(int report) override;
  const char* Correct(const char* text) override;

 private:
  int minimum, maximum;
};

class ZYQ_API FloatRangeValidator : public TextFieldValidator {
 public:
  FloatRangeValidator(WUXTextField* field, double minimum, double maximum)
      : TextFieldValidator(field), minimum(minimum), maximum(maximum) {}
  int Check(int report) override;
  const char* Correct(const char* text) override;

 private:
  double minimum, maximum;
};

class ZYQ_API WUXVTextField : public WUXTextField {
 public:
  WUXVTextField(WUXParent* parent, const char* name, const WUXResList& resources);
  ~WUXVTextField() override;
  const char* GetClassName() const override { return "WUXVTextField"; }
  int GetClassIndex() const override { return 17; }
  int IsRealized() const override { return WUXTextField::IsRealized(); }
  void SetText(const char* text, int notify) override;

  // Mode 1 validates on every change of the text, mode 0 only when the
  // text is read with validation.
  void SetIntRange(int minimum, int maximum, int mode);
  void SetFloatRange(double minimum, double maximum, int mode);
  int Validate();
  int IsValid();
  const char* GetValidatedText(int validate);
  void ValidateNow();

 private:
  void Replace(TextFieldValidator* next, int nextMode);
  void Accept(const char* text);
  void PutBackCorrected();

  TextFieldValidator* validator = nullptr;
  int mode = 0;
  char* lastAccepted = nullptr;
};

class ZYQ_API REPSliderTextField : public WUXArea {
 public:
  REPSliderTextField(WUXParent* parent, int minimum, int maximum, int step, const char* name,
                     const WUXResList& resources);
  const char* GetClassName() const override { return "REPSliderTextField"; }
  // 0, with nothing changed, for a value outside the range.
  int SetValue(int value);
  int GetValue() const { return value; }
  WUXSlider* GetSlider() const { return slider; }
  WUXVTextField* GetField() const { return field; }

 private:
  static void SliderMovedCB(XOMEvent* event);
  static void FieldTypedCB(XOMEvent* event);

  int minimum, maximum;
  int value;
  WUXSlider* slider;
  WUXVTextField* field;
};
