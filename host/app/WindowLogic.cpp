/*
 * actions_ is built from discovery_, so discovery_ must stay declared before it.
 */
#include "WindowLogic.h"

#include <utility>

namespace brevix {

WindowLogic::WindowLogic(WindowControls& controls, Text pluginFolder)
    : generation_(controls),
      discovery_(controls, std::move(pluginFolder)),
      actions_(controls, discovery_) {}

}  // namespace brevix
