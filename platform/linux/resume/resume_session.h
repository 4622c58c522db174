#pragma once
// The match file of one program run (--resume FILE), from the first look at the file to the
// last save. The host creates it before it draws anything and shows notes() on the terminal (or
// refuses to start with refusal()), runs it as the program's start hook, and calls finish when
// the program has ended.

#include <atomic>
#include <ctime>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "resume/file_ops.h"
#include "resume/match_saver.h"
#include "resume/start_decision.h"
#include "runtime/platform.h"
#include "runtime/program_frame.h"
#include "runtime/record_fields.h"
#include "support/tick_snapshot.h"
#include "support/tick_step.h"

namespace sb {

class ResumeSession final : public StartHook, public TickStep {
 public:
  // Locks FILE for this program, then reads and checks it; a refused file is set aside at once,
  // and so is a match ended with "x", unless reopen asks to go on with it (--reopen).
  ResumeSession(std::filesystem::path file, std::string program, RecordView record,
                Platform& platform, SnapshotChannel& channel, std::time_t now, bool reopen = false);

  // Why the program must not start with FILE (another program keeps it, or it exists and cannot
  // be read); FILE is then left untouched and nothing else here may be used. Empty otherwise.
  const std::string& refusal() const { return decision_.refusal; }
  // What the operator is told before the console is drawn, one line each.
  const std::vector<std::string>& notes() const { return decision_.notes; }
  bool resumes() const { return decision_.resume_values.has_value(); }

  // The program's start hook: the saved record is put back (clock stopped, notice on the
  // console) and the saver starts, before the tick is installed.
  void after_start_values() override;

  // Inside every tick: the resumed match's notice taken off the console once the clock runs, and
  // never written again; and whether anything has happened in the match since it started.
  void after_tick() noexcept override;

  // While this start has kept a match ended with "x" aside and nothing has happened in the new
  // match yet: how to go on with the ended one. Empty otherwise. From any thread but the tick.
  std::string reopen_advice() const;

  // While the program runs, from any thread but the tick: why the match is not being saved and
  // since when, for the notice line; empty while saves work.
  std::string save_problem() const;

  // After the program has ended: the last save, marked ended when the match was ended with "x".
  // A new match ended with "x" before anything happened in it, begun where a match ended with
  // "x" was kept aside, is not saved: the kept match goes back into FILE instead, for --reopen.
  // Returns the saver's report, empty when the saver never started. A signal may end the
  // program from another thread while it is still starting: after finish the hook does nothing.
  std::optional<SaverReport> finish(bool match_ended);
  // What the operator reads after the end: failed saves, where the match is.
  std::vector<std::string> exit_report(const SaverReport& report, bool match_ended) const;

 private:
  std::filesystem::path file_;
  std::string program_;
  RecordView record_;
  Platform& platform_;
  SnapshotChannel& channel_;
  LockResult lock_;
  StartDecision decision_;
  mutable std::mutex mutex_;  // between the hook on the main thread and the other threads
  bool finished_ = false;
  // The tick's own once the hook has run (the hook runs before the tick is installed).
  bool notice_on_screen_ = false;
  // The record as the match started: as the hook leaves it (for the saver), and as the first
  // tick leaves it, the tick's own; and whether the tick has seen the match differ from that.
  std::vector<int32_t> start_values_;
  std::vector<int32_t> as_started_;
  bool first_tick_seen_ = false;
  std::atomic<bool> changed_since_start_{false};
  std::string put_back_result_;  // after finish: the kept match put back (empty) or why not
  bool put_back_tried_ = false;
  std::unique_ptr<MatchSaver> saver_;
};

}  // namespace sb
