// rzxml through its public interface only, as a host links it.
#include <vector>

#include "libraries.h"
#include "rzxml.hpp"
#include "rzxml_walk.h"

namespace bench {
namespace {

// Owns a parsed root and frees it on destruction, so a root must be given to one RzxmlTree only.
class RzxmlTree : public Tree {
public:
    explicit RzxmlTree(RZXMLElement* root) : root_(root) {}
    ~RzxmlTree() override { DeleteRZXMLElement(root_); }

    Counts Count() override { return RzxmlCount(root_); }

    std::size_t Write() override {
        const int32_t length = root_->GetSerializedLength();
        // One unit more than the reported length. The buffer stays with the tree, so repeated
        // writes of the same length allocate nothing here.
        buffer_.resize(static_cast<std::size_t>(length) + 1);
        return static_cast<std::size_t>(root_->ToString(buffer_.data())) * sizeof(char16_t);
    }

    // The copy is deleted at once and root_ stays as it was, so this can be repeated.
    void CopyAndFree() override { DeleteRZXMLElement(CreateRZXMLElement(root_)); }

private:
    RZXMLElement* root_;
    std::vector<char16_t> buffer_;
};

}  // namespace

// The caller owns the returned root and frees it with DeleteRZXMLElement. The length is passed as
// int32_t, so the text must have fewer than 2^31 units.
RZXMLElement* RzxmlParse(const std::u16string& text) {
    RZXMLElement* root = CreateRZXMLElement(nullptr);
    if (root == nullptr) return nullptr;
    int32_t position = 0;
    if (!root->Parse(text.c_str(), &position, static_cast<int32_t>(text.size()))) {
        DeleteRZXMLElement(root);
        return nullptr;
    }
    return root;
}

Counts RzxmlCount(RZXMLElement* root) {
    Counts counts;
    // An explicit stack instead of recursion, so deeply nested documents do not use up the call
    // stack. The root must not be null.
    std::vector<RZXMLElement*> pending{root};
    while (!pending.empty()) {
        RZXMLElement* element = pending.back();
        pending.pop_back();
        // An element without a tag is not counted, but its children are still visited.
        if (element->tag != nullptr) {
            const std::string name = rzxml::Element(element).name();
            counts.Element(name.data(), name.size());
            for (RZXMLAttribute* a = element->tag->firstAttribute; a != nullptr; a = a->next) {
                const std::string attributeName = rzxml::Attribute(a).name();
                const std::string value = rzxml::Attribute(a).value();
                counts.Attribute(attributeName.data(), attributeName.size(), value.data(), value.size());
            }
        }
        // Last child first, so the stack hands them out in document order.
        for (int32_t i = element->childCount; i-- > 0;) pending.push_back(element->children[i]);
    }
    return counts;
}

// readsUtf8 keeps its default of false, as parse takes the UTF-16 text. A refused text gives a
// null tree.
Library RzxmlLibrary() {
    Library library;
    library.name = "rzxml (UTF-16)";
    library.key = "rzxml";
    library.writes = "UTF-16";
    library.copies = true;
    library.parse = [](const Document& document) -> std::unique_ptr<Tree> {
        RZXMLElement* root = RzxmlParse(document.utf16);
        if (root == nullptr) return nullptr;
        return std::make_unique<RzxmlTree>(root);
    };
    return library;
}

}  // namespace bench
