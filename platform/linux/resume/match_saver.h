#pragma once
// Keeps the match file up to date while a program runs. A thread of its own takes the newest
// snapshot the tick published and, when the match in it differs from the one saved last, writes
// the file anew (written aside, synced, renamed over). Fields that only follow the wall clock do
// not count as a change, so a stopped clock costs no writes. The tick only publishes, so a slow
// or stuck disk delays the saves, never the board; the saver skips the snapshots it had no time
// for and always writes the newest. A failed save is tried again with a later snapshot, at most
// once a second. A thread that runs out of memory stops and says so in its report.

#include <chrono>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "runtime/record_fields.h"
#include "support/bounded_thread.h"
#include "support/tick_snapshot.h"

namespace sb {

struct SaverTarget {
  std::filesystem::path file;
  std::filesystem::path temp;  // each new version is written here before the rename
};

// FILE with FILE.tmp beside it.
SaverTarget saver_target_for(const std::filesystem::path& file);

// Writes one version of the file; returns the error, empty when it is saved.
using SaveWrite = std::function<std::string(const SaverTarget& target, const std::string& text)>;
// The real one: write_file_atomically.
std::string write_to_target(const SaverTarget& target, const std::string& text);

struct SaverReport {
  uint64_t writes = 0;  // files written whole
  uint64_t failures = 0;
  std::string last_error;
  bool failing = false;        // the latest save failed
  std::time_t last_saved = 0;  // when the file was last written whole; 0 before that
  bool out_of_memory = false;  // a save found no memory: the thread stopped there
  bool abandoned = false;      // a save was still in a call at the end: it is left running
};

class MatchSaver {
 public:
  // start_values: the record as the program starts with it, saved at finish when no tick has
  // published yet. The thread starts at once.
  MatchSaver(SnapshotChannel& channel, std::string program, std::span<const RecordField> fields,
             std::vector<int32_t> start_values, SaverTarget target,
             SaveWrite write = write_to_target);
  // Stops the thread; without finish nothing more is written.
  ~MatchSaver();
  MatchSaver(const MatchSaver&) = delete;
  MatchSaver& operator=(const MatchSaver&) = delete;

  // Stops the thread and saves the newest record once more, marked ended when the match was
  // ended with "x"; a file that is not marked stays resumable. Tried even after the thread ran
  // out of memory. Waits at most feature_end_patience: a save still held in a call then (a disk
  // that does not answer) is left running (report().abandoned), and the saver must not be
  // destroyed.
  void finish(bool match_ended);

  SaverReport report() const;

  static constexpr std::chrono::seconds retry_interval{1};

 private:
  void run(const std::stop_token& stop);
  std::vector<int32_t> values_of(const TickSnapshot& snapshot) const;
  bool differs_from_saved(const std::vector<int32_t>& values) const;
  void note_out_of_memory() noexcept;
  bool save(const std::vector<int32_t>& values, bool ended);  // true when saved

  SnapshotChannel& channel_;
  const std::string program_;
  const std::span<const RecordField> fields_;
  const std::vector<bool> wall_clock_only_;  // per field: follows_wall_clock
  const std::vector<int32_t> start_values_;
  const SaverTarget target_;
  const SaveWrite write_;
  std::optional<std::vector<int32_t>> saved_values_;  // the saver thread's, then finish's
  mutable std::mutex report_mutex_;
  SaverReport report_;
  BoundedThread thread_;  // last: starts after every member above is ready
};

}  // namespace sb
