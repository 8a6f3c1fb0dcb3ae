#include "src/lib/run_app.h"

// On Windows this is a windowed program too: mingw-w64's GUI start code calls main as well.
int main() {
  app::program_main();
  return 0;
}
