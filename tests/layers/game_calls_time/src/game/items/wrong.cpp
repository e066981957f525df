// A name made from the C library's clock instead of the game's.
#include <ctime>
#include <string>

std::string wrong_name() { return "Box_" + std::to_string(std::time(nullptr)); }
