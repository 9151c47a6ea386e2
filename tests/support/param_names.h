#ifndef MORVIK_TESTS_SUPPORT_PARAM_NAMES_H
#define MORVIK_TESTS_SUPPORT_PARAM_NAMES_H

#include <string>
#include <vector>

namespace morvik::testing {

// The distinct parameter names of a statement text in order of first use. Only parses the
// text: no database is opened.
std::vector<std::string> ParamNames(const std::string& sql);

}  // namespace morvik::testing

#endif
