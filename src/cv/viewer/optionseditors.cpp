// The creation option table of a format: its rows from the driver's
// keywords and values, the settings shown and edited in its cells, the
// option string written from them and read back into them, and the rules
// of the native format's and JPEG 2000's editors.
#include "cv/viewer/optionseditors.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <sstream>

#include "base/gdb/core/gdbcreate.h"
#include "base/low/stringlist.h"
#include "base/low/vocabulary.h"
#include "base/xom/color.h"
#include "wux/resources.h"

namespace {

enum { kJpeg2000Format = 172 };

const XOMColor kEnabledColour(255, 255, 255);
const XOMColor kDisabledColour(212, 208, 200);
const char kCheckMark[] = "X";

// An empty prefix is refused, since it would otherwise match every text. "jpeg75" starts with
// "JPEG", "JP" does not.
bool StartsWithNoCase(const std::string& text, const std::string& prefix) {
  return !prefix.empty() && text.size() >= prefix.size() &&
         strncasecmp(text.c_str(), prefix.c_str(), prefix.size()) == 0;
}

// Values that stand for no choice at all; GetOptions() writes nothing for them. The whole value is
// compared, so a longer word that merely begins with one of these is still written.
bool IsUnset(const std::string& value) {
  return !strcasecmp(value.c_str(), "DEFAULT") || !strcasecmp(value.c_str(), "UNKNOWN") ||
         !strcasecmp(value.c_str(), "NONE");
}

// Copies the strings out while owned still holds the list. A null list gives an empty vector.
std::vector<std::string> Entries(StringList list) {
  HeapList owned(list);
  std::vector<std::string> out;
  for (int i = 0; list && list[i]; ++i) out.push_back(list[i]);
  return out;
}

}  // namespace

// While this constructor runs, a virtual call reaches this class's own SelectValue() and
// SetFlag(). A derived editor therefore passes fill as false and calls FillTable() from its own
// constructor.
YXTGDBOptionsEditor::YXTGDBOptionsEditor(WUXParent* parent, const char* name, int format, const WUXResList& resources,
                                         bool fill)
    : YXTTable(parent, name, resources, 0), format(format) {
  SetContainerMode(1);
  if (fill) FillTable();
}

// Works in passes: read the keywords, give out the rows, size the table, then write headings and
// defaults. All row numbers must be known before the first cell is written. A choice of "NONE" and
// "JPEG#" in the first keyword takes row 0 for the keyword and row 1 for the JPEG number.
void YXTGDBOptionsEditor::FillTable() {
  keywords.clear();
  rowKeyword.clear();
  rowCells.clear();
  for (const std::string& name : Entries(GDBGetOptionKeywords(format))) {
    Keyword k;
    k.name = name;
    k.values = Entries(GDBGetOptionKeywordValues(format, name.c_str()));
    // Exactly "Y" followed by "N" makes a flag; no values at all make a free text, and anything
    // else is a choice.
    if (k.values.size() == 2 && k.values[0] == "Y" && k.values[1] == "N")
      k.kind = kFlag;
    else
      k.kind = k.values.empty() ? kText : kChoice;
    keywords.push_back(k);
  }
  bool anyValues = false;
  for (Keyword& k : keywords) {
    k.row = static_cast<int>(rowKeyword.size());
    // The keyword's index, from its place in the vector. This holds because keywords no longer
    // grows at this point.
    rowKeyword.push_back(static_cast<int>(&k - keywords.data()));
    k.numberRows.assign(k.values.size(), -1);
    if (k.kind == kChoice) anyValues = true;
    if (k.kind != kChoice) continue;
    for (size_t v = 0; v < k.values.size(); ++v) {
      if (!TakesNumber(k.values[v])) continue;
      k.numberRows[v] = static_cast<int>(rowKeyword.size());
      // Number rows are stored as negatives so that they can't be taken for a keyword: keyword 0
      // gives -1, keyword 2 gives -3. RowKeyword() reports -1 for both.
      rowKeyword.push_back(-1 - static_cast<int>(&k - keywords.data()));
    }
  }
  if (keywords.empty()) {
    SetSize(0, 0);
    return;
  }
  const int rows = static_cast<int>(rowKeyword.size());
  rowCells.assign(rowKeyword.size(), Row{});
  SetSize(anyValues ? 2 : 1, rows);
  SetCellValues(-1, -1, wuxText, "@@Option", wuxEnd);
  SetCellValues(0, -1, wuxText, "@@Setting", wuxEnd);
  // Both widths start at 10 characters, so a column is never narrower than 10 * 8 + 8 = 88.
  size_t widestHeading = 10, widestSetting = 10;
  for (size_t i = 0; i < keywords.size(); ++i) {
    Keyword& k = keywords[i];
    rowCells[static_cast<size_t>(k.row)].heading = k.name;
    SetCellValues(-1, k.row, wuxText, k.name.c_str(), wuxEnd);
    widestHeading = std::max(widestHeading, k.name.size());
    for (size_t v = 0; v < k.values.size(); ++v) {
      widestSetting = std::max(widestSetting, k.values[v].size());
      if (k.numberRows[v] < 0) continue;
      const std::string shown = Shown(k.values[v]);
      // The leading space sets a number row in under its keyword: "TILED#" gives " Tile Size",
      // "JPEG#" gives " JPEG Quality", and any other value its own name without the "#".
      std::string heading = " " + shown;
      if (shown == "TILED")
        heading = " Tile Size";
      else if (StartsWithNoCase(shown, "JPEG"))
        heading = " " + shown + " Quality";
      rowCells[static_cast<size_t>(k.numberRows[v])].heading = heading;
      SetCellValues(-1, k.numberRows[v], wuxText, heading.c_str(), wuxEnd);
      widestHeading = std::max(widestHeading, heading.size());
      const char* number = GDBGetOptionKeywordDefaultValue(format, k.values[v].c_str());
      // Closed to input at first; SelectValue() opens the row of the value that is chosen.
      SetCellText(k.numberRows[v], number ? number : "", 0);
    }
    const char* given = GDBGetOptionKeywordDefaultValue(format, k.name.c_str());
    const std::string def = given ? given : "";
    switch (k.kind) {
      case kText:
        // The default of an earlier keyword may already have disabled this one through a derived
        // editor's rule, hence k.enabled and not 1.
        SetCellText(k.row, def, k.enabled);
        break;
      case kFlag:
        SetFlag(static_cast<int>(i), def == "Y");
        break;
      case kChoice: {
        SetCellText(k.row, "", 0);
        for (size_t v = 0; v < k.values.size(); ++v) {
          // Matched by prefix, so a default of "JPEG75" selects "JPEG#". The first match wins;
          // without one the cell stays blank and chosen stays -1.
          if (!StartsWithNoCase(def, Shown(k.values[v]))) continue;
          SelectValue(static_cast<int>(i), static_cast<int>(v));
          break;
        }
        break;
      }
    }
  }
  // Room for the widest text of either column and a margin.
  const int charWidth = 8, margin = 8;
  SetWidth(-1, static_cast<int>(widestHeading) * charWidth + margin);
  SetWidth(0, static_cast<int>(std::max(widestHeading, widestSetting)) * charWidth + margin);
}

// Keeps the editor's own copy and the table's cell in step; CellText(), and through it
// GetOptions(), reads the copy. A row out of range, such as the -1 of a value without a number
// row, is ignored.
void YXTGDBOptionsEditor::SetCellText(int row, const std::string& text, int editable) {
  if (row < 0 || row >= static_cast<int>(rowCells.size())) return;
  rowCells[static_cast<size_t>(row)].text = text;
  rowCells[static_cast<size_t>(row)].editable = editable;
  SetCellValues(0, row, wuxText, text.c_str(), wuxIsEditable, editable, wuxEnd);
}

void YXTGDBOptionsEditor::ColourRow(int row, int enabled) {
  const XOMColor colour = enabled ? kEnabledColour : kDisabledColour;
  SetCellValues(0, row, wuxBackground, &colour, wuxEnd);
}

void YXTGDBOptionsEditor::Refresh() {
  if (IsRealized()) Draw(0);
}

std::string YXTGDBOptionsEditor::CellText(int row) const {
  return row >= 0 && row < static_cast<int>(rowCells.size()) ? rowCells[static_cast<size_t>(row)].text : "";
}

int YXTGDBOptionsEditor::CellEditable(int row) const {
  return row >= 0 && row < static_cast<int>(rowCells.size()) ? rowCells[static_cast<size_t>(row)].editable : 0;
}

std::string YXTGDBOptionsEditor::RowHeading(int row) const {
  return row >= 0 && row < static_cast<int>(rowCells.size()) ? rowCells[static_cast<size_t>(row)].heading : "";
}

int YXTGDBOptionsEditor::KeywordRow(int keyword, int value) const {
  if (keyword < 0 || keyword >= static_cast<int>(keywords.size())) return -1;
  const Keyword& k = keywords[static_cast<size_t>(keyword)];
  if (value < 0) return k.row;
  return value < static_cast<int>(k.numberRows.size()) ? k.numberRows[static_cast<size_t>(value)] : -1;
}

int YXTGDBOptionsEditor::RowKeyword(int row) const {
  if (row < 0 || row >= static_cast<int>(rowKeyword.size())) return -1;
  return rowKeyword[static_cast<size_t>(row)] >= 0 ? rowKeyword[static_cast<size_t>(row)] : -1;
}

// Ignores case. The -1 for an unknown name may go straight into EnableKeyword() or SetText(),
// which both ignore it, so a rule can name a keyword the format doesn't have.
int YXTGDBOptionsEditor::FindKeyword(const char* name) const {
  for (size_t i = 0; i < keywords.size(); ++i)
    if (name && !strcasecmp(keywords[i].name.c_str(), name)) return static_cast<int>(i);
  return -1;
}

// Opens the number row of the chosen value and closes those of the others. Their texts are kept,
// so a number typed for one value is there again when the user comes back to it.
void YXTGDBOptionsEditor::SelectValue(int keyword, int value) {
  if (keyword < 0 || keyword >= static_cast<int>(keywords.size())) return;
  Keyword& k = keywords[static_cast<size_t>(keyword)];
  if (value < 0 || value >= static_cast<int>(k.values.size())) return;
  k.chosen = value;
  SetCellText(k.row, Shown(k.values[static_cast<size_t>(value)]), 0);
  for (size_t v = 0; v < k.numberRows.size(); ++v) {
    const int row = k.numberRows[v];
    if (row < 0) continue;
    const int live = static_cast<int>(v) == value && k.enabled;
    // The text is handed back unchanged; only whether the cell takes input changes.
    SetCellText(row, CellText(row), live);
    ColourRow(row, live);
  }
  Refresh();
}

// The mark in the cell is for the eye only; GetOptions() goes by k.on.
void YXTGDBOptionsEditor::SetFlag(int keyword, int on) {
  if (keyword < 0 || keyword >= static_cast<int>(keywords.size())) return;
  Keyword& k = keywords[static_cast<size_t>(keyword)];
  k.on = on ? 1 : 0;
  SetCellText(k.row, on ? kCheckMark : "", 0);
  Refresh();
}

void YXTGDBOptionsEditor::SetText(int keyword, const char* text) {
  if (keyword < 0 || keyword >= static_cast<int>(keywords.size())) return;
  Keyword& k = keywords[static_cast<size_t>(keyword)];
  SetCellText(k.row, text ? text : "", k.kind == kText && k.enabled);
  Refresh();
}

// A disabled keyword keeps its text, flag and choice, but GetOptions() leaves it out. A number row
// is live only when its keyword is enabled and its value is the chosen one.
void YXTGDBOptionsEditor::EnableKeyword(int keyword, int on) {
  if (keyword < 0 || keyword >= static_cast<int>(keywords.size())) return;
  Keyword& k = keywords[static_cast<size_t>(keyword)];
  k.enabled = on ? 1 : 0;
  ColourRow(k.row, k.enabled);
  if (k.kind == kText) SetCellText(k.row, CellText(k.row), k.enabled);
  for (size_t v = 0; v < k.numberRows.size(); ++v) {
    const int row = k.numberRows[v];
    if (row < 0) continue;
    const int live = k.enabled && static_cast<int>(v) == k.chosen;
    SetCellText(row, CellText(row), live);
    ColourRow(row, live);
  }
  Refresh();
}

// Joins the items with single spaces, in keyword order. A text is written as name and value, a
// flag as its name, a choice as the value alone: text ROI of 5, flag Lossless and value "JPEG#"
// with 75 give "ROI=5 Lossless JPEG75" when the keywords stand in that order.
std::string YXTGDBOptionsEditor::GetOptions() {
  std::string out;
  auto add = [&out](const std::string& item) {
    if (!out.empty()) out += " ";
    out += item;
  };
  for (const Keyword& k : keywords) {
    if (!k.enabled) continue;
    switch (k.kind) {
      case kText: {
        const std::string text = CellText(k.row);
        if (!text.empty()) add(k.name + "=" + text);
        break;
      }
      case kFlag:
        if (k.on) add(k.name);
        break;
      case kChoice: {
        if (k.chosen < 0) break;
        const std::string& value = k.values[static_cast<size_t>(k.chosen)];
        const std::string shown = Shown(value);
        if (IsUnset(shown)) break;
        const int row = k.numberRows[static_cast<size_t>(k.chosen)];
        add(row >= 0 ? shown + CellText(row) : shown);
        break;
      }
    }
  }
  return out;
}

// Splits the string at white space and applies each token on top of the present state, so a
// setting the string doesn't name is left as it is. Null counts as empty.
void YXTGDBOptionsEditor::SetOptions(const char* options) {
  std::istringstream tokens(options ? options : "");
  std::string token;
  while (tokens >> token) {
    for (size_t i = 0; i < keywords.size(); ++i) {
      const Keyword& k = keywords[i];
      // The keyword must stand alone or before "=": "ROIX=1" is not "ROI".
      const bool named = token == k.name || token.compare(0, k.name.size() + 1, k.name + "=") == 0;
      if (named) {
        // Going through the virtual setters lets a derived editor's rules act on loaded options as
        // they do on the user's own changes.
        if (k.kind == kFlag)
          SetFlag(static_cast<int>(i), 1);
        else if (token.size() > k.name.size())
          SetText(static_cast<int>(i), token.c_str() + k.name.size() + 1);
        continue;
      }
      if (k.kind != kChoice) continue;
      for (size_t v = 0; v < k.values.size(); ++v) {
        const std::string shown = Shown(k.values[v]);
        // For "JPEG75" and the value "JPEG#" the shown part is "JPEG" and the rest, "75", goes to
        // the number row. SelectValue() comes first because it writes that row's old text back.
        if (!StartsWithNoCase(token, shown)) continue;
        SelectValue(static_cast<int>(i), static_cast<int>(v));
        if (k.numberRows[v] >= 0) SetCellText(k.numberRows[v], token.substr(shown.size()), k.enabled);
        break;
      }
    }
  }
}

// The range is checked here too, because the value is looked up before the base class makes its
// own check. Leaving the tiled layout only disables the two keywords, so their settings come back
// with it.
void YXTPIXOptionsEditor::SelectValue(int keyword, int value) {
  if (keyword >= 0 && keyword < static_cast<int>(keywords.size()) &&
      !strcasecmp(keywords[static_cast<size_t>(keyword)].name.c_str(), "Layout") && value >= 0 &&
      value < static_cast<int>(keywords[static_cast<size_t>(keyword)].values.size())) {
    const int tiled = keywords[static_cast<size_t>(keyword)].values[static_cast<size_t>(value)] == "TILED#";
    for (const char* name : {"Compression", "Encrypt"}) EnableKeyword(FindKeyword(name), tiled);
  }
  YXTGDBOptionsEditor::SelectValue(keyword, value);
}

// Acts only when the flag really changes: a second "on" would store the already emptied quality
// over the remembered one. With a quality of 25, switching on empties the cell and switching off
// writes 25 back.
void YXTJP2OptionsEditor::SetFlag(int keyword, int on) {
  if (keyword >= 0 && keyword < static_cast<int>(keywords.size()) &&
      !strcasecmp(keywords[static_cast<size_t>(keyword)].name.c_str(), "Lossless") &&
      keywords[static_cast<size_t>(keyword)].on != (on ? 1 : 0)) {
    const int quality = FindKeyword("QualityPercent");
    if (on && quality >= 0) {
      rememberedQuality = CellText(KeywordRow(quality, -1));
      SetText(quality, "");
    }
    for (const char* name : {"QualityPercent", "Rweight", "ROI"}) EnableKeyword(FindKeyword(name), !on);
    if (!on && quality >= 0) SetText(quality, rememberedQuality.c_str());
  }
  YXTGDBOptionsEditor::SetFlag(keyword, on);
}

YXTGDBOptionsEditor* CreateGDBOptionsEditor(WUXParent* parent, const char* name, int format,
                                            const WUXResList& resources) {
  if (format == GDB_FORMAT_NATIVE) return new YXTPIXOptionsEditor(parent, name, format, resources);
  if (format == kJpeg2000Format) return new YXTJP2OptionsEditor(parent, name, format, resources);
  return new YXTGDBOptionsEditor(parent, name, format, resources);
}
