/*
 * The named text styles of the key tool's windows as pixel-sized fonts (a point is a logical
 * pixel here), the secondary and red text colours, and a one-line label that shows an ellipsis
 * where its text is too long, with the whole text kept for its tooltip. The File Transfer window
 * uses them too.
 */
#pragma once

#include <QLabel>
#include <QString>

namespace app {

enum class KeyTextStyle { title2, headline, body, callout, caption };

// Applies the style's size and weight to the widget's font.
void setTextStyle(QWidget *widget, KeyTextStyle style);
// A plain-text label in the style; secondary ones are dimmed and follow palette changes.
QLabel *styledLabel(KeyTextStyle style, bool secondary, QWidget *parent);
// Red text, or the secondary colour again.
void setComplaintColour(QLabel *label, bool complaint);

class OneLineLabel : public QLabel {
    Q_OBJECT

public:
    // Shortened at the end, or where `mode` says (a path in the middle).
    explicit OneLineLabel(QWidget *parent = nullptr, Qt::TextElideMode mode = Qt::ElideRight);

    const QString &fullText() const { return full_; }
    void setFullText(const QString &text);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void elide();

    QString full_;
    Qt::TextElideMode mode_;
};

} // namespace app
