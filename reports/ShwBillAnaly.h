#pragma once

#include "core/platform/Money.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QStringList>
#include <QVector>
#include <QWidget>

class QComboBox;
class QMenu;
class QPlainTextEdit;
class QTableWidget;
class QToolButton;

// "应收帐款帐龄分析" / "应付帐款帐龄分析": for the chosen clients or
// suppliers, what is still open by age group counted back from a cut-off,
// with totals and each group's share. One window per kind.
class TfrmBillAnaly : public QWidget {
    Q_OBJECT
public:
    explicit TfrmBillAnaly(QWidget* parent = nullptr);

    void ShowAnalysis(bool payable, const QList<qint64>& ids, const QStringList& ranges,
                      const QStringList& limits, const QStringList& names, const QDateTime& cutOff);
    static QString BucketCaption(int bucket, const QList<int>& limits);
    // False when a read failed: the table then lists no parties.
    bool Compute();
    void FillGrid();
    void cbScopeChange(int index);
    void ShowTotalsFor(int party);
    void tbPreviewClick();
    void tbPrintClick();
    bool SavePdf(const QString& path);

    bool payable() const { return m_payable; }
    // The amount of a bucket (10: the total) of a party (its index among the
    // chosen; the count of parties: all of them).
    Money amount(int bucket, int party) const { return m_matrix[bucket][party]; }
    QTableWidget* grid() const { return m_grid; }
    QComboBox* scope() const { return m_scope; }
    QMenu* columnMenu() const { return m_columnMenu; }
    QPlainTextEdit* memo() const { return m_memo; }
    QToolButton* button(const QString& name) const;

private:
    void addAmounts(const QString& statement, const QVariantList& values, int sign, bool* ok);
    QString cellFigure(Money value) const;
    QString ratio(Money part, Money whole) const;
    QStringList titleLines() const;

    bool m_payable = false;
    QDateTime m_cutOff;
    QList<qint64> m_ids;
    QHash<qint64, int> m_partyIndex;
    QList<int> m_limits;
    QVector<QVector<Money>> m_matrix;
    QTableWidget* m_grid = nullptr;
    QComboBox* m_scope = nullptr;
    QMenu* m_columnMenu = nullptr;
    QPlainTextEdit* m_memo = nullptr;
    QList<QToolButton*> m_buttons;
    bool m_scopeLive = false;
};
