#include "web/connection_budget.h"

#include <sys/resource.h>

#include <algorithm>

namespace sb::web {

std::size_t connection_budget(std::size_t wanted, std::size_t descriptor_limit) {
  if (descriptor_limit <= descriptor_reserve) return 0;
  return std::min(wanted, descriptor_limit - descriptor_reserve);
}

std::size_t connection_budget(std::size_t wanted) {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
    return connection_budget(wanted, wanted + descriptor_reserve);
  }
  return connection_budget(wanted, static_cast<std::size_t>(limit.rlim_cur));
}

}  // namespace sb::web
