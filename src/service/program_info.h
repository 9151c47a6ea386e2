#ifndef MORVIK_SERVICE_PROGRAM_INFO_H
#define MORVIK_SERVICE_PROGRAM_INFO_H

#include <filesystem>
#include <string>

namespace morvik {

// The running executable's path (from /proc/self/exe).
std::filesystem::path ExecutablePath();
// The folder of the running executable: every file the service keeps lives below it.
std::filesystem::path ProgramFolder();
// The executable's file name without folder and extension.
std::string ExecutableBaseName();
// True when a debugger (tracer) is attached: TracerPid of /proc/self/status is not 0.
bool IsDebuggerAttached();
// The compiled-in version of this program as ten digits: major, minor, release padded to two
// digits and build padded to four (1.2.3.45 -> "0102030045"). For a path other than the
// running executable (or "") there is no version resource on this platform: empty text.
std::string GetFileVersionText(const std::string& path = "");
// Writes text to a file in the program folder when a debugger is attached (diagnostic dumps);
// never throws.
void SaveDebugDump(const std::string& fileName, const std::string& text) noexcept;

}  // namespace morvik

#endif
