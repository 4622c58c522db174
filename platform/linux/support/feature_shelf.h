#pragma once
// What a running host feature leaves for the features after it, found by its type: the match's
// events, which the match log reads off the snapshots and the feed reads too. One part of a type.

#include <memory>
#include <typeindex>
#include <typeinfo>
#include <vector>

namespace sb {

class FeatureShelf {
 public:
  // Null where no feature has put a part of this type.
  template <typename Part>
  Part* find() const {
    for (const Shelved& shelved : parts_) {
      if (shelved.type == typeid(Part)) return static_cast<Part*>(shelved.part.get());
    }
    return nullptr;
  }

  template <typename Part>
  Part& put(std::shared_ptr<Part> part) {
    Part& placed = *part;
    parts_.push_back({typeid(Part), std::move(part)});
    return placed;
  }

 private:
  struct Shelved {
    std::type_index type;
    std::shared_ptr<void> part;
  };
  std::vector<Shelved> parts_;
};

}  // namespace sb
