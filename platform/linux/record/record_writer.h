#pragma once
// The recording's own thread: it empties the input ring every 50 ms, turns the inputs into
// script lines and appends them to the file, synced at most once a second. A write that fails
// (a full disk, an error of the device) keeps its text and is tried again every second, and the
// live notice says so until one works; a line the full disk cut is completed then, so that the
// recording is exact once the disk clears. Past 16 MiB waiting, the oldest text is given up, the
// loss said in the file and on the terminal; at the end, what still cannot be written is given
// up and the file ends on its last whole line. The tick never waits for any of it.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>

#include "record/input_ring.h"
#include "runtime/record_fields.h"
#include "script_recording.h"
#include "support/bounded_thread.h"
#include "support/file_descriptor.h"
#include "support/host_notices.h"
#include "text_streams.h"

namespace sb {

struct RecordReport {
  uint64_t ticks = 0;
  uint64_t keys = 0;
  uint64_t bytes = 0;           // written to the file
  uint64_t inputs_lost = 0;     // the ring was full
  uint64_t bytes_given_up = 0;  // text that could not be written
  uint64_t failed_writes = 0;   // tried again later; nothing is lost by them alone
  bool exact = true;            // everything reached the file as the run had it
  bool abandoned = false;       // the writer's thread was still in a call at the end
  std::string last_error;       // of the last write, sync or close that failed
};

class RecordWriter {
 public:
  // header: the comment lines that open the file. The writer owns fd from here on.
  RecordWriter(int fd, std::string path, InputRing& ring, std::span<const RecordField> fields,
               std::string header, HostNotices& notices);
  ~RecordWriter();
  RecordWriter(const RecordWriter&) = delete;
  RecordWriter& operator=(const RecordWriter&) = delete;

  // After the last input has been added: everything written, synced and the file closed, on
  // the writer's thread, waited for at most feature_end_patience. A thread held in a call for
  // longer is left running (report.abandoned): the writer must then not be destroyed.
  RecordReport finish();
  // Set when the writer's thread found no memory and stopped; it outlives the writer.
  std::shared_ptr<const std::atomic<bool>> out_of_memory_flag() const { return out_of_memory_; }

 private:
  void run();
  void record();
  void close_file();
  RecordReport left_running();
  // Moves what the ring holds into the text; returns whether there was anything.
  bool drain();
  // Writes the text that waits; false when a write failed.
  bool write_waiting();
  void note_written(std::size_t from, std::size_t count);
  // Past most_waiting_bytes: the text that waits is given up, the loss said in the file.
  void give_up_waiting();
  // At the end, with text that could not be written: the file is made to end on its last whole
  // line, with a comment of what was lost (where the disk has no room for it, in the place of
  // the last lines).
  void end_on_a_whole_line();
  void sync();

  FileDescriptor file_;
  const std::string path_;
  InputRing& ring_;
  HostNotices& notices_;
  StringSink text_sink_;
  TextWriter text_{&text_sink_};
  ScriptRecording script_;
  std::string waiting_;              // written text not yet in the file
  const std::size_t header_size_;    // the comment lines the file opens with
  std::size_t file_size_ = 0;        // bytes in the file
  std::size_t whole_lines_end_ = 0;  // where its last whole line ends
  uint64_t lost_seen_ = 0;
  bool unsynced_ = false;
  RecordReport report_;

  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;  // under mutex_
  bool finished_ = false;  // under mutex_
  bool abandoned_ = false;
  const std::shared_ptr<std::atomic<bool>> out_of_memory_ = std::make_shared<std::atomic<bool>>();
  BoundedThread thread_;  // last: starts once the members above are ready
};

}  // namespace sb
