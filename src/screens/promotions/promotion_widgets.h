#pragma once

// The promotions area's own pieces: the list model of the promotions page,
// its tiles, the banner thumbnail and preview, the picker field and the
// searchable option sheet of the editor.

#include "models/promo_admin.h"
#include "screens/promotions/promotion_edit_state.h"

#include <QDialog>
#include <QFrame>
#include <QImage>

#include <functional>
#include <optional>

class QLineEdit;
class QListView;
class QSortFilterProxyModel;
class PlainLabel;
class ReorderList;

// A banner thumbnail (or preview) of `url`: a skeleton while it loads, an
// image icon when there is none or it fails.
QWidget* promoImage(const QString& url, int width, int height, int radius, QWidget* parent = nullptr);
// The neutral box with an image icon.
QWidget* promoImagePlaceholder(int width, int height, int radius, QWidget* parent = nullptr);

// One promotion of the list: compact (wide layout) or regular. A click
// anywhere but its grip handle opens it.
class PromoTile final : public QFrame {
    Q_OBJECT
public:
    PromoTile(const PromoAdmin& promo, int index, bool compact, ReorderList* list, QWidget* parent = nullptr);
    const QString& promoId() const { return m_id; }
    QWidget* handle() const { return m_handle; }
    static int heightFor(bool compact) { return compact ? 84 : 92; }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString m_id;
    QWidget* m_handle = nullptr;
    bool m_pressed = false;
};

// The editor's picture preview, 3 : 2: the picked bytes, else the stored
// picture's address, else the placeholder.
class PromoImagePreview final : public QWidget {
    Q_OBJECT
public:
    explicit PromoImagePreview(QWidget* parent = nullptr);
    void show(const std::optional<QByteArray>& picked, const QString& storedUrl);
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return width * 2 / 3; }
    QSize sizeHint() const override { return {450, 300}; }
    const QImage& pickedImage() const { return m_picked; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QImage m_picked;
    QByteArray m_pickedBytes;
    QString m_url;
    QWidget* m_remote = nullptr;
};

// A field that opens a chooser: its label above a box with the value (or
// the hint, greyed) and a down arrow; clickable only while enabled.
class PromoPickerField final : public QWidget {
    Q_OBJECT
public:
    PromoPickerField(const QString& label, const QString& hint, QWidget* parent = nullptr);
    void setValue(const QString& value);
    QString shownText() const;
    QWidget* box() const { return m_box; }

signals:
    void clicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void restyle();
    QWidget* m_box;
    PlainLabel* m_text;
    QString m_hint;
    QString m_value;
};

// The searchable option sheet: title, close button, an optional search
// field and the options; a row's click answers its id, anything else none.
class PromoOptionSheet final : public QDialog {
    Q_OBJECT
public:
    struct Options {
        QList<PromoActionOption> options;
        QString searchHint;
        QString selectedId;
        QString title;
        bool enableSearch = true;
    };
    PromoOptionSheet(Options options, int windowHeight, QWidget* parent = nullptr);

    std::optional<QString> chosenId() const { return m_chosen; }
    QLineEdit* searchField() const { return m_search; }
    QListView* list() const { return m_list; }
    QWidget* emptyText() const { return m_empty; }
    QWidget* closeButton() const { return m_close; }
    // The ids shown now, in order.
    QStringList shownIds() const;

    // Opens the sheet over the page of `context` and waits for the answer.
    static QCoro::Task<std::optional<QString>> ask(QWidget* context, Options options);

private:
    void applyFilter(const QString& text);

    Options m_options;
    std::optional<QString> m_chosen;
    QLineEdit* m_search = nullptr;
    QListView* m_list = nullptr;
    QWidget* m_empty = nullptr;
    QWidget* m_close = nullptr;
    class OptionModel* m_model = nullptr;
};
