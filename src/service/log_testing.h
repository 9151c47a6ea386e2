#ifndef MORVIK_SERVICE_LOG_TESTING_H
#define MORVIK_SERVICE_LOG_TESTING_H

// For tests only: lets a test point the diagnostic log at a folder of its own, so that test
// processes running side by side do not share one log file.

#include <filesystem>

namespace morvik {

// Makes WriteLog and WriteServiceLog write their files into `folder` instead of the program
// folder's "log"; an empty path restores the program folder. Thread-safe.
void SetLogFolderForTesting(const std::filesystem::path& folder);

}  // namespace morvik

#endif
