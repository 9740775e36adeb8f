// The channel and segment chooser of the post-classification tools: its per-mode window, the lists
// of channels, PCT segments, vector segments and their fields, and the checks of Accept.
#include "cv/classification/posteditload.h"

#include <cstdlib>
#include <cstring>

#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/stringlist.h"
#include "base/render/objects/tyrnregistry.h"
#include "cv/classification/classinitpanel.h"
#include "gearkit/compat.h"
#include "gearkit/wuevents.h"
#include "wux/button.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/window.h"
#include "wux/yxt/yxthelp.h"

namespace {

// Runs a reusable dialog whose controls depend on a mode from the table below, and hands back
// channel, segment or field numbers picked in one open file. A popup event sent to the panel
// builds the window the first time, refills the lists from the file and shows it. Chosen lines
// become numbers, in text fields for channels and PCT segments, in vectorSegment for a vector
// segment. AcceptCB checks the choice, stores it in members, hides the window and sends
// WDataChangeEvent, after which the owner reads the getters. In the channel modes FillLists must
// run before AcceptCB, since it sets the upper limit channelCount.
struct EditLoadMode {
  int mode;
  // Keeps the window names of the modes apart: "LCI" gives "CEditLoad-PanelLCIW".
  const char* shortName;
  const char* title;
  const char* areaTitle;
  const char* help;
};

// A mode without a row here gets no window, because Build gives up when the lookup fails. A new
// mode needs its row as well as branches in Build and AcceptCB, which returns 0 for a mode it does
// not know.
const EditLoadMode kEditLoadModes[] = {
    {PostEditLoadPanel::kClassified, "LCI", "@SelectClassifiedImage:Select Classified Image",
     "@DBChannels:Database Channels", "Vezide_Rozezi|class_editing|select_classified_image"},
    {PostEditLoadPanel::kReference, "LRI", "@SelectRefImage:Select Reference Image", "@DBChannels:Database Channels",
     "Vezide_Rozezi|class_editing|select_reference_image"},
    {PostEditLoadPanel::kReferencePCT, "LRPCT", "@SelectRefImage:Select Reference Image",
     "@DBChannelsSetect:Database Channels (select one or three channels)",
     "Vezide_Rozezi|accuracy_assessment|select_reference_image"},
    {PostEditLoadPanel::kVector, "LV", "@LoadSampleFromVecSeg:Load Sample from Vector Segment",
     "@DBVectSeg:Database Vector Segment", "Vezide_Rozezi|accuracy_assessment|load_sample_from_vector"},
};

const EditLoadMode* EditLoadModeOf(int mode) {
  for (const EditLoadMode& m : kEditLoadModes)
    if (m.mode == mode) return &m;
  return nullptr;
}

// The number at the start of a field's or line's text, 0 when none.
int EditLoadNumber(const char* text) { return text ? std::atoi(text) : 0; }

// Lets a field without a name pass through the string building and strcmp of FillFieldLists,
// neither of which may be given a null pointer.
const char* EditLoadText(const char* text) { return text ? text : ""; }

}  // namespace

// The panel subscribes to its own popup and popdown events, so an owner drives it by sending
// events to it. No window exists yet; the static flag keeps a second panel from registering the
// class again.
PostEditLoadPanel::PostEditLoadPanel(WUXParent* owner, FILE* fp, int m)
    : TYRNObject(nullptr, "PostEditLoadPanel"), parent(owner), file(fp), mode(m) {
  static bool registered = false;
  if (!registered) {
    GetTYRNRegistry()->RegisterClass(nullptr, "PostEditLoadPanel", "TYRNObject", nullptr);
    registered = true;
  }
  AddCallback(WPopupEvent::Code, EventCB, EvImmediate, this, nullptr);
  AddCallback(WPopdownEvent::Code, EventCB, EvImmediate, this, nullptr);
}

PostEditLoadPanel::~PostEditLoadPanel() {
  if (window) {
    // The window outlives the panel until its deferred delete, so callbacks that carry this panel
    // as target go first; an event in between would otherwise reach a destroyed object.
    window->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    window->RequestDeferredDelete();
  }
}

WUXElement* PostEditLoadPanel::GetControl(const char* name) const {
  return window ? window->FindElement(name) : nullptr;
}

// Creates the controls of one mode and leaves the pointers of the other modes null. Those null
// pointers are what FillLists, FillFieldLists and ControlCB later test to see which lists exist.
void PostEditLoadPanel::Build() {
  const EditLoadMode* m = EditLoadModeOf(mode);
  if (!parent || !m) return;
  const std::string windowName = std::string("CEditLoad-Panel") + m->shortName + "W";
  window = new WUXWindow(parent, windowName.c_str(), wuxTitle, m->title, wuxEnd);
  auto listen = [this](XOMEvObject* e) { e->AddCallback(WUXSelectEvent::Code, ControlCB, EvImmediate, this, nullptr); };
  auto* area = new WUXArea(window, "CEditLoad-ChanArea", wuxText, m->areaTitle, wuxEnd);
  channels = new WUXList(area, "CEditLoad-LayerDescLST", wuxHeightInChars, 8, wuxWidthInChars, 62, wuxEnd);
  listen(channels);
  if (mode == kClassified) {
    auto* label = new WUXLabel(window, "CEditLoad-ClassImageChanL", wuxText,
                               "@ClassImageChanL:Classified Image Channel:", wuxTopAttach, area, wuxEnd);
    fields[0] = new WUXTextField(window, "CEditLoad-ClassImageChanTF", wuxWidthInChars, 4, wuxTopAttach, area,
                                 wuxLeftAttach, label, wuxEnd);
  } else if (mode == kReference || mode == kReferencePCT) {
    const char* buttons[] = {"CEditLoad-RedChanB", "CEditLoad-GreenChanB", "CEditLoad-BlueChanB"};
    const char* labels[] = {"CEditLoad-RedChanL", "CEditLoad-GreenChanL", "CEditLoad-BlueChanL"};
    const char* names[] = {"CEditLoad-RedChanTF", "CEditLoad-GreenChanTF", "CEditLoad-BlueChanTF"};
    const char* texts[] = {"R", "G", "B"};
    WUXResList row;
    for (int i = 0; i < 3; ++i) {
      auto* b = new WUXButton(window, buttons[i], wuxText, texts[i], wuxEnd);
      listen(b);
      row.AddPtr(wuxElement, b);
      row.AddPtr(wuxElement, new WUXLabel(window, labels[i], wuxText, ":", wuxEnd));
      fields[i] = new WUXTextField(window, names[i], wuxWidthInChars, 4, wuxEnd);
      row.AddPtr(wuxElement, fields[i]);
    }
    // Nine elements, three per colour: the slot button, a colon label and the text field.
    WUXArrangeGrid(WUXOHorizontal, 9, 0, 0, row);
    for (int i = 0; i < 3; ++i) fields[i]->Place(wuxTopAttach, area);
    if (mode == kReferencePCT) {
      auto* pctArea = new WUXArea(window, "CEditLoad-PCTArea", wuxText,
                                  "@CEditLoad-PCTArea:Database PCT segment(select only if using one channel)",
                                  wuxTopAttach, fields[0], wuxEnd);
      pcts = new WUXList(pctArea, "CEditLoad-PCTDescLST", wuxHeightInChars, 4, wuxWidthInChars, 62, wuxEnd);
      listen(pcts);
      auto* label = new WUXLabel(pctArea, "CEditLoad-LoadPCTL", wuxText,
                                 "@ReferencePCTSegmentL:Reference PCT Segment:", wuxTopAttach, pcts, wuxEnd);
      pctField = new WUXTextField(pctArea, "CEditLoad-PCTTF", wuxWidthInChars, 4, wuxTopAttach, pcts, wuxLeftAttach,
                                  label, wuxEnd);
    }
  } else if (mode == kVector) {
    auto* reference = new WUXArea(window, "ReferenceA", wuxText, "@ReferenceAttribute:Reference Attribute",
                                  wuxTopAttach, area, wuxEnd);
    referenceList = new WUXList(reference, "ReferenceLst", wuxHeightInChars, 5, wuxWidthInChars, 28, wuxEnd);
    auto* attribute = new WUXArea(window, "AttributeA", wuxText, "@ClassAttribute:Class Attribute", wuxTopAttach, area,
                                  wuxLeftAttach, reference, wuxEnd);
    classList = new WUXList(attribute, "AttributeLst", wuxHeightInChars, 5, wuxWidthInChars, 28, wuxEnd);
  }
  for (const auto& b : {std::make_pair("AcceptB", "@@Accept"), std::make_pair("CancelB", "@@Cancel"),
                        std::make_pair("HelpB", "@@Help")})
    window->AddActionButton(b.first, wuxText, b.second, wuxCallbackCode, int(WUXSelectEvent::Code), wuxCallbackFunction,
                            ControlCB, wuxCallbackTarget, this, wuxEnd);
  // A close request lands in the part of EventCB that pops the window down, so the window and the
  // text in its fields survive for the next popup.
  window->AddCallback(WUXCloseRequestEvent::Code, EventCB, EvLow, this, nullptr);
  // The earlier choice stands in the fields.
  const int previous[] = {firstChannel, greenChannel, blueChannel};
  for (int i = 0; i < 3; ++i)
    if (fields[i] && previous[i] != 0) fields[i]->SetText(std::to_string(previous[i]).c_str(), 0);
}

// Runs on each popup, so the lists follow the file's present contents. The number leads the vector
// and PCT lines because it is read back from the line's text later.
void PostEditLoadPanel::FillLists() {
  if (!channels || !file) return;
  StringList lines = nullptr;
  if (mode == kVector) {
    for (int s = GDBSegNext(file, 116, 0); s > 0; s = GDBSegNext(file, 116, s)) {
      char description[GDB_DESCRIPTION_SIZE + 1] = "";
      GDBSegDescIO(file, 0, 116, s, description);
      char line[96];
      // At least three columns of number, a colon, a space and 55 of description make 60
      // characters, well inside the buffer. Segment 7 becomes "  7: ...", and atoi skips the
      // blanks and stops at the colon, giving 7 again.
      snprintf(line, sizeof line, "%3d: %-55.55s", s, description);
      lines = AddStringToList(lines, line);
    }
  } else {
    channelCount = GDBChanNum(file);
    // One line is added for every channel without gaps, so that list index plus one is the channel
    // number. ChooseLine depends on this and does not parse the text.
    for (int c = 1; c <= channelCount; ++c) {
      char description[GDB_DESCRIPTION_SIZE + 1] = "";
      GDBChanDescIO(file, 0, c, description);
      lines =
          AddStringToList(lines, ClassLayerLine(c, ClassShortChanType(GDBChanType(file, c), ""), description).c_str());
    }
  }
  channels->SetList(0, wuxStringList, lines, wuxEnd);
  DestroyStringList(lines);
  // The first segment is chosen at once so that the two field lists are filled when the window
  // appears. Reopening the window therefore replaces an earlier segment choice with the first one.
  if (mode == kVector && channels->GetList() && channels->GetList()[0]) {
    channels->SetSelection(0, 0, 0);
    ChooseLine(0);
  }
  if (pcts) {
    StringList pctLines = nullptr;
    // Segments of both types share one list and the line does not tell the type, which is why
    // AcceptCB tests a typed number against both.
    for (int type : {171, 173})
      for (int s = GDBSegNext(file, type, 0); s > 0; s = GDBSegNext(file, type, s)) {
        char description[GDB_DESCRIPTION_SIZE + 1] = "";
        GDBSegDescIO(file, 0, type, s, description);
        char line[96];
        snprintf(line, sizeof line, "%3d: %-55.55s", s, description);
        pctLines = AddStringToList(pctLines, line);
      }
    pcts->SetList(0, wuxStringList, pctLines, wuxEnd);
    DestroyStringList(pctLines);
  }
}

// Splits the fields of the chosen segment by type, 3 into the reference list and 4 into the class
// list, and leaves out other types. A null layer empties both lists.
void PostEditLoadPanel::FillFieldLists() {
  GDBLayer_t* layer = nullptr;
  {
    IMPFatalScope quiet(0);
    layer = vectorSegment > 0 ? GDBGetLayer(file, vectorSegment) : nullptr;
  }
  StringList texts = nullptr, numbers = nullptr;
  // Indexes count within a field's own list, not within the layer. With fields Name (type 3),
  // Class (type 4) and Reference (type 3), the texts are "1) Name" and "3) Reference", so
  // textIndex is 1, while numberIndex is 0.
  int textIndex = -1, numberIndex = -1, texts0 = -1, numbers0 = -1, textCount = 0, numberCount = 0;
  for (int f = 0; layer && f < layer->nFields; ++f) {
    const char* name = EditLoadText(GDBGetFieldName(layer, f));
    const std::string line = std::to_string(f + 1) + ") " + name;
    const int type = GDBGetFieldType(layer, f);
    if (type == 3) {
      if (texts0 < 0) texts0 = textCount;
      if (textIndex < 0 && !strcmp(name, "Reference")) textIndex = textCount;
      texts = AddStringToList(texts, line.c_str());
      ++textCount;
    } else if (type == 4) {
      if (numbers0 < 0) numbers0 = numberCount;
      if (numberIndex < 0 && !strcmp(name, "Class")) numberIndex = numberCount;
      numbers = AddStringToList(numbers, line.c_str());
      ++numberCount;
    }
  }
  if (referenceList) referenceList->SetList(0, wuxStringList, texts, wuxEnd);
  if (classList) classList->SetList(0, wuxStringList, numbers, wuxEnd);
  DestroyStringList(texts);
  DestroyStringList(numbers);
  // A field named exactly "Reference" is preselected, or else the first text field; the class list
  // does the same with "Class".
  if (referenceList && textCount > 0) referenceList->SetSelection(textIndex >= 0 ? textIndex : texts0, 0, 0);
  if (classList && numberCount > 0) classList->SetSelection(numberIndex >= 0 ? numberIndex : numbers0, 0, 0);
}

void PostEditLoadPanel::ChooseLine(int line) {
  char** lines = channels ? channels->GetList() : nullptr;
  if (!lines || line < 0) return;
  // The list ends with a null pointer and carries no count, so it is walked up to the wanted line;
  // an index past the end returns before anything beyond the terminator is read.
  for (int i = 0; i < line; ++i)
    if (!lines[i]) return;
  if (!lines[line]) return;
  if (mode == kVector) {
    vectorSegment = EditLoadNumber(lines[line]);
    FillFieldLists();
    return;
  }
  if (mode == kClassified) {
    if (fields[0]) fields[0]->SetText(std::to_string(line + 1).c_str(), 0);
    return;
  }
  // Successive clicks fill red, green and blue and then start over at red. After the G button sets
  // slot 1, the next line goes to green and the one after it to blue.
  if (fields[currentSlot]) fields[currentSlot]->SetText(std::to_string(line + 1).c_str(), 0);
  currentSlot = (currentSlot + 1) % 3;
}

void PostEditLoadPanel::ChoosePCTLine(int line) {
  char** lines = pcts ? pcts->GetList() : nullptr;
  if (!lines || line < 0 || !pctField) return;
  for (int i = 0; i <= line; ++i)
    if (!lines[i]) return;
  // Puts just the number into the field, so a listed segment and one typed by hand look the same
  // to AcceptCB.
  pctField->SetText(std::to_string(EditLoadNumber(lines[line])).c_str(), 0);
}

void PostEditLoadPanel::Warn(const char* text) {
  lastWarning = NLSLookup(text);
  PopupWarning(lastWarning.c_str(), nullptr);
}

// Members of the channel modes are written after all checks of the mode have passed, so a refused
// choice leaves the previous one intact. On a return of 0 the window stays up and no event is
// sent.
int PostEditLoadPanel::AcceptCB() {
  if (mode == kClassified) {
    const int c = EditLoadNumber(fields[0] ? fields[0]->GetText() : nullptr);
    if (c < 1 || c > channelCount) {
      Warn("@InvalidChanChoic:Invalid channel choice.");
      return 0;
    }
    firstChannel = c;
  } else if (mode == kReference || mode == kReferencePCT) {
    int chosen[3] = {};
    int bad = 0;
    for (int i = 0; i < 3; ++i) {
      chosen[i] = EditLoadNumber(fields[i] ? fields[i]->GetText() : nullptr);
      // An empty field reads as 0. With three channels in the file, the entries 1, empty, empty
      // fail in kReference, which needs all three, but pass in kReferencePCT with a nonzero count
      // of 1.
      const bool allowed = (mode == kReferencePCT && chosen[i] == 0) || (chosen[i] >= 1 && chosen[i] <= channelCount);
      if (!allowed) {
        bad = 1;
        if (mode == kReferencePCT && fields[i]) fields[i]->SetText("", 0);
      }
    }
    if (bad) {
      Warn("@InvalidChanChoice:Invalid channel choice(s).");
      return 0;
    }
    int nonzero = 0;
    for (int c : chosen) nonzero += c != 0;
    const int pct = mode == kReferencePCT ? EditLoadNumber(pctField ? pctField->GetText() : nullptr) : 0;
    // The count must be exactly one when a PCT is given; a PCT number of 0 means none and skips
    // this test and the next.
    if (pct > 0 && nonzero != 1) {
      if (pctField) pctField->SetText("", 0);
      Warn("@CEditLoad-PCTAccept:PCT segment can only be used with one image channel.");
      return 0;
    }
    // A PCT number must name one of the listed colour tables.
    if (pct > 0 && !GDBSegExist(file, 171, pct) && !GDBSegExist(file, 173, pct)) {
      if (pctField) pctField->SetText("", 0);
      Warn("@InvalidChanChoice:Invalid channel choice(s).");
      return 0;
    }
    firstChannel = chosen[0];
    greenChannel = chosen[1];
    blueChannel = chosen[2];
    nonzeroChannels = nonzero;
    pctSegment = pct;
  } else if (mode == kVector) {
    GDBLayer_t* layer = nullptr;
    {
      IMPFatalScope quiet(0);
      layer = vectorSegment > 0 ? GDBGetLayer(file, vectorSegment) : nullptr;
    }
    if (!layer) {
      Warn("@aa_war2:Wrong Vector Segment.\n");
      return 0;
    }
    // The lists hold the fields of one type each; the field numbers lead
    // their lines.
    const auto fieldOf = [](WUXList* list) {
      // Turns the selected line back into a zero-based field index: "3) Reference" gives 2.
      // Without a list or a selection the result is -1, which is stored as it is and does not stop
      // Accept.
      const int at = list ? list->GetSelection() : -1;
      char** lines = list ? list->GetList() : nullptr;
      if (!lines || at < 0) return -1;
      for (int i = 0; i <= at; ++i)
        if (!lines[i]) return -1;
      return EditLoadNumber(lines[at]) - 1;
    };
    referenceField = fieldOf(referenceList);
    classField = fieldOf(classList);
  } else {
    return 0;
  }
  if (window && window->IsShowing()) window->Popdown();
  // Sent last, when the members already hold the new choice for the listener to read.
  SendEvent(new WDataChangeEvent(this));
  return 1;
}

void PostEditLoadPanel::EventCB(XOMEvent* event) {
  auto* self = static_cast<PostEditLoadPanel*>(event->GetTarget());
  if (event->GetCode() == WPopupEvent::Code) {
    if (!self->window) self->Build();
    self->FillLists();
    if (self->window) self->window->Popup(0, static_cast<const WUXArray*>(nullptr));
    return;
  }
  if (self->window && self->window->IsShowing()) self->window->Popdown();
}

void PostEditLoadPanel::ControlCB(XOMEvent* event) {
  auto* self = static_cast<PostEditLoadPanel*>(event->GetTarget());
  auto* element = static_cast<WUXElement*>(event->GetSource());
  // The null test matters for the comparisons here and below: pcts is null outside kReferencePCT,
  // and a missing source would otherwise match it.
  if (element && element == self->channels) {
    self->ChooseLine(self->channels->GetSelection());
    return;
  }
  if (element && element == self->pcts) {
    self->ChoosePCTLine(self->pcts->GetSelection());
    return;
  }
  const char* name = element && element->GetName() ? element->GetName() : "";
  const char* slots[] = {"CEditLoad-RedChanB", "CEditLoad-GreenChanB", "CEditLoad-BlueChanB"};
  for (int i = 0; i < 3; ++i)
    if (!strcmp(name, slots[i])) {
      self->SetSlot(i);
      return;
    }
  if (!strcmp(name, "AcceptB")) {
    self->AcceptCB();
  } else if (!strcmp(name, "HelpB")) {
    if (const EditLoadMode* m = EditLoadModeOf(self->mode)) YXTShowHelp(m->help);
  } else if (self->window && self->window->IsShowing()) {
    self->window->Popdown();
  }
}
