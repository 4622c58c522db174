#include "web/event_stream.h"

#include <microhttpd.h>

#include <algorithm>
#include <cstring>
#include <string_view>

#include "web/fixed_responses.h"

namespace sb::web {
namespace {

constexpr std::string_view greeting = "retry: 1000\n\n";
// The most the library takes from the stream in one call: some ten frames.
constexpr std::size_t block_size = 4096;

struct EventStream {
  MHD_Connection* connection;
  FrameFeed& feed;
  std::shared_ptr<Viewer> viewer;
  std::atomic<int>& open_streams;
  std::size_t greeted = 0;  // bytes of the greeting sent
};

void suspend(void* connection) { MHD_suspend_connection(static_cast<MHD_Connection*>(connection)); }
void resume(void* connection) { MHD_resume_connection(static_cast<MHD_Connection*>(connection)); }

ssize_t read_events(void* cls, uint64_t, char* out, size_t max) {
  EventStream& stream = *static_cast<EventStream*>(cls);
  if (stream.greeted < greeting.size()) {
    const std::size_t part = std::min(max, greeting.size() - stream.greeted);
    std::memcpy(out, greeting.data() + stream.greeted, part);
    stream.greeted += part;
    return static_cast<ssize_t>(part);
  }
  std::size_t copied = 0;
  switch (stream.viewer->take(out, max, copied)) {
    case Viewer::Take::text: return static_cast<ssize_t>(copied);
    case Viewer::Take::nothing:
      return 0;  // suspended by the viewer's sleep hook until the feed queues more
    case Viewer::Take::ended: return MHD_CONTENT_READER_END_OF_STREAM;
    case Viewer::Take::dropped: break;
  }
  return MHD_CONTENT_READER_END_WITH_ERROR;  // the connection is cut at once
}

void end_stream(void* cls) {
  auto* stream = static_cast<EventStream*>(cls);
  stream->viewer->attach({});
  stream->feed.unsubscribe(stream->viewer);
  --stream->open_streams;
  delete stream;
}

}  // namespace

MHD_Response* event_stream_response(MHD_Connection* connection, FrameFeed& feed,
                                    std::shared_ptr<Viewer> viewer,
                                    std::atomic<int>& open_streams) {
  auto* stream = new EventStream{connection, feed, viewer, open_streams};
  ++open_streams;
  viewer->attach({connection, &suspend, &resume});
  MHD_Response* response = MHD_create_response_from_callback(MHD_SIZE_UNKNOWN, block_size,
                                                             &read_events, stream, &end_stream);
  if (response == nullptr) {
    end_stream(stream);
    return nullptr;
  }
  if (MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, event_stream_type) !=
          MHD_YES ||
      MHD_add_response_header(response, MHD_HTTP_HEADER_CACHE_CONTROL, "no-store") != MHD_YES ||
      MHD_add_response_header(response, MHD_HTTP_HEADER_CONNECTION, "close") != MHD_YES) {
    MHD_destroy_response(response);  // ends the stream through end_stream
    return nullptr;
  }
  return response;
}

}  // namespace sb::web
