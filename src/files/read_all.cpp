#include "files/read_all.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>
#if __has_include(<sys/mman.h>)
#include <sys/mman.h>
#endif

#include "files/read_source.h"

namespace bitloom {
namespace {

// Memory for a file's text, or null when there is none to be had.
std::unique_ptr<char[]> allocate_text(std::size_t size) {
  std::unique_ptr<char[]> text(new (std::nothrow) char[std::max<std::size_t>(size, 1)]);
  if (!text) return text;
#ifdef MADV_HUGEPAGE
  // Filling fresh memory one small page at a time costs more than reading
  // the file, so a large text asks for huge pages. The advice is Linux's
  // own; other systems fill the memory as it comes.
  // Pays: bench/gen_lpc.py's 100 MB file takes 0.14 s of CPU with it, 0.53 s without.
  constexpr std::uintptr_t huge_page = std::uintptr_t{2} << 20;
  const auto start = reinterpret_cast<std::uintptr_t>(text.get());
  const std::uintptr_t begin = (start + huge_page - 1) & ~(huge_page - 1);
  const std::uintptr_t end = (start + size) & ~(huge_page - 1);
  if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#endif
  return text;
}

// Reads `fd` to its end into `text`, which holds `size` bytes already in
// room for `capacity`, growing it as the file goes on, up to limit + 1.
ReadResult read_into(int fd, std::size_t limit, std::unique_ptr<char[]> text, std::size_t size,
                     std::size_t capacity, TextBuffer* out, std::string* err) {
  for (;;) {
    if (size == capacity) {
      // One byte over the limit is enough to know the file is too large.
      if (capacity > limit) {
        out->data = std::move(text);
        out->size = size;
        return ReadResult::too_large;
      }
      // Straight to limit + 1 once doubling reaches the limit: growing by
      // the last byte alone would copy the whole text once more and, for an
      // endless input, hold twice the limit.
      capacity = capacity * 2 >= limit ? limit + 1 : capacity * 2;
      std::unique_ptr<char[]> bigger = text ? allocate_text(capacity) : nullptr;
      if (bigger) std::copy_n(text.get(), size, bigger.get());
      text = std::move(bigger);
    }
    if (!text) {
      *err = std::strerror(ENOMEM);
      return ReadResult::failed;
    }
    std::size_t got = 0;
    if (!read_some(fd, text.get() + size, capacity - size, &got, err)) return ReadResult::failed;
    if (got == 0) break;
    size += got;
  }
  out->data = std::move(text);
  out->size = size;
  return ReadResult::whole;
}

}  // namespace

ReadResult read_all(int fd, std::size_t limit, TextBuffer* out, std::string* err) {
  // A file on disk says how big it is; a pipe is read in growing steps.
  std::size_t capacity = std::min<std::size_t>(std::size_t{1} << 16, limit + 1);
  std::uintmax_t file_size = 0;
  const bool sized = declared_size(fd, &file_size);
  if (sized && file_size > limit) {
    // Its size says enough: reading it would only take time and memory.
    out->data.reset();
    out->size = 0;
    return ReadResult::too_large;
  }
  if (sized && file_size > 0) {
    // + 1 to see the end in one read, and to see a file that is too large.
    capacity = static_cast<std::size_t>(std::min<std::uintmax_t>(file_size, limit)) + 1;
  }
  return read_into(fd, limit, allocate_text(capacity), 0, capacity, out, err);
}

ReadResult read_on(int fd, std::size_t limit, TextBuffer* out, std::string* err) {
  if (!out->data || out->size == 0) return read_all(fd, limit, out, err);
  const std::size_t size = out->size;
  std::size_t capacity = size;
  std::uintmax_t file_size = 0;
  if (declared_size(fd, &file_size) && file_size > size) {
    if (file_size > limit) return ReadResult::too_large;  // its size says enough, as in read_all
    // Room for the rest at once, and a byte to see the end.
    capacity = static_cast<std::size_t>(file_size) + 1;
    std::unique_ptr<char[]> bigger = allocate_text(capacity);
    if (!bigger) {
      *err = std::strerror(ENOMEM);
      return ReadResult::failed;
    }
    std::copy_n(out->data.get(), size, bigger.get());
    out->data = std::move(bigger);
  }
  return read_into(fd, limit, std::move(out->data), size, capacity, out, err);
}

bool read_head(int fd, std::size_t limit, std::string* head, std::string* err) {
  head->clear();
  char piece[1 << 16];
  while (head->size() < limit) {
    std::size_t got = 0;
    if (!read_some(fd, piece, std::min(sizeof piece, limit - head->size()), &got, err)) return false;
    if (got == 0) break;
    head->append(piece, got);
  }
  return true;
}

}  // namespace bitloom
