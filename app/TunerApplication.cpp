#include "app/TunerApplication.hpp"

#include <utility>

namespace hm {

Application TunerApplication(ContactLines contactLines) {
  return [contactLines = std::move(contactLines)](ProgramServices& s) {
    Tuner tuner(TunerServices{s.display, s.music, s.keys, s.lineInput, s.lifecycle, contactLines});
    tuner.Run();
  };
}

}  // namespace hm
