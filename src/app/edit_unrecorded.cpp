#include "app/edit_unrecorded.h"

#include <QtGui/private/qtextdocument_p.h>

namespace {

// The document's own switch for recording edits, the member that
// setUndoRedoEnabled sets after emptying the history. C++ lets an explicit
// instantiation name a private member, and only that; the friend hands the
// member pointer out. Tied to the Qt version the program is built with (the
// same on every platform), and the undo tests fail should it ever change.
template <bool QTextDocumentPrivate::*Member> struct RecordingSwitch {
    friend bool QTextDocumentPrivate::*recording_switch() { return Member; }
};
bool QTextDocumentPrivate::*recording_switch();
template struct RecordingSwitch<&QTextDocumentPrivate::undoEnabled>;

} // namespace

void edit_unrecorded(QTextDocument *document, const std::function<void()> &edit)
{
    bool &recording = QTextDocumentPrivate::get(document)->*recording_switch();
    const bool was = recording;
    recording = false;
    edit();
    recording = was;
}
