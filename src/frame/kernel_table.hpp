// Kernel tables: the export indexes a fixed array of kernel instances by mode flags, fraction or size.
#pragma once

#include <array>
#include <utility>

namespace zel {

// {make.operator()<0>(), ..., make.operator()<N - 1>()}, for a generic lambda that names one instance:
//   constexpr auto kKernels = KernelTable<8>([]<int I> { return &Predict<I / 2, I % 2>; });
template <int N, class Make>
constexpr auto KernelTable(Make make) {
  return [make]<int... I>(std::integer_sequence<int, I...>) { return std::array{make.template operator()<I>()...}; }
  (std::make_integer_sequence<int, N>{});
}

}  // namespace zel
