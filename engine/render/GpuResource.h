#pragma once
// What a drawing backend keeps for a mesh or texture (buffers, texture names). The CPU-side
// object owns it, so it is released with the object; the null renderer never makes one.
namespace engine {

struct GpuResource {
  virtual ~GpuResource() = default;
  unsigned version = 0;  // the CPU version it was made from
};

}  // namespace engine
