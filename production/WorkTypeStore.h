#pragma once

#include <QList>
#include <QString>
#include <optional>

class TdmPublic;

// One piece-work trade (TabWorkType) as the trade tree carries it.
struct WorkTypeRow {
    QString id;
    QString name;
    QString remark;
    QString wholeNo;
};

// The piece-work trades, without widgets. Each write is one transaction; the
// serial of a new trade is drawn before it.
class WorkTypeStore {
public:
    explicit WorkTypeStore(TdmPublic& dm) : m_dm(dm) {}

    // Every trade in the order the table gives them; nullopt when unreadable.
    std::optional<QList<WorkTypeRow>> load() const;
    // The new trade with its ID and serial; nullopt when it was not written.
    std::optional<WorkTypeRow> add(const QString& name, const QString& remark);
    bool change(const WorkTypeRow& row);

    enum class Removal { Removed, UsedBySteps, Failed };
    // A trade that piece-work steps name stays: they would point at nothing.
    Removal remove(const QString& wholeNo);

private:
    TdmPublic& m_dm;
};
