// SPDX-License-Identifier: GPL-2.0-or-later
#include "common/StandardDescriptors.hpp"

#include <fcntl.h>
#include <unistd.h>

namespace hm {

void OpenClosedStandardDescriptors() {
  for (int descriptor = 0; descriptor <= 2; ++descriptor) {
    if (::fcntl(descriptor, F_GETFD) != -1) continue;
    // open gives the lowest free number: this one, as the lower ones are open.
    const int opened = ::open("/dev/null", O_RDONLY | O_NOCTTY);
    if (opened >= 0 && opened != descriptor) ::close(opened);  // /dev/null missing: nothing better to do
  }
}

}  // namespace hm
