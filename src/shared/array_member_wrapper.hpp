#pragma once
// A view of a fixed-size array member of a record, addressed by the owner and
// the member's byte offset, so that Python can index it like a sequence.

#include <cstddef>
#include <cstdint>
#include <stdexcept>

namespace Velto::PelluxApi::Shared {

template <class Owner, class Element, std::size_t N>
class ArrayMemberWrapper {
  public:
    static constexpr std::size_t kSize = N;

    ArrayMemberWrapper(Owner* owner, std::int32_t offset) : owner_(owner), offset_(offset) {}

    // Throws std::out_of_range "Index out of range" for index N or above.
    Element& At(std::size_t index) const {
        if (index >= N) throw std::out_of_range("Index out of range");
        auto* first = reinterpret_cast<std::byte*>(owner_) + static_cast<std::ptrdiff_t>(offset_);
        return reinterpret_cast<Element*>(first)[index];
    }

  private:
    Owner* owner_;
    std::int32_t offset_;
};

}  // namespace Velto::PelluxApi::Shared
