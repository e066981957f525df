// Registers the game's run-wide pieces on a fresh context.
#include "engine/core/context.hpp"

namespace game {}
