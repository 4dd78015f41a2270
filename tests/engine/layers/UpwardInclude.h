#pragma once
// Checked as if it were a file of engine/time: the clock sits below the engine, so including the
// engine from here is against the direction in engine/README.md and must be refused.
#include "engine/core/Engine.h"
