// The correction library's binding where no build of the library exists: every call does nothing and the load
// error says why.
#include "cv/rastertools/atcorlib.h"

namespace {
AtcorLib::Factory gFactory = nullptr;
}

// No build of the correction library exists for this platform: the
// binding stays unloaded and says so.
AtcorLib::AtcorLib()
    : loadError("The shared object or DLL hazefix.so could not be located or its entry point ATCOR_Create.") {}

AtcorLib::~AtcorLib() = default;

void AtcorLib::ReadCal() {}
void AtcorLib::GainSet() {}
void AtcorLib::SelectSensor(int, int) {}
void AtcorLib::FindBand() {}
void AtcorLib::Masking() {}
void AtcorLib::SetIMPProgFunc(AtcorProgressFunc, void*) {}

void AtcorLib::SetFactory(Factory factory) { gFactory = factory; }

AtcorLib* AtcorLib::Create() { return gFactory ? gFactory() : new AtcorLib(); }
