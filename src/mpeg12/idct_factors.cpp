#include "mpeg12/idct_factors.hpp"

namespace zel::mpeg12 {

alignas(32) constinit const IdctFactorLanes kIdctFactorLanes = [] {
  IdctFactorLanes lanes{};
  for (std::size_t i = 0; i < lanes.size(); ++i) lanes[i].fill(kIdctFactorValues[i]);
  return lanes;
}();

}  // namespace zel::mpeg12
