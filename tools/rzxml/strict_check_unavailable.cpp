// check --strict where the tool is built without Expat (the Windows build:
// there is no Expat for mingw-w64 to link): the check cannot be made, and
// the verdict says so rather than pass or fail the document.
#include "strict_check.h"

namespace rzxml_tool {

StrictVerdict CheckWellFormed(std::u16string_view) {
    StrictVerdict verdict;
    verdict.checked = false;
    return verdict;
}

}  // namespace rzxml_tool
