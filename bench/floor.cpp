// The floor: the least a program can do that drives the board and mirrors it on a terminal. On
// absolute deadlines of CLOCK_MONOTONIC at the PC timer's period it writes a frame of 194 port
// bytes (to /dev/null, for the port) and one 80-column terminal line with the time of day.
// Nothing else: no keys, no screen, no board model. The running programs are measured against it.
//
//   sb-floor        (runs until a signal ends it)

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>

int main() {
  constexpr uint64_t ns_per_second = 1'000'000'000;
  constexpr int frame_bytes = 194;
  constexpr int line_columns = 80;
  const int port = open("/dev/null", O_WRONLY);
  uint8_t frame[frame_bytes] = {};
  timespec start{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  for (uint64_t index = 1;; ++index) {
    const uint64_t counts = index * 65536;  // of the timer's 1193182 Hz clock
    const uint64_t offset =
        counts / 1193182 * ns_per_second + counts % 1193182 * ns_per_second / 1193182;
    const uint64_t deadline = static_cast<uint64_t>(start.tv_nsec) + offset;
    timespec at{start.tv_sec + static_cast<time_t>(deadline / ns_per_second),
                static_cast<long>(deadline % ns_per_second)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) != 0) {
    }
    frame[index % frame_bytes] = static_cast<uint8_t>(index);
    if (write(port, frame, sizeof frame) < 0) return 1;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    char line[line_columns + 1];
    const int length = std::snprintf(
        line, sizeof line, "\r%02d:%02d:%02d.%02ld  tick %-60llu", local.tm_hour, local.tm_min,
        local.tm_sec, now.tv_nsec / 10'000'000, static_cast<unsigned long long>(index));
    if (write(STDOUT_FILENO, line, static_cast<size_t>(length)) < 0) return 1;
  }
}
