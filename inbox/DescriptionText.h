#pragma once
// The collection's description text (<machine>_<stamp>.txt at the top of the archive):
// the collector's version line, then labelled lines (collection date, addresses,
// product in an unattended run, computer name, region), the subject and the problem text.
#include "Store.h"

#include <string>

namespace inbox {

// Parses the text as the collector writes it (8-bit, CR LF); texts come back as UTF-8.
// Lines it does not know are left in `raw` only.
Description ParseDescription(const std::string& bytes);

}  // namespace inbox
