// The machine's print queues, read from the print server through libcups
// with a short connection timeout, so that a dead server costs the caller
// at most that wait and never hangs the window layer.
#include <cups/cups.h>
#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/nw/gdi/printint.h"
#include "platform/nw/nwprint.h"

namespace nw {

namespace {

constexpr int kConnectMs = 2000;

std::string DestName(const cups_dest_t& d) {
  std::string name = d.name ? d.name : "";
  if (d.instance && *d.instance) name += std::string("/") + d.instance;
  return name;
}

}  // namespace

std::vector<std::string> CupsDestinations(std::string* defaultName) {
  std::vector<std::string> names;
  if (defaultName) defaultName->clear();
  http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, kConnectMs, nullptr);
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

}  // namespace nw

using namespace nw;

int NWEnumPrinters(char* names, int size) {
  std::string all;
  for (const std::string& n : CupsDestinations(nullptr)) all.append(n).push_back('\0');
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
