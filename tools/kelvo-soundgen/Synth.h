#pragma once
// The game's sounds, synthesised from oscillators, envelopes and noise: the 16 effects (by
// effect name) and music tracks made from a seed (title and world tracks).
#include "tools/kelvo-soundgen/OggWriter.h"

#include <string>
#include <vector>

namespace soundgen {

// The effect names in effect-id order (ButtonOn = 0 ... Ti = 15).
const std::vector<std::string>& EffectNames();
Pcm MakeEffect(const std::string& name);
// A looping tune of `bars` bars; `style` picks key, tempo and instruments.
Pcm MakeTune(int style, int bars);

}  // namespace soundgen
