#include "record/record_options.h"

#include "record/record_feature.h"

namespace sb {
namespace {

constexpr OptionSpelling spellings[] = {{"--record", true}, {"--undo", false}};

}  // namespace

// Every build has the recording: it has no build switch.
const HostFeatureRow record_row = {
    "recording",
    "",
    spellings,
    "  --record FILE             record every input of the match in FILE, as a script\n"
    "                            that scoreboard-sim replays exactly\n"
    "  --undo                    Ctrl-Z takes back the last command that changed the\n"
    "                            match, up to 16 commands back\n",
    empty_record<RecordOptions>,
    make_record_feature,
};

}  // namespace sb
