/*
 * Applies the number rules of serial-paged documents and builds their save and delete actions.
 * SerialBillNumber proposes a number from its counter and prefix, checks it before the save, and
 * draws the serial outside the transaction. It checks the number again inside the transaction and
 * turns a unique-index failure into the duplicate message. The two builder functions assemble
 * DocumentAction values that the controller runs.
 */
#include "core/documents/SerialPagedRules.h"

#include "core/ledger/DocumentCounters.h"
#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"

bool IsUniqueViolation(const QString& error) {
    // The match is a case-insensitive substring search, so any error text containing "unique"
    // counts.
    return error.contains(QStringLiteral("unique"), Qt::CaseInsensitive);
}

SerialBillNumber::SerialBillNumber(TdmPublic& dm, const QString& table, const QString& column,
                                   int counter, const QString& prefix, Texts texts)
    : m_dm(dm), m_table(table), m_column(column), m_counter(counter), m_prefix(prefix),
      m_texts(std::move(texts)) {}

QString SerialBillNumber::propose(const QDate& date) const {
    return ProposeBillNo(m_dm, m_counter, m_prefix, date, BillNoStyle{true, true});
}

bool SerialBillNumber::acceptable(const QString& number, bool isNew) const {
    // The number is trimmed for both checks. The taken-number check applies only to new documents,
    // so a stored document keeps its own number.
    const QString trimmed = number.trimmed();
    if (trimmed.isEmpty()) {
        Prompt::warning(m_texts.noNumber);
        return false;
    }
    if (isNew && !BillNoFree(m_dm, m_table, m_column, trimmed)) {
        Prompt::warning(m_texts.duplicate);
        return false;
    }
    return true;
}

bool SerialBillNumber::draw() {
    // m_drawn is overwritten on every call, so after a failed draw drawnSerial() returns an empty
    // string.
    m_drawn = DrawWholeNoWithCounter(m_dm, m_counter);
    if (m_drawn.isEmpty()) {
        Prompt::warning(m_texts.failed);
        return false;
    }
    return true;
}

// Unlike acceptable, this shows no prompt; it leaves the duplicate text for the controller to
// report.
bool SerialBillNumber::stillFree(DocumentController& controller, const QString& number) const {
    if (BillNoFree(m_dm, m_table, m_column, number.trimmed()))
        return true;
    controller.setFailureText(m_texts.duplicate);
    return false;
}

void SerialBillNumber::explainFailure(DocumentController& controller) const {
    // This reads qryCom1's last error, so it must run before another statement uses qryCom1. Any
    // other failure keeps the controller's own failure text.
    if (IsUniqueViolation(m_dm.qryCom1.lastErrorText()))
        controller.setFailureText(m_texts.duplicate);
}

DocumentAction SerialBillSaveAction(std::function<bool()> check, std::function<bool()> prepare,
                                    std::function<bool()> write, std::function<void()> readBack,
                                    std::function<void()> show, const QString& failed) {
    DocumentAction action;
    action.check = std::move(check);
    action.prepare = std::move(prepare);
    action.write = std::move(write);
    // readBack is called unconditionally and must not be empty; show runs only when set.
    action.done = [readBack = std::move(readBack), show = std::move(show)] {
        readBack();
        if (show)
            show();
    };
    action.failureText = failed;
    action.successText = QStringLiteral("数据保存完毕!");
    return action;
}

DocumentAction SerialBillDeleteAction(std::function<bool()> check, std::function<bool()> write,
                                      std::function<void()> afterDelete) {
    // The delete action has no prepare step and no success text.
    DocumentAction action;
    action.check = std::move(check);
    action.write = std::move(write);
    action.failureText = QStringLiteral("删除失败！");
    action.done = std::move(afterDelete);
    return action;
}
