#pragma once

// The settings page's feature cards, thin views over their states:
// the order ringing card (this computer's new-order ringing and its branch
// mutes), the WhatsApp receipts card, and the link cards that open another
// page (printers, promotions, notifications).

#include "widgets/app_buttons.h"
#include "widgets/card_panel.h"
#include "widgets/glyph_tile.h"
#include "theme/app_glyph.h"

#include <QHash>
#include <QPointer>

class ActiveTogglePill;
class PlainLabel;
class QGridLayout;
class OrderRingingState;
class WhatsAppReceiptState;

// The window width bands of the cards: below 720, 720 to 1119, from 1120.
namespace settings_bands {
int bandOf(double windowWidth);
} // namespace settings_bands

// A fully rounded pill of the cards: a glyph before a bold text, on a tint
// of its tone.
class SettingsPill : public CardPanel {
    Q_OBJECT
public:
    explicit SettingsPill(bool small, QWidget* parent = nullptr);
    void set(const AppGlyph& glyph, const QString& text, const QColor& tone, const QColor& foreground);
    QString label() const;
    AppGlyph glyph() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    GlyphTile* m_glyph = nullptr;
    PlainLabel* m_text = nullptr;
};

// A rounded tile holding one glyph.
class SettingsGlyphTile : public CardPanel {
    Q_OBJECT
public:
    SettingsGlyphTile(const AppGlyph& glyph, int side, int glyphSide, QWidget* parent = nullptr);
    void set(const AppGlyph& glyph, const QColor& fill, const QColor& glyphColor);
    AppGlyph glyph() const { return m_glyph->glyph(); }
    QColor glyphColor() const { return m_glyph->glyphColor(); }

private:
    GlyphTile* m_glyph = nullptr;
};

// A card that leads to another page: its glyph tile, title and subtitle, and
// one button. From a card of 430 the button stands beside the title with
// its minimum width; narrower, it stands under it across the card.
class SettingsLinkCard : public CardPanel {
    Q_OBJECT
public:
    struct Spec {
        QString name;
        QString title;
        QString subtitle;
        AppGlyph glyph = glyph::None;
        AppIcon buttonIcon;
        QString buttonText;
        int buttonMinWidth = 0;
        QString buttonName;
    };
    static constexpr int rowWidth = 430;

    SettingsLinkCard(const Spec& spec, AppButtonHandler action, QWidget* parent = nullptr);

    AppButtonBase* button() const { return m_button; }
    bool buttonBeside() const { return m_beside; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange();

    QGridLayout* m_grid = nullptr;
    QWidget* m_texts = nullptr;
    AppButtonBase* m_button = nullptr;
    int m_minWidth = 0;
    bool m_beside = true;
    int m_band = -1;
    bool m_placed = false;
};

// "WhatsApp Receipts": the auto-send switch with its On/Off pill.
class SettingsWhatsAppCard : public CardPanel {
    Q_OBJECT
public:
    explicit SettingsWhatsAppCard(WhatsAppReceiptState* state, QWidget* parent = nullptr);

    void refresh();
    ActiveTogglePill* toggle() const { return m_toggle; }
    SettingsPill* pill() const { return m_pill; }
    bool toggleBeside() const { return m_beside; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange();

    QPointer<WhatsAppReceiptState> m_state;
    QGridLayout* m_grid = nullptr;
    QWidget* m_texts = nullptr;
    SettingsPill* m_pill = nullptr;
    QWidget* m_toggleBox = nullptr;
    ActiveTogglePill* m_toggle = nullptr;
    int m_band = -1;
    bool m_beside = true;
    bool m_placed = false;
};

// "Order Ringing": the master switch and, while ringing is on, the branches
// that can be muted one by one (a grid of chips from a card of 760, rows
// below it).
class SettingsRingingCard : public CardPanel {
    Q_OBJECT
public:
    static constexpr int wideWidth = 760;
    static constexpr int twoColumnWidth = 700;

    explicit SettingsRingingCard(OrderRingingState* state, QWidget* parent = nullptr);

    // Follows its state: rebuilds what the branch list or the width
    // changed, updates the switches in place.
    void refresh();

    bool isWideLayout() const { return m_wide; }
    int chipColumns() const { return m_columns; }
    SettingsPill* headerPill() const { return m_headerPill; }
    ActiveTogglePill* masterToggle() const { return m_master; }
    SettingsGlyphTile* masterTile() const { return m_masterTile; }
    // The branch list (panel or rows); hidden while ringing is off.
    QWidget* branchSection() const { return m_section; }
    PlainLabel* statusLine() const { return m_status; }
    SettingsPill* countPill() const { return m_countPill; }
    // The switch of a listed branch (by its trimmed id); null when not listed.
    ActiveTogglePill* branchToggle(const QString& id) const { return m_branchToggles.value(id); }
    // The widget of a listed branch (chip or row), in list order.
    QList<QWidget*> branchItems() const { return m_items; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QString structure() const;
    void rebuild();
    QWidget* buildMasterTile(int band);
    QWidget* buildBranchItem(const QString& id, const QString& name, const QString& address, bool chip, int band);

    QPointer<OrderRingingState> m_state;
    SettingsPill* m_headerPill = nullptr;
    QWidget* m_content = nullptr;
    QString m_structure;
    bool m_wide = false;
    int m_columns = 1;
    SettingsGlyphTile* m_masterTile = nullptr;
    ActiveTogglePill* m_master = nullptr;
    QWidget* m_section = nullptr;
    PlainLabel* m_status = nullptr;
    SettingsPill* m_countPill = nullptr;
    QHash<QString, ActiveTogglePill*> m_branchToggles;
    QList<QWidget*> m_items;
};
