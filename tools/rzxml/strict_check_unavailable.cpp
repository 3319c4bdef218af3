// check --strict where the tool is built without Expat (the Windows build:
// there is no Expat for mingw-w64 to link): the check cannot be made, and
// says so rather than pass the document.
#include "strict_check.h"

namespace rzxml_tool {

StrictVerdict CheckWellFormed(std::u16string_view) {
    StrictVerdict verdict;
    verdict.wellFormed = false;
    verdict.line = 1;
    verdict.column = 1;
    verdict.reason = "check --strict needs Expat, which this build of the tool lacks";
    return verdict;
}

}  // namespace rzxml_tool
