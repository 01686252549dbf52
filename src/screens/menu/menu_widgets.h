#pragma once

// Small pieces the two menu pages share: the search field, the pills under
// an item, a text cut after a number of lines, the item picture with its
// placeholder, and the page's own icons.

#include "screens/menu/menu_screen_state.h"

#include "widgets/elided_label.h"

#include <QIcon>
#include <QWidget>

class AppIconButton;
class QLineEdit;

// The icons of the menu pages that the kit's glyphs do not have.
enum class MenuIcon { search, dashboard, columns, grid, rows, boxes, copy, list };
QIcon menuIcon(MenuIcon icon, const QColor& color);

// "Search menu items..." with a search icon in front and, while the text is
// not blank, a clear button at the end.
class MenuSearchField : public QWidget {
    Q_OBJECT
public:
    static inline const QString hintText = QStringLiteral("Search menu items...");

    explicit MenuSearchField(QWidget* parent = nullptr);

    void setFieldHeight(int height);
    QLineEdit* lineEdit() const { return m_edit; }
    AppIconButton* clearButton() const { return m_clear; }
    QString text() const;

signals:
    void textChanged(const QString& text);

private:
    QLineEdit* m_edit = nullptr;
    AppIconButton* m_clear = nullptr;
};

// The text of a menu tile or section: the kit's elided label in `font` and
// `color`, as wide as its place, its whole text as the tooltip.
ui::ElidedLabel* menuText(const QFont& font, const QColor& color, int maxLines);

// One pill: rounded, tinted by its kind, a struck price struck through.
class MenuPillView : public QWidget {
    Q_OBJECT
public:
    MenuPillView(const MenuPill& pill, bool compact, QWidget* parent = nullptr);
    const MenuPill& pill() const { return m_pill; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont font() const;
    MenuPill m_pill;
    bool m_compact;
};

// A wrapping row of pills.
class MenuPillRow : public QWidget {
    Q_OBJECT
public:
    explicit MenuPillRow(bool compact, QWidget* parent = nullptr);
    void setPills(const QList<MenuPill>& pills);
    const QList<MenuPill>& pills() const { return m_pills; }
    QStringList texts() const;
    // One line only: the pills that do not fit after the first are left out.
    void setSingleLine(bool singleLine);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitLine();

    QList<MenuPill> m_pills;
    bool m_compact;
    bool m_singleLine = false;
};

// The grey box of a missing picture (an image icon in its centre); it
// shimmers while a picture loads.
class MenuImagePlaceholder : public QWidget {
    Q_OBJECT
public:
    explicit MenuImagePlaceholder(bool shimmer, qreal radius = 12, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_shimmer;
    qreal m_radius;
};

// An item's picture through the image caches (the record's version token
// joins the address), fitted inside its box on white; the placeholder while
// it loads and when it fails. A blank address shows the missing-picture box.
QWidget* makeMenuImage(const QString& url, const QString& versionToken, int decodeMax, qreal radius,
    QWidget* parent = nullptr);
