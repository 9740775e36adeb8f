// Band-interleaved images with their headers: the first byte chooses
// band by line, band by pixel or SpotView (whose projection file comes
// third); then the header, the data and the projection file, kFileBreak
// between them, opened by the data file's name and read.
#include "base/gdbfrmts/bil/bil.h"
#include "fuzzdataset.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::RegisterOnce([] {
    SPVRegister();
    BILRegister();
    BIPRegister();
  });
  if (size < 1) return 0;
  const bool pixels = data[0] % 3 == 1, spotView = data[0] % 3 == 2;
  const char* image = pixels ? "image.bip" : "image.bil";
  std::remove((fuzz::Scratch() + (pixels ? "/image.bil" : "/image.bip")).c_str());
  if (spotView)
    fuzz::PutPieces(data + 1, size - 1, {"image.hdr", image, "image.rep"});
  else
    fuzz::PutPieces(data + 1, size - 1, {"image.hdr", image});
  if (!spotView) std::remove((fuzz::Scratch() + "/image.rep").c_str());
  fuzz::OpenAndRead(fuzz::Scratch() + "/" + image);
  return 0;
}
