/*
 * Chooses the platform at compile time; any build that is neither Windows nor Apple reports Linux.
 */
#include "shell/acl/catalogue.h"

namespace shell {

TargetPlatform current_platform() {
#if defined(_WIN32)
  return TargetPlatform::Windows;
#elif defined(__APPLE__)
  return TargetPlatform::MacOS;
#else
  return TargetPlatform::Linux;
#endif
}

}  // namespace shell
