#pragma once
// Checked as if it were a file of game/data: the data layer may not include a scene builder.
#include "game/scenes/GameScene.h"
