// ISDAS spectra: the layout description made beside the file, then the file probed, opened and read through
// the data access layer and the generic ASCII vector reader; a second piece of the input is a description of its own.
#include "base/gdbfrmts/gav/gav.h"
#include "base/gdbfrmts/spl/isdas.h"
#include "fuzzdataset.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::ReadFiles(
      [] {
        GAVRegister();
        SPCRegister();
      },
      data, size, {"spectra.txt", "spectra.gav"});
}
