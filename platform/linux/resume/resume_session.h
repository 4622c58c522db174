#pragma once
// The match file of one program run (--resume FILE), from the first look at the file to the
// last save. The host creates it before it draws anything and shows notes() on the terminal,
// runs it as the program's start hook, and calls finish when the program has ended.

#include <ctime>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "match_saver.h"
#include "runtime/platform.h"
#include "runtime/program_frame.h"
#include "runtime/record_fields.h"
#include "start_decision.h"
#include "tick_snapshot.h"

namespace sb {

class ResumeSession final : public StartHook {
 public:
  // Reads and checks FILE now; a refused file is set aside at once.
  ResumeSession(std::filesystem::path file, std::string program, RecordView record,
                Platform& platform, SnapshotChannel& channel, std::time_t now);

  // What the operator is told before the console is drawn, one line each.
  const std::vector<std::string>& notes() const { return decision_.notes; }
  bool resumes() const { return decision_.resume_values.has_value(); }

  // The program's start hook: the saved record is put back (clock stopped, notice on the
  // console) and the saver starts, before the tick is installed.
  void after_start_values() override;

  // After the program has ended: the last save, marked ended when the match was ended with "x".
  // Returns the saver's report, empty when the saver never started. A signal may end the
  // program from another thread while it is still starting: after finish the hook does nothing.
  std::optional<SaverReport> finish(bool match_ended);

 private:
  std::filesystem::path file_;
  std::string program_;
  RecordView record_;
  Platform& platform_;
  SnapshotChannel& channel_;
  StartDecision decision_;
  std::mutex mutex_;  // between the hook on the main thread and finish on the ending thread
  bool finished_ = false;
  std::unique_ptr<MatchSaver> saver_;
};

}  // namespace sb
