#pragma once

// A length limit on a text field that counts characters as the user sees
// them: an emoji (a surrogate pair) or a letter with its combining marks is
// one character, and a cut never splits one. A change that would pass the
// limit is cut back to it while typing, or refused when the text was already
// full; a counter label, when given, reads "n/max".
//
//     auto* limit = new TextLimit(titleField, 60, counterLabel);
//     connect(limit, &TextLimit::textChanged, this, &MyDialog::refresh);

#include <QObject>
#include <QPointer>
#include <QString>

class QLabel;
class QLineEdit;
class QPlainTextEdit;

class TextLimit : public QObject {
    Q_OBJECT
public:
    TextLimit(QLineEdit* field, int maxLength, QLabel* counter = nullptr);
    TextLimit(QPlainTextEdit* field, int maxLength, QLabel* counter = nullptr);

    int maxLength() const { return m_maxLength; }
    // The field's text (within the limit) and its length as seen.
    QString text() const { return m_text; }
    int count() const { return visibleLength(m_text); }

    // The number of characters of `text` as the user sees them.
    static int visibleLength(const QString& text);
    // The first `count` of those characters.
    static QString leftVisible(const QString& text, int count);

signals:
    // The text changed and is within the limit.
    void textChanged(const QString& text);

private:
    void onEdited();
    void showCount();

    QPointer<QLineEdit> m_line;
    QPointer<QPlainTextEdit> m_plain;
    QPointer<QLabel> m_counter;
    int m_maxLength;
    QString m_text;
};
