#pragma once
// A pass over many values built for the widest registers the processor has: the function is
// compiled for 512-bit and 256-bit processors as well as for the plain one, and the one the
// processor can run is chosen when the program starts. None of these targets has a fused
// multiply-add, so every processor gives the same values.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define TQ_WIDE_PASS __attribute__((target_clones("avx512f", "avx2", "default")))
#else
#define TQ_WIDE_PASS
#endif
