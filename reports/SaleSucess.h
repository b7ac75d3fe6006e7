#pragma once

#include "core/platform/Money.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QWidget>

class DateInput;
class QAction;
class QComboBox;
class QMenu;
class QTableWidget;
class QToolButton;

// One entry of the choice list: an organisation unit or a person.
struct MangeRec {
    QString id;
    QString name;
    int level = 0;      // the unit's GradeNo
    bool exact = false; // a person: exactly that staff number
};

// One row of either grid: a salesman (or a unit) and its figures.
struct SalerGrade {
    QString id;
    QString name;
    Money sales;
    Money collected;
    Money returned;
    double rate = 0; // collected / sales, 0 without sales
};

// "业务员(部门)业绩汇总": each salesman's sales, collections and returns of a
// period for a chosen unit or person, and on demand the same summed per
// organisation unit of one level. Reversed bills and return lines count in
// no figure.
class TfrmSaleSucess : public QWidget {
    Q_OBJECT
public:
    explicit TfrmSaleSucess(QWidget* parent = nullptr);

    // "重新计算(F5)".
    void Recalculate();
    // The units of a level, each with the figures of its salesmen.
    void SummariseByGrade(int level);
    // Sorts a grid's rows by a key of its sort menu; every sort reverses
    // the direction of the one before, across both grids.
    void SortSalesmen(int key);
    void SortUnits(int key);
    // Opens the salesman detail of the row for the period.
    void OpenDetail(int row);
    // Preview of the salesman (false) or unit (true) report.
    void Preview(bool units);
    bool SavePdf(bool units, const QString& path);

    QComboBox* cbPost = nullptr;
    DateInput* dtpFrom = nullptr;
    DateInput* dtpTo = nullptr;
    QMenu* gradeMenu = nullptr;
    QMenu* previewMenu = nullptr;
    QWidget* plTotal = nullptr;
    QTableWidget* sgSaler = nullptr;
    QTableWidget* sgTotal = nullptr;
    const QList<MangeRec>& entries() const { return m_entries; }
    const QList<SalerGrade>& salesmen() const { return m_salesmen; }
    const QList<SalerGrade>& units() const { return m_units; }
    // "     85.50%": the rate as the grids and reports show it.
    static QString RateText(double rate);

private:
    void FillChoiceCombo();
    void BuildGradeMenu();
    bool LoadSalesmen(const MangeRec& entry);
    void showSalesmen();
    void showUnits();
    void sortRows(QList<SalerGrade>& rows, int key, bool units);
    QStringList titleLines(bool units) const;

    QList<MangeRec> m_entries;
    QList<SalerGrade> m_salesmen;
    QList<SalerGrade> m_units;
    QDate m_from;
    QDate m_to;
    QString m_dateLine;
    QString m_entryText;
    // Shared by both grids; the first sort after opening is ascending.
    bool m_ascending = false;
    QMenu* m_salerSort = nullptr;
    QMenu* m_unitSort = nullptr;
    QAction* m_unitPreview = nullptr;
};
