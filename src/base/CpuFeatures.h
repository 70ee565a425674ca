#pragma once

// What the processor offers beyond the x86-64 baseline the program is built for. Kernels
// compiled for a wider instruction set (a function with `target("avx2")`) are called only
// when it answers true; elsewhere their plain versions run.
namespace CpuFeatures {

// AVX2 and the AVX it includes: four doubles or eight floats to an instruction.
inline bool hasAvx2()
{
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
#else
    return false;
#endif
}

} // namespace CpuFeatures
