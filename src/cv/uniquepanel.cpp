/*
 * Constructs a parentless object and registers its class name under TYRNObject.
 */
#include "cv/uniquepanel.h"

#include "base/render/tyrnregistry.h"

UniquePanel::UniquePanel() : TYRNObject(nullptr, "Unique Panel") {
  mcRegisterTYRNClass("UniquePanel", "TYRNObject", nullptr);
}
