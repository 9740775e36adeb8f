// The selector's geometry (with the browse button beside or above the
// field), its settings, the completion and checking of a name before it
// joins the list, and the file selector behind the browse button.
#include "wux/yxt/yxtfilecombo.h"

#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/gdb/core/gdbopen.h"
#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/paths.h"
#include "base/low/stringlist.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/fileselector.h"
#include "wux/yxt/yxthelp.h"
#include "wux/yxt/yxtlayout.h"

namespace {

char* CopyOrNull(const char* text) { return text ? _HString(text) : nullptr; }

void Store(char** slot, const char* text) {
  char* copy = CopyOrNull(text);
  std::free(*slot);
  *slot = copy;
}

int HasAny(const char* text, const char* chars) { return text && std::strpbrk(text, chars) != nullptr; }

size_t FilePartStart(const std::string& name) {
  const size_t slash = name.find_last_of("/\\");
  return slash == std::string::npos ? 0 : slash + 1;
}

int HasDirectory(const std::string& name) { return FilePartStart(name) > 0; }

// The name with the extension of its file part replaced, or added.
std::string WithExtension(const std::string& name, const std::string& ext) {
  if (ext.empty()) return name;
  HeapText changed(IMPSetExtension(name.c_str(), ext.c_str()));
  return changed ? changed.get() : name;
}

// Messages reach the user only through a display; the box itself, or no
// element, checks silently.
WUXDisplay* AsDisplay(WUXElement* element) {
  return element && element->GetClassIndex() == 0 ? static_cast<WUXDisplay*>(element) : nullptr;
}

}  // namespace

YXTFileComboSelector::YXTFileComboSelector(WUXParent* parent, const char* boxName, const char* ext,
                                           const WUXResList& resources)
    : YXTComboBox(parent, boxName, YXTResAddTypedText, 0, wuxResizable, 3, wuxEnd) {
  const std::string label = std::string(NLSLookup("@@Browse")) + "...";
  browse = new WUXButton(this, "BrowseB", wuxText, label.c_str(), wuxResizable, 0, wuxEnd);
  browse->AddCallback(WUXSelectEvent::Code, BrowseCB, EvImmediate, nullptr, this);
  extension = _HString(ext ? ext : "zyq");
  helpTopic = _HString("COMMONUTILS_FILESELECTION");
  if (!resources.IsEmpty()) SetupResources(resources);
  SetSegmentType(1);
  AddCallback(WUXValueChangedEvent::Code, FileNameChangedCB, EvImmediate, nullptr, this);
  ChangeGeometry();
}

YXTFileComboSelector::~YXTFileComboSelector() {
  DestroyStringList(names);
  std::free(path);
  std::free(extension);
  std::free(segmentTypes);
  std::free(helpTopic);
  std::free(validName);
  if (selector) selector->DestroyNow();
}

void YXTFileComboSelector::SetupResources(const WUXResList& resources) {
  selectorExtra = resources.GetInt(wuxShowDir, selectorExtra);
  if (const char* topic = static_cast<const char*>(resources.GetPtr(YXTResHelpTopic, nullptr))) SetHelpTopic(topic);
  YXTComboBox::SetupResources(resources);
}

// --- geometry --------------------------------------------------------------------------

int YXTFileComboSelector::GetFieldXSize() const {
  const int s = display ? display->GetIndent() : 3;
  return std::max(1, GetClientXSize() - s - (browse ? browse->GetXSize() : 0));
}

int YXTFileComboSelector::GetMaxPopupSize() const { return GetFieldXSize(); }

void YXTFileComboSelector::ChangeGeometry() {
  YXTComboBox::ChangeGeometry();
  if (!browse) return;
  const int s = display ? display->GetIndent() : 3;
  const int field = GetFieldXSize();
  YXTPutAt(browse, field + s, std::max(0, (GetClientYSize() - browse->GetYSize()) / 2), browse->GetXSize(),
           browse->GetYSize());
}

YXTFileComboBrowseUpSelector::YXTFileComboBrowseUpSelector(WUXParent* parent, const char* boxName, const char* ext,
                                                           const WUXResList& resources)
    : YXTFileComboSelector(parent, boxName, ext, WUXResList()) {
  if (!resources.IsEmpty()) SetupResources(resources);
  ChangeGeometry();
}

int YXTFileComboBrowseUpSelector::GetFieldYOffset() const {
  const int s = display ? display->GetIndent() : 3;
  return browse ? browse->GetYSize() + s : 0;
}

void YXTFileComboBrowseUpSelector::ChangeGeometry() {
  YXTComboBox::ChangeGeometry();
  if (browse)
    YXTPutAt(browse, std::max(0, GetClientXSize() - browse->GetXSize()), 0, browse->GetXSize(), browse->GetYSize());
}

// --- settings --------------------------------------------------------------------------

void YXTFileComboSelector::SetPath(const char* p) { Store(&path, p && *p ? p : nullptr); }

void YXTFileComboSelector::SetHelpTopic(const char* topic) { Store(&helpTopic, topic); }

void YXTFileComboSelector::SetExtension(const char* ext) {
  if (ext == extension || (ext && extension && !strcasecmp(ext, extension))) return;
  Store(&extension, ext ? ext : "");
  const char* typed = GetText();
  if (*typed && !HasAny(extension, "*.|")) SetText(WithExtension(typed, extension).c_str(), 1);
}

void YXTFileComboSelector::SetFileSelectionOptions(int bits) {
  options = bits;
  BuildUserFileList(0);
}

void YXTFileComboSelector::SetSegmentTypes(const int* types, int count) {
  std::free(segmentTypes);
  segmentTypes = nullptr;
  segmentCount = 0;
  if (types && count > 0) {
    segmentTypes = static_cast<int*>(std::malloc(sizeof(int) * static_cast<size_t>(count)));
    std::copy(types, types + count, segmentTypes);
    segmentCount = count;
  }
  BuildUserFileList(0);
}

void YXTFileComboSelector::SetList(int notify, const WUXResList& resources) {
  DestroyStringList(names);
  names = resources.GetList();
  if (names && !names[0]) {
    DestroyStringList(names);
    names = nullptr;
  }
  BuildUserFileList(notify);
}

// --- names -----------------------------------------------------------------------------

void YXTFileComboSelector::SetFileName(const char* name) { SetText(name ? name : "", 1); }

const char* YXTFileComboSelector::GetFileName() {
  Store(&validName, Validate(nullptr, GetText()) ? GetText() : "");
  return validName;
}

int YXTFileComboSelector::FileExists(const char* name) {
  struct stat st;
  return name && *name && DKStat(name, &st) ? 1 : 0;
}

int YXTFileComboSelector::CloseAndDeleteFile(const char* name) {
  if (!name) return 0;
  IMPFatalScope quiet(0);
  return DKDelete(name);
}

int YXTFileComboSelector::CheckFormat(WUXDisplay*, const char*) { return 1; }

void YXTFileComboSelector::InsertString(const char* given, int notify) {
  std::string name = given ? given : "";
  if (!name.empty() && path && !HasDirectory(name)) name = std::string(path) + "/" + name;
  const std::string ext = extension ? extension : "";
  if (!name.empty()) {
    if (options & YXTFSOFixedExtension) {
      // Several masks name no one extension to give.
      if (ext.find('|') == std::string::npos) {
        if (HasAny(ext.c_str(), "*.")) {
          const size_t dot = ext.rfind('.');
          if (dot != std::string::npos && dot + 1 < ext.size() && ext[dot + 1] != '*')
            name = WithExtension(name, ext.substr(dot + 1));
        } else {
          name = WithExtension(name, ext);
        }
      }
    } else if (!FileExists(name.c_str()) && (!(options & YXTFSODataFile) || GDBFilename2Format(name.c_str()) == -1) &&
               !HasAny(ext.c_str(), "*.|")) {
      name = WithExtension(name, ext);
    }
  }
  if (notify && strcasecmp(name.c_str(), given ? given : "") != 0) SetText(name.c_str(), 0);
  _InsertString(name.c_str(), notify);
  if (notify) SetText(name.c_str(), 1);
}

void YXTFileComboSelector::_InsertString(const char* name, int interactive) {
  if (!Validate(interactive ? static_cast<WUXElement*>(display) : nullptr, name)) return;
  for (char** n = names; n && *n; ++n)
    if (!std::strcmp(*n, name)) return;
  names = AddStringToList(names, name);
  BuildUserFileList(0);
}

void YXTFileComboSelector::BuildUserFileList(int notify) {
  StringList passing = nullptr;
  for (char** n = names; n && *n; ++n)
    if (Validate(nullptr, *n)) passing = AddStringToList(passing, *n);
  DestroyStringList(names);
  names = passing;
  // The list's own first entry must not replace what the user typed.
  const std::string kept = GetText();
  YXTComboBox::SetList(0, WUXResList(wuxStringList, names, wuxEnd));
  YXTComboBox::SetText("", 0);
  selection = -1;
  YXTComboBox::SetText(kept.c_str(), notify);
}

void YXTFileComboSelector::ShowError(WUXElement* where, const char* message) const {
  if (WUXDisplay* d = AsDisplay(where)) d->PopupDialog(YXTDialogError, "@@Error", message, "@@OK", 1);
}

int YXTFileComboSelector::Validate(WUXElement* where, const char* name) {
  if (!name || !*name) return 0;
  WUXDisplay* shown = AsDisplay(where);
  const int exists = FileExists(name);
  if ((options & YXTFSOMustExist) && !exists) {
    ShowError(where, "@FileMustExist:File must exist.\nPlease specify a different file.");
    return 0;
  }
  if ((options & YXTFSOMustNotExist) && exists) {
    ShowError(where, "@FileCantExist:File can't exist.\nPlease specify a different file.");
    return 0;
  }
  if ((options & YXTFSOAskOverwrite) && exists) {
    const std::string question = std::string(NLSLookup("@@Overwrite")) + " " + name + "?";
    if (!shown || shown->PopupDialog(YXTDialogQuestion, "@FileExistsWarning:Warning: File exists", question.c_str(),
                                     "@@Yes|@@No", 1) != 1)
      return 0;
    if (!CloseAndDeleteFile(name)) return 0;
  }
  const int present = FileExists(name);
  int format = 0;
  if ((options & YXTFSODataFile) && present) {
    IMPFatalScope quiet(0);
    format = GDBTestOpen(name);
    if (format <= 0) {
      const std::string text =
          std::string(name) + "\n" +
          NLSLookup("@IsNotAValidGDBFile:is not a valid GDB file.\nPlease specify a different file.");
      ShowError(where, text.c_str());
      return 0;
    }
  }
  if ((options & YXTFSODataFile) && !(options & YXTFSOFixedExtension) && segmentCount > 0) {
    if (!present) format = GDBFilename2Format(name);
    for (int i = 0; i < segmentCount; ++i) {
      if (!GDBIsSegmentTypeValid(format, segmentTypes[i], (options & YXTFSOOutput) ? 1 : 0)) {
        ShowError(where, "@FormatIsNotSupported:The format is not supported.");
        return 0;
      }
    }
  }
  if ((options & YXTFSOOutput) && present && !DKIsWritable(name)) {
    std::string text = NLSLookup("@FileIsReadOnly:%s is read-only.\nPlease specify a different file.");
    const size_t at = text.find("%s");
    if (at != std::string::npos) text.replace(at, 2, name);
    ShowError(where, text.c_str());
    return 0;
  }
  return CheckFormat(shown, name);
}

// --- the file selector -----------------------------------------------------------------

char* YXTFileComboSelector::GetMask(int& plain) const {
  const char* ext = extension ? extension : "";
  const int maskLike = HasAny(ext, "*.|");
  if (options & YXTFSOFixedExtension) {
    plain = 1;
    return _HString(maskLike ? ext : (std::string("*.") + ext).c_str());
  }
  return GDBMultiListFileMask(segmentTypes, segmentCount, (options & YXTFSOOutput) ? 1 : 0, 1, maskLike ? ext : nullptr,
                              0);
}

void YXTFileComboSelector::PopupFileSelector() {
  if (!selector) {
    int plain = 0;
    HeapText mask(GetMask(plain));
    WUXResList resources(wuxTitle, "@FileSelector:File Selector", wuxFileMask, mask ? mask.get() : "*",
                         wuxFileSelectorType, (options & YXTFSOOutput) ? 1 : 0, wuxFileSelectorOption, plain,
                         wuxShowDir, selectorExtra, wuxShowOth, selectorExtra, wuxCallbackCode, WUXHelpEvent::Code,
                         wuxCallbackFunction, HelpCB, wuxCallbackData, this, wuxEnd);
    WUXParent* root = display ? static_cast<WUXParent*>(display) : this;
    selector = new WUXFileSelector(root, "YXTFileComboSelectorFS", resources);
    selector->AddCallback(WUXSelectEvent::Code, SetFileNameCB, EvImmediate, nullptr, this);
    selector->AddCallback(WUXPopdownEvent::Code, FSPopdownCB, EvNormal, nullptr, this);
  }
  selector->Popup(1, static_cast<const WUXArray*>(nullptr));
}

void YXTFileComboSelector::BrowseCB(XOMEvent* event) {
  static_cast<YXTFileComboSelector*>(event->GetUserData())->PopupFileSelector();
}

void YXTFileComboSelector::FileNameChangedCB(XOMEvent* event) {
  auto* box = static_cast<YXTFileComboSelector*>(event->GetUserData());
  // Our own notification of the completed name must not complete it again.
  if (box->inserting) return;
  box->inserting = 1;
  box->InsertString(box->GetText(), 1);
  box->inserting = 0;
}

void YXTFileComboSelector::SetFileNameCB(XOMEvent* event) {
  auto* box = static_cast<YXTFileComboSelector*>(event->GetUserData());
  if (box->selector) box->SetText(box->selector->GetText(), 1);
}

void YXTFileComboSelector::FSPopdownCB(XOMEvent* event) {
  auto* box = static_cast<YXTFileComboSelector*>(event->GetUserData());
  if (!box->selector) return;
  WUXFileSelector* gone = box->selector;
  box->selector = nullptr;
  gone->DestroyNow();
}

void YXTFileComboSelector::HelpCB(XOMEvent* event) {
  YXTShowHelp(static_cast<YXTFileComboSelector*>(event->GetUserData())->helpTopic);
}
