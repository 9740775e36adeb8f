// The multi-line text box, editable or read-only, with optional scroll
// bars. Its element text ends lines with "\n"; the native half (in
// win/wintextblock.cpp) gives the control "\r\n" and strips the "\r" it
// reads back.
#pragma once

#include "wux/element.h"
#include "wux/wuxapi.h"

class WUX_API WUXTextBlock : public WUXElement {
 public:
  // Key of the option flags; bit 0 reports every change of the text.
  enum { OptionsKey = 86 };

  template <class... A>
  WUXTextBlock(WUXParent* parent, const char* name, A... args)
      : WUXTextBlock(parent, name, WUXResList(wuxKeyFromList, args...)) {}
  WUXTextBlock(WUXParent* parent, const char* name, const WUXResList& resources);
  ~WUXTextBlock() override;
  WUXTextBlock(const WUXTextBlock&) = delete;
  WUXTextBlock& operator=(const WUXTextBlock&) = delete;

  const char* GetClassName() const override { return "WUXTextBlock"; }
  int GetClassIndex() const override { return 16; }
  int IsRealized() const override { return native != nullptr; }
  void* GetNTVElement() const override { return native ? *static_cast<void* const*>(native) : nullptr; }
  void NTVRealize() override;
  void NTVSetText() override;
  void NTVSetSensitive() override;
  void NTVSetVisible() override;
  void NTVSetColor() override;
  void NTVChangeGeometry() override;
  XOMColor NTVGetBackground() override;
  XOMColor NTVGetForeground() override;
  void GetCaretPos(int* column, int* line) override;
  void SetCaretPos(int column, int line) override;

  void SetEditable(int flag);
  int GetEditable() const { return editable; }
  int GetOptions() const { return options; }
  void SetFirstVisibleLine(int line) override;
  // -1 when unrealised.
  int GetFirstVisibleLine() const;
  // The control's text without "\r", a heap copy the caller frees.
  char* GetNTVText() const;
  int IsNTVTextEmpty() const;
  void CutSelectedText();
  void CopySelectedText();
  void PasteSelectedText();
  void ClearSelectedText();
  void Undo();
  void SelectAllText();
  // A WM_COMMAND notification of the edit control; 1 when handled.
  int HandleCommand(int code);

 private:
  void NTVInitSize();
  void NTVDestroy();
  void EditAndCommit(uint32_t message);
  void CutLongText();

  void* native = nullptr;
  int editable = 0;
  int widthInChars = 1;
  int heightInLines = 1;
  int verticalBar = 0;
  int horizontalBar = 0;
  int firstVisibleLine = -1;
  int options = 0;
};
