// A run that runs out of memory says so and keeps the old image, rather
// than ending in an abort. The memory is limited by a hook on operator new,
// not by an address-space limit: that would bind an emulator such as
// qemu-user (which then can't start) and AddressSanitizer's shadow memory
// as much as the program. The hook replaces operator new for the whole
// test program, which is why this file is a test program of its own.
#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <utility>

#include "cli/command_line.h"
#include "run.h"
#include "run_binary.h"

namespace {

// The hook's state has to outlive every allocation, and operator new takes
// no argument to carry it, so it is the one static record of this program.
struct AllocationHook {
  std::atomic<std::size_t> live{0};  ///< bytes handed out and not yet freed
  std::atomic<std::size_t> limit{std::numeric_limits<std::size_t>::max()};
};

AllocationHook& allocation_hook() {
  static AllocationHook hook;
  return hook;
}

// Each block carries its size in front, so that freeing it can count it.
constexpr std::size_t header_size = alignof(std::max_align_t);

void* allocate(std::size_t size) {
  AllocationHook& hook = allocation_hook();
  if (hook.live.load() + size > hook.limit.load()) throw std::bad_alloc();
  void* block = std::malloc(header_size + size);
  if (block == nullptr) throw std::bad_alloc();
  *static_cast<std::size_t*>(block) = size;
  hook.live += size;
  return static_cast<char*>(block) + header_size;
}

void release(void* pointer) noexcept {
  if (pointer == nullptr) return;
  void* block = static_cast<char*>(pointer) - header_size;
  allocation_hook().live -= *static_cast<std::size_t*>(block);
  std::free(block);
}

void* allocate_or_null(std::size_t size) noexcept {
  try {
    return allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

/// While it lives, allocations fail once the memory in use would grow by
/// more than `bytes`.
class MemoryLimit {
 public:
  explicit MemoryLimit(std::size_t bytes) { allocation_hook().limit = allocation_hook().live.load() + bytes; }
  ~MemoryLimit() { allocation_hook().limit = std::numeric_limits<std::size_t>::max(); }
  MemoryLimit(const MemoryLimit&) = delete;
  MemoryLimit& operator=(const MemoryLimit&) = delete;
};

}  // namespace

// Every form of the ordinary operator new and delete, so that no block
// goes to one allocator and back to another (AddressSanitizer brings its
// own forms too).
void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate_or_null(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate_or_null(size); }
void operator delete(void* pointer) noexcept { release(pointer); }
void operator delete[](void* pointer) noexcept { release(pointer); }
void operator delete(void* pointer, std::size_t) noexcept { release(pointer); }
void operator delete[](void* pointer, std::size_t) noexcept { release(pointer); }
void operator delete(void* pointer, const std::nothrow_t&) noexcept { release(pointer); }
void operator delete[](void* pointer, const std::nothrow_t&) noexcept { release(pointer); }

namespace bitloom {
namespace {

using namespace bitloom::testing;

// 200,000 keys in [Bank1] and no digit: 2.1 MB of text, which the reader
// turns into far more than 4 MiB of records.
std::string many_keys() {
  std::string file = "[Main]\npack = bank1\n[Bank1]\n";
  for (int i = 0; i < 200'000; ++i) file += "k" + std::to_string(i) + "=1\n";
  return file;
}

TEST(AllocationHook, FailsPastTheLimitAndCountsWhatIsFreed) {
  const MemoryLimit limit(1000);
  char* first = new char[600];
  EXPECT_THROW(static_cast<void>(new char[600]), std::bad_alloc);
  EXPECT_EQ(new (std::nothrow) char[600], nullptr);
  delete[] first;
  char* again = new char[600];  // the first block's bytes are free again
  delete[] again;
}

struct MemoryCase {
  const char* what;
  std::size_t limit;
  int status;
  std::string out;  // {data} and {image} stand for the two paths
  std::string err;
};

std::string with_paths(std::string text, const std::string& data, const std::string& image) {
  for (const auto& [name, path] :
       {std::pair{std::string("{data}"), data}, std::pair{std::string("{image}"), image}}) {
    for (std::size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + path.size())) {
      text.replace(at, name.size(), path);
    }
  }
  return text;
}

TEST(Run, SaysWhenMemoryRunsOut) {
  const std::string image_of_empty_digits(2048, '\xFF');  // every lane 1, and the lead 0xFF
  const std::string old_image = "\xFF" + std::string(2047, '\x5A');
  // The C library's words for ENOMEM, which read_all passes on.
  const std::string no_memory = std::strerror(ENOMEM);
  std::string empty_digits;
  for (int d = 0; d < 8; ++d) empty_digits += "   Bank1, Digit" + std::to_string(d) + " - 0 bytes\n";
  const MemoryCase cases[] = {
      {"no room for the text", 64 << 10, 1,
       "Reading: {data}\nError: cannot read '{data}': " + no_memory + "\n",
       "{data}: error: " + no_memory + "\n"},
      {"no room for the records", 4 << 20, 1,
       "Reading: {data}\nError: out of memory; the LPC data file needs more than the system gives\n",
       "{data}: error: out of memory; the LPC data file needs more than the system gives\n"},
      {"room enough", 256 << 20, 0,
       "Reading: {data}\nConverting bank1, data length 256 bytes\n" + empty_digits + "Saving to {image}\n",
       // Keys with no digit among them pack nothing, which bitloom warns of:
       // the bank names its first four keys and counts the rest.
       "{data}:3:1: warning: [Bank1] is selected but has no digit key, so it packs blank: its keys 'k0', "
       "'k1', 'k2', 'k3' and 199996 more are never read; digits are Digit1 to Digit8\n"
       "{data}: warning: the selected banks hold no data; the image is blank\n"},
  };
  const std::string text = many_keys();
  for (const MemoryCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string data = (dir.path / "bitloom.ini").string();
    const std::string image = (dir.path / "quorvel.bin").string();
    write_file(data, text);
    write_file(image, old_image);
    const CommandLine command_line = check_command_line(parse_command_line({"-c", data, "-o", image}));
    ASSERT_EQ(command_line.outcome, CommandLineOutcome::run) << command_line.message;

    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    int status = -1;
    {
      const MemoryLimit limit(c.limit);
      status = run(command_line.paths, StandardStreams{});
    }
    const std::string out = ::testing::internal::GetCapturedStdout();
    const std::string err = ::testing::internal::GetCapturedStderr();

    EXPECT_EQ(status, c.status);
    EXPECT_EQ(unix_line_ends(out), with_paths(c.out, data, image));
    EXPECT_EQ(unix_line_ends(err), with_paths(c.err, data, image));
    EXPECT_EQ(read_file(image), c.status == 0 ? image_of_empty_digits : old_image);
  }
}

// A pasted hex dump as one item: its hint shows four pairs, and a dump
// the length of the file must not take memory for each of the others.
TEST(Run, AHexDumpOfAMillionPairsNeedsNoMemoryPerPair) {
  TempDir dir;
  const std::string data = (dir.path / "bitloom.ini").string();
  const std::string image = (dir.path / "quorvel.bin").string();
  std::string text = "[Main]\npack = bank0\n[Bank0]\nDigit1 = ";
  for (int i = 0; i < 1'000'000; ++i) text += "A5 ";
  write_file(data, text + "\n");
  const CommandLine command_line = check_command_line(parse_command_line({"-c", data, "-o", image}));
  ASSERT_EQ(command_line.outcome, CommandLineOutcome::run) << command_line.message;

  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  int status = -1;
  {
    // Four times the text: the text and its records, but not a record per pair.
    const MemoryLimit limit(12 << 20);
    status = run(command_line.paths, StandardStreams{});
  }
  static_cast<void>(::testing::internal::GetCapturedStdout());
  const std::string err = ::testing::internal::GetCapturedStderr();

  EXPECT_EQ(status, 1);
  EXPECT_EQ(unix_line_ends(err),
            data +
                ":4:10: error: [Bank0] Digit1: 'A5 A5 A5 A5 A5 A5 A5 A5 A5 A5 A5 A5 A5 A5 A5 "
                "A5 A5 A5 A5 A5 ...' (2999999 bytes long) is not a number: hex bytes need 0x, and items need "
                "commas: write 0xA5, 0xA5, 0xA5, 0xA5, ...\n");
}

}  // namespace
}  // namespace bitloom
