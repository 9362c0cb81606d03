/*
 * Builds the factor table during compilation, with identical rows for both passes, so static
 * initialisation order cannot matter.
 */
#include "mpeg12/idct_factors.hpp"

namespace zel::mpeg12 {

alignas(32) constinit const IdctFactorLanes kIdctFactorLanes = [] {
  IdctFactorLanes lanes{};
  for (auto& pass : lanes)
    for (std::size_t i = 0; i < pass.size(); ++i) pass[i].fill(kIdctFactorValues[i]);
  return lanes;
}();

}  // namespace zel::mpeg12
