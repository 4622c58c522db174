#pragma once
// The page's files (the HTML, its script and its style), built into the program.

#include <span>
#include <string_view>

namespace sb::web {

struct EmbeddedFile {
  std::string_view path;  // where it is served: "/" for the page itself
  std::string_view content_type;
  std::string_view body;
};

std::span<const EmbeddedFile> embedded_page();

}  // namespace sb::web
