#include "terminal/board_drawing.h"

#include <algorithm>

#include "board/face_text.h"

namespace sb {

BoardDrawing::BoardDrawing(uint8_t positions, std::string label)
    : label_(std::move(label)), seen_(positions, 0), shown_(positions, 0) {}

bool BoardDrawing::update(std::span<const uint8_t> displayed) {
  if (std::equal(displayed.begin(), displayed.end(), seen_.begin(), seen_.end())) return false;
  std::copy(displayed.begin(), displayed.end(), seen_.begin());
  std::lock_guard<std::mutex> guard(mutex_);
  shown_ = seen_;  // the same size: no allocation
  ++version_;
  return true;
}

bool BoardDrawing::draw_if_changed(std::string& text) {
  std::vector<uint8_t> shown;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    if (version_ == drawn_version_) return false;
    drawn_version_ = version_;
    shown = shown_;
  }
  text = render(shown);  // outside the lock: the tick never waits for a drawing
  return true;
}

void BoardDrawing::measure(int& columns, int& rows) const {
  const std::string text = render(std::vector<uint8_t>(seen_.size(), 0));
  columns = 0;
  rows = 0;
  std::size_t start = 0;
  for (std::size_t end = text.find('\n'); end != std::string::npos;
       start = end + 1, end = text.find('\n', start)) {
    columns = std::max(columns, static_cast<int>(end - start));
    ++rows;
  }
}

std::string BoardDrawing::render(std::span<const uint8_t> displayed) const {
  return label_ + "\n" + render_board_text(displayed);
}

}  // namespace sb
