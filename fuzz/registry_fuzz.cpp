// Registry stores: a system store (the input up to its first zero byte)
// and a user store (the rest), read through every query.
#include <cstdlib>

#include "fuzzcommon.h"
#include "platform/registry/registry.h"

namespace {

void Walk(int root, const std::string& key, int depth) {
  std::vector<PLTRegValue> values;
  PLTRegEnumValues(root, key.c_str(), &values);
  for (const PLTRegValue& v : values) {
    int type = 0;
    std::string data;
    PLTRegQueryValue(root, key.c_str(), v.name.c_str(), &type, &data);
  }
  if (depth > 8) return;
  std::vector<std::string> names;
  PLTRegEnumKeys(root, key.c_str(), &names);
  for (const std::string& n : names) Walk(root, key.empty() ? n : key + "\\" + n, depth + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool once = [] {
    setenv("ZYQ_REGISTRY_DIR", fuzz::Scratch().c_str(), 1);
    return true;
  }();
  (void)once;
  std::string system = fuzz::Part(data, size, 0);
  size_t rest = system.size() + 1;
  fuzz::Put("system.reg", system);
  fuzz::Put("user.reg", rest < size ? data + rest : data, rest < size ? size - rest : 0);
  for (int root = 0; root < PLT_HKEY_ROOT_COUNT; ++root) Walk(root, "", 0);
  return 0;
}
