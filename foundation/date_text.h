// Parsers of date texts: HTTP date headers (the three HTTP/1.1 forms, always UTC; and their writer) and the
// 'YYYY-MM-DD hh:mm:ss' texts that panels and dialogs exchange (local time).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/clock.h"

namespace Vantir {

// Unix seconds of an HTTP date ("Sun, 06 Nov 1994 08:49:37 GMT", "Sunday, 06-Nov-94 08:49:37 GMT"
// or "Sun Nov  6 08:49:37 1994"), or -1 when the text is not a valid date in one of these forms.
int64_t ParseHttpDate(const std::string& text);

// The HTTP date of Unix seconds, "Sun, 06 Nov 1994 08:49:37 GMT": English day and month names
// whatever the process locale. Empty when the time cannot be converted to a calendar date.
std::string FormatHttpDate(int64_t unixSeconds);

// Value of the first (last) run of decimal digits, or -1 when there is none. A run too large for
// an int32 gives 2147483647.
int32_t LeadingNumber(const std::string& text);
int32_t TrailingNumber(const std::string& text);

// Clears both vectors, then fills `dates` from the pieces of `text` between date separators and
// `times` from the pieces between time separators (first piece: its last number; later pieces:
// their first number; pieces without digits are skipped). A text that holds no date (time)
// separator gives no date (time) fields.
void SplitDateTimeFields(const std::string& text, std::vector<int32_t>& dates, std::vector<int32_t>& times,
                         const std::string& dateSep, const std::string& timeSep);

// Local time of a "Y-M-D h:m:s" text; missing parts default to 1970, 1, 1 and 0, 0, 0.
Time ParseDateTime(const std::string& text);
// The local "YYYY-MM-DD hh:mm:ss" text of Unix seconds, as ParseDateTime reads it back; empty when
// the seconds are not finite or beyond any calendar (over 1e15 in magnitude).
std::string FormatDateTime(double unixSeconds);

}  // namespace Vantir
