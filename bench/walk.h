// A document-order walk over any linked tree, without recursion, so the
// peers' trees are counted the same way at any depth.
#ifndef RZXML_BENCH_WALK_H
#define RZXML_BENCH_WALK_H

namespace bench {

// Visits root and every node below it. firstChild, nextSibling and parent
// give a node's neighbours, or a value that tests false when there is none.
template <class Node, class FirstChild, class NextSibling, class Parent, class Visit>
void VisitSubtree(Node root, FirstChild firstChild, NextSibling nextSibling, Parent parent, Visit visit) {
    Node node = root;
    while (node) {
        visit(node);
        if (Node child = firstChild(node)) {
            node = child;
            continue;
        }
        while (node != root && !nextSibling(node)) node = parent(node);
        if (node == root) return;
        node = nextSibling(node);
    }
}

}  // namespace bench

#endif
