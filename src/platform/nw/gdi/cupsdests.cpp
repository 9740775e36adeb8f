// The machine's print queues, read from the print server through libcups
// with short timeouts, so that a dead server costs the caller at most
// that wait and never hangs the window layer; and the jobs handed to them.
#include <cups/cups.h>
#include <cups/pwg.h>
#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "platform/nw/gdi/printint.h"
#include "platform/nw/nwprint.h"
#include "platform/nw/nwtest.h"

namespace nw {

namespace {

constexpr int kConnectMs = 2000;
// How long an answer may take once connected.
constexpr double kAnswerSeconds = 15.0;

int GiveUp(http_t*, void*) { return 0; }
// A server that asks for a password gets none: libcups would otherwise
// ask on the terminal, where a GUI program's user never looks.
const char* NoPassword(const char*, http_t*, const char*, const char*, void*) { return nullptr; }

http_t* Connect() {
  cupsSetPasswordCB2(NoPassword, nullptr);
  http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, kConnectMs, nullptr);
  if (http) httpSetTimeout(http, kAnswerSeconds, GiveUp, nullptr);
  return http;
}

// The destination of "name" or "name/instance".
cups_dest_t* NamedDest(http_t* http, const std::string& dest) {
  size_t slash = dest.find('/');
  std::string name = dest.substr(0, slash);
  std::string instance = slash == std::string::npos ? "" : dest.substr(slash + 1);
  return cupsGetNamedDest(http, name.c_str(), instance.empty() ? nullptr : instance.c_str());
}

void SetCupsError() {
  ipp_status_t st = cupsLastError();
  SetError(st == IPP_STATUS_ERROR_NOT_AUTHORIZED || st == IPP_STATUS_ERROR_FORBIDDEN ||
                   st == IPP_STATUS_ERROR_CUPS_AUTHENTICATION_CANCELED
               ? NW_ERROR_ACCESS_DENIED
               : NW_ERROR_NOT_SUPPORTED);
}

std::string DestName(const cups_dest_t& d) {
  std::string name = d.name ? d.name : "";
  if (d.instance && *d.instance) name += std::string("/") + d.instance;
  return name;
}

}  // namespace

std::vector<std::string> CupsDestinations(std::string* defaultName) {
  std::vector<std::string> names;
  if (defaultName) defaultName->clear();
  http_t* http = Connect();
  if (!http) return names;
  cups_dest_t* dests = nullptr;
  int n = cupsGetDests2(http, &dests);
  for (int i = 0; i < n; ++i) names.push_back(DestName(dests[i]));
  // The default as the user sees it: $PRINTER, lpoptions, the server's.
  if (cups_dest_t* d = cupsGetDest(nullptr, nullptr, n, dests))
    if (defaultName) *defaultName = DestName(*d);
  cupsFreeDests(n, dests);
  httpClose(http);
  return names;
}

bool CupsQueueCaps(const std::string& dest, QueueCaps* caps) {
  http_t* http = Connect();
  cups_dest_t* d = http ? NamedDest(http, dest) : nullptr;
  cups_dinfo_t* info = d ? cupsCopyDestInfo(http, d) : nullptr;
  if (!info) {
    SetError(NW_ERROR_INVALID_PARAMETER);
    if (d) cupsFreeDests(1, d);
    if (http) httpClose(http);
    return false;
  }
  NWDevMode& m = caps->mode;
  m = NWDevMode{};
  m.fields = NW_DM_ORIENTATION | NW_DM_PAPERSIZE | NW_DM_SCALE | NW_DM_COPIES | NW_DM_PRINTQUALITY | NW_DM_COLOR |
             NW_DM_YRESOLUTION;
  m.orientation = NW_DMORIENT_PORTRAIT;
  m.scale = 100;
  m.copies = 1;
  cups_size_t size{};
  std::fill(std::begin(caps->margins), std::end(caps->margins), 0);
  if (cupsGetDestMediaDefault(http, d, info, 0, &size) && size.width > 0 && size.length > 0) {
    m.paperWidth = size.width / 10;
    m.paperLength = size.length / 10;
    m.paperSize = (int16_t)NWPaperFromMedia(size.media);
    // A name too long for the record is left out: the size says it all.
    std::string media = size.media;
    if (media.size() < sizeof m.paperName) std::memcpy(m.paperName, media.c_str(), media.size() + 1);
    int margins[4] = {size.left, size.top, size.right, size.bottom};
    std::copy(std::begin(margins), std::end(margins), caps->margins);
  } else {
    // A queue that names no media gets the file printers' paper.
    m.paperSize = NW_DMPAPER_A4;
    m.paperWidth = 2100;
    m.paperLength = 2970;
    std::snprintf(m.paperName, sizeof m.paperName, "iso_a4_210x297mm");
  }
  int dpi = 300;
  if (ipp_attribute_t* res = cupsFindDestDefault(http, d, info, "printer-resolution")) {
    int y = 0;
    ipp_res_t units = IPP_RES_PER_INCH;
    int x = ippGetResolution(res, 0, &y, &units);
    if (units == IPP_RES_PER_CM) x = (int)std::lround(x * 2.54);
    if (x > 0 && x <= 2400) dpi = x;
  }
  m.printQuality = m.yResolution = (int16_t)dpi;
  bool colour = cupsCheckDestSupported(http, d, info, "print-color-mode", "color") ||
                !cupsFindDestSupported(http, d, info, "print-color-mode");
  m.color = colour ? NW_DMCOLOR_COLOR : NW_DMCOLOR_MONOCHROME;
  caps->takesPdf = cupsCheckDestSupported(http, d, info, "document-format", CUPS_FORMAT_PDF) ||
                   !cupsCheckDestSupported(http, d, info, "document-format", CUPS_FORMAT_POSTSCRIPT);
  cupsFreeDestInfo(info);
  cupsFreeDests(1, d);
  httpClose(http);
  return true;
}

namespace {

// A job on a queue: made when the document is finished, filled in 64 KiB
// pieces, and cancelled on the server when it is abandoned after that.
class CupsSink : public SpoolSink {
 public:
  ~CupsSink() override {
    if (http_) httpClose(http_);
  }
  bool Open(const SpoolJob& job) {
    name_ = job.dest.substr(0, job.dest.find('/'));
    http_ = Connect();
    cups_dest_t* d = http_ ? NamedDest(http_, job.dest) : nullptr;
    if (!d) {
      SetError(NW_ERROR_INVALID_PARAMETER);
      return false;
    }
    // The instance's own options first, ours over them.
    int n = 0;
    cups_option_t* opts = nullptr;
    for (int i = 0; i < d->num_options; ++i) n = cupsAddOption(d->options[i].name, d->options[i].value, n, &opts);
    cupsFreeDests(1, d);
    const NWDevMode& m = job.mode;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%d", m.copies > 0 ? m.copies : 1);
    n = cupsAddOption("copies", buf, n, &opts);
    if (pwg_media_t* pwg = pwgMediaForSize(m.paperWidth * 10, m.paperLength * 10))
      n = cupsAddOption("media", pwg->pwg, n, &opts);
    n = cupsAddOption("orientation-requested", m.orientation == NW_DMORIENT_LANDSCAPE ? "4" : "3", n, &opts);
    n = cupsAddOption("print-color-mode", m.color == NW_DMCOLOR_MONOCHROME ? "monochrome" : "color", n, &opts);
    std::snprintf(buf, sizeof buf, "%ddpi", job.dpi);
    n = cupsAddOption("printer-resolution", buf, n, &opts);
    id_ = cupsCreateJob(http_, name_.c_str(), job.title.c_str(), n, opts);
    cupsFreeOptions(n, opts);
    if (id_ <= 0) {
      SetCupsError();
      return false;
    }
    const char* format = job.raw ? CUPS_FORMAT_RAW : job.pdf ? CUPS_FORMAT_PDF : CUPS_FORMAT_POSTSCRIPT;
    if (cupsStartDocument(http_, name_.c_str(), id_, job.title.c_str(), format, 1) != HTTP_STATUS_CONTINUE) {
      SetCupsError();
      Cancel();
      return false;
    }
    return true;
  }
  bool Write(const char* data, size_t n) override {
    if (cupsWriteRequestData(http_, data, n) == HTTP_STATUS_CONTINUE) return true;
    SetCupsError();
    return false;
  }
  bool Finish() override {
    if (cupsFinishDocument(http_, name_.c_str()) == IPP_STATUS_OK) {
      id_ = 0;
      return true;
    }
    SetCupsError();
    return false;
  }
  void Cancel() override {
    if (id_ <= 0) return;
    // The connection may be in the middle of the document: the cancel
    // goes on a fresh one.
    if (http_) httpClose(http_);
    http_ = Connect();
    if (http_) cupsCancelJob2(http_, name_.c_str(), id_, 0);
    id_ = 0;
  }

 private:
  http_t* http_ = nullptr;
  std::string name_;
  int id_ = 0;
};

}  // namespace

std::unique_ptr<SpoolSink> OpenCupsJob(const SpoolJob& job) {
  auto sink = std::make_unique<CupsSink>();
  if (!sink->Open(job)) return nullptr;
  return sink;
}

}  // namespace nw

namespace nw {

namespace {
bool gBuiltInHidden = false;
}  // namespace

bool BuiltInPrintersHidden() { return gBuiltInHidden; }

}  // namespace nw

using namespace nw;

void NWTestHideBuiltInPrinters(int hide) { gBuiltInHidden = hide != 0; }

int NWEnumPrinters(char* names, int size) {
  std::string all;
  for (const std::string& n : CupsDestinations(nullptr)) all.append(n).push_back('\0');
  if (!gBuiltInHidden)
    for (const char* n : {NW_PDF_PRINTER, NW_PS_PRINTER}) all.append(n).push_back('\0');
  all.push_back('\0');
  if (names && size > 0) {
    size_t n = std::min(all.size(), (size_t)size);
    std::memcpy(names, all.data(), n);
    names[n - 1] = '\0';
  }
  return (int)all.size();
}

int NWGetProfileString(const char* section, const char* key, const char* fallback, char* out, int size) {
  std::string answer = fallback ? fallback : "";
  if (section && key && strcasecmp(section, "windows") == 0 && strcasecmp(key, "device") == 0) {
    std::string def;
    CupsDestinations(&def);
    answer = def.empty() ? ",,," : def + ",nw-cups,cups:";
  }
  if (!out || size <= 0) return 0;
  std::snprintf(out, (size_t)size, "%s", answer.c_str());
  return (int)std::min(answer.size(), (size_t)size - 1);
}
