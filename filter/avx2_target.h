// Put before the core's own code in each GCC compile of its AVX2 form
// (CMakeLists.txt, "-include"). The standard headers come first, compiled as
// for any processor; only what follows them, the core's code, is compiled for
// AVX2. So a standard function that both forms use, a vector's growth say,
// has one form fit for any processor, whichever copy the linker keeps.
#pragma once

#include <immintrin.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#pragma GCC target("avx2,bmi,bmi2,lzcnt,popcnt")
