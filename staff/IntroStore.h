#pragma once

#include <QDate>
#include <QString>
#include <optional>

class TdmPublic;

// The recommendation table TabIntro: who recommended whom, and when. Every
// change is one transaction with its operation-log row.
namespace IntroStore {

inline const QString EditorCaption = QStringLiteral("推荐表编辑");
inline constexpr int RemarkLength = 50;

struct IntroRow {
    qint64 ID = 0;
    QString IntroID;
    QString IntroName;
    QString IntroedID;
    QString IntroedName;
    QDate IntrTime;
    QString Remark;
};

// The name of the person with that number; nullopt when there is none.
std::optional<QString> PersonName(TdmPublic& dm, const QString& code);
// The new row's ID; 0 when nothing was saved.
qint64 Insert(TdmPublic& dm, const IntroRow& row);
bool Update(TdmPublic& dm, const IntroRow& row);
bool Remove(TdmPublic& dm, qint64 id, const QString& introName);

} // namespace IntroStore
