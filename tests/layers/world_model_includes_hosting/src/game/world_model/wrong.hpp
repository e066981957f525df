// A deliberate wrong include for the layer check's own test: the bottom of the game reaching up.
#pragma once
#include "game/hosting/world_hosting.hpp"
