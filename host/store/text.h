// The byte string that holds snapshot texts. They run to tens of MiB, and first touching fresh
// memory one 4 KiB page at a time costs more than serialising into it, so large buffers come
// straight from the kernel, aligned for huge pages.
#pragma once
#include <cstddef>
#include <new>
#include <string>
#include <string_view>

namespace vesk::store {

namespace detail {
void* allocate_large(size_t bytes);
void free_large(void* data, size_t bytes);
inline constexpr size_t kLargeBytes = 1 << 20;
}  // namespace detail

template <class T>
struct LargePageAllocator {
  using value_type = T;
  LargePageAllocator() = default;
  template <class U>
  LargePageAllocator(const LargePageAllocator<U>&) {}  // NOLINT: rebinding

  T* allocate(size_t n) {
    const size_t bytes = n * sizeof(T);
    void* data =
        bytes < detail::kLargeBytes ? ::operator new(bytes) : detail::allocate_large(bytes);
    return static_cast<T*>(data);
  }
  void deallocate(T* data, size_t n) {
    const size_t bytes = n * sizeof(T);
    if (bytes < detail::kLargeBytes) {
      ::operator delete(data);
    } else {
      detail::free_large(data, bytes);
    }
  }
  template <class U>
  bool operator==(const LargePageAllocator<U>&) const {
    return true;
  }
};

using Text = std::basic_string<char, std::char_traits<char>, LargePageAllocator<char>>;

inline std::string_view view(const Text& text) { return {text.data(), text.size()}; }

}  // namespace vesk::store
