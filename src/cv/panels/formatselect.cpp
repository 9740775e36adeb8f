// The format selector's menu of writable formats, the format found again from an entry, the format kept consistent
// with the file name it follows, and the creation options edited in the options window.
#include "cv/panels/formatselect.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbopen.h"
#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/stringlist.h"
#include "base/low/utilities.h"
#include "base/low/vocabulary.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/window.h"

namespace {

// Exclusive upper bound for format indexes: GetFormatIndex probes 0 to 199, while SelectFormat and
// GetExtension turn away anything outside 1 to 199.
constexpr int kFormatLimit = 200;

YXTFormatOptionsEditorHooks gEditorHooks{};

// Gives the text that identifies a format in the menu. An index with no entry yields "", which
// SelectFormat takes as a reason to stop.
std::string EntryOf(int format) {
  const HeapText entry(IMPWithoutFatal([&] { return GDBFormatMaskEntry(format); }));
  return entry ? entry.get() : "";
}

// Two nulls are the same name, but null and "" are not, so going from no name to an empty one
// still runs the rest of SetFileName.
int SameName(const char* a, const char* b) { return (!a && !b) || (a && b && strcasecmp(a, b) == 0); }

// The text after the last dot of the name's file part, or "".
std::string ExtensionOf(const char* name) {
  const std::string text = name ? name : "";
  // A dot in a directory name does not count. In "/data.v2/image" the last dot is at 5 and the
  // last slash at 8, so the result is "".
  const size_t slash = text.find_last_of('/');
  const size_t dot = text.rfind('.');
  return dot == std::string::npos || (slash != std::string::npos && dot < slash) ? "" : text.substr(dot + 1);
}

}  // namespace

void YXTSetFormatOptionsEditorHooks(const YXTFormatOptionsEditorHooks* hooks) {
  // The table is copied, so the caller's need not outlive the call. Null clears every hook, which
  // is why each one is tested before use.
  gEditorHooks = hooks ? *hooks : YXTFormatOptionsEditorHooks{};
}

YXTFormatComboSelector::YXTFormatComboSelector(WUXParent* parent, const char* name, const char* file)
    : WUXArea(parent, name, wuxMargin, 0, wuxEnd) {
  // The children must exist first: SetFileName works on the button and the menu.
  Build();
  SetFileName(file);
}

YXTFormatComboSelector::YXTFormatComboSelector(WUXParent* parent, const char* name, WUXElement* element)
    : WUXArea(parent, name, wuxMargin, 0, wuxEnd) {
  Build();
  SetSourceElement(element);
}

YXTFormatComboSelector::~YXTFormatComboSelector() {
  // The source and the editor window may outlive the selector, and their callbacks carry this
  // pointer, so both links are cut before the members are freed.
  Unlink();
  ForgetEditor();
  std::free(fileName);
  std::free(options);
}

void YXTFormatComboSelector::Build() {
  const HeapText text(HSPrintf("%s:", NLSLookup("@@Format")));
  label = new WUXLabel(this, "FormatL", wuxText, text.get(), wuxEnd);
  menu = new WUXOptionMenu(this, "FormatOM", wuxEnd);
  const HeapText more(HSPrintf("%s...", NLSLookup("@@Options")));
  optionsButton = new WUXButton(this, "OptionsB", wuxText, more.get(), wuxEnd);
  SetSegmentType(1);
  WUXArrangeGrid(WUXOHorizontal, 3, 0, 0, wuxElement, label, wuxElement, menu, wuxElement, optionsButton, wuxEnd);
  menu->AddCallback(WUXValueChangedEvent::Code, PickedCB, EvNormal, nullptr, this);
  optionsButton->AddCallback(WUXSelectEvent::Code, OptionsCB, EvNormal, nullptr, this);
}

void YXTFormatComboSelector::Resize(int width, int height) {
  WUXArea::Resize(width, height);
  if (!menu || !label || !optionsButton) return;
  const int spacing = display ? display->GetIndent() : 3;
  // The menu takes what the label and button leave. With a client width of 400, a spacing of 3, a
  // button of 80 and a label of 50, that is 400 - 6 - 80 - 50 = 264; in a narrow area it stays at
  // least 1.
  const int room = GetClientXSize() - 2 * spacing - optionsButton->GetXSize() - label->GetXSize();
  menu->Resize(room > 1 ? room : 1, menu->GetYSize());
  WUXArrangeGrid(WUXOHorizontal, 3, 0, 0, wuxElement, label, wuxElement, menu, wuxElement, optionsButton, wuxEnd);
}

int YXTFormatComboSelector::HasOptionKeywords() const {
  const HeapList keywords(IMPWithoutFatal([&] { return GDBGetOptionKeywords(GetFormatIndex()); }));
  return keywords && keywords.get()[0];
}

// The menu holds only text, so the index is found by comparing the shown entry with that of each
// format in turn. 0 means that nothing is shown or nothing matched.
int YXTFormatComboSelector::GetFormatIndex() const {
  const char* shown = menu ? menu->GetText() : "";
  if (!shown || !*shown) return 0;
  for (int format = 0; format < kFormatLimit; ++format)
    if (strcasecmp(EntryOf(format).c_str(), shown) == 0) return format;
  return 0;
}

// Tries the wanted format, then the native one once if the menu lacks it. The selection stays as
// it was when the index is out of range, the format has no entry, or the native format is not
// listed either.
void YXTFormatComboSelector::SelectFormat(int format) {
  for (int tried = format; tried > 0 && tried < kFormatLimit;) {
    const std::string entry = EntryOf(tried);
    if (entry.empty()) return;
    if (menu->GetOptionItemIndex(entry.c_str()) >= 0) {
      menu->SetText(entry.c_str(), 1);
      return;
    }
    if (tried == GDB_FORMAT_NATIVE) return;
    tried = GDB_FORMAT_NATIVE;
  }
}

const char* YXTFormatComboSelector::GetExtension(int format) {
  // The buffer is shared by all calls, so a result lasts only until the next one. It holds seven
  // characters: a longer short name, used when there is no extension, is cut.
  static char extension[8];
  extension[0] = 0;
  const GDBInfo_s* info =
      format > 0 && format < kFormatLimit ? IMPWithoutFatal([&] { return GDBGetFormatInfo(format); }) : nullptr;
  if (!info) return extension;
  // A blank extension says the format has none.
  const char* own = std::strcmp(info->Extension, " ") == 0 ? "" : info->Extension;
  std::snprintf(extension, sizeof extension, "%s", own[0] ? own : info->ShortName);
  LCaseString(extension);
  return extension;
}

void YXTFormatComboSelector::SetFileName(const char* name) {
  if (SameName(name, fileName)) return;
  std::free(fileName);
  fileName = name ? _HString(name) : nullptr;
  // An existing file keeps the options it was made with.
  optionsButton->SetSensitive(0);
  if (name && *name && DKCheck(name)) {
    // The format of an existing file comes from the file itself, not from its extension; one that
    // is not recognised shows as native.
    const int opening = IMPWithoutFatal([&] { return GDBTestOpen(name); });
    SelectFormat(opening > 0 ? opening : GDB_FORMAT_NATIVE);
    return;
  }
  optionsButton->SetSensitive(1);
  const std::string extension = ExtensionOf(name);
  // A name whose extension already fits leaves the format alone, so a choice among formats sharing
  // that extension survives further typing. A null or empty name changes no format either.
  if (name && *name && (extension.empty() || strcasecmp(extension.c_str(), GetExtension()) != 0)) {
    const int named = GDBFilename2Format(name);
    SelectFormat(named > 0 ? named : GDB_FORMAT_NATIVE);
  }
  // Asked last, since the answer depends on the format selected just above.
  if (!HasOptionKeywords()) optionsButton->SetSensitive(0);
}

void YXTFormatComboSelector::SetSegmentTypes(const int* types, int count) {
  // The mask is a list parted by bars, each entry a name followed by file patterns. "AAA: First
  // *.aaa|BBB: Second *.bbb" becomes "AAA: First|BBB: Second", the form in which SelectFormat
  // looks entries up.
  const HeapText mask(GDBMultiListFileMask(types, count, 1, 0, nullptr, 0));
  std::string entries;
  const std::string text = mask ? mask.get() : "";
  for (size_t start = 0; start < text.size();) {
    size_t bar = text.find('|', start);
    if (bar == std::string::npos) bar = text.size();
    std::string entry = text.substr(start, bar - start);
    const size_t pattern = entry.find(" *");
    if (pattern != std::string::npos) entry.resize(pattern);
    if (!entry.empty()) entries += (entries.empty() ? "" : "|") + entry;
    start = bar + 1;
  }
  // Read before the list is replaced, because the index is derived from the text the menu shows.
  const int former = GetFormatIndex();
  menu->SetList(1, wuxTokenString, entries.c_str(), wuxEnd);
  SelectFormat(former > 0 ? former : GDB_FORMAT_NATIVE);
}

void YXTFormatComboSelector::Unlink() {
  if (source) source->RemoveCallback(-1, nullptr, EvAny, nullptr, this);
  source = nullptr;
}

void YXTFormatComboSelector::SetSourceElement(WUXElement* element) {
  if (element == source) return;
  Unlink();
  source = element;
  if (!source) return;
  source->AddCallback(WObjectDestroyEvent::Code, SourceGoneCB, EvImmediate, nullptr, this);
  source->AddCallback(WUXValueChangedEvent::Code, SourceChangedCB, EvNormal, nullptr, this);
  // The callbacks report only later changes, so the text already in the element is taken over
  // here.
  SetFileName(source->GetText());
}

void YXTFormatComboSelector::SourceChangedCB(XOMEvent* event) {
  auto* self = static_cast<YXTFormatComboSelector*>(event->GetUserData());
  if (self->source) self->SetFileName(self->source->GetText());
}

void YXTFormatComboSelector::SourceGoneCB(XOMEvent* event) {
  static_cast<YXTFormatComboSelector*>(event->GetUserData())->Unlink();
}

// Options belong to the format they were chosen for.
void YXTFormatComboSelector::PickedCB(XOMEvent* event) {
  auto* self = static_cast<YXTFormatComboSelector*>(event->GetUserData());
  std::free(self->options);
  self->options = nullptr;
  if (self->editor && gEditorHooks.formatOf && gEditorHooks.formatOf(self->editor) != self->GetFormatIndex()) {
    WUXWindow* open = self->editor;
    // Unlinked before it is closed; otherwise EditorGoneCB could store the old format's options
    // again, just after they were dropped.
    self->ForgetEditor();
    open->Popdown();
  }
  // For an existing file the button stays as SetFileName left it, whatever format is picked.
  if (!self->fileName || !*self->fileName || !DKCheck(self->fileName))
    self->optionsButton->SetSensitive(self->HasOptionKeywords());
  // Sent last, so that listeners find the options and the button already matching the new format.
  self->SendEvent(new WUXValueChangedEvent);
}

// Only cuts the link; closing the window is left to the caller.
void YXTFormatComboSelector::ForgetEditor() {
  if (editor) editor->RemoveCallback(-1, EditorGoneCB, EvAny, nullptr, this);
  editor = nullptr;
}

void YXTFormatComboSelector::OptionsCB(XOMEvent* event) {
  auto* self = static_cast<YXTFormatComboSelector*>(event->GetUserData());
  if (!gEditorHooks.create) return;
  if (!self->editor) {
    WUXParent* parent = self->GetParent() ? self->GetParent() : self;
    self->editor = gEditorHooks.create(parent, self->GetFormatIndex());
    if (!self->editor) return;
    // Immediate, so that EditorGoneCB can still read the edited options from the window as it
    // goes.
    self->editor->AddCallback(WObjectDestroyEvent::Code, EditorGoneCB, EvImmediate, nullptr, self);
  }
  // An editor that is still there is used again, so it is given the current options at each
  // opening.
  if (gEditorHooks.setOptions) gEditorHooks.setOptions(self->editor, self->GetOptions());
  self->editor->Popup(0, static_cast<const WUXArray*>(nullptr));
}

void YXTFormatComboSelector::EditorGoneCB(XOMEvent* event) {
  auto* self = static_cast<YXTFormatComboSelector*>(event->GetUserData());
  // The window's end may be told more than once: the first tells it.
  if (!self->editor) return;
  const char* edited = gEditorHooks.getOptions ? gEditorHooks.getOptions(self->editor) : nullptr;
  // Copied before the old options are freed, which holds even if the hook returns the very text it
  // was given. A null result leaves no options.
  char* copy = edited ? _HString(edited) : nullptr;
  std::free(self->options);
  self->options = copy;
  self->ForgetEditor();
}
