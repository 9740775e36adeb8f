// Arc/Info INFO tables (the INFO folder's pointer and item files and the data file's records): probed, opened and
// read through the data access layer.
#include <sys/stat.h>

#include "base/gdbfrmts/info/info.h"
#include "fuzzdataset.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The data file lies in a coverage folder and its items in the INFO
  // folder beside it, where one pointer file names it.
  return fuzz::ReadFiles(
      [] {
        mkdir((fuzz::Scratch() + "/cov").c_str(), 0755);
        mkdir((fuzz::Scratch() + "/info").c_str(), 0755);
        fuzz::Put("info/arc.dir", std::string());
        std::string pointer = "../cov/aat.adf";
        pointer.resize(80, ' ');
        fuzz::Put("info/arc0001.dat", pointer);
        INFRegister();
      },
      data, size, {"cov/aat.adf", "info/arc0001.nit"});
}
