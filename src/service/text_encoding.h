#ifndef MORVIK_SERVICE_TEXT_ENCODING_H
#define MORVIK_SERVICE_TEXT_ENCODING_H

#include <string>

namespace morvik {

// Texts are UTF-8 inside the program; the host's ANSI code page is Windows-1252. These convert
// at the edges (log file, HTTP answers declared iso-8859-1, large objects stored as bytes).

// UTF-8 -> Windows-1252; a character that Windows-1252 lacks becomes "?", and so does an
// invalid UTF-8 sequence.
std::string Utf8ToAnsi(const std::string& utf8);
// Windows-1252 -> UTF-8 (the five undefined bytes become "?").
std::string AnsiToUtf8(const std::string& ansi);

}  // namespace morvik

#endif
