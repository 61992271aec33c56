// The core's inner parts are compiled once for every processor and, on
// x86-64, once more for processors with AVX2 (CMakeLists.txt); makeShortener
// picks the form when it runs (filter/run_filter.cc). Each form puts its
// parts in a namespace of its own, so that the linker never takes a function
// compiled for AVX2 where the other form calls it. Only filter/filter.h, the
// interface, is shared.
#pragma once

#if defined(DRAVNIK_CORE_AVX2)
#define DRAVNIK_CORE_ISA isa_avx2
#else
#define DRAVNIK_CORE_ISA isa_baseline
#endif
