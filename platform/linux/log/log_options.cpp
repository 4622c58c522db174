#include "log/log_options.h"

#if SB_HAS_LOG
#include "log/log_feature.h"
#endif

namespace sb {
namespace {

constexpr OptionSpelling spellings[] = {{"--log", true}};

}  // namespace

const HostFeatureRow log_row = {
    "match log",
    "SB_LOG",
    spellings,
    "  --log FILE                append every match event to FILE, one JSON line each\n",
    empty_record<LogOptions>,
#if SB_HAS_LOG
    make_log_feature,
#else
    nullptr,
#endif
};

}  // namespace sb
