#include "libraries.h"

namespace bench {

std::vector<Library> AllLibraries() {
    return {RzxmlLibrary(),  PugixmlUtf16Library(), PugixmlUtf8Library(), RapidxmlLibrary(),
            Tinyxml2Library(), Libxml2Library(),     XercesLibrary(),      ExpatLibrary()};
}

}  // namespace bench
