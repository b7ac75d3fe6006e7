#pragma once

#include "core/documents/StoredDocumentCheck.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <optional>

class TdmPublic;

// What a document is at the moment: a new one being typed, a stored one, or a
// stored one that is audited and may only be viewed, printed, paged and un-audited.
enum class DocumentState { New, Saved, Audited };

// The values a window shows, as texts, to tell later whether the user changed
// anything. A new document compares only its lines: its header is the
// defaults the window put there.
struct DocumentSnapshot {
    QStringList header;
    QList<QStringList> rows;
};

// One database action of a document (save, delete, audit): checks that may
// refuse it and talk to the user, the counters drawn before the transaction
// (they commit on their own; a serial drawn by a failed save stays used), the
// writes that run inside one transaction, and what follows success. A step
// that fails says why to the user itself, except a failed write: the
// controller rolls everything back and says `failureText`. Every action the
// controller runs first finds, inside its transaction with the header row
// held, that the stored document is still the one the window read
// (StoredDocumentCheck), else it is refused with that check's text.
struct DocumentAction {
    std::function<bool()> check;   // false: refused, nothing written
    std::function<bool()> prepare; // outside the transaction; false: stop
    std::function<bool()> write;   // inside the transaction
    std::function<void()> done;    // after the commit
    // Said when the write or the commit failed; empty says nothing.
    QString failureText = QStringLiteral("数据保存失败!");
    // Said after done() when not empty.
    QString successText;
    // Asked after a failed write has been rolled back: a write that found a
    // reason to refuse (another user got there first, a batch ran short) says
    // it here and answers true, and `failureText` is not said.
    std::function<bool()> explainRefusal;
    // The action reads the stored document itself and acts on it whole,
    // whatever the window showed (an order's delete by its number): only a
    // document gone or audited since refuses it.
    bool actsOnStored = false;
};

// The frame every document window stands on, without widgets: its state,
// the snapshot and the save question, paging to the prior and next
// document, and save, delete and audit each as one transaction. A window
// fills in the steps and wires its controls to the controller; tests drive
// the controller directly.
class DocumentController : public QObject {
    Q_OBJECT
public:
    explicit DocumentController(TdmPublic& dm, QObject* parent = nullptr);

    TdmPublic& dm() const { return m_dm; }

    DocumentState state() const { return m_state; }
    void setState(DocumentState state);
    bool isNew() const { return m_state == DocumentState::New; }
    bool isAudited() const { return m_state == DocumentState::Audited; }
    // Editing commands (save, retry, delete, line commands) are offered.
    bool canEdit() const { return m_state != DocumentState::Audited && !m_imported; }

    // A document an import brought from another set belongs to that set:
    // here it is read, printed and paged like an audited one, and every
    // action on it (save, delete, audit, withdrawal) is refused with
    // ImportedText. `row` names the stored document shown; whether it is
    // another set's is read again with every snapshot (every load) and,
    // for an action, inside the action's transaction.
    void setStoredRow(std::function<DocumentHeaderRow()> row) { m_storedRow = std::move(row); }
    bool isImported() const { return m_imported; }
    // Before a window's own steps of an editing command (a delete's question,
    // its reload): canEdit(), saying ImportedText for another set's document.
    bool mayEdit();
    // The stored document shown (an empty key for a new one).
    DocumentHeaderRow storedRow() const {
        return m_storedRow ? m_storedRow() : DocumentHeaderRow{};
    }
    static const QString ImportedText;
    // Said when an action's transaction met another clerk's on every try.
    static const QString ConcurrentSaveText;
    // Tries of an action's transaction that meets another clerk's.
    static constexpr int WriteAttempts = 4;

    // A window still open on a document another clerk changed: every load
    // (takeSnapshot) and every action that wrote fingerprints the stored row
    // shown; every action (save, delete, audit, withdrawal) reads it again
    // inside its transaction, with the header row held, and refuses with
    // StoredDocumentCheck::text (deleted, reversed, audited or changed
    // since), nothing written. A delete refuses a stored audited document
    // whatever the window read: its audit booked what the delete would leave.
    // Fingerprints the stored row as it stands now, for a window that wrote
    // it without the controller.
    void takeFingerprint();
    // Inside a transaction the caller runs: holds the stored row and tells
    // what changed since the fingerprint.
    StoredChange storedChange() const;

    // Change detection.
    void setSnapshotSource(std::function<DocumentSnapshot()> source);
    void takeSnapshot();
    bool hasChanged() const;

    // The save question before a command that leaves the document: true to go
    // on. Yes goes on only when the save succeeded; Cancel stops.
    void setSaveQuestion(const QString& text) { m_saveQuestion = text; }
    // A window whose Yes means "let me save it myself": Yes stops like
    // Cancel, nothing is saved, and the question's default button is No.
    void setSaveQuestionStopsOnYes(bool stops) { m_stopsOnYes = stops; }
    bool askSaveChanges();

    // Paging: `load` shows the document before (-1) or after (+1) the current
    // one and answers whether there was one.
    void setPagingLoader(std::function<bool(int direction)> load);
    // Asks to save first; false when the user stopped or nothing was found.
    bool showPriorNext(int direction);
    bool canPrior() const { return m_canPrior; }
    bool canNext() const { return m_canNext; }
    void setPaging(bool prior, bool next);

    void setSaveAction(DocumentAction action) { m_save = std::move(action); }
    // Runs before every save, ahead of the window's own checks: the window's
    // typed texts are checked once for every kind of document.
    void setInputCheck(std::function<bool()> check) { m_inputCheck = std::move(check); }
    void setDeleteAction(DocumentAction action) { m_delete = std::move(action); }
    bool save();
    bool deleteDocument();
    // A delete pressed on a document that its reload showed audited by
    // another clerk meanwhile: says so (StoredText::Audited); false.
    bool refuseAuditedSince();
    // Any other action (audit, withdrawal) run the same way.
    bool run(const DocumentAction& action);
    // A write step that knows better why it failed (a duplicate number) says
    // so through this instead of the action's failure text.
    void setFailureText(const QString& text) { m_failureText = text; }
    const QString& failureText() const { return m_failureText; }

    // Inside a save's write step: the UPDATE of the stored document's header
    // row. One that touches no row finds the document deleted by another
    // clerk since it was read: the write fails, the whole save rolls back
    // (lines, money and flags written before it too) and the clerk is told
    // StoredText::Deleted, whichever other refusal the action would explain.
    // Mode 1 runs an UPDATE ... RETURNING: no row back is a row gone.
    bool updateStoredHeader(const QString& statement, const QVariantList& values, int mode = 0);
    // The same for a save that writes the stored header again as a new row:
    // the DELETE of the old one must remove a row, or the document was
    // deleted by another clerk and the save is refused the same way rather
    // than making the document again.
    bool deleteStoredHeader(const QString& statement, const QVariantList& values);
    // The same refusal for a header written by other means that found its
    // stored row gone: answers false, for the write step to return.
    bool refuseDeletedHeader();

signals:
    void stateChanged(DocumentState state);
    // The window has just shown a document (new, loaded or saved) as it stands.
    void snapshotTaken();
    void pagingChanged(bool prior, bool next);

private:
    // Whether the stored row shown is another set's: false for a new
    // document or a table an import does not fill; nullopt when unreadable.
    std::optional<bool> readImported() const;
    bool refuseImported();
    // Runs `action` after the stored-row check inside its transaction;
    // `refuseAudited` for a delete.
    bool runAction(const DocumentAction& action, bool refuseAudited);

    TdmPublic& m_dm;
    DocumentState m_state = DocumentState::New;
    std::function<DocumentSnapshot()> m_snapshotSource;
    DocumentSnapshot m_snapshot;
    QString m_saveQuestion;
    bool m_stopsOnYes = false;
    std::function<bool(int)> m_pagingLoader;
    DocumentAction m_save;
    std::function<bool()> m_inputCheck;
    DocumentAction m_delete;
    std::function<DocumentHeaderRow()> m_storedRow;
    bool m_imported = false;
    StoredDocumentCheck m_stored;
    bool m_canPrior = true;
    bool m_canNext = true;
    QString m_failureText;
    // Set by refuseDeletedHeader: the save's header row was gone.
    bool m_headerGone = false;
};
