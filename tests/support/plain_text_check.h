#pragma once

// Finds where a widget tree would show text as rich text: a label that takes
// markup as markup, or a tooltip whose markup Qt would draw (Qt draws a
// tooltip that looks like HTML as rich text).

#include <QLabel>
#include <QStringList>
#include <QTextDocument>
#include <QWidget>

namespace testsupport {

// The text a tooltip shows, as Qt would draw it.
inline QString shownToolTip(const QString& tip)
{
    if (!Qt::mightBeRichText(tip))
        return tip;
    QTextDocument doc;
    doc.setHtml(tip);
    return doc.toPlainText();
}

// One line per widget under `root` (and `root`) that would draw `tag` (say
// "<img") as markup.
inline QStringList markupDrawnAsMarkup(QWidget* root, const QString& tag)
{
    QStringList faults;
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets.prepend(root);
    for (QWidget* w : widgets) {
        const QString name = QString::fromLatin1(w->metaObject()->className()) + QLatin1Char('/') + w->objectName();
        if (auto* label = qobject_cast<QLabel*>(w);
            label && QString(label->text()).remove(QChar(0x200B)).contains(tag)) {
            const bool rich = label->textFormat() == Qt::RichText
                || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
            if (rich)
                faults << name + QStringLiteral(" label: ") + label->text().left(80);
        }
        const QString tip = w->toolTip();
        if (Qt::mightBeRichText(tip) && tip.contains(tag))
            faults << name + QStringLiteral(" tooltip: ") + tip.left(80);
    }
    return faults;
}

// Every text under `root` as it is shown: label texts and tooltips (the
// zero-width spaces that let a long run break are left out).
inline QStringList shownTexts(QWidget* root)
{
    QStringList out;
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets.prepend(root);
    for (QWidget* w : widgets) {
        if (auto* label = qobject_cast<QLabel*>(w); label && !label->text().isEmpty())
            out << QString(label->text()).remove(QChar(0x200B));
        if (!w->toolTip().isEmpty())
            out << shownToolTip(w->toolTip()).remove(QChar(0x200B));
    }
    return out;
}

} // namespace testsupport
