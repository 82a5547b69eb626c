/*
 * The title bar above the configuration window's panel: one line of semibold text, centred,
 * shrinking down to 0.85 of its size before it is cut with an ellipsis; the full text is the
 * tooltip. ContentView sets the text from the category title.
 */
#pragma once

#include <QFrame>
#include <QLabel>

namespace app {

class TitleBar : public QFrame {
    Q_OBJECT

public:
    explicit TitleBar(QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const { return text_; }
    // What is drawn: the text itself, or its elided form when even the smallest size is too wide.
    QString shownText() const { return label_->text(); }
    int shownPixelSize() const { return label_->font().pixelSize(); }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void fit();

    QString text_;
    QLabel *label_;
};

} // namespace app
