#pragma once
// Texts for the terminal broken at blanks, never inside a word: below the console, and on the
// plain terminal before the console is drawn and after it is gone, where the terminal itself
// would break a long line wherever its width ends.

#include <cstdio>
#include <string>
#include <vector>

namespace sb {

// The characters (UTF-8 code points) of a text.
int code_points(const std::string& text);

// A text broken at blanks into lines of at most `columns` characters; the lines after the first
// are indented by two blanks. A word longer than a line is broken.
std::vector<std::string> wrap_text(const std::string& text, int columns);

// Writes the text as lines on a stream: wrapped at the width of the terminal where the stream
// is one, as it stands otherwise (a file, a pipe).
void write_wrapped(std::FILE* stream, const std::string& text);

}  // namespace sb
