// The combo box ("ComboBox"): a drop-down list of choices.
#include "platform/nw/controls/ctlint.h"

namespace nw {

void ComboListNotify(NWHWND combo, uint32_t code) {
  (void)combo;
  (void)code;
}

}  // namespace nw
