#include "tick/realtimekit.h"

#include <sys/resource.h>
#include <systemd/sd-bus.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace sb {
namespace {

constexpr const char* service = "org.freedesktop.RealtimeKit1";
constexpr const char* object = "/org/freedesktop/RealtimeKit1";
constexpr const char* interface = "org.freedesktop.RealtimeKit1";
constexpr uint64_t answer_patience_us = 2'000'000;

std::string bus_error(const sd_bus_error& error, int result) {
  if (sd_bus_error_is_set(&error) != 0 && error.message != nullptr) return error.message;
  return std::strerror(-result);
}

class SystemBus {
 public:
  SystemBus() { opened_ = sd_bus_open_system(&bus_); }
  ~SystemBus() { sd_bus_flush_close_unref(bus_); }
  SystemBus(const SystemBus&) = delete;
  SystemBus& operator=(const SystemBus&) = delete;
  int opened() const { return opened_; }
  sd_bus* get() const { return bus_; }

 private:
  sd_bus* bus_ = nullptr;
  int opened_ = 0;
};

// A property of the service; false with error filled in when it cannot be read.
template <typename Value>
bool read_property(sd_bus* bus, const char* name, char type, Value& value, std::string& error) {
  sd_bus_error failure{};  // SD_BUS_ERROR_NULL, whose compound literal is not C++
  const int result =
      sd_bus_get_property_trivial(bus, service, object, interface, name, &failure, type, &value);
  if (result < 0) error = std::string("RealtimeKit: ") + bus_error(failure, result);
  sd_bus_error_free(&failure);
  return result >= 0;
}

// RealtimeKit refuses a process that could run on for longer than its limit without sleeping.
bool limit_realtime_run(int64_t limit_us, std::string& error) {
  rlimit limit{};
  if (getrlimit(RLIMIT_RTTIME, &limit) != 0) return false;
  const auto most = static_cast<rlim_t>(limit_us);
  if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max <= most && limit.rlim_cur <= most) {
    return true;
  }
  limit.rlim_cur = std::min(limit.rlim_cur, most);
  limit.rlim_max = std::min(limit.rlim_max, most);
  if (setrlimit(RLIMIT_RTTIME, &limit) == 0) return true;
  error = std::string("cannot lower RLIMIT_RTTIME: ") + std::strerror(errno);
  return false;
}

}  // namespace

RealtimeKitGrant realtimekit_make_realtime(pid_t thread, int priority) {
  RealtimeKitGrant grant;
  SystemBus bus;
  if (bus.opened() < 0) {
    grant.error = std::string("no system bus for RealtimeKit: ") + std::strerror(-bus.opened());
    return grant;
  }
  sd_bus_set_method_call_timeout(bus.get(), answer_patience_us);
  int32_t highest = 0;
  int64_t run_limit_us = 0;
  if (!read_property(bus.get(), "MaxRealtimePriority", 'i', highest, grant.error) ||
      !read_property(bus.get(), "RTTimeUSecMax", 'x', run_limit_us, grant.error) ||
      !limit_realtime_run(run_limit_us, grant.error)) {
    return grant;
  }
  grant.priority = std::min(priority, static_cast<int>(highest));
  sd_bus_error failure{};  // SD_BUS_ERROR_NULL, whose compound literal is not C++
  const int result = sd_bus_call_method(bus.get(), service, object, interface, "MakeThreadRealtime",
                                        &failure, nullptr, "tu", static_cast<uint64_t>(thread),
                                        static_cast<uint32_t>(grant.priority));
  if (result < 0) {
    grant.error = std::string("RealtimeKit: ") + bus_error(failure, result);
  } else {
    grant.granted = true;
  }
  sd_bus_error_free(&failure);
  return grant;
}

}  // namespace sb
