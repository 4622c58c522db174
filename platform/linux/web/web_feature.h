#pragma once
// The --web ADDRESS:PORT host feature: one call where the host starts its features, one where
// it stops them.

#include <memory>

#include "support/host_context.h"
#include "web/web_view.h"

namespace sb {

// Without --web returns null. Otherwise serves the audience view on its own threads and tells
// the operator where; when the address cannot be used, says why and returns null: the program
// runs on without the view. A view that later stops itself (no memory) says so on the notice
// line, and the match goes on.
std::unique_ptr<web::WebView> start_web_view(HostContext& context);

// Ends the view's streams and threads; after the host has published the final snapshot, so
// that every viewer sees the program's end.
void stop_web_view(std::unique_ptr<web::WebView>& view);

}  // namespace sb
