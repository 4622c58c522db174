#pragma once
// The answers that never change while the program runs, made once at start and shared by every
// connection: the page's files and the refusals.

#include <string_view>
#include <vector>

struct MHD_Response;

namespace sb::web {

class FixedResponses {
 public:
  FixedResponses();
  ~FixedResponses();
  FixedResponses(const FixedResponses&) = delete;
  FixedResponses& operator=(const FixedResponses&) = delete;

  // False when the library could not make one of them (no memory).
  bool complete() const { return complete_; }

  // The page's file served at this path; nullptr for any other path.
  MHD_Response* file(std::string_view path) const;
  // 400, 404, 405 (with Allow), 414, 431, 503 (with Retry-After): a line of text each.
  MHD_Response* refusal(unsigned status) const;
  // The head of the event stream, for HEAD /events.
  MHD_Response* events_head() const { return events_head_; }

 private:
  struct File {
    std::string_view path;
    MHD_Response* response;
  };
  struct Refusal {
    unsigned status;
    MHD_Response* response;
  };
  std::vector<File> files_;
  std::vector<Refusal> refusals_;
  MHD_Response* events_head_ = nullptr;
  bool complete_ = true;
};

// The event stream's content type.
inline constexpr const char* event_stream_type = "text/event-stream";

}  // namespace sb::web
