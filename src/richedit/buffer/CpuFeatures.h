// What the processor offers to the engine's vector loops, asked once.
#pragma once

namespace tv {

#if defined(__x86_64__)
inline bool haveAvx2() {
  static const bool have = __builtin_cpu_supports("avx2");
  return have;
}
#endif

}  // namespace tv
