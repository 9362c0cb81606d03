// A code list copied into a buffer that ends at its terminating count, against a guard page: a builder that
// reads past the list faults.
#pragma once

#include <cstdint>
#include <vector>

#include "support/guarded.hpp"

struct ExactList {
  explicit ExactList(const std::vector<int32_t>& list) : words(list.size()) {
    for (size_t i = 0; i < list.size(); ++i) words[i] = list[i];
  }
  const int32_t* data() const { return words.data(); }
  zt::Guarded<int32_t> words;
};
