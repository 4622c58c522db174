#pragma once
// One viewer's Server-Sent Events as an HTTP response. The library asks for the stream's next
// bytes when the connection can take them; while the viewer's queue is empty the connection is
// suspended, so that it costs nothing until the feed queues the next frame and resumes it.

#include <atomic>
#include <memory>

#include "web/frame_feed.h"

struct MHD_Connection;
struct MHD_Response;

namespace sb::web {

// The response streaming the viewer's events on this connection, starting with "retry: 1000"
// (a browser that loses the stream asks again after a second). When the library is done with
// it the viewer is unsubscribed and open_streams counts one less. nullptr when the library
// could not make it; the viewer is then unsubscribed already.
MHD_Response* event_stream_response(MHD_Connection* connection, FrameFeed& feed,
                                    std::shared_ptr<Viewer> viewer, std::atomic<int>& open_streams);

}  // namespace sb::web
