#include "finance/InOutBankRules.h"

#include "core/documents/DocumentController.h"
#include "core/ledger/DocumentCounters.h"
#include "core/ledger/LedgerSupport.h"
#include "core/ledger/MoneyPostings.h"
#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"

using LedgerSupport::idValue;

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

bool isUniqueViolation(const QString& error) {
    return error.contains(S("unique"), Qt::CaseInsensitive);
}

} // namespace

InOutBankDocument::InOutBankDocument(TdmPublic& dm) : m_dm(dm) {}

QString InOutBankDocument::proposeNumber(const QDate& date) const {
    return ProposeBillNo(m_dm, InOutBankCounter, InOutBankPrefix, date);
}

void InOutBankDocument::clear(const QDate& today) {
    const InOutBankHeader kept = header;
    header = InOutBankHeader{};
    header.OutBankID = kept.OutBankID;
    header.InBankID = kept.InBankID;
    header.ManID = kept.ManID;
    header.InOutDate = today;
    header.InOutNo = proposeNumber(today);
    isNew = true;
}

bool InOutBankDocument::load(const QString& condition, const QVariant& key) {
    DataQuery query(m_dm.acnDB);
    if (!TdmPublic::ExecQuery(query,
                              S("SELECT InOutNo, InOutDate, InOutSum, OutBankID, InBankID, BillNo, "
                                "Remark, ManID, WholeNo FROM tabInOutBank WHERE ") +
                                  condition + S(" ORDER BY ID DESC LIMIT 1"),
                              {key}, 1) ||
        query.eof())
        return false;
    InOutBankHeader h;
    h.InOutNo = query.text(0);
    h.InOutDate = query.date(1);
    h.InOutSum = query.money(2);
    h.OutBankID = query.text(3);
    h.InBankID = query.text(4);
    h.BillNo = query.text(5);
    h.Remark = query.text(6);
    h.ManID = query.text(7);
    h.WholeNo = query.text(8);
    header = h;
    isNew = false;
    return true;
}

bool InOutBankDocument::loadByNo(const QString& number) {
    return load(S("InOutNo = ?"), number);
}

bool InOutBankDocument::loadBySerial(const QString& wholeNo) {
    return !wholeNo.isEmpty() && load(S("WholeNo = ?"), idValue(wholeNo));
}

QString InOutBankDocument::neighbour(const QString& position, int direction) const {
    DataQuery query(m_dm.acnDB);
    const QString sql = direction < 0
                            ? S("SELECT MAX(WholeNo) FROM tabInOutBank WHERE WholeNo < ?")
                            : S("SELECT MIN(WholeNo) FROM tabInOutBank WHERE WholeNo > ?");
    if (!TdmPublic::ExecQuery(query, sql, {idValue(position)}, 1) || query.eof() || query.isNull(0))
        return {};
    return query.text(0);
}

QString InOutBankDocument::newestSerial() const {
    DataQuery query(m_dm.acnDB);
    if (!TdmPublic::ExecQuery(query, S("SELECT MAX(WholeNo) FROM tabInOutBank"), {}, 1) ||
        query.eof() || query.isNull(0))
        return {};
    return query.text(0);
}

bool InOutBankDocument::checkSave() {
    refusedField = Field::None;
    auto refuse = [this](const QString& text, Field field) {
        refusedField = field;
        Prompt::warning(text);
        return false;
    };
    const InOutBankHeader& h = header;
    if (h.InOutNo.trimmed().isEmpty())
        return refuse(InOutBankText::NoNumber, Field::Number);
    if (isNew && !BillNoFree(m_dm, S("tabInOutBank"), S("InOutNo"), h.InOutNo))
        return refuse(InOutBankText::Duplicate, Field::Number);
    if (h.OutBankID.isEmpty())
        return refuse(InOutBankText::NoOutBank, Field::OutBank);
    if (h.InBankID.isEmpty())
        return refuse(InOutBankText::NoInBank, Field::InBank);
    // A negative transfer would drain the receiving account unchecked.
    if (h.InOutSum.isNegative())
        return refuse(InOutBankText::Negative, Field::Amount);
    if (!CheckBankMoney(m_dm, h.OutBankID, h.InOutSum, isNew ? QString() : h.WholeNo))
        return refuse(InOutBankText::Short, Field::Amount);
    return Prompt::askYesNo(InOutBankText::Question, Prompt::DefaultTitle, PromptIcon::Information);
}

bool InOutBankDocument::prepareSave() {
    if (!isNew)
        return true;
    const QList<qint64> drawn = AdvanceCounters(m_dm, {WholeNoCounter, InOutBankCounter});
    if (drawn.size() != 2) {
        Prompt::warning(InOutBankText::SaveFailed);
        return false;
    }
    m_drawnWholeNo = QString::number(drawn.at(0));
    return true;
}

bool InOutBankDocument::writeSave(DocumentController& controller) {
    InOutBankHeader& h = header;
    const QString wholeNo = isNew ? m_drawnWholeNo : h.WholeNo;
    if (!isNew) {
        if (!m_dm.ExecSql(S("DELETE FROM tabInOutBank WHERE WholeNo = ?"), {idValue(wholeNo)}) ||
            !DelMoney(m_dm, wholeNo))
            return false;
    }
    if (!BillNoFree(m_dm, S("tabInOutBank"), S("InOutNo"), h.InOutNo)) {
        controller.setFailureText(InOutBankText::Duplicate);
        refusedField = Field::Number;
        return false;
    }
    // Checked again inside the transaction: another transfer may have left the account meanwhile.
    if (!CheckBankMoney(m_dm, h.OutBankID, h.InOutSum)) {
        controller.setFailureText(InOutBankText::Short);
        refusedField = Field::Amount;
        return false;
    }
    if (!m_dm.ExecSql(S("INSERT INTO tabInOutBank (InOutNo, InOutDate, InOutSum, OutBankID, "
                        "InBankID, BillNo, Remark, ManID, WholeNo) VALUES (?, ?, ?, ?, ?, ?, ?, ?, "
                        "?)"),
                      {h.InOutNo, h.InOutDate, h.InOutSum.toVariant(), idValue(h.OutBankID),
                       idValue(h.InBankID), h.BillNo, h.Remark, h.ManID, idValue(wholeNo)})) {
        if (isUniqueViolation(m_dm.qryCom1.lastErrorText())) {
            controller.setFailureText(InOutBankText::Duplicate);
            refusedField = Field::Number;
        }
        return false;
    }
    const QString insert = S("INSERT INTO TabMoney (BankID, RecDate, Remark, SNumber, WholeNo) "
                             "VALUES (?, ?, ?, ?, ?)");
    const QString remark = S("银行存取款单[") + h.InOutNo;
    return m_dm.ExecSql(insert, {idValue(h.OutBankID), h.InOutDate, QString(remark + S("]支出")),
                                 (-h.InOutSum).toVariant(), idValue(wholeNo)}) &&
           m_dm.ExecSql(insert, {idValue(h.InBankID), h.InOutDate, QString(remark + S("]收入")),
                                 h.InOutSum.toVariant(), idValue(wholeNo)});
}

DocumentAction InOutBankDocument::saveAction(DocumentController& controller,
                                             std::function<void()> reload) {
    DocumentAction action;
    action.check = [this] { return checkSave(); };
    action.prepare = [this] { return prepareSave(); };
    action.write = [this, &controller] { return writeSave(controller); };
    action.done = [this, reload = std::move(reload)] {
        loadByNo(header.InOutNo);
        if (reload)
            reload();
    };
    action.failureText = InOutBankText::SaveFailed;
    action.successText = InOutBankText::Saved;
    return action;
}
