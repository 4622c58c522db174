// A parallel port that exists only for the end-to-end tests, loaded into a program with
// LD_PRELOAD: opening the path in SB_FAKE_PARPORT gives a descriptor whose ppdev ioctls are
// answered here and logged, one line each, to the file in SB_FAKE_PARPORT_LOG:
//   "<monotonic ns> D <hex>" data, "<ns> C <hex>" control, "<ns> R" release, "<ns> X" close.
// Every other path and descriptor goes to the system as usual.
//
// Two ways to make it misbehave: SB_FAKE_PARPORT_CLAIM_MS holds the claim that long (a program
// caught in its start), and SB_FAKE_PARPORT_FAIL_AFTER=N fails every register access after the
// first N data writes with ENODEV, unlogged, as an adapter pulled out would (the release and the
// close still answer).
//
// With SB_FAKE_PARPORT_INPUTS=FILE the status register is a board's, the virtual board's model:
// its four push buttons or, with SB_FAKE_PARPORT_KEYPAD=1, its keypad, which loads and shifts
// with the data writes. FILE holds "buttons V" or "keypad B" as a simulator script says them; a
// test presses and releases by writing it anew, and the port reads it again when it changes.

#include <dlfcn.h>
#include <fcntl.h>
#include <linux/ioctl.h>
#include <linux/ppdev.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "board/virtual_board.h"

namespace {

int fake_fd = -1;
int log_fd = -1;

// The status register as SB_FAKE_PARPORT_STATUS gives it in hexadecimal (the board's inputs at
// rest differ between boards), 0x7F without it.
unsigned char status_register() {
  const char* text = std::getenv("SB_FAKE_PARPORT_STATUS");
  return static_cast<unsigned char>(text != nullptr ? std::strtoul(text, nullptr, 16) : 0x7F);
}

// The board behind the port when SB_FAKE_PARPORT_INPUTS names its inputs' file; null without.
// Every ioctl of the port comes under the program's port lock, so one at a time.
sb::VirtualBoard* input_board() {
  static const char* const inputs = std::getenv("SB_FAKE_PARPORT_INPUTS");
  if (inputs == nullptr) return nullptr;
  alignas(sb::VirtualBoard) static unsigned char storage[sizeof(sb::VirtualBoard)];
  static sb::VirtualBoard* const board = new (storage) sb::VirtualBoard(
      sb::VirtualBoardConfig{12, std::getenv("SB_FAKE_PARPORT_KEYPAD") != nullptr});
  return board;
}

// Reads the inputs' file again when it has changed since the last read.
void follow_inputs(sb::VirtualBoard& board) {
  static timespec changed{};
  static off_t size = -1;
  struct stat seen {};
  const char* path = std::getenv("SB_FAKE_PARPORT_INPUTS");
  if (stat(path, &seen) != 0) return;
  if (seen.st_mtim.tv_sec == changed.tv_sec && seen.st_mtim.tv_nsec == changed.tv_nsec &&
      seen.st_size == size) {
    return;
  }
  changed = seen.st_mtim;
  size = seen.st_size;
  std::FILE* file = std::fopen(path, "r");
  if (file == nullptr) return;
  char word[16] = {};
  int value = 0;
  if (std::fscanf(file, "%15s %i", word, &value) == 2) {
    if (std::strcmp(word, "buttons") == 0) board.set_buttons(static_cast<uint8_t>(value));
    if (std::strcmp(word, "keypad") == 0) board.set_keypad(static_cast<uint8_t>(value));
  }
  std::fclose(file);
}

long number_from(const char* name, long otherwise) {
  const char* text = std::getenv(name);
  return text != nullptr ? std::strtol(text, nullptr, 10) : otherwise;
}

// Data writes so far, and after how many every access fails (negative: never).
std::atomic<long> data_writes{0};
const long fail_after = number_from("SB_FAKE_PARPORT_FAIL_AFTER", -1);

bool pulled_out() { return fail_after >= 0 && data_writes.load() >= fail_after; }

bool is_fake_path(const char* path) {
  const char* fake = std::getenv("SB_FAKE_PARPORT");
  return path != nullptr && fake != nullptr && std::strcmp(path, fake) == 0;
}

void log_line(char kind, int value) {
  if (log_fd < 0) return;
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  char line[64];
  const long long ns = static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
  const int length = value < 0
                         ? std::snprintf(line, sizeof line, "%lld %c\n", ns, kind)
                         : std::snprintf(line, sizeof line, "%lld %c %02X\n", ns, kind, value);
  [[maybe_unused]] const ssize_t written = write(log_fd, line, static_cast<size_t>(length));
}

int open_fake() {
  if (fake_fd >= 0) return -1;  // claimed already: one user at a time, as with PPEXCL
  const char* log_path = std::getenv("SB_FAKE_PARPORT_LOG");
  using Open = int (*)(const char*, int, ...);
  static Open real_open = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "open"));
  if (log_path != nullptr)
    log_fd = real_open(log_path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  fake_fd = real_open("/dev/null", O_RDWR | O_CLOEXEC);
  return fake_fd;
}

// The fake device for its path; any other path goes to the C library's function of that name,
// with the mode argument where the flags create a file.
int open_through(const char* name, const char* path, int flags, va_list args) {
  if (is_fake_path(path)) return open_fake();
  mode_t mode = 0;
  if ((flags & (O_CREAT | O_TMPFILE)) != 0) mode = static_cast<mode_t>(va_arg(args, int));
  using Open = int (*)(const char*, int, ...);
  const Open real = reinterpret_cast<Open>(dlsym(RTLD_NEXT, name));
  return real(path, flags, mode);
}

}  // namespace

extern "C" {

int open(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const int fd = open_through("open", path, flags, args);
  va_end(args);
  return fd;
}

int open64(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const int fd = open_through("open64", path, flags, args);
  va_end(args);
  return fd;
}

int ioctl(int fd, unsigned long request, ...) {
  va_list args;
  va_start(args, request);
  void* argument = va_arg(args, void*);
  va_end(args);
  if (fd != fake_fd || fd < 0) {
    using Ioctl = int (*)(int, unsigned long, ...);
    static Ioctl real_ioctl = reinterpret_cast<Ioctl>(dlsym(RTLD_NEXT, "ioctl"));
    return real_ioctl(fd, request, argument);
  }
  auto* byte = static_cast<unsigned char*>(argument);
  if ((request == PPWDATA || request == PPWCONTROL || request == PPRSTATUS) && pulled_out()) {
    errno = ENODEV;
    return -1;
  }
  switch (request) {
    case PPWDATA:
      ++data_writes;
      log_line('D', *byte);
      if (sb::VirtualBoard* board = input_board()) board->write_data_port(*byte);
      return 0;
    case PPWCONTROL: log_line('C', *byte); return 0;
    case PPRSTATUS:
      if (sb::VirtualBoard* board = input_board()) {
        follow_inputs(*board);
        *byte = board->read_status_port();
      } else {
        *byte = status_register();
      }
      return 0;
    case PPCLAIM: {
      const long hold_ms = number_from("SB_FAKE_PARPORT_CLAIM_MS", 0);
      const timespec hold{hold_ms / 1000, (hold_ms % 1000) * 1000000L};
      nanosleep(&hold, nullptr);
      return 0;
    }
    case PPRELEASE: log_line('R', -1); return 0;
    default:  // PPEXCL and anything else the back end asks
      return 0;
  }
}

int close(int fd) {
  if (fd == fake_fd && fd >= 0) {
    log_line('X', -1);
    fake_fd = -1;
  }
  using Close = int (*)(int);
  static Close real_close = reinterpret_cast<Close>(dlsym(RTLD_NEXT, "close"));
  return real_close(fd);
}

}  // extern "C"
