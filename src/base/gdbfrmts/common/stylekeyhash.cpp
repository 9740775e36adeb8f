// The hash of style codes: the code as an unsigned number, modulo the bucket count.
#include "base/gdbfrmts/common/stylekeyhash.h"

#include <cstdint>
#include <cstring>

int ARTHashStyleKey(const void* key, int buckets) {
  uint32_t code;
  std::memcpy(&code, key, sizeof code);
  const uint32_t count = buckets > 0 ? static_cast<uint32_t>(buckets) : 1u;
  return static_cast<int>(code % count);
}
