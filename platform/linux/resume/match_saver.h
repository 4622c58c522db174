#pragma once
// Keeps the match file up to date while a program runs. A thread of its own takes the newest
// snapshot the tick published and, when the record's fields differ from the last ones saved,
// writes the file anew (written aside, synced, renamed over). The tick only publishes, so a
// slow or stuck disk delays the saves, never the board; the saver skips the snapshots it had no
// time for and always writes the newest.

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "runtime/record_fields.h"
#include "tick_snapshot.h"

namespace sb {

struct SaverTarget {
  std::filesystem::path file;
  std::filesystem::path temp;  // each new version is written here before the rename
};

// FILE with FILE.tmp beside it.
SaverTarget saver_target_for(const std::filesystem::path& file);

struct SaverReport {
  uint64_t writes = 0;  // files written whole
  uint64_t failures = 0;
  std::string last_error;
};

class MatchSaver {
 public:
  // start_values: the record as the program starts with it, saved at finish when no tick has
  // published yet. The thread starts at once.
  MatchSaver(SnapshotChannel& channel, std::string program, std::span<const RecordField> fields,
             std::vector<int32_t> start_values, SaverTarget target);
  // Stops the thread; without finish nothing more is written.
  ~MatchSaver() = default;
  MatchSaver(const MatchSaver&) = delete;
  MatchSaver& operator=(const MatchSaver&) = delete;

  // Stops the thread and saves the newest record once more, marked ended when the match was
  // ended with "x"; a file that is not marked stays resumable.
  void finish(bool match_ended);

  SaverReport report() const;

 private:
  void run(const std::stop_token& stop);
  std::vector<int32_t> values_of(const TickSnapshot& snapshot) const;
  void save(const std::vector<int32_t>& values, bool ended);

  SnapshotChannel& channel_;
  const std::string program_;
  const std::span<const RecordField> fields_;
  const std::vector<int32_t> start_values_;
  const SaverTarget target_;
  std::optional<std::vector<int32_t>> saved_values_;  // the saver thread's, then finish's
  mutable std::mutex report_mutex_;
  SaverReport report_;
  std::jthread thread_;  // last: starts after every member above is ready
};

}  // namespace sb
