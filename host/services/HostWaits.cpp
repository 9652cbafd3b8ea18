#include "HostWaits.h"

namespace brevix {

std::vector<HostWait> CurrentHostWaits() {
    return {};
}

void StopWaiting() {}

}  // namespace brevix
