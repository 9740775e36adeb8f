// The file creation option editors: a two-column table of a format's
// creation options (flags, free texts and choices among values, some
// values taking a number) that reads and writes the option string the
// format's create call takes; the native format's and JPEG 2000's editors
// tie some options to others.
#pragma once

#include <string>
#include <vector>

#include "platform/export/zyqapi.h"
#include "wux/yxt/yxttable.h"

class ZYQ_API YXTGDBOptionsEditor : public YXTTable {
 public:
  YXTGDBOptionsEditor(WUXParent* parent, const char* name, int format, const WUXResList& resources)
      : YXTGDBOptionsEditor(parent, name, format, resources, true) {}
  const char* GetClassName() const override { return "YXTGDBOptionsEditor"; }

  virtual void SelectValue(int keyword, int value);
  virtual void SetFlag(int keyword, int on);
  virtual void SetText(int keyword, const char* text);
  virtual void SetOptions(const char* options);
  virtual std::string GetOptions();

  void FillTable();
  void EnableKeyword(int keyword, int on);
  // The row of the keyword, or (value 0 or more) of its value's number
  // row; -1 when there is none.
  int KeywordRow(int keyword, int value) const;
  // The keyword of a keyword row, -1 for a number row.
  int RowKeyword(int row) const;
  int FindKeyword(const char* name) const;
  int GetFormat() const { return format; }
  // What the setting column shows in the row and whether it takes input,
  // and the row's heading. The table shows only the cells on the screen;
  // the editor keeps every row's.
  std::string CellText(int row) const;
  int CellEditable(int row) const;
  std::string RowHeading(int row) const;

 protected:
  // The editors with rules of their own fill the table once they are
  // built, so that their rules apply to the defaults.
  YXTGDBOptionsEditor(WUXParent* parent, const char* name, int format, const WUXResList& resources, bool fill);
  enum Kind { kText, kFlag, kChoice };
  struct Keyword {
    std::string name;
    Kind kind = kText;
    std::vector<std::string> values;
    std::vector<int> numberRows;  // per value: its number row, or -1
    int row = 0;
    int chosen = -1;
    int on = 0;
    int enabled = 1;
  };
  static bool TakesNumber(const std::string& value) { return !value.empty() && value.back() == '#'; }
  static std::string Shown(const std::string& value) {
    return TakesNumber(value) ? value.substr(0, value.size() - 1) : value;
  }
  void SetCellText(int row, const std::string& text, int editable);
  // Draws the table again when it is on the screen.
  void Refresh();
  void ColourRow(int row, int enabled);

  int format;
  std::vector<Keyword> keywords;
  std::vector<int> rowKeyword;  // per row: the keyword, or -1 - (keyword) for a number row
  struct Row {
    std::string heading, text;
    int editable = 0;
  };
  std::vector<Row> rowCells;
};

// The native format: "Compression" and "Encrypt" only for the tiled layout.
class ZYQ_API YXTPIXOptionsEditor : public YXTGDBOptionsEditor {
 public:
  YXTPIXOptionsEditor(WUXParent* parent, const char* name, int format, const WUXResList& resources)
      : YXTGDBOptionsEditor(parent, name, format, resources, false) {
    FillTable();
  }
  const char* GetClassName() const override { return "YXTPIXOptionsEditor"; }
  void SelectValue(int keyword, int value) override;
};

// JPEG 2000: a lossless file has no quality, weights or region of
// interest; the quality typed before comes back when lossless goes off.
class ZYQ_API YXTJP2OptionsEditor : public YXTGDBOptionsEditor {
 public:
  YXTJP2OptionsEditor(WUXParent* parent, const char* name, int format, const WUXResList& resources)
      : YXTGDBOptionsEditor(parent, name, format, resources, false) {
    FillTable();
  }
  const char* GetClassName() const override { return "YXTJP2OptionsEditor"; }
  void SetFlag(int keyword, int on) override;

 private:
  std::string rememberedQuality;
};

// The editor for the format: the native format's (3), JPEG 2000's (172)
// or the general one.
ZYQ_API YXTGDBOptionsEditor* CreateGDBOptionsEditor(WUXParent* parent, const char* name, int format,
                                                    const WUXResList& resources);
