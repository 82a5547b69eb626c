/*
 * OneLineLabel: a one-line label that shows an ellipsis where its text is too long, with the
 * whole text kept for its tooltip.
 */
#pragma once

#include <QLabel>
#include <QString>

namespace app {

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
