// The spooler's raw documents: the bytes go to the queue (or the output
// file) as they are written, with nothing of ours around them; a document
// not ended leaves no file and no job.
#include <strings.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/nw/gdi/printint.h"
#include "platform/nw/nwprint.h"

// Sends raw bytes to a print queue or an output file through a sink held by an open printer
// handle. Handles are registered when opened, and the later calls look theirs up before touching
// it. The order is open, start a document, write, end or abort, close. The sink exists from a
// successful start until the end, abort or close, and its presence alone marks a document as in
// hand.
struct NWPrinterHandle {
  std::string name;
  bool builtIn = false;
  std::unique_ptr<nw::SpoolSink> sink;
  bool inPage = false;
};

namespace nw {
namespace {

std::vector<NWPrinterHandle*>& Open() {
  static std::vector<NWPrinterHandle*> open;
  return open;
}

// Compares pointers without dereferencing the argument, so null or a handle already closed fails
// with the invalid-handle error.
NWPrinterHandle* Live(NWHPRINTER printer) {
  auto& open = Open();
  if (printer && std::find(open.begin(), open.end(), printer) != open.end()) return printer;
  SetError(NW_ERROR_INVALID_HANDLE);
  return nullptr;
}

// The document in hand, or null with the error set.
NWPrinterHandle* InDoc(NWHPRINTER printer) {
  NWPrinterHandle* p = Live(printer);
  if (p && !p->sink) {
    SetError(NW_ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return p;
}

}  // namespace
}  // namespace nw

using namespace nw;

int NWOpenPrinter(const char* name, NWHPRINTER* printer) {
  if (!name || !printer) {
    SetError(NW_ERROR_INVALID_PARAMETER);
    return 0;
  }
  *printer = nullptr;
  const bool builtIn = std::strcmp(name, NW_PDF_PRINTER) == 0 || std::strcmp(name, NW_PS_PRINTER) == 0;
  if (!builtIn) {
    const std::vector<std::string> queues = CupsDestinations(nullptr);
    if (std::find(queues.begin(), queues.end(), name) == queues.end()) {
      SetError(NW_ERROR_INVALID_PRINTER_NAME);
      return 0;
    }
  }
  auto* p = new NWPrinterHandle;
  p->name = name;
  p->builtIn = builtIn;
  Open().push_back(p);
  *printer = p;
  return 1;
}

int NWStartDocPrinter(NWHPRINTER printer, const NWDocInfo* doc) {
  NWPrinterHandle* p = Live(printer);
  if (!p) return 0;
  const bool toFile = doc && doc->output && *doc->output;
  // A handle carries one document at a time, and RAW matches in any letter case. A built-in
  // printer was opened without looking for a queue, so it must be given an output path.
  if (p->sink || !doc || !doc->datatype || strcasecmp(doc->datatype, "RAW") != 0 || (p->builtIn && !toFile)) {
    SetError(NW_ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (toFile) {
    p->sink = OpenFileSink(doc->output);
    return p->sink ? 1 : 0;
  }
  SpoolJob job{p->name, doc->docName ? doc->docName : "", false, NWDevMode{}, 300};
  job.raw = true;
  if (!NWGetDefaultDevMode(p->name.c_str(), &job.mode)) return 0;
  // A positive print quality replaces the 300 set above: 600 gives 600 dpi, while 0 or a negative
  // value leaves 300.
  if (job.mode.printQuality > 0) job.dpi = job.mode.printQuality;
  p->sink = OpenCupsJob(job);
  return p->sink ? 1 : 0;
}

int NWStartPagePrinter(NWHPRINTER printer) {
  NWPrinterHandle* p = InDoc(printer);
  if (!p) return 0;
  p->inPage = true;
  return 1;
}

int NWWritePrinter(NWHPRINTER printer, const void* data, uint32_t size, uint32_t* written) {
  // Cleared before any check, so a failed call reports 0 bytes; success reports the whole size.
  if (written) *written = 0;
  NWPrinterHandle* p = InDoc(printer);
  if (!p || (!data && size > 0)) return 0;
  if (size > 0 && !p->sink->Write(static_cast<const char*>(data), size)) return 0;
  if (written) *written = size;
  return 1;
}

int NWEndPagePrinter(NWHPRINTER printer) {
  NWPrinterHandle* p = InDoc(printer);
  if (!p) return 0;
  p->inPage = false;
  return 1;
}

int NWEndDocPrinter(NWHPRINTER printer) {
  NWPrinterHandle* p = InDoc(printer);
  if (!p) return 0;
  const bool ok = p->sink->Finish();
  // A failed finish is cancelled, and the sink is dropped either way, so the handle can start
  // another document.
  if (!ok) p->sink->Cancel();
  p->sink.reset();
  p->inPage = false;
  return ok ? 1 : 0;
}

int NWAbortPrinter(NWHPRINTER printer) {
  NWPrinterHandle* p = InDoc(printer);
  if (!p) return 0;
  p->sink->Cancel();
  p->sink.reset();
  p->inPage = false;
  return 1;
}

int NWClosePrinter(NWHPRINTER printer) {
  NWPrinterHandle* p = Live(printer);
  if (!p) return 0;
  // Closing in mid-document discards it as an abort would.
  if (p->sink) p->sink->Cancel();
  auto& open = Open();
  open.erase(std::remove(open.begin(), open.end(), p), open.end());
  delete p;
  return 1;
}
