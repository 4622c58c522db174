// Memory that runs out for chosen threads, loaded into a program with LD_PRELOAD: while the file
// SB_FAILING_MALLOC_WHILE exists, every allocation by a thread whose name is in the comma list
// SB_FAILING_MALLOC_THREADS ("sb-tick,sb-saver") fails, as malloc does when memory is gone
// (operator new then throws std::bad_alloc). Each refused allocation appends its thread's name
// as one line to SB_FAILING_MALLOC_LOG, so that a test also sees which threads tried to allocate.
// Other threads and other times allocate as usual.

#include <fcntl.h>
#include <malloc.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
}

namespace {

bool listed(const char* name) {
  const char* list = std::getenv("SB_FAILING_MALLOC_THREADS");
  if (list == nullptr) return false;
  const std::size_t length = std::strlen(name);
  for (const char* at = list; *at != '\0';) {
    const char* end = std::strchr(at, ',');
    const std::size_t item = end != nullptr ? static_cast<std::size_t>(end - at) : std::strlen(at);
    if (item == length && std::strncmp(at, name, length) == 0) return true;
    if (end == nullptr) break;
    at = end + 1;
  }
  return false;
}

void log_refusal(const char* name) {
  const char* log = std::getenv("SB_FAILING_MALLOC_LOG");
  if (log == nullptr) return;
  const int fd = open(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return;
  char line[24];
  const std::size_t length = std::strlen(name);
  std::memcpy(line, name, length);
  line[length] = '\n';
  [[maybe_unused]] const ssize_t written = ::write(fd, line, length + 1);
  close(fd);
}

// Only system calls and the environment: nothing here allocates.
bool refuse() {
  const char* while_file = std::getenv("SB_FAILING_MALLOC_WHILE");
  if (while_file == nullptr || access(while_file, F_OK) != 0) return false;
  char name[17] = {};
  if (prctl(PR_GET_NAME, name) != 0 || !listed(name)) return false;
  log_refusal(name);
  errno = ENOMEM;
  return true;
}

}  // namespace

extern "C" {

void* malloc(size_t size) { return refuse() ? nullptr : __libc_malloc(size); }
void* calloc(size_t count, size_t size) { return refuse() ? nullptr : __libc_calloc(count, size); }
void* realloc(void* block, size_t size) { return refuse() ? nullptr : __libc_realloc(block, size); }
void* memalign(size_t alignment, size_t size) {
  return refuse() ? nullptr : __libc_memalign(alignment, size);
}
void* aligned_alloc(size_t alignment, size_t size) {
  return refuse() ? nullptr : __libc_memalign(alignment, size);
}
int posix_memalign(void** block, size_t alignment, size_t size) {
  if (refuse()) return ENOMEM;
  *block = __libc_memalign(alignment, size);
  return *block != nullptr ? 0 : ENOMEM;
}

}  // extern "C"
