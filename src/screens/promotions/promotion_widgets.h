#pragma once

// The promotions area's own pieces: the list model of the promotions page,
// its tiles, the banner thumbnail and preview, the picker field and the
// editor's option sheet.

#include "models/promo_admin.h"
#include "screens/promotions/promotion_edit_state.h"
#include "widgets/card_panel.h"
#include "widgets/choice_sheet.h"
#include "widgets/tap_tile.h"

#include <QAbstractListModel>
#include <QDialog>
#include <QFrame>
#include <QImage>

#include <functional>
#include <optional>

class PlainLabel;
class ReorderList;

// A banner thumbnail (or preview) of `url`: a skeleton while it loads, an
// image icon when there is none or it fails.
QWidget* promoImage(const QString& url, int width, int height, int radius, QWidget* parent = nullptr);
// The neutral box with an image icon.
QWidget* promoImagePlaceholder(int width, int height, int radius, QWidget* parent = nullptr);

// One promotion of the list: compact (wide layout) or regular. A click
// anywhere but its grip handle opens it (clicked()).
class PromoTile final : public TapTile {
    Q_OBJECT
public:
    PromoTile(const PromoAdmin& promo, int index, bool compact, ReorderList* list, QWidget* parent = nullptr);
    const QString& promoId() const { return m_id; }
    QWidget* handle() const { return m_handle; }
    static int heightFor(bool compact) { return compact ? 84 : 92; }

private:
    QString m_id;
    QWidget* m_handle = nullptr;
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

namespace promotion_sheets {

// The editor's option sheet (the kit's choice sheet): the title, a close
// button, a search field unless `searchHint` is empty, and the options; a
// row's click answers its id, anything else none.
ChoiceSheet::Options optionSheet(const QList<PromoActionOption>& options, const QString& title,
    const QString& searchHint, const QString& selectedId);
QCoro::Task<std::optional<QString>> askOption(QWidget* context, QList<PromoActionOption> options, QString title,
    QString searchHint, QString selectedId);

} // namespace promotion_sheets
