#pragma once
// One row of the host's feature table: all that the command line and --help know of a host
// feature (its options' spellings and usage lines, its option record and its parse, and the
// words that refuse its options in a build without it), and how the host makes the feature for
// one run. Each feature defines its row in its own folder; the table (host/feature_table.cpp)
// lists the rows, and the host's option parser and its usage text read nothing else.

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "support/outcome.h"

namespace sb {

class HostFeature;
struct HostOptions;

struct OptionSpelling {
  std::string_view name;  // "--feed"
  bool takes_value;       // "--feed URL" or "--feed=URL"; false for a switch, as "--undo"
};

// One option as the command line gave it, after its spelling was found in a feature's row.
struct GivenOption {
  std::string_view name;
  std::string_view value;  // empty for an option that takes none
};

// A feature's own options, as its row's parse fills them. Each feature derives its record, with
// the fields its start reads, and finds it again with HostOptions::of.
class FeatureOptionRecord {
 public:
  virtual ~FeatureOptionRecord() = default;
  // One of the feature's options, in the order given; the last of a repeated option counts. The
  // failure is the refusal of the command line, in one line.
  virtual Outcome<> take(const GivenOption& option) = 0;
  // Once the whole command line is read: what the options given say together.
  virtual Outcome<> judge() const { return Done{}; }
};

struct HostFeatureRow {
  // The feature as a build without it names it, "this build has no match feed (built with
  // SB_FEED=OFF)": its words and its build switch.
  std::string_view missing;
  std::string_view build_switch;
  std::span<const OptionSpelling> options;
  // Its lines of --help, each ending with "\n"; left out of a build without the feature.
  std::string_view usage;
  std::unique_ptr<FeatureOptionRecord> (*empty_record)();
  // The feature for one run, made before the program is bound to its platform; null where its
  // options ask for nothing. The function itself is null in a build without the feature.
  std::unique_ptr<HostFeature> (*make)(const HostOptions& options);

  bool built() const { return make != nullptr; }
};

// An option whose value is a file's name: refused when empty.
inline Outcome<> take_file_name(const GivenOption& option, std::optional<std::string>& file) {
  if (option.value.empty())
    return Outcome<>::failed(std::string(option.name) + " needs a file name");
  file = std::string(option.value);
  return Done{};
}

// The row's empty_record for a record type.
template <typename Record>
std::unique_ptr<FeatureOptionRecord> empty_record() {
  return std::make_unique<Record>();
}

}  // namespace sb
