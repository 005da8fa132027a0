// Text set for roff, the language of manual pages.
#ifndef KORVAN_PACKAGING_ROFF_H_
#define KORVAN_PACKAGING_ROFF_H_

#include <string>
#include <string_view>

namespace packaging {

// `text` as roff prints it literally: "\" becomes "\e", "-" becomes "\-" (a
// minus sign, so that names and options copy as typed), and a line that
// would start with "." or "'" is guarded with "\&".
std::string Roff(std::string_view text);

}  // namespace packaging

#endif  // KORVAN_PACKAGING_ROFF_H_
