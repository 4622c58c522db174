#include "web/fixed_responses.h"

#include <microhttpd.h>

#include <string>

#include "web/embedded_page.h"

namespace sb::web {
namespace {

struct RefusalText {
  unsigned status;
  const char* text;
};

constexpr RefusalText refusal_texts[] = {
    {400, "400 bad request\n"},
    {404, "404 not found\n"},
    {405, "405 method not allowed: this view is read-only and answers GET and HEAD\n"},
    {414, "414 request target too long\n"},
    {431, "431 request header fields too large\n"},
    {503, "503 too many viewers\n"},
};

MHD_Response* persistent(const void* data, std::size_t size) {
  return MHD_create_response_from_buffer(size, const_cast<void*>(data), MHD_RESPMEM_PERSISTENT);
}

// Each connection carries one request: no browser holds an idle connection open.
bool add_headers(MHD_Response* response, const char* type, const char* cache) {
  return MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, type) == MHD_YES &&
         MHD_add_response_header(response, MHD_HTTP_HEADER_CACHE_CONTROL, cache) == MHD_YES &&
         MHD_add_response_header(response, MHD_HTTP_HEADER_CONNECTION, "close") == MHD_YES;
}

}  // namespace

FixedResponses::FixedResponses() {
  for (const EmbeddedFile& embedded : embedded_page()) {
    MHD_Response* response = persistent(embedded.body.data(), embedded.body.size());
    const std::string type(embedded.content_type);
    // One range or none: the files are small, so every request gets the whole file.
    complete_ = complete_ && response != nullptr &&
                add_headers(response, type.c_str(), "no-cache") &&
                MHD_add_response_header(response, MHD_HTTP_HEADER_ACCEPT_RANGES, "none") == MHD_YES;
    files_.push_back({embedded.path, response});
  }
  for (const RefusalText& refusal : refusal_texts) {
    const std::string_view text = refusal.text;
    MHD_Response* response = persistent(text.data(), text.size());
    complete_ = complete_ && response != nullptr &&
                add_headers(response, "text/plain; charset=utf-8", "no-store");
    if (response != nullptr && refusal.status == 405) {
      complete_ = complete_ &&
                  MHD_add_response_header(response, MHD_HTTP_HEADER_ALLOW, "GET, HEAD") == MHD_YES;
    }
    if (response != nullptr && refusal.status == 503) {
      complete_ = complete_ &&
                  MHD_add_response_header(response, MHD_HTTP_HEADER_RETRY_AFTER, "5") == MHD_YES;
    }
    refusals_.push_back({refusal.status, response});
  }
  events_head_ = persistent("", 0);
  complete_ = complete_ && events_head_ != nullptr &&
              add_headers(events_head_, event_stream_type, "no-store");
}

FixedResponses::~FixedResponses() {
  for (const File& file : files_) {
    if (file.response != nullptr) MHD_destroy_response(file.response);
  }
  for (const Refusal& refusal : refusals_) {
    if (refusal.response != nullptr) MHD_destroy_response(refusal.response);
  }
  if (events_head_ != nullptr) MHD_destroy_response(events_head_);
}

MHD_Response* FixedResponses::file(std::string_view path) const {
  for (const File& file : files_) {
    if (file.path == path) return file.response;
  }
  return nullptr;
}

MHD_Response* FixedResponses::refusal(unsigned status) const {
  for (const Refusal& refusal : refusals_) {
    if (refusal.status == status) return refusal.response;
  }
  return nullptr;
}

}  // namespace sb::web
