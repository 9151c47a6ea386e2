/*
 * Keeps one process-wide RegionalSettings, created Brazilian on first use, and builds the two
 * preset forms. Current returns a reference to that object and SetCurrent overwrites it in place,
 * so references taken earlier see the new values.
 */
#include "service/regional_settings.h"

namespace morvik {

namespace {

// Written only before other threads exist (start-up, tests), so readers need no lock.
RegionalSettings& ProcessSettings() {
  static RegionalSettings settings = RegionalSettings::Brazilian();
  return settings;
}

}  // namespace

RegionalSettings RegionalSettings::Brazilian() {
  RegionalSettings rs;
  rs.decimalSeparator = ',';
  rs.thousandSeparator = '.';
  rs.dateSeparator = '/';
  rs.shortDateOrder = "dmy";
  rs.timeSeparator = ':';
  return rs;
}

// Swaps the decimal and thousands separators of the Brazilian form and puts the month before the
// day.
RegionalSettings RegionalSettings::English() {
  RegionalSettings rs;
  rs.decimalSeparator = '.';
  rs.thousandSeparator = ',';
  rs.dateSeparator = '/';
  rs.shortDateOrder = "mdy";
  rs.timeSeparator = ':';
  return rs;
}

const RegionalSettings& RegionalSettings::Current() { return ProcessSettings(); }

void RegionalSettings::SetCurrent(const RegionalSettings& settings) {
  ProcessSettings() = settings;
}

}  // namespace morvik
