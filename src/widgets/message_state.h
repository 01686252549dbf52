#pragma once

// What a list or page shows instead of its content: loading (a spinner, or
// skeleton rows shaped like the content), empty (a line of text), or an error
// with a Retry button. Hidden while clear().
//
//     m_message->showError(text);                       // Retry shown
//     connect(m_message, &MessageState::retryRequested, state, &XState::reload);

#include "theme/app_paint.h"
#include "theme/app_glyph.h"

#include <QString>
#include <QWidget>

class AppOutlinedButton;
class CardPanel;
class GlyphTile;
class PlainLabel;
class Spinner;

class MessageState : public QWidget {
    Q_OBJECT
public:
    enum class Kind { none, loading, empty, error };

    static inline const QString retryText = QStringLiteral("Retry");

    explicit MessageState(QWidget* parent = nullptr);

    // Loading shows `rows` skeleton rows of `rowHeight` instead of the
    // spinner when rows > 0.
    void setSkeletonRows(int rows, int rowHeight = 72);
    int skeletonRows() const { return m_skeletonRows; }

    // A heading (and a glyph above it) over the empty or error text; ""
    // and glyph::None show none (the default).
    void setHeading(const QString& heading, AppGlyph glyph = glyph::None);
    QString heading() const;
    AppGlyph headingGlyph() const;

    void showLoading();
    void showEmpty(const QString& text);
    void showError(const QString& text, bool retry = true);
    void clear();

    Kind kind() const { return m_kind; }
    QString text() const;
    bool isRetryShown() const;

    PlainLabel* textLabel() const { return m_text; }
    PlainLabel* headingLabel() const { return m_heading; }
    AppOutlinedButton* retryButton() const { return m_retry; }
    Spinner* spinner() const { return m_spinner; }

signals:
    void retryRequested();

protected:
    // Shows `widget` where it is placed; one without a parent yet is left
    // for the layout that takes it to show.
    static void revealWherePlaced(QWidget* widget);

private:
    void rebuildSkeleton();
    void showPage(QWidget* page);

    Kind m_kind = Kind::none;
    QWidget* m_spinnerPage = nullptr;
    Spinner* m_spinner = nullptr;
    QWidget* m_skeletonPage = nullptr;
    CardPanel* m_card = nullptr;
    GlyphTile* m_glyph = nullptr;
    PlainLabel* m_heading = nullptr;
    PlainLabel* m_text = nullptr;
    AppOutlinedButton* m_retry = nullptr;
    int m_skeletonRows = 0;
    int m_rowHeight = 72;
};
