// Starts vorble.
#include "engine/core/context.hpp"

int main() {
  eng::Context ctx;
  ctx.frame(1.0 / 60);
  return 0;
}
