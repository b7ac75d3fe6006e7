#pragma once

#include "core/documents/DocumentController.h"

#include <QDate>
#include <QString>
#include <functional>

class TdmPublic;

// True when a database error says a unique index turned a row away.
bool IsUniqueViolation(const QString& error);

// The number of a document paged by serial (the stock count, the assembly):
// prefix + "yymmdd" + "-" + its counter row plus one, proposed when a new
// document starts; checked before the save and again inside it; serial and
// counter drawn on their own before the save, so a failed save leaves a gap,
// never a number twice.
class SerialBillNumber {
public:
    struct Texts {
        QString duplicate;
        QString noNumber = QStringLiteral("编号不能为空!");
        QString failed = QStringLiteral("数据保存失败!");
    };
    // Table and column come from the window's code, never from input.
    SerialBillNumber(TdmPublic& dm, const QString& table, const QString& column, int counter,
                     const QString& prefix, Texts texts);

    QString propose(const QDate& date) const;
    // Before the save: an empty number, or a new document's number that is
    // taken, is refused with its message. A lookup that fails counts as
    // taken: better refused than doubled.
    bool acceptable(const QString& number, bool isNew) const;
    // Outside the save's transaction: a new serial and the counter moved on;
    // false (and the failure said) when either fails.
    bool draw();
    const QString& drawnSerial() const { return m_drawn; }
    // Inside the save's transaction: the other clerk who took the number
    // since is answered with the duplicate message.
    bool stillFree(DocumentController& controller, const QString& number) const;
    // After a refused statement: a unique index that turned it away means
    // the number was taken after all.
    void explainFailure(DocumentController& controller) const;

private:
    TdmPublic& m_dm;
    QString m_table;
    QString m_column;
    int m_counter;
    QString m_prefix;
    Texts m_texts;
    QString m_drawn;
};

// The save of such a document: check, prepare (outside) and write (inside
// one transaction); after the commit the document is read back by its
// number (`readBack`) and the window shows it (`show`, may be empty).
DocumentAction SerialBillSaveAction(std::function<bool()> check, std::function<bool()> prepare,
                                    std::function<bool()> write, std::function<void()> readBack,
                                    std::function<void()> show,
                                    const QString& failed = QStringLiteral("数据保存失败!"));
// Its delete: one transaction, then a new document.
DocumentAction SerialBillDeleteAction(std::function<bool()> check, std::function<bool()> write,
                                      std::function<void()> afterDelete);
