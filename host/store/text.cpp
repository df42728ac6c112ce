#include "store/text.h"

#include <sys/mman.h>

#include <cstdint>

namespace vesk::store::detail {
namespace {

constexpr size_t kHugePage = 2 << 20;

size_t round_up(size_t value, size_t unit) { return (value + unit - 1) / unit * unit; }

}  // namespace

void* allocate_large(size_t bytes) {
  const size_t length = round_up(bytes, kHugePage);
  // Map one huge page more, then trim both ends so the buffer starts on a huge page boundary.
  const size_t mapped = length + kHugePage;
  void* raw = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) throw std::bad_alloc();
  const auto start = reinterpret_cast<uintptr_t>(raw);
  const uintptr_t aligned = round_up(start, kHugePage);
  if (aligned > start) ::munmap(raw, aligned - start);
  const uintptr_t end = start + mapped;
  if (end > aligned + length)
    ::munmap(reinterpret_cast<void*>(aligned + length), end - aligned - length);
  // Only advice: without huge pages the buffer still works, just with more page faults.
  ::madvise(reinterpret_cast<void*>(aligned), length, MADV_HUGEPAGE);
  return reinterpret_cast<void*>(aligned);
}

void free_large(void* data, size_t bytes) { ::munmap(data, round_up(bytes, kHugePage)); }

}  // namespace vesk::store::detail
