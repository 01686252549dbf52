/*
 * Builds and holds the console's one theme: the font choice, the palette, the widget style sheet,
 * and per-widget text scale and density. Font families are narrowed to those installed, and
 * semi-bold support is probed once and cached in function statics that appFont reads on every
 * call. buildAppTheme fills an AppTheme. A single static slot is built from it on first access,
 * and applyAppTheme later replaces that slot and pushes the palette, font and style sheet onto the
 * application.
 */
#include "theme/app_theme.h"
#include "theme/field_focus.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QWidget>

QColor AppColors::withAlpha(const QColor& c, qreal alpha)
{
    QColor out = c;
    // Out-of-range alphas are clamped, not rejected: 1.4 gives 1.0, -0.2 gives 0.
    out.setAlphaF(std::clamp<qreal>(alpha, 0.0, 1.0));
    return out;
}

namespace {

// The console's font families, in order of preference.
const QStringList& preferredFontFamilies()
{
    static const QStringList families{QStringLiteral("Segoe UI"), QStringLiteral("Inter"),
                                      QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans")};
    return families;
}

// Those of them the system has (empty when it has none). Naming only these
// spares the font matcher a search for the fallbacks of every missing family
// at each new size and weight; the face drawn is the same: the first
// installed family of the list.
const QStringList& installedFontFamilies()
{
    // Computed once on the first call; families added to the font database afterwards are not
    // seen.
    static const QStringList families = [] {
        const QStringList installed = QFontDatabase::families();
        QStringList present;
        for (const QString& family : preferredFontFamilies()) {
            // Matching ignores case, and the result keeps the preference order rather than the
            // database's order.
            if (installed.contains(family, Qt::CaseInsensitive))
                present << family;
        }
        return present;
    }();
    return families;
}

const QStringList& fontFamilies()
{
    // With none installed, the whole preferred list is named, so the font matcher applies its own
    // fallback.
    return installedFontFamilies().isEmpty() ? preferredFontFamilies() : installedFontFamilies();
}

// Whether the family in use has a face between regular and bold.
bool hasSemiBoldFace()
{
    static const bool has = [] {
        // value(0) gives an empty string when no preferred family is installed.
        QString family = installedFontFamilies().value(0);
        if (family.isEmpty()) { // the system's own fallback: ask which face it gives
            QFont probe;
            probe.setFamilies(fontFamilies());
            // QFontInfo reports the family the matcher actually resolved to.
            family = QFontInfo(probe).family();
        }
        const QStringList styles = QFontDatabase::styles(family);
        for (const QString& style : styles) {
            const int w = QFontDatabase::weight(family, style);
            // Only a face strictly between 400 and 700 counts: a 600 style does, while regular and
            // bold alone do not.
            if (w > QFont::Normal && w < QFont::Bold)
                return true;
        }
        return false;
    }();
    return has;
}

} // namespace

QFont appFont(qreal px, int weight)
{
    QFont f;
    f.setFamilies(fontFamilies());
    // Rounded to whole pixels and at least 1: 13.6 gives 14, 0.3 gives 1.
    f.setPixelSize(qMax(1, qRound(px)));
    // For example, a 600 request in a family without a semi-bold face becomes 400. Weights of 700
    // and above are untouched.
    if (!hasSemiBoldFace() && weight > QFont::Normal && weight < QFont::Bold)
        weight = QFont::Normal;
    // Out-of-range CSS weights are pinned: 950 gives 900.
    f.setWeight(QFont::Weight(std::clamp(weight, 100, 900)));
    f.setHintingPreference(QFont::PreferVerticalHinting);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

void setTextColor(QWidget* widget, const QColor& color)
{
    // Only WindowText changes, in every colour group; the widget keeps the rest of its palette.
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    widget->setPalette(palette);
}

// The scale applies before appFont rounds: 14 px at 1.25 is 17.5, drawn at 18 px.
QFont AppTextStyle::font(qreal scale) const { return appFont(px * scale, weight); }

AppTheme buildAppTheme()
{
    AppTheme t;
    // bodyMedium is 14 px at weight 600, which appFont drops to 400 when the family lacks a
    // semi-bold face.
    t.font = t.bodyMedium.font();

    QPalette p;
    // Main text at 38% opacity. The loop at the end overrides only the Disabled group of the three
    // text roles with it.
    const QColor disabledText = AppColors::withAlpha(AppColors::text, 0.38);
    p.setColor(QPalette::Window, AppColors::background);
    p.setColor(QPalette::WindowText, AppColors::text);
    p.setColor(QPalette::Base, AppColors::surface);
    p.setColor(QPalette::AlternateBase, AppColors::skeleton);
    p.setColor(QPalette::Text, AppColors::text);
    p.setColor(QPalette::PlaceholderText, AppColors::textMuted);
    p.setColor(QPalette::Button, AppColors::surface);
    p.setColor(QPalette::ButtonText, AppColors::text);
    p.setColor(QPalette::BrightText, Qt::white);
    p.setColor(QPalette::Highlight, AppColors::primary);
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, AppColors::primary);
    p.setColor(QPalette::ToolTipBase, AppColors::text);
    p.setColor(QPalette::ToolTipText, Qt::white);
    p.setColor(QPalette::Light, AppColors::surface);
    p.setColor(QPalette::Midlight, AppColors::skeleton);
    p.setColor(QPalette::Mid, AppColors::border);
    p.setColor(QPalette::Dark, AppColors::loading);
    // Black at alpha 40 of 255, a light shadow.
    p.setColor(QPalette::Shadow, QColor(0, 0, 0, 40));
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, disabledText);
    t.palette = p;

    // Only the standard Qt widgets that screens use as they are need rules
    // here; the kit's own widgets paint themselves.
    t.styleSheet = QStringLiteral(R"(
QToolTip { color: #FFFFFF; background-color: #111827; border: none; border-radius: 8px; padding: 6px 9px; font-size: 12px; }
QLineEdit, QPlainTextEdit, QTextEdit, QSpinBox, QDoubleSpinBox, QComboBox {
  background: #FFFFFF; color: #111827; border: 1px solid #E5E7EB; border-radius: 12px;
  padding: 8px 12px; selection-background-color: #FF5722; selection-color: #FFFFFF; }
QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus, QSpinBox:focus, QDoubleSpinBox:focus, QComboBox:focus {
  %1 }
QLineEdit:disabled, QPlainTextEdit:disabled, QTextEdit:disabled, QComboBox:disabled { background: #F3F4F6; color: #9CA3AF; }
QComboBox::drop-down { border: none; width: 28px; }
QComboBox QAbstractItemView { background: #FFFFFF; border: 1px solid #E5E7EB; border-radius: 10px; padding: 4px; selection-background-color: #FFEFEA; selection-color: #111827; outline: 0; }
QMenu { background: #FFFFFF; border: 1px solid #E5E7EB; border-radius: 12px; padding: 6px; }
QMenu::item { padding: 8px 16px; border-radius: 8px; color: #111827; }
QMenu::item:selected { background: #FFEFEA; }
QScrollArea { background: transparent; border: none; }
QScrollArea > QWidget > QWidget { background: transparent; }
QScrollBar:vertical { background: transparent; width: 10px; margin: 2px; }
QScrollBar:horizontal { background: transparent; height: 10px; margin: 2px; }
QScrollBar::handle:vertical { background: #D1D5DB; border-radius: 3px; min-height: 32px; margin: 0 2px; }
QScrollBar::handle:horizontal { background: #D1D5DB; border-radius: 3px; min-width: 32px; margin: 2px 0; }
QScrollBar::handle:hover { background: #9CA3AF; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }
QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }
QFrame[frameShape="4"], QFrame[frameShape="5"] { color: #E7E7E7; }
QCheckBox, QRadioButton { color: #111827; spacing: 8px; }
)").arg(fieldFocusDeclarations(QStringLiteral("7px 11px")));
    // In the style sheet above, a focused field's border grows from 1 to 2 px, and its padding
    // shrinks from 8px 12px to 7px 11px. The two changes cancel, so the text does not shift when
    // the field takes focus.
    return t;
}

QString fieldFocusDeclarations(const QString& padding)
{
    // The text colour of the ring's outer line (paintFocusFrame).
    QString css = QStringLiteral("border: 2px solid %1;").arg(AppColors::text.name());
    // An empty padding adds no padding declaration, leaving the field's own padding in force.
    if (!padding.isEmpty())
        css += QStringLiteral(" padding: %1;").arg(padding);
    return css;
}

namespace {
AppTheme& themeSlot()
{
    // Built on the first call from either currentAppTheme or applyAppTheme, then shared for the
    // rest of the process.
    static AppTheme theme = buildAppTheme();
    return theme;
}
} // namespace

const AppTheme& currentAppTheme() { return themeSlot(); }

void applyAppTheme(const AppTheme& theme)
{
    // Stored first, so currentAppTheme already returns the new theme while the application
    // updates.
    themeSlot() = theme;
    QApplication::setPalette(theme.palette);
    QApplication::setFont(theme.font);
    // Without a QApplication instance the style sheet is skipped, though the slot, palette and
    // font are still set.
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        app->setStyleSheet(theme.styleSheet);
}

namespace {
QVariant inheritedProperty(const QWidget* widget, const char* name)
{
    // The nearest widget that has the property wins, parents included. The walk stops at the
    // enclosing window, so a dialog does not take values from the window behind it.
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QVariant v = w->property(name);
        if (v.isValid())
            return v;
        if (w->isWindow())
            break;
    }
    return {};
}
} // namespace

qreal appTextScaleOf(const QWidget* widget)
{
    const QVariant v = inheritedProperty(widget, kTextScaleProperty);
    // Without any setting the text is unscaled (1.0).
    return v.isValid() ? v.toReal() : 1.0;
}

qreal appDensityOf(const QWidget* widget)
{
    const QVariant v = inheritedProperty(widget, kDensityProperty);
    // Without any setting the density is 0.
    return v.isValid() ? v.toReal() : 0.0;
}
