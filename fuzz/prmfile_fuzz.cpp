// Parameter files: opened, and values of every kind read from them.
#include "base/low/prmfile.h"
#include "fuzzcommon.h"

// Takes the input as the parameter file and asks for six names as text, integers, reals and
// defaults, all under one trap.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string path = fuzz::Put("task.prm", data, size);
  IMPSetPRMFilename(path.c_str());
  IMPTrap([&] {
    if (IMPOpen(1) != 0) return;
    static const char* const kKeys[] = {"FILE", "CHAN", "DBIC", "NAME", "TASK", "MONITOR"};
    for (const char* key : kKeys) {
      char text[80];
      IMPGetChar(key, text, 64);
      int32_t values[16];
      IMPGetNumeric(key, "I", values, 16);
      IMPGetNumeric(key, "R", values, 16);
      char description[40], defaultText[16];
      float value, minimum, maximum;
      IMPGetDefault(key, description, defaultText, &value, &minimum, &maximum);
    }
  });
  // A trap of its own lets this call run even when a read above raised an error.
  IMPTrap([] { IMPOpen(0); });
  return 0;
}
