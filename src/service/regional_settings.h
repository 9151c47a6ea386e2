#ifndef MORVIK_SERVICE_REGIONAL_SETTINGS_H
#define MORVIK_SERVICE_REGIONAL_SETTINGS_H

#include <string>

namespace morvik {

// The host's regional formats: how dates, times and numbers are written and read where the
// service follows the host's locale. Brazilian by default; tests also use the English form.
struct RegionalSettings {
  char decimalSeparator = ',';
  char thousandSeparator = '.';
  char dateSeparator = '/';
  // Field order of the short date: "dmy" (dd/mm/yyyy) or "mdy" (mm/dd/yyyy).
  std::string shortDateOrder = "dmy";
  char timeSeparator = ':';

  static RegionalSettings Brazilian();
  static RegionalSettings English();

  // The process-wide settings (Brazilian unless changed); safe to read from any thread.
  static const RegionalSettings& Current();
  // Replaces the process-wide settings; call before other threads start (start-up, tests).
  static void SetCurrent(const RegionalSettings& settings);
};

}  // namespace morvik

#endif
