/*
 * Turns a document's reading notes into warning lines on standard error, either one line per note
 * or one per kind with a closing summary. Both ways build their text in a local string and send it
 * through a shared flush that empties the string for reuse. Groups point into the caller's vector
 * rather than copy notes, so it must not change during printing.
 */
#include "reading_notes.h"

#include <cstdio>

namespace rzxml_tool {

namespace {

constexpr std::size_t kPlacesShown = 3;

// Standard error is unbuffered: the lines go out in pieces this large,
// not one write each.
constexpr std::size_t kPiece = 1 << 16;

void Flush(std::string* out) {
    std::fwrite(out->data(), 1, out->size(), stderr);
    out->clear();
}

std::string Place(const rzxml::LineColumn& at) { return std::to_string(at.line) + ":" + std::to_string(at.column); }

// The notes of one kind, by the first.
struct Group {
    const rzxml::ReadingNote* first = nullptr;
    std::size_t count = 0;
    std::string places;
};

void PrintAll(const std::string& name, const std::vector<rzxml::ReadingNote>& notes) {
    std::string out;
    for (const rzxml::ReadingNote& note : notes) {
        out += name + ":" + Place(note.location) + ": warning: " + note.text() + "\n";
        // Tested after a whole line is added, so a piece can pass the limit but never splits a
        // line.
        if (out.size() >= kPiece) Flush(&out);
    }
    Flush(&out);
}

void PrintGrouped(const std::string& name, const std::vector<rzxml::ReadingNote>& notes) {
    std::vector<Group> groups;  // in the order of their first notes
    for (const rzxml::ReadingNote& note : notes) {
        Group* group = nullptr;
        for (Group& g : groups) {
            if (g.first->kind == note.kind) group = &g;
        }
        // Adding a group can move the others, so this pointer is good for the current note only.
        if (group == nullptr) group = &groups.emplace_back(Group{&note, 0, {}});
        // The count goes on past the limit while places stops: five notes give three places and
        // "and 2 more".
        if (++group->count <= kPlacesShown) group->places += (group->count > 1 ? ", " : "") + Place(note.location);
    }
    std::string out;
    for (const Group& group : groups) {
        // The counts are unsigned, so subtracting without the test would wrap for one or two
        // notes.
        const std::size_t more = group.count > kPlacesShown ? group.count - kPlacesShown : 0;
        out += name + ":" + Place(group.first->location) + ": warning: " + group.first->text() + " [" +
               rzxml::NoteKindName(group.first->kind);
        if (group.count > 1) {
            out += ": " + std::to_string(group.count) + " notes, at " + group.places +
                   (more > 0 ? " and " + std::to_string(more) + " more" : "");
        }
        out += "]\n";
    }
    if (!groups.empty()) {
        out += name + ": " + std::to_string(notes.size()) + (notes.size() == 1 ? " note" : " notes") + " of " +
               std::to_string(groups.size()) + (groups.size() == 1 ? " kind" : " kinds") +
               "; check --all lists every one\n";
    }
    Flush(&out);
}

}  // namespace

void PrintReadingNotes(const std::string& name, const std::vector<rzxml::ReadingNote>& notes, NotesOutput output) {
    switch (output) {
        case NotesOutput::Grouped: PrintGrouped(name, notes); break;
        case NotesOutput::All: PrintAll(name, notes); break;
        case NotesOutput::Quiet: break;
    }
}

}  // namespace rzxml_tool
