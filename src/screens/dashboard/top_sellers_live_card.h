#pragma once

// The top sellers card: the branch's ten best-selling items of today, the
// week or the month, as the backend ranks them, with units, revenue and the
// change in units.

#include "screens/dashboard/dashboard_card_shell.h"
#include "screens/dashboard/dashboard_card_state.h"

class ChipTabBar;
class PlainLabel;
class QStackedWidget;
class QVBoxLayout;

// A text drawn in one line, scaled down until it fits its width.
class FittedText : public QWidget {
    Q_OBJECT
public:
    FittedText(const QString& text, const QFont& font, const QColor& color, QWidget* parent = nullptr);
    QString text() const { return m_text; }
    // The font size the text is drawn at in `width` pixels.
    qreal fittedPx(qreal width) const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    QFont m_font;
    QColor m_color;
};

class TopSellersLiveCard : public DashboardRangeCard {
    Q_OBJECT
public:
    explicit TopSellersLiveCard(const std::optional<QString>& branchId = std::nullopt, QWidget* parent = nullptr);
    ~TopSellersLiveCard() override;

    TopSellersState* state() const { return m_state; }
    QString title() const;
    // The entries shown, one widget per seller.
    QList<QWidget*> entries() const { return m_entries; }

    static QString titleOf(TopSellerRange range);
    static QString noSalesText(TopSellerRange range);
    // "+12%" for 0 and up, "-3%" below.
    static QString deltaText(qint64 pct);

protected:
    void widthChanged() override;

private:
    void refresh() override;
    void rebuildRows();
    QWidget* entry(int index, const TopSellerRow& row);

    TopSellersState* m_state;
    PlainLabel* m_title = nullptr;
    CardPanel* m_empty = nullptr;
    PlainLabel* m_emptyText = nullptr;
    QVBoxLayout* m_rows = nullptr;
    QList<QWidget*> m_entries;
    std::optional<TopSellerList> m_rowsOf;
    int m_rowsWidthClass = -1;
    PlainLabel* m_refreshing = nullptr;
};
