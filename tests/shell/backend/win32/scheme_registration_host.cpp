// Registers argv[1] for identifier argv[2] through the platform backend; prints the error, if any.
#include <cstdio>

#include "shell/backend/backend.h"

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  auto backend = shell::make_platform_backend({});
  if (!backend) return 3;
  auto registered = (*backend)->register_url_scheme(argv[1], argv[2]);
  if (!registered) {
    std::fprintf(stderr, "%s\n", registered.error().debug().c_str());
    return 1;
  }
  return 0;
}
