#include "resume/resume_options.h"

#if SB_HAS_RESUME
#include "resume/resume_feature.h"
#endif

namespace sb {
namespace {

constexpr OptionSpelling spellings[] = {{"--resume", true}, {"--reopen", false}};

}  // namespace

Outcome<> ResumeOptions::take(const GivenOption& option) {
  if (option.name == "--reopen") {
    reopen = true;
    return Done{};
  }
  return take_file_name(option, file);
}

Outcome<> ResumeOptions::judge() const {
  if (reopen && !file) {
    return Outcome<>::failed(
        "--reopen needs --resume FILE: it goes on with the match ended with "
        "\"x\" in FILE");
  }
  return Done{};
}

const HostFeatureRow resume_row = {
    "match file",
    "SB_RESUME",
    spellings,
    "  --resume FILE             keep the match in FILE, resume it at the next start\n"
    "  --reopen                  with --resume: go on with a match ended with \"x\"\n",
    empty_record<ResumeOptions>,
#if SB_HAS_RESUME
    make_resume_feature,
#else
    nullptr,
#endif
};

}  // namespace sb
