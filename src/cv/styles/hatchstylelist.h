// The hatch style list: a graphic list with one picture per hatch symbol of
// a symbol file, used where a setting names a hatch by its index in that
// file.
#pragma once

#include <memory>
#include <string>

#include "platform/export/zyqapi.h"
#include "wux/yxt/yxtgraphiclist.h"

class RSTPreview;
class RSTWorking;

class ZYQ_API HatchStyleList : public YXTGraphicList {
 public:
  // The list of the symbols of the style file (found as the program finds
  // its configuration files), the given number of pixels wide.
  HatchStyleList(WUXParent* parent, const char* name, const char* styleFile, int width);
  ~HatchStyleList() override;
  const char* GetClassName() const override { return "HatchStyleList"; }

  // The hatch index selected (from 0), -1 for none; selecting an index the
  // file does not hold selects none.
  int GetSelectedIndex() const;
  void SetSelectedIndex(int index);
  // The style file name the list was built from, as it was given.
  const char* GetFileName() const { return fileName.c_str(); }

 private:
  void Fill();

  std::string fileName;
  RSTWorking* working = nullptr;
  std::unique_ptr<RSTPreview> preview;
};
