// MapInfo raster registrations: the TAB file and the GIF or JPEG image it
// names (kFileBreak between them, the image named by its own first bytes),
// opened through the TAB file and read; the TAB file's control points and
// clause are also read on their own.
#include <cstring>

#include "base/gdbfrmts/gif/gif.h"
#include "base/gdbfrmts/jpeg/jpegdb.h"
#include "base/gdbfrmts/mapinfo/coordsys.h"
#include "fuzzdataset.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::RegisterOnce([] {
    GIFRegister();
    JDBRegister();
  });
  const size_t image = std::string(reinterpret_cast<const char*>(data), size).find(fuzz::kFileBreak);
  const bool gif = image != std::string::npos && size - image > 3 + std::strlen(fuzz::kFileBreak) &&
                   std::memcmp(data + image + std::strlen(fuzz::kFileBreak), "GIF", 3) == 0;
  std::remove((fuzz::Scratch() + (gif ? "/image.jpg" : "/image.gif")).c_str());
  fuzz::PutPieces(data, size, {"image.tab", gif ? "image.gif" : "image.jpg"});
  const std::string tab = fuzz::Scratch() + "/image.tab";
  ProjInfo_t projection{};
  IMPTrap([&] { MapInfoReadProjInfo(tab.c_str(), &projection); });
  fuzz::OpenAndRead(tab);
  return 0;
}
