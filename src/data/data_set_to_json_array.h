#ifndef MORVIK_DATA_DATA_SET_TO_JSON_ARRAY_H
#define MORVIK_DATA_DATA_SET_TO_JSON_ARRAY_H

#include <string>

#include "data/query.h"

namespace morvik {

// The rows of an open query as the text of a JSON object with one array member (name, or
// "data" when empty), in the exact CR LF layout the panel reads:
//   { "name": [CR LF {"COL":value, CR LF "COL":value} CR LF ,{...} CR LF CR LF ]}
// 32-bit integers, floats and decimals of up to 18 digits (and money) are numbers ("" when
// NULL); date-times are "yyyy-mm-ddThh:mm:ss"; everything else is quoted with JsonQuote.
// Moves the query to its first row and walks it to the end. Under a debugger the text is also
// saved to Consulta.json in the program folder. Throws std::runtime_error
// "Error na geração do arquivo json " + cause.
std::string DataSetToJsonArray(Query& rows, const std::string& name = "");

}  // namespace morvik

#endif
