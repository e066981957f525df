// A deliberate wrong include for the layer check's own test: the engine reaching into the game.
#pragma once
#include "game/world_model/tiles.hpp"
