// Labels and text fields: the static text and the one-line entry (with
// its numeric spin variant). Both size themselves from font metrics when
// they are made and become native controls only when their window is
// realised; the native halves live in win/winlabel.cpp.
#pragma once

#include "wux/element.h"
#include "wux/wuxapi.h"

class WUX_API WUXLabel : public WUXElement {
 public:
  template <class... A>
  WUXLabel(WUXParent* parent, const char* name, A... args)
      : WUXLabel(parent, name, WUXResList(wuxKeyFromList, args...)) {}
  WUXLabel(WUXParent* parent, const char* name, const WUXResList& resources);
  ~WUXLabel() override;
  WUXLabel(const WUXLabel&) = delete;
  WUXLabel& operator=(const WUXLabel&) = delete;

  const char* GetClassName() const override { return "WUXLabel"; }
  int GetClassIndex() const override { return 5; }
  int IsRealized() const override { return native != nullptr; }
  void* GetNTVElement() const override { return native ? *static_cast<void* const*>(native) : nullptr; }
  void NTVRealize() override;
  void NTVMenuRealize() override;
  void NTVSetText() override;
  void NTVSetSensitive() override;
  void NTVSetVisible() override;
  void NTVSetColor() override;
  void NTVChangeGeometry() override;
  XOMColor NTVGetBackground() override;
  XOMColor NTVGetForeground() override;

  // How many digits fit in the label's width.
  int GetMaxChars();
  void* GetNativeRecord() const { return native; }

 private:
  void NTVInitSize();
  void NTVDestroy();
  static void CleanupDefaults();

  void* native = nullptr;
};

class WUX_API WUXTextField : public WUXElement {
 public:
  // Key of the option flags; bit 0 reports every keystroke.
  enum { OptionsKey = 86 };

  template <class... A>
  WUXTextField(WUXParent* parent, const char* name, A... args)
      : WUXTextField(parent, name, WUXResList(wuxKeyFromList, args...)) {}
  WUXTextField(WUXParent* parent, const char* name, const WUXResList& resources);
  ~WUXTextField() override;
  WUXTextField(const WUXTextField&) = delete;
  WUXTextField& operator=(const WUXTextField&) = delete;

  const char* GetClassName() const override { return "WUXTextField"; }
  int GetClassIndex() const override { return 17; }
  int IsRealized() const override { return native != nullptr; }
  void* GetNTVElement() const override { return native ? *static_cast<void* const*>(native) : nullptr; }
  void NTVRealize() override;
  void NTVSetText() override;
  void NTVSetSensitive() override;
  void NTVSetVisible() override;
  void NTVSetColor() override;
  void NTVChangeGeometry() override;
  void NTVSetFocus() override;
  XOMColor NTVGetBackground() override;
  XOMColor NTVGetForeground() override;
  void GetCaretPos(int* column, int* line) override;
  void SetCaretPos(int column, int line) override;

  // Stores both bounds only when both are given and in force; always 0.
  int GetMaxMin(double* minimum, double* maximum) const;
  void SetMax(double value);
  void SetMin(double value);
  void SetClickInc(double value) { clickInc = value; }
  void DownCB();
  void UpCB();
  void SetEditable(int flag);
  int GetEditable() const { return editable; }
  int GetOptions() const { return options; }
  // The control's uncommitted text, a heap copy the caller frees ("" when
  // unrealised).
  char* GetNTVText() const;
  int IsNTVTextEmpty() const;
  void CutSelectedText();
  void CopySelectedText();
  void PasteSelectedText();
  void ClearSelectedText();
  void Undo();
  void SelectAllText();
  void SelectTextFromTo(int from, int to);

  // A WM_COMMAND notification of the edit control; 1 when handled.
  int HandleCommand(int code);
  // Return in the field: commits a non-empty text and sends Select.
  void ReturnPressed();
  void* GetNativeRecord() const { return native; }

  static int bUseTextToDetermineSize;

 private:
  void NTVInitSize();
  void NTVDestroy();
  void NTVSetEditable();
  void Step(bool up);
  // The edit part's width and the field's height by the size rule.
  int EditWidth() const;
  int FieldHeight() const;
  int SpinSquare() const;
  // Sends the message to the edit control, then commits its text back.
  void EditAndCommit(uint32_t message);
  static void CleanupDefaults();

  void* native = nullptr;
  int editable = 1;
  int hasMinimum = 0;
  int hasMaximum = 0;
  double minimum = 0;
  double maximum = 0;
  double clickInc = 1.0;
  int options = 0;
};
