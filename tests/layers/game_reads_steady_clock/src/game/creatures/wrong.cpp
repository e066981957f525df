// A timer that reads the machine's clock instead of the game's.
#include <chrono>

double wrong_now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }
