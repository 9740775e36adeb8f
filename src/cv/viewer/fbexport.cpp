// The export panel and the utilities' named contexts: the destination is
// checked against the source by file identity, the transfer runs under a
// progress window, and a cancelled or failed export leaves no file behind
// unless the user keeps it.
#include "cv/viewer/fbexport.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/gdbtransfer.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/imptrapcall.h"
#include "base/low/nls.h"
#include "base/low/paths.h"
#include "cv/mapmodel/project.h"
#include "cv/viewer/fbselectors.h"
#include "cv/viewer/fbtransfer.h"
#include "cv/viewer/legacycontext.h"
#include "gearkit/compat.h"
#include "gearkit/textformat.h"
#include "gearkit/wuevents.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/monitor.h"
#include "wux/parent.h"
#include "wux/window.h"
#include "wux/yxt/yxthelp.h"

namespace {

// Exports chosen layers of a context's file to a new file, and provides the named contexts that
// the file utilities work on. The panel gathers destination, format and layers; ExportFile guards
// the button around Export, which checks the request, clears an existing destination, runs the
// transfer and tidies up after a failure. BindUtilityContext ties a context to the current
// project, whose end releases it again.
FBExport* gPanel = nullptr;

enum { kClose = 1, kExport = 2, kHelp = 3 };

bool IsOracle(int format) { return format == 70; }

}  // namespace

FBExport::FBExport(Context_t* owner) : FBUtilityPanel(owner, "FBExportW", "@FBE-Title:Translate (Export) File") {
  // The action row is built here rather than by the window's action-row
  // factory, so that the panel's buttons exist wherever it is shown.
  auto* actions = new WUXArea(window, "ActionA", wuxEnd);
  // The export button has to exist before AddLayerList, which takes it as an argument. The action
  // row can only be placed below the selection area once that is made, hence the later Place call.
  WUXElement* close = AddButton(actions, "CloseB", "@@Close", kClose, nullptr);
  exportButton = AddButton(actions, "ExportB", "@@Export", kExport, close);
  AddButton(actions, "HelpB", "@@Help", kHelp, exportButton);
  char* mask = GDBListFileMask(1, 1, 1, nullptr, 0);
  WUXArea* upper = AddSelector(window, 3, mask);
  // The mask text belongs to this constructor and is freed once the selector has been built from
  // it.
  std::free(mask);
  auto* selection = new WUXArea(window, "SelectionObjectA", wuxTopAttach, upper, wuxEnd);
  AddLayerList(selection, exportButton, nullptr);
  actions->Place(wuxTopAttach, selection, wuxEnd);
  WatchContext();
  gPanel = this;
}

FBExport::~FBExport() {
  if (gPanel == this) gPanel = nullptr;
}

// Without a file the list is emptied and disabled. With one, the chosen entries are cleared as
// well, so each refresh drops the user's selection.
void FBExport::Refresh() {
  if (!context || !context->file) {
    layers->ClearAvailable();
    layers->Enable(0);
    return;
  }
  layers->Enable(1);
  layers->EnableLeftArea();
  layers->ClearChosen();
  layers->SetSourceFile(context->file);
  // The kinds of the control's format, which is the format shown from the
  // start, not the first of the table.
  layers->FollowFormat(formatControl->GetFormat());
}

void FBExport::Action(int which) {
  switch (which) {
    case kClose:
      Close();
      break;
    case kExport:
      ExportFile();
      break;
    case kHelp:
      YXTShowHelp("Vezide_Rozezi|Translate");
      break;
  }
}

int FBExport::ExportFile() {
  if (exportButton) exportButton->SetSensitive(0);
  const int done = Export();
  // Close clears gPanel, so a panel closed while the export ran does not get its button set again.
  // Otherwise the button comes back only if layers are still chosen.
  if (exportButton && gPanel == this) exportButton->SetSensitive(!layers->IsChosenEmpty());
  return done;
}

int FBExport::Export() {
  FILE* source = context ? context->file : nullptr;
  if (!source) {
    PopupWarning(NLSLookup("@FBE-SrcWarning:Please select a source file to export."), nullptr);
    return 0;
  }
  const std::string name = srcdst->GetDestinationName();
  // A name made up only of spaces counts as missing, just like an empty one.
  if (name.find_first_not_of(' ') == std::string::npos) {
    PopupWarning(NLSLookup("@FBE-DstWarning2:Please specify a destination file to export to."), nullptr);
    return 0;
  }
  // Another spelling of the source ("./a.zyq", a link) is the same file:
  // answering Yes below would delete the open source.
  if (name == fp2filename(source) || IMPFilenameCompare(name.c_str(), fp2filename(source))) {
    PopupWarning(NLSLookup("@DestFileNotEqualSourceFile:Destination file cannot equal source file."), nullptr);
    return 0;
  }
  const int format = formatControl->GetFormat();
  std::string tested = name;
  // The prefix is added for the existence test only where it is absent, in either case of letters:
  // "roads" becomes "ORA: roads", while "ora:roads" stays as it is.
  if (IsOracle(format) && strncasecmp(name.c_str(), "ORA:", 4) != 0) tested = "ORA: " + name;
  if (const int existing = GDBTestOpen(tested.c_str())) {
    (void)existing;
    const std::string question = GKFormat(NLSLookup("@WarningOverWrite:OverWrite %s ?"), tested.c_str());
    if (PopupQuestion(question.c_str(), "@@Yes", "@@No", nullptr) != 1) return 0;
    if (!IMPTrapCallHere([&] { GDBDelete(format, tested.c_str()); })) {
      PopupWarning(NLSLookup("@FBE-FileTranferWarningGDBDelete:Problem occurred deleting destination file\n"), nullptr);
      return 0;
    }
  }
  StringList chosen = layers->GetChosenEntries();
  int count = 0;
  for (int i = 0; chosen && chosen[i]; ++i) ++count;
  const GDBInfo_s* info = GDBGetFormatInfo(format);
  // A limit of 0, or a format without information, means no limit. With a limit of 1 and three
  // chosen entries the export ends here with a warning.
  const int limit = info ? info->Caps.MaxLayers : 0;
  if (limit > 0 && limit < count) {
    PopupWarning(GKFormat(NLSLookup("@FBE-DstWarning4:Destination file can only hold %d segment(s)"), limit).c_str(),
                 nullptr);
    DestroyStringList(chosen);
    return 0;
  }
  GDBTransferInfo* request = GDBCreateTransfer();
  request->pszWorkingText = "Exporting";
  request->pszDoneText = "Exported";
  request->nDstFormat = format;
  // The request keeps bare pointers into this string and into the name, so both must stay alive
  // and unchanged until the transfer is over.
  const std::string options = formatControl->GetOptions();
  request->pszOptions = options.c_str();
  request->pszDstName = name.c_str();
  request->nFlags |= GDB_TRANSFER_HISTORY | 64;
  auto* monitor = new WUXMonitor(WUXDisplay::GetDefaultDisplay(), "ExportM", wuxText, "@FBE-ExportM:Exporting...",
                                 WUXMonitor::OptionsKey, 1, wuxEnd);
  monitor->Popup(0, static_cast<const WUXArray*>(nullptr));
  request->pfnProgress = WUXMonitorProgress;
  request->pProgressData = monitor;
  GDBAddTransferLayer(request, source, 1, 0, nullptr, 0);
  AddLayerEntriesToTransfer(request, source, nullptr, chosen);
  // Starts as failure, so a transfer that is trapped before it returns a value is handled like one
  // that answered 0.
  int result = 0;
  IMPSetErrno(0);
  const int ran = IMPTrapCallHere([&] { result = GDBTransferLayers(request); });
  const int error = !ran || IMPErrno() != 0;
  // Copied at once, because closing, testing or deleting files below may change the library's
  // error text before it is shown.
  const std::string errorText = IMPErrString() ? IMPErrString() : "";
  const bool created = request->fpDst != nullptr;
  // When a destination was created but the transfer answered 0, the question further down shows
  // the error text, so this warning is left out.
  if (error && !(created && result == 0))
    PopupWarning(GKFormat(NLSLookup("@FBE-FileTranferWarning:Problem occurred during export operation!\n%s\n"),
                          errorText.c_str())
                     .c_str(),
                 nullptr);
  if (created) {
    // The destination is closed before it may be deleted, and the pointer is cleared so that the
    // request no longer refers to a closed file.
    GDBClose(request->fpDst);
    request->fpDst = nullptr;
  }
  if (result == 0 && (created || GDBTestOpen(name.c_str()))) {
    // A result of 0 without an error, as after a cancel, removes the file without asking. With an
    // error the user decides, and only the first button, answer 1, deletes it.
    bool remove = true;
    if (error) {
      const std::string problem =
          GKFormat(NLSLookup("@FBE-FileProblem:%s was created but may have problems."), name.c_str());
      const std::string text = GKFormat(
          "%s\n \n%s\n \n \n%s\n \n%s\n \n",
          NLSLookup("@FBE-ExportProblem:The following problem occurred during Export: "), errorText.c_str(),
          problem.c_str(), NLSLookup("@FBE-KeepFileQuestion:Do you want to delete the file or keep it as is?"));
      remove = PopupQuestion(text.c_str(), "@DeleteIt:Delete It", "@KeepIt:Keep It", nullptr) == 1;
    }
    if (remove) {
      IMPTrapCallHere([&] { GDBDelete(format, name.c_str()); });
      GDBTestOpen(fp2filename(source));
    }
  }
  GDBDestroyTransfer(request);
  DestroyStringList(chosen);
  monitor->Popdown();
  // The monitor served as the transfer's progress data, so it is given up only after the transfer
  // and its request are finished.
  monitor->RequestDeferredDelete();
  return result != 0;
}

void FBExport::Close() {
  // Cleared before the base class closes, so that nobody is handed this panel while it is being
  // taken down.
  if (gPanel == this) gPanel = nullptr;
  FBUtilityPanel::Close();
}

FBExport* OpenExportPanel(Context_t* context) { return OpenUtilityPanel(gPanel, context); }

FBExport* GetExportPanel() { return gPanel; }

void CloseExportPanel() {
  if (gPanel) gPanel->Close();
}

// Finds the context by name or makes it, then attaches the file; a null file detaches the former
// one. Null comes back only when the context cannot be made.
Context_t* BindUtilityContext(const char* name, FILE* file) {
  Context_t* context = FindContext(name);
  if (!context) context = CreateNamedContext(name, 0, 0, 0);
  if (!context) return nullptr;
  context->AttachFile(file, 0);
  if (TYRNProject* project = TYRNGetCurrentProject()) {
    // The same context is bound again on later calls, so its former callback is taken off first;
    // otherwise one project end would release it several times.
    project->RemoveCallback(WObjectDestroyEvent::Code, ReleaseUtilityContext, EvImmediate, context, nullptr);
    project->AddCallback(WObjectDestroyEvent::Code, ReleaseUtilityContext, EvImmediate, context, nullptr);
  }
  return context;
}

// The target is the context registered in BindUtilityContext. Its file is detached first, and the
// destroy event comes last because the context is still used until then; it also makes an add
// channels panel on that context close itself.
void ReleaseUtilityContext(XOMEvent* event) {
  auto* context = static_cast<Context_t*>(event->GetTarget());
  if (!context) return;
  context->AttachFile(nullptr, 0);
  DestroyTransferLayersPanel();
  context->SendEvent(new WObjectDestroyEvent(context));
}

void ExportFileUtility(FILE* file) {
  // The name differs from that of the add channels utility, so the two keep separate contexts and
  // can work on different files.
  if (Context_t* context = BindUtilityContext("FExportContext", file)) OpenExportPanel(context);
}
