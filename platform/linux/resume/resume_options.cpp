#include "resume/resume_options.h"

#if SB_HAS_RESUME
#include "resume/resume_feature.h"
#endif

namespace sb {
namespace {

constexpr OptionSpelling spellings[] = {{"--resume", true}};

}  // namespace

const HostFeatureRow resume_row = {
    "match file",
    "SB_RESUME",
    spellings,
    "  --resume FILE             keep the match in FILE, resume it at the next start\n",
    empty_record<ResumeOptions>,
#if SB_HAS_RESUME
    make_resume_feature,
#else
    nullptr,
#endif
};

}  // namespace sb
