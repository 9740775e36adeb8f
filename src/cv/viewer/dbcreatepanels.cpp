// The creation panels of the formats without the native one: the generic
// panel that builds itself from a format's driver record, and the panels
// of Erdas LAN/GIS and Sun raster files.
#include <strings.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdbfrmts/erdas/erdas.h"
#include "base/gdbfrmts/sun/sun.h"
#include "base/low/imperror.h"
#include "base/low/imptrapcall.h"
#include "base/low/nls.h"
#include "base/low/vocabulary.h"
#include "base/proj/projinfo.h"
#include "cv/app/tkvapp.h"
#include "cv/viewer/dbcreate.h"
#include "gearkit/compat.h"
#include "gearkit/dbsizeman.h"
#include "gearkit/geoedit.h"
#include "gearkit/legacygeoref.h"
#include "gearkit/textformat.h"
#include "gearkit/wuutil.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/parent.h"
#include "wux/window.h"
#include "wux/yxt/yxthelp.h"

namespace {

// The same numbers as the cases in CreateFromTypeCB. They also index the panels and formatPanels
// arrays of the manager.
constexpr int kErdas = 9, kSun = 14;

WUXDisplay* PanelDisplay() {
  TKVApp* app = GetTKVApp();
  return app && app->GetDisplay() ? app->GetDisplay() : WUXDisplay::GetDefaultDisplay();
}

// A null field and a null text both give an empty string, so callers can read fields that their
// panel does not have.
std::string FieldText(const WUXElement* field) {
  const char* text = field ? field->GetText() : nullptr;
  return text ? text : "";
}

// Blanks after the number are ignored, so "1        " gives 1. Empty or non-numeric text gives 0.
int FieldInt(const WUXElement* field) { return std::atoi(FieldText(field).c_str()); }

// The failure text with the runtime's reason under it, when it has one.
std::string WithReason(const char* key) {
  // The reason is copied into the returned text before the error number is cleared, so it is not
  // shown again with a later failure.
  const char* reason = IMPErrno() ? IMPErrString() : nullptr;
  std::string text = NLSLookup(key);
  if (reason && *reason) text += std::string("\n") + reason;
  IMPSetErrno(0);
  return text;
}

// The buttons of every panel: what Create runs and the help topic; the
// callback's target is the manager and its data the format.
enum Button { kCreate, kCancel, kHelp };

// Common to the buttons of all creation panels. Cancel and Help are handled here, while Create
// goes on to the function of the format.
void Dispatch(DBCreate_t* m, int format, Button button) {
  WUXWindow* w = m->panels[format];
  if (button == kCancel) {
    if (w) PopdownElement(w);
    // Hides the remaining windows too and brings back the context's file selection when the name
    // came from there.
    CreationCancelCB(m);
    return;
  }
  if (button == kHelp) {
    const GDBInfo_s* info = GDBGetFormatInfo(format);
    // The same test as in BuildGenericPanel, so the help topic matches the kind of panel on
    // screen. A format without a driver record falls to the vector topic.
    const bool raster = info && (info->ByteChanIO || info->IntChanIO || info->RealChanIO);
    YXTShowHelp(format == GDB_FORMAT_NATIVE ? "gear|data file|file cr|zyqdsk"
                : format == kErdas          ? "gear|data file|file cr|erdas"
                : format == kSun            ? "gear|data file|file cr|SUN"
                : raster                    ? "GEAR|Data File|File Creat|Generic Raster"
                                            : "GEAR|Data File|File Creat|Generic Vector");
    return;
  }
  // Formats without a panel of their own pass on their generic record. It may be null, which
  // GenericCreateCB accepts.
  if (format == GDB_FORMAT_NATIVE)
    ZyqdskCreateCB(m);
  else if (format == kErdas)
    ErdasCreateCB(m);
  else if (format == kSun)
    SunCreateCB(m);
  else
    GenericCreateCB(m->genericPanels[format]);
}

void PanelButtonCB(XOMEvent* event) {
  auto* m = static_cast<DBCreate_t*>(event->GetTarget());
  // Undoes the packing of DBCreatePanelFrame, which stores format * 4 + button. Help on the Sun
  // panel is 14 * 4 + 2 = 58, and 58 / 4 = 14 with 58 % 4 = 2. This holds as long as there are at
  // most four buttons.
  const auto packed = reinterpret_cast<intptr_t>(event->GetUserData());
  Dispatch(m, static_cast<int>(packed / 4), static_cast<Button>(packed % 4));
}

// Closing the window counts as Cancel.
void PanelCloseCB(XOMEvent* event) { CreationCancelCB(static_cast<DBCreate_t*>(event->GetTarget())); }

}  // namespace

// Returns null when there is no display, and the builders in this file then give up without making
// a record. The panel is not shown yet; the caller adds its fields first.
WUXWindow* DBCreatePanelFrame(DBCreate_t* m, int format, const std::string& name, const std::string& title) {
  WUXDisplay* display = PanelDisplay();
  if (!display) return nullptr;
  auto* w = new WUXWindow(display, name.c_str(), wuxTitle, title.c_str(), wuxEnd);
  // The slot is how PopdownAll and the manager's destructor reach the window. Calling this twice
  // for a format would lose the first window, so the callers here check for an existing panel
  // beforehand.
  m->panels[format] = w;
  // The manager is the target, so its destructor can remove this callback by that pointer before
  // destroying the window.
  w->AddCallback(WUXCloseRequestEvent::Code, PanelCloseCB, EvNormal, m, nullptr);
  const struct {
    const char* name;
    const char* text;
    Button button;
  } kButtons[] = {{"CreateB", "@@Create", kCreate}, {"CancelB", "@@Cancel", kCancel}, {"HelpB", "@@Help", kHelp}};
  for (const auto& b : kButtons)
    w->AddActionButton(b.name, wuxText, b.text, wuxCallbackCode, int(WUXSelectEvent::Code), wuxCallbackFunction,
                       PanelButtonCB, wuxCallbackTarget, m, wuxCallbackData,
                       reinterpret_cast<void*>(intptr_t{format} * 4 + b.button), wuxEnd);
  return w;
}

WUXTextField* DBCreateLabelledField(WUXParent* parent, const char* labelName, const char* label, const char* name,
                                    int chars) {
  auto* l = new WUXLabel(parent, labelName, wuxText, label, wuxEnd);
  auto* f = new WUXTextField(parent, name, wuxWidthInChars, chars, wuxEnd);
  WUXArrangeGrid(WUXOHorizontal, 2, 0, 0, wuxElement, l, wuxElement, f, wuxEnd);
  return f;
}

namespace {

// A size of 0 or less is refused at once.
void PositiveSizeCB(XOMEvent* event) {
  // The field is its own callback target, as BuildFormatPanel registers it. Empty or non-numeric
  // text reads as 0 and brings the warning too; the text itself is left as typed.
  auto* field = dynamic_cast<WUXElement*>(static_cast<XOMEvObject*>(event->GetTarget()));
  if (field && FieldInt(field) <= 0)
    PopupWarning(NLSLookup("@SizeGTZeroQ:Database size must be greater than zero."), nullptr);
}

void ErdasTypeCB(XOMEvent* event) {
  auto* m = static_cast<DBCreate_t*>(event->GetUserData());
  DBFormatPanel* p = m ? m->formatPanels[kErdas] : nullptr;
  // The radio text is compared with the translation of the key used for the first token in
  // ShowErdasPanel, so both keys must stay equal. Any other text means 16 bit.
  if (p && p->fileType) m->erdas16 = strcasecmp(FieldText(p->fileType).c_str(), NLSLookup("@8Bit:8 bit")) != 0;
}

// Turns the chosen image type into a channel count, 3 for 24 bit RGB and 1 otherwise, and leaves
// it in channels[1] for SunCreateCB.
void SunTypeCB(XOMEvent* event) {
  auto* m = static_cast<DBCreate_t*>(event->GetUserData());
  DBFormatPanel* p = m ? m->formatPanels[kSun] : nullptr;
  if (p && p->fileType)
    m->channels[1] =
        strcasecmp(FieldText(p->fileType).c_str(), NLSLookup("@NewSun-24BitRB:24 bit RGB Image")) == 0 ? 3 : 1;
}

// The file name and the size area of a format panel.
DBFormatPanel* BuildFormatPanel(DBCreate_t* m, int format, const char* windowName, const char* title,
                                const char* nameFieldName, bool withChannels) {
  WUXWindow* w = DBCreatePanelFrame(m, format, windowName, title);
  if (!w) return nullptr;
  auto* p = new DBFormatPanel;
  // The manager owns the record and deletes it in its destructor. The window it points to belongs
  // to the panels[] slot, so the record must not destroy it.
  m->formatPanels[format] = p;
  p->window = w;
  auto* spec = new WUXArea(w, "FileSpecT", wuxTitle, "@FileSpecT:File Specification", wuxEnd);
  p->nameField = DBCreateLabelledField(spec, "FileLabelL", "@FileNameL:File Name:", nameFieldName, 40);
  auto* size = new WUXArea(w, "DBSizeA", wuxEnd);
  p->pixelsField =
      DBCreateLabelledField(size, "PixelsL", withChannels ? "@PixelsL:Pixels:" : "@@Pixels", "PixelsValueTF", 4);
  p->linesField = DBCreateLabelledField(size, "LinesL", withChannels ? "@LinesL:Lines:" : "@@Lines", "LinesValueTF", 4);
  // Without this field channelsField stays null, which ShowFormatPanel tests. The Sun panel goes
  // without it, because there the image type decides the count.
  if (withChannels)
    p->channelsField = DBCreateLabelledField(size, "ChannelsL", "@ChannelsL:Channels:", "ChannelValueTF", 4);
  for (WUXTextField* f : {p->pixelsField, p->linesField})
    f->AddCallback(WUXValueChangedEvent::Code, PositiveSizeCB, EvNormal, f, nullptr);
  return p;
}

// The fields are refilled at every showing, since the panel is built once and the name and size
// may have changed in the meantime.
void ShowFormatPanel(DBCreate_t* m, DBFormatPanel* p) {
  p->nameField->SetText(m->name.c_str(), 0);
  p->pixelsField->SetText(std::to_string(m->pixels).c_str(), 0);
  p->linesField->SetText(std::to_string(m->lines).c_str(), 0);
  // ErdasCreateCB puts the count under the 8-bit or the 16-bit unsigned type and zeroes the other,
  // so the larger one is the count. After four 16-bit channels, channels[1] is 0 and channels[3]
  // is 4, and the field shows 4.
  if (p->channelsField) p->channelsField->SetText(std::to_string(std::max(m->channels[1], m->channels[3])).c_str(), 0);
  PopupElement(p->window);
}

// Builds the panel from what the driver can do: the data types from its channel functions, and the
// channel and size areas only for raster drivers. Without a driver record or a display no record
// is stored, and ShowGenericPanel then shows nothing.
void BuildGenericPanel(DBCreate_t* m, int format) {
  const GDBInfo_s* info = GDBGetFormatInfo(format);
  if (!info) return;
  const bool raster = info->ByteChanIO || info->IntChanIO || info->RealChanIO;
  // The short name goes into the window's name, so ABC would give NewABCW. It also replaces a
  // missing description in the title.
  WUXWindow* w = DBCreatePanelFrame(m, format, GKFormat("New%sW", info->ShortName),
                                    GKFormat("%s Creation", info->Description ? info->Description : info->ShortName));
  if (!w) return;
  auto* g = new DBGenericCreatePanel;
  m->genericPanels[format] = g;
  g->manager = m;
  g->format = format;
  g->window = w;
  auto* spec = new WUXArea(w, "FileSpecT", wuxTitle, "@FileSpecT:File Specification", wuxEnd);
  g->nameField = DBCreateLabelledField(spec, "FilenameL", "@FilenameL:Filename:", "FilenameValueTF", 50);
  g->optionsField = DBCreateLabelledField(spec, "OptionsL", "@OptionsL:Options:", "OptionsTF", 50);
  // The type used when no radio list is built: real for a driver with neither byte nor integer
  // channels, else 8-bit. An integer driver gets the list below, and GenericCreateCB takes the
  // type from there.
  g->dataType = !info->ByteChanIO && !info->IntChanIO ? 4 : 1;
  // A list is needed only when there is something to choose. Integer channels alone already give
  // two types, 16U and 16S, while byte channels alone or real channels alone leave just one.
  if (raster && (info->IntChanIO || (info->ByteChanIO && info->RealChanIO))) {
    std::string choices;
    auto add = [&](const char* text) { choices += (choices.empty() ? "" : "|") + std::string(text); };
    if (info->ByteChanIO) add("@@8U");
    if (info->IntChanIO) add("@@16U|@@16S");
    if (info->RealChanIO) add("@@32R");
    auto* label = new WUXLabel(spec, "DataTypeL", wuxText, "@DataTypeL:Data Type:", wuxEnd);
    auto* area = new WUXArea(spec, "DataTypeA", wuxEnd);
    g->dataTypes = new WUXRadioManager(area, "DataTypeRM", wuxTokenString, choices.c_str(), wuxEnd);
    g->dataTypes->SetSelection(0, 0, 0);
    WUXArrangeGrid(WUXOHorizontal, 2, 0, 0, wuxElement, label, wuxElement, area, wuxEnd);
  }
  if (!raster) {
    // A vector format has no channels and no size control. Its geoEdits slot stays null, and
    // GenericCreateCB then uses the manager's own pixels and lines.
    g->channels = 0;
    return;
  }
  g->channels = 1;
  g->channelsField = DBCreateLabelledField(spec, "ChannelsL", "@ChannelsL:Channels:", "ChannelsTF", 9);
  g->channelsField->SetText("1        ", 0);
  auto* geo = new WUXArea(w, "GeoTB", wuxTitle, "@GeoRefInfo:Geo-Referencing Information", wuxEnd);
  // The control is made with the manager's georeferencing, the same object whose projection
  // GenericCreateCB writes to the new file.
  g->sizeControl = CreateSizeControl(geo, m->georef, 0, m->pixels, m->lines, nullptr);
  // Registering the editor lets FollowContext and ShowGenericPanel push a new image size into it.
  m->geoEdits[format] = GetSizeControlEditor(g->sizeControl);
}

// A format panel that cannot create its file gives up on the creation.
void FormatPanelFailed(DBCreate_t* m, const char* key) {
  // The reason is collected before the cancel, whose events could run other code that changes the
  // error number. The generic panel differs: it stays open after a failure for another try.
  PopupWarning(WithReason(key).c_str(), nullptr);
  CreationCancelCB(m);
}

}  // namespace

void ShowGenericPanel(DBCreate_t* m) {
  // The format indexes arrays of kFormats entries, so it must lie between 0 and 199.
  if (!m || m->format < 0 || m->format >= DBCreate_t::kFormats) return;
  if (!m->genericPanels[m->format]) BuildGenericPanel(m, m->format);
  DBGenericCreatePanel* g = m->genericPanels[m->format];
  if (!g) return;
  // The size may have changed since the panel was built, by a new opening or by another panel, so
  // the editor is brought up to date before showing.
  if (GeoEdit_t* editor = m->geoEdits[m->format]) SetGeoEditImageSize(editor, m->pixels, m->lines);
  g->nameField->SetText(m->name.c_str(), 0);
  PopupElement(g->window);
}

void GenericCreateCB(DBGenericCreatePanel* g) {
  if (!g || !g->manager) return;
  DBCreate_t* m = g->manager;
  // Maps the chosen text to the type number, where 16S is 2 and 16U is 3 although the list shows
  // 16U first. The comparison uses translated texts, and a text that matches none keeps the
  // earlier type.
  if (g->dataTypes) {
    const std::string chosen = FieldText(g->dataTypes);
    const struct {
      const char* text;
      int type;
    } kTypes[] = {{"@@8U", 1}, {"@@16U", 3}, {"@@16S", 2}, {"@@32R", 4}};
    for (const auto& t : kTypes)
      if (strcasecmp(chosen.c_str(), NLSLookup(t.text)) == 0) g->dataType = t.type;
  }
  // The user may have edited the size in the control, so the editor's values replace the manager's
  // before the file is made.
  if (GeoEdit_t* editor = m->geoEdits[g->format]) {
    m->pixels = editor->width;
    m->lines = editor->height;
  }
  if (g->channelsField) g->channels = FieldInt(g->channelsField);
  m->name = FieldText(g->nameField);
  FILE* made = nullptr;
  // Cleared first, so that a failure message cannot quote an error left over from an earlier call.
  IMPSetErrno(0);
  {
    IMPFatalScope quiet(0);
    made = GDBCreate(g->format, m->name.c_str(), m->pixels, m->lines, g->channels, g->dataType,
                     FieldText(g->optionsField).c_str());
  }
  if (!made) {
    // The panel stays up and the manager is not told of an end, so the user can correct the
    // entries and press Create again.
    PopupWarning(WithReason("@DBCFailureCreateQ:Could not create the file.").c_str(), nullptr);
    return;
  }
  // The projection has to be written before NotifyCreated, which flushes the file and hands it
  // over. It is optional: with no projection to give, the step is skipped, and an error number
  // left by writing is cleared.
  ProjInfo_t projection;
  if (m->georef && m->georef->GetProjInfo(&projection)) {
    IMPTrapCallHere([&] { GDBProjectionIO(made, 1, &projection); });
    IMPSetErrno(0);
  }
  NotifyCreated(m, made);
}

void ShowErdasPanel(DBCreate_t* m) {
  if (!m) return;
  DBFormatPanel* p = m->formatPanels[kErdas];
  // Built on first use and kept in formatPanels, so later showings only refresh the fields.
  if (!p) {
    p = BuildFormatPanel(m, kErdas, "NewErdW", "@NewErd-TitleW:Erdas File Creation", "FileNameTF", true);
    if (!p) return;
    auto* area = new WUXArea(p->window, "FileTypeA", wuxEnd);
    auto* label = new WUXLabel(area, "FileTypeL", wuxText, "@FileTypeL:File Type:", wuxEnd);
    p->fileType = new WUXRadioManager(area, "FileTypeR", wuxTokenString, "@8Bit:8 bit|@NewErd-16bitRB:16 bit", wuxEnd);
    p->fileType->SetSelection(0, 0, 0);
    // Attached after the first entry is selected, so building does not run ErdasTypeCB and erdas16
    // keeps its initial 0, which agrees with the 8 bit entry.
    p->fileType->AddCallback(WUXValueChangedEvent::Code, ErdasTypeCB, EvImmediate, nullptr, m);
    WUXArrangeGrid(WUXOHorizontal, 2, 0, 0, wuxElement, label, wuxElement, p->fileType, wuxEnd);
  }
  ShowFormatPanel(m, p);
}

void ErdasCreateCB(DBCreate_t* m) {
  DBFormatPanel* p = m ? m->formatPanels[kErdas] : nullptr;
  if (!p) return;
  m->name = FieldText(p->nameField);
  // All four counts are zeroed first, so that only the chosen type holds channels. Three 16-bit
  // channels leave channels[3] at 3 and the others at 0.
  for (int i = 1; i <= 4; ++i) m->channels[i] = 0;
  // The size is kept in locals and reaches the manager only after the file has been created, so a
  // failed attempt does not change it.
  const int pixels = FieldInt(p->pixelsField), lines = FieldInt(p->linesField), count = FieldInt(p->channelsField);
  const int type = m->erdas16 ? 3 : 1;
  m->channels[type] = count;
  FILE* made = nullptr;
  IMPSetErrno(0);
  {
    IMPFatalScope quiet(0);
    made = ERDCreate(m->name.c_str(), pixels, lines, count, type);
  }
  if (!made) return FormatPanelFailed(m, "@NewErd-CreateFailQ:Unable to create Erdas file.");
  m->pixels = pixels;
  m->lines = lines;
  NotifyCreated(m, made);
}

void ShowSunPanel(DBCreate_t* m) {
  if (!m) return;
  DBFormatPanel* p = m->formatPanels[kSun];
  if (!p) {
    p = BuildFormatPanel(m, kSun, "NewSunW", "@NewSun-TitleW:Sun Raster File Creation", "FilenameValueTF", false);
    if (!p) return;
    // Matches the 8 bit entry selected below, whatever count another format's panel may have left
    // here. It is set only when the panel is built; afterwards SunTypeCB changes it.
    m->channels[1] = 1;
    auto* area = new WUXArea(p->window, "FileTypeA", wuxEnd);
    auto* label = new WUXLabel(area, "FileTypeL", wuxText, "@FileType:File Type", wuxEnd);
    p->fileType =
        new WUXRadioManager(area, "FileTypeRM", wuxTokenString,
                            "@NewSun-8BitRB:8 bit Pseudo Colored Image|@NewSun-24BitRB:24 bit RGB Image", wuxEnd);
    p->fileType->SetSelection(0, 0, 0);
    p->fileType->AddCallback(WUXValueChangedEvent::Code, SunTypeCB, EvImmediate, nullptr, m);
    WUXArrangeGrid(WUXOHorizontal, 2, 0, 0, wuxElement, label, wuxElement, p->fileType, wuxEnd);
  }
  ShowFormatPanel(m, p);
}

void SunCreateCB(DBCreate_t* m) {
  DBFormatPanel* p = m ? m->formatPanels[kSun] : nullptr;
  if (!p) return;
  m->name = FieldText(p->nameField);
  m->pixels = FieldInt(p->pixelsField);
  m->lines = FieldInt(p->linesField);
  // Keeps the count between 1 and 3, as other panels share channels[1]. A 0 left by a 16-bit Erdas
  // creation becomes 1, and a 5 becomes 3.
  const int channels = std::min(3, std::max(1, m->channels[1]));
  FILE* made = nullptr;
  IMPSetErrno(0);
  {
    IMPFatalScope quiet(0);
    made = SUNCreate(m->name.c_str(), m->pixels, m->lines, channels);
  }
  // Shows the reason and cancels the whole creation, so the panel goes down as well. NotifyCreated
  // is reached only with an open file.
  if (!made) return FormatPanelFailed(m, "@NewSun-CreateFailQ:Unable to create Sun Raster file.");
  NotifyCreated(m, made);
}
