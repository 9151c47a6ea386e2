#ifndef MORVIK_SERVICE_LOG_H
#define MORVIK_SERVICE_LOG_H

#include <string>

namespace morvik {

// Diagnostic log: one file a day, log/YYYYMMDD_<executable base name>.log in the program
// folder, Windows-1252 with CR LF line ends. Appends are serialised across threads. Both
// calls also send "<date-time> - <text>" to standard error (the debugger channel) and never
// throw: a line that cannot be written is dropped.

// Writes "HH:MM:SS.mmm - <text>".
void WriteLog(const std::string& text) noexcept;
// Writes "HH:MM:SS.mmm[NFSE] - <text>" (the service module's own lines).
void WriteServiceLog(const std::string& text) noexcept;

}  // namespace morvik

#endif
