#include "dictation/dictation.h"

namespace velmora {

Dictation::Dictation(Locale locale, PlatformServices platform)
    : platform(std::move(platform)),
      locale(std::move(locale)),
      engine(this->platform.makeMicrophone()),
      lastChange(this->platform.clock.now()) {}

}  // namespace velmora
