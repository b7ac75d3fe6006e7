#pragma once

#include "core/documents/SubTableDocument.h"
#include "core/platform/Money.h"

// The header of an order: a sub-table header with the delivery place, the
// settled flag and the amount.
struct OrderHeader : SubTableHeader {
    QString GoWhere;
    bool FinFlag = false; // every line delivered (or received)
    Money RecNum;
};

// Where an order lives: its header table keyed by OrderID and numbered by
// OrderNO with a serial, dated OrderTime and due RecDate; lines keyed to it
// by OrderID, whose delivered quantity FetchNum a new line writes as 0.
SubTableDesign OrderDesign(const QString& headerTable, const QString& lineTable, int counter,
                           const QString& prefix, const QString& duplicateText);

// Why a stored order must stay: `settledText` when its settled flag is set,
// the delete's failure text when the flag cannot be read, empty otherwise.
QString SettledOrderRefusal(const SubTableStore& store, const QString& id,
                            const QString& settledText);

// A sales or purchase order. The delivered quantity belongs to the documents
// that deliver (never written here), and the settled flag is written only
// when changed here: a delivery's audit may have set it meanwhile.
template <class Line, class Header> class OrderDocument : public SubTableDocument<Line, Header> {
    static_assert(std::is_base_of_v<OrderHeader, Header>);
    using Base = SubTableDocument<Line, Header>;

public:
    OrderDocument(TdmPublic& dm, SubTableDesign design, QString settledText)
        : Base(dm, withOrderColumns(std::move(design))), m_settledText(std::move(settledText)) {}

    bool loadedFinFlag = false;

    QString deleteRefusal() const {
        return SettledOrderRefusal(this->store(), this->id, m_settledText);
    }

protected:
    // The kind's columns besides the order's.
    virtual RowFields orderFields() const { return {}; }
    // Reads the kind's ownColumns (after the order's) from `column` on.
    virtual void readOrderHeader(const DataQuery& query, int column) {
        Q_UNUSED(query)
        Q_UNUSED(column)
    }
    virtual void clearOrder(const QDate& today) { Q_UNUSED(today) }

private:
    static SubTableDesign withOrderColumns(SubTableDesign design) {
        const QString own = design.ownColumns;
        design.ownColumns = QStringLiteral("h.GoWhere, h.FinFlag");
        if (!own.isEmpty())
            design.ownColumns += QStringLiteral(", ") + own;
        return design;
    }
    RowFields ownHeaderFields() const override {
        const Header& h = this->header;
        RowFields fields{{QStringLiteral("RecNum"), h.RecNum.toVariant()},
                         {QStringLiteral("GoWhere"), h.GoWhere}};
        if (this->isNew || h.FinFlag != loadedFinFlag)
            fields.append({QStringLiteral("FinFlag"), h.FinFlag ? 1 : 0});
        return fields + orderFields();
    }
    RowFields insertOnlyFields() const override {
        return {{QStringLiteral("SndFlag"), 0}, {QStringLiteral("StrikeFlag"), 0}};
    }
    void readOwnHeader(const DataQuery& query, int column) override {
        this->header.GoWhere = query.text(column);
        this->header.FinFlag = query.integer(column + 1) == 1;
        readOrderHeader(query, column + 2);
    }
    void clearOwn(const QDate& today) override {
        loadedFinFlag = false;
        clearOrder(today);
    }
    void loaded() override { loadedFinFlag = this->header.FinFlag; }

    QString m_settledText;
};
