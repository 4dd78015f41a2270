#pragma once
// The hole-wide flags that the ball and the zones share with the data manager: whether an
// out-of-bounds collision is being judged, whether a redo or retry happened since the last
// stroke, the ball-position log, the background-quality settings and the sound effects the
// zones play. While a DataManager exists the link points at its fields (and sounds go to the
// SoundManager unless a hook is installed); without one (tests, tools) the flags live in
// built-in storage.
#include <functional>

namespace kelvo {

struct PhysicsDataLink {
  bool* isOBOBCollision = nullptr;
  bool* isRedoOrRetry = nullptr;
  bool* IsLogPosRecording = nullptr;
  std::function<void(float x, float y, float z)> AddBallPosLog;
  // Settings read by costly scenery, and the switch it flips on a slow device.
  bool* flagBGLowQuality = nullptr;
  bool* flagEnergySaving = nullptr;
  std::function<void(bool)> SetAndSaveKeyBGLowQuality;
  // Sound effects by name ("BallCupIn"); the sound manager installs these.
  std::function<void(const char* name)> PlaySE;
  std::function<void(const char* name)> StopSE;

  // The link in use (never null pointers: they fall back to built-in storage).
  static PhysicsDataLink& Get();
  // Points the link back at the built-in storage and clears it.
  static void Reset();
};

}  // namespace kelvo
